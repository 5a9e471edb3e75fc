/*
 * Implements a grid addressed by row and column numbers on top of QTableView. ModeleGrille stores
 * the cells, row data and column alignments and tells the view what changed; GrilleFlex checks
 * indexes, keeps the current cell, the block's other end and the column widths in twips, and
 * pushes them to the view. When there are fixed rows, row 0 is drawn by the horizontal header and
 * hidden in the body. The selection travels both ways: appliqueSelection writes it to the view and
 * depuisVue reads the user's moves back, with applique_ stopping the echo. SetRedraw(false) holds
 * the model in a reset, so changes made meanwhile reach the view together at SetRedraw(true).
 */
#include "platform/ui/grilleflex.h"

#include "platform/error/runerror.h"
#include "platform/ui/forme.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>

namespace ui {

namespace {

constexpr int IndiceInvalide = 381;

// The common exit of the grid's index checks; it throws, so code after a check can index the
// vectors directly.
[[noreturn]] void horsLimites() {
    throw RunError(IndiceInvalide, QStringLiteral("Indice de tableau de propriétés non valide"));
}

// Numbers as the grids show them: blanks between groups, "," or "." before the decimals.
bool enNombre(const QString& texte, double& valeur) {
    // Example: " 1 234,50 " becomes "1234.50" and gives 1234.5, while "1.234,50" becomes
    // "1.234.50" and is refused. Blank text is not a number and leaves valeur untouched.
    QString t = texte.trimmed();
    if (t.isEmpty()) return false;
    // Group separators may be ordinary, no-break (U+00A0) or narrow no-break (U+202F) spaces.
    t.remove(QLatin1Char(' ')).remove(QChar(0x00A0)).remove(QChar(0x202F));
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    valeur = t.toDouble(&ok);
    return ok;
}

// A negative or general alignment depends on the text: numbers go right, the rest left. Other
// codes are 3 × horizontal + vertical, so 4 is centred both ways and 7 is right, vertically
// centred. The clamp keeps larger codes inside the table, on the right.
Qt::Alignment alignementQt(int a, const QString& texte) {
    if (a < 0 || a == flexAlignGeneral) {
        double v = 0;
        return Qt::AlignVCenter | (enNombre(texte, v) ? Qt::AlignRight : Qt::AlignLeft);
    }
    const Qt::Alignment h[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    const Qt::Alignment v[] = {Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom};
    return h[std::clamp(a / 3, 0, 2)] | v[a % 3];
}

// Gives a negative, zero or positive result in ascending sense; the caller reverses it for
// descending modes. Numeric modes count text that is not a number as 0. The generic modes compare
// as numbers only when both sides are numbers: "10" comes after "9" there, but before it in the
// string modes.
int compare(const QString& a, const QString& b, int mode) {
    switch (mode) {
    case flexSortNumericAscending:
    case flexSortNumericDescending: {
        double x = 0, y = 0;
        if (!enNombre(a, x)) x = 0;
        if (!enNombre(b, y)) y = 0;
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case flexSortStringNoCaseAscending:
    case flexSortStringNoCaseDescending:
        return a.compare(b, Qt::CaseInsensitive);
    case flexSortStringAscending:
    case flexSortStringDescending:
        return a.compare(b, Qt::CaseSensitive);
    default: {
        double x = 0, y = 0;
        if (enNombre(a, x) && enNombre(b, y)) return x < y ? -1 : (x > y ? 1 : 0);
        return a.localeAwareCompare(b);
    }
    }
}

// A descending mode missing from this list would sort upwards, since compare ignores direction.
bool descendant(int mode) {
    return mode == flexSortGenericDescending || mode == flexSortNumericDescending ||
           mode == flexSortStringNoCaseDescending || mode == flexSortStringDescending;
}

} // namespace

// --- model --------------------------------------------------------------------------------------

ModeleGrille::ModeleGrille(QObject* parent) : QAbstractTableModel(parent) {
    // One alignment per column and one cell per column in each row: the accessors index without
    // checking, so whatever changes colonnes_ must keep these sizes equal to it.
    alignements_.assign(static_cast<size_t>(colonnes_), flexAlignGeneral);
    lignes_.resize(2, nouvelleLigne());
}

ModeleGrille::Ligne ModeleGrille::nouvelleLigne() const {
    Ligne l;
    l.cellules.resize(static_cast<size_t>(colonnes_));
    return l;
}

// A flat table: a valid parent is a cell, and cells have no children.
int ModeleGrille::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Lignes();
}

int ModeleGrille::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : colonnes_;
}

QVariant ModeleGrille::data(const QModelIndex& index, int role) const {
    const int r = index.row(), c = index.column();
    // The views may paint between the start and the end of a suspension.
    if (r < 0 || r >= Lignes() || c < 0 || c >= colonnes_) return {};
    const Cellule& cell = lignes_[static_cast<size_t>(r)].cellules[static_cast<size_t>(c)];
    // A cell is fixed when it lies in a fixed row or a fixed column; one of the two is enough.
    const bool fixe = r < lignesFixes_ || c < colonnesFixes_;
    switch (role) {
    case Qt::DisplayRole:
        return cell.texte;
    case Qt::BackgroundRole:
        // A colour set on the cell wins over the fixed colours. An invalid colour means none was
        // set, and an empty QVariant leaves the choice to the view.
        if (cell.fond.isValid()) return cell.fond;
        return fixe ? QVariant(FondFixe) : QVariant();
    case Qt::ForegroundRole:
        if (cell.encre.isValid()) return cell.encre;
        return fixe ? QVariant(TexteFixe) : QVariant();
    case Qt::TextAlignmentRole:
        // The cell's own alignment comes first, then the column's; a negative value means the cell
        // has none.
        return QVariant::fromValue(
            alignementQt(cell.alignement >= 0 ? cell.alignement : AlignementColonne(c), cell.texte));
    default:
        return {};
    }
}

// Captions are the texts of row 0, and only while there is a fixed row. Further fixed rows stay in
// the body of the table.
QVariant ModeleGrille::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || lignesFixes_ < 1 || section < 0 || section >= colonnes_ ||
        lignes_.empty())
        return {};
    const Cellule& cell = lignes_[0].cellules[static_cast<size_t>(section)];
    if (role == Qt::DisplayRole) return cell.texte;
    // A caption given an alignment of its own (CellAlignment on row 0) is drawn so.
    if (role == Qt::TextAlignmentRole && cell.alignement >= 0)
        return QVariant::fromValue(alignementQt(cell.alignement, cell.texte));
    return {};
}

