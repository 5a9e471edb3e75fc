/*
 * Builds ZIP archives from small files on disk through ZIPcls, then checks them by raw byte
 * offsets, by the builder's own members, and by the unzip and python3 commands, which must be on
 * the path. The usual order is LoadZip, AddFile for the members, then CrtZip; a refusal shows as a
 * false or empty result, with MsgErreur giving the reason where there is one. The fixture makes a
 * temporary folder the current one, so that relative names resolve inside it and leftovers can be
 * counted. Two tables, for the DOS date words and for MemberName, need no folder and run without
 * the fixture.
 */
#include "libs/squeezer/zipcls.h"
#include "platform/sidefile/tests/supplant.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>
#include <iostream>

namespace {

using namespace Squeezer;

// Works at any offset, aligned or not, since the value is read from raw bytes. The caller must
// have made sure that at + 2 bytes exist, which is why the size is asserted before the headers are
// read.
quint16 U16(const QByteArray& b, qsizetype at) {
    return qFromLittleEndian<quint16>(b.constData() + at);
}
quint32 U32(const QByteArray& b, qsizetype at) {
    return qFromLittleEndian<quint32>(b.constData() + at);
}

// Gives each test its own folder and makes it the process's current one. The current folder and
// the environment belong to the whole process, so tests of this fixture cannot run in parallel
// threads.
class Zip : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp_.isValid());
        root_ = QDir(tmp_.path());
        // Home and configuration lookups land in the temporary folder, also in the child
        // processes, which inherit the environment.
        for (const char* var : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                                "XDG_STATE_HOME", "XDG_RUNTIME_DIR"})
            qputenv(var, tmp_.path().toLocal8Bit());
        // Must be read before the change of folder, or TearDown would go back to the folder that
        // is about to be deleted.
        previous_ = QDir::currentPath();
        QDir::setCurrent(tmp_.path());
    }
    // Runs before the fixture's members are destroyed, so the process has left the temporary
    // folder when tmp_ removes it.
    void TearDown() override { QDir::setCurrent(previous_); }

    // Creates missing parent folders, replaces a file already there and returns its absolute path.
    // The fixed default time makes the DOS words in the headers predictable; its odd second, 59,
    // also exercises the rounding to two seconds.
    QString Write(const QString& relative, const QByteArray& contents,
                  const QDateTime& when = QDateTime(QDate(2024, 3, 9), QTime(14, 35, 59))) {
        const QString path = root_.filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(contents);
        f.flush(); // a later flush would set the time again
        EXPECT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
        return path;
    }
    // A file that cannot be opened reads as empty, so a comparison with non-empty contents also
    // proves that the file exists.
    static QByteArray Read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Names of the archive as Python's zipfile reads them, each checked against its file.
    static void ExpectPythonReads(const QString& zip, const QStringList& namesAndFiles) {
        // The arguments after the archive alternate member name and file path, in the order of the
        // members, as namelist() is compared as a whole. testzip() returns the first member with a
        // bad CRC, or None. Where two members share a name, z.read(name) gives the last of them.
        const QString script = QStringLiteral("import sys, zipfile\n"
                                              "z = zipfile.ZipFile(sys.argv[1])\n"
                                              "assert z.testzip() is None\n"
                                              "pairs = sys.argv[2:]\n"
                                              "assert z.namelist() == pairs[0::2], z.namelist()\n"
                                              "for name, path in zip(pairs[0::2], pairs[1::2]):\n"
                                              "    assert z.read(name) == open(path, 'rb').read(), name\n"
                                              "print('OK')\n");
        QProcess p;
        // With -c, sys.argv[0] is "-c" itself, so the archive is argv[1] and the pairs start at
        // argv[2].
        p.start(QStringLiteral("python3"), QStringList{QStringLiteral("-c"), script, zip} + namesAndFiles);
        // Also false when python3 could not be started. The assertion leaves only this helper; the
        // calling test goes on, marked as failed.
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
        EXPECT_EQ(p.readAllStandardOutput().trimmed(), QByteArray("OK"));
    }
    // Returns -1 when unzip did not start or did not end within a minute, else its exit code.
    // Callers expect 0, so a mere warning, which unzip reports as 1, fails the test too.
    static int Unzip(const QStringList& args) {
        QProcess p;
        p.start(QStringLiteral("unzip"), args);
        if (!p.waitForFinished(60000)) return -1;
        if (p.exitCode() != 0)
            std::cerr << p.readAllStandardOutput().constData() << p.readAllStandardError().constData();
        return p.exitCode();
    }

    // What the folder holds besides the files named (a temporary left behind).
    QStringList Others(const QStringList& named) const {
        QStringList l;
        // Hidden brings in names that begin with a dot, and System brings in broken links; without
        // them a leftover of either kind would go unnoticed.
        for (const QString& f :
             root_.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
            if (!named.contains(f)) l << f;
        return l;
    }

    QTemporaryDir tmp_;
    QDir root_;
    QString previous_;
};

