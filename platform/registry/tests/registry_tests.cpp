#include "platform/registry/registry.h"
#include "platform/registry/tests/fichiers.h"
#include "platform/shell/tests/droits_ordinaires.h"
#include "platform/shell/tests/isolated_home.h"
#include "platform/sidefile/tests/planted.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace registry;

namespace {

class Registry : public ::testing::Test {
protected:
    IsolatedHome home;

    Key create(const QString& path) {
        Key k;
        EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, path, k), ERROR_SUCCESS);
        return k;
    }
    Value read(HKEY root, const QString& path, const QString& name, long expected = ERROR_SUCCESS) {
        Key k;
        RegOpenKeyEx(root, path, k);
        Value v;
        EXPECT_EQ(RegQueryValueEx(k, name, v), expected) << path.toStdString() << " " << name.toStdString();
        return v;
    }
};

TEST_F(Registry, EveryTypeRoundTripsThroughTheFile) {
    QByteArray allBytes;
    for (int i = 0; i < 256; ++i) allBytes.append(static_cast<char>(i));
    const QString textWithNul = QStringLiteral("avant") + QChar(0) + QStringLiteral("après \"\\ é\n\t");
    const std::vector<std::pair<QString, Value>> cases = {
        {"texte", Value::Sz(textWithNul)},
        {"vide", Value::Sz("")},
        {"expand", Value::Sz("%HOME%\\x", REG_EXPAND_SZ)},
        {"dword", Value::Dword(0xffffffffu)},
        {"binaire", Value::Binary(allBytes)},
        {"binaire vide", Value::Binary(QByteArray())},
        {"multi", Value::MultiSz({"un", "", "tr\"ois"})},
        {"autre", Value::Binary(QByteArray("\x01\x00", 2), static_cast<ValueType>(11))},
    };
    Key k = create("SOFTWARE\\Volyra4.7");
    for (const auto& [name, value] : cases) EXPECT_EQ(RegSetValueEx(k, name, value), ERROR_SUCCESS);
    // A write drops the cached copy, so these reads parse the file again.
    for (const auto& [name, value] : cases)
        EXPECT_TRUE(read(HKEY_CURRENT_USER, "software\\VOLYRA4.7", name) == value) << name.toStdString();
    QStringList names;
    RegEnumValues(k, names);
    EXPECT_EQ(names.size(), static_cast<int>(cases.size()));
}

TEST_F(Registry, TheFileIsTheUsersOnlyAndNoTemporaryStaysBehind) {
    Key k = create("SOFTWARE\\Varko\\Volyra");
    ASSERT_EQ(RegSetValueEx(k, "Size_VOLYRA_Height", Value::Dword(7000)), ERROR_SUCCESS);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(UserFile()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_TRUE(UserFile().startsWith(home.path() + "/.config/Volyra/"));
    const QStringList left =
        QDir(QFileInfo(UserFile()).absolutePath()).entryList({".hkcu*"}, QDir::Files | QDir::Hidden);
    EXPECT_TRUE(left.isEmpty()) << left.join(",").toStdString();
}

TEST_F(Registry, CopiesLeftByAKilledWriterAreRemovedAndTheDataKept) {
    Key k = create("SOFTWARE\\Varko\\Volyra");
    ASSERT_EQ(RegSetValueEx(k, "Size_VOLYRA_Top", Value::Dword(12)), ERROR_SUCCESS);
    const QString folder = QFileInfo(UserFile()).absolutePath();
    for (const char* name : {"/.hkcu.reg.a1B2c3", "/.hkcu.reg.Zz9y8x"}) {
        QFile f(folder + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[demi");
    }
    EXPECT_EQ(RemoveLeftovers(), 2);
    EXPECT_TRUE(QDir(folder).entryList({".hkcu.reg.*"}, QDir::Files | QDir::Hidden).isEmpty());
    Value v;
    ASSERT_EQ(RegQueryValueEx(k, "Size_VOLYRA_Top", v), ERROR_SUCCESS);
    EXPECT_EQ(v, Value::Dword(12));
}

TEST_F(Registry, KeysAndValuesCompareWithoutRegardToCase) {
    Key k = create("SOFTWARE\\Volyra4");
    RegSetValueEx(k, "DossierJob", Value::Sz("/a/"));
    RegSetValueEx(k, "DOSSIERJOB", Value::Sz("/b/"));
    EXPECT_EQ(read(HKEY_CURRENT_USER, "Software\\volyra4", "dossierjob").text, "/b/");
    QStringList names;
    RegEnumValues(k, names);
    EXPECT_EQ(names, QStringList{"DossierJob"});
    Key parent;
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "SOFTWARE", parent), ERROR_SUCCESS);
    RegEnumKeys(parent, names);
    EXPECT_TRUE(names.contains("Volyra4"));
    EXPECT_EQ(names.filter(QRegularExpression("^volyra4$", QRegularExpression::CaseInsensitiveOption)).size(),
              1);
}

TEST_F(Registry, MissingKeysAndValues) {
    Key k;
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\Absent", k), ERROR_FILE_NOT_FOUND);
    Value v;
    EXPECT_EQ(RegQueryValueEx(k, "x", v), ERROR_INVALID_HANDLE);
    Key made = create("SOFTWARE\\Present");
    read(HKEY_CURRENT_USER, "SOFTWARE\\Present", "absent", ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteValue(made, "absent"), ERROR_FILE_NOT_FOUND);
    RegSetValueEx(made, "v", Value::Sz("1"));
    EXPECT_EQ(RegDeleteValue(made, "V"), ERROR_SUCCESS);
    read(HKEY_CURRENT_USER, "SOFTWARE\\Present", "v", ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, "SOFTWARE"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, "SOFTWARE\\Present"), ERROR_SUCCESS);
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\Present", k), ERROR_FILE_NOT_FOUND);
}

