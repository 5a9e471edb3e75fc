#pragma once
// What the import needs beyond the window's seam: the error dialog's answer, which tests give, and
// the run's start time.
#include "core/common/gestionerr.h"
#include "tools/volyra_io/import/importation.h"

#include <QDateTime>
#include <QLocale>

namespace VolyraIO {

// The answer of the error dialog (3 Abort, 4 Retry, 5 Ignore) for an error under a title with its
// context text. Empty: the core's error dialog, asking.
using DemandeImport =
    std::function<int(const ModGestionErr::InfoErreur& err, const QString& titre, const QString& extra)>;

struct OptionsImport {
    DemandeImport demande;
    QDateTime debut; // the run's start, default of the breeder's DerPrt; invalid: now
};

bool ImportInscriptions(ContexteImport& ctx, const QString& cheminXml, const OptionsImport& options);

} // namespace VolyraIO