TEST_F(Zip, OneMemberIsWrittenByteForByte) {
    // 27 bytes repeated 40 times make 1080 bytes, repetitive enough that the compressed size must
    // come out smaller.
    const QByteArray contents = QByteArray("Volaille et petits animaux\n").repeated(40);
    Write(QStringLiteral("a.txt"), contents);
    ZIPcls z;
    ASSERT_TRUE(z.LoadZip());
    ASSERT_TRUE(z.AddFile(QStringLiteral("a.txt"), WithoutPath));
    ASSERT_TRUE(z.CrtZip(QStringLiteral("out.zip"))) << z.MsgErreur.toStdString();
    const QByteArray b = Read(root_.filePath(QStringLiteral("out.zip")));
    const quint32 compressed = U32(b, 18);
    // The fixed parts are 98 bytes and the five-byte name is stored twice, so the file is 108
    // bytes plus the compressed data. Equality rules out extra fields, a data descriptor and an
    // archive comment, and the offsets below rely on that.
    ASSERT_EQ(b.size(), 30 + 46 + 22 + 2 * 5 + compressed);

    // Local header.
    EXPECT_EQ(b.left(4), QByteArray("PK\x03\x04"));
    EXPECT_EQ(U16(b, 4), 20);
    // Bit 11, the UTF-8 mark, is clear because the name is plain ASCII.
    EXPECT_EQ(U16(b, 6), 2);
    // Method 8 is deflate.
    EXPECT_EQ(U16(b, 8), 8);
    EXPECT_EQ(U16(b, 10), 29 + 35 * 32 + 14 * 2048); // 14:35:59 stored as 14:35:58
    // The day takes the low five bits, the month starts at bit 5 and the years since 1980 at bit
    // 9: 9 + 96 + 22528 = 22633.
    EXPECT_EQ(U16(b, 12), 9 + 3 * 32 + (2024 - 1980) * 512);
    EXPECT_EQ(U32(b, 22), static_cast<quint32>(contents.size()));
    EXPECT_EQ(U16(b, 26), 5);
    EXPECT_EQ(U16(b, 28), 0);
    EXPECT_EQ(b.mid(30, 5), QByteArray("a.txt"));
    EXPECT_LT(compressed, static_cast<quint32>(contents.size()));

    // Central directory entry.
    const qsizetype c = 30 + 5 + compressed;
    EXPECT_EQ(b.mid(c, 4), QByteArray("PK\x01\x02"));
    EXPECT_EQ(U16(b, c + 4), 20);
    EXPECT_EQ(U16(b, c + 6), 20);
    // Twenty bytes cover flags, method, time, date, CRC and both sizes. They sit two bytes further
    // on here because the central entry has one more version word in front.
    EXPECT_EQ(b.mid(c + 8, 20), b.mid(6, 20)) << "flags to sizes as in the local header";
    EXPECT_EQ(U16(b, c + 28), 5);
    EXPECT_EQ(U16(b, c + 30), 0);
    EXPECT_EQ(U16(b, c + 32), 0);
    EXPECT_EQ(U16(b, c + 34), 0);
    EXPECT_EQ(U16(b, c + 36), 0x0020);
    EXPECT_EQ(U32(b, c + 38), 0u);
    // Offset of the member's local header, zero because the first member opens the file.
    EXPECT_EQ(U32(b, c + 42), 0u);
    EXPECT_EQ(b.mid(c + 46, 5), QByteArray("a.txt"));

    // End record.
    const qsizetype e = c + 46 + 5;
    EXPECT_EQ(b.mid(e, 4), QByteArray("PK\x05\x06"));
    EXPECT_EQ(U16(b, e + 4), 0);
    EXPECT_EQ(U16(b, e + 6), 0);
    // The count of entries appears twice, for this disk and for the whole archive; the two are
    // equal in a single-part archive.
    EXPECT_EQ(U16(b, e + 8), 1);
    EXPECT_EQ(U16(b, e + 10), 1);
    // Size of the central directory: one entry of 46 bytes plus its name, 51 in all. The next
    // field is where that directory starts.
    EXPECT_EQ(U32(b, e + 12), 46u + 5u);
    EXPECT_EQ(U32(b, e + 16), static_cast<quint32>(c));
    EXPECT_EQ(U16(b, e + 20), 0);
}

