#include "app/main/choixbase.h"

#include "core/app/etat.h"
#include "core/app/fenetre.h"
#include "core/common/apiini.h"
#include "core/common/baseregistre.h"
#include "core/common/fonction.h"
#include "core/common/gestionerr.h"
#include "core/common/globals.h"
#include "platform/dao/dao.h"
#include "platform/shell/shell.h"
#include "platform/ui/dialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace VolyraMain {

using namespace ModVOLYRA;

QString NomBaseDefaut() {
    const shell::Version v = shell::ProgramVersion();
    return QStringLiteral("Volyra_Version_") + QString::number(v.Major) + QLatin1Char('_') +
           QString::number(v.Minor) + QStringLiteral("0.Mdb");
}

namespace {

bool MemeFichier(const QString& a, const QString& b) {
    return QFileInfo(shell::ResolveCase(a)).absoluteFilePath() ==
           QFileInfo(shell::ResolveCase(b)).absoluteFilePath();
}

// The default database goes into the documents folder: moved from the job folder where an
// installation leaves it, else copied from the program folder, whose file stays for the next
// user. A database already in the documents folder under that name is never replaced. False when
// it could not be put there.
bool PlaceBaseDefaut(const QString& nom) {
    const QString cible = MonDossierVoly + nom;
    const QString job = MonDossierJob + nom;
    const QString livree = DossierPgm + nom;
    // A documents folder that fell back to the program folder would open the shipped file itself.
    if (MemeFichier(cible, livree)) return false;
    if (ModFonction::FichierExiste(job)) {
        ModGestionErr::EcritLog(QStringLiteral("Déplacement base de donnée vers ") + MonDossierVoly);
        if (MemeFichier(job, cible)) return true;
        if (ModFonction::FichierExiste(cible)) {
            ModGestionErr::EcritLog(QStringLiteral("Base de donnée déjà présente, non remplacée : ") + cible);
            return true;
        }
        // Held by the engine from the first read to the removal, the copy on the disk before it.
        try {
            dao::CopyOptions options;
            options.removeSource = true;
            dao::CopyShow(job, cible, options);
        } catch (const dao::Error& e) {
            ModGestionErr::EcritLog(QStringLiteral("Déplacement impossible : ") + e.Description());
            return false;
        }
        return true;
    }
    ModGestionErr::EcritLog(QStringLiteral("Fichier n'existe pas, test dans MonDossierVoly=") +
                            MonDossierVoly);
    if (ModFonction::FichierExiste(cible) || !ModFonction::FichierExiste(livree)) return true;
    ModGestionErr::EcritLog(QStringLiteral("Copie base de donnée vers ") + MonDossierVoly);
    // The copy goes through a temporary file: a failed one leaves no part of a database behind.
    return QFile::copy(livree, cible) &&
           QFile::setPermissions(cible, QFile::permissions(cible) | QFileDevice::WriteOwner);
}

// The shipped empty database is never opened where it lies, in the program folder: the user is
// told that the documents folder cannot take it and chooses a database in the open dialog.
void DossierNonInscriptible(const QString& nom) {
    ModGestionErr::EcritLog(QStringLiteral("Base de donnée par défaut non copiée vers ") + MonDossierVoly);
    ModVOLYRA::Message(
        QStringLiteral("Le dossier %1 ne peut pas être écrit : la base de donnée %2 n'a pas pu "
                       "y être copiée.\nChoisissez la base de donnée à ouvrir.")
            .arg(MonDossierVoly, nom),
        ui::vbOKOnly + ui::vbExclamation);
}

QString PremierPassage() {
    ModGestionErr::EcritLog(QStringLiteral("Fichier = 'AUCUN' 1er Passage"));
    const QString nom = NomBaseDefaut();
    QString base = MonDossierJob + nom;
    if (ModFonction::DossierExiste(MesDocumentsPerso)) {
        ModGestionErr::EcritLog(QStringLiteral("Dossier MesDocumentsPerso Existe = ") + MesDocumentsPerso);
        if (MonDossierVoly == QLatin1String("AUCUN"))
            MonDossierVoly = MesDocumentsPerso + QStringLiteral("Volyra/");
        if (!ModFonction::DossierExiste(MonDossierVoly)) {
            ModGestionErr::EcritLog(QStringLiteral("Création dossier ") + MonDossierVoly);
            QDir().mkdir(MonDossierVoly);
        }
        if (!PlaceBaseDefaut(nom)) {
            DossierNonInscriptible(nom);
            return QString();
        }
        base = MonDossierVoly + nom;
        ModGestionErr::EcritLog(QStringLiteral("Ecriture nom du dossier dans Base de Registre = ") +
                                MonDossierVoly);
        BaseDeRegistre::EcritRegistreTexte(HKEY_CURRENT_USER, CleRegistre, QStringLiteral("DossierDocuments"),
                                           MonDossierVoly);
    }
    if (!ModFonction::FichierExiste(base)) return QString();
    if (MemeFichier(base, DossierPgm + nom)) {
        DossierNonInscriptible(nom);
        return QString();
    }
    APIINI::WriteINIString(SectionIni, QStringLiteral("Fichier"), base, FichierIni);
    return base;
}

} // namespace

QString ChoisitBase(const QStringList& arguments) {
    NomBase = APIINI::GetINIString(QStringLiteral("Fichier"), QStringLiteral("AUCUN"));
    FichiersRecents[0] = QStringLiteral("NON");
    FichiersRecents[1] = APIINI::GetINIString(QStringLiteral("Fichier2"), QStringLiteral("NON"));
    FichiersRecents[2] = APIINI::GetINIString(QStringLiteral("Fichier3"), QStringLiteral("NON"));
    const QString ligne = arguments.join(QLatin1Char(' '));
    if (!ligne.isEmpty() && ModFonction::FichierExiste(ligne)) NomBase = ligne;
    if (NomBase == QLatin1String("AUCUN")) NomBase = PremierPassage();
    // A run that ended without a database leaves "NON" (an empty slot): no path, as an empty key.
    if (NomBase == QLatin1String("NON")) NomBase.clear();
    return NomBase;
}

} // namespace VolyraMain