Qt::ItemFlags ModeleGrille::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    // Fixed cells stay enabled, so they are drawn normally, but the user cannot select them.
    if (index.row() < lignesFixes_ || index.column() < colonnesFixes_) return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

// Rows are added or dropped at the end. Going from 2 to 5 announces rows 2 to 4 as inserted, and
// going back announces the same rows as removed.
void ModeleGrille::SetLignes(int n) {
    n = std::max(n, 0);
    const int avant = Lignes();
    if (n == avant) return;
    // A reset is already open here, and its end covers the change; row signals must not be sent
    // inside it.
    if (suspendu_) {
        lignes_.resize(static_cast<size_t>(n), nouvelleLigne());
        return;
    }
    if (n > avant) {
        beginInsertRows({}, avant, n - 1);
        lignes_.resize(static_cast<size_t>(n), nouvelleLigne());
        endInsertRows();
    } else {
        beginRemoveRows({}, n, avant - 1);
        lignes_.resize(static_cast<size_t>(n));
        endRemoveRows();
    }
}

void ModeleGrille::SetColonnes(int n) {
    n = std::max(n, 0);
    const int avant = colonnes_;
    if (n == avant) return;
    // The count, the alignments and the cells of each row change in one step between the begin and
    // end signals, so the view does not meet rows of the wrong length.
    auto applique = [&] {
        colonnes_ = n;
        alignements_.resize(static_cast<size_t>(n), flexAlignGeneral);
        for (Ligne& l : lignes_) l.cellules.resize(static_cast<size_t>(n));
    };
    if (suspendu_) return applique();
    if (n > avant) {
        beginInsertColumns({}, avant, n - 1);
        applique();
        endInsertColumns();
    } else {
        beginRemoveColumns({}, n, avant - 1);
        applique();
        endRemoveColumns();
    }
}

void ModeleGrille::SetFixes(int lignes, int colonnes) {
    lignesFixes_ = std::max(lignes, 0);
    colonnesFixes_ = std::max(colonnes, 0);
    if (suspendu_) return;
    // Colours and selectability depend on the fixed counts, so the whole table is announced as
    // changed, and the captions with it.
    if (Lignes() > 0 && colonnes_ > 0) emit dataChanged(index(0, 0), index(Lignes() - 1, colonnes_ - 1));
    emit headerDataChanged(Qt::Horizontal, 0, std::max(colonnes_ - 1, 0));
}

