#pragma once
// What the tests of Volyra_IO share: the registry and INI of a station where the main program's
// set-up is done, on the fixture's folders.
#include "core/common/apiini.h"
#include "core/common/baseregistre.h"
#include "core/testkit/fixture.h"
#include "platform/shell/shell.h"

#include <QFile>

namespace volyraio_tests {

inline const QString Cle4 = QStringLiteral("SOFTWARE\\Volyra4");
inline QString CleVersion() {
    const shell::Version v = shell::ProgramVersion();
    return QStringLiteral("SOFTWARE\\Volyra%1.%2").arg(v.Major).arg(v.Minor);
}
inline void reg(const QString& cle, const QString& nom, const QString& valeur) {
    BaseDeRegistre::EcritRegistreTexte(HKEY_CURRENT_USER, cle, nom, valeur);
}
inline QString litReg(const QString& cle, const QString& nom) {
    return BaseDeRegistre::LitRegistre(HKEY_CURRENT_USER, cle, nom, QStringLiteral("ABSENT"));
}
inline void iniFichier(const QString& ini, const QString& cle, const QString& valeur) {
    APIINI::WriteINIString(QStringLiteral("VOLYRA"), cle, valeur, ini);
}
inline QString contenu(const QString& chemin) {
    QFile f(chemin);
    if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("ABSENT");
    return QString::fromUtf8(f.readAll());
}

// A station set up by the main program: the key SOFTWARE\Volyra4 with the job and documents
// folders, Volyra.INI in the job folder naming the show database.
inline void stationParametree(const QString& job, const QString& docs, const QString& base) {
    reg(Cle4, "Parametrage", "Oui");
    reg(Cle4, "DossierJob", job);
    reg(Cle4, "DossierDocuments", docs);
    iniFichier(job + "Volyra.INI", "Fichier", base);
}

} // namespace volyraio_tests
