#pragma once
// The current version of the show database, written twice into every show database:
// the settings row MP/VERSION and the database property "VersionVoly". The two encode
// the same version differently (407 and 47).
#include <QString>

namespace schema {

// Nbr of the settings row MP/VERSION: major version, a zero, minor version.
inline constexpr int CurrentBaseVersion = 407;
// Value of the database property "VersionVoly": major and minor version written together.
inline constexpr int CurrentVolyVersion = 47;

inline const QString VersionPropertyName = QStringLiteral("VersionVoly");
inline const QString VersionRowPos = QStringLiteral("MP");
inline const QString VersionRowArg = QStringLiteral("VERSION");
inline const QString VersionRowText = QStringLiteral("Version de la Base de Donnée");

} // namespace schema