// No range check: callers verify the indexes first.
const ModeleGrille::Cellule& ModeleGrille::CelluleEn(int r, int c) const {
    return lignes_[static_cast<size_t>(r)].cellules[static_cast<size_t>(c)];
}

// Writing through this reference tells the view nothing; call Change on the block afterwards.
ModeleGrille::Cellule& ModeleGrille::CelluleModifiable(int r, int c) {
    return lignes_[static_cast<size_t>(r)].cellules[static_cast<size_t>(c)];
}

// Announces a block, corners included. Row 0 is also announced to the header, which is what draws
// it when there are fixed rows. Nothing is sent while suspended, as the end of the reset refreshes
// the views.
void ModeleGrille::Change(int r1, int c1, int r2, int c2) {
    if (suspendu_) return;
    emit dataChanged(index(r1, c1), index(r2, c2));
    if (r1 == 0 && lignesFixes_ > 0) emit headerDataChanged(Qt::Horizontal, c1, c2);
}

void ModeleGrille::SetTexte(int r, int c, const QString& texte) {
    CelluleModifiable(r, c).texte = texte;
    Change(r, c, r, c);
}

// The row is padded or cut to the column count first. A position equal to the row count appends.
void ModeleGrille::Insere(int position, Ligne ligne) {
    ligne.cellules.resize(static_cast<size_t>(colonnes_));
    if (suspendu_) {
        lignes_.insert(lignes_.begin() + position, std::move(ligne));
        return;
    }
    beginInsertRows({}, position, position);
    lignes_.insert(lignes_.begin() + position, std::move(ligne));
    endInsertRows();
    // The new row 0 supplies the captions, so the header must read them again.
    if (position == 0 && lignesFixes_ > 0) emit headerDataChanged(Qt::Horizontal, 0, colonnes_ - 1);
}

void ModeleGrille::Supprime(int r) {
    if (suspendu_) {
        lignes_.erase(lignes_.begin() + r);
        return;
    }
    beginRemoveRows({}, r, r);
    lignes_.erase(lignes_.begin() + r);
    endRemoveRows();
    // The row that followed has become row 0 and now supplies the captions.
    if (r == 0 && lignesFixes_ > 0) emit headerDataChanged(Qt::Horizontal, 0, colonnes_ - 1);
}

// Wipes texts, colours, cell alignments and row data, fixed cells included. The row and column
// counts, the fixed counts and the column alignments stay.
void ModeleGrille::Vide() {
    for (Ligne& l : lignes_) {
        l.donnee = 0;
        for (Cellule& c : l.cellules) c = Cellule{};
    }
    if (Lignes() > 0 && colonnes_ > 0) Change(0, 0, Lignes() - 1, colonnes_ - 1);
}

// Sorts rows r1 to r2, both included, moving whole rows with their data. Column c1 is the first
// key and the next columns up to c2 settle ties; rows equal on these keep their order.
void ModeleGrille::Trie(int r1, int r2, int c1, int c2, int mode) {
    if (mode == flexSortNone || r1 >= r2 || c1 > c2) return;
    const bool desc = descendant(mode);
    auto avant = [&](const Ligne& a, const Ligne& b) {
        for (int c = c1; c <= c2; ++c) {
            const int d = compare(a.cellules[static_cast<size_t>(c)].texte,
                                  b.cellules[static_cast<size_t>(c)].texte, mode);
            // Descending tests d > 0 instead of negating the ascending result, so equal rows never
            // precede each other, as std::stable_sort requires.
            if (d != 0) return desc ? d > 0 : d < 0;
        }
        return false;
    };
    if (!suspendu_) emit layoutAboutToBeChanged();
    // The + 1 makes r2 part of the range: rows 1 to 4 need an end iterator at 5.
    std::stable_sort(lignes_.begin() + r1, lignes_.begin() + r2 + 1, avant);
    if (!suspendu_) emit layoutChanged();
}

// Shows only on cells without an alignment of their own.
void ModeleGrille::SetAlignementColonne(int c, int alignement) {
    alignements_[static_cast<size_t>(c)] = alignement;
    if (Lignes() > 0) Change(0, c, Lignes() - 1, c);
}

