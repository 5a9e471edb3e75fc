#include "schema/labels.h"

#include <QHash>
#include <QSizeF>

#include <algorithm>

namespace schema {

const std::vector<LabelRow>& DefaultLabelRows() {
    static const std::vector<LabelRow> rows = {
        // Cage labels.
        {"1", 0, "N° Cage", true, "N° Cage", 1, 0, 36, false, true, true, 24, 0},
        {"1", 1, "Type Cage", true, "", 20, 0, 5, false, false, false, 10, 0},
        {"1", 2, "Nom Animal", true, "", 12, 0, 4, false, false, false, 14, 0},
        // On a sheet of 99 mm labels every field ticked prints apart, with values as long as a
        // show gives (a four-digit cage, "Individuelle", a two-ring cage, "1 250,00 €"): the name
        // of the race, the type and the age, the judge, the sale mark and the judging down the
        // left; the rings, the price and the weights down the right, clear of the judge's name.
        {"1", 3, "Prix Vente", true, "Prix Vente", 21, 0, 62, true, false, true, 12, 0},
        // The age beside the cage type with room for the longest type ("Individuelle" ends at
        // about 23 mm).
        {"1", 4, "Adu/Jeune", true, "", 20, 0, 28, false, false, false, 10, 0},
        {"1", 5, "Juge", true, "", 25, 0, 5, false, false, false, 10, 0},
        // The sale mark, the judging and the weights across the foot, the weights at the right
        // edge below the price: beside the age they left the judge's name no room, and the
        // judging none before them.
        {"1", 6, "A Vendre", false, "A vendre", 31, 0, 2, false, false, false, 18, 255},
        {"1", 7, "Jugement", false, "Jugement 01/01/2004", 32, 0, 32, true, false, false, 12, 255},
        {"1", 8, "Poids", false, "Poids", 26, 0, 78, true, false, false, 12, 255},
        {"1", 9, "N° Bague", false, "N° Bague", 11, 0, 57, true, false, false, 12, 255},
        // Breeder address labels.
        {"2", 0, "Nom", true, "", 4, 0, 5, true, false, false, 12, 0},
        {"2", 1, "Adresse", true, "", 10, 0, 5, false, false, false, 12, 0},
        {"2", 2, "Adresse", true, "", 15, 0, 5, false, false, false, 12, 0},
        {"2", 3, "Cd Post", true, "", 21, 0, 5, false, false, false, 12, 0},
        {"2", 4, "Ville", true, "", 21, 0, 20, false, false, false, 12, 0},
        // The country below the postcode and town, which it would cross at 25 mm.
        {"2", 5, "Pays", false, "", 26, 0, 5, false, false, false, 12, 0},
        // Buyer address labels.
        {"3", 0, "Nom", true, "", 3, 0, 5, true, false, false, 12, 0},
        {"3", 1, "Adresse", true, "", 10, 0, 5, false, false, false, 12, 0},
        {"3", 2, "Adresse", true, "", 15, 0, 5, false, false, false, 12, 0},
        {"3", 3, "Cd Post", true, "", 20, 0, 5, false, false, false, 12, 0},
        {"3", 4, "Ville", true, "", 20, 0, 20, false, false, false, 12, 0},
        {"3", 5, "Pays", true, "", 25, 0, 5, false, false, false, 12, 0},
        // Crate re-dispatch labels, within a label of 37 mm by 70: the recipient beside his
        // heading, the leader's name and address below, the telephone on the country's line.
        {"4", 0, "Destinat.", true, "Destinataire", 1, 0, 3, true, false, true, 11, 0},
        {"4", 1, "Nom Dest", true, "", 1, 0, 28, false, false, false, 11, 0},
        {"4", 2, "Responsab.", true, "Responsable Groupage", 7, 0, 3, true, false, true, 11, 0},
        {"4", 3, "Nom Resp.", true, "", 12, 0, 3, false, false, false, 11, 0},
        {"4", 4, "Adresse", true, "", 17, 0, 3, false, false, false, 10, 0},
        {"4", 5, "Adresse", true, "", 21, 0, 3, false, false, false, 10, 0},
        {"4", 6, "C.Postal", true, "", 25, 0, 3, false, false, false, 10, 0},
        {"4", 7, "Ville", true, "", 25, 0, 17, false, false, false, 10, 0},
        {"4", 8, "Pays", true, "", 29, 0, 3, false, false, false, 10, 0},
        {"4", 9, "N° Tél", true, "Tél", 29, 0, 35, false, false, false, 10, 0},
        // Judge address labels.
        {"5", 0, "Nom", true, "", 3, 0, 10, false, false, false, 12, 0},
        {"5", 1, "Adresse", true, "", 10, 0, 10, false, false, false, 12, 0},
        {"5", 2, "Adresse", true, "", 15, 0, 10, false, false, false, 12, 0},
        {"5", 3, "Cd Post", true, "", 20, 0, 10, false, false, false, 12, 0},
        {"5", 4, "Ville", true, "", 21, 0, 25, false, false, false, 12, 0},
        {"5", 5, "Pays", true, "", 27, 0, 10, true, false, false, 12, 0},
        // Catalogue.
        {"CA", 0, "Grande Rac", true, "", 5, 0, 10, true, false, true, 12, 0},
        {"CA", 1, "Petite Rac", true, "", 3, 0, 5, false, true, false, 10, 0},
        {"CA", 2, "Juge", true, "Juge : ", 5, 0, 8, false, false, false, 10, 0},
        {"CA", 3, "Type Cage", true, "", 2, 2, 10, true, false, true, 10, 0},
        {"CA", 4, "Cage", true, "", 0, 0, 0, false, false, false, 8, 0},
        // Page of cages for sale. The association's name, at 48 points, ran under the cage number
        // beside it from its 20th character on; at 32 it leaves the number room for a name of
        // some 30 characters.
        {"VT", 0, "Assoc.", true, "", 1, 0, 0, false, false, false, 32, 0},
        {"VT", 1, "Texte Haut", true, "", 13, 0, 1, false, false, false, 14, 0},
        {"VT", 2, "Cage", true, "", 1, 0, 76, false, false, false, 48, 0},
        {"VT", 3, "Type Cage", true, "", 27, 0, 3, false, false, false, 24, 0},
        {"VT", 4, "Animal", true, "", 38, 0, 2, false, false, false, 24, 0},
        {"VT", 5, "Prix Vente", true, "Prix Vente", 38, 0, 62, true, false, true, 24, 0},
        {"VT", 6, "Eleveur", true, "", 51, 0, 2, false, false, false, 24, 0},
        {"VT", 7, "Texte Bas", true, "", 62, 0, 2, true, false, false, 14, 255},
    };
    return rows;
}

namespace {

// The cage labels on the smallest label a sheet commonly carries, 70 × 37 mm (3 × 8 on A4): with
// every field ticked and values as long as a show gives, each prints whole and apart. The cage
// number and the race on their own lines; the type, the age and the price across; the judge; the
// weights and the rings side by side; the sale mark and the judging at the foot.
const std::vector<LabelRow>& SmallLabelRows() {
    static const std::vector<LabelRow> rows = {
        {"1", 0, "N° Cage", true, "N° Cage", 1, 0, 22, false, true, true, 18, 0},
        {"1", 1, "Type Cage", true, "", 14, 0, 2, false, false, false, 10, 0},
        {"1", 2, "Nom Animal", true, "", 9, 0, 2, false, false, false, 12, 0},
        {"1", 3, "Prix Vente", true, "Prix Vente", 14, 0, 36, true, false, true, 10, 0},
        {"1", 4, "Adu/Jeune", true, "", 14, 0, 24, false, false, false, 10, 0},
        {"1", 5, "Juge", true, "", 18, 0, 2, false, false, false, 10, 0},
        {"1", 6, "A Vendre", false, "A vendre", 31, 0, 2, false, false, false, 14, 255},
        {"1", 7, "Jugement", false, "Jugement 01/01/2004", 32, 0, 26, true, false, false, 10, 255},
        {"1", 8, "Poids", false, "Poids", 22, 0, 2, true, false, false, 10, 255},
        {"1", 9, "N° Bague", false, "N° Bague", 22, 0, 26, true, false, false, 10, 255},
    };
    return rows;
}

// The label the first database's rows were made for (millimetres): on a smaller one the cage
// rows made for the small label, laid out again for its size, take their place.
constexpr double DefaultWidth = 99, DefaultHeight = 38;
constexpr double SmallWidth = 70, SmallHeight = 37;
// No sheet carries a label beyond this (millimetres).
constexpr double MaxLabel = 10000;
// No field is seeded smaller than this: still read at arm's length.
constexpr int SmallestSize = 6;

bool SmallLabel(double width, double height) {
    return (width > 0 && width < DefaultWidth) || (height > 0 && height < DefaultHeight);
}

// What a line of the seeded font (Arial, and the metric twin it resolves to) takes down, in
// millimetres a point: from the top of its letters to the foot of its descenders, and from one
// line to the next.
constexpr double PointMm = 25.4 / 72;
constexpr double LetterHeight = 1.117 * PointMm, LineHeight = 1.149 * PointMm;

// The rows made for a label of baseW × baseH laid out for one of width × height: every place
// scaled across and down, every font by the smaller of the two (never larger, never below
// SmallestSize). The fields are taken line by line from the top (fields within a millimetre of
// each other's top are one line), each field with as many lines of text as its room on the first
// label holds; a line whose place, rounded to a whole millimetre, would reach into the text of the
// line above at its new size is pushed down below it. While the text of the last line passes the
// foot, every font is made smaller.
std::vector<LabelRow> LaidOut(const std::vector<LabelRow>& rows, double baseW, double baseH, double width,
                              double height) {
    const double sx = width / baseW, sy = height / baseH;
    std::vector<int> tops;
    for (const LabelRow& r : rows) tops.push_back(r.posH);
    std::sort(tops.begin(), tops.end());
    tops.erase(std::unique(tops.begin(), tops.end()), tops.end());
    std::vector<int> lines; // the top of each line of the first label
    for (int t : tops)
        if (lines.empty() || t - lines.back() > 1) lines.push_back(t);
    const auto lineOf = [&](int top) { return *(std::upper_bound(lines.begin(), lines.end(), top) - 1); };
    // The lines of text a field's room on the first label holds: down to the next line, or the foot.
    const auto textLines = [&](const LabelRow& r) {
        const auto next = std::upper_bound(lines.begin(), lines.end(), r.posH);
        const double room = next == lines.end() ? baseH - r.posH : double(*next - r.posH);
        return std::max(
            1, 1 + static_cast<int>(std::floor((room - r.size * LetterHeight) / (r.size * LineHeight))));
    };
    const auto size = [](int s, double k) {
        return std::max(SmallestSize, static_cast<int>(std::floor(s * k + 1e-9)));
    };
    const auto place = [](double mm) { return static_cast<int>(std::nearbyint(mm)); };
    for (double k = std::min({sx, sy, 1.0});; k *= 0.95) {
        std::vector<LabelRow> out = rows;
        double end = 0;
        std::vector<std::pair<int, int>> moved; // a line's top on the first label and here
        for (int line : lines) {
            const int top = std::max(place(line * sy), static_cast<int>(std::ceil(end - 1e-6)));
            moved.emplace_back(line, top);
            for (const LabelRow& r : rows)
                if (lineOf(r.posH) == line) {
                    const int s = size(r.size, k);
                    end = std::max(end, top + place((r.posH - line) * sy) +
                                            (textLines(r) - 1) * s * LineHeight + s * LetterHeight);
                }
        }
        bool smallest = true;
        for (LabelRow& r : out) {
            const int line = lineOf(r.posH);
            for (const auto& [first, here] : moved)
                if (first == line) r.posH = here + place((r.posH - line) * sy);
            r.posL = place(r.posL * sx);
            r.size = size(r.size, k);
            smallest = smallest && r.size == SmallestSize;
        }
        if (end <= height + 1e-6 || smallest) return out;
    }
}

} // namespace

std::vector<LabelRow> DefaultLabelRowsFor(const QString& code, double width, double height) {
    std::vector<LabelRow> out;
    for (const LabelRow& r : DefaultLabelRows())
        if (code == QLatin1String(r.code)) out.push_back(r);
    if (!SmallLabel(width, height)) return out;
    for (LabelRow& r : out)
        for (const LabelRow& s : SmallLabelRows())
            if (s.seq == r.seq && code == QLatin1String(s.code)) r = s;
    // Every label kind's rows fit the small label: each is laid out again for the label's own size
    // alike. A size beyond any sheet (a damaged model) is laid out for no size.
    const bool etiquette = code == QLatin1String("1") || code == QLatin1String("2") ||
                           code == QLatin1String("3") || code == QLatin1String("4") ||
                           code == QLatin1String("5");
    if (!etiquette || !(width > 0 && width <= MaxLabel) || !(height > 0 && height <= MaxLabel)) return out;
    return LaidOut(out, SmallWidth, SmallHeight, width, height);
}

namespace {

// The layouts that earlier versions seeded and that printed fields over each other, each with
// the field it was seeded for (kind and field number).
const std::vector<LabelRow>& OldSeededLabelRows() {
    static const std::vector<LabelRow> rows = {
        // The age and the judge at 23 mm ran into the longest cage type.
        {"1", 4, "Adu/Jeune", true, "", 20, 0, 23, false, false, false, 10, 0},
        {"1", 5, "Juge", true, "", 27, 0, 23, false, false, false, 10, 0},
        {"1", 5, "Juge", true, "", 20, 0, 23, false, false, false, 10, 0},
        // The optional fields over the cage type, the age and the judge.
        {"1", 7, "Jugement", false, "Jugement 01/01/2004", 20, 0, 10, true, false, false, 12, 255},
        {"1", 8, "Poids", false, "Poids", 25, 0, 10, true, false, false, 12, 255},
        {"1", 9, "N° Bague", false, "N° Bague", 30, 0, 10, true, false, false, 12, 255},
        // The judge's name and the judging over the rings, the price right of the weights.
        {"1", 3, "Prix Vente", true, "Prix Vente", 22, 0, 58, true, false, true, 12, 0},
        {"1", 5, "Juge", true, "", 27, 0, 28, false, false, false, 10, 0},
        {"1", 7, "Jugement", false, "Jugement 01/01/2004", 32, 0, 40, true, false, false, 12, 255},
        {"1", 8, "Poids", false, "Poids", 12, 0, 58, true, false, false, 12, 255},
        {"1", 9, "N° Bague", false, "N° Bague", 27, 0, 58, true, false, false, 12, 255},
        // The sale mark and the judging without room beside each other and the weights.
        {"1", 6, "A Vendre", false, "A vendre", 31, 0, 7, false, false, false, 18, 255},
        {"1", 7, "Jugement", false, "Jugement 01/01/2004", 32, 0, 36, true, false, false, 12, 255},
        // The rings a millimetre short of room for a ring of nine characters.
        {"1", 9, "N° Bague", false, "N° Bague", 11, 0, 58, true, false, false, 12, 255},
        // The weights beside the age, under the rings and before the price: the longest judge's
        // name had no room before them.
        {"1", 8, "Poids", false, "Poids", 20, 0, 42, true, false, false, 12, 255},
        // The breeders' country over their postcode and town.
        {"2", 5, "Pays", false, "", 25, 0, 15, false, false, false, 12, 0},
        // The association's name at 48 points under the cage number.
        {"VT", 0, "Assoc.", true, "", 1, 0, 0, false, false, false, 48, 0},
    };
    return rows;
}

// The crates' layout of earlier versions, which reaches 61 mm down (the telephone's 14-point line
// at 55 mm). Brought up as a whole, and only on a shorter label, where its fields print over each
// other or off the label: on a taller one it still prints as it did.
const std::vector<LabelRow>& OldCrateRows() {
    static const std::vector<LabelRow> rows = {
        {"4", 0, "Destinat.", true, "Destinataire", 3, 0, 5, true, false, true, 16, 0},
        {"4", 1, "Nom Dest", true, "", 10, 0, 5, false, false, false, 14, 0},
        {"4", 2, "Responsab.", true, "Responsable Groupage", 18, 0, 5, true, false, true, 16, 0},
        {"4", 3, "Nom Resp.", true, "", 25, 0, 5, false, false, false, 14, 0},
        {"4", 4, "Adresse", true, "", 30, 0, 5, false, false, false, 14, 0},
        {"4", 5, "Adresse", true, "", 35, 0, 5, false, false, false, 14, 0},
        {"4", 6, "C.Postal", true, "", 40, 0, 5, false, false, false, 14, 0},
        {"4", 7, "Ville", true, "", 40, 0, 20, false, false, false, 14, 0},
        {"4", 8, "Pays", true, "", 50, 0, 5, false, false, false, 14, 0},
        {"4", 9, "N° Tél", true, "Tél", 55, 0, 50, false, false, false, 14, 0},
    };
    return rows;
}
constexpr double OldCrateReach = 61;

// The values that place a field and give its font: what an upgrade compares and writes.
const QStringList& PlaceFields() {
    static const QStringList champs = {"PosH",   "PosB",  "PosL",   "Police", "Bold",
                                       "Italic", "Under", "Strike", "Size",   "Color"};
    return champs;
}

bool HoldsPlaceOf(const dao::Recordset& rs, const LabelRow& old) {
    for (const auto& [champ, valeur] : LabelRowValues(old, QString())) {
        if (!PlaceFields().contains(champ)) continue;
        const QVariant v = rs.Value(champ);
        if (v.isNull()) return false;
        const bool egal = valeur.typeId() == QMetaType::Bool ? v.toBool() == valeur.toBool()
                          : valeur.typeId() == QMetaType::QString
                              ? v.toString().compare(valeur.toString(), Qt::CaseInsensitive) == 0
                              : v.toLongLong() == valeur.toLongLong();
        if (!egal) return false;
    }
    return true;
}

// A model code as codes compare: letter case and trailing blanks aside.
QString CleModele(const QVariant& code) {
    return LabelModelCode(code.toString()).toCaseFolded();
}

// The models whose crate layout is still the earlier versions' one, every row where it was seeded,
// on a label shorter than that layout.
QStringList ModelesCaissesAnciennes(dao::Database& db) {
    // Layouts kept before the models had their own are left to the upgrade that gives them one.
    if (!db.HasTable(QStringLiteral("Etiq"))) return {};
    QStringList anciens, touches;
    dao::Recordset rs =
        db.OpenRecordset(QStringLiteral("SELECT * FROM Etiq2 WHERE Code = '4'"), dao::dbOpenSnapshot);
    if (!rs.HasField(QStringLiteral("CodeEt"))) return {};
    for (; !rs.Eof(); rs.MoveNext()) {
        const QString cle = CleModele(rs.Value(QStringLiteral("CodeEt")));
        const int seq = rs.Value(QStringLiteral("Seq")).toInt();
        const auto& vieilles = OldCrateRows();
        const bool seme = std::any_of(vieilles.begin(), vieilles.end(), [&](const LabelRow& old) {
            return seq == old.seq && HoldsPlaceOf(rs, old);
        });
        (seme ? anciens : touches) << cle;
    }
    rs.Close();
    QStringList out;
    dao::Recordset m =
        db.OpenRecordset(QStringLiteral("SELECT Code, Hauteur FROM Etiq"), dao::dbOpenSnapshot);
    for (; !m.Eof(); m.MoveNext()) {
        const QString cle = CleModele(m.Value(QStringLiteral("Code")));
        const QVariant h = m.Value(QStringLiteral("Hauteur"));
        if (!h.isNull() && h.toDouble() < OldCrateReach && anciens.contains(cle) && !touches.contains(cle) &&
            !out.contains(cle))
            out << cle;
    }
    m.Close();
    return out;
}

} // namespace

namespace {

// The label size of each model, by its key as codes compare.
QHash<QString, QSizeF> LabelSizes(dao::Database& db) {
    QHash<QString, QSizeF> out;
    if (!db.HasTable(QStringLiteral("Etiq"))) return out;
    dao::Recordset m =
        db.OpenRecordset(QStringLiteral("SELECT Code, Largeur, Hauteur FROM Etiq"), dao::dbOpenSnapshot);
    for (; !m.Eof(); m.MoveNext())
        out.insert(CleModele(m.Value(QStringLiteral("Code"))),
                   QSizeF(m.Value(QStringLiteral("Largeur")).toDouble(),
                          m.Value(QStringLiteral("Hauteur")).toDouble()));
    m.Close();
    return out;
}

// A row seeded for the field by any version, or for a label of another size (`before`, the
// rows seeded for the size its model had before, when it was just resized).
bool HoldsSeededPlace(const dao::Recordset& rs, const QString& code, int seq,
                      const std::vector<LabelRow>& before) {
    for (const auto* table : {&OldSeededLabelRows(), &DefaultLabelRows(), &SmallLabelRows(), &before})
        for (const LabelRow& old : *table)
            if (code == QLatin1String(old.code) && seq == old.seq && HoldsPlaceOf(rs, old)) return true;
    return false;
}

} // namespace

int UpgradeSeededLabelRows(dao::Database& db) {
    return UpgradeSeededLabelRows(db, QString(), 0, 0);
}

int UpgradeSeededLabelRows(dao::Database& db, const QString& model, double oldWidth, double oldHeight) {
    const QString resized = model.isEmpty() ? QString() : CleModele(model);
    // The rows of each kind as seeded for the size the model had before.
    QHash<QString, std::vector<LabelRow>> before;
    if (!resized.isEmpty())
        for (const char* code : {"1", "2", "3", "4", "5"})
            before.insert(QLatin1String(code), DefaultLabelRowsFor(QLatin1String(code), oldWidth, oldHeight));
    const QStringList caisses = ModelesCaissesAnciennes(db);
    const QHash<QString, QSizeF> tailles = LabelSizes(db);
    // The current default of each row holding a seeded one; only `ecrit` changes them.
    const auto passe = [&](bool ecrit) {
        dao::Recordset rs = db.OpenRecordset(
            QStringLiteral("SELECT * FROM Etiq2 WHERE Code IN ('1', '2', '3', '4', '5', 'VT')"),
            ecrit ? dao::dbOpenDynaset : dao::dbOpenSnapshot);
        const bool avecModele = rs.HasField(QStringLiteral("CodeEt"));
        int trouvees = 0;
        for (; !rs.Eof(); rs.MoveNext()) {
            const QString code = rs.Value(QStringLiteral("Code")).toString();
            const int seq = rs.Value(QStringLiteral("Seq")).toInt();
            const QString cle = avecModele ? CleModele(rs.Value(QStringLiteral("CodeEt"))) : QString();
            const QSizeF taille = tailles.value(cle);
            const std::vector<LabelRow> cible = DefaultLabelRowsFor(code, taille.width(), taille.height());
            const auto it =
                std::find_if(cible.begin(), cible.end(), [seq](const LabelRow& r) { return r.seq == seq; });
            if (it == cible.end()) continue;
            const LabelRow& actuelle = *it;
            const bool ancienne =
                (code == QLatin1String("4") && caisses.contains(cle)) ||
                HoldsSeededPlace(rs, code, seq,
                                 cle == resized && !cle.isEmpty() ? before.value(code)
                                                                  : std::vector<LabelRow>{});
            if (!ancienne || HoldsPlaceOf(rs, actuelle)) continue;
            ++trouvees;
            if (!ecrit) continue;
            rs.Edit();
            for (const auto& [champ, valeur] : LabelRowValues(actuelle, QString()))
                if (PlaceFields().contains(champ)) rs.SetValue(champ, valeur);
            rs.Update();
        }
        rs.Close();
        return trouvees;
    };
    // An opening that finds nothing to bring up writes nothing (a show opened read-only too).
    if (passe(false) == 0 || db.ReadOnly()) return 0;
    dao::Transaction t(db, true);
    const int changees = passe(true);
    t.Commit();
    return changees;
}

QString LabelModelCode(const QString& code) {
    qsizetype n = code.size();
    while (n > 0 && code.at(n - 1) == QLatin1Char(' ')) --n;
    return code.left(n);
}

QString LabelRowModel(const LabelRow& row, const QString& model) {
    QString code = QString::fromLatin1(row.code);
    return code == QLatin1String("CA") || code == QLatin1String("VT") ? code : model;
}

std::vector<std::pair<QString, QVariant>> LabelRowValues(const LabelRow& r, const QString& model) {
    std::vector<std::pair<QString, QVariant>> v;
    if (!model.isNull()) v.emplace_back(QStringLiteral("CodeEt"), model);
    v.insert(v.end(), {{QStringLiteral("Code"), QString::fromLatin1(r.code)},
                       {QStringLiteral("Seq"), r.seq},
                       {QStringLiteral("Titre"), QString::fromUtf8(r.titre)},
                       {QStringLiteral("Aff"), r.aff},
                       {QStringLiteral("Constante"), QString::fromUtf8(r.constante)},
                       {QStringLiteral("PosH"), r.posH},
                       {QStringLiteral("PosB"), r.posB},
                       {QStringLiteral("PosL"), r.posL},
                       {QStringLiteral("Police"), QStringLiteral("Arial")},
                       {QStringLiteral("Bold"), r.bold},
                       {QStringLiteral("Italic"), r.italic},
                       {QStringLiteral("Under"), r.under},
                       {QStringLiteral("Strike"), false},
                       {QStringLiteral("Size"), r.size},
                       {QStringLiteral("Color"), r.color}});
    return v;
}

std::vector<SeedRow> LabelSeeds() {
    std::vector<SeedRow> out;
    // The first sheet model: 2 × 7 labels of 99.1 × 38.1 mm on an A4 sheet.
    out.push_back({QStringLiteral("Etiq"),
                   {{QStringLiteral("Code"), FirstLabelModel},
                    {QStringLiteral("Nom"), QStringLiteral("Planche 2 x 7 (99,1 x 38,1 mm)")},
                    {QStringLiteral("Largeur"), 99.1},
                    {QStringLiteral("Hauteur"), 38.1},
                    {QStringLiteral("NbrLar"), 2},
                    {QStringLiteral("NbrHaut"), 7},
                    {QStringLiteral("EspLar"), 2.5},
                    {QStringLiteral("EspHaut"), 0.0},
                    {QStringLiteral("MarGauche"), 4.65},
                    {QStringLiteral("MarHaut"), 15.15}}});
    // Written in the order of the key (model, kind, field number), as a walk of the table reads them.
    std::vector<const LabelRow*> rows;
    for (const LabelRow& r : DefaultLabelRows()) rows.push_back(&r);
    std::stable_sort(rows.begin(), rows.end(), [](const LabelRow* a, const LabelRow* b) {
        return dao::CompareText(LabelRowModel(*a, FirstLabelModel), LabelRowModel(*b, FirstLabelModel)) < 0;
    });
    for (const LabelRow* p : rows) {
        const LabelRow& r = *p;
        out.push_back({QStringLiteral("Etiq2"), LabelRowValues(r, LabelRowModel(r, FirstLabelModel))});
    }
    return out;
}

} // namespace schema
