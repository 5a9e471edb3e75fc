// Placeholder until the sheet model editor is built: nothing is saved.
#include "app/labels/frmasstetiq.h"

namespace Voly_Eti {

std::optional<QString> EditeModele(QWidget*, dao::Database&, const QString&) {
    return std::nullopt;
}

} // namespace Voly_Eti
