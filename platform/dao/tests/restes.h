#pragma once
// What killed runs leave, for the start-up clean-up tests of the programs: a station killed while
// it builds databases in a folder, and a station that keeps a temporary file of its own open, as
// a live program writing it does. `station` is the dao_station program.
#include "platform/dao/dao.h"

#include <QDir>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QThread>

namespace restes {

// The database layer's temporary files in `folder`.
inline QStringList Temporaires(const QString& folder) {
    return QDir(folder).entryList({QStringLiteral("*.volyra-*")}, QDir::Files | QDir::Hidden, QDir::Name);
}

// Kills a station building databases in `folder` until it has left temporary files there.
inline bool TueUnCreateur(const QString& station, const QString& folder) {
    for (int essai = 0; essai < 20 && Temporaires(folder).isEmpty(); ++essai) {
        QProcess p;
        p.start(station, {QStringLiteral("create"), QDir(folder).filePath(QStringLiteral("tue.db")),
                          QStringLiteral("3000")});
        if (!p.waitForStarted(5000)) return false;
        QThread::msleep(100 + 40 * essai);
        p.kill();
        p.waitForFinished(5000);
    }
    return !Temporaires(folder).isEmpty();
}

// A temporary database in `folder` that another station holds open for the life of the object.
class Vivant {
public:
    Vivant(const QString& station, const QString& folder)
        : chemin_(dao::TempFileBeside(QDir(folder).filePath(QStringLiteral("vivant.db")))) {
        dao::DBEngine::CreateDatabase(chemin_).Close();
        p_.start(station, {QStringLiteral("hold"), chemin_, QStringLiteral("shared")});
        while (p_.state() != QProcess::NotRunning && !p_.canReadLine()) p_.waitForReadyRead(10000);
        ouvert_ = p_.readLine().trimmed() == "ouvert";
    }
    ~Vivant() {
        p_.write("fin\n");
        p_.closeWriteChannel();
        if (!p_.waitForFinished(10000)) p_.kill();
    }
    bool Ouvert() const { return ouvert_; }
    const QString& Chemin() const { return chemin_; }
    Vivant(const Vivant&) = delete;
    Vivant& operator=(const Vivant&) = delete;

private:
    QString chemin_;
    QProcess p_;
    bool ouvert_ = false;
};

} // namespace restes
