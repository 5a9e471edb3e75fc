#include "core/app/creation.h"

#include "core/common/gestionerr.h"
#include "platform/ui/dialogs.h"
#include "schema/create.h"

namespace ModVOLYRA {

bool CreeDepuisCatalogue(const QString& chemin, const schema::Shape& shape, const QString& titre,
                         bool journal) {
    ui::Sablier sablier;
    bool cree = false;
    ModGestionErr::Etapes(titre, {[&] {
                              schema::CreateDatabase(chemin, shape).Close();
                              cree = true;
                          }},
                          [&](const ModGestionErr::InfoErreur& e) {
                              if (journal)
                                  ModGestionErr::EcritLog(
                                      QStringLiteral("Erreur %1 %2").arg(e.Number).arg(e.Description));
                              if (e.Number == 3204) {
                                  ui::dialogs().MsgBox(chemin, ui::vbOKOnly + ui::vbQuestion, titre);
                                  return ui::vbAbort;
                              }
                              return ModGestionErr::GestionErreur(e, titre, QString(), true);
                          });
    return cree;
}

} // namespace ModVOLYRA
