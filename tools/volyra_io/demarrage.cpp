/*
 * Runs the start sequence of the exchange program and writes two of its settings back later.
 * Demarrage settles the registry key and the folders, then the INI file, then the log, and only
 * then opens the database, because each step reads what the one before it stored. Results go
 * partly into the caller's Session and partly into shared globals such as FichierIni and
 * MonDossierJob. A refused start has already shown its message box, so the caller only needs the
 * returned Issue.
 */
#include "tools/volyra_io/demarrage.h"

#include "core/common/apiini.h"
#include "core/common/avisreglages.h"
#include "core/common/baseregistre.h"
#include "core/common/defregistre.h"
#include "core/common/fonction.h"
#include "core/common/gestionerr.h"
#include "core/common/globals.h"
#include "core/common/postrunner.h"
#include "platform/shell/shell.h"
#include "platform/ui/dialogs.h"

namespace VolyraIO {

namespace {

const QString Crlf = QStringLiteral("\r\n");
// Default handed to the registry and INI reads, so a missing entry can be recognised afterwards by
// comparing with this word.
const QString Aucun = QStringLiteral("AUCUN");
const QString CleLogDetail = QStringLiteral("Volyra_IOLogDetail");

// Reads under the current value of CleRegistre, so Demarrage calls DefRegistre before the first
// use.
QString valeurProgramme(const QString& nom, const QString& defaut) {
    return BaseDeRegistre::LitRegistre(HKEY_CURRENT_USER, CleRegistre, nom, defaut);
}

QString raisonParametrage(const QString& quoi) {
    return QStringLiteral("Le paramètrage de votre ") + quoi + QStringLiteral(" est incorrecte") + Crlf +
           QStringLiteral("Utilisez le menu Fichier/Parametrage dossier dans Volyra");
}

// Every operation of the program needs the database: a start without it is refused, clearly.
bool ouvreBase(Session& s) {
    QString raison;
    // Tested again although Demarrage tests it earlier: NomBase has been read from the INI since
    // then.
    if ((s.NomBase == Aucun || s.NomBase.trimmed().isEmpty()) && ModAvisReglages::NonLus()) {
        // The box before said why the settings cannot be read: no file is missing a key.
        ModGestionErr::EcritLog(QStringLiteral("Réglages illisibles : aucune base de donnée"));
        Message(ModAvisReglages::TexteNonLus(QStringLiteral("Volyra_IO")));
        return false;
    }
    // Each branch that fails fills raison, while a successful open returns from inside the try.
    // Reaching the code after the chain therefore means there is a reason to log and show.
    if (s.NomBase == Aucun || s.NomBase.trimmed().isEmpty())
        raison = QStringLiteral("Aucune base de donnée n'est définie (clé \"Fichier\" de ") + FichierIni +
                 QStringLiteral(").");
    else if (!ModFonction::FichierExiste(s.NomBase))
        raison = QStringLiteral("Le fichier n'existe pas.");
    else
        try {
            s.Db = dao::DBEngine::OpenDatabase(s.NomBase);
            return true;
        } catch (...) {
            // Whatever was thrown is turned into a number and a description here, so no exception
            // leaves the function.
            const ModGestionErr::InfoErreur e = ModGestionErr::ErreurCourante();
            raison = QStringLiteral("Erreur N° ") + QString::number(e.Number) + QStringLiteral(" : ") +
                     e.Description;
        }
    ModGestionErr::EcritLog(QStringLiteral("Erreur ouverture base ") + s.NomBase + QStringLiteral(" : ") +
                            raison);
    Message(QStringLiteral("La base de donnée Volyra ne peut pas être ouverte :") + Crlf + s.NomBase + Crlf +
            raison + Crlf + QStringLiteral("Le programme Volyra_IO s'arrête."));
    return false;
}

} // namespace

QString Titre() {
    return QStringLiteral("Volyra");
}

void Message(const QString& texte) {
    ui::dialogs().MsgBox(texte, ui::vbOKOnly, Titre());
}

QString TexteVersion() {
    const shell::Version v = shell::ProgramVersion();
    return QStringLiteral("%1.%2.%3").arg(v.Major).arg(v.Minor).arg(v.Revision);
}

// The folder is joined as it stands, so it must end with a separator. March 2025 gives
// "Log_VolyIO32025.TXT", December 2025 "Log_VolyIO122025.TXT".
QString NomLogEchange(const QString& dossierJob, const QDate& date) {
    return dossierJob + QStringLiteral("Log_VolyIO") + QString::number(date.month()) +
           QString::number(date.year()).rightJustified(4, QLatin1Char('0')) + QStringLiteral(".TXT");
}

Issue Demarrage(Session& s, const QString& dossierPgm, const QDateTime& maintenant) {
    DossierPgm = ModFonction::AjouteBackslash(dossierPgm);
    ModDefRegistre::DefRegistre(false);
    ModDefRegistre::LitDossierJob(Aucun);
    s.DossierDocuments = valeurProgramme(QStringLiteral("DossierDocuments"), Aucun);
    if (!ModDefRegistre::Parametre()) {
        Message(ModDefRegistre::TexteNonParametre(QStringLiteral("Volyra_IO")));
        return Issue::NonParametre;
    }
    // Settings that cannot be read were told as such: no folder or INI of the program's own is
    // taken in their place.
    if (ModAvisReglages::NonLus()) {
        Message(ModAvisReglages::TexteNonLus(QStringLiteral("Volyra_IO")));
        return Issue::NonParametre;
    }
    // The INI reads below pass neither section nor file, so SectionIni and FichierIni are set
    // before the first of them.
    SectionIni = QStringLiteral("VOLYRA");
    if (MonDossierJob == Aucun) {
        // No job folder: the INI of the program folder, and the documents beside its database.
        FichierIni = DossierPgm + QStringLiteral("Volyra.INI");
        // Without an INI in the program folder, the documents folder keeps the value read from the
        // registry.
        if (ModFonction::FichierExiste(FichierIni))
            s.DossierDocuments =
                ModFonction::ExtraireChemin(APIINI::GetINIString(QStringLiteral("Fichier"), Aucun));
        MonDossierJob = DossierPgm;
    } else {
        FichierIni = MonDossierJob + QStringLiteral("Volyra.INI");
    }
    if (!ModFonction::DossierExiste(MonDossierJob)) {
        Message(raisonParametrage(QStringLiteral("DossierJob")));
        MonDossierJob = DossierPgm;
    }
    // Tested after the INI branch, so a folder derived from the database path is checked too. A
    // missing folder is told and replaced, and the start goes on.
    if (!ModFonction::DossierExiste(s.DossierDocuments)) {
        Message(raisonParametrage(QStringLiteral("DossierDocuments")));
        s.DossierDocuments = DossierPgm;
    }
    MonDossierVoly = s.DossierDocuments;
    // Named after the folder checks, since the log goes into whichever job folder was retained.
    NomFichierLog = NomLogEchange(MonDossierJob, maintenant.date());
    ModGestionErr::OuvreLog(true);
    ModGestionErr::EcritLog(QStringLiteral("Ouverture Volyra_IO V") + TexteVersion());
    ModGestionErr::EcritLog(QStringLiteral("RegVoly=") + CleRegistre);
    s.NomBase = APIINI::GetINIString(QStringLiteral("Fichier"), Aucun);
    if (!ouvreBase(s)) return Issue::BaseInaccessible;
    // The default path uses the documents folder after its possible replacement above.
    s.FichierXml = APIINI::GetINIString(QStringLiteral("XMLFile"),
                                        s.DossierDocuments + QStringLiteral("Inscription.XML"));
    // Only the exact text "1" turns the detailed log on; a missing value counts as "0".
    s.LogDetail = valeurProgramme(CleLogDetail, QStringLiteral("0")) == QLatin1String("1");
    s.MailPresent = ModPostRunner2::InitPgmMail(true);
    return Issue::Demarre;
}

void SauveLogDetail(bool coche) {
    BaseDeRegistre::EcritRegistreTexte(HKEY_CURRENT_USER, CleRegistre, CleLogDetail,
                                       coche ? QStringLiteral("1") : QStringLiteral("0"));
}

bool SauveFichierXml(const QString& chemin) {
    return APIINI::WriteINIString(QStringLiteral("VOLYRA"), QStringLiteral("XMLFile"), chemin, FichierIni);
}

} // namespace VolyraIO