TEST_F(Registry, MachineValuesAreFactsAndCannotBeWritten) {
    const Value docs =
        read(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
             "Personal");
    EXPECT_EQ(docs.text, home.documents());
    EXPECT_EQ(
        read(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir").text,
        "/opt");
    read(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir (x86)",
         ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(read(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Control\\ComputerName\\ComputerName",
                      "ComputerName")
                     .text.isEmpty());
    Key k;
    EXPECT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Volyra", k), ERROR_ACCESS_DENIED);
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", k),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueEx(k, "Exp_Correct", Value::Sz("x")), ERROR_ACCESS_DENIED);

    SetMachineFact("SOFTWARE\\TeamViewer", "InstallationDirectory", Value::Sz("/opt/teamviewer"));
    EXPECT_EQ(read(HKEY_LOCAL_MACHINE, "software\\teamviewer", "InstallationDirectory").text,
              "/opt/teamviewer");
    ClearMachineFacts();
}

TEST_F(Registry, AStoredShellFolderWinsOverTheFact) {
    Key k = create("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders");
    RegSetValueEx(k, "Personal", Value::Sz("/ailleurs"));
    EXPECT_EQ(read(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                   "Personal")
                  .text,
              "/ailleurs");
}

TEST_F(Registry, AnUnreadableFileIsNeverWrittenOver) {
    EXPECT_FALSE(UserFileDamaged()); // no file yet
    create("SOFTWARE\\Volyra4");
    EXPECT_FALSE(UserFileDamaged());
    QFile f(UserFile());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("ceci n'est pas un registre\n");
    f.close();
    Key k;
    EXPECT_TRUE(UserFileDamaged());
    EXPECT_EQ(UserFileBeyond(), Bound::None);
    EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\Volyra4", k), ERROR_BADDB);
    EXPECT_EQ(LastWriteRefusal(), "il est endommagé ou illisible, et il est gardé tel quel");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("ceci n'est pas un registre\n"));
}

// A file this account may not read, or behind a folder it may not pass, is there all the same:
// never read as a missing file (its settings would read as never set up), its rights told, and
// never written over.
TEST_F(Registry, AFileThisAccountMayNotReadIsToldByItsRightsAndNeverWrittenOver) {
    constexpr uid_t autre = 4242;
    const auto compte = [](uid_t uid) {
        const struct passwd* pw = ::getpwuid(uid);
        return pw ? QStringLiteral("compte « %1 »").arg(pw->pw_name)
                  : QStringLiteral("compte n° %1").arg(uid);
    };
    const QString dossier = QFileInfo(UserFile()).absolutePath();
    const struct Cas {
        const char* nom;
        bool duDossier; // its folder given to another account (root alone can), else the file kept
        QString pourquoi;
    } cas[] = {
        {"le sien sans aucun droit", false,
         "ce compte n'a pas le droit de le lire ; ses droits (---------, propriétaire : " +
             compte(::geteuid()) + ") n'en laissent la lecture à aucun compte"},
        {"dans le dossier d'un autre compte", true,
         "ce compte n'a pas le droit de passer par son dossier " + dossier +
             " ; ses droits (rwx------, "
             "propriétaire : " +
             compte(autre) + ") n'en laissent le passage qu'à son propriétaire"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        if (c.duDossier && ::geteuid() != 0) continue;
        Key k = create("SOFTWARE\\Volyra4");
        ASSERT_EQ(RegSetValueEx(k, "DossierJob", Value::Sz("/job/")), ERROR_SUCCESS);
        QByteArray stocke;
        {
            QFile f(UserFile());
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            stocke = f.readAll();
            // Touched, so that this process reads it again as another would.
            ASSERT_TRUE(f.seek(0));
            ASSERT_EQ(f.write(stocke), stocke.size());
        }
        const QByteArray garde = QFile::encodeName(c.duDossier ? dossier : UserFile());
        if (c.duDossier) {
            ASSERT_EQ(::chown(garde.constData(), autre, autre), 0);
        }
        ASSERT_EQ(::chmod(garde.constData(), c.duDossier ? 0700 : 0000), 0);
        bool abime = false;
        QString illisible, refus;
        long lu = ERROR_SUCCESS, ecrit = ERROR_SUCCESS;
        {
            DroitsOrdinaires droits;
            ASSERT_TRUE(droits.ok());
            abime = UserFileDamaged();
            illisible = UserFileUnreadable();
            Value v;
            lu = RegQueryValueEx(k, "DossierJob", v);
            ecrit = RegSetValueEx(k, "DossierJob", Value::Sz("/autre/"));
            refus = LastWriteRefusal();
        }
        ASSERT_EQ(::chmod(garde.constData(), 0700), 0);
        ASSERT_EQ(::chown(garde.constData(), ::geteuid(), ::getegid()), 0);
        EXPECT_TRUE(abime);
        EXPECT_EQ(illisible, c.pourquoi);
        EXPECT_EQ(lu, ERROR_FILE_NOT_FOUND);
        EXPECT_EQ(ecrit, ERROR_BADDB);
        EXPECT_EQ(refus, c.pourquoi + ", et il est gardé tel quel");
        QFile f(UserFile());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), stocke);
        QFile::remove(UserFile());
    }
}

