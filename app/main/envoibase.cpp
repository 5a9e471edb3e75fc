/*
 * Prepares the mail that carries the show database: a text describing the installation, a Zip of
 * the database, and the order given to the mail program. ArchiveBase has to succeed before
 * CommandeEnvoi, which attaches the archive by its name without checking that it is there. The two
 * share only the global NomBase, from which each builds the archive's path, so it must not change
 * between the calls.
 */
#include "app/main/envoibase.h"

#include "core/app/etat.h"
#include "core/app/systeme.h"
#include "core/common/apiini.h"
#include "core/common/fonction.h"
#include "core/common/gestionerr.h"
#include "core/common/globals.h"
#include "core/common/postrunner.h"
#include "libs/squeezer/zipcls.h"
#include "platform/dao/dao.h"
#include "platform/shell/shell.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace ModVOLYRA;

namespace VolyraMain {

QString InfoBase() {
    const shell::Version v = shell::ProgramVersion();
    // Run before InfoVersionOS is read below; three zeros there are shown as "Pas d'info".
    BasVersionOS::TestVersionOS();
    const auto& os = BasVersionOS::InfoVersionOS;
    const QString versionOS = os.Major == 0 && os.Minor == 0 && os.Build == 0
                                  ? QStringLiteral("Pas d'info")
                                  : QStringLiteral("%1.%2.%3 - %4")
                                        .arg(os.Major)
                                        .arg(os.Minor)
                                        .arg(os.Build)
                                        .arg(shell::ProductName());
    QString dossier = DossierPgm;
    // Drops the final slash for display, "/opt/volyra/" becoming "/opt/volyra", but leaves a lone
    // "/" whole.
    if (dossier.size() > 1 && dossier.endsWith(QLatin1Char('/'))) dossier.chop(1);
    return QStringList{QStringLiteral("Envoi de la base ") + NomBase,
                       QStringLiteral("pour l'association ") + NomAssociation,
                       QStringLiteral("Version Volyra V%1.%2.%3").arg(v.Major).arg(v.Minor).arg(v.Revision),
                       QStringLiteral("Version OS : ") + versionOS,
                       QStringLiteral("Dossier = ") + dossier,
                       QStringLiteral("MonDossierJob = ") + MonDossierJob,
                       QStringLiteral("MonDossierVoly = ") + MonDossierVoly,
                       QStringLiteral("MesDocumentsPerso = ") + MesDocumentsPerso,
                       QStringLiteral("MesDocumentsPublic = ") + MesDocumentsPublic}
        .join(QStringLiteral("\r\n"));
}

QString AdresseSupport() {
    // Trimmed so that a value made only of spaces counts as unset.
    return APIINI::GetINIString(QStringLiteral("MailSupport"), QString()).trimmed();
}

bool ArchiveBase(QString& erreur) {
    const QString archive = NomBase + QStringLiteral(".Zip");
    if (QFile::exists(archive)) {
        ModGestionErr::EcritLog(QStringLiteral("Supprime fichier Zip Existant"));
        if (!QFile::remove(archive)) {
            erreur = QStringLiteral("Impossible de supprimer ") + archive;
            return false;
        }
    }
    ModGestionErr::EcritLog(QStringLiteral("ZIP fichier"));
    Squeezer::ZIPcls zip;
    // Copies the Zip object's last message to the caller and the log, then yields false; it is
    // meant to be returned straight after the call that failed.
    const auto echec = [&zip, &erreur] {
        erreur = zip.MsgErreur;
        ModGestionErr::EcritLog(erreur);
        return false;
    };
    if (!zip.LoadZip()) return echec();
    // The stations may go on writing while the show is packed: the archive holds one moment of it,
    // copied through the engine, under the show's own name.
    QTemporaryDir dossier;
    // The entry is added without its path, so the copy's file name is what the recipient sees. The
    // folder and the copy vanish when `dossier` goes out of scope, which is after CrtZip has run.
    const QString copie = dossier.path() + QLatin1Char('/') + QFileInfo(NomBase).fileName();
    try {
        // Thrown as a dao::Error so that an unusable temporary folder takes the same exit as a
        // failed copy, with a log line and a message.
        if (!dossier.isValid()) throw dao::Error(3044, dao::ErrorText(3044, {dossier.path()}));
        dao::Database db = dao::DBEngine::OpenDatabase(NomBase, false, true);
        dao::CopyShow(db, copie);
        db.Close();
    } catch (const dao::Error& e) {
        ModGestionErr::EcritLog(QStringLiteral("Copie de la base pour le Zip : %1 %2 %3")
                                    .arg(e.Number())
                                    .arg(e.Description(), e.Technique()));
        erreur = QStringLiteral("La base n'a pas pu être copiée pour l'envoi : ") + e.Description();
        return false;
    }
    if (!zip.AddFile(copie, Squeezer::WithoutPath, false)) return echec();
    // The log is optional: if it is missing or cannot be added, the archive is still made, unlike
    // a failure on the database.
    if (ModFonction::FichierExiste(NomFichierLog) && zip.AddFile(NomFichierLog, Squeezer::WithoutPath, false))
        ModGestionErr::EcritLog(QStringLiteral("Ajout fichier Log au Zip ") + NomFichierLog);
    if (!zip.CrtZip(archive, true)) return echec();
    return true;
}

bool CommandeEnvoi(const QString& expediteur, const QString& destinataire) {
    // The attachment name must stay the same expression as in ArchiveBase.
    ModPostRunner2::AjouteMail(expediteur, destinataire, QStringLiteral("Envoi base de : ") + NomAssociation,
                               InfoBase(), 0, NomBase + QStringLiteral(".Zip"), QString(), false, false,
                               true);
    // Set before the call below, which takes no argument for it.
    ModPostRunner2::SansAttente = -1;
    return ModPostRunner2::CallPostRunner();
}

} // namespace VolyraMain