// 0x0021 is 1 + 1 * 32 + 0 * 512, the first of January 1980. An earlier moment clamps both words
// together: 1975-06-15 10:20:30 gives that date and time 0, not 10:20:30 on the clamped day.
// Seconds are halved downwards, so 08:00:01 has a seconds part of 0 and 23:59:59 one of 29.
TEST(DosWords, FollowTheFormulasAndClampBefore1980) {
    const struct {
        QDateTime when;
        quint16 date;
        quint16 time;
    } cases[] = {
        {QDateTime(QDate(1980, 1, 1), QTime(0, 0, 0)), 0x0021, 0},
        {QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59)), 31 + 12 * 32 + 44 * 512,
         29 + 59 * 32 + 23 * 2048},
        {QDateTime(QDate(1999, 7, 14), QTime(8, 0, 1)), 14 + 7 * 32 + 19 * 512, 0 + 0 * 32 + 8 * 2048},
        {QDateTime(QDate(1975, 6, 15), QTime(10, 20, 30)), 0x0021, 0},
        {QDateTime(QDate(1979, 12, 31), QTime(23, 59, 59)), 0x0021, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ZipFile::DosDate(c.when), c.date) << c.when.toString().toStdString();
        EXPECT_EQ(ZipFile::DosTime(c.when), c.time) << c.when.toString().toStdString();
    }
}

TEST_F(Zip, ArchivesOpenInUnzipAndPythonWithTheSameBytes) {
    QByteArray noise;
    // A computed pattern rather than random bytes, so that a failure can be repeated. The product
    // stays near 554 million at the last step, within a 32-bit int.
    for (int i = 0; i < 70000; ++i) noise.append(static_cast<char>((i * 7919 + (i >> 3) * 31) & 0xFF));
    const QString text = Write(QStringLiteral("data/show.mdb"), QByteArray("SQLite format 3").repeated(5000));
    const QString binary = Write(QStringLiteral("data/noise.bin"), noise);
    const QString empty = Write(QStringLiteral("data/sub/empty.log"), QByteArray());
    const QString old =
        Write(QStringLiteral("data/sub/old.txt"), "ancien", QDateTime(QDate(1970, 1, 2), QTime(3, 4, 5)));

    ZIPcls z;
    ASSERT_TRUE(z.LoadZip());
    ASSERT_TRUE(z.AddFile(QStringLiteral("data/show.mdb"), WithRelativePath));
    // An absolute path stored without its folders becomes "noise.bin", while the absolute path of
    // old.txt below loses only the current folder and keeps "data/sub/old.txt".
    ASSERT_TRUE(z.AddFile(binary, WithoutPath));
    ASSERT_TRUE(z.AddFile(QStringLiteral("data/sub/empty.log"), WithRelativePath));
    ASSERT_TRUE(z.AddFile(old, WithRelativePath));
    EXPECT_TRUE(z.MsgErreur.isEmpty()) << z.MsgErreur.toStdString();
    ASSERT_EQ(z.NbrFiles(), 4);
    const QString zip = root_.filePath(QStringLiteral("envoi.zip"));
    ASSERT_TRUE(z.CrtZip(zip));

    EXPECT_EQ(Unzip({QStringLiteral("-tq"), zip}), 0);
    // Names and files are given in the order of the AddFile calls, which is the order of the
    // members in the archive.
    ExpectPythonReads(zip,
                      {QStringLiteral("data/show.mdb"), text, QStringLiteral("noise.bin"), binary,
                       QStringLiteral("data/sub/empty.log"), empty, QStringLiteral("data/sub/old.txt"), old});
    const QString out = root_.filePath(QStringLiteral("extrait"));
    ASSERT_EQ(Unzip({QStringLiteral("-q"), zip, QStringLiteral("-d"), out}), 0);
    EXPECT_EQ(Read(out + QStringLiteral("/data/show.mdb")), Read(text));
    EXPECT_EQ(Read(out + QStringLiteral("/noise.bin")), noise);
    EXPECT_TRUE(QFileInfo(out + QStringLiteral("/data/sub/empty.log")).exists());
    EXPECT_EQ(QFileInfo(out + QStringLiteral("/data/sub/empty.log")).size(), 0);

    // The empty file is an empty member; the file of 1970 carries 1980-01-01 00:00:00.
    const ZipFile& vide = z.Builder()->Member(3);
    // Members are numbered from 1, so Member(3) is the third file added. The CRC-32 of no bytes at
    // all is 0.
    EXPECT_EQ(vide.SizeUncompressed(), 0);
    EXPECT_EQ(vide.Crc32(), 0u);
    const ZipFile& ancien = z.Builder()->Member(4);
    EXPECT_EQ(ancien.Date(), 0x0021);
    EXPECT_EQ(ancien.Time(), 0);
}

