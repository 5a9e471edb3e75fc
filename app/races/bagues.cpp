/*
 * Loads the rings of one cage into editable lines, saves the edited list back in one transaction,
 * and supplies the breeder and cage lists used to pick a cage. Each line carries its texts next to
 * the texts and values last read; the save compares the two to decide what to write, so a list has
 * to come from the load or from an earlier save. The save works on copies of the lines and
 * replaces the caller's list only after the commit. The same code serves the show tables and the
 * work tables, with `travail` choosing how rings are numbered and removed.
 */
#include "app/races/bagues.h"

#include "core/app/ecarts.h"
#include "core/app/recherches.h"
#include "core/common/fonction.h"
#include "platform/dao/writeback.h"

#include <QLocale>
#include <algorithm>

namespace VolyraRaces {

// Both "12,5" and "12.5" give 12.5 whatever the regional settings, because the comma is turned
// into a full stop before the C locale reads the text. A blank text gives false. `poids` is
// assigned in either case, so the result has to be tested to tell a typed 0 from an unreadable
// text.
bool LitPoids(const QString& texte, double& poids) {
    QString t = texte.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    poids = QLocale::c().toDouble(t, &ok);
    return ok;
}

// The caller's list is replaced even when the reader stops early, so on false it holds the partial
// reading and none of its former lines.
bool ChargeSaisie(std::vector<LigneSaisie>& lignes, int32_t cageId, bool travail) {
    std::vector<ModVOLYRA::LigneBague> lues;
    const bool fini = ModVOLYRA::LitBagues(lues, cageId, travail);
    lignes.clear();
    for (const ModVOLYRA::LigneBague& b : lues) {
        LigneSaisie l;
        l.NBague = b.NBague.isNull() ? QStringLiteral(" ") : b.NBague.toString();
        l.Poids = b.Poids.isNull() ? QStringLiteral(" ") : ModFonction::CStr(b.Poids);
        l.Acheteur = b.Acheteur;
        l.BagueID = b.BagueID;
        l.Marquee = b.Supprimee;
        l.Vendue = b.Vendue;
        // The comparison texts are taken after Null became a blank, so an untouched Null ring is
        // not seen as changed. The raw values, Null included, are kept apart for the write-back.
        l.NBagueLu = l.NBague;
        l.PoidsLu = l.Poids;
        l.NBagueStocke = b.NBague;
        l.PoidsStocke = b.Poids;
        lignes.push_back(std::move(l));
    }
    return fini;
}

QStringList EnregistreBagues(dao::Database& db, int32_t cageId, std::vector<LigneSaisie>& lignes,
                             bool travail, QString* avis) {
    std::vector<LigneSaisie> resultat;
    QStringList nonSupprimees, ecarts;
    dao::Transaction t(db, true);
    // The rings of a cage sold whole were all sold with it: one added now joins that sale.
    const std::optional<ModVOLYRA::AchatCage> achat =
        travail ? std::nullopt : ModVOLYRA::AchatCageEntiere(db, cageId);
    // After an insert the line becomes its own reference: without this, the next save would take
    // the same texts for fresh edits.
    const auto stockee = [](LigneSaisie& l, double poids) {
        l.NBagueLu = l.NBague;
        l.PoidsLu = l.Poids;
        l.NBagueStocke = l.NBague;
        l.PoidsStocke = poids;
    };
    // Temporary numbers go on after the highest one of the cage, so that two saves of one
    // registration edit never give a number twice.
    qint64 prochain = std::max<qint64>(
        PremierBagueTemporaire,
        db.Scalar(QStringLiteral("SELECT MAX(BagueID) FROM Bague WHERE CageID = ?"), {cageId}).toLongLong() +
            1);
    for (LigneSaisie l : lignes) {
        // What the user changed, before the blanks and the unreadable weights are replaced.
        const bool nbagueChange = l.NBague != l.NBagueLu, poidsChange = l.Poids != l.PoidsLu;
        if (l.NBague.isEmpty()) l.NBague = QStringLiteral(" ");
        double poids = 0;
        if (!LitPoids(l.Poids, poids)) l.Poids = QStringLiteral("0");
        if (l.nouvelle()) {
            dao::Recordset rs = db.OpenRecordset(QStringLiteral("Bague"), dao::dbOpenTable);
            rs.AddNew();
            rs.SetValue(QStringLiteral("CageID"), cageId);
            if (travail) {
                rs.SetValue(QStringLiteral("BagueID"), prochain++);
                rs.SetValue(QStringLiteral("Delete"), false);
            }
            rs.SetValue(QStringLiteral("NBague"), l.NBague);
            rs.SetValue(QStringLiteral("Poids"), poids);
            rs.SetValue(QStringLiteral("CodeAch"), achat ? achat->codeAch : 0);
            if (achat) rs.SetValue(QStringLiteral("NFacture"), achat->nFacture);
            // The number is read between AddNew and Update, while the new record is still the
            // current one. In show mode the code sets no BagueID itself and takes the one the
            // record already holds.
            l.BagueID = rs.Value(QStringLiteral("BagueID")).toString();
            rs.Update();
            l.Supprimer = false;
            l.Vendue = achat.has_value();
            stockee(l, poids);
            resultat.push_back(l);
            continue;
        }
        const QVariantList cle{cageId, l.BagueID.toLongLong()};
        dao::Recordset rs = db.OpenRecordset(
            QStringLiteral("SELECT * FROM Bague WHERE CageID = ? AND BagueID = ?"), dao::dbOpenSnapshot, cle);
        if (rs.Eof()) continue; // gone meanwhile (another station, the registration's save)
        // Null reads as 0 and counts as unsold. The invoice number is consulted in show mode only;
        // in the work tables the buyer code alone decides.
        const bool vendue = rs.Value(QStringLiteral("CodeAch")).toInt() != 0 ||
                            (!travail && rs.Value(QStringLiteral("NFacture")).toInt() != 0);
        // This branch does not skip the rest of the loop: a sold ring stays, and a number or
        // weight changed on its line is still written below.
        if (l.Supprimer && vendue) {
            // Sold since the list was read: it stays.
            nonSupprimees << l.NBague;
            l.Supprimer = false;
            l.Vendue = true;
        } else if (l.Supprimer) {
            // A flagged ring stays in the list with its mark, whereas a deleted one is left out of
            // `resultat` and so disappears from it. Either way, edits typed on the removed line
            // are not written.
            if (travail) {
                db.Execute(
                    QStringLiteral("UPDATE Bague SET \"Delete\" = -1 WHERE CageID = ? AND BagueID = ?"), cle,
                    dao::dbFailOnError);
                l.Supprimer = false;
                l.Marquee = true;
                resultat.push_back(l);
            } else {
                db.Execute(QStringLiteral("DELETE FROM Bague WHERE CageID = ? AND BagueID = ?"), cle,
                           dao::dbFailOnError);
            }
            continue;
        }
        // The ring entry owns NBague and Poids (typed in the registration too); CodeAch and NFacture
        // belong to the sale desk.
        std::vector<dao::FieldChange> changes;
        // Each change carries the value read at load beside the new one, which lets the write-back
        // notice that another station has altered the field since.
        if (nbagueChange) changes.push_back({QStringLiteral("NBague"), l.NBagueStocke, l.NBague});
        if (poidsChange) changes.push_back({QStringLiteral("Poids"), l.PoidsStocke, poids});
        // Read in this transaction just above: the row is there.
        const ModVOLYRA::Reecriture w = ModVOLYRA::EcritChangements(
            db, QStringLiteral("Bague"),
            {{QStringLiteral("CageID"), cageId}, {QStringLiteral("BagueID"), cle[1]}}, changes,
            QStringLiteral("Bague ") + l.NBagueLu.trimmed(),
            {{QStringLiteral("NBague"), QStringLiteral("N° Bague")},
             {QStringLiteral("Poids"), QStringLiteral("Poids")}});
        ecarts << w.ecarts;
        // The list shows what is stored now: what was typed and written as typed, any other field
        // as the other station left it.
        dao::Recordset relu = db.OpenRecordset(
            QStringLiteral("SELECT NBague, Poids FROM Bague WHERE CageID = ? AND BagueID = ?"),
            dao::dbOpenSnapshot, cle);
        l.NBagueStocke = relu.Value(0);
        l.PoidsStocke = relu.Value(1);
        // If the user changed only the number while another station set the weight to 13, Poids is
        // not among the written fields and the line now shows 13. A written field keeps its text,
        // after the replacements made above: "abc" typed as a weight shows "0".
        if (!w.ecrits.contains(QStringLiteral("NBague")))
            l.NBague = l.NBagueStocke.isNull() ? QStringLiteral(" ") : l.NBagueStocke.toString();
        if (!w.ecrits.contains(QStringLiteral("Poids")))
            l.Poids = l.PoidsStocke.isNull() ? QStringLiteral(" ") : ModFonction::CStr(l.PoidsStocke);
        l.NBagueLu = l.NBague;
        l.PoidsLu = l.Poids;
        resultat.push_back(l);
    }
    // The commit comes before the caller's list and `avis` are touched, so an exception up to this
    // point leaves both as they were.
    t.Commit();
    lignes = std::move(resultat);
    if (avis) *avis = ModVOLYRA::AvisEcarts(ecarts);
    return nonSupprimees;
}

// DISTINCT applies to the pair of name and code, so two breeders with the same name both appear.
// Comparing with <> 0 accepts -1 as well as 1 for true.
std::vector<EleveurInscrit> EleveursInscrits(dao::Database& db) {
    std::vector<EleveurInscrit> v;
    for (dao::Recordset rs = db.OpenRecordset(
             QStringLiteral(
                 "SELECT DISTINCT Nom, CodeEle FROM Eleveur WHERE Prt <> 0 AND Eleveur <> 0 ORDER BY Nom"),
             dao::dbOpenSnapshot);
         !rs.Eof(); rs.MoveNext())
        v.push_back({rs.Value(0).toString(), rs.Value(1)});
    return v;
}

// No value at all means no condition. A value that is itself Null still filters, and finds
// nothing, since an SQL comparison with Null is never true.
std::vector<CageBaguee> CagesBaguees(dao::Database& db, const std::optional<QVariant>& codeEle) {
    std::vector<CageBaguee> v;
    const QString ou = codeEle ? QStringLiteral(" WHERE CodeEle = ?") : QString();
    for (dao::Recordset rs =
             db.OpenRecordset(QStringLiteral("SELECT CageID, NCage, Vendu FROM InsDet") + ou +
                                  QStringLiteral(" ORDER BY NCage, CageID"),
                              dao::dbOpenSnapshot, codeEle ? QVariantList{*codeEle} : QVariantList{});
         !rs.Eof(); rs.MoveNext())
        v.push_back({rs.Value(0).toInt(), static_cast<long>(rs.Value(1).toLongLong()), rs.Value(2).toBool()});
    return v;
}

} // namespace VolyraRaces
