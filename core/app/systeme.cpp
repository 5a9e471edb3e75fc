/*
 * Answers questions about the system by handing them to the shell layer, except the system
 * version, read from uname, and the file version record, which is a fixed blank.
 */
#include "core/app/systeme.h"

#include "platform/shell/shell.h"

#include <sys/utsname.h>

namespace ModGetSpecialFolder {
QString DossierSpecial(int csidl) {
    return shell::DossierSpecial(csidl);
}
} // namespace ModGetSpecialFolder

namespace BasVersionOS {

VersionOS InfoVersionOS;

bool TestVersionOS() {
    // Cleared first, so that a failed uname leaves zeros and not an earlier result.
    InfoVersionOS = {};
    utsname u{};
    if (::uname(&u) == 0) {
        unsigned major = 0, minor = 0, build = 0;
        // Reading stops at the first part that does not fit: "1.2-x" gives 1, 2 and a build of 0.
        std::sscanf(u.release, "%u.%u.%u", &major, &minor, &build);
        InfoVersionOS = {0, major, minor, build};
    }
    return InfoVersionOS.Platform == 2 && InfoVersionOS.Major == 6 && InfoVersionOS.Minor == 2;
}

} // namespace BasVersionOS

namespace ModSecurite {
bool EstAdministrateur() {
    return shell::IsAdministrator();
}
} // namespace ModSecurite

namespace APIINI {
int32_t EspaceDisqueLibre(const QString& racine) {
    return shell::FreeKilobytes(racine);
}
} // namespace APIINI

namespace DiskSpaceFree {
int64_t EspaceLibre(const QString& dossier) {
    return shell::FreeBytes(dossier);
}
} // namespace DiskSpaceFree

namespace ModFileVer {
VersionRecord VersionFichier(const QString&) {
    return VersionRecord{};
}
} // namespace ModFileVer
