#include "tools/schemalift/journal.h"

#include <QTime>

namespace schemalift {

QString NomFichierJournal(const QDateTime& moment) {
    const QTime t = moment.time();
    return QStringLiteral("Log_SchemaLift") + moment.date().toString(QStringLiteral("yyyyMMdd")) +
           QLatin1Char('_') + QString::number(t.hour()) + QString::number(t.minute()) +
           QString::number(t.second()) + QStringLiteral(".TXT");
}

void Journal::Message(const QString& texte) {
    const QString h = heure ? heure() : QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
    msg_ = h + QStringLiteral(" - ") + texte;
    lignes_ << msg_;
    if (fichier_.isOpen()) {
        fichier_.write(msg_.toUtf8() + "\r\n");
        fichier_.flush();
    }
    if (affiche) affiche(msg_);
}

bool Journal::OuvreFichier(const QString& chemin, QString* erreur) {
    FermeFichier();
    fichier_.setFileName(chemin);
    if (fichier_.open(QIODevice::WriteOnly | QIODevice::Truncate)) return true;
    if (erreur)
        *erreur = QStringLiteral("Impossible de créer le fichier journal %1 : %2")
                      .arg(chemin, fichier_.errorString());
    return false;
}

void Journal::FermeFichier() {
    if (fichier_.isOpen()) fichier_.close();
}

void Journal::Bip() {
    if (bip) bip();
}

} // namespace schemalift