// ---- bounds: a file is read in time linear in its size, or refused whole -----------------------

void Place(const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(UserFile()).path());
    QFile f(UserFile());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QByteArray Stored() {
    QFile f(UserFile());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Beyond a bound, a file is refused whole with the words of an unreadable one, as soon as the line
// beyond it is read, and never written over. Without bounds, the deep key was taken in and written
// back one line a level, each with the path above it (13 MB for the first case), and 100,001 keys
// took minutes, each key found among all the ones before it.
TEST(RegistryBounds, AFileBeyondABoundIsRefusedWholeAndNeverWrittenOver) {
    const struct Case {
        const char* label;
        QByteArray bytes;
        const char* logged;
        Bound bound;
    } cases[] = {
        {"une clé 3 000 niveaux de profondeur (9 Ko)", registre_fichiers::Profond(3000), "512 niveaux",
         Bound::Depth},
        {"une clé à 513 niveaux", registre_fichiers::Profond(513), "512 niveaux", Bound::Depth},
        {"100 001 clés", registre_fichiers::Cles(100001), "clés", Bound::Keys},
        {"100 001 valeurs dans une clé", registre_fichiers::Valeurs(100001), "valeurs", Bound::Values},
        {"60 Mo de petites valeurs", registre_fichiers::Valeurs(1500000, 24), "valeurs", Bound::Values},
        {"plus de 64 Mo (jamais lus en mémoire)", {}, "plus de 67108864 octets", Bound::Size},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        IsolatedHome home;
        Place(c.bytes.isEmpty() ? registre_fichiers::Entete() : c.bytes);
        if (c.bytes.isEmpty()) {
            ASSERT_EQ(::truncate(QFile::encodeName(UserFile()).constData(), 64 * 1024 * 1024 + 1), 0);
        }
        const QByteArray placed = Stored();
        planted::LogCapture log;
        EXPECT_TRUE(UserFileDamaged());
        EXPECT_TRUE(log.text().contains(c.logged)) << log.text().toStdString();
        Key k;
        EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\Volyra4", k), ERROR_FILE_NOT_FOUND);
        EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\Volyra4", k), ERROR_BADDB);
        // The bound passed is said, not a damage.
        EXPECT_EQ(UserFileBeyond(), c.bound);
        EXPECT_EQ(LastWriteRefusal(), BoundText(c.bound, false) + ", et il est gardé tel quel");
        EXPECT_TRUE(Stored() == placed);
    }
}

// At the bounds, a file reads whole and takes writes. A lookup costs the path's own length: at
// the cost of the keys or values before it, these reads would take minutes.
TEST_F(Registry, AFileAtTheBoundsReadsWholeAndTakesWrites) {
    const auto readable = [this](const char* label) {
        SCOPED_TRACE(label);
        EXPECT_FALSE(UserFileDamaged());
        Key k = create("SOFTWARE\\Volyra4.7");
        EXPECT_EQ(RegSetValueEx(k, "Parametrage", Value::Sz("Oui")), ERROR_SUCCESS);
        EXPECT_EQ(read(HKEY_CURRENT_USER, "software\\volyra4.7", "PARAMETRAGE").text, "Oui");
    };
    Place(registre_fichiers::Profond(512));
    QString deep = "a";
    for (int i = 1; i < 512; ++i) deep += "\\A";
    EXPECT_EQ(read(HKEY_CURRENT_USER, deep, "v").text, "fond");
    // Another key would be a 513th level.
    Key k;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, deep, k), ERROR_SUCCESS);
    const QByteArray before = Stored();
    EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, deep + "\\b", k), ERROR_NOT_ENOUGH_QUOTA);
    EXPECT_TRUE(LastWriteRefusal().contains("512 niveaux")) << LastWriteRefusal().toStdString();
    EXPECT_EQ(LastWriteBeyond(), Bound::Depth);
    EXPECT_TRUE(Stored() == before);
    readable("512 niveaux");
    EXPECT_EQ(read(HKEY_CURRENT_USER, deep, "v").text, "fond");

    Place(registre_fichiers::Cles(99998)); // and the key above them
    readable("100 000 clés");              // the 100,000th
    QStringList names;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "SOFTWARE", k), ERROR_SUCCESS);
    RegEnumKeys(k, names);
    ASSERT_EQ(names.size(), 100000); // and the user's shell folders' key
    EXPECT_EQ(names.first(), "K0");
    EXPECT_EQ(names[99998], "Volyra4.7");
    EXPECT_EQ(read(HKEY_CURRENT_USER, "SOFTWARE\\k99997", "v").dword, 99997u);
    EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\Encore", k), ERROR_NOT_ENOUGH_QUOTA);
    EXPECT_TRUE(LastWriteRefusal().contains("clés")) << LastWriteRefusal().toStdString();
    EXPECT_EQ(LastWriteBeyond(), Bound::Keys);

    Place(registre_fichiers::Valeurs(99999));
    readable("100 000 valeurs");
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\Volyra4", k), ERROR_SUCCESS);
    RegEnumValues(k, names);
    EXPECT_EQ(names.size(), 99999);
    EXPECT_EQ(read(HKEY_CURRENT_USER, "SOFTWARE\\Volyra4", "v99998").text, "x");
    EXPECT_EQ(RegSetValueEx(k, "V0", Value::Sz("changée")), ERROR_SUCCESS); // no new value
    EXPECT_EQ(RegSetValueEx(k, "Encore", Value::Sz("x")), ERROR_NOT_ENOUGH_QUOTA);
    EXPECT_TRUE(LastWriteRefusal().contains("valeurs")) << LastWriteRefusal().toStdString();
    EXPECT_EQ(LastWriteBeyond(), Bound::Values);
    EXPECT_EQ(read(HKEY_CURRENT_USER, "SOFTWARE\\Volyra4", "v0").text, "changée");
}

