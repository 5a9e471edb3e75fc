#include "core/app/liens.h"

namespace ModVOLYRA {

LiensInscription& Liens() {
    static LiensInscription liens;
    return liens;
}

} // namespace ModVOLYRA