int ModeleGrille::AlignementColonne(int c) const {
    return alignements_[static_cast<size_t>(c)];
}

// Calls do not nest: repeating the same value does nothing, so one false ends the suspension
// however often true was passed.
void ModeleGrille::Suspend(bool suspendu) {
    if (suspendu == suspendu_) return;
    if (suspendu) {
        beginResetModel();
        suspendu_ = true;
        return;
    }
    // Cleared before the reset ends, so that code run by the reset's signals finds the model
    // active again.
    suspendu_ = false;
    endResetModel();
}

// --- grid ---------------------------------------------------------------------------------------

GrilleFlex::GrilleFlex(QWidget* parent) : QTableView(parent), modele_(new ModeleGrille(this)) {
    // setModel creates the selection model, so it has to come before the connections to
    // selectionModel() below.
    setModel(modele_);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setWordWrap(false);
    verticalHeader()->setVisible(false);
    // 240 twips, or 16 pixels.
    verticalHeader()->setDefaultSectionSize(Pixels(240));
    verticalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->setMinimumSectionSize(0);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(true);
    // -1 marks a column that has no width of its own and follows the header's default.
    largeurs_.assign(static_cast<size_t>(Cols()), -1);
    // Both signals are needed: the current cell can move without the selection changing, and the
    // block can grow while the current cell stays.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { depuisVue(); });
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { depuisVue(); });
    // Captions belong to the header and not to the table body, so a click on one is reported here
    // as a click on row 0.
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) {
        ligneSouris_ = 0;
        colonneSouris_ = c;
        emit Click();
    });
    appliqueStructure();
}

void GrilleFlex::verifie(int r, int c) const {
    verifieLigne(r);
    verifieColonne(c);
}

// Valid rows run from 0 to Rows() - 1, so an empty grid refuses every index.
void GrilleFlex::verifieLigne(int r) const {
    if (r < 0 || r >= Rows()) horsLimites();
}

void GrilleFlex::verifieColonne(int c) const {
    if (c < 0 || c >= Cols()) horsLimites();
}

// The order matters: the model is resized, the fixed rows are cut to what is left, the current
// cell and block are brought inside, and only then does the view follow. With current row 9,
// shrinking to 5 rows gives row 4.
void GrilleFlex::SetRows(int n) {
    if (n < 0) horsLimites();
    modele_->SetLignes(n);
    if (FixedRows() > n) modele_->SetFixes(n, FixedCols());
    bornes();
    appliqueStructure();
}

void GrilleFlex::SetCols(int n) {
    if (n < 0) horsLimites();
    modele_->SetColonnes(n);
    // Remaining columns keep their widths and new ones start at the default.
    largeurs_.resize(static_cast<size_t>(n), -1);
    if (FixedCols() > n) modele_->SetFixes(FixedRows(), n);
    bornes();
    appliqueStructure();
}

void GrilleFlex::SetFixedRows(int n) {
    if (n < 0 || n > Rows()) horsLimites();
    modele_->SetFixes(n, FixedCols());
    bornes();
    appliqueStructure();
}

void GrilleFlex::SetFixedCols(int n) {
    if (n < 0 || n > Cols()) horsLimites();
    modele_->SetFixes(FixedRows(), n);
    bornes();
    appliqueStructure();
}

// Reading outside the grid gives an empty string, whereas SetTextMatrix raises the index error.
QString GrilleFlex::TextMatrix(int r, int c) const {
    if (r < 0 || r >= Rows() || c < 0 || c >= Cols()) return {};
    return modele_->CelluleEn(r, c).texte;
}

void GrilleFlex::SetTextMatrix(int r, int c, const QString& texte) {
    verifie(r, c);
    modele_->SetTexte(r, c, texte);
}

// Applies f to the current cell, or to the whole block when the fill mode is flexFillRepeat, then
// announces the block once. The block's ends may be in any order, hence min and max. An empty grid
// is left alone without an error.
template <class F> void GrilleFlex::pourLaSelection(F&& f) {
    if (Rows() == 0 || Cols() == 0) return;
    verifie(ligne_, colonne_);
    int r1 = ligne_, r2 = ligne_, c1 = colonne_, c2 = colonne_;
    if (remplissage_ == flexFillRepeat) {
        r1 = std::min(ligne_, ligneSel_);
        r2 = std::max(ligne_, ligneSel_);
        c1 = std::min(colonne_, colonneSel_);
        c2 = std::max(colonne_, colonneSel_);
    }
    for (int r = r1; r <= r2; ++r)
        for (int c = c1; c <= c2; ++c) f(modele_->CelluleModifiable(r, c));
    modele_->Change(r1, c1, r2, c2);
}

