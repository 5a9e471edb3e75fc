#include "libs/strongbox/modstrongboxstore.h"

#include "libs/strongbox/strongboxstore.h"
#include "platform/crypto/passrecord.h"
#include "platform/error/runerror.h"
#include "platform/ui/dialogs.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

namespace ModStrongboxStore {

thread_local QString ClefEnCours;
thread_local std::unique_ptr<clsCryptoFilterBox> Filtre;

namespace {

// Appends one line; a log that cannot be opened is told in a box, and the line is lost.
void EcritLog(const QString& texte) {
    const QString chemin = StrongboxStore::NomFichierLog();
    QFile f(chemin);
    // The temporary folder is shared: a link planted under the log's name is not followed.
    const bool lien = QFileInfo(chemin).isSymLink();
    if (lien || !f.open(QIODevice::WriteOnly | QIODevice::Append)) {
        const int numero = f.error() == QFileDevice::PermissionsError ? runerror::PermissionDenied
                                                                      : runerror::PathFileAccess;
        ui::dialogs().MsgBox(QStringLiteral("Erreur N° %1\r\n%2\r\nFileEspion=%3\r\nNum_File_Log=0")
                                 .arg(numero)
                                 .arg(runerror::Text(numero), chemin),
                             ui::vbCritical, QStringLiteral("Ouverture_fichier_Log"));
        return;
    }
    const QDateTime maintenant = QDateTime::currentDateTime();
    const QString ligne = QLocale::system().toString(maintenant.date(), QLocale::ShortFormat) +
                          QStringLiteral(" - ") + maintenant.time().toString(QStringLiteral("HH:mm:ss")) +
                          QStringLiteral(" - ") + texte + QStringLiteral("\r\n");
    f.write(ligne.toUtf8());
}

} // namespace

void EcritLogErreur(long number, const QString& description, const QString& name, const QString& detail) {
    try {
        EcritLog(name + QStringLiteral(" Erreur : ") + QString::number(number) + QLatin1Char(' ') +
                 description + QLatin1Char(' ') + detail);
    } catch (...) {
        // The log never stops the store.
    }
}

void NouveauFiltre() {
    Filtre = std::make_unique<clsCryptoFilterBox>();
    Filtre->OnEncryptFailure = [](int number, const QString& description, const QString& name,
                                  const QString& msgError) {
        EcritLogErreur(number, description, name, msgError);
    };
}

bool SaveMot(const QString& motPasse, uint32_t root, const QString& key, const QString& name) {
    QString phase = QStringLiteral("Phase 1");
    try {
        const QString record = RecordMP::Construit(motPasse, QDate::currentDate());
        // The reader refuses such a record (a changed length reads the same): storing it would
        // report success for a password that never comes back.
        if (RecordMP::DebordeSurRemplissage(record)) {
            EcritLogErreur(runerror::BadCall,
                           QStringLiteral("Mot de passe refusé : son dernier caractère ne peut pas être "
                                          "distingué du remplissage, choisissez-en un autre"),
                           QStringLiteral("SaveMot"), phase);
            return false;
        }
        const QString texte = RecordMP::Encode(*Filtre, ClefEnCours, record, &phase);
        if (const long rc = RecordMP::EcritValeur(root, key, name, texte); rc != 0) {
            // A refused write is told, not passed over.
            EcritLogErreur(rc, RecordMP::TexteStatut(rc),
                           texte.startsWith(QLatin1Char('Y')) ? QStringLiteral("WriteBinaryTest")
                                                              : QStringLiteral("WriteBinary"),
                           phase);
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        EcritLogErreur(RunError::NumberOf(e), RunError::DescriptionOf(e), QStringLiteral("SaveMot"), phase);
        return false;
    }
}

QString LitMotPasse(uint32_t root, const QString& key, const QString& name) {
    // Read whole: trimming blanks would cut a cipher byte that happens to be one.
    const QString valeur = RecordMP::LitValeur(root, key, name);
    if (valeur.size() <= 8) return QString();
    const QString record = RecordMP::Decode(*Filtre, ClefEnCours, valeur);
    // A password that runs into the filler is the mark of a length field made larger.
    if (RecordMP::DebordeSurRemplissage(record)) return QString();
    return RecordMP::MotPasse(record).value_or(QString());
}

} // namespace ModStrongboxStore
