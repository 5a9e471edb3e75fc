#include "core/app/recherches.h"

#include "core/app/etat.h"
#include "core/common/gestionerr.h"
#include "core/common/globals.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/forme.h"

#include <QHeaderView>
#include <QTreeWidget>

namespace ModVOLYRA {

QString ListePoids;
QString ListeNBague;

namespace {
const QColor RougeClair(255, 0, 0); // colour 12 of the classic palette

void retourSiAbandon(bool fini) {
    if (!fini && Reponse == ui::vbAbort) ui::PointeurNormal();
}
} // namespace

void EnteteLstVBague(QTreeWidget* liste) {
    if (liste->headerItem() && liste->columnCount() == 4 &&
        liste->headerItem()->text(0) == QLatin1String("N° Bague"))
        return;
    liste->setColumnCount(4);
    liste->setHeaderLabels({QStringLiteral("N° Bague"), QStringLiteral("Poids"), QStringLiteral("Acheteur"),
                            QStringLiteral("BagueId")});
    liste->headerItem()->setTextAlignment(1, Qt::AlignRight);
    const int largeurs[] = {2000, 800, 2500, 1};
    for (int i = 0; i < 4; ++i) liste->setColumnWidth(i, ui::Pixels(largeurs[i]));
    liste->setColumnHidden(3, true);
    liste->setRootIsDecorated(false);
}

void LstVBagueCharge(QTreeWidget* liste, int32_t cageId, bool travail, bool coche) {
    liste->clear();
    dao::Recordset rs;
    bool fini = ModGestionErr::Etapes(
        QStringLiteral("LstVBagueCharge"), {[&] {
            rs = travail
                     ? DbTravail.OpenRecordset(QStringLiteral("SELECT Bague.* FROM Bague WHERE CageId = ?"),
                                               dao::dbOpenSnapshot, {cageId})
                     : Db.OpenRecordset(
                           QStringLiteral("SELECT Bague.*, Eleveur.Nom FROM Bague LEFT JOIN Eleveur ON "
                                          "Bague.CodeAch = Eleveur.CodeEle WHERE CageId = ?"),
                           dao::dbOpenSnapshot, {cageId});
        }});
    if (!fini) return retourSiAbandon(fini);
    for (; !rs.Eof(); rs.MoveNext()) {
        fini = ModGestionErr::Etapes(
            QStringLiteral("LstVBagueCharge"), {[&] {
                auto* item = new QTreeWidgetItem(liste);
                const QVariant numero = rs.Value(QStringLiteral("NBague"));
                const QVariant poids = rs.Value(QStringLiteral("Poids"));
                item->setText(0, numero.isNull() ? QStringLiteral(" ") : numero.toString());
                item->setText(1, poids.isNull() ? QStringLiteral(" ") : QLocale().toString(poids.toDouble()));
                item->setTextAlignment(1, Qt::AlignRight);
                if (travail) {
                    if (rs.Value(QStringLiteral("Delete")).toBool())
                        for (int c = 0; c < 4; ++c) item->setForeground(c, RougeClair);
                } else if (!rs.Value(QStringLiteral("Nom")).isNull()) {
                    item->setText(2, rs.Value(QStringLiteral("Nom")).toString().trimmed());
                }
                item->setText(3, rs.Value(QStringLiteral("BagueID")).toString());
                if (coche) item->setCheckState(0, Qt::Checked);
            }});
        if (!fini && Reponse != ui::vbIgnore) return retourSiAbandon(fini);
    }
}

void Charge_Poids_NBague(int32_t cageId) {
    ListePoids.clear();
    ListeNBague.clear();
    ModGestionErr::Etapes(QStringLiteral("Charge_Poids_NBague"), {[&] {
                              dao::Recordset rs = Db.OpenRecordset(
                                  QStringLiteral("SELECT Bague.* FROM Bague WHERE CageId = ?"),
                                  dao::dbOpenSnapshot, {cageId});
                              for (bool premier = true; !rs.Eof(); rs.MoveNext(), premier = false) {
                                  const double poids = rs.Value(QStringLiteral("Poids")).toDouble();
                                  if (!premier) {
                                      if (poids > 0) ListePoids += QStringLiteral("\r\n");
                                      ListeNBague += QStringLiteral("\r\n");
                                  }
                                  if (poids > 0) ListePoids += QLocale().toString(poids);
                                  ListeNBague += rs.Value(QStringLiteral("NBague")).toString();
                              }
                          }});
}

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
    if (taille > 0) champ.Size = taille;
    if (zeroLongueur) champ.AllowZeroLength = true;
    table.Fields.push_back(champ);
}

} // namespace ModVOLYRA