QString GrilleFlex::Text() const {
    return TextMatrix(ligne_, colonne_);
}

void GrilleFlex::SetText(const QString& texte) {
    pourLaSelection([&](ModeleGrille::Cellule& c) { c.texte = texte; });
}

// Tabs separate the cells: with 3 columns, "A\tB" fills two and leaves the third empty, and fields
// beyond the last column are dropped. A negative position appends.
void GrilleFlex::AddItem(const QString& texte, int position) {
    if (position < 0) position = Rows();
    if (position > Rows()) horsLimites();
    ModeleGrille::Ligne ligne;
    const QStringList parts = texte.split(QLatin1Char('\t'));
    ligne.cellules.resize(static_cast<size_t>(Cols()));
    for (int c = 0; c < Cols() && c < parts.size(); ++c)
        ligne.cellules[static_cast<size_t>(c)].texte = parts[c];
    modele_->Insere(position, std::move(ligne));
    // The old hidden row 0 has moved down to 1 and must be shown again, and the new row 0 hidden.
    if (position == 0 && FixedRows() > 0) appliqueStructure();
    // Qt shifts its current index along with the moved rows; this brings the view back to the row
    // number the grid holds.
    if (!modele_->Suspendu()) appliqueSelection();
}

void GrilleFlex::RemoveItem(int r) {
    verifieLigne(r);
    modele_->Supprime(r);
    // The fixed count only drops when fewer rows remain than it asks for; otherwise the next row
    // takes the removed fixed row's place.
    if (FixedRows() > Rows()) modele_->SetFixes(Rows(), FixedCols());
    bornes();
    if (r == 0) appliqueStructure();
    if (!modele_->Suspendu()) appliqueSelection();
}

void GrilleFlex::Clear() {
    modele_->Vide();
}

// Without rows or columns the position becomes 0, which is then not a real cell, so users of these
// fields must still test for an empty grid.
void GrilleFlex::bornes() {
    auto borne = [](int v, int n) { return n <= 0 ? 0 : std::clamp(v, 0, n - 1); };
    ligne_ = borne(ligne_, Rows());
    ligneSel_ = borne(ligneSel_, Rows());
    colonne_ = borne(colonne_, Cols());
    colonneSel_ = borne(colonneSel_, Cols());
}

// Collapses the block to the single current cell. RowColChange is sent even when the row is the
// same.
void GrilleFlex::SetRow(int r) {
    verifieLigne(r);
    ligne_ = ligneSel_ = r;
    colonneSel_ = colonne_;
    appliqueSelection();
    emit RowColChange();
}

void GrilleFlex::SetCol(int c) {
    verifieColonne(c);
    colonne_ = colonneSel_ = c;
    ligneSel_ = ligne_;
    appliqueSelection();
    emit RowColChange();
}

// Moves only the far end of the block; the current cell stays.
void GrilleFlex::SetRowSel(int r) {
    verifieLigne(r);
    ligneSel_ = r;
    appliqueSelection();
    emit SelChange();
}

void GrilleFlex::SetColSel(int c) {
    verifieColonne(c);
    colonneSel_ = c;
    appliqueSelection();
    emit SelChange();
}

void GrilleFlex::SetSelectionMode(int mode) {
    modeSelection_ = mode;
    // This governs what the user's clicks select; an existing highlight takes the new shape at the
    // next appliqueSelection.
    setSelectionBehavior(mode == flexSelectionByRow      ? QAbstractItemView::SelectRows
                         : mode == flexSelectionByColumn ? QAbstractItemView::SelectColumns
                                                         : QAbstractItemView::SelectItems);
}

int GrilleFlex::TopRow() const {
    const int r = rowAt(0);
    // No row at the top of the viewport: answer with the first row that is not fixed, or the last
    // row when all are fixed, or 0 in an empty grid.
    return r < 0 ? std::min(FixedRows(), std::max(Rows() - 1, 0)) : r;
}

void GrilleFlex::SetTopRow(int r) {
    verifieLigne(r);
    // The leftmost visible column is passed so that the horizontal position is kept.
    scrollTo(modele_->index(r, std::max(columnAt(0), 0)), QAbstractItemView::PositionAtTop);
}

