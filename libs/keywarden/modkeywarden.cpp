/*
 * Builds the strings under which a base is opened and its password is kept for the day, and reads
 * or writes that record. LitJour and MemoriseJour work in opposite directions with the same Filtre
 * and Phrase(), so a changed phrase makes older records unreadable. NomValeur must be set before
 * MemoriseJour, which writes under it.
 */
#include "libs/keywarden/modkeywarden.h"

#include "core/common/baseregistre.h"
#include "platform/crypto/ansi.h"
#include "platform/crypto/passrecord.h"

#include <QDate>
#include <QFileInfo>

namespace ModKeyWarden {

thread_local QString NomBaseEnCours;
thread_local QString NomValeur;
thread_local QString MotPasseLu;
thread_local bool Valide = false;
thread_local std::unique_ptr<clsCryptoFilterBox> Filtre;

QString Connexion(const QString& motPasse) {
    return QStringLiteral("MS Access; pwd=") + motPasse;
}

QString Phrase() {
    return BaseDeRegistre::LitRegistre(HKEY_CURRENT_USER, CleComposant, ValeurPhrase, PhraseParDefaut);
}

QString ExtraireNomFile(const QString& path) {
    return QFileInfo(path).fileName();
}

QString NomValeurPour(const QString& clef, const QString& nomBase) {
    const QString prefixe =
        clef.isEmpty() ? QStringLiteral("RQFrench") + QStringLiteral("PrjKeyWarden") : clef;
    // The canonical path resolves links and relative parts, so one base reached by two paths keeps
    // one record. It is empty for a file that does not exist; the absolute path then serves.
    const QFileInfo info(nomBase);
    const QString complet = info.canonicalFilePath();
    return prefixe + (complet.isEmpty() ? info.absoluteFilePath() : complet);
}

std::optional<QString> LitJour(const QString& valeur) {
    if (!Filtre) Filtre = std::make_unique<clsCryptoFilterBox>();
    return RecordMP::MotPasse(RecordMP::Decode(*Filtre, Phrase(), valeur), QDate::currentDate());
}

void MemoriseJour(const QString& motPasse) {
    const QString record = RecordMP::Construit(motPasse, QDate::currentDate());
    // Returning here leaves an earlier record under NomValeur as it was.
    if (!ansi::IsRepresentable(motPasse)) return;
    if (!Filtre) Filtre = std::make_unique<clsCryptoFilterBox>();
    RecordMP::EcritValeur(registry::HKEY_CURRENT_USER, CleJour, NomValeur,
                          RecordMP::Encode(*Filtre, Phrase(), record));
}

dao::Database OuvreBase(const QString& path, bool exclusive, const QString& motPasse) {
    return dao::DBEngine::OpenDatabase(path, exclusive, false, Connexion(motPasse));
}

} // namespace ModKeyWarden
