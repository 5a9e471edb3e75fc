/*
 * Hands out one shared object per set of window links. Each is a function-local static built on
 * the first call, so it exists before any entry is set or read, whatever the start-up order.
 */
#include "core/app/liens.h"

namespace ModVOLYRA {

LiensInscription& Liens() {
    static LiensInscription liens;
    return liens;
}

LiensJuges& LiensJuge() {
    static LiensJuges liens;
    return liens;
}

LiensCages& LiensCage() {
    static LiensCages liens;
    return liens;
}

LiensListes& LiensListe() {
    static LiensListes liens;
    return liens;
}

LiensVeterinaires& LiensVeterinaire() {
    static LiensVeterinaires liens;
    return liens;
}

std::function<SocieteEnregistree(QWidget*, bool, long, const QString&)>& MaintenanceSociete() {
    static std::function<SocieteEnregistree(QWidget*, bool, long, const QString&)> f;
    return f;
}

} // namespace ModVOLYRA
