/*
 * Supplies the default field layouts of the label types, writes missing layout rows into the
 * database and reads models and layouts back for printing. LayoutDefaut joins the schema's rows
 * with the extra ones kept here, and Init_Titres passes each of them to InitEtiq2, which adds or
 * retitles a row. LitModele and LitLayout go the other way, from table rows to plain structs.
 * Model codes pass through CodeModele before they are used as a key, so a padded code and a bare
 * one find the same rows.
 */
#include "app/labels/modeles.h"

#include "core/common/gestionerr.h"
#include "schema/labels.h"

#include <cmath>
#include <limits>

namespace Voly_Eti {

namespace {

// Rows that the label window knows beyond the first database's layouts: the collection number of
// the cage labels and the return cheque.
const std::vector<schema::LabelRow>& LignesEnPlus() {
    static const std::vector<schema::LabelRow> lignes = {
        {"1", 10, "N° Collec.", false, "N° Col", 0, 0, 0, true, false, false, 12, 255},
        {"6", 0, "Val/Chiffr", true, "", 33, 0, 135, false, false, false, 12, 0},
        {"6", 1, "Val/Lettre", true, "", 22, 100, 24, false, false, false, 12, 0},
        {"6", 2, "Ordre", true, "", 33, 0, 8, false, false, false, 12, 0},
        {"6", 3, "Date", true, "", 43, 0, 135, false, false, false, 12, 0},
        {"6", 4, "Lieu", true, "", 43, 0, 80, false, false, false, 12, 0},
    };
    return lignes;
}

// The values of a model row within the ranges of their fields: a row beyond them (a foreign or
// damaged show) is refused, as the sheet's sums would overflow.
[[noreturn]] void Depassement() {
    throw ModGestionErr::Erreur(6, QStringLiteral("Dépassement de capacité"));
}

// A null cell counts as 0, while text that is no number is refused like a value out of range:
// 32767 passes, 32768 raises error 6. The limit also keeps the product of two counts within an int
// in ParPlanche.
int EntierCourt(const QVariant& v) {
    if (v.isNull()) return 0;
    bool ok = false;
    const qlonglong n = v.toLongLong(&ok);
    if (!ok || n < -32768 || n > 32767) Depassement();
    return static_cast<int>(n);
}

double Simple(const QVariant& v) {
    if (v.isNull()) return 0;
    const double d = v.toDouble();
    // The finiteness test is needed for NaN, which would slip through the comparison with the
    // largest float. A value such as 1e39 is refused although a double can hold it.
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) Depassement();
    return d;
}

} // namespace

std::vector<LigneDefaut> LayoutDefaut(const QString& type, double largeur, double hauteur) {
    std::vector<LigneDefaut> out = schema::DefaultLabelRowsFor(type, largeur, hauteur);
    // The extra rows follow the schema's rows, so type "1" ends with its row of sequence 10 and
    // type "6" gets its rows 0 to 4 at the end.
    for (const LigneDefaut& l : LignesEnPlus())
        if (QString::fromLatin1(l.code) == type) out.push_back(l);
    return out;
}

QString CodeModele(const QString& code) {
    return schema::LabelModelCode(code);
}

void InitEtiq2(dao::Recordset& rs, const QString& codeEt, const LigneDefaut& l) {
    const QString code = CodeModele(codeEt);
    // Seek works on the current index, and its three values must follow the order of that index's
    // fields. The index is set only when it is not already current, as Init_Titres calls this for
    // row after row on one recordset.
    if (rs.GetIndex() != QLatin1String("Clef")) rs.SetIndex(QStringLiteral("Clef"));
    rs.Seek(QStringLiteral("="), QVariantList{code, QString::fromLatin1(l.code), l.seq});
    // Titles hold characters such as "°" and are read as UTF-8; the type codes are plain Latin-1.
    const QString titre = QString::fromUtf8(l.titre);
    const QString suite =
        QString::fromLatin1(l.code) + " - " + code + " - " + QString::number(l.seq) + " - " + titre;
    if (rs.NoMatch()) {
        rs.AddNew();
        for (const auto& [champ, valeur] : schema::LabelRowValues(l, code)) rs.SetValue(champ, valeur);
        rs.Update();
        ModGestionErr::EcritLog("Voly_Eti.InitEtiq2 " + suite);
        return;
    }
    const QVariant stocke = rs.Value(QStringLiteral("Titre"));
    // A null title is left as it is; only a stored text that differs from the default is replaced.
    if (stocke.isNull() || stocke.toString() == titre) return;
    rs.Edit();
    rs.SetValue(QStringLiteral("Titre"), titre);
    rs.Update();
    ModGestionErr::EcritLog("Voly_Eti.InitEtiq2 Change Titre " + suite);
}

