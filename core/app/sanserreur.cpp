#include "core/app/sanserreur.h"

#include "core/common/gestionerr.h"

namespace ModVOLYRA {

bool SansErreur(const QString& routine, const std::function<void()>& etape) {
    try {
        etape();
        return true;
    } catch (...) {
        const ModGestionErr::InfoErreur e = ModGestionErr::ErreurCourante();
        try {
            ModGestionErr::EcritLog(routine + QStringLiteral(" erreur ignorée N° ") +
                                    QString::number(e.Number) + QStringLiteral(" ") + e.Description);
        } catch (...) {
            // A log that cannot be written loses the line, not the step after.
        }
        return false;
    }
}

} // namespace ModVOLYRA
