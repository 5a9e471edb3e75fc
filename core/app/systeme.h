#pragma once
// System queries: special folders, system version, administrator rights, free space and the
// version record of a file. None keeps state or writes to the log.
#include <QString>
#include <array>
#include <cstdint>

namespace ModGetSpecialFolder {
// The shell folder of that number without a trailing separator; "" when unknown.
QString DossierSpecial(int csidl);
} // namespace ModGetSpecialFolder

namespace BasVersionOS {
struct VersionOS {
    uint32_t Platform = 0; // 2 is the NT platform of the original system; 0 here
    uint32_t Major = 0;
    uint32_t Minor = 0;
    uint32_t Build = 0;
};
extern VersionOS InfoVersionOS;
// True only on the NT platform 6.2: never on this system.
bool TestVersionOS();
} // namespace BasVersionOS

namespace ModSecurite {
bool EstAdministrateur();
} // namespace ModSecurite

namespace APIINI {
// Free space of the disk that holds the folder, in kilobytes; -1 when it cannot be read; 0 when
// it does not fit in 32 bits.
int32_t EspaceDisqueLibre(const QString& racine);
} // namespace APIINI

namespace DiskSpaceFree {
// Free bytes of the disk that holds the folder; 0 when it cannot be read.
int64_t EspaceLibre(const QString& dossier);
} // namespace DiskSpaceFree

namespace ModFileVer {
// Signature, structure version, file version (high, low), product version (high, low), flags
// mask, flags, system, type, subtype, date (high, low).
using VersionRecord = std::array<uint32_t, 13>;
// The programs here carry no version resource: the record is all zeros.
VersionRecord VersionFichier(const QString& chemin);
} // namespace ModFileVer
