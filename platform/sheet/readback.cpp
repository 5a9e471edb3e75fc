/*
 * Reads an .xlsx package back into one SheetRead per sheet, with cells, looks, columns and view
 * settings. ReadWorkbook opens the package, then loads the styles and shared strings first,
 * because a cell stores only indexes into both tables. It next maps relation ids to part names and
 * walks xl/workbook.xml, passing each sheet's part to readSheet along with the two tables. Each
 * parser is a single forward pass, so it relies on the order in which elements appear. Failures to
 * open the package or parse a sheet leave as this namespace's Error with ErrBadAddress.
 */
#include "platform/sheet/readback.h"

#include "platform/word/error.h"
#include "platform/word/package.h"

#include <QXmlStreamReader>

namespace sheet {

namespace {

// Positions matter in both vectors: a cell's "s" attribute indexes xfs, and an xf's "fontId"
// indexes fonts. The fonts serve only while readStyles fills the xfs; readSheet looks at xfs
// alone.
struct Formats {
    std::vector<Font> fonts;
    std::vector<Style> xfs;
};

QString attr(const QXmlStreamReader& r, const char* name) {
    return r.attributes().value(QLatin1String(name)).toString();
}

// Reads a switch element whose mere presence means true: <b/> and <b val="1"/> give true, <b
// val="0"/> gives false.
bool on(const QXmlStreamReader& r) {
    const QString v = attr(r, "val");
    return v.isEmpty() || v == QLatin1String("1") || v == QLatin1String("true");
}

// Number formats and fonts are resolved as soon as an xf is met, which works because a stylesheet
// lists numFmts and fonts ahead of cellXfs.
Formats readStyles(const QByteArray& xml) {
    Formats out;
    std::map<int, QString> numFmts;
    QXmlStreamReader r(xml);
    // Tracks the enclosing list, since font and xf elements also occur elsewhere in a stylesheet
    // (dxfs, cellStyleXfs). Counting those would shift the indexes that cells and xfs refer to.
    enum { None, InFonts, InCellXfs } where = None;
    Font* font = nullptr;
    Style* xf = nullptr;
    while (!r.atEnd()) {
        const auto t = r.readNext();
        const auto name = r.name();
        if (t == QXmlStreamReader::EndElement) {
            if (name == QLatin1String("fonts") || name == QLatin1String("cellXfs")) where = None;
            continue;
        }
        if (t != QXmlStreamReader::StartElement) continue;
        if (name == QLatin1String("numFmt"))
            numFmts[attr(r, "numFmtId").toInt()] = attr(r, "formatCode");
        else if (name == QLatin1String("fonts"))
            where = InFonts;
        else if (name == QLatin1String("cellXfs"))
            where = InCellXfs;
        else if (where == InFonts && name == QLatin1String("font")) {
            out.fonts.emplace_back();
            font = &out.fonts.back();
            // A font with no name element then reads back with an empty name rather than with the
            // one a new Font starts with.
            font->Name.clear();
        } else if (where == InFonts && font) {
            if (name == QLatin1String("b")) font->Bold = on(r);
            if (name == QLatin1String("i")) font->Italic = on(r);
            if (name == QLatin1String("u")) font->Underline = true;
            if (name == QLatin1String("strike")) font->Strikethrough = on(r);
            if (name == QLatin1String("sz")) font->Size = attr(r, "val").toDouble();
            if (name == QLatin1String("name")) font->Name = attr(r, "val");
        } else if (where == InCellXfs && name == QLatin1String("xf")) {
            out.xfs.emplace_back();
            xf = &out.xfs.back();
            const int numFmt = attr(r, "numFmtId").toInt();
            // Id 0 leaves NumberFormat at its default. An id declared in the file gives its format
            // code; one that is not, such as built-in 14, is kept as "#14" so that it can still be
            // told apart.
            if (numFmt != 0)
                xf->NumberFormat =
                    numFmts.count(numFmt) ? numFmts[numFmt] : QStringLiteral("#%1").arg(numFmt);
            const int fontId = attr(r, "fontId").toInt();
            if (fontId >= 0 && fontId < static_cast<int>(out.fonts.size())) xf->CellFont = out.fonts[fontId];
        } else if (where == InCellXfs && xf && name == QLatin1String("alignment")) {
            const QString h = attr(r, "horizontal"), v = attr(r, "vertical");
            if (h == QLatin1String("left")) xf->Horizontal = HAlign::Left;
            if (h == QLatin1String("center")) xf->Horizontal = HAlign::Center;
            if (h == QLatin1String("right")) xf->Horizontal = HAlign::Right;
            if (v == QLatin1String("top")) xf->Vertical = VAlign::Top;
            if (v == QLatin1String("center")) xf->Vertical = VAlign::Center;
            xf->Wrap = attr(r, "wrapText") == QLatin1String("1");
        }
    }
    return out;
}

// Adds one entry per si, even one without text, so that positions match the indexes in the cells.
// The text of rich runs is joined: runs "ab" and "cd" give "abcd".
std::vector<QString> readSharedStrings(const QByteArray& xml) {
    std::vector<QString> out;
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        const auto t = r.readNext();
        if (t == QXmlStreamReader::StartElement && r.name() == QLatin1String("si"))
            out.emplace_back();
        else if (t == QXmlStreamReader::StartElement && r.name() == QLatin1String("t") && !out.empty())
            out.back() += r.readElementText();
    }
    return out;
}

// The cell pointer stays on the latest c element, so the f, v and t elements that follow fill that
// cell. The type is kept beside it because it decides how v is read.
SheetRead readSheet(const QString& name, const QByteArray& xml, const Formats& formats,
                    const std::vector<QString>& strings) {
    SheetRead out;
    out.Name = name;
    QXmlStreamReader r(xml);
    CellRead* cell = nullptr;
    QString type;
    QString activePane = QStringLiteral("topLeft");
    out.ActiveCell = QStringLiteral("A1");
    while (!r.atEnd()) {
        const auto t = r.readNext();
        if (t != QXmlStreamReader::StartElement) continue;
        const auto n = r.name();
        if (n == QLatin1String("sheetView")) {
            out.DisplayZeros = attr(r, "showZeros") != QLatin1String("0");
        } else if (n == QLatin1String("pane")) {
            if (attr(r, "state") == QLatin1String("frozen")) out.FrozenAt = attr(r, "topLeftCell");
            activePane = attr(r, "activePane");
        } else if (n == QLatin1String("selection")) {
            // The selection of the active pane; the format's default cell is A1.
            const QString pane = attr(r, "pane").isEmpty() ? QStringLiteral("topLeft") : attr(r, "pane");
            // The pane element precedes the selections, so activePane is known by now. With
            // activePane "bottomLeft", a selection naming no pane counts as "topLeft" and is
            // passed over, and the one for "bottomLeft" sets ActiveCell.
            if (pane == activePane) {
                out.ActiveCell = attr(r, "activeCell");
                if (out.ActiveCell.isEmpty()) out.ActiveCell = QStringLiteral("A1");
            }
        } else if (n == QLatin1String("col")) {
            Worksheet::Column col;
            if (attr(r, "customWidth") == QLatin1String("1") || attr(r, "width").toDouble() != 0)
                col.Width = attr(r, "width").toDouble();
            col.Hidden = attr(r, "hidden") == QLatin1String("1");
            // One col element covers a range: min 2 and max 4 fill columns 2, 3 and 4. A missing
            // min reads as 0 and fills nothing, thanks to the c > 0 test.
            for (int c = attr(r, "min").toInt(), last = attr(r, "max").toInt(); c <= last && c > 0; ++c)
                out.Columns[c] = col;
        } else if (n == QLatin1String("c")) {
            cell = &out.Cells[attr(r, "r")];
            type = attr(r, "t");
            const int s = attr(r, "s").toInt();
            // Style 0, a missing style or an index past the table leaves the cell's default Look.
            if (s > 0 && s < static_cast<int>(formats.xfs.size())) cell->Look = formats.xfs[s];
            cell->IsText = type == QLatin1String("s") || type == QLatin1String("inlineStr") ||
                           type == QLatin1String("str");
        } else if (cell && n == QLatin1String("f")) {
            // The file stores formulas without their equals sign: A1+1 becomes "=A1+1".
            cell->Formula = QLatin1Char('=') + r.readElementText();
        } else if (cell && n == QLatin1String("v")) {
            const QString v = r.readElementText();
            if (type == QLatin1String("s")) {
                const int i = v.toInt();
                // For type "s", v is a position in the shared strings; one outside the table gives
                // an empty text. Other types keep the raw text of v, numbers included.
                cell->Value = i >= 0 && i < static_cast<int>(strings.size()) ? strings[i] : QString();
            } else {
                cell->Value = v;
            }
        } else if (cell && n == QLatin1String("t") && type == QLatin1String("inlineStr")) {
            cell->Value += r.readElementText();
        }
    }
    // A parse error also ends the loop above, so it must be tested here; otherwise a truncated
    // sheet would be returned as if complete.
    if (r.hasError())
        throw Error(ErrBadAddress, QStringLiteral("Feuille illisible (%1) : %2").arg(name, r.errorString()));
    return out;
}

} // namespace

