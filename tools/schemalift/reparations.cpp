/*
 * Two repairs on a show database, both written as a short list of steps given to
 * ModGestionErr::Etapes together with the error dialog that the caller passes in. The first step
 * opens the database exclusively into a local variable that the later steps share by reference, so
 * the order of the list matters. The database is closed after the list and not inside it, so that
 * a list that stops early still reaches the close.
 */
#include "tools/schemalift/reparations.h"

#include "platform/dao/dao.h"
#include "platform/ui/dialogs.h"
#include "schema/showdb.h"
#include "tools/schemalift/detection.h"

namespace schemalift {

ModGestionErr::Demande DemandeReparation(const QString& titre) {
    return [titre](const ModGestionErr::InfoErreur& e) {
        ui::PointeurNormal();
        return ui::dialogs().MsgBox(
            QStringLiteral("Erreur N° %1\r\n%2\r\n%3").arg(e.Number).arg(e.Description, e.Source),
            ui::vbAbortRetryIgnore, titre);
    };
}

bool SupprimeRecompenseV2(const QString& nomBase, int versionBase, const ModGestionErr::Demande& demande) {
    dao::Database db;
    // Stays true when the last step does not get as far as its test, so the command remains
    // offered after a failed drop.
    bool visible = true;
    ModGestionErr::Etapes(
        QStringLiteral("CdmRec2_Click"),
        {
            [&] { db = dao::DBEngine::OpenDatabase(nomBase, true); },
            [&] { db.DeleteTable(QStringLiteral("RecompenseV2")); },
            [&] { visible = versionBase > 401 && TestTable(db, QStringLiteral("RecompenseV2")); },
        },
        demande);
    if (db.isOpen()) db.Close();
    return visible;
}

void AjouteRelations(const QString& nomBase, Journal& journal, const ModGestionErr::Demande& demande) {
    dao::Database db;
    ModGestionErr::Etapes(QStringLiteral("ASupprimer2015_10_08"),
                          {
                              [&] { db = dao::DBEngine::OpenDatabase(nomBase, true); },
                              [&] {
                                  // Commit comes after the whole loop, so an exception from
                                  // CreateRelation leaves this block before anything is committed.
                                  dao::Transaction t(db);
                                  for (const dao::Relation& r : schema::ShowDatabase().relations) {
                                      journal.Message(QStringLiteral("Ajout Relation"));
                                      bool existe = false;
                                      // Names are compared without regard to case: a stored
                                      // "relbague" counts as RelBague and is not created a second
                                      // time.
                                      for (const dao::Relation& d : db.Relations())
                                          existe = existe || d.Name.compare(r.Name, Qt::CaseInsensitive) == 0;
                                      if (existe)
                                          journal.Message(
                                              QStringLiteral("La relation %1 existe déjà").arg(r.Name));
                                      else
                                          db.CreateRelation(r);
                                  }
                                  t.Commit();
                              },
                          },
                          demande);
    if (db.isOpen()) db.Close();
}

} // namespace schemalift