// Returns the twips as they were set, not as drawn: 100 reads back as 100 although it shows as 6
// pixels, or 90 twips.
int GrilleFlex::ColWidth(int c) const {
    verifieColonne(c);
    const int t = largeurs_[static_cast<size_t>(c)];
    return t >= 0 ? t : Twips(horizontalHeader()->defaultSectionSize());
}

void GrilleFlex::SetColWidth(int c, int twips) {
    verifieColonne(c);
    largeurs_[static_cast<size_t>(c)] = twips;
    appliqueStructure();
}

int GrilleFlex::ColAlignment(int c) const {
    verifieColonne(c);
    return modele_->AlignementColonne(c);
}

void GrilleFlex::SetColAlignment(int c, int alignement) {
    verifieColonne(c);
    modele_->SetAlignementColonne(c, alignement);
}

// With fixed rows, row 0 is hidden in the body, so its height is that of the header. Heights are
// held in pixels: 250 twips set reads back as 240.
int GrilleFlex::RowHeight(int r) const {
    verifieLigne(r);
    if (r == 0 && FixedRows() > 0) return Twips(horizontalHeader()->height());
    return Twips(rowHeight(r));
}

void GrilleFlex::SetRowHeight(int r, int twips) {
    verifieLigne(r);
    if (r == 0 && FixedRows() > 0) {
        horizontalHeader()->setFixedHeight(Pixels(twips));
        return;
    }
    setRowHeight(r, Pixels(twips));
}

long GrilleFlex::RowData(int r) const {
    verifieLigne(r);
    return modele_->LigneEn(r).donnee;
}

// Row data is not displayed, so no change is announced; it moves with its row when sorting.
void GrilleFlex::SetRowData(int r, long valeur) {
    verifieLigne(r);
    modele_->LigneEn(r).donnee = valeur;
}

// Reads the current cell only, even in repeat mode. An invalid colour means the cell has none of
// its own, fixed cells included.
QColor GrilleFlex::CellBackColor() const {
    verifie(ligne_, colonne_);
    return modele_->CelluleEn(ligne_, colonne_).fond;
}

void GrilleFlex::SetCellBackColor(const QColor& couleur) {
    pourLaSelection([&](ModeleGrille::Cellule& c) { c.fond = couleur; });
}

QColor GrilleFlex::CellForeColor() const {
    verifie(ligne_, colonne_);
    return modele_->CelluleEn(ligne_, colonne_).encre;
}

void GrilleFlex::SetCellForeColor(const QColor& couleur) {
    pourLaSelection([&](ModeleGrille::Cellule& c) { c.encre = couleur; });
}

int GrilleFlex::CellAlignment() const {
    verifie(ligne_, colonne_);
    const int a = modele_->CelluleEn(ligne_, colonne_).alignement;
    return a >= 0 ? a : modele_->AlignementColonne(colonne_);
}

void GrilleFlex::SetCellAlignment(int alignement) {
    pourLaSelection([&](ModeleGrille::Cellule& c) { c.alignement = alignement; });
}

void GrilleFlex::SetRedraw(bool actif) {
    if (actif == Redraw()) return;
    if (!actif) {
        // Painting stops before the reset opens, and resumes below only once widths and selection
        // are back, so intermediate states are not drawn.
        setUpdatesEnabled(false);
        modele_->Suspend(true);
        return;
    }
    // The suspension must end first: appliqueStructure does nothing while it lasts.
    modele_->Suspend(false);
    appliqueStructure();
    setUpdatesEnabled(true);
}

// The columns of the block are the sort keys. A block on several rows sorts just those rows, while
// a block on one row sorts all the rows below the fixed ones. The current row number does not
// follow the rows that move.
void GrilleFlex::SetSort(int mode) {
    int r1 = std::min(ligne_, ligneSel_), r2 = std::max(ligne_, ligneSel_);
    if (r1 == r2) {
        r1 = FixedRows();
        r2 = Rows() - 1;
    }
    modele_->Trie(r1, r2, std::min(colonne_, colonneSel_), std::max(colonne_, colonneSel_), mode);
    if (!modele_->Suspendu()) appliqueSelection();
}

