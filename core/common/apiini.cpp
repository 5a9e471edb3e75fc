#include "core/common/apiini.h"

#include "core/common/gestionerr.h"
#include "core/common/globals.h"
#include "platform/profile/profile.h"

namespace APIINI {

QString GetINIString(const QString& key, const QString& defaut) {
    QString value;
    const bool done = ModGestionErr::Etapes(
        QStringLiteral("GetINIString$"),
        {[&] { value = profile::GetPrivateProfileString(SectionIni, key, defaut, 2048, FichierIni); }},
        ModGestionErr::DemandeBoite(QStringLiteral("GetINIString$"),
                                    QStringLiteral("GetINIString$ Erreur N° ")));
    return done ? value : QString();
}

void WriteINIString(const QString& section, const QString& key, const QString& value, const QString& file) {
    ModGestionErr::Etapes(QStringLiteral("WriteINIString"),
                          {[&] { profile::WritePrivateProfileString(section, key, value, file); }},
                          ModGestionErr::DemandeBoite(QStringLiteral("WriteINIString"),
                                                      QStringLiteral("WriteINIString Erreur N° ")));
}

} // namespace APIINI
