#include "core/common/apiini.h"

#include "core/common/avisreglages.h"
#include "core/common/gestionerr.h"
#include "core/common/globals.h"
#include "platform/profile/profile.h"

namespace APIINI {

namespace {
// What stands under the file's name and is no settings file, told once: its settings read as their
// defaults and no write can keep them. True when told so (or before).
bool AvisSiInutilise(const QString& file) {
    const QString pourquoi = profile::LastReadRefusal();
    if (pourquoi.isEmpty()) return false;
    ModAvisReglages::Dit(file,
                         QStringLiteral("Le fichier de paramètres %1 n'est pas utilisé : %2.\n"
                                        "Ses paramètres sont pris à leurs valeurs par défaut, et ceux qui "
                                        "seront changés pendant cette session ne seront pas conservés ; il "
                                        "est laissé tel quel.")
                             .arg(file, pourquoi),
                         true);
    return true;
}
} // namespace

QString GetINIString(const QString& key, const QString& defaut) {
    QString value;
    const bool done = ModGestionErr::Etapes(
        QStringLiteral("GetINIString$"), {[&] {
            value = profile::GetPrivateProfileString(SectionIni, key, defaut, 2048, FichierIni);
            AvisSiInutilise(FichierIni);
        }},
        ModGestionErr::DemandeBoite(QStringLiteral("GetINIString$"),
                                    QStringLiteral("GetINIString$ Erreur N° ")));
    return done ? value : QString();
}

namespace {
// True when the file already gives `value` for the key: a write would only rewrite the file and
// wait for its sync. A line break can be no value, so it tells a missing key; the room of one
// character more tells a longer value.
bool Inchange(const QString& section, const QString& key, const QString& value, const QString& file) {
    const QString absente = QStringLiteral("\n");
    const QString lue = profile::GetPrivateProfileString(section, key, absente, int(value.size()) + 2, file);
    return lue != absente && lue == value;
}
} // namespace

bool WriteINIString(const QString& section, const QString& key, const QString& value, const QString& file) {
    // A refused write (read-only file, missing folder, full disk) goes to the box as an error, so
    // that the user can retry it and no setting is lost unseen.
    bool ecrit = false;
    ModGestionErr::Etapes(
        QStringLiteral("WriteINIString"), {[&] {
            if (!value.isNull() && Inchange(section, key, value, file)) {
                ecrit = true;
                return;
            }
            QString pourquoi;
            ecrit = profile::WritePrivateProfileString(section, key, value, file, &pourquoi);
            // A file that is no settings file is told once, as at a read, not at every write.
            if (!ecrit && !AvisSiInutilise(file))
                throw ModGestionErr::Erreur(
                    75, QStringLiteral("Impossible d'écrire la clé %1 dans le fichier %2 : %3")
                            .arg(key, file, pourquoi));
        }},
        ModGestionErr::DemandeBoite(QStringLiteral("WriteINIString"),
                                    QStringLiteral("WriteINIString Erreur N° ")));
    return ecrit;
}

} // namespace APIINI
