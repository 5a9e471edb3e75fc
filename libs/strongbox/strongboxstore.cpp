/*
 * Passes each save or read to ModStrongboxStore, after placing this object's key text and a new
 * filter in that module's per-thread state.
 */
#include "libs/strongbox/strongboxstore.h"

#include "core/common/gestionerr.h"
#include "libs/strongbox/modstrongboxstore.h"
#include "platform/error/runerror.h"

#include <QDir>
#include <QProcessEnvironment>

namespace StrongboxStore {

QString NomFichierLog() {
    QString dossier = qEnvironmentVariable("TEMP");
    if (dossier.isEmpty()) dossier = QDir::tempPath();
    return QDir(dossier).filePath(QStringLiteral("LogStrongboxStore.Txt"));
}

bool clsStrongboxStore::SaveMP(const QString& MotPasse, uint32_t Registre, const QString& Section,
                               const QString& ClefRegistre) {
    // SaveMot dereferences Filtre and enciphers with ClefEnCours, so both are set before it; they
    // could otherwise still be those of another object's call.
    ModStrongboxStore::ClefEnCours = ClefCryptage;
    ModStrongboxStore::NouveauFiltre();
    return ModStrongboxStore::SaveMot(MotPasse, Registre, Section, ClefRegistre);
}

QString clsStrongboxStore::ReadMP(uint32_t Registre, const QString& Section, const QString& ClefRegistre) {
    const QString titre = QStringLiteral("clsStrongboxStore.ReadMP");
    // Stays empty when the read step raises before assigning it, so an aborted read returns an
    // empty text.
    QString resultat;
    ModGestionErr::Etapes(
        titre,
        {[this] { ModStrongboxStore::ClefEnCours = ClefCryptage; },
         [] { ModStrongboxStore::NouveauFiltre(); },
         [&] { resultat = ModStrongboxStore::LitMotPasse(Registre, Section, ClefRegistre); }},
        ModGestionErr::DemandeBoite(titre, QString()));
    return resultat;
}

} // namespace StrongboxStore
