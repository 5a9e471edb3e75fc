/*
 * Brings the program from launch to its main window. Main takes the single-instance lock, probes
 * the printer and sets DossierPgm, then Demarrage runs an ordered list of steps under the error
 * handling of ModGestionErr::Etapes. The steps share global folder and file names: early ones read
 * them from the registry, the middle ones fill in or replace unusable folders, and the later ones
 * open the log, run the first-run set-up and show the window. Moving a step can make it use a
 * folder that is not settled yet.
 */
#include "core/app/demarrage.h"

#include "core/app/modword.h"

#include "core/app/etat.h"
#include "core/common/apiini.h"
#include "core/common/baseregistre.h"
#include "core/common/defregistre.h"
#include "core/common/fonction.h"
#include "core/common/gestionerr.h"
#include "core/common/globals.h"
#include "platform/dao/dao.h"
#include "platform/registry/registry.h"
#include "platform/shell/shell.h"
#include "platform/ui/dialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QPrinterInfo>

#include <memory>

namespace ModVOLYRA {

// Stays empty until the main program sets it; the first-run step tests it before calling.
std::function<void()> AssistantsPremierPassage;

namespace {

// Stands for "no value" both as the default of registry and INI reads and in the folder variables
// filled from them.
const QString kAucun = QStringLiteral("AUCUN");
const QString kParametrage = QStringLiteral("Parametrage");

QString Lit(uint32_t root, const QString& cle, const QString& valeur, const QString& defaut) {
    return BaseDeRegistre::LitRegistre(root, cle, valeur, defaut);
}

// A missing value reads as "Non", so a user without the entry counts as a first run. The registry
// is read again on each call, so the answer can change during start-up.
bool PremierPassage() {
    return Lit(HKEY_CURRENT_USER, CleRegistre, kParametrage, QStringLiteral("Non")) == QLatin1String("Non");
}

// The printer set-up is probed before any window: printers exist but none is the default.
void SondeImprimante() {
    if (QPrinterInfo::availablePrinterNames().isEmpty()) return;
    if (!QPrinterInfo::defaultPrinterName().isEmpty()) return;
    ui::dialogs().MsgBox(
        QStringLiteral("Erreur de l'imprimante par defaut\nAucune imprimante par défaut n'est définie"),
        ui::vbOKOnly, TitreApplication());
}

// The folders of a fresh installation, as the installer of the original platform made them:
// the job folder and the documents folder under the user's documents folder.
void DossiersInstallation() {
    // With an empty path mkpath would create the folders under the current directory, and with "/"
    // at the root of the file system.
    if (MesDocumentsPerso.isEmpty() || MesDocumentsPerso == QLatin1String("/")) return;
    // mkpath also creates missing parents, so this one call makes both folders.
    QDir().mkpath(MesDocumentsPerso + QStringLiteral("Volyra/Programme"));
}

// Finds the folders for a first run, either from the settings under the older registry key or from
// the default folders. Each early return on the default path keeps whatever the previous steps had
// read for the folders not yet assigned.
void PremierDemarrage() {
    const QString ancienne = QStringLiteral("SOFTWARE\\Volyra");
    if (Lit(HKEY_CURRENT_USER, ancienne, kParametrage, QStringLiteral("Non")) == QLatin1String("Oui")) {
        // Parametrage is not among the values copied, so this copy does not by itself mark the
        // set-up as done.
        for (const char* v : {"DossierDocuments", "DossierJob", "TailleTitre"})
            ModDefRegistre::CopieValeur(ancienne, CleRegistre, QString::fromLatin1(v));
        // Read again because the variables still hold what was read before the copy.
        MonDossierVoly = Lit(HKEY_CURRENT_USER, CleRegistre, QStringLiteral("DossierDocuments"), kAucun);
        MonDossierJob = Lit(HKEY_CURRENT_USER, CleRegistre, QStringLiteral("DossierJob"), kAucun);
        return;
    }
    DossiersInstallation();
    const QString job = MesDocumentsPerso + QStringLiteral("Volyra/Programme/");
    if (!ModFonction::DossierExiste(job)) return;
    MonDossierJob = job;
    const QString voly = MesDocumentsPerso + QStringLiteral("Volyra/");
    if (!ModFonction::DossierExiste(voly)) return;
    MonDossierVoly = voly;
    // The section and file must be set before GetINIString, which is given only the entry name and
    // the default.
    SectionIni = QStringLiteral("VOLYRA");
    FichierIni = MonDossierJob + QStringLiteral("Volyra.INI");
    // A database already chosen in the INI file is kept; the default is written only when there is
    // no entry and the file exists.
    if (APIINI::GetINIString(QStringLiteral("Fichier"), kAucun) != kAucun) return;
    const QString defaut = MonDossierVoly + QStringLiteral("Volyra_Version_4_4.Mdb");
    if (ModFonction::FichierExiste(defaut))
        APIINI::WriteINIString(QStringLiteral("VOLYRA"), QStringLiteral("Fichier"), defaut, FichierIni);
}

// Chooses the INI file: in the job folder when one is known, otherwise beside the program, which
// then also serves as the job folder. In that second case the folder of the database named in the
// INI file becomes the documents folder.
void FichierIniEtDossierMail() {
    DossierMail = MonDossierJob;
    SectionIni = QStringLiteral("VOLYRA");
    if (MonDossierJob != kAucun) {
        FichierIni = MonDossierJob + QStringLiteral("Volyra.INI");
        return;
    }
    FichierIni = DossierPgm + QStringLiteral("Volyra.INI");
    if (ModFonction::FichierExiste(FichierIni))
        MonDossierVoly = ModFonction::ExtraireChemin(APIINI::GetINIString(QStringLiteral("Fichier"), kAucun));
    MonDossierJob = DossierPgm;
}

void DossierIncorrect(const QString& nom) {
    ui::dialogs().MsgBox(
        QStringLiteral(
            "Le paramètrage de votre %1 est incorrecte\nUtilisé le menu Fichier/Parametrage dossier")
            .arg(nom),
        ui::vbOKOnly, TitreApplication());
}

// The static pointer keeps the lock object alive after Main returns, until the program ends. It is
// empty before the first call.
std::unique_ptr<shell::SingleInstance>& instance() {
    static std::unique_ptr<shell::SingleInstance> i;
    return i;
}

} // namespace

QString NomLogMensuel(const QString& dossierJob, const QDate& date) {
    // The folder is joined as it stands, so it must end with a separator. March 2024 gives
    // Log_Voly32024.TXT.
    return dossierJob +
           QStringLiteral("Log_Voly%1%2.TXT").arg(date.month()).arg(date.year(), 4, 10, QLatin1Char('0'));
}

bool Demarrage(const std::function<void()>& afficheFenetre) {
    // The documents path comes before the first-run defaults built on it, and both folders are
    // checked before the log is opened in one of them.
    const std::vector<ModGestionErr::Etape> etapes = {
        [] {
            MesDocumentsPerso = ModFonction::AjouteBackslash(
                Lit(HKEY_CURRENT_USER,
                    QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders"),
                    QStringLiteral("Personal"), QString()));
        },
        [] {
            MesDocumentsPublic = ModFonction::AjouteBackslash(
                Lit(HKEY_LOCAL_MACHINE,
                    QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\explorer\\Shell Folders"),
                    QStringLiteral("Common Documents"), QString()));
        },
        [] {
            const QString cle = QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion");
            DossierProgramFiles =
                Lit(HKEY_LOCAL_MACHINE, cle, QStringLiteral("ProgramFilesDir (x86)"), kAucun);
            // The "(x86)" entry is tried first; the plain one is read only when the first is
            // missing.
            if (DossierProgramFiles == kAucun)
                DossierProgramFiles = Lit(HKEY_LOCAL_MACHINE, cle, QStringLiteral("ProgramFilesDir"), kAucun);
            DossierProgramFiles = ModFonction::AjouteBackslash(DossierProgramFiles);
        },
        [] {
            PgmTeamViewer = Lit(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\TeamViewer"),
                                QStringLiteral("InstallationDirectory"), kAucun);
            if (PgmTeamViewer == kAucun) return;
            const QString programme = shell::FindProgram(PgmTeamViewer, QStringLiteral("TeamViewer.exe"));
            // An installation entry whose program cannot be found ends up the same as no
            // installation.
            PgmTeamViewer = programme.isEmpty() ? kAucun : programme;
        },
        [] { ModDefRegistre::DefRegistre(false); },
        [] { ModDefRegistre::LitDossierJob(kAucun); },
        [] {
            MonDossierVoly = Lit(HKEY_CURRENT_USER, CleRegistre, QStringLiteral("DossierDocuments"), kAucun);
        },
        [] {
            // Runs after both folders have been read, so that its defaults replace those values
            // and are not overwritten by them.
            if (PremierPassage()) PremierDemarrage();
        },
        [] { FichierIniEtDossierMail(); },
        [] {
            if (ModFonction::DossierExiste(MonDossierJob)) return;
            DossierIncorrect(QStringLiteral("DossierJob"));
            // The INI file follows the folder actually used.
            MonDossierJob = DossierPgm;
            FichierIni = MonDossierJob + QStringLiteral("Volyra.INI");
        },
        [] {
            // Only the documents folder falls back here; the INI file stays with the job folder.
            if (ModFonction::DossierExiste(MonDossierVoly)) return;
            DossierIncorrect(QStringLiteral("DossierDocuments"));
            MonDossierVoly = DossierPgm;
        },
        [] {
            // The name is built only now because the checks above may have replaced the job
            // folder.
            NomFichierLog = NomLogMensuel(MonDossierJob, QDate::currentDate());
            ModGestionErr::OuvreLog(true);
        },
        [] {
            const shell::Version v = shell::ProgramVersion();
            ModGestionErr::EcritLog(
                QStringLiteral("Ouverture Volyra V%1.%2.%3").arg(v.Major).arg(v.Minor).arg(v.Revision));
        },
        [] {
            if (!PremierPassage()) return;
            ModGestionErr::EcritLog(QStringLiteral("Paramètrage car 1er passage"));
            if (AssistantsPremierPassage)
                AssistantsPremierPassage();
            else
                ModGestionErr::EcritLog(QStringLiteral(
                    "Assistants de premier passage pas encore disponibles : dossiers par défaut conservés"));
        },
        [] { ModGestionErr::EcritLog(QStringLiteral("RegVoly=") + CleRegistre); },
        [] {
            // What killed runs of the program left behind: settings copies, databases half-made.
            int restes = registry::RemoveLeftovers();
            // Both folders are swept before the window step, whose loading opens the show
            // database.
            for (const QString& dossier : {MonDossierJob, MonDossierVoly})
                restes += dao::RemoveLeftovers(dossier);
            if (restes > 0)
                ModGestionErr::EcritLog(QStringLiteral("Fichiers temporaires supprimés : %1").arg(restes));
        },
        [] { ModWord::ModelesParDefaut(); },
        [&afficheFenetre] {
            if (afficheFenetre) afficheFenetre();
        },
    };
    if (ModGestionErr::Etapes(QStringLiteral("Main"), etapes)) return true;
    ui::PointeurNormal();
    return false;
}

bool Main(const std::function<void()>& afficheFenetre) {
    // A lock already held is kept when Main is called again; one that was refused is tried afresh.
    if (!instance() || !instance()->Acquired())
        instance() = std::make_unique<shell::SingleInstance>(QCoreApplication::applicationFilePath());
    if (!instance()->Acquired()) {
        ui::dialogs().MsgBox(QStringLiteral("Application déja Active"), ui::vbOKOnly, TitreApplication());
        return false;
    }
    SondeImprimante();
    // Must be known before Demarrage, which falls back on it for the job folder, the documents
    // folder and the INI file.
    DossierPgm = ModFonction::AjouteBackslash(shell::ProgramFolder());
    return Demarrage(afficheFenetre);
}

} // namespace ModVOLYRA
