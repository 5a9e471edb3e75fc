#pragma once
// Another account of a folder that every station's account may write (a show's or job folder
// shared by stations of several accounts), for the tests of what such an account can put there.
// `DossierPartage` is that folder: 0777 without the sticky bit, so that another account may remove
// or replace any name in it. `AutreCompte` is that account at work, a process of its own under
// another uid (`setpriv`): it puts a link to a file of the user in place of every temporary file
// made beside a file of the folder (the database layer's working copy, a document's), as fast as
// it can, until it is stopped. Needs root (the
// tests run as root in CI) and setpriv; `PourquoiPas()` says why not when they are missing.
// The test target defines PLANTEUR, the path of `volyra_planteur` (tests/planteur.cpp).
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

class DossierPartage {
public:
    // Under the system's own temporary folder, which every account may pass through (a test's
    // TMPDIR is inside its private home).
    DossierPartage() : dir_(QStringLiteral("/tmp/volyra-partage-XXXXXX")) {
        ::chmod(QFile::encodeName(dir_.path()).constData(), 0777);
    }
    // With its final "/".
    QString Chemin() const { return dir_.path() + QLatin1Char('/'); }

private:
    QTemporaryDir dir_;
};

class AutreCompte {
public:
    static constexpr int Uid = 4242;

    // Empty when another account can be played here.
    static QString PourquoiPas() {
        if (::geteuid() != 0) return QStringLiteral("another account needs root");
        if (Setpriv().isEmpty()) return QStringLiteral("setpriv is missing");
        return QString();
    }

    // Starts putting links to `cible` at the temporary files made beside the file `nom` of
    // `dossier`: "<nom>.<mark><fin>", a leading dot allowed, the mark without a dot (the database
    // layer's working copy "Show.mdb.volyra-1a2b3c4d.tmp", a document's "liste.xlsx.Ab12Cd").
    // `Actif()` says whether it began.
    AutreCompte(const QString& dossier, const QString& nom, const QString& fin, const QString& cible) {
        const QString id = QString::number(Uid);
        process_.start(Setpriv(), {QStringLiteral("--reuid=") + id, QStringLiteral("--regid=") + id,
                                   QStringLiteral("--clear-groups"), QStringLiteral(PLANTEUR), dossier, nom,
                                   fin, cible});
        actif_ = process_.waitForReadyRead(10000) && process_.readLine().startsWith("pret");
    }
    ~AutreCompte() { Arrete(); }
    AutreCompte(const AutreCompte&) = delete;
    AutreCompte& operator=(const AutreCompte&) = delete;

    // Whether `texte`, a failure told while this account was at work, says what it did: the
    // temporary file replaced by another, or that file found held (3356) under the temporary's
    // name as the layer takes it for its own.
    static bool Dit(const QString& texte) {
        return texte.contains(QStringLiteral("remplacé par un autre")) ||
               (texte.contains(QStringLiteral("3356")) && texte.contains(QStringLiteral(".volyra-")));
    }

    bool Actif() const { return actif_; }
    QString Erreurs() { return QString::fromLocal8Bit(process_.readAllStandardError()); }

    // Stops it; how many links it put.
    long Arrete() {
        if (process_.state() != QProcess::NotRunning) {
            process_.terminate();
            process_.waitForFinished(10000);
            const QByteArray sortie = process_.readAllStandardOutput();
            const qsizetype at = sortie.lastIndexOf("liens ");
            liens_ = at < 0 ? 0 : sortie.mid(at + 6).trimmed().toLong();
        }
        return liens_;
    }

private:
    static QString Setpriv() {
        return QStandardPaths::findExecutable(QStringLiteral("setpriv"),
                                              {QStringLiteral("/usr/bin"), QStringLiteral("/bin"),
                                               QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    }

    QProcess process_;
    bool actif_ = false;
    long liens_ = 0;
};
