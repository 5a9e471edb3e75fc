/*
 * Creates one database file as a single step of ModGestionErr::Etapes, with a handler that turns
 * each error into a decision for that step. The result comes from the flag cree, not from what
 * Etapes returns.
 */
#include "core/app/creation.h"

#include "core/common/fonction.h"
#include "core/common/gestionerr.h"
#include "platform/ui/dialogs.h"
#include "schema/create.h"

namespace ModVOLYRA {

bool CreeDepuisCatalogue(const QString& chemin, const schema::Shape& shape, const QString& titre,
                         bool journal, bool partagee) {
    ui::Sablier sablier;
    bool cree = false;
    ModGestionErr::Etapes(titre, {[&] {
                              schema::CreateDatabase(chemin, shape).Close();
                              // Set only once the new database has also been closed, so an error
                              // in either call leaves the result false.
                              cree = true;
                          }},
                          [&](const ModGestionErr::InfoErreur& e) {
                              if (journal)
                                  ModGestionErr::EcritLog(
                                      QStringLiteral("Erreur %1 %2").arg(e.Number).arg(e.Description));
                              if (e.Number == 3204) {
                                  // Made by another station since the caller found none: its
                                  // success, the file is there to be opened.
                                  if (!partagee || !ModFonction::FichierExiste(chemin))
                                      ui::dialogs().MsgBox(chemin, ui::vbOKOnly + ui::vbQuestion, titre);
                                  // Giving up leaves cree false even when another station made the
                                  // file, so a caller passing partagee must not read false as
                                  // proof that the file is absent.
                                  return ui::vbAbort;
                              }
                              return ModGestionErr::GestionErreur(e, titre, QString(), true);
                          });
    return cree;
}

} // namespace ModVOLYRA