// A 60 MB file of a few long values reads whole, and a write keeps them; a value that would make
// the file larger than 64 MiB is refused and the file kept.
TEST_F(Registry, ALargeFileOfLongValuesReadsWholeAndAWriteKeepsIt) {
    Place(registre_fichiers::Valeurs(6, 10 * 1000 * 1000));
    Key k = create("SOFTWARE\\Volyra4.7");
    ASSERT_EQ(RegSetValueEx(k, "Parametrage", Value::Sz("Oui")), ERROR_SUCCESS);
    EXPECT_GT(QFileInfo(UserFile()).size(), 60 * 1000 * 1000);
    const Value v = read(HKEY_CURRENT_USER, "SOFTWARE\\Volyra4", "V5");
    EXPECT_EQ(v.text.size(), 10 * 1000 * 1000);
    EXPECT_EQ(v.text.count('x'), 10 * 1000 * 1000);
    const QByteArray before = Stored();
    EXPECT_EQ(RegSetValueEx(k, "Gros", Value::Binary(QByteArray(3 * 1000 * 1000, '\x7f'))),
              ERROR_NOT_ENOUGH_QUOTA);
    EXPECT_TRUE(LastWriteRefusal().contains("64 Mo")) << LastWriteRefusal().toStdString();
    EXPECT_EQ(LastWriteBeyond(), Bound::Size);
    EXPECT_TRUE(Stored() == before);
    EXPECT_EQ(read(HKEY_CURRENT_USER, "SOFTWARE\\Volyra4.7", "Parametrage").text, "Oui");
}