// Ignores the block: sorts all non-fixed rows on this one column and leaves the current cell's
// numbers alone.
void GrilleFlex::TrieColonne(int c, int mode) {
    verifieColonne(c);
    modele_->Trie(FixedRows(), Rows() - 1, c, c, mode);
    if (!modele_->Suspendu()) appliqueSelection();
}

// The view follows the grid's structure: headings from row 0, widths in twips, hidden columns.
void GrilleFlex::appliqueStructure() {
    if (modele_->Suspendu()) return;
    horizontalHeader()->setVisible(FixedRows() > 0);
    // Rows 0 and 1 are enough: inserting at 0 pushes the hidden row to 1, and removing row 0
    // brings a visible row to 0.
    for (int r = 0; r < std::min(Rows(), 2); ++r) setRowHidden(r, r == 0 && FixedRows() > 0);
    const int defaut = horizontalHeader()->defaultSectionSize();
    for (int c = 0; c < Cols(); ++c) {
        const int t = largeurs_[static_cast<size_t>(c)];
        // A width under one pixel hides the column: 0 to 14 twips hide it, 15 show one pixel, and
        // a negative value takes the default.
        const bool cachee = t >= 0 && Pixels(t) == 0;
        setColumnHidden(c, cachee);
        if (!cachee) setColumnWidth(c, t < 0 ? defaut : Pixels(t));
    }
    appliqueSelection();
}

void GrilleFlex::appliqueSelection() {
    if (modele_->Suspendu() || Rows() == 0 || Cols() == 0) return;
    bornes();
    // Both calls below emit signals at once. Without this flag, depuisVue would read a
    // half-updated selection and overwrite the block being applied.
    applique_ = true;
    QItemSelectionModel* s = selectionModel();
    const QModelIndex courant = modele_->index(ligne_, colonne_);
    // NoUpdate moves the current cell alone; the select call below sets the highlight.
    s->setCurrentIndex(courant, QItemSelectionModel::NoUpdate);
    // The mode only shapes what the view highlights (whole rows or columns); the grid's cell and
    // block stay as they were given, so a colouring or a copy takes what the code asked for.
    int r1 = std::min(ligne_, ligneSel_), r2 = std::max(ligne_, ligneSel_);
    int c1 = std::min(colonne_, colonneSel_), c2 = std::max(colonne_, colonneSel_);
    if (modeSelection_ == flexSelectionByRow) {
        // Capped at the last column so the index stays valid when every column is fixed: 3 fixed
        // of 3 gives column 2.
        c1 = std::min(FixedCols(), Cols() - 1);
        c2 = Cols() - 1;
    } else if (modeSelection_ == flexSelectionByColumn) {
        r1 = std::min(FixedRows(), Rows() - 1);
        r2 = Rows() - 1;
    }
    s->select(QItemSelection(modele_->index(r1, c1), modele_->index(r2, c2)),
              QItemSelectionModel::ClearAndSelect);
    applique_ = false;
}

// A click or a key of the user moved the current cell or the selection.
void GrilleFlex::depuisVue() {
    if (applique_ || modele_->Suspendu()) return;
    const QModelIndex courant = selectionModel()->currentIndex();
    if (!courant.isValid()) return;
    const int r = courant.row(), c = courant.column();
    // With no selection, the block is just the current cell.
    int rs = r, cs = c;
    const QItemSelection sel = selectionModel()->selection();
    if (!sel.isEmpty()) {
        // The selection end is the corner of the block opposite the current cell.
        const QItemSelectionRange& bloc = sel.first();
        // Example: in a block of rows 2 to 5, a current row of 2 gives an end of 5, and a current
        // row of 5 gives 2.
        rs = bloc.top() == r ? bloc.bottom() : bloc.top();
        cs = bloc.left() == c ? bloc.right() : bloc.left();
    }
    const bool cellule = r != ligne_ || c != colonne_;
    const bool selection = rs != ligneSel_ || cs != colonneSel_;
    // The fields are updated before the signals, so handlers that read the grid see the new
    // position.
    ligne_ = r;
    colonne_ = c;
    ligneSel_ = rs;
    colonneSel_ = cs;
    if (cellule) emit RowColChange();
    if (cellule || selection) emit SelChange();
}

// A point outside the cells gives -1. Row numbers count the hidden row 0, so they match the grid's
// own.
void GrilleFlex::celluleSouris(const QPoint& pos) {
    ligneSouris_ = rowAt(pos.y());
    colonneSouris_ = columnAt(pos.x());
}