// MemberName splits on both kinds of slash and drops empty parts, "." and "..", and a letter with
// a colon when it comes first. Parent steps are dropped, not resolved: "sub/./x/../a.txt" keeps x
// and becomes "sub/x/a.txt". The two leading backslashes of a network path only yield empty parts,
// so the server name becomes the first folder.
TEST(MemberNames, NeverCarryADriveARootOrParentSteps) {
    const struct {
        const char* path;
        const char* name;
    } cases[] = {
        {"/home/jo/expo/show.mdb", "home/jo/expo/show.mdb"},
        {"C:\\Expo\\2024\\show.mdb", "Expo/2024/show.mdb"},
        {"\\\\serveur\\partage\\a.txt", "serveur/partage/a.txt"},
        {"../../etc/passwd", "etc/passwd"},
        {"sub/./x/../a.txt", "sub/x/a.txt"},
        {"a.txt", "a.txt"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MemberName(QString::fromUtf8(c.path)), QString::fromUtf8(c.name)) << c.path;
}

TEST_F(Zip, PathChoicesGiveTheStoredName) {
    const QString inside = Write(QStringLiteral("sub/a.txt"), "a");
    // A second temporary folder, outside the current one, for a path that has no relative form.
    QTemporaryDir elsewhere;
    const QString outsidePath = elsewhere.filePath(QStringLiteral("b.txt"));
    {
        // The inner block closes the file, which puts its byte on disk before AddFile reads it.
        QFile f(outsidePath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("b");
    }
    ZIPcls z;
    z.LoadZip();
    ASSERT_TRUE(z.AddFile(inside, WithRelativePath));
    ASSERT_TRUE(z.AddFile(outsidePath, WithRelativePath));
    ASSERT_TRUE(z.AddFile(inside, WithCompletePath));
    ASSERT_TRUE(z.AddFile(inside, WithoutPath));
    EXPECT_EQ(z.NomFichier(1), QStringLiteral("sub/a.txt"));
    // A path that does not begin with the current folder is left whole by the relative choice, so
    // the stored name is the complete path less its leading slash.
    EXPECT_EQ(z.NomFichier(2), MemberName(outsidePath));
    EXPECT_FALSE(z.NomFichier(2).startsWith(QLatin1Char('/')));
    EXPECT_EQ(z.NomFichier(3), MemberName(inside));
    EXPECT_EQ(z.NomFichier(4), QStringLiteral("a.txt"));
    EXPECT_EQ(z.LstFileName().toList().size(), 4);
}

TEST_F(Zip, PatternsMatchWithoutRegardToCase) {
    Write(QStringLiteral("d/a.MDB"), "1");
    Write(QStringLiteral("d/b.mdb"), "2");
    Write(QStringLiteral("d/c.txt"), "3");
    Write(QStringLiteral("d/LISEZMOI"), "4");
    Write(QStringLiteral("d/sous/e.Mdb"), "5");
    const struct {
        const char* pattern;
        bool recurse;
        int count;
    } cases[] = {
        {"d/*.mdb", false, 2}, {"d/*", false, 0},     {"d/*.*", false, 3},
        {"d/*.mdb", true, 3},  {"d/?.MDB", false, 0},
    };
    for (const auto& c : cases) {
        // A new object for each case, so that the count starts from zero.
        ZIPcls z;
        z.LoadZip();
        EXPECT_EQ(z.AddFile(QString::fromLatin1(c.pattern), WithoutPath, c.recurse), c.count > 0)
            << c.pattern;
        EXPECT_EQ(z.NbrFiles(), c.count) << c.pattern;
    }
}

// For subfolders FileAdd rebuilds the leaf from its upper-cased base and extension, so it asks for
// d/x/NOTES.TXT. The file is found without regard to case, but the member is named after the path
// asked for, not the name on disk. The file in d itself is found by the path as the caller wrote
// it.
TEST_F(Zip, RecursionFindsANamedFileInSubfoldersUnderItsUpperCasedName) {
    Write(QStringLiteral("d/notes.txt"), "haut");
    Write(QStringLiteral("d/x/notes.txt"), "bas");
    ZIPcls z;
    z.LoadZip();
    ASSERT_TRUE(z.AddFile(QStringLiteral("d/notes.txt"), WithoutPath, true));
    ASSERT_EQ(z.NbrFiles(), 2);
    EXPECT_EQ(z.NomFichier(1), QStringLiteral("notes.txt"));
    EXPECT_EQ(z.NomFichier(2), QStringLiteral("NOTES.TXT"));
}

TEST_F(Zip, RefusalsAndIndexesAreReported) {
    ZIPcls z;
    // Before LoadZip there is no builder, and the calls that need one fail with error 91 after
    // their own name.
    EXPECT_FALSE(z.AddFile(QStringLiteral("x"), WithoutPath));
    EXPECT_TRUE(z.MsgErreur.startsWith(QStringLiteral("AddFile91 "))) << z.MsgErreur.toStdString();
    // An index below 1 is refused with its own message even though no archive has been started.
    EXPECT_EQ(z.NomFichier(0), QString());
    EXPECT_EQ(z.MsgErreur, QStringLiteral("Index inferieur à 1"));
    EXPECT_EQ(z.NbrFiles(), 0);
    EXPECT_TRUE(z.MsgErreur.startsWith(QStringLiteral("NbrFiles91 ")));

    ASSERT_TRUE(z.LoadZip());
    // An archive without members is refused, and no file is created under its name.
    EXPECT_FALSE(z.CrtZip(QStringLiteral("vide.zip")));
    EXPECT_EQ(z.MsgErreur, QStringLiteral("Aucun fichier ajouté"));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("vide.zip")));
    EXPECT_FALSE(z.LstFileName().isValid());
    EXPECT_EQ(z.MsgErreur, QStringLiteral("LstFileName9 L'indice n'appartient pas à la sélection"));

    // Finding nothing is not an error: the call returns false, and the message left by LstFileName
    // just before is cleared.
    EXPECT_FALSE(z.AddFile(QStringLiteral("absent.txt"), WithoutPath));
    EXPECT_TRUE(z.MsgErreur.isEmpty());
    Write(QStringLiteral("a.txt"), "a");
    z.AddFile(QStringLiteral("a.txt"), WithoutPath);
    // Adding the same file again gives a second member, so the count is 2 and index 3 is the first
    // one out of range.
    z.AddFile(QStringLiteral("a.txt"), WithoutPath);
    EXPECT_EQ(z.NomFichier(3), QString());
    EXPECT_EQ(z.MsgErreur, QStringLiteral("Index supérieur au nombre de fichier = 2"));
    EXPECT_EQ(z.LstFileName().toList(), (QVariantList{QStringLiteral("a.txt"), QStringLiteral("a.txt")}));
}

