#pragma once
// Databases of each older version made from their catalogues in a temporary home, a log that
// writes a fixed time, and scripted dialogs.
#include "platform/shell/tests/isolated_home.h"
#include "platform/ui/scripted_dialogs.h"
#include "schema/create.h"
#include "tools/schemalift/anciennes.h"
#include "tools/schemalift/cadre.h"
#include "tools/schemalift/journal.h"
#include "tools/schemalift/steps/etapes.h"

#include <QDir>
#include <QProcess>
#include <gtest/gtest.h>

class LiftTest : public ::testing::Test {
protected:
    IsolatedHome home;
    ui::ScriptedDialogs dialogs;
    schemalift::Journal journal;
    QString dir = home.folder("shows");
    int bips = 0;

    void SetUp() override {
        journal.heure = [] { return QStringLiteral("00:00:00"); };
        journal.bip = [this] { ++bips; };
    }

    // A show database at `version`, made from that version's catalogue.
    QString base(int version, const QString& nom = QStringLiteral("Show.mdb")) {
        const QString path = dir + nom;
        schema::CreateDatabase(path, schemalift::FormeVersion(version)).Close();
        return path;
    }
    static dao::Database ouvre(const QString& path) { return dao::DBEngine::OpenDatabase(path); }
    static void execute(const QString& path, const QString& sql, const QVariantList& params = {}) {
        ouvre(path).Execute(sql, params, dao::dbFailOnError);
    }
    static QVariant valeur(const QString& path, const QString& sql, const QVariantList& params = {}) {
        return ouvre(path).Scalar(sql, params);
    }
    // The rows of a query, fields joined by "|", rows by a blank; Null as "null".
    static QString liste(const QString& path, const QString& sql, const QVariantList& params = {}) {
        dao::Database db = ouvre(path);
        dao::Recordset rs = db.OpenRecordset(sql, dao::dbOpenSnapshot, params);
        QStringList out;
        for (; !rs.Eof(); rs.MoveNext()) {
            QStringList row;
            for (int i = 0; i < rs.FieldCount(); ++i)
                row << (rs.Value(i).isNull() ? QStringLiteral("null") : rs.Value(i).toString());
            out << row.join(QLatin1Char('|'));
        }
        return out.join(QLatin1Char(' '));
    }
    // The log lines without their time.
    QStringList textes() const {
        QStringList out;
        for (const QString& l : journal.Lignes()) out << l.mid(11);
        return out;
    }
    // Runs one step as the run does: in one transaction, kept only when it succeeded.
    bool etape(const QString& path, int version) {
        dao::Database db = ouvre(path);
        schemalift::Cadre c(db, journal, version);
        db.BeginTrans();
        schemalift::ProcedureEtape(version)(c);
        if (!c.Reussi()) {
            db.Rollback();
            return false;
        }
        db.CommitTrans();
        return true;
    }
    // The files of the shows folder, to see that nothing was left behind.
    // (The side files "<database>.lck" and "<database>.queue" stay beside their database by design.)
    QStringList fichiers() const {
        QStringList out = QDir(dir).entryList(QDir::Files, QDir::Name);
        out.removeIf([](const QString& f) {
            return f.endsWith(QLatin1String(".mdb.lck")) || f.endsWith(QLatin1String(".mdb.queue"));
        });
        return out;
    }
    // Another station that holds the database open (shared or exclusive) until `lache`.
    struct Station {
        QProcess process;
        bool ouvert = false;
        Station(const QString& path, const char* mode) {
            process.start(QStringLiteral(STATION), {QStringLiteral("hold"), path, QString::fromLatin1(mode)});
            ouvert = process.waitForReadyRead(10000) && process.readLine().startsWith("ouvert");
        }
        int lache() {
            process.write("\n");
            process.closeWriteChannel();
            process.waitForFinished(10000);
            return process.exitCode();
        }
        ~Station() {
            if (process.state() != QProcess::NotRunning) lache();
        }
    };
};