void Init_Titres(dao::Recordset& rs, const QString& type, const QString& codeEt, double largeur,
                 double hauteur) {
    // Running this again is harmless to existing rows: InitEtiq2 touches nothing but their titles,
    // so places and fonts that were changed stay. The size matters only for rows that get created.
    for (const LigneDefaut& l : LayoutDefaut(type, largeur, hauteur)) InitEtiq2(rs, codeEt, l);
}

bool EstCheque(const QString& code) {
    return CodeModele(code).compare(CodeCheque, Qt::CaseInsensitive) == 0;
}

std::optional<Modele> LitModele(dao::Database& db, const QString& code, dao::StoredRow* stocke) {
    // The cells are read by position below, so the order of the SELECT list and the numbers 0 to 9
    // must change together.
    dao::Recordset rs = db.OpenRecordset(
        QStringLiteral("SELECT Code, Nom, Largeur, Hauteur, NbrLar, NbrHaut, EspLar, EspHaut, MarGauche, "
                       "MarHaut FROM Etiq WHERE Code = ?"),
        dao::dbOpenSnapshot, {CodeModele(code)});
    if (rs.Eof()) return std::nullopt;
    Modele m;
    m.Code = rs.Value(0).toString();
    m.Nom = rs.Value(1).toString();
    m.Largeur = Simple(rs.Value(2));
    m.Hauteur = Simple(rs.Value(3));
    m.NbrLar = EntierCourt(rs.Value(4));
    m.NbrHaut = EntierCourt(rs.Value(5));
    m.EspLar = Simple(rs.Value(6));
    m.EspHaut = Simple(rs.Value(7));
    m.MarGauche = Simple(rs.Value(8));
    m.MarHaut = Simple(rs.Value(9));
    // Filled last, so when a value out of range raises an error the caller's row is still
    // untouched.
    if (stocke) *stocke = dao::StoredValues(rs);
    return m;
}

std::vector<Champ> LitLayout(dao::Database& db, const QString& codeEt, const QString& type,
                             std::vector<dao::StoredRow>* stockees) {
    // Cells are again read by position, 0 to 13. The model code is cleaned of its padding but the
    // type is matched as given.
    dao::Recordset rs = db.OpenRecordset(
        QStringLiteral("SELECT Seq, Titre, Aff, Constante, PosH, PosB, PosL, Police, Bold, Italic, Under, "
                       "Strike, Size, Color FROM Etiq2 WHERE CodeEt = ? AND Code = ? ORDER BY Seq"),
        dao::dbOpenSnapshot, {CodeModele(codeEt), type});
    std::vector<Champ> out;
    for (; !rs.Eof(); rs.MoveNext()) {
        Champ c;
        c.Seq = rs.Value(0).toInt();
        c.Titre = rs.Value(1).toString();
        c.Aff = rs.Value(2).toBool();
        c.Constante = rs.Value(3).toString();
        c.PosH = rs.Value(4).toInt();
        c.PosB = rs.Value(5).toInt();
        c.PosL = rs.Value(6).toInt();
        c.Police = rs.Value(7).toString();
        c.Bold = rs.Value(8).toBool();
        c.Italic = rs.Value(9).toBool();
        c.Under = rs.Value(10).toBool();
        c.Strike = rs.Value(11).toBool();
        c.Size = rs.Value(12).toInt();
        c.Color = rs.Value(13).toInt();
        out.push_back(c);
        // Pushed in the same turn as the field, so entry i of both lists is the same row, provided
        // the caller passes an empty vector; it is not cleared here.
        if (stockees) stockees->push_back(dao::StoredValues(rs));
    }
    return out;
}

int IndexOption(const QString& valeur) {
    bool ok = false;
    const int n = valeur.trimmed().toInt(&ok);
    // " 3 " gives 3, while "-1", "2.5" and an empty text give 0.
    return ok && n > 0 ? n : 0;
}

} // namespace Voly_Eti