// 1 << 31 is 2147483648, one more than a signed 32-bit size can hold, so loading the file raises
// error 6. FileAdd catches it, appends a line with the path to its message and returns 0, so the
// file is not among the members.
TEST_F(Zip, AFileTooLargeForTheFormatIsLeftOutWithItsLine) {
    const QString big = root_.filePath(QStringLiteral("enorme.bin"));
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(qint64(1) << 31)); // sparse: nothing is read before the size is refused
    }
    ZIPcls z;
    z.LoadZip();
    EXPECT_FALSE(z.AddFile(big, WithoutPath));
    EXPECT_EQ(z.MsgErreur, QStringLiteral("Squeezer.FileAdd Erreur 6 Dépassement de capacité ") + big +
                               QStringLiteral("\r\n"));
    EXPECT_EQ(z.NbrFiles(), 0);
}

TEST_F(Zip, AnExistingArchiveIsKeptOrReplacedWhole) {
    Write(QStringLiteral("a.txt"), "nouveau contenu");
    const QString zip = Write(QStringLiteral("old.zip"), "ancienne archive");
    ZIPcls z;
    z.LoadZip();
    z.AddFile(QStringLiteral("a.txt"), WithoutPath);
    // Without overwriting, WriteZip returns false as soon as it sees the file, before anything is
    // written.
    EXPECT_FALSE(z.CrtZip(zip, false));
    EXPECT_EQ(Read(zip), QByteArray("ancienne archive"));
    EXPECT_TRUE(z.CrtZip(zip, true));
    EXPECT_EQ(Unzip({QStringLiteral("-tq"), zip}), 0);
    // The new archive is written beside the old one under a temporary name; an empty list shows
    // that this name is gone.
    EXPECT_EQ(Others({QStringLiteral("a.txt"), QStringLiteral("old.zip")}), QStringList());
}

