#include "core/common/defregistre.h"

#include "core/common/baseregistre.h"
#include "core/common/fonction.h"
#include "core/common/globals.h"
#include "platform/shell/shell.h"

#include <QStandardPaths>

namespace ModDefRegistre {

namespace {
const QString kCleVolyra4 = QStringLiteral("SOFTWARE\\Volyra4");
}

void DefRegistre(bool copie) {
    const shell::Version v = shell::ProgramVersion();
    CleRegistre = QStringLiteral("SOFTWARE\\Volyra%1.%2").arg(v.Major).arg(v.Minor);
    if (!copie) {
        if (BaseDeRegistre::LitRegistre(HKEY_CURRENT_USER, CleRegistre, QStringLiteral("Parametrage"),
                                        QStringLiteral("AUCUN")) == QLatin1String("AUCUN"))
            CleRegistre = QStringLiteral("SOFTWARE\\Volyra%1").arg(v.Major);
        return;
    }
    for (const char* name : {"DossierDocuments", "DossierJob", "Parametrage", "TailleTitre", "Brevan"})
        CopieValeur(kCleVolyra4, CleRegistre, QString::fromLatin1(name));
}

void CopieValeur(const QString& ancienneCle, const QString& nouvelleCle, const QString& valeur) {
    const QString v =
        BaseDeRegistre::LitRegistre(HKEY_CURRENT_USER, ancienneCle, valeur, QStringLiteral("AUCUN"));
    if (v != QLatin1String("AUCUN"))
        BaseDeRegistre::EcritRegistreTexte(HKEY_CURRENT_USER, nouvelleCle, valeur, v);
}

void LitDossierJob(const QString& defaut) {
    MonDossierJob = BaseDeRegistre::LitRegistre(HKEY_CURRENT_USER, CleRegistre, QStringLiteral("DossierJob"),
                                                QStringLiteral("AUCUN"));
    if (MonDossierJob == QLatin1String("AUCUN")) {
        CleRegistre = kCleVolyra4;
        MonDossierJob =
            BaseDeRegistre::LitRegistre(HKEY_CURRENT_USER, CleRegistre, QStringLiteral("DossierJob"), defaut);
    }
}

QString DossierDocuments() {
    const shell::Version v = shell::ProgramVersion();
    QStringList cles;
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

} // namespace ModDefRegistre
