/*
 * Reads rings, cage sales and awards from the databases and prepares them for display. LitBagues
 * turns the rows of a cage into plain records, and LstVBagueCharge draws these in the tree whose
 * columns EnteteLstVBague sets up. Most reads run as steps of ModGestionErr::Etapes, where the
 * answer left in Reponse decides what follows a failure. AchatCageEntiere has no such step, so its
 * errors go to the caller.
 */
#include "core/app/recherches.h"

#include "core/app/etat.h"
#include "core/common/fonction.h"
#include "core/common/gestionerr.h"
#include "core/common/globals.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/forme.h"

#include <QHeaderView>
#include <QTreeWidget>

namespace ModVOLYRA {

// Both texts are filled by Charge_Poids_NBague and describe the last cage asked for, until its
// next call.
QString ListePoids;
QString ListeNBague;

namespace {
const QColor RougeClair(255, 0, 0); // colour 12 of the classic palette

void retourSiAbandon(bool fini) {
    if (!fini && Reponse == ui::vbAbort) ui::PointeurNormal();
}
} // namespace

void EnteteLstVBague(QTreeWidget* liste) {
    // A tree that already has these headers is left alone, so repeated calls keep the current
    // column widths.
    if (liste->headerItem() && liste->columnCount() == 4 &&
        liste->headerItem()->text(0) == QStringLiteral("N° Bague"))
        return;
    liste->setColumnCount(4);
    liste->setHeaderLabels({QStringLiteral("N° Bague"), QStringLiteral("Poids"), QStringLiteral("Acheteur"),
                            QStringLiteral("BagueId")});
    liste->headerItem()->setTextAlignment(1, Qt::AlignRight);
    const int largeurs[] = {2000, 800, 2500, 1};
    for (int i = 0; i < 4; ++i) liste->setColumnWidth(i, ui::Pixels(largeurs[i]));
    // The hidden column carries the BagueID that LstVBagueCharge writes, which links a row to its
    // record.
    liste->setColumnHidden(3, true);
    liste->setRootIsDecorated(false);
}

// The work database gives the Delete flag but no buyer name; the main one gives the name through a
// LEFT JOIN, which keeps rings without a buyer. On false, lignes still holds the rows read before
// the failure.
bool LitBagues(std::vector<LigneBague>& lignes, int32_t cageId, bool travail) {
    lignes.clear();
    const QString titre = QStringLiteral("LstVBagueCharge");
    dao::Recordset rs;
    if (!ModGestionErr::Etapes(
            titre, {[&] {
                rs = travail ? DbTravail.OpenRecordset(
                                   QStringLiteral("SELECT Bague.* FROM Bague WHERE CageId = ?"),
                                   dao::dbOpenSnapshot, {cageId})
                             : Db.OpenRecordset(QStringLiteral("SELECT Bague.*, Eleveur.Nom FROM Bague "
                                                               "LEFT JOIN Eleveur ON Bague.CodeAch = "
                                                               "Eleveur.CodeEle WHERE CageId = ?"),
                                                dao::dbOpenSnapshot, {cageId});
            }}))
        return false;
    for (; !rs.Eof(); rs.MoveNext()) {
        // Each row is its own step and is added last, so a failure answered with Ignore drops that
        // row alone and the reading goes on.
        const bool fini = ModGestionErr::Etapes(
            titre, {[&] {
                LigneBague ligne;
                ligne.NBague = rs.Value(QStringLiteral("NBague"));
                ligne.Poids = rs.Value(QStringLiteral("Poids"));
                if (travail)
                    ligne.Supprimee = rs.Value(QStringLiteral("Delete")).toBool();
                else
                    ligne.Acheteur = rs.Value(QStringLiteral("Nom")).toString().trimmed();
                // A Null code reads as 0, thus not sold. The invoice number counts for the main
                // database only: CodeAch 0 with NFacture 12 is sold there, but not in the work
                // database.
                ligne.Vendue = rs.Value(QStringLiteral("CodeAch")).toInt() != 0 ||
                               (!travail && rs.Value(QStringLiteral("NFacture")).toInt() != 0);
                ligne.BagueID = rs.Value(QStringLiteral("BagueID")).toString();
                lignes.push_back(std::move(ligne));
            }});
        if (!fini && Reponse != ui::vbIgnore) return false;
    }
    return true;
}

// The latest sale wins when the cage has several. A Null VteM counts as 0, while a cage whose type
// has no row in TypeCage gives no result because of the inner join.
std::optional<AchatCage> AchatCageEntiere(dao::Database& db, qlonglong cageId) {
    dao::Recordset rs = db.OpenRecordset(
        QStringLiteral("SELECT Ventes.CodeAch, Ventes.NFacture FROM InsDet JOIN TypeCage ON TypeCage.Type = "
                       "InsDet.Type JOIN Ventes ON Ventes.NCage = InsDet.NCage AND Ventes.TypeVente = 'Ve' "
                       "WHERE InsDet.CageID = ? AND InsDet.Vendu <> 0 AND InsDet.NCage > 0 AND "
                       "COALESCE(TypeCage.VteM, 0) = 0 ORDER BY Ventes.Date DESC LIMIT 1"),
        dao::dbOpenSnapshot, {cageId});
    if (rs.Eof()) return std::nullopt;
    return AchatCage{rs.Value(0).toInt(), rs.Value(1).toInt()};
}

void LstVBagueCharge(QTreeWidget* liste, int32_t cageId, bool travail, bool coche) {
    liste->clear();
    std::vector<LigneBague> bagues;
    const bool fini = LitBagues(bagues, cageId, travail);
    // Drawn even when the reading stopped early, so the tree may show part of the cage.
    for (const LigneBague& b : bagues) {
        auto* item = new QTreeWidgetItem(liste);
        item->setText(0, b.NBague.isNull() ? QStringLiteral(" ") : b.NBague.toString());
        item->setText(1,
                      b.Poids.isNull() ? QStringLiteral(" ") : ModFonction::TexteSimple(b.Poids.toFloat()));
        item->setTextAlignment(1, Qt::AlignRight);
        if (b.Supprimee)
            for (int c = 0; c < 4; ++c) item->setForeground(c, RougeClair);
        item->setText(2, b.Acheteur);
        item->setText(3, b.BagueID);
        // An item gets a check box only once a check state is set, so without coche the rows show
        // none.
        if (coche) item->setCheckState(0, Qt::Checked);
    }
    retourSiAbandon(fini);
}

void Charge_Poids_NBague(int32_t cageId) {
    // Cleared before the step, so that a failed query cannot leave the previous cage's texts
    // behind.
    ListePoids.clear();
    ListeNBague.clear();
    ModGestionErr::Etapes(QStringLiteral("Charge_Poids_NBague"), {[&] {
                              dao::Recordset rs = Db.OpenRecordset(
                                  QStringLiteral("SELECT Bague.* FROM Bague WHERE CageId = ?"),
                                  dao::dbOpenSnapshot, {cageId});
                              for (bool premier = true; !rs.Eof(); rs.MoveNext(), premier = false) {
                                  const QVariant poids = rs.Value(QStringLiteral("Poids"));
                                  // A Null, zero or negative weight adds nothing to ListePoids,
                                  // while its ring is still listed. Weights 12, 0 and 13 give two
                                  // weights beside three ring numbers, so the lines of the two
                                  // texts cannot be paired by position.
                                  const bool pese = poids.toDouble() > 0;
                                  if (!premier) {
                                      if (pese) ListePoids += QStringLiteral("\r\n");
                                      ListeNBague += QStringLiteral("\r\n");
                                  }
                                  // The Single as it is, not widened to 15 digits.
                                  if (pese) ListePoids += ModFonction::TexteSimple(poids.toFloat());
                                  ListeNBague += rs.Value(QStringLiteral("NBague")).toString();
                              }
                          }});
}

// An empty result covers number 0, an award not found (which is logged) and a failed step alike.
// The search moves the current record of the shared RsRecompense.
QString ChercheRecompense(int32_t nrec) {
    if (nrec == 0) return {};
    QString code;
    ModGestionErr::Etapes(QStringLiteral("ChercheRecompense"), {[&] {
                              RsRecompense.Seek(QStringLiteral("="), nrec);
                              if (RsRecompense.NoMatch())
                                  ModGestionErr::EcritLog(
                                      QStringLiteral("ChercheRecompense non trouve NRec=") +
                                      QString::number(nrec));
                              else
                                  code = RsRecompense.Value(QStringLiteral("CodeRec")).toString();
                          }});
    return code;
}

void CreationField(dao::TableDef& table, const QString& nom, int type, int taille, bool zeroLongueur,
                   long attributs) {
    dao::Field champ(nom, type);
    champ.Attributes = attributs;
    // A size of 0 or less, or zeroLongueur false, leaves the default that dao::Field chose. The
    // field is added to the definition in memory; nothing is written to a database here.
    if (taille > 0) champ.Size = taille;
    if (zeroLongueur) champ.AllowZeroLength = true;
    table.Fields.push_back(champ);
}

} // namespace ModVOLYRA