TEST_F(Zip, AFailedWriteLeavesNoPartialArchive) {
    Write(QStringLiteral("a.txt"), "a");
    // A folder bearing the archive's name can be neither replaced nor kept as an old archive.
    // Without overwriting, the name cannot be reserved, and because lstat shows a folder there
    // WriteZip raises error 75 instead of returning a plain false.
    root_.mkdir(QStringLiteral("dossier.zip"));
    ZIPcls z;
    z.LoadZip();
    z.AddFile(QStringLiteral("a.txt"), WithoutPath);
    for (const bool ecrase : {true, false}) {
        EXPECT_FALSE(z.CrtZip(QStringLiteral("dossier.zip"), ecrase));
        EXPECT_EQ(z.MsgErreur, QStringLiteral("CrtZip75 Erreur d'accès au chemin/fichier"));
    }
    // The missing parent folder is noticed before the name is reserved or a temporary file opened,
    // hence error 76 and nothing left behind.
    EXPECT_FALSE(z.CrtZip(QStringLiteral("absent/x.zip")));
    EXPECT_EQ(z.MsgErreur, QStringLiteral("CrtZip76 Chemin d'accès introuvable"));
    EXPECT_EQ(Others({QStringLiteral("a.txt"), QStringLiteral("dossier.zip")}), QStringList());
}