// A deep key is one line of the file, not one line a level with the path above it, and keys
// keep their order, their names and their case through the file.
TEST_F(Registry, KeysKeepTheirOrderAndADeepKeyIsOneLine) {
    create("SOFTWARE\\X");
    create("SOFTWARE\\Z");
    create("SOFTWARE\\x\\Y"); // under X, made after Z
    Key k = create("SOFTWARE\\Société");
    RegSetValueEx(k, "Été", Value::Sz("1"));
    EXPECT_EQ(read(HKEY_CURRENT_USER, "software\\SOCIÉTÉ", "éTÉ").text, "1");
    QString deep = "SOFTWARE";
    for (int i = 1; i < 512; ++i) deep += "\\Niveau";
    create(deep);
    EXPECT_LT(QFileInfo(UserFile()).size(), 10000); // one line a level: over 1 MB
    Key parent;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "software", parent), ERROR_SUCCESS);
    QStringList names;
    RegEnumKeys(parent, names);
    EXPECT_EQ(names, QStringList({"X", "Z", "Société", "Niveau", "Microsoft"})); // the facts' last
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "software\\x", parent), ERROR_SUCCESS);
    EXPECT_EQ(parent.path, "SOFTWARE\\X");
    RegEnumKeys(parent, names);
    EXPECT_EQ(names, QStringList{"Y"});
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, deep.toLower(), parent), ERROR_SUCCESS);
    EXPECT_EQ(parent.path, deep);
}

// A folder under the file's name is neither read nor replaceable: every write is refused, said
// as it is, and the log says so too (not that the next write replaces it).
TEST_F(Registry, AFolderUnderTheFilesNameRefusesEveryWriteAndSaysWhy) {
    ASSERT_TRUE(QDir().mkpath(UserFile()));
    planted::LogCapture log;
    EXPECT_FALSE(UserFileDamaged());
    EXPECT_TRUE(UserFileUnwritable().contains("un dossier porte son nom"))
        << UserFileUnwritable().toStdString();
    Key k;
    EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\Volyra4", k), ERROR_CANTWRITE);
    EXPECT_EQ(LastWriteRefusal(), UserFileUnwritable());
    EXPECT_TRUE(log.text().contains("aucune écriture ne peut le remplacer")) << log.text().toStdString();
    EXPECT_FALSE(log.text().contains("prochaine écriture le remplace")) << log.text().toStdString();
    EXPECT_TRUE(QFileInfo(UserFile()).isDir());
    const QStringList left =
        QDir(QFileInfo(UserFile()).absolutePath()).entryList({".hkcu.reg.*"}, QDir::Files | QDir::Hidden);
    EXPECT_TRUE(left.isEmpty()) << left.join(",").toStdString();
    // Once the folder is gone, the next write makes the file.
    ASSERT_TRUE(QDir(UserFile()).removeRecursively());
    EXPECT_TRUE(UserFileUnwritable().isEmpty());
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\Volyra4", k), ERROR_SUCCESS);
    EXPECT_TRUE(LastWriteRefusal().isEmpty());
    EXPECT_TRUE(QFileInfo(UserFile()).isFile());
}

