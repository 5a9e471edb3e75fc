#pragma once
// frmAsstEtiq "Gestion modèle Etiquette": creates or changes a label sheet model (table Etiq),
// checked against the printer's page.
#include "app/labels/modeles.h"

#include <QString>
#include <optional>

class QWidget;

namespace Voly_Eti {

// Shows the editor modal on the model `code` (empty: a new model). The code of the model saved
// last ("&OK" or "Appliquer"), none when nothing was saved.
std::optional<QString> EditeModele(QWidget* parent, dao::Database& db, const QString& code);

} // namespace Voly_Eti