void GrilleFlex::keyPressEvent(QKeyEvent* event) {
    // Sent before the view handles the key, so handlers still see the cell that was current before
    // an arrow key moves it.
    emit KeyDown(CodeTouche(event->key()), EtatMaj(event->modifiers()));
    const QString t = event->text();
    // Only keys that produce a single UTF-16 unit send KeyPress; arrow keys have no text and send
    // just KeyDown.
    if (!t.isEmpty() && t.size() == 1) emit KeyPress(t.at(0).unicode());
    QTableView::keyPressEvent(event);
}

void GrilleFlex::mousePressEvent(QMouseEvent* event) {
    // Recorded before the base class moves the selection, because the handlers that this triggers
    // may ask for the cell under the mouse.
    celluleSouris(event->position().toPoint());
    QTableView::mousePressEvent(event);
}

void GrilleFlex::mouseMoveEvent(QMouseEvent* event) {
    celluleSouris(event->position().toPoint());
    QTableView::mouseMoveEvent(event);
}

// Only the left button sends Click, before MouseUp; the position is converted to twips, so 10
// pixels become 150. The mouse cell stays the one from the last press or move.
void GrilleFlex::mouseReleaseEvent(QMouseEvent* event) {
    QTableView::mouseReleaseEvent(event);
    const int bouton = event->button() == Qt::LeftButton     ? 1
                       : event->button() == Qt::RightButton  ? 2
                       : event->button() == Qt::MiddleButton ? 4
                                                             : 0;
    const QPoint p = event->position().toPoint();
    if (bouton == 1) emit Click();
    emit MouseUp(bouton, EtatMaj(event->modifiers()), Twips(p.x()), Twips(p.y()));
}

void GrilleFlex::mouseDoubleClickEvent(QMouseEvent* event) {
    celluleSouris(event->position().toPoint());
    QTableView::mouseDoubleClickEvent(event);
    // Qt sends a release before and after the double click, so a left double click gives Click,
    // DblClick, Click.
    emit DblClick();
}

int CodeTouche(int qtKey) {
    // Qt gives digits and capital letters their ASCII values (A is 65), so they pass unchanged.
    if ((qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) || (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z))
        return qtKey;
    // F1 to F12 become 112 to 123; F5 gives 116.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12) return 112 + (qtKey - Qt::Key_F1);
    switch (qtKey) {
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Tab:
        return 9;
    // The main and keypad Enter keys are told apart by Qt but share one code here.
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Shift:
        return 16;
    case Qt::Key_Control:
        return 17;
    case Qt::Key_Alt:
        return 18;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Space:
        return 32;
    case Qt::Key_PageUp:
        return 33;
    case Qt::Key_PageDown:
        return 34;
    case Qt::Key_End:
        return 35;
    case Qt::Key_Home:
        return 36;
    case Qt::Key_Left:
        return 37;
    case Qt::Key_Up:
        return 38;
    case Qt::Key_Right:
        return 39;
    case Qt::Key_Down:
        return 40;
    case Qt::Key_Insert:
        return 45;
    case Qt::Key_Delete:
        return 46;
    default:
        return qtKey & 0xFFFF;
    }
}

// The bits add up: Shift with Ctrl gives 3, and all three keys give 7.
int EtatMaj(Qt::KeyboardModifiers modifiers) {
    return (modifiers & Qt::ShiftModifier ? 1 : 0) | (modifiers & Qt::ControlModifier ? 2 : 0) |
           (modifiers & Qt::AltModifier ? 4 : 0);
}

// Appends a ready-made row, with its colours and data, and returns its number, which is the row
// count before the call.
int AjouteLigne(GrilleFlex* g, ModeleGrille::Ligne ligne) {
    const int r = g->Rows();
    ModeleGrille* m = g->Modele();
    ligne.cellules.resize(static_cast<size_t>(g->Cols()));
    // With redraw off, the row goes straight into the model; SetRedraw(true) brings the view up to
    // date later.
    if (!g->Redraw()) {
        m->Insere(r, std::move(ligne));
        return r;
    }
    // With redraw on, SetRows first adds an empty row and adjusts the view; the content then
    // replaces it directly, so Change has to announce it.
    g->SetRows(r + 1);
    m->LigneEn(r) = std::move(ligne);
    m->Change(r, 0, r, g->Cols() - 1);
    return r;
}

} // namespace ui
