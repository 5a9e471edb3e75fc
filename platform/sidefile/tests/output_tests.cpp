#include "platform/sidefile/output.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <sys/resource.h>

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
