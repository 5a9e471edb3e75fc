#include "choixbase.h"

#include "apiini.h"
#include "baseregistre.h"
#include "etat.h"
#include "fonction.h"
#include "gestionerr.h"
#include "globals.h"
#include "shell.h"

#include <QDir>
#include <QFile>

namespace VolyraMain {

using namespace ModVOLYRA;

QString NomBaseDefaut() {
    const shell::Version v = shell::ProgramVersion();
    return QStringLiteral("Volyra_Version_") + QString::number(v.Major) + QLatin1Char('_') +
           QString::number(v.Minor) + QStringLiteral("0.Mdb");
}

namespace {

QString PremierPassage() {
    ModGestionErr::EcritLog(QStringLiteral("Fichier = 'AUCUN' 1er Passage"));
    const QString nom = NomBaseDefaut();
    if (ModFonction::DossierExiste(MesDocumentsPerso)) {
        if (MonDossierVoly == QLatin1String("AUCUN"))
            MonDossierVoly = MesDocumentsPerso + QStringLiteral("Volyra/");
        if (!ModFonction::DossierExiste(MonDossierVoly)) {
            ModGestionErr::EcritLog(QStringLiteral("Création dossier ") + MonDossierVoly);
            QDir().mkdir(MonDossierVoly);
        }
    }
    const QString cible = MonDossierVoly + nom;
    const QString livree = DossierPgm + nom;
    if (!ModFonction::FichierExiste(cible) && ModFonction::FichierExiste(livree)) {
        // The shipped file stays in the program folder for the next installation.
        ModGestionErr::EcritLog(QStringLiteral("Copie base de donnée vers ") + MonDossierVoly);
        QFile::copy(livree, cible);
        QFile::setPermissions(cible, QFile::permissions(cible) | QFileDevice::WriteOwner);
    }
    ModGestionErr::EcritLog(QStringLiteral("Ecriture nom du dossier dans Base de Registre = ") +
                            MonDossierVoly);
    BaseDeRegistre::EcritRegistreTexte(HKEY_CURRENT_USER, CleRegistre, QStringLiteral("DossierDocuments"),
                                       MonDossierVoly);
    if (!ModFonction::FichierExiste(cible)) return QString();
    APIINI::WriteINIString(SectionIni, QStringLiteral("Fichier"), cible, FichierIni);
    return cible;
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
    return NomBase;
}

} // namespace VolyraMain
