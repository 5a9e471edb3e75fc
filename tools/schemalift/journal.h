#pragma once
// The upgrade log: every line is the time, " - " and the text; it goes to the list of actions
// (through the window's hook) and, while a run or a check holds it open, to the log file.
#include <QDateTime>
#include <QFile>
#include <QString>
#include <QStringList>
#include <functional>

namespace schemalift {

// "Log_SchemaLift" + yyyymmdd_hhmmss + ".TXT".
QString NomFichierJournal(const QDateTime& moment);

class Journal {
public:
    // Writes one line; the window's hook shows it and lets the windows repaint.
    void Message(const QString& texte);
    // The last line written.
    const QString& Msg() const { return msg_; }
    // Every line since the last Efface.
    const QStringList& Lignes() const { return lignes_; }
    void Efface() { lignes_.clear(); }

    // Creates the log file, under the next free name ("…_2.TXT") when one of that name exists:
    // an existing log is never emptied. False with a French text when it cannot be written.
    bool OuvreFichier(const QString& chemin, QString* erreur = nullptr);
    void FermeFichier();
    bool FichierOuvert() const { return fichier_.isOpen(); }
    QString CheminFichier() const { return fichier_.fileName(); }

    void Bip();

    std::function<void(const QString& ligne)> affiche; // list and status bar of the window
    std::function<void()> bip;                         // the system beep
    std::function<QString()> heure;                    // the time of a line (tests fix it)

private:
    QString msg_;
    QStringList lignes_;
    QFile fichier_;
};

} // namespace schemalift
