#include "platform/sidefile/output.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The write calls this process made so far, as the system counts them.
long long writeCalls() {
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("syscw:")) return line.mid(6).trimmed().toLongLong();
    return -1;
}

QByteArray contentOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void put(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// A document written as a painter writes it, in pieces of a few bytes, a large one among them
// and a place written again after a seek: what reaches the file is the document, in a few calls
// (one for each piece would be a round trip each on a network folder).
TEST(ReplacingFile, ADocumentWrittenInSmallPiecesReachesTheFileInBlocks) {
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("Lettre.pdf"));
    put(name, "ancien");
    sidefile::ReplacingFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    QByteArray expected;
    const long long before = writeCalls();
    ASSERT_GE(before, 0);
    for (int i = 0; i < 20000; ++i) {
        const QByteArray piece = QByteArray::number(i % 1000).rightJustified(4, '0') + " 0 obj\n";
        ASSERT_EQ(f.write(piece), piece.size());
        expected += piece;
        if (i == 10000) {
            const QByteArray large(100 << 10, 'x');
            ASSERT_EQ(f.write(large), large.size());
            expected += large;
        }
    }
    ASSERT_TRUE(f.seek(10));
    ASSERT_EQ(f.write("XYZ"), 3);
    expected.replace(10, 3, "XYZ");
    ASSERT_TRUE(f.seek(f.size()));
    ASSERT_EQ(f.write("%%EOF"), 5);
    expected += "%%EOF";
    ASSERT_TRUE(f.commit()) << f.errorString().toStdString();
    EXPECT_LT(writeCalls() - before, 50);
    EXPECT_EQ(contentOf(name), expected);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("Lettre.pdf")});
}

// In a child: a document grown beyond the file size the system lets it write. 0 when its commit
// fails with the write's cause, the name keeping what it held and no temporary staying.
int writtenBeyondTheLimit(const QString& name) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{32 << 10, 32 << 10};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;
    sidefile::ReplacingFile f(name);
    if (!f.open(QIODevice::WriteOnly)) return 3;
    for (int i = 0; i < 300; ++i) f.write(QByteArray(1000, 'p'));
    const bool committed = f.commit();
    const bool told = f.error() == QFileDevice::WriteError &&
                      f.errorString().startsWith(QStringLiteral("erreur d'écriture : "));
    const QStringList left = QFileInfo(name).dir().entryList(QDir::Files);
    const bool kept = contentOf(name) == "ancien" && left == QStringList{QFileInfo(name).fileName()};
    return !committed && told && kept ? 0 : 1;
}

// A block that cannot be written fails the commit with the write's cause, though the writes that
// filled it were taken.
TEST(ReplacingFile, ABlockThatFailsIsToldAtTheCommitAndLeavesTheNameAsItWas) {
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("Lettre.pdf"));
    put(name, "ancien");
    EXPECT_EXIT(std::_Exit(writtenBeyondTheLimit(name)), ::testing::ExitedWithCode(0), "");
}

} // namespace