// Two processes writing values at the same time, each its own: the number of values found after.
int twoWritersTogether() {
    const QString self = QCoreApplication::applicationFilePath();
    QProcess a, b;
    for (auto [p, tag] : {std::pair{&a, "a"}, std::pair{&b, "b"}}) {
        p->setProgram(self);
        p->setArguments({"--writer", tag});
        p->start();
    }
    EXPECT_TRUE(a.waitForFinished(60000));
    EXPECT_TRUE(b.waitForFinished(60000));
    EXPECT_EQ(a.exitCode(), 0);
    EXPECT_EQ(b.exitCode(), 0);
    Key k;
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\Concurrent", k), ERROR_SUCCESS);
    QStringList names;
    RegEnumValues(k, names);
    return static_cast<int>(names.size());
}

// Two processes writing values at the same time: none is lost.
TEST_F(Registry, TwoProcessesWritingTogetherLoseNothing) {
    EXPECT_EQ(twoWritersTogether(), 100);
}

// Whatever stands under the lock's name that is not a file of its own is neither followed nor
// written; the writes still wait for each other (on the folder), and none is lost or refused.
TEST(RegistryLock, ALockNameHoldingSomethingElseIsNotFollowedAndNoWriteIsLost) {
    for (const planted::Case& c : planted::Cases()) {
        SCOPED_TRACE(c.label);
        IsolatedHome home;
        const QString dir = QFileInfo(UserFile()).path();
        QDir().mkpath(dir);
        const planted::Plant plant(c.kind, dir + "/hkcu.lock", home.path() + "/outside");
        ASSERT_TRUE(plant.Made());
        planted::LogCapture log;
        Key k;
        ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\Volyra4.7", k), ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueEx(k, "Parametrage", Value::Sz("Oui")), ERROR_SUCCESS);
        Value v;
        EXPECT_EQ(RegQueryValueEx(k, "Parametrage", v), ERROR_SUCCESS);
        EXPECT_TRUE(v == Value::Sz("Oui"));
        EXPECT_TRUE(log.text().contains("hkcu.lock")) << log.text().toStdString();
        EXPECT_EQ(twoWritersTogether(), 100);
        EXPECT_EQ(plant.Done(), QString());
    }
}

// A pipe under the registry file's name holds no values. A reader neither waits for a writer of
// the pipe (holding the lock the while, so that every other program's write would wait for ever)
// nor reads it; the other programs' writes go on, the first one putting the file in its place.
TEST_F(Registry, APipeUnderTheFilesNameHoldsNothingAndHoldsUpNoWrite) {
    QDir().mkpath(QFileInfo(UserFile()).path());
    ASSERT_EQ(::mkfifo(QFile::encodeName(UserFile()).constData(), 0600), 0);
    QProcess reader;
    reader.start(QCoreApplication::applicationFilePath(), {"--reader"});
    const bool ended = reader.waitForFinished(60000);
    if (!ended) reader.kill();
    ASSERT_TRUE(ended) << "the reader waits on the pipe"; // read here, it would hold this test too
    EXPECT_EQ(reader.exitCode(), 0);
    EXPECT_EQ(twoWritersTogether(), 100);
    EXPECT_TRUE(QFileInfo(UserFile()).isFile());
}

int writer(const QString& tag) {
    for (int i = 0; i < 50; ++i) {
        Key k;
        if (RegCreateKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\Concurrent", k) != ERROR_SUCCESS) return 1;
        if (RegSetValueEx(k, tag + QString::number(i), Value::Dword(static_cast<uint32_t>(i))) !=
            ERROR_SUCCESS)
            return 2;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc == 3 && QString::fromLatin1(argv[1]) == "--writer") return writer(QString::fromLatin1(argv[2]));
    if (argc == 2 && QString::fromLatin1(argv[1]) == "--reader") {
        Key k;
        return RegOpenKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\Volyra4", k) == ERROR_FILE_NOT_FOUND ? 0 : 1;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
