/*
 * Prepares the shared folder and INI globals, picks the database to start with, and starts the
 * neighbouring programs. InitDossiers has to run first: RemetABaseProbe and RelanceVolyra look for
 * their programs in the DossierPgm it sets. AnalyseLigne only reports its choice in a Depart; the
 * caller acts on it.
 */
#include "tools/schemalift/demarrage.h"

#include "core/common/apiini.h"
#include "core/common/baseregistre.h"
#include "core/common/defregistre.h"
#include "core/common/fonction.h"
#include "core/common/globals.h"
#include "platform/shell/shell.h"

namespace schemalift {

void InitDossiers() {
    DossierPgm = ModFonction::AjouteBackslash(shell::ProgramFolder());
    ModDefRegistre::DefRegistre(false);
    // "AUCUN" stands for a folder not set: while MonDossierJob still holds it, the registry value
    // is tried next, then the program folder.
    ModDefRegistre::LitDossierJob(QStringLiteral("AUCUN"));
    if (MonDossierJob == QLatin1String("AUCUN")) {
        MonDossierJob = BaseDeRegistre::LitRegistre(HKEY_CURRENT_USER, CleRegistre,
                                                    QStringLiteral("DossierJob"), QStringLiteral("AUCUN"));
        if (MonDossierJob == QLatin1String("AUCUN")) MonDossierJob = DossierPgm;
    }
    MonDossierJob = ModFonction::AjouteBackslash(MonDossierJob);
    MonDossierVoly = BaseDeRegistre::LitRegistre(HKEY_CURRENT_USER, CleRegistre,
                                                 QStringLiteral("DossierDocuments"), QStringLiteral("AUCUN"));
    if (MonDossierVoly == QLatin1String("AUCUN")) MonDossierVoly = MonDossierJob;
    FichierIni = MonDossierJob + QStringLiteral("Volyra.INI");
    SectionIni = QStringLiteral("VOLYRA");
}

QString TitreFenetre() {
    const shell::Version v = shell::ProgramVersion();
    return QStringLiteral("Mise à niveau Base de donnée Volyra Version %1.%2.%3")
        .arg(v.Major)
        .arg(v.Minor)
        .arg(v.Revision);
}

int VersionProgramme() {
    const shell::Version v = shell::ProgramVersion();
    // The minor number fills the last two digits, so 4.10 gives 410 and versions compare in order
    // while Minor stays below 100.
    return v.Major * 100 + v.Minor;
}

Depart AnalyseLigne(const QStringList& arguments) {
    Depart d;
    // Puts an unquoted path with a space back together: "C:\Mes" and "Base.MDB" give "C:\Mes
    // Base.MDB".
    const QString ligne = arguments.join(QLatin1Char(' '));
    if (!ligne.isEmpty() && ligne.toUpper() != QLatin1String("RAPPEL")) {
        d.base = ligne;
        return d;
    }
    d.rappel = ligne.toUpper() == QLatin1String("RAPPEL");
    d.base = APIINI::GetINIString(QStringLiteral("Fichier"), QString());
    d.testImmediat = d.base.size() > 8;
    return d;
}

bool RemetABaseProbe(const QString& nomBase, QString* erreur) {
    // Written before the program is looked for, so the value is set even when BaseProbe is
    // missing.
    BaseDeRegistre::EcritRegistreTexte(HKEY_CURRENT_USER, CleRegistre, QStringLiteral("FichierAValider"),
                                       nomBase);
    const QString probe = shell::FindProgram(DossierPgm, QStringLiteral("BaseProbe.Exe"));
    if (probe.isEmpty()) return true;
    return shell::StartProgram(probe, {}, erreur);
}

bool RelanceVolyra() {
    const QString volyra = shell::FindProgram(DossierPgm, QStringLiteral("volyra4.exe"));
    return !volyra.isEmpty() && shell::StartProgram(volyra, {});
}

} // namespace schemalift