namespace {

// Another account of the folder puts a link to a file of its own at the temporary name, as
// `unlink` and `symlink` of the same name would: nothing stops it in a folder anyone may write.
void linkAt(const QByteArray& temp, const QString& to) {
    ::unlink(temp.constData());
    ASSERT_EQ(::symlink(QFile::encodeName(to).constData(), temp.constData()), 0);
}

// What the folder holds besides the files named.
QStringList othersIn(const QString& folder, const QStringList& named) {
    QStringList l;
    for (const QString& f :
         QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        if (!named.contains(f)) l << f;
    return l;
}

// A file replaced whole in `folder` while another account plays with its temporary name: before
// the step (a link put there, so that the step would give the name the link) and after it (the
// name given yet another link, where an exchange left the file replaced), the exchange `refused`
// or not. The new file takes the name only as itself; otherwise the file that stood there is under
// its name afterwards, whole, and the failure says the temporary was supplanted; the other
// account's file is never written, and nothing of the step is left.
void replacedBesideAnotherAccount(const QString& folder, bool refused) {
    struct Case {
        const char* what;
        bool before, after, placed;
    };
    const std::vector<Case> cases{{"nobody else", false, false, true},
                                  {"a link at the temporary name after the step", false, true, true},
                                  {"a link at the temporary name before the step", true, false, false},
                                  {"a link before the step and another after it", true, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(refused ? "cannot exchange: " : "exchanges: ") + c.what);
        const QString name = folder + QStringLiteral("/show.db"), theirs = folder + QStringLiteral("/theirs");
        put(name, "old file\n");
        put(theirs, "their file\n");
        sidefile::ExchangeSeam seam;
        seam.refused = refused;
        if (c.before) seam.before = [&](const QByteArray& temp) { linkAt(temp, theirs); };
        if (c.after) seam.after = [&](const QByteArray& temp) { linkAt(temp, theirs); };
        sidefile::SetExchangeSeam(seam);
        bool placed = false, supplanted = false;
        QByteArray keptAt;
        {
            sidefile::Replacement r(QFile::encodeName(name));
            ASSERT_TRUE(r.Open());
            ASSERT_TRUE(r.Write("new file\n"));
            placed = r.Commit();
            const int err = errno;
            if (!placed) {
                EXPECT_EQ(err, EEXIST);
            }
            supplanted = r.Supplanted();
            keptAt = r.KeptAt();
        }
        sidefile::SetExchangeSeam({});
        EXPECT_EQ(placed, c.placed);
        EXPECT_EQ(supplanted, !c.placed);
        EXPECT_TRUE(keptAt.isEmpty()) << keptAt.toStdString();
        EXPECT_FALSE(QFileInfo(name).isSymLink());
        EXPECT_EQ(contentOf(name), c.placed ? QByteArray("new file\n") : QByteArray("old file\n"));
        EXPECT_EQ(contentOf(theirs), QByteArray("their file\n"));
        struct stat st {};
        ASSERT_EQ(::lstat(QFile::encodeName(name).constData(), &st), 0);
        EXPECT_EQ(st.st_nlink, 1u); // no name of it kept anywhere
        // Nothing of the step is left but, at most, the other account's own link.
        for (const QString& f : othersIn(folder, {QStringLiteral("show.db"), QStringLiteral("theirs")})) {
            EXPECT_TRUE(QFileInfo(folder + QLatin1Char('/') + f).isSymLink()) << f.toStdString();
            QFile::remove(folder + QLatin1Char('/') + f);
        }
    }
}

// A FUSE mount of a folder (bindfs), unmounted at its end; why there is none where it cannot be had.
class FuseMount {
public:
    FuseMount(const QString& source, const QString& point) : point_(point) {
        const QString bindfs = QStandardPaths::findExecutable(QStringLiteral("bindfs"));
        if (!QFileInfo::exists(QStringLiteral("/dev/fuse"))) {
            why_ = "no /dev/fuse on this machine";
            return;
        }
        if (bindfs.isEmpty()) {
            why_ = "bindfs is not installed";
            return;
        }
        QProcess p;
        p.start(bindfs, {source, point});
        const bool ended = p.waitForFinished(60000);
        struct stat under {
        }, over{};
        mounted_ = ended && p.exitCode() == 0 && ::stat(QFile::encodeName(source).constData(), &under) == 0 &&
                   ::stat(QFile::encodeName(point).constData(), &over) == 0 && under.st_dev != over.st_dev;
        if (!mounted_)
            why_ = "bindfs could not mount here: " + p.readAllStandardError().trimmed().toStdString();
    }
    ~FuseMount() {
        if (mounted_ && QProcess::execute(QStringLiteral("fusermount"), {QStringLiteral("-u"), point_}) != 0)
            QProcess::execute(QStringLiteral("umount"), {point_});
    }
    FuseMount(const FuseMount&) = delete;
    FuseMount& operator=(const FuseMount&) = delete;
    bool Mounted() const { return mounted_; }
    const std::string& Why() const { return why_; }

private:
    QString point_;
    bool mounted_ = false;
    std::string why_;
};

} // namespace

// On a file system that exchanges, and on one that refuses it as network shares and FUSE mounts do.
TEST(Replacement, TheFileReplacedStaysWhateverStandsAtTheTemporaryNameOnEveryFileSystem) {
    for (const bool refused : {false, true}) {
        QTemporaryDir dir;
        replacedBesideAnotherAccount(dir.path(), refused);
    }
}

// The same on a real FUSE mount, which answers the exchange with EINVAL itself.
TEST(Replacement, TheFileReplacedStaysWhateverStandsAtTheTemporaryNameOnAFuseMount) {
    QTemporaryDir source, point;
    const FuseMount mount(source.path(), point.path());
    if (!mount.Mounted()) GTEST_SKIP() << mount.Why();
    replacedBesideAnotherAccount(point.path(), false);
}