// The address must match the cell's reference in the file exactly, as in "B7"; "$B$7" finds
// nothing. Null means that the file has no such cell. The pointer refers into this SheetRead and
// must not outlive it.
const CellRead* SheetRead::Find(const QString& address) const {
    auto it = Cells.find(address);
    return it == Cells.end() ? nullptr : &it->second;
}

std::vector<SheetRead> ReadWorkbook(const QString& path) {
    word::Package package = [&] {
        try {
            return word::Package::Read(path);
        } catch (const word::Error& e) {
            // Rethrown as this namespace's Error, so that callers have one type to catch for a bad
            // workbook.
            throw Error(ErrBadAddress, e.Description());
        }
    }();
    const Formats formats = readStyles(package.Get(QStringLiteral("xl/styles.xml")));
    const std::vector<QString> strings =
        readSharedStrings(package.Get(QStringLiteral("xl/sharedStrings.xml")));

    std::map<QString, QString> targets; // relation id → part
    {
        QXmlStreamReader r(package.Get(QStringLiteral("xl/_rels/workbook.xml.rels")));
        while (!r.atEnd())
            if (r.readNext() == QXmlStreamReader::StartElement && r.name() == QLatin1String("Relationship")) {
                QString target = attr(r, "Target");
                // Both forms of target end up as a package part name: "/xl/worksheets/sheet1.xml"
                // loses its slash, and "worksheets/sheet1.xml", relative to the workbook, gains
                // "xl/".
                if (target.startsWith(QLatin1Char('/')))
                    target = target.mid(1);
                else
                    target.prepend(QStringLiteral("xl/"));
                targets[attr(r, "Id")] = target;
            }
    }
    std::vector<SheetRead> out;
    QXmlStreamReader r(package.Get(QStringLiteral("xl/workbook.xml")));
    r.setNamespaceProcessing(false);
    while (!r.atEnd())
        if (r.readNext() == QXmlStreamReader::StartElement && r.name() == QLatin1String("sheet")) {
            const QString part = targets[attr(r, "r:id")];
            if (!package.Has(part))
                throw Error(ErrBadAddress, QStringLiteral("Feuille manquante : %1").arg(part));
            // Sheets come out in the order workbook.xml lists them, whatever their part names.
            out.push_back(readSheet(attr(r, "name"), package.Get(part), formats, strings));
        }
    // A returned vector therefore holds at least one sheet.
    if (out.empty()) throw Error(ErrBadAddress, QStringLiteral("Classeur sans feuille : %1").arg(path));
    return out;
}

} // namespace sheet