// In a folder other accounts may write (the archive is mailed from a shared show folder), another
// account links a file of its own at the archive's temporary name as it is put in place: the link
// never takes the archive's name, the archive that stood there stays whole (or the name stays
// free), and the failure says what happened.
TEST_F(Zip, ALinkAtTheTemporaryNameNeverTakesTheArchivesName) {
    Write(QStringLiteral("a.txt"), "contenu");
    const QString theirs = Write(QStringLiteral("theirs"), "leur fichier");
    const QString zip = root_.filePath(QStringLiteral("expo.zip"));
    for (const planted::Supplant& c : planted::Supplants()) {
        for (const bool ecrase : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (ecrase ? ", over an archive" : ", without overwriting"));
            // The round that overwrites leaves its archive in place, so the name must be freed
            // before the round that expects to find it free.
            QFile::remove(zip);
            if (ecrase) Write(QStringLiteral("expo.zip"), "ancienne archive");
            ZIPcls z;
            z.LoadZip();
            z.AddFile(QStringLiteral("a.txt"), WithoutPath);
            {
                // Lives for this block only, so the checks after it run once it has been
                // destroyed. The count of 1 proves that the replacement really took place during
                // CrtZip, without which the refusal would prove nothing.
                const planted::Supplanter other(c.refused, theirs);
                EXPECT_FALSE(z.CrtZip(zip, ecrase));
                EXPECT_EQ(other.Played(), 1);
            }
            // WriteZip adds the file's own error text in parentheses after the text of error 75.
            // Only the beginning is compared, so what follows may vary.
            EXPECT_TRUE(z.MsgErreur.startsWith(QStringLiteral(
                "CrtZip75 Erreur d'accès au chemin/fichier (le fichier ne peut pas être mis à sa "
                "place : son fichier temporaire a été remplacé par un autre")))
                << z.MsgErreur.toStdString();
            // Asked separately because Read would follow a link and could show plausible contents.
            EXPECT_FALSE(QFileInfo(zip).isSymLink());
            if (ecrase)
                EXPECT_EQ(Read(zip), QByteArray("ancienne archive"));
            else
                EXPECT_FALSE(QFileInfo::exists(zip));
            EXPECT_EQ(Read(theirs), QByteArray("leur fichier"));
            // expo.zip is accepted here in both rounds; its absence when not overwriting has just
            // been checked above.
            EXPECT_EQ(Others({QStringLiteral("a.txt"), QStringLiteral("theirs"), QStringLiteral("expo.zip")}),
                      QStringList());
        }
    }
}

// AddFile loads the file's contents into the member at once, so a change between AddFile and
// CrtZip does not reach the archive.
TEST_F(Zip, MembersKeepWhatTheFileHeldWhenAdded) {
    const QString a = Write(QStringLiteral("a.txt"), "avant");
    ZIPcls z;
    z.LoadZip();
    z.AddFile(a, WithoutPath);
    z.AddFile(a, WithoutPath);
    Write(QStringLiteral("a.txt"), "après la modification");
    const QString zip = root_.filePath(QStringLiteral("z.zip"));
    ASSERT_TRUE(z.CrtZip(zip));
    const QByteArray b = Read(zip);
    // Two local headers for the two members of the same file.
    EXPECT_EQ(b.count("PK\x03\x04"), 2);
    // Uncompressed size of the first member: the 5 bytes of "avant". The Python check reads by
    // name and reaches the last of the two members, so this line is what speaks for the first.
    EXPECT_EQ(U32(b, 22), 5u);
    // a.txt now holds the new text, so the old contents are written to another file for the
    // comparison.
    const QString copy = Write(QStringLiteral("copie.txt"), "avant");
    ExpectPythonReads(zip, {QStringLiteral("a.txt"), copy, QStringLiteral("a.txt"), copy});
}

