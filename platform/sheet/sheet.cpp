/*
 * Holds sheets in memory as sparse maps of cells and columns, and turns them into an .xlsx file on
 * request. The setters check addresses and values and change only the maps; libxlsxwriter comes
 * into play when SaveAs runs. SaveAs sets the thread's numeric locale, walks the sheets through
 * writeSheet, closes the library's workbook in a private folder, then copies the result to its
 * destination. Show picks a free file name, calls SaveAs and passes the path to a replaceable
 * viewer shared by the whole program. Addresses count from 1 up to the point where writeSheet
 * converts them for the library.
 */
#include "platform/sheet/sheet.h"

#include "platform/dao/currency.h"
#include "platform/sidefile/output.h"
#include "platform/word/office.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <locale.h>

namespace sheet {

namespace {

// Both bounds are inclusive, so (1048576, 16384) passes and row 0 or column 16385 throws. Callers
// run this before touching their maps, so a refused address leaves no entry behind.
void checkCell(int row, int column) {
    if (row < 1 || row > MaxRows || column < 1 || column > MaxColumns)
        throw Error(ErrBadAddress,
                    QStringLiteral("La cellule (%1, %2) est hors de la feuille").arg(row).arg(column));
}

// The viewer lives in a function-local static, built on first use. Returning it by reference lets
// SetViewer swap it in place.
Viewer& viewer() {
    static Viewer v = [](const QString& path, QString* error) {
        return word::NewFromTemplateWithDesktop(path, error);
    };
    return v;
}

// One reference of the R1C1 notation: R, R2, R[-3] (and the same for C). `pos` stands on the
// letter; on success it moves past the reference and `value` is the absolute row or column.
bool readPart(const QString& f, qsizetype& pos, QChar letter, int origin, int& value, bool& absolute) {
    // On failure `pos` stays where it was, so the caller can copy the letter as ordinary text.
    // `value` and `absolute` mean something only after success.
    if (pos >= f.size() || f[pos].toUpper() != letter) return false;
    qsizetype p = pos + 1;
    absolute = false;
    int offset = 0;
    if (p < f.size() && f[p] == QLatin1Char('[')) {
        const qsizetype close = f.indexOf(QLatin1Char(']'), p);
        if (close < 0) return false;
        bool ok = false;
        // An empty pair of brackets, or an offset too large for an int, fails the conversion and
        // the text is not taken as a reference.
        offset = f.mid(p + 1, close - p - 1).toInt(&ok);
        if (!ok) return false;
        p = close + 1;
    } else if (p < f.size() && f[p].isDigit()) {
        qsizetype e = p;
        while (e < f.size() && f[e].isDigit()) ++e;
        bool ok = false;
        value = f.mid(p, e - p).toInt(&ok);
        if (!ok) return false;
        absolute = true;
        p = e;
    }
    // A bare letter keeps offset 0 and so names the origin itself; R[-3] written for row 10 gives
    // 7. The result may lie outside the sheet: the caller checks the range.
    if (!absolute) value = origin + offset;
    pos = p;
    return true;
}

// R1C1ToA1 uses this on both sides of a candidate, so that letters inside a longer name are not
// read as a reference.
bool isNameChar(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('.');
}

} // namespace

QString ColumnName(int column) {
    if (column < 1 || column > MaxColumns)
        throw Error(ErrBadAddress, QStringLiteral("La colonne %1 est hors de la feuille").arg(column));
    QString name;
    // Columns are numbered in base 26 without a zero digit, hence the `column - 1` before both the
    // remainder and the division. For 28: the rest is 1, giving B, and 27 / 26 leaves 1, giving A
    // in front, so "AB".
    while (column > 0) {
        const int rest = (column - 1) % 26;
        name.prepend(QChar(u'A' + rest));
        column = (column - 1) / 26;
    }
    return name;
}

QString CellName(int row, int column) {
    checkCell(row, column);
    return ColumnName(column) + QString::number(row);
}

Range Range::Parse(const QString& address) {
    // The limits on length, three letters and seven digits, keep both numbers well within an int.
    // They still let through addresses such as ZZZ1 (column 18278), which checkCell then refuses.
    static const QRegularExpression cell(QStringLiteral("^\\$?([A-Za-z]{1,3})\\$?([0-9]{1,7})$"));
    const QStringList parts = address.trimmed().split(QLatin1Char(':'));
    if (parts.size() < 1 || parts.size() > 2)
        throw Error(ErrBadAddress, QStringLiteral("Adresse de cellule incorrecte : %1").arg(address));
    int rows[2] = {0, 0}, cols[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        // A single address has one part, which is read twice and becomes both corners.
        const QString part = parts[std::min<qsizetype>(i, parts.size() - 1)].trimmed();
        const auto m = cell.match(part);
        if (!m.hasMatch())
            throw Error(ErrBadAddress, QStringLiteral("Adresse de cellule incorrecte : %1").arg(address));
        int column = 0;
        // The inverse of ColumnName: for "AB", A gives 1, then 1 * 26 + 2 = 28.
        for (const QChar c : m.captured(1).toUpper()) column = column * 26 + (c.unicode() - u'A' + 1);
        rows[i] = m.captured(2).toInt();
        cols[i] = column;
        checkCell(rows[i], cols[i]);
    }
    // The corners may come in any order: "H14:B2" gives the same range as "B2:H14". forEach relies
    // on first being no greater than last.
    return {std::min(rows[0], rows[1]), std::min(cols[0], cols[1]), std::max(rows[0], rows[1]),
            std::max(cols[0], cols[1])};
}

QString Range::Address() const {
    const QString first = CellName(FirstRow, FirstColumn);
    if (FirstRow == LastRow && FirstColumn == LastColumn) return first;
    return first + QLatin1Char(':') + CellName(LastRow, LastColumn);
}

// Scans once from left to right, replacing a row part directly followed by a column part and
// copying the rest unchanged. Written for row 5, column 3, "R2C[1]" becomes "D$2": the row is
// absolute and takes the dollar sign, the column is 3 + 1 = 4.
QString R1C1ToA1(const QString& formula, int row, int column) {
    QString out;
    bool quoted = false;
    for (qsizetype i = 0; i < formula.size();) {
        const QChar c = formula[i];
        if (c == QLatin1Char('"')) {
            // A doubled quote inside a text flips the state twice, so the scan is still inside the
            // text after it.
            quoted = !quoted;
            out += c;
            ++i;
            continue;
        }
        // The character before must not belong to a name: the R that ends "VAR" starts no
        // reference.
        if (!quoted && c.toUpper() == QLatin1Char('R') && (i == 0 || !isNameChar(formula[i - 1]))) {
            qsizetype p = i;
            int r = 0, k = 0;
            bool absRow = false, absColumn = false;
            // `p` is a trial position and `i` moves only when the whole reference holds. What
            // follows must not continue a name or open a parenthesis, which would make it a
            // function call.
            if (readPart(formula, p, QLatin1Char('R'), row, r, absRow) &&
                readPart(formula, p, QLatin1Char('C'), column, k, absColumn) &&
                (p >= formula.size() || (!isNameChar(formula[p]) && formula[p] != QLatin1Char('(')))) {
                checkCell(r, k);
                out += (absColumn ? QStringLiteral("$") : QString()) + ColumnName(k) +
                       (absRow ? QStringLiteral("$") : QString()) + QString::number(r);
                i = p;
                continue;
            }
        }
        out += c;
        ++i;
    }
    return out;
}

// --- Worksheet ---

Cell& Worksheet::at(int row, int column) {
    // Checked before the map's operator[], which inserts an empty cell when the key is absent.
    // Reading without inserting goes through Find.
    checkCell(row, column);
    return cells_[{row, column}];
}

template <class F> void Worksheet::forEach(const Range& range, F&& f) {
    // Both corners are checked before the loop, so a range reaching outside the sheet changes
    // nothing. Since at() creates missing cells, formatting a range stores an entry for each of
    // its cells, empty ones included; a range with its corners reversed visits none.
    checkCell(range.FirstRow, range.FirstColumn);
    checkCell(range.LastRow, range.LastColumn);
    for (int r = range.FirstRow; r <= range.LastRow; ++r)
        for (int c = range.FirstColumn; c <= range.LastColumn; ++c) f(at(r, c));
}

void Worksheet::SetText(int row, int column, const QString& text) {
    if (text.isEmpty()) {
        ClearValue(row, column);
        return;
    }
    Cell& cell = at(row, column);
    cell.Type = Cell::Kind::Text;
    cell.Text = text;
    // What a former formula left behind is dropped, while Look is untouched: a cell keeps its
    // format when its value changes.
    cell.Formula.clear();
    cell.Result.reset();
}

void Worksheet::SetNumber(int row, int column, double value) {
    // NaN and the infinities are refused before the cell is created or altered.
    if (!std::isfinite(value))
        throw Error(ErrBadAddress,
                    QStringLiteral("Valeur numérique incorrecte dans %1").arg(CellName(row, column)));
    Cell& cell = at(row, column);
    cell.Type = Cell::Kind::Number;
    cell.Number = value;
    cell.Text.clear();
    cell.Formula.clear();
    cell.Result.reset();
}

void Worksheet::SetFormula(int row, int column, const QString& formula, std::optional<double> result) {
    Cell& cell = at(row, column);
    cell.Type = Cell::Kind::Formula;
    cell.Formula = formula.startsWith(QLatin1Char('=')) ? formula : QLatin1Char('=') + formula;
    // Without a result the optional stays empty, and writeSheet stores 0 as the formula's value.
    cell.Result = result;
    cell.Text.clear();
}

void Worksheet::SetFormulaR1C1(int row, int column, const QString& formula, std::optional<double> result) {
    // The conversion runs first, so a reference outside the sheet throws while the cell still has
    // its former content.
    SetFormula(row, column, R1C1ToA1(formula, row, column), result);
}

void Worksheet::SetValue(int row, int column, const QVariant& value) {
    if (!value.isValid() || value.isNull()) {
        ClearValue(row, column);
        return;
    }
    // Tested apart from the switch because the type id of a custom type is assigned at run time
    // and cannot be a case label.
    if (value.typeId() == qMetaTypeId<dao::Currency>()) {
        SetNumber(row, column, value.value<dao::Currency>().toDouble());
        return;
    }
    switch (value.typeId()) {
    case QMetaType::UChar:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        SetNumber(row, column, value.toDouble());
        return;
    default:
        // Types not listed above, such as booleans and dates, end up as text. An empty string
        // passes through SetText and clears the cell.
        SetText(row, column, value.toString());
    }
}

void Worksheet::ClearValue(int row, int column) {
    // Uses find rather than at(), so clearing a cell that was never set adds no entry, and an
    // address outside the sheet does nothing.
    auto it = cells_.find({row, column});
    if (it == cells_.end()) return;
    Cell& cell = it->second;
    cell.Type = Cell::Kind::Empty;
    cell.Text.clear();
    cell.Formula.clear();
    cell.Result.reset();
    // A formatted cell stays as an Empty entry to hold its style; one with the default look goes
    // away. Erasing it invalidates a pointer obtained from Find for that cell.
    if (cell.Look == Style{}) cells_.erase(it);
}

void Worksheet::SetNumberFormat(const Range& range, const QString& format) {
    forEach(range, [&](Cell& c) { c.Look.NumberFormat = format; });
}

void Worksheet::SetFont(const Range& range, const Font& font) {
    forEach(range, [&](Cell& c) { c.Look.CellFont = font; });
}

void Worksheet::SetAlignment(const Range& range, HAlign horizontal, VAlign vertical, bool wrap) {
    forEach(range, [&](Cell& c) {
        c.Look.Horizontal = horizontal;
        c.Look.Vertical = vertical;
        c.Look.Wrap = wrap;
    });
}

void Worksheet::SetColumnWidth(int column, double width) {
    // Row 1 is merely a valid row that lets checkCell test the column.
    checkCell(1, column);
    // Written as a negated test so that NaN, for which both comparisons are false, is refused too.
    if (!(width >= 0 && width <= 255))
        throw Error(ErrBadAddress, QStringLiteral("Largeur de colonne incorrecte : %1").arg(width));
    columns_[column].Width = width;
}

void Worksheet::SetColumnHidden(int column, bool hidden) {
    checkCell(1, column);
    columns_[column].Hidden = hidden;
}

std::optional<double> Worksheet::ColumnWidth(int column) const {
    auto it = columns_.find(column);
    // Empty both for a column with no entry and for one that was only hidden or shown, without a
    // width.
    return it == columns_.end() ? std::nullopt : it->second.Width;
}

bool Worksheet::ColumnHidden(int column) const {
    auto it = columns_.find(column);
    return it != columns_.end() && it->second.Hidden;
}

void Worksheet::FreezePanes(int row, int column) {
    checkCell(row, column);
    // Holds the first cell that scrolls, so (1, 1) means that nothing is frozen, which is also the
    // initial state.
    frozen_ = {row, column};
}

void Worksheet::SetActiveCell(int row, int column) {
    checkCell(row, column);
    active_ = {row, column};
}

const Cell* Worksheet::Find(int row, int column) const {
    // Returns null for a cell with no entry, but a cell that only has a format is found, with
    // Kind::Empty. The map keeps ownership of what is returned.
    auto it = cells_.find({row, column});
    return it == cells_.end() ? nullptr : &it->second;
}

int Worksheet::LastRow() const {
    int last = 0;
    // The map is ordered by row, yet its last entry may hold only a format, so the kind of each
    // cell has to be looked at.
    for (const auto& [key, cell] : cells_)
        if (cell.Type != Cell::Kind::Empty) last = std::max(last, key.first);
    return last;
}

int Worksheet::LastColumn() const {
    int last = 0;
    for (const auto& [key, cell] : cells_)
        if (cell.Type != Cell::Kind::Empty) last = std::max(last, key.second);
    return last;
}

// --- Workbook ---

Workbook::Workbook() {
    // The first sheet gets the name "Sheet1" and index 0, so ActiveSheet has a sheet to return
    // from the start.
    AddSheet();
}
Workbook::~Workbook() = default;

Worksheet& Workbook::AddSheet(const QString& name) {
    const QString n = name.isEmpty() ? QStringLiteral("Sheet%1").arg(sheets_.size() + 1) : name;
    // Sheets are held by pointer so that references returned earlier stay valid when the vector
    // grows. A name the library refuses, such as a duplicate, is reported only on saving.
    sheets_.push_back(std::make_unique<Worksheet>(n));
    active_ = static_cast<int>(sheets_.size()) - 1;
    return *sheets_.back();
}

namespace {

// The library's formats, one per distinct style.
class Formats {
public:
    explicit Formats(lxw_workbook* wb) : wb_(wb) {}
    lxw_format* get(const Style& s) {
        // A null format means the library's default look, so plain cells create no format.
        if (s == Style{}) return nullptr;
        // Styles are compared by value in a linear search, so cells that look alike share one
        // format. The formats belong to the workbook and are released when it is closed.
        for (const auto& [style, format] : made_)
            if (style == s) return format;
        lxw_format* f = workbook_add_format(wb_);
        if (!s.NumberFormat.isEmpty()) format_set_num_format(f, s.NumberFormat.toUtf8().constData());
        // Only what differs from a default Font is set; the library's own default is also Calibri
        // 11.
        const Font def;
        if (s.CellFont.Name != def.Name) format_set_font_name(f, s.CellFont.Name.toUtf8().constData());
        if (s.CellFont.Size != def.Size) format_set_font_size(f, s.CellFont.Size);
        if (s.CellFont.Bold) format_set_bold(f);
        if (s.CellFont.Italic) format_set_italic(f);
        if (s.CellFont.Underline) format_set_underline(f, LXW_UNDERLINE_SINGLE);
        if (s.CellFont.Strikethrough) format_set_font_strikeout(f);
        switch (s.Horizontal) {
        case HAlign::General:
            break;
        case HAlign::Left:
            format_set_align(f, LXW_ALIGN_LEFT);
            break;
        case HAlign::Center:
            format_set_align(f, LXW_ALIGN_CENTER);
            break;
        case HAlign::Right:
            format_set_align(f, LXW_ALIGN_RIGHT);
            break;
        }
        switch (s.Vertical) {
        case VAlign::Bottom:
            break;
        case VAlign::Top:
            format_set_align(f, LXW_ALIGN_VERTICAL_TOP);
            break;
        case VAlign::Center:
            format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
            break;
        }
        if (s.Wrap) format_set_text_wrap(f);
        made_.emplace_back(s, f);
        return f;
    }

private:
    lxw_workbook* wb_;
    std::vector<std::pair<Style, lxw_format*>> made_;
};

// Declared ahead of its definition because the FileNumbers constructor already calls it.
[[noreturn]] void writeFailed(const QString& path, const QString& why);

// The library prints numbers (values, formula results, font sizes, column widths) with the C
// library, under the thread's LC_NUMERIC: a French locale would write "45,5", which spreadsheet
// programs read as 45 or as text. For the time of the write the thread's numbers take the C
// locale, the file's own format, whatever the user's; its other categories (the texts of system
// errors) and the program's locale stay as they were.
class FileNumbers {
public:
    explicit FileNumbers(const QString& path) {
        // A copy is taken because newlocale may modify its base, and because the thread may be on
        // the global locale, which newlocale does not accept as a base.
        locale_t base = duplocale(uselocale(locale_t(nullptr)));
        c_ = base == locale_t(nullptr) ? base : newlocale(LC_NUMERIC_MASK, "C", base);
        if (c_ == locale_t(nullptr)) {
            // errno is saved before freelocale and the message building can change it. When
            // newlocale fails, the copy still belongs to this code and has to be freed here; on
            // success it has become part of the new locale.
            const int why = errno;
            if (base != locale_t(nullptr)) freelocale(base);
            writeFailed(path, QString::fromLocal8Bit(std::strerror(why)));
        }
        previous_ = uselocale(c_);
    }
    ~FileNumbers() {
        // The former locale goes back first: a locale must not be freed while the thread uses it.
        // As uselocale acts on the calling thread, the object has to be destroyed on the thread
        // that made it.
        uselocale(previous_);
        freelocale(c_);
    }
    // A copy would free the same locale twice.
    FileNumbers(const FileNumbers&) = delete;
    FileNumbers& operator=(const FileNumbers&) = delete;

private:
    locale_t c_ = locale_t(nullptr);
    locale_t previous_ = locale_t(nullptr);
};

[[noreturn]] void writeFailed(const QString& path, const QString& why) {
    throw Error(ErrWriteFailed, QStringLiteral("Le classeur %1 n'a pas pu être écrit : %2").arg(path, why));
}

void check(lxw_error e, const QString& path) {
    if (e != LXW_NO_ERROR) writeFailed(path, QString::fromUtf8(lxw_strerror(e)));
}

// Adds one sheet to the library's workbook, so the order of calls gives the order of sheets in the
// file. The library counts from 0, hence the `- 1` on rows and columns: B14, held as (14, 2), is
// written at (13, 1).
void writeSheet(lxw_workbook* wb, Formats& formats, const Worksheet& ws, const QString& path) {
    lxw_worksheet* out = workbook_add_worksheet(wb, ws.Name().toUtf8().constData());
    if (!out) writeFailed(path, QStringLiteral("nom de feuille refusé (%1)").arg(ws.Name()));
    for (const auto& [column, info] : ws.Columns()) {
        lxw_row_col_options options{};
        options.hidden = info.Hidden ? 1 : 0;
        const auto c = static_cast<lxw_col_t>(column - 1);
        // The call takes a width even when the column is only being hidden, so an unset width is
        // passed as the library's default.
        check(worksheet_set_column_opt(out, c, c, info.Width.value_or(LXW_DEF_COL_WIDTH), nullptr, &options),
              path);
    }
    for (const auto& [key, cell] : ws.Cells()) {
        const auto r = static_cast<lxw_row_t>(key.first - 1);
        const auto c = static_cast<lxw_col_t>(key.second - 1);
        lxw_format* format = formats.get(cell.Look);
        switch (cell.Type) {
        case Cell::Kind::Empty:
            // Keeps the format of a cell without a value; the library ignores a blank that has no
            // format.
            check(worksheet_write_blank(out, r, c, format), path);
            break;
        case Cell::Kind::Text:
            check(worksheet_write_string(out, r, c, cell.Text.toUtf8().constData(), format), path);
            break;
        case Cell::Kind::Number:
            check(worksheet_write_number(out, r, c, cell.Number, format), path);
            break;
        case Cell::Kind::Formula:
            check(worksheet_write_formula_num(out, r, c, cell.Formula.toUtf8().constData(), format,
                                              cell.Result.value_or(0)),
                  path);
            break;
        }
    }
    const auto [frozenRow, frozenColumn] = ws.FrozenAt();
    // The zero-based position is also the number of frozen rows and columns: B2, held as (2, 2),
    // becomes (1, 1), one row and one column.
    if (frozenRow > 1 || frozenColumn > 1)
        worksheet_freeze_panes(out, static_cast<lxw_row_t>(frozenRow - 1),
                               static_cast<lxw_col_t>(frozenColumn - 1));
    if (!ws.DisplayZeros()) worksheet_hide_zero(out);
    const auto [activeRow, activeColumn] = ws.ActiveCell();
    const auto ar = static_cast<lxw_row_t>(activeRow - 1);
    const auto ac = static_cast<lxw_col_t>(activeColumn - 1);
    worksheet_set_selection(out, ar, ac, ar, ac);
}

} // namespace

void Workbook::SaveAs(const QString& path) const {
    // Declared first so that it is destroyed last: the C numeric locale must still hold during
    // workbook_close, where the library produces the file.
    const FileNumbers numbers(path);
    const QFileInfo target(path);
    const QString folder = target.absolutePath();
    if (!QFileInfo(folder).isDir()) writeFailed(path, QStringLiteral("dossier introuvable"));
    // The library opens its file by name: it writes it in a folder of this account alone (a shared
    // folder's other accounts could put a link at any name beside the target), and the finished
    // workbook is then written beside the target through a file of its own and put in its place
    // whole, so that a link standing there is replaced, never written through.
    QTemporaryDir prive;
    if (!prive.isValid()) writeFailed(path, prive.errorString());
    const QByteArray tempName = QFile::encodeName(prive.filePath(QStringLiteral("classeur.xlsx")));
    lxw_workbook_options options{};
    const QByteArray tmpdir = QFile::encodeName(prive.path());
    // Sends the library's own working files to the private folder as well. The field is a plain
    // char*, hence the cast, and the bytes sit in a named variable so that the pointer stays
    // valid.
    options.tmpdir = const_cast<char*>(tmpdir.constData());
    options.use_zip64 = LXW_FALSE;
    lxw_workbook* wb = workbook_new_opt(tempName.constData(), &options);
    if (!wb) writeFailed(path, QStringLiteral("création impossible"));
    try {
        Formats formats(wb);
        for (const auto& ws : sheets_) writeSheet(wb, formats, *ws, path);
        // Activate the active sheet (libxlsxwriter activates through the sheet object).
        lxw_worksheet* active =
            workbook_get_worksheet_by_name(wb, sheets_.at(active_)->Name().toUtf8().constData());
        if (active) worksheet_activate(active);
    } catch (...) {
        // Closing is how the library frees the workbook. Its result is ignored so that the first
        // error is the one reported, and whatever it writes disappears with the private folder.
        workbook_close(wb);
        throw;
    }
    // Outside the try block, so the workbook is closed once on either path. The file is produced
    // here, which is why errors such as a full disk can surface at this point.
    check(workbook_close(wb), path);
    QFile fait(QFile::decodeName(tempName));
    if (!fait.open(QIODevice::ReadOnly)) writeFailed(path, fait.errorString());
    sidefile::ReplacingFile out(target.absoluteFilePath());
    if (!out.open(QIODevice::WriteOnly)) writeFailed(path, out.errorString());
    // Copies in blocks of 65536 bytes. An empty block means either the end of the file or a read
    // error, so the error state is tested after the loop and before commit; a partial copy is not
    // committed.
    for (QByteArray bloc; !(bloc = fait.read(1 << 16)).isEmpty();)
        if (out.write(bloc) != bloc.size()) writeFailed(path, out.errorString());
    if (fait.error() != QFileDevice::NoError) writeFailed(path, fait.errorString());
    if (!out.commit()) writeFailed(path, out.errorString());
}

QString Workbook::Show(const QString& baseName, const QString& dossier) const {
    const QString folder = QDir::cleanPath(dossier);
    // An empty folder name is refused; otherwise missing parent folders are created along with it.
    if (folder.isEmpty() || !QDir().mkpath(folder))
        writeFailed(dossier, QStringLiteral("dossier impossible à créer"));
    QString name = baseName.isEmpty() ? QStringLiteral("Classeur") : baseName;
    static const QRegularExpression unsafe(QStringLiteral("[^\\w.-]+"));
    // A run of other characters becomes a single underscore, so "Ventes / mars" gives
    // "Ventes_mars" and a slash in the name cannot lead into another folder.
    name.replace(unsafe, QStringLiteral("_"));
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString path = QStringLiteral("%1/%2 %3.xlsx").arg(folder, name, stamp);
    // The time stamp goes down to the second; a second workbook of that name within the same
    // second gets "-2", the next "-3".
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = QStringLiteral("%1/%2 %3-%4.xlsx").arg(folder, name, stamp).arg(n);
    // The file is complete before the viewer sees its path, and it is not removed if the viewer
    // fails.
    SaveAs(path);
    QString why;
    if (!viewer()(path, &why))
        throw Error(
            ErrNoSpreadsheetProgram,
            QStringLiteral("Aucun tableur n'a pu ouvrir le classeur %1%2")
                .arg(path, why.isEmpty() ? QString() : QStringLiteral(" (") + why + QLatin1Char(')')));
    return path;
}

QString TexteClasseurRemis(const QString& path) {
    return QStringLiteral("Le classeur a été enregistré sous %1 et remis au tableur.\r\nSi le tableur ne "
                          "l'affiche pas, ouvrez ce fichier.")
        .arg(QDir::toNativeSeparators(path));
}

Viewer SetViewer(Viewer v) {
    // The former viewer is moved out and returned, so a test can put it back by passing it in
    // again. An empty function installed here would make the call in Show throw
    // std::bad_function_call.
    Viewer old = std::move(viewer());
    viewer() = std::move(v);
    return old;
}

} // namespace sheet
