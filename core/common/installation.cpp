/*
 * At program start, prepares the interface, then registers the mail program found in the program's
 * own folder under the key that InitPgmMail later reads.
 */
#include "core/common/installation.h"

#include "core/common/baseregistre.h"
#include "core/common/fonction.h"
#include "core/common/postrunner.h"
#include "platform/shell/shell.h"
#include "platform/ui/traductions.h"

namespace ModInstallation {

bool EnregistreProgrammes(const QString& dossierPgm) {
    const QString aucun = QStringLiteral("AUCUN");
    const QString cle = ModPostRunner2::CleRegistrePostRunner();
    // Any answer but the default means a path is recorded, and it is kept even if that file is
    // gone.
    if (BaseDeRegistre::LitRegistre(HKEY_CURRENT_USER, cle, QStringLiteral("Programme"), aucun) != aucun)
        return false;
    const QString programme = ModFonction::AjouteBackslash(dossierPgm) + QStringLiteral("PostRunner3");
    if (!ModFonction::FichierExiste(programme)) return false;
    // The programs are built and installed together: the mail program's version is this one's.
    const shell::Version v = shell::ProgramVersion();
    BaseDeRegistre::EcritRegistreTexte(HKEY_CURRENT_USER, cle, QStringLiteral("Programme"), programme);
    // Tested apart from "Programme": a "Version" already there stays, even though the path was
    // just written.
    if (BaseDeRegistre::LitRegistre(HKEY_CURRENT_USER, cle, QStringLiteral("Version"), aucun) == aucun)
        BaseDeRegistre::EcritRegistreTexte(
            HKEY_CURRENT_USER, cle, QStringLiteral("Version"),
            QStringLiteral("%1.%2.%3").arg(v.Major).arg(v.Minor).arg(v.Revision));
    return true;
}

void DemarreProgramme() {
    ui::PrepareProgramme();
    // The result is ignored, as false only means that nothing was recorded.
    EnregistreProgrammes(shell::ProgramFolder());
}

} // namespace ModInstallation
