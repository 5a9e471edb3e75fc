/*
 * Turns what is stored about a cage into text: its information sheet, a tab-separated line for
 * copying, the numbers of the cages holding a given ring, and the history of its sales. The sheet
 * is a row of fourteen items whose positions are shared by the captions, the values read and the
 * ticks that select what is copied. Cages are addressed here by NCage; where several rows share a
 * number, the sheet and the history's ring lookup both take the lowest CageID. Everything here
 * only reads the database.
 */
#include "app/races/cages.h"

#include "app/races/animaux.h"
#include "app/tables/lignes.h"
#include "app/tables/nombres.h"
#include "core/app/etat.h"
#include "core/app/monnaie.h"
#include "core/common/fonction.h"

#include <QLocale>

namespace VolyraRaces {

// The order is a contract: caption i names Items[i] as LitInfoCage fills it, and coches[i] selects
// it in LigneCopie. Moving an entry means changing all three, including the special case of index
// 13.
const std::array<QString, 14> LegendesInfoCage = {
    QStringLiteral("Eleveur"),         QStringLiteral("Animal"),     QStringLiteral("Type Cage"),
    QStringLiteral("Taille Cage"),     QStringLiteral("Récompense"), QStringLiteral("Juge"),
    QStringLiteral("Prix Vente"),      QStringLiteral("Prix Achat"), QStringLiteral("Vendu"),
    QStringLiteral("Gratuit"),         QStringLiteral("Jeune"),      QStringLiteral("Nbr Point"),
    QStringLiteral("Participe G.P.E"), QStringLiteral("Ordre")};

namespace {

// The statement must have exactly one parameter, bound to `cle`; a Null result becomes an empty
// text.
QString champ(dao::Database& db, const char* sql, const QVariant& cle) {
    return db.Scalar(QString::fromLatin1(sql), {cle}).toString();
}

// "Oui " carries a trailing blank unless `blanc` is false; "Non" never does. Code comparing these
// texts has to allow for it.
QString ouiNon(const QVariant& v, bool blanc = true) {
    return v.toBool() ? (blanc ? QStringLiteral("Oui ") : QStringLiteral("Oui")) : QStringLiteral("Non");
}

QString monnaie(double montant, int decimales) {
    return ModVOLYRA::TexteMonnaie(dao::Currency::fromDouble(montant), decimales);
}

} // namespace

// Without a currency code the price is shown in the application's money format with no decimals. A
// code found in table "DV" gives a regional number with two decimals followed by that line's text,
// so 12.5 reads "12,50" and the text under French settings. An unknown code falls back to the
// money format with two decimals.
QString TextePrixVente(dao::Database& db, double prix, const QString& devise) {
    if (devise.isEmpty()) return monnaie(prix, 0);
    if (const auto ligne = VolyraTables::LitLigne(db, QStringLiteral("DV"), devise))
        return QLocale().toString(prix, 'f', 2) + QLatin1Char(' ') + ligne->Txt;
    return monnaie(prix, 2);
}

std::optional<InfoCage> LitInfoCage(dao::Database& db, long ncage, bool pointsDiv10) {
    dao::Recordset rs =
        db.OpenRecordset(QStringLiteral("SELECT * FROM InsDet WHERE NCage = ? ORDER BY CageID LIMIT 1"),
                         dao::dbOpenSnapshot, {static_cast<qlonglong>(ncage)});
    if (rs.Eof()) return std::nullopt;
    InfoCage c;
    c.NCage = ncage;
    c.CageID = rs.Value(QStringLiteral("CageID")).toInt();
    c.Vendu = rs.Value(QStringLiteral("Vendu")).toBool();
    const QString code = rs.Value(QStringLiteral("CodeAni")).toString();
    // The race may be missing; its two names below then stay empty instead of stopping the
    // reading.
    const auto race = LitRace(db, code);
    auto& it = c.Items;
    it[0] = {champ(db, "SELECT Nom FROM Eleveur WHERE CodeEle = ?", rs.Value(QStringLiteral("CodeEle")))};
    // The first one and two characters of the race code are keys of their own: "120304" looks up
    // "1", then "12", then the race itself. The item keeps four texts even when some are empty, so
    // the copied columns stay aligned.
    it[1] = {NomCategorie(db, code.left(1)).value_or(QString()),
             NomCategorie(db, code.left(2)).value_or(QString()), race ? race->Nom : QString(),
             race ? race->Nom2 : QString()};
    it[2] = {champ(db, "SELECT Nom FROM TypeCage WHERE Type = ?", rs.Value(QStringLiteral("Type")))};
    const auto taille =
        VolyraTables::LitLigne(db, QStringLiteral("TC"), rs.Value(QStringLiteral("Taille")).toString());
    it[3] = {taille ? taille->Txt : QString()};
    it[4] = {champ(db, "SELECT NomRec FROM RecompenseV3 WHERE NRec = ?", rs.Value(QStringLiteral("NRec")))};
    // A Null judge code reads as 0, and 0 or less gives an empty text without a query.
    const int juge = rs.Value(QStringLiteral("CodeJuge")).toInt();
    it[5] = {juge > 0 ? champ(db, "SELECT Nom FROM Juge WHERE CodeJuge = ?", juge) : QString()};
    it[6] = {TextePrixVente(db, VolyraTables::MonnaieDe(rs.Value(QStringLiteral("PrV"))).toDouble(),
                            rs.Value(QStringLiteral("CDV")).toString())};
    it[7] = {
        monnaie(VolyraTables::MonnaieDe(rs.Value(QStringLiteral("PVe"))).toDouble(), ModVOLYRA::NbrDecimal)};
    const int ventes = rs.Value(QStringLiteral("NbrVente")).toInt();
    // The count appears only for a cage now sold and sold more than once: 3 sales give "Oui 3
    // fois", 1 gives "Oui ". An unsold cage shows "Non" whatever its count.
    it[8] = {c.Vendu && ventes > 1 ? QStringLiteral("Oui %1 fois").arg(ventes) : ouiNon(c.Vendu)};
    it[9] = {ouiNon(rs.Value(QStringLiteral("Gratuit")))};
    it[10] = {ouiNon(rs.Value(QStringLiteral("Jeune")), false)};
    const int points = rs.Value(QStringLiteral("NbrPoint")).toInt();
    // Dividing by 10.0 keeps the decimal: 85 points become 8.5, written with the regional
    // separator.
    it[11] = {pointsDiv10 ? QLocale().toString(points / 10.0) : QString::number(points)};
    it[12] = {ouiNon(rs.Value(QStringLiteral("PrtGpe")))};
    it[13] = {QString::number(rs.Value(QStringLiteral("Champion")).toInt())};
    return c;
}

// Each text is followed by a tab except the last item's, which ends the line. With items 8 and 13
// ticked, cage 12 unsold and order 5 give "12", "Non" and "5" separated by tabs; without item 13
// the line ends in a tab. A ticked Animal item fills four columns.
QString LigneCopie(const QString& cage, const InfoCage& info, const std::array<bool, 14>& coches) {
    QString ligne = cage + QLatin1Char('\t');
    for (size_t i = 0; i < info.Items.size(); ++i) {
        if (!coches[i]) continue;
        for (const QString& t : info.Items[i]) ligne += i == 13 ? t : t + QLatin1Char('\t');
    }
    return ligne;
}

// The ring number must match exactly. One number can belong to rings in several cages, hence a
// list, and a cage holding it twice appears twice.
std::vector<long> CagesDeBague(dao::Database& db, const QString& nbague) {
    std::vector<long> out;
    dao::Recordset rs = db.OpenRecordset(QStringLiteral("SELECT InsDet.NCage FROM InsDet INNER JOIN Bague ON "
                                                        "InsDet.CageID = Bague.CageID WHERE Bague.NBague = ? "
                                                        "ORDER BY InsDet.NCage"),
                                         dao::dbOpenSnapshot, {nbague});
    for (; !rs.Eof(); rs.MoveNext()) out.push_back(rs.Value(0).toLongLong());
    return out;
}

// Each row of Ventes gives a block of lines, oldest first. The outer join keeps sales whose buyer
// is no longer in Eleveur; Trouve is Null for those, which tells a missing buyer from one with an
// empty name.
QStringList HistoriqueVentes(dao::Database& db, long ncage) {
    QStringList out;
    const QVariant numero = static_cast<qlonglong>(ncage);
    dao::Recordset rs = db.OpenRecordset(
        QStringLiteral(
            "SELECT Ventes.TypeVente, Ventes.Date, Ventes.CodeAch, Ventes.BagueID, Eleveur.CodeEle AS "
            "Trouve, Eleveur.Nom, Eleveur.Adr1, Eleveur.Adr2, Eleveur.CdP, Eleveur.Ville, Eleveur.Pays "
            "FROM Ventes LEFT JOIN Eleveur ON Ventes.CodeAch = Eleveur.CodeEle WHERE Ventes.NCage = ? "
            "ORDER BY Ventes.Date"),
        dao::dbOpenSnapshot, {numero});
    for (; !rs.Eof(); rs.MoveNext()) {
        const QString type = rs.Value(QStringLiteral("TypeVente")).toString();
        // The regional general date format: seconds included, so two sales of one minute differ.
        const QString date = ModFonction::CStr(QVariant(rs.Value(QStringLiteral("Date")).toDateTime()));
        if (type == QLatin1String("Ve")) out << QStringLiteral("Vente du ") + date;
        if (type == QLatin1String("VA"))
            out << QStringLiteral("Vente du ") + date + QStringLiteral(" annulée");
        if (type == QLatin1String("AV")) out << QStringLiteral("Annulation vente le ") + date;
        if (type == QLatin1String("Ve")) {
            // The sale is tied to the cage by NCage, while rings are stored under CageID, so the
            // number is translated first.
            const QVariant cage =
                db.Scalar(QStringLiteral("SELECT CageID FROM InsDet WHERE NCage = ? ORDER BY CageID LIMIT 1"),
                          {numero});
            const int bague = rs.Value(QStringLiteral("BagueID")).toInt();
            // BagueID 0 names no particular ring, and the cage's lowest BagueID is shown instead.
            // When the cage or the ring is not found, the ring line is left out.
            const QVariant nbague =
                bague == 0
                    ? db.Scalar(QStringLiteral("SELECT NBague FROM Bague WHERE CageID = ? ORDER BY BagueID "
                                               "LIMIT 1"),
                                {cage})
                    : db.Scalar(QStringLiteral("SELECT NBague FROM Bague WHERE CageID = ? AND BagueID = ?"),
                                {cage, bague});
            if (!cage.isNull() && !nbague.isNull()) out << QStringLiteral("Bague N° ") + nbague.toString();
        }
        out << QStringLiteral("Acheteur");
        if (rs.Value(QStringLiteral("Trouve")).isNull())
            out << QStringLiteral("Il manque le nom de l'acheteur N° ") +
                       rs.Value(QStringLiteral("CodeAch")).toString();
        else
            out << rs.Value(QStringLiteral("Nom")).toString();
        for (const char* adr : {"Adr1", "Adr2"}) {
            const QString a = rs.Value(QString::fromLatin1(adr)).toString();
            // A field of a single character, such as a lone blank, counts as empty and adds no
            // line; the country below follows the same rule.
            if (a.size() > 1) out << a;
        }
        out << rs.Value(QStringLiteral("CdP")).toString() + QLatin1Char(' ') +
                   rs.Value(QStringLiteral("Ville")).toString();
        const QString pays = rs.Value(QStringLiteral("Pays")).toString();
        if (pays.size() > 1) out << pays;
        // An empty line closes each block, the last one included.
        out << QString();
    }
    return out;
}

} // namespace VolyraRaces