// A name beyond plain ASCII is written in UTF-8 with the flag that says so, so that common
// tools read it as written; a plain ASCII name keeps its bytes and no flag.
TEST_F(Zip, NamesBeyondAsciiAreWrittenInUtf8WithTheirFlag) {
    const QString fecamp = Write(QStringLiteral("Fécamp 2024.txt"), "x");
    const QString plain = Write(QStringLiteral("plain.txt"), "y");
    ZIPcls z;
    z.LoadZip();
    ASSERT_TRUE(z.AddFile(QStringLiteral("Fécamp 2024.txt"), WithoutPath));
    const QString zip = root_.filePath(QStringLiteral("n.zip"));
    ASSERT_TRUE(z.CrtZip(zip));
    QByteArray b = Read(zip);
    const QByteArray utf8 = QStringLiteral("Fécamp 2024.txt").toUtf8();
    // 0x0800, bit 11, says that the name is UTF-8; the 2 is the same as for a plain name.
    EXPECT_EQ(U16(b, 6), 0x0802);
    // The length counts bytes, not characters: 15 characters make 16 bytes, since the accented
    // letter takes two.
    EXPECT_EQ(U16(b, 26), utf8.size());
    EXPECT_EQ(b.mid(30, utf8.size()), utf8);
    const qsizetype central = b.indexOf("PK\x01\x02");
    ASSERT_GT(central, 0);
    EXPECT_EQ(U16(b, central + 8), 0x0802);
    ExpectPythonReads(zip, {QStringLiteral("Fécamp 2024.txt"), fecamp});
    // Debian's unzip lists and extracts the name as written, not through the OEM code page.
    QProcess liste;
    // Run directly because the listing itself is needed, and Unzip returns only the exit code.
    liste.start(QStringLiteral("unzip"), {QStringLiteral("-l"), zip});
    ASSERT_TRUE(liste.waitForFinished(60000));
    EXPECT_EQ(liste.exitCode(), 0);
    EXPECT_TRUE(QString::fromUtf8(liste.readAllStandardOutput()).contains(QStringLiteral("Fécamp 2024.txt")));
    const QString sortie = root_.filePath(QStringLiteral("extrait"));
    ASSERT_EQ(Unzip({QStringLiteral("-q"), zip, QStringLiteral("-d"), sortie}), 0);
    EXPECT_EQ(QDir(sortie).entryList(QDir::Files), QStringList{QStringLiteral("Fécamp 2024.txt")});
    EXPECT_EQ(Read(sortie + QStringLiteral("/Fécamp 2024.txt")), QByteArray("x"));

    // LoadZip on an object already used starts an empty archive: plain.txt alone is expected
    // below. The file n.zip already exists, so this also relies on CrtZip overwriting when its
    // second argument is left out.
    z.LoadZip();
    ASSERT_TRUE(z.AddFile(QStringLiteral("plain.txt"), WithoutPath));
    ASSERT_TRUE(z.CrtZip(zip));
    b = Read(zip);
    EXPECT_EQ(U16(b, 6), 2);
    EXPECT_EQ(b.mid(30, 9), QByteArray("plain.txt"));
    EXPECT_EQ(U16(b, b.indexOf("PK\x01\x02") + 4), 20) << "plain names still made on MS-DOS";
    ExpectPythonReads(zip, {QStringLiteral("plain.txt"), plain});
}

// Names that are legal here but mean a folder, a parent or a drive elsewhere are stored as bare
// names; extracting the archive never writes outside its folder.
TEST_F(Zip, BareNamesNeverCarryADriveOrParentSteps) {
    // On this system a backslash and a colon are ordinary characters, so each of these is a single
    // file inside d.
    const QString evil = Write(QStringLiteral("d/..\\..\\evil.txt"), "e");
    const QString drive = Write(QStringLiteral("d/C:\\win.txt"), "w");
    const QString dots = Write(QStringLiteral("d/..\\.."), "p");
    ZIPcls z;
    z.LoadZip();
    ASSERT_TRUE(z.AddFile(evil, WithoutPath));
    ASSERT_TRUE(z.AddFile(drive, WithoutPath));
    ASSERT_TRUE(z.AddFile(dots, WithoutPath));
    EXPECT_EQ(z.NomFichier(1), QStringLiteral("evil.txt"));
    EXPECT_EQ(z.NomFichier(2), QStringLiteral("win.txt"));
    // Both parts of "..\.." are dropped, which leaves an empty name. FileAddOne then falls back on
    // the file's own name with backslashes and colons turned into underscores, giving ".._..",
    // which is no parent step.
    EXPECT_EQ(z.NomFichier(3), QStringLiteral(".._.."));
    const QString zip = root_.filePath(QStringLiteral("n.zip"));
    ASSERT_TRUE(z.CrtZip(zip));
    EXPECT_FALSE(Read(zip).contains('\\'));
    // Extraction goes two levels down so that a member climbing one step would land in x, where
    // the last check looks for stray files.
    const QString out = root_.filePath(QStringLiteral("x/y"));
    QDir().mkpath(out);
    ASSERT_EQ(Unzip({QStringLiteral("-q"), zip, QStringLiteral("-d"), out}), 0);
    EXPECT_EQ(Read(out + QStringLiteral("/evil.txt")), QByteArray("e"));
    EXPECT_EQ(Read(out + QStringLiteral("/win.txt")), QByteArray("w"));
    EXPECT_EQ(QDir(root_.filePath(QStringLiteral("x"))).entryList(QDir::Files), QStringList());
}

} // namespace
