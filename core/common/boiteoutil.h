#pragma once
// The error box of the tool programs, which keep no log: a plain message box titled with the
// procedure's name, "Erreur N° " and the number, a line break and the description (with
// `source`, a further line break and the error's source), then `suite`; Abort, Retry and Ignore.
// The answer drives ModGestionErr::Etapes.
#include "core/common/gestionerr.h"

namespace ModGestionErr {

Demande DemandeOutil(const QString& titre, bool source = true, int icone = 0,
                     const QString& suite = QString());
// The text of that box.
QString TexteErreurOutil(const InfoErreur& e, bool source, const QString& suite = QString());

} // namespace ModGestionErr
