/*
 * Chooses the registry key and the job folder the programs work with, and keeps them in the
 * globals CleRegistre and MonDossierJob. DefRegistre sets the key; LitDossierJob starts from it
 * and may replace it, so it has to come second, and FichierIniDuJob uses the folder it leaves.
 * Parametre goes through the same choices without changing either global.
 */
#include "core/common/defregistre.h"

#include "core/common/baseregistre.h"
#include "core/common/fonction.h"
#include "core/common/globals.h"
#include "platform/registry/registry.h"
#include "platform/shell/shell.h"

#include <QStandardPaths>

namespace ModDefRegistre {

namespace {
const QString kCleVolyra4 = QStringLiteral("SOFTWARE\\Volyra4");
// Serves as the default of a read, then is compared with the result to detect a missing value; a
// stored "AUCUN" therefore counts as missing too.
const QString kAucun = QStringLiteral("AUCUN");

QString Lit(const QString& cle, const QString& valeur, const QString& defaut) {
    return BaseDeRegistre::LitRegistre(HKEY_CURRENT_USER, cle, valeur, defaut);
}

// The key of DefRegistre(false): the version key when it holds "Parametrage", else the major one.
QString CleDeVersion() {
    // For version 4.2, "SOFTWARE\Volyra4.2" is tried first, then "SOFTWARE\Volyra4" is returned
    // without being checked.
    const shell::Version v = shell::ProgramVersion();
    const QString cle = QStringLiteral("SOFTWARE\\Volyra%1.%2").arg(v.Major).arg(v.Minor);
    if (Lit(cle, QStringLiteral("Parametrage"), kAucun) != kAucun) return cle;
    return QStringLiteral("SOFTWARE\\Volyra%1").arg(v.Major);
}

// The key LitDossierJob settles on from `cle`: "SOFTWARE\Volyra4" when `cle` has no job folder.
QString CleDuDossierJob(const QString& cle) {
    return Lit(cle, QStringLiteral("DossierJob"), kAucun) == kAucun ? kCleVolyra4 : cle;
}
} // namespace

void DefRegistre(bool copie) {
    if (!copie) {
        CleRegistre = CleDeVersion();
        return;
    }
    const shell::Version v = shell::ProgramVersion();
    // With copy, the version key is kept whatever it holds; a value missing from the old key
    // leaves the new one as it was.
    CleRegistre = QStringLiteral("SOFTWARE\\Volyra%1.%2").arg(v.Major).arg(v.Minor);
    for (const char* name : {"DossierDocuments", "DossierJob", "Parametrage", "TailleTitre", "Brevan"})
        CopieValeur(kCleVolyra4, CleRegistre, QString::fromLatin1(name));
}

// The value is written as text whatever its first type: a DWORD 5 arrives as the text "5".
void CopieValeur(const QString& ancienneCle, const QString& nouvelleCle, const QString& valeur) {
    const QString v =
        BaseDeRegistre::LitRegistre(HKEY_CURRENT_USER, ancienneCle, valeur, QStringLiteral("AUCUN"));
    if (v != QLatin1String("AUCUN"))
        BaseDeRegistre::EcritRegistreTexte(HKEY_CURRENT_USER, nouvelleCle, valeur, v);
}

void LitDossierJob(const QString& defaut) {
    // The key is settled before the read, so the caller's default applies only when the fallback
    // key has no folder either.
    CleRegistre = CleDuDossierJob(CleRegistre);
    MonDossierJob = Lit(CleRegistre, QStringLiteral("DossierJob"), defaut);
}

QString DossierDocuments() {
    const shell::Version v = shell::ProgramVersion();
    QStringList cles;
    // Still empty when DefRegistre has not run; the search then begins at the version key. A key
    // that names a folder which does not exist is passed over for the next one.
    if (!CleRegistre.isEmpty()) cles << CleRegistre;
    cles << QStringLiteral("SOFTWARE\\Volyra%1.%2").arg(v.Major).arg(v.Minor) << kCleVolyra4;
    for (const QString& cle : cles) {
        const QString dossier = BaseDeRegistre::LitRegistre(HKEY_CURRENT_USER, cle,
                                                            QStringLiteral("DossierDocuments"), QString());
        if (!dossier.isEmpty() && ModFonction::DossierExiste(dossier))
            return ModFonction::AjouteBackslash(dossier);
    }
    return ModFonction::AjouteBackslash(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

bool Parametre() {
    // A missing value reads as "Non", that is, not set up. This read has to come before the test
    // of the file, since it is what brings the message.
    const QString parametrage =
        Lit(CleDuDossierJob(CleDeVersion()), QStringLiteral("Parametrage"), QStringLiteral("Non"));
    // Settings that cannot be read say nothing of a first start; the read above told the user why.
    if (registry::UserFileDamaged() || !registry::UserFileUnwritable().isEmpty()) return true;
    return parametrage != QLatin1String("Non");
}

QString TexteNonParametre(const QString& programme) {
    return QStringLiteral(
               "Volyra n'est pas encore paramétré pour cet utilisateur : ses dossiers et sa base de "
               "donnée n'ont pas encore été choisis.\n"
               "Lancez d'abord Volyra4 : à son premier démarrage, il les fait choisir. Relancez "
               "ensuite ") +
           programme + QLatin1Char('.');
}

QString FichierIniDuJob(const QString& dossierPgm) {
    // The comparison works when LitDossierJob was given "AUCUN" as its default.
    return (MonDossierJob == kAucun ? ModFonction::AjouteBackslash(dossierPgm)
                                    : ModFonction::AjouteBackslash(MonDossierJob)) +
           QStringLiteral("Volyra.INI");
}

} // namespace ModDefRegistre
