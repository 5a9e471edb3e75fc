#include "tools/schemalift/journal.h"

#include <QTime>

namespace schemalift {

QString NomFichierJournal(const QDateTime& moment) {
    // Two digits each: unpadded, 1:23:45 and 12:3:45 would give the same name.
    return QStringLiteral("Log_SchemaLift") + moment.toString(QStringLiteral("yyyyMMdd_HHmmss")) +
           QStringLiteral(".TXT");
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
    // A log of that name (two runs in one second) is never emptied: this one takes the next
    // free name, "…_2.TXT", "…_3.TXT".
    const qsizetype point = chemin.lastIndexOf(QLatin1Char('.'));
    const QString tete = point > 0 ? chemin.left(point) : chemin,
                  fin = point > 0 ? chemin.mid(point) : QString();
    for (int n = 1; n <= 99; ++n) {
        fichier_.setFileName(n == 1 ? chemin : tete + QStringLiteral("_%1").arg(n) + fin);
        if (fichier_.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return true;
        if (!fichier_.exists()) break; // refused for another reason than the name being taken
    }
    if (erreur)
        *erreur = QStringLiteral("Impossible de créer le fichier journal %1 : %2")
                      .arg(fichier_.fileName(), fichier_.errorString());
    return false;
}

void Journal::FermeFichier() {
    if (fichier_.isOpen()) fichier_.close();
}

void Journal::Bip() {
    if (bip) bip();
}

} // namespace schemalift
