// Creations by several stations at once, and creations killed halfway, as separate processes.
#include "schema/tests/fixture.h"
#include "schema/version.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

namespace {

// True when the file at `p` is a whole show database.
bool Whole(const QString& p) {
    // Both marks must be there: the version property at 47 and the settings table. A missing
    // "VersionVoly" converts to 0, so it fails the comparison.
    dao::Database db = dao::DBEngine::OpenDatabase(p);
    return db.GetProperty("VersionVoly").toInt() == schema::CurrentVolyVersion && db.HasTable("Tables");
}

// The pattern also takes names with more text after ".tmp", and QDir::Hidden is needed because
// entryList skips hidden files by default.
QStringList Temporaries(const QString& folder) {
    return QDir(folder).entryList({QStringLiteral("*.tmp*")}, QDir::Files | QDir::Hidden);
}

} // namespace

TEST_F(IsolatedTest, TwoStationsCreatingAtOnceLeaveOneGoodFile) {
    for (int run = 0; run < 6; ++run) {
        const QString target = path(QStringLiteral("run%1.mdb").arg(run));
        QProcess a, b;
        a.start(QStringLiteral(CREATOR), {target});
        // Started before either is waited for, so that the two creations can overlap.
        b.start(QStringLiteral(CREATOR), {target});
        ASSERT_TRUE(a.waitForFinished(60000));
        ASSERT_TRUE(b.waitForFinished(60000));
        // The creator exits with 0 when it made the file and 3 when it found one. Two winners, two
        // losers or another exit code break the 1 and 1 expected below.
        const int made = (a.exitCode() == 0) + (b.exitCode() == 0);
        const int found = (a.exitCode() == 3) + (b.exitCode() == 3);
        EXPECT_EQ(made, 1) << a.readAllStandardError().toStdString()
                           << b.readAllStandardError().toStdString();
        EXPECT_EQ(found, 1);
        EXPECT_TRUE(Whole(target));
    }
    EXPECT_TRUE(Temporaries(dir.path()).isEmpty()) << Temporaries(dir.path()).join(' ').toStdString();
}

TEST_F(IsolatedTest, ACreationKilledAnywhereLeavesNoHalfMadeFile) {
    QProcess probe;
    QElapsedTimer t;
    t.start();
    probe.start(QStringLiteral(CREATOR), {path(QStringLiteral("probe.mdb"))});
    ASSERT_TRUE(probe.waitForFinished(60000));
    // The time of one undisturbed creation, process start included, with a floor of 20 ms so that
    // the random range below is never empty.
    const int full = std::max(20, static_cast<int>(t.elapsed()));
    int placed = 0;
    for (int run = 0; run < 15; ++run) {
        const QString target = path(QStringLiteral("kill%1.mdb").arg(run));
        QProcess p;
        p.start(QStringLiteral(CREATOR), {target});
        ASSERT_TRUE(p.waitForStarted());
        // With full = 200 the wait is 0 to 299 ms, so kills can land before, during or after the
        // placing of the file.
        QThread::msleep(QRandomGenerator::global()->bounded(full + full / 2));
        p.kill();
        p.waitForFinished();
        // No file at all is a good outcome; one that exists must be complete.
        if (QFile::exists(target)) {
            EXPECT_TRUE(Whole(target)) << run;
            ++placed;
        }
    }
    // Start-up clean-up takes away what the killed creators left, and only that.
    dao::RemoveLeftovers(dir.path());
    EXPECT_TRUE(Temporaries(dir.path()).isEmpty()) << Temporaries(dir.path()).join(' ').toStdString();
    EXPECT_TRUE(Whole(path(QStringLiteral("probe.mdb"))));
    // Recorded and not asserted, because random timing decides how many runs got as far as a file.
    RecordProperty("placed", placed);
}
