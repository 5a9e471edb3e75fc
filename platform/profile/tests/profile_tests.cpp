#include "platform/crypto/ansi.h"
#include "platform/profile/profile.h"
#include "platform/shell/tests/droits_ordinaires.h"
#include "platform/shell/tests/full_disk.h"
#include "platform/shell/tests/isolated_home.h"

#include "platform/shell/tests/memory_bound.h"
#include "platform/sidefile/tests/planted.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QStringEncoder>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <random>

using profile::GetPrivateProfileString;
using profile::WritePrivateProfileString;

namespace {

class Profile : public ::testing::Test {
protected:
    IsolatedHome home;
    QString file = home.path() + "/Volyra.INI";

    void writeRaw(const QByteArray& text) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
    QByteArray raw() {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QString get(const QString& key, const QString& def = "DEF", int size = 2048,
                const QString& section = "VOLYRA") {
        return GetPrivateProfileString(section, key, def, size, file);
    }
};

TEST_F(Profile, ReadingFollowsTheProfileRules) {
    writeRaw("; commentaire\r\n[Autre]\r\nFichier=non\r\n[volyra]\r\n  Fichier = /a/b.mdb  \r\nVide=\r\n"
             "Guillemets=\"  avec blancs  \"\r\nUn='x\r\nÉté=chaud\r\n");
    struct Case {
        const char* key;
        const char* expected;
    } cases[] = {
        {"FICHIER", "/a/b.mdb"},           // keys and sections without regard to case, blanks dropped
        {"Vide", ""},                      // an empty value is not the default
        {"Absent", "DEF"},                 // a missing key gives the default
        {"Guillemets", "  avec blancs  "}, // matching quotes are dropped, what they hold kept
        {"Un", "'x"},                      // a lone quote stays
        {"été", "chaud"},                  // UTF-8
    };
    for (const Case& c : cases) EXPECT_EQ(get(c.key), QString::fromUtf8(c.expected)) << c.key;
    EXPECT_EQ(get("Fichier", "DEF", 2048, "Absente"), "DEF");
    EXPECT_EQ(get("x", "défaut   "), "défaut");
}

TEST_F(Profile, AMissingFileGivesTheDefault) {
    EXPECT_EQ(get("Fichier", "AUCUN"), "AUCUN");
    EXPECT_EQ(get("Fichier", ""), "");
}

TEST_F(Profile, TheValueIsCutToTheBuffer) {
    ASSERT_TRUE(WritePrivateProfileString("VOLYRA", "Long", QString(3000, 'x'), file));
    EXPECT_EQ(get("Long").size(), 2047);
    EXPECT_EQ(get("Long", "", 5), "xxxx");
    EXPECT_EQ(get("Absent", "abcdefgh", 5), "abcd");
}

TEST_F(Profile, WritingKeepsEveryOtherLine) {
    writeRaw("; en-tête\n[VOLYRA]\nFichier=/a.mdb\nMnuAff=1\n\n[Autre]\nX=1\n");
    ASSERT_TRUE(WritePrivateProfileString("volyra", "FICHIER", "/b.mdb", file));
    ASSERT_TRUE(WritePrivateProfileString("VOLYRA", "Fichier2", "/c.mdb", file));
    ASSERT_TRUE(WritePrivateProfileString("Nouvelle", "Clé", "é", file));
    // Lines not written keep their bytes, line ends included; new lines take the file's line end.
    EXPECT_EQ(raw(), QByteArray("; en-tête\n[VOLYRA]\nFichier=/b.mdb\nMnuAff=1\nFichier2=/c.mdb\n\n"
                                "[Autre]\nX=1\n[Nouvelle]\nClé=é\n"));
    EXPECT_EQ(get("Fichier2"), "/c.mdb");

    writeRaw("\xEF\xBB\xBF[VOLYRA]\r\nA=1\r\n;  fin   sans retour");
    ASSERT_TRUE(WritePrivateProfileString("VOLYRA", "B", "2", file));
    EXPECT_EQ(raw(), QByteArray("\xEF\xBB\xBF[VOLYRA]\r\nA=1\r\n;  fin   sans retour\r\nB=2\r\n"));
}

TEST_F(Profile, EveryKindOfLineEndIsReadAndKept) {
    // A CR alone ends a line too, as in files from older editors: the write is read back.
    for (const QByteArray& end : {QByteArray("\r"), QByteArray("\n"), QByteArray("\r\n")}) {
        SCOPED_TRACE(end.toHex().toStdString());
        writeRaw("[VOLYRA]" + end + "A=1" + end + "[Autre]" + end + "A=2" + end);
        EXPECT_EQ(get("A"), "1");
        ASSERT_TRUE(WritePrivateProfileString("VOLYRA", "A", "3", file));
        ASSERT_TRUE(WritePrivateProfileString("VOLYRA", "B", "4", file));
        EXPECT_EQ(raw(), "[VOLYRA]" + end + "A=3" + end + "B=4" + end + "[Autre]" + end + "A=2" + end);
        EXPECT_EQ(get("A"), "3");
        EXPECT_EQ(get("B"), "4");
        EXPECT_EQ(get("A", "DEF", 2048, "Autre"), "2");
        EXPECT_EQ(profile::SectionNames(file), (QStringList{"VOLYRA", "Autre"}));
    }
    // Mixed ends stay each as it was; a blank line between two CRs is a line of its own.
    writeRaw("[VOLYRA]\rA=1\n\r\rB=2\r\n");
    ASSERT_TRUE(WritePrivateProfileString("VOLYRA", "A", "5", file));
    EXPECT_EQ(raw(), QByteArray("[VOLYRA]\rA=5\n\r\rB=2\r\n"));
    EXPECT_EQ(get("B"), "2");
}

// An older file in the ANSI code page is read as such; a write leaves its other lines byte for
// byte and writes the new one in the same code page, unless the value needs a character the code
// page lacks.
TEST_F(Profile, AnOlderAnsiFileIsReadAndWrittenInItsCodePage) {
    const QByteArray ancien("[VOLYRA]\r\nFichier=/home/expo/R\xE9gion/F\xE9"
                            "camp 2024.mdb\r\n"
                            "; r\xE9glages \x80\r\n");
    writeRaw(ancien);
    EXPECT_EQ(get("Fichier"), QString::fromUtf8("/home/expo/Région/Fécamp 2024.mdb"));
    ASSERT_TRUE(WritePrivateProfileString("VOLYRA", "Fichier2", QString::fromUtf8("/Évreux.mdb"), file));
    EXPECT_EQ(raw(), ancien + "Fichier2=/\xC9vreux.mdb\r\n");
    EXPECT_EQ(get("Fichier"), QString::fromUtf8("/home/expo/Région/Fécamp 2024.mdb"));
    EXPECT_EQ(get("Fichier2"), QString::fromUtf8("/Évreux.mdb"));

    ASSERT_TRUE(WritePrivateProfileString("VOLYRA", "Fichier3", QString::fromUtf8("/Łódź.mdb"), file));
    EXPECT_TRUE(raw().startsWith("[VOLYRA]\r\nFichier=/home/expo/R\xC3\xA9gion/"));
    EXPECT_EQ(get("Fichier"), QString::fromUtf8("/home/expo/Région/Fécamp 2024.mdb"));
    EXPECT_EQ(get("Fichier2"), QString::fromUtf8("/Évreux.mdb"));
    EXPECT_EQ(get("Fichier3"), QString::fromUtf8("/Łódź.mdb"));
    EXPECT_EQ(profile::KeyNames("VOLYRA", file), (QStringList{"Fichier", "Fichier2", "Fichier3"}));
}

// A file a text editor saved as "Unicode" (UTF-16 with its mark, either byte order) reads its keys,
// and a write makes it UTF-8 with a mark, every key reading as it did and no UTF-16 left in it.
TEST_F(Profile, AUtf16FileIsReadAndWrittenBackAsUtf8) {
    const QString texte = QString::fromUtf8("[VOLYRA]\r\nFichier=/home/expo/Fête de l'Aviculture.mdb\r\n"
                                            "; réglages\r\nLangue=Français\r\n[Autre]\r\nA=1\r\n");
    for (const auto& [ordre, marque] : {std::pair{QStringConverter::Utf16LE, QByteArray("\xFF\xFE")},
                                        std::pair{QStringConverter::Utf16BE, QByteArray("\xFE\xFF")}}) {
        SCOPED_TRACE(marque.toHex().toStdString());
        QStringEncoder utf16(ordre);
        writeRaw(marque + QByteArray(utf16(texte)));
        EXPECT_EQ(get("Fichier"), QString::fromUtf8("/home/expo/Fête de l'Aviculture.mdb"));
        EXPECT_EQ(get("Langue"), QString::fromUtf8("Français"));
        EXPECT_EQ(get("A", "DEF", 2048, "Autre"), "1");
        ASSERT_TRUE(
            WritePrivateProfileString("VOLYRA", "Fichier", QString::fromUtf8("/home/expo/Évreux.mdb"), file));
        EXPECT_EQ(QString::fromUtf8(raw()),
                  QString::fromUtf8("\xEF\xBB\xBF[VOLYRA]\r\nFichier=/home/expo/Évreux.mdb\r\n"
                                    "; réglages\r\nLangue=Français\r\n[Autre]\r\nA=1\r\n"));
        EXPECT_EQ(get("Langue"), QString::fromUtf8("Français"));
        EXPECT_EQ(get("A", "DEF", 2048, "Autre"), "1");
    }
}

// Every encoding a settings file comes in reads its keys, and a write of one key leaves every
// other key reading as it did. UTF-16 is known by its zero bytes as well as by its mark (and
// becomes UTF-8 with a mark); an ANSI file whose first bytes happen to be FF FE holds no zero
// byte and stays ANSI, byte for byte but the line written.
TEST_F(Profile, EveryEncodingReadsAndWritesBackItsSettings) {
    const QString avant = QString::fromUtf8("[VOLYRA]\r\nFichier=/home/expo/Fête de l'Aviculture.mdb\r\n"
                                            "; réglages\r\nLangue=Français\r\n[Autre]\r\nA=1\r\n");
    QString apres = avant;
    apres.replace(QString::fromUtf8("Fête de l'Aviculture"), QString::fromUtf8("Évreux"));
    const QString tete = QString::fromUtf8("ÿþ note\r\n"); // FF FE in Windows-1252
    const auto utf16 = [](QStringConverter::Encoding ordre, const QString& t) {
        QStringEncoder e(ordre);
        return QByteArray(e(t));
    };
    const QByteArray marque8("\xEF\xBB\xBF");
    const struct {
        const char* cas;
        QByteArray octets, ecrits;
    } cas[] = {
        {"UTF-8", avant.toUtf8(), apres.toUtf8()},
        {"UTF-8 avec marque", marque8 + avant.toUtf8(), marque8 + apres.toUtf8()},
        {"ANSI", ansi::FromUnicode(avant), ansi::FromUnicode(apres)},
        {"ANSI commençant par FF FE", ansi::FromUnicode(tete + avant), ansi::FromUnicode(tete + apres)},
        {"UTF-16 LE avec marque", "\xFF\xFE" + utf16(QStringConverter::Utf16LE, avant),
         marque8 + apres.toUtf8()},
        {"UTF-16 BE avec marque", "\xFE\xFF" + utf16(QStringConverter::Utf16BE, avant),
         marque8 + apres.toUtf8()},
        {"UTF-16 LE sans marque", utf16(QStringConverter::Utf16LE, avant), marque8 + apres.toUtf8()},
        {"UTF-16 BE sans marque", utf16(QStringConverter::Utf16BE, avant), marque8 + apres.toUtf8()},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.cas);
        writeRaw(c.octets);
        EXPECT_EQ(get("Fichier"), QString::fromUtf8("/home/expo/Fête de l'Aviculture.mdb"));
        EXPECT_EQ(get("Langue"), QString::fromUtf8("Français"));
        EXPECT_EQ(get("A", "DEF", 2048, "Autre"), "1");
        QString pourquoi;
        ASSERT_TRUE(WritePrivateProfileString("VOLYRA", "Fichier", QString::fromUtf8("/home/expo/Évreux.mdb"),
                                              file, &pourquoi))
            << pourquoi.toStdString();
        EXPECT_EQ(raw(), c.ecrits);
        EXPECT_EQ(get("Fichier"), QString::fromUtf8("/home/expo/Évreux.mdb"));
        EXPECT_EQ(get("Langue"), QString::fromUtf8("Français"));
        EXPECT_EQ(get("A", "DEF", 2048, "Autre"), "1");
    }
}

// Each content a settings file may be found with, read, written and read back: a file of zeros
// (as a crash leaves one), with or without a mark before them, holds nothing and is written whole;
// a file that starts with the UTF-8 mark is UTF-8 whatever follows; UTF-16 is read and written
// back as UTF-8; a cut UTF-16 file is never written. Every write told done reads back, and so
// does the next one.
TEST_F(Profile, EveryContentReadsWritesAndReadsBack) {
    const QString texte = QString::fromUtf8("[VOLYRA]\r\nFichier=/home/expo/Fête.mdb\r\n");
    const QString ecrit = QString::fromUtf8("[VOLYRA]\r\nFichier=/home/expo/Évreux.mdb\r\n");
    const auto utf16 = [](QStringConverter::Encoding ordre, const QString& t) {
        QStringEncoder e(ordre);
        return QByteArray(e(t));
    };
    const QByteArray marque8("\xEF\xBB\xBF"), zeros(4096, '\0');
    const QByteArray le = utf16(QStringConverter::Utf16LE, texte),
                     be = utf16(QStringConverter::Utf16BE, texte);
    const struct {
        const char* cas;
        QByteArray octets;
        bool lu;          // "Fichier" reads before the write
        QByteArray apres; // the file after the write; empty: the write is refused
    } cas[] = {
        {"zéros", zeros, false, ecrit.toUtf8()},
        {"un zéro", QByteArray(1, '\0'), false, ecrit.toUtf8()},
        {"FF FE puis zéros", "\xFF\xFE" + zeros, false, marque8 + ecrit.toUtf8()},
        {"FF FE puis zéros en nombre impair", "\xFF\xFE" + zeros.chopped(1), false, marque8 + ecrit.toUtf8()},
        {"FE FF puis zéros", "\xFE\xFF" + zeros, false, marque8 + ecrit.toUtf8()},
        {"EF BB BF puis zéros", marque8 + zeros, false, marque8 + ecrit.toUtf8()},
        {"EF BB BF et UTF-8", marque8 + texte.toUtf8(), true, marque8 + ecrit.toUtf8()},
        {"EF BB BF, UTF-8 puis zéros", marque8 + texte.toUtf8() + zeros.left(600), true,
         marque8 + ecrit.toUtf8() + zeros.left(600)},
        {"UTF-16 LE avec marque", "\xFF\xFE" + le, true, marque8 + ecrit.toUtf8()},
        {"UTF-16 BE avec marque", "\xFE\xFF" + be, true, marque8 + ecrit.toUtf8()},
        {"UTF-16 LE sans marque", le, true, marque8 + ecrit.toUtf8()},
        {"UTF-16 BE sans marque", be, true, marque8 + ecrit.toUtf8()},
        {"UTF-16 LE coupé", "\xFF\xFE" + le.chopped(1), false, {}},
        {"UTF-16 BE coupé sans marque", be.chopped(1), false, {}},
        // Zeros after the text or before it (what a crash leaves) are no part of it: they neither
        // change how it is read nor hide its first section.
        {"UTF-16 LE sans marque puis zéros", le + zeros, true, marque8 + ecrit.toUtf8()},
        {"UTF-16 BE sans marque puis zéros", be + zeros, true, marque8 + ecrit.toUtf8()},
        {"UTF-16 LE avec marque puis zéros en nombre impair", "\xFF\xFE" + le + zeros.chopped(1), true,
         marque8 + ecrit.toUtf8()},
        {"UTF-16 BE avec marque puis zéros en nombre impair", "\xFE\xFF" + be + zeros.chopped(1), true,
         marque8 + ecrit.toUtf8()},
        {"UTF-16 LE sans marque entre des zéros", zeros + le + zeros, true, marque8 + ecrit.toUtf8()},
        {"UTF-16 BE avec marque après des zéros", "\xFE\xFF" + zeros + be, true, marque8 + ecrit.toUtf8()},
        {"zéros puis UTF-8", zeros + texte.toUtf8(), true, zeros + ecrit.toUtf8()},
        {"trois zéros puis UTF-8", zeros.left(3) + texte.toUtf8(), true, zeros.left(3) + ecrit.toUtf8()},
        {"EF BB BF, zéros puis UTF-8", marque8 + zeros + texte.toUtf8(), true,
         marque8 + zeros + ecrit.toUtf8()},
        {"zéros puis ANSI", zeros + ansi::FromUnicode(texte), true, zeros + ansi::FromUnicode(ecrit)},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.cas);
        writeRaw(c.octets);
        EXPECT_EQ(get("Fichier"), c.lu ? QString::fromUtf8("/home/expo/Fête.mdb") : "DEF");
        QString pourquoi;
        const bool fait = WritePrivateProfileString(
            "VOLYRA", "Fichier", QString::fromUtf8("/home/expo/Évreux.mdb"), file, &pourquoi);
        EXPECT_EQ(fait, !c.apres.isEmpty()) << pourquoi.toStdString();
        if (!fait) {
            EXPECT_FALSE(pourquoi.isEmpty());
            EXPECT_EQ(raw(), c.octets);
            EXPECT_EQ(get("Fichier"), "DEF");
            continue;
        }
        EXPECT_EQ(raw(), c.apres);
        EXPECT_EQ(get("Fichier"), QString::fromUtf8("/home/expo/Évreux.mdb"));
        EXPECT_TRUE(WritePrivateProfileString("VOLYRA", "MnuAff", "2", file, &pourquoi))
            << pourquoi.toStdString();
        EXPECT_EQ(get("Fichier"), QString::fromUtf8("/home/expo/Évreux.mdb"));
        EXPECT_EQ(get("MnuAff"), "2");
    }
}

// A file taken for UTF-16 that does not decode (cut to an odd length, a lone surrogate) cannot be
// read: it is never written, and the refusal says why.
TEST_F(Profile, AFileThatCannotBeReadIsNeverWritten) {
    const QString texte = "[VOLYRA]\r\nFichier=/a.mdb\r\n";
    QStringEncoder le(QStringConverter::Utf16LE);
    const QByteArray utf16 = le(texte);
    QByteArray seul = "\xFF\xFE" + utf16;
    seul.insert(4, "\x00\xD8", 2); // a high surrogate with no low one after it
    const struct {
        const char* cas;
        QByteArray octets;
    } cas[] = {
        {"coupé sans marque", utf16.chopped(1)},
        {"coupé avec marque", "\xFF\xFE" + utf16.chopped(1)},
        {"surrogat seul", seul},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.cas);
        writeRaw(c.octets);
        EXPECT_EQ(get("Fichier"), "DEF");
        QString pourquoi;
        EXPECT_FALSE(WritePrivateProfileString("VOLYRA", "Fichier2", "/b.mdb", file, &pourquoi));
        EXPECT_TRUE(pourquoi.contains("n'est pas un texte lisible")) << pourquoi.toStdString();
        EXPECT_EQ(raw(), c.octets);
    }
}

// Every key of every section as it reads, by section and key without regard to case.
QMap<QPair<QString, QString>, QString> everyValue(const QString& file) {
    QMap<QPair<QString, QString>, QString> out;
    for (const QString& section : profile::SectionNames(file))
        for (const QString& key : profile::KeyNames(section, file))
            out[{section.toCaseFolded(), key.toCaseFolded()}] =
                GetPrivateProfileString(section, key, "ABSENT", 4096, file);
    return out;
}

// In an older ANSI file, bytes of the code page may happen to form UTF-8 ("Ã©" is C3 A9): once a
// write has replaced the file's last sequence that is not UTF-8, the other lines must still read
// as they did, and the key written as it was written.
TEST_F(Profile, AWriteChangesTheReadingOfNoOtherKey) {
    struct Case {
        const char* name;
        QByteArray file;
        QString section, key, value;
    } cases[] = {
        {"another key", "[VOLYRA]\r\nFichier=R\xE9gion\r\nNom=\xC3\xA9t\xC3\xA9\r\n", "VOLYRA", "Fichier",
         "x"},
        {"the section written", "[S\xC3\xA9]\r\nk=\xE9\r\n", QString::fromUtf8("SÃ©"), "k", "x"},
        {"a key deleted", "[VOLYRA]\r\nA=\xE9\r\nB=\xC3\xA9\r\n", "VOLYRA", "A", QString()},
        {"a section deleted", "[A]\r\nk=\xE9\r\n[B]\r\nk=\xC3\xA9\r\n", "A", QString(), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeRaw(c.file);
        auto expected = everyValue(file);
        ASSERT_TRUE(WritePrivateProfileString(c.section, c.key, c.value, file));
        if (c.key.isNull()) {
            expected.removeIf([&](auto it) { return it.key().first == c.section.toCaseFolded(); });
        } else if (c.value.isNull()) {
            expected.remove({c.section.toCaseFolded(), c.key.toCaseFolded()});
        } else {
            EXPECT_EQ(GetPrivateProfileString(c.section, c.key, "ABSENT", 100, file), c.value);
            expected[{c.section.toCaseFolded(), c.key.toCaseFolded()}] = c.value;
        }
        EXPECT_EQ(everyValue(file), expected);
    }

    // Files made of hostile lines: bytes of either encoding, sections and keys spelt in both,
    // every kind of line end, a byte-order mark or none.
    const std::vector<QByteArray> names = {"S", "s", "S\xE9", "S\xC3\xA9", "T"};
    const std::vector<QByteArray> keys = {"Fichier", "k", "Cl\xE9", "Cl\xC3\xA9"};
    const std::vector<QByteArray> values = {"x",       "\xE9",  "\xC3\xA9", "\xC3",
                                            "a\xA9 b", "\"q\"", "",         "\xE2\x82\xAC"};
    const std::vector<QByteArray> ends = {"\r\n", "\n", "\r"};
    const QStringList written = {"x", QString::fromUtf8("é"), QString::fromUtf8("Ã©"), QString::fromUtf8("Ł"),
                                 ""};
    std::mt19937 random(55);
    const auto pick = [&](const auto& list) { return list[random() % list.size()]; };
    for (int n = 0; n < 400; ++n) {
        QByteArray text = random() % 8 == 0 ? "\xEF\xBB\xBF" : "";
        for (int lines = 1 + random() % 8; lines > 0; --lines) {
            switch (random() % 5) {
            case 0:
                text += "[" + pick(names) + "]";
                break;
            case 1:
                text += "; r\xE9glages";
                break;
            case 2:
                text += random() % 2 ? "" : "  ";
                break;
            default:
                text += pick(keys) + "=" + pick(values);
                break;
            }
            if (lines > 1 || random() % 2) text += pick(ends);
        }
        writeRaw(text);
        QStringList sections = profile::SectionNames(file);
        sections << "Nouvelle";
        const QString section = pick(sections);
        const QString key =
            pick(QStringList{"Fichier", "k", QString::fromUtf8("Clé"), QString::fromUtf8("ClÃ©")});
        const QString value = pick(written);
        auto expected = everyValue(file);
        expected[{section.toCaseFolded(), key.toCaseFolded()}] = value;
        ASSERT_TRUE(WritePrivateProfileString(section, key, value, file)) << text.toHex().toStdString();
        EXPECT_EQ(everyValue(file), expected) << text.toHex().toStdString() << " " << section.toStdString()
                                              << " " << key.toStdString() << "=" << value.toStdString();
    }
}

// Reads and writes of a file of millions of empty lines: false at the first that goes wrong.
bool readAndWriteAmongEmptyLines(const QString& file) {
    const auto get = [&](const char* key) {
        return GetPrivateProfileString("VOLYRA", key, "DEF", 100, file);
    };
    return get("Fichier") == "/a.mdb" && profile::KeyNames("VOLYRA", file) == QStringList{"Fichier"} &&
           profile::SectionNames(file) == QStringList{"VOLYRA"} &&
           WritePrivateProfileString("VOLYRA", "Fichier", "/b.mdb", file) &&
           WritePrivateProfileString("VOLYRA", "MnuAff", "2", file) && get("Fichier") == "/b.mdb" &&
           get("MnuAff") == "2" && QFileInfo(file).size() == 4 * 1024 * 1024 + 36;
}

// A file of millions of empty lines costs its own bytes at each read and write, not some hundred
// bytes a line: 4 MB of line ends (two million lines) within 96 MB.
TEST_F(Profile, MillionsOfEmptyLinesCostTheirBytesAlone) {
    writeRaw(QByteArray("\r\n").repeated(2 * 1024 * 1024) + "[VOLYRA]\r\nFichier=/a.mdb\r\n");
    std::string report;
    EXPECT_TRUE(WithinMemory(
        96 << 20, [&] { return readAndWriteAmongEmptyLines(file); }, &report))
        << report;
}

// A section or key given with blanks around it is the one the file holds without them, for a
// read as for a write: what is written under " k " reads back under " k " and "k".
TEST_F(Profile, BlanksAroundTheNamesGivenFollowOneRule) {
    writeRaw("[VOLYRA]\r\nk=1\r\n");
    EXPECT_EQ(get(" k "), "1");
    EXPECT_EQ(get("k", "DEF", 2048, " VOLYRA "), "1");
    const struct {
        const char *section, *cle, *lue;
    } cas[] = {{"VOLYRA", " k ", "k"}, {" VOLYRA ", "k", " k "}, {"\tAutre ", " j", "j "}};
    for (const auto& c : cas) {
        SCOPED_TRACE(c.cle);
        QString pourquoi;
        ASSERT_TRUE(WritePrivateProfileString(c.section, c.cle, "2", file, &pourquoi))
            << pourquoi.toStdString();
        EXPECT_EQ(GetPrivateProfileString(c.section, c.cle, "DEF", 100, file), "2");
        EXPECT_EQ(GetPrivateProfileString(QString(c.section).trimmed(), c.lue, "DEF", 100, file), "2");
        EXPECT_EQ(profile::KeyNames(c.section, file).filter(QString(c.cle).trimmed()).size(), 1);
    }
    EXPECT_EQ(raw(), "[VOLYRA]\r\nk=2\r\n[Autre]\r\nj=2\r\n");
    EXPECT_EQ(profile::SectionNames(file), (QStringList{"VOLYRA", "Autre"}));
}

TEST_F(Profile, NullValueDeletesTheKeyAndNullKeyTheSection) {
    ASSERT_TRUE(WritePrivateProfileString("A", "k1", "1", file));
    ASSERT_TRUE(WritePrivateProfileString("A", "k2", "2", file));
    ASSERT_TRUE(WritePrivateProfileString("B", "k", "3", file));
    ASSERT_TRUE(WritePrivateProfileString("A", "k1", QString(), file));
    EXPECT_EQ(profile::KeyNames("A", file), QStringList{"k2"});
    ASSERT_TRUE(WritePrivateProfileString("A", QString(), QString(), file));
    EXPECT_EQ(profile::SectionNames(file), QStringList{"B"});
}

TEST_F(Profile, RefusedWrites) {
    EXPECT_FALSE(WritePrivateProfileString("VOLYRA", "Fichier", "x", home.path() + "/absent/Volyra.INI"));
    EXPECT_FALSE(WritePrivateProfileString("VOLYRA", "Fichier", "a\n[Piège]\nb=c", file));
    EXPECT_FALSE(QFile::exists(file));
    // A key or section that would not read back as written (a key holding "=", or read as a
    // header or a comment; a section holding "]"): refused, and nothing is written.
    writeRaw("[VOLYRA]\r\nFichier=/a.mdb\r\n");
    const struct {
        const char *section, *cle;
    } illisibles[] = {{"VOLYRA", "a=b"}, {"VOLYRA", "[Autre]"}, {"VOLYRA", ";note"}, {"A]B", "k"}};
    for (const auto& c : illisibles) {
        QString pourquoi;
        EXPECT_FALSE(WritePrivateProfileString(c.section, c.cle, "1", file, &pourquoi)) << c.cle;
        EXPECT_TRUE(pourquoi.contains("ne se relirait pas")) << pourquoi.toStdString();
    }
    EXPECT_EQ(raw(), "[VOLYRA]\r\nFichier=/a.mdb\r\n");
}

// A file at the bound the reader keeps (8 MiB, and just under it): a write that would take it
// beyond is refused and says so, the file is left byte for byte and every key reads as before; a
// write that keeps it within the bound is done.
TEST_F(Profile, AWriteBeyondTheReadersBoundIsRefusedAndTheFileKept) {
    for (const qsizetype size : {qsizetype(8388598), qsizetype(8) << 20}) {
        SCOPED_TRACE(size);
        QByteArray text = "[VOLYRA]\r\nFichier=/a.mdb\r\n";
        for (int i = 0; text.size() < size - 64; ++i) text += "Cle" + QByteArray::number(i) + "=valeur\r\n";
        const QByteArray last = "Derniere=";
        const QByteArray fin(size - text.size() - last.size() - 2, 'x');
        text += last + fin + "\r\n";
        ASSERT_EQ(text.size(), size);
        writeRaw(text);
        const QStringList keys = profile::KeyNames("VOLYRA", file);
        ASSERT_EQ(get("Fichier"), "/a.mdb");

        QString why;
        EXPECT_FALSE(WritePrivateProfileString("VOLYRA", "Nouvelle", "valeur", file, &why));
        EXPECT_TRUE(why.startsWith("il dépasserait 8 Mo")) << why.toStdString();
        EXPECT_FALSE(WritePrivateProfileString("VOLYRA", "Fichier", "/un/chemin/plus/long.mdb", file));
        EXPECT_TRUE(raw() == text);
        EXPECT_EQ(profile::KeyNames("VOLYRA", file), keys);
        EXPECT_EQ(get("Fichier"), "/a.mdb");
        EXPECT_EQ(get("Cle0"), "valeur");
        EXPECT_EQ(get("Derniere"), QString::fromLatin1(fin));
        EXPECT_EQ(get("Nouvelle"), "DEF");

        EXPECT_TRUE(WritePrivateProfileString("VOLYRA", "Fichier", "/b.mdb", file, &why))
            << why.toStdString();
        EXPECT_EQ(get("Fichier"), "/b.mdb");
        EXPECT_EQ(raw().size(), size);
    }
}

// A disk that fills up during a write: false, and the file as it was.
TEST_F(Profile, AWriteCutByAFullDiskLeavesTheFileAsItWas) {
    writeRaw("[VOLYRA]\r\nFichier=/a.mdb\r\n");
    bool written = true;
    {
        DisquePlein plein(32);
        written = WritePrivateProfileString("VOLYRA", "Fichier2", QString(100, 'x'), file);
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(raw(), QByteArray("[VOLYRA]\r\nFichier=/a.mdb\r\n"));
}

// A writable file in a folder that cannot be written: a write makes a new file beside it, so it
// is refused, saying so, and the file stays as it was.
TEST_F(Profile, AFolderThatCannotBeWrittenIsToldAsSuch) {
    const QString dossier = home.folder("lecture");
    file = dossier + "Volyra.INI";
    writeRaw("[VOLYRA]\r\nFichier=/a.mdb\r\n");
    ASSERT_TRUE(QFile::setPermissions(dossier, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    QString pourquoi;
    bool ecrit = true;
    {
        DroitsOrdinaires droits;
        ASSERT_TRUE(droits.ok());
        ecrit = WritePrivateProfileString("VOLYRA", "Fichier", "/b.mdb", file, &pourquoi);
    }
    QFile::setPermissions(dossier, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_FALSE(ecrit);
    EXPECT_TRUE(
        pourquoi.startsWith(QDir(dossier).absolutePath().prepend("le dossier ") + " ne peut être écrit"))
        << pourquoi.toStdString();
    EXPECT_FALSE(pourquoi.contains("protégé")) << pourquoi.toStdString();
    EXPECT_EQ(raw(), "[VOLYRA]\r\nFichier=/a.mdb\r\n");
}

// A file this account may not read, or one in a folder it may not pass, is there all the same:
// it reads as its defaults, the reason told being its rights and their owner (never a missing
// file), and a write leaves it as it is.
TEST_F(Profile, AFileThisAccountMayNotReadIsToldByItsRightsAndNeverWritten) {
    const auto compte = [](uid_t uid) {
        const struct passwd* pw = ::getpwuid(uid);
        return pw ? QStringLiteral("compte « %1 »").arg(pw->pw_name)
                  : QStringLiteral("compte n° %1").arg(uid);
    };
    const auto groupe = [](gid_t gid) {
        const struct group* gr = ::getgrgid(gid);
        return gr ? QStringLiteral("groupe « %1 »").arg(gr->gr_name)
                  : QStringLiteral("groupe n° %1").arg(gid);
    };
    constexpr uid_t autre = 4242;
    const QString dossier = home.folder("partage");
    const QString cheminDossier = QDir(dossier).absolutePath();
    const struct Cas {
        const char* nom;
        bool autreCompte; // the file or folder given to another account (root alone can)
        bool duDossier;
        mode_t droits;
        QString pourquoi;
    } cas[] = {
        {"le sien sans aucun droit", false, false, 0000,
         "ce compte n'a pas le droit de le lire ; ses droits (---------, propriétaire : " +
             compte(::geteuid()) + ") n'en laissent la lecture à aucun compte"},
        {"celui d'un autre compte, à lui seul", true, false, 0600,
         "ce compte n'a pas le droit de le lire ; ses droits (rw-------, propriétaire : " + compte(autre) +
             ") n'en laissent la lecture qu'à son propriétaire"},
        {"dans le dossier d'un autre compte et de son groupe", true, true, 0750,
         "ce compte n'a pas le droit de passer par son dossier " + cheminDossier +
             " ; ses droits (rwxr-x---, "
             "propriétaire : " +
             compte(autre) + ") n'en laissent le passage qu'à son propriétaire et au " + groupe(autre)},
    };
    const QByteArray texte = "[VOLYRA]\r\nFichier=/a.mdb\r\n";
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        if (c.autreCompte && ::geteuid() != 0) continue; // only root gives a file to another account
        file = dossier + "Volyra.INI";
        writeRaw(texte);
        const QByteArray garde = QFile::encodeName(c.duDossier ? cheminDossier : file);
        if (c.autreCompte) {
            ASSERT_EQ(::chown(garde.constData(), autre, autre), 0);
        }
        ASSERT_EQ(::chmod(garde.constData(), c.droits), 0);
        QString lu, refus, pourquoi;
        bool ecrit = true;
        {
            DroitsOrdinaires droits;
            ASSERT_TRUE(droits.ok());
            lu = get("Fichier");
            refus = profile::LastReadRefusal();
            ecrit = WritePrivateProfileString("VOLYRA", "Fichier", "/b.mdb", file, &pourquoi);
        }
        EXPECT_EQ(lu, "DEF");
        EXPECT_EQ(refus, c.pourquoi);
        EXPECT_FALSE(ecrit);
        EXPECT_EQ(pourquoi, file + " n'est ni lu ni remplacé : " + c.pourquoi);
        ASSERT_EQ(::chmod(garde.constData(), c.duDossier ? 0700 : 0600), 0);
        ASSERT_EQ(::chown(garde.constData(), ::geteuid(), ::getegid()), 0);
        EXPECT_EQ(raw(), texte);
        QFile::remove(file);
    }
}

TEST_F(Profile, TheFileIsFoundWithoutRegardToCase) {
    const QString lower = home.path() + "/volyra.ini";
    QFile f(lower);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[VOLYRA]\nFichier=/x.mdb\n");
    f.close();
    EXPECT_EQ(get("Fichier"), "/x.mdb");
    ASSERT_TRUE(WritePrivateProfileString("VOLYRA", "MnuAff", "2", file));
    EXPECT_EQ(QDir(home.path()).entryList(QDir::Files), QStringList{"volyra.ini"});
    EXPECT_EQ(GetPrivateProfileString("VOLYRA", "MnuAff", "", 10, lower), "2");
}

// The file holds the exchange password: created and rewritten for its owner alone, and an
// existing file that is stricter stays so.
TEST_F(Profile, WrittenFilesAreTheOwnersAlone) {
    auto mode = [this] {
        struct stat st {};
        EXPECT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
        return st.st_mode & 0777;
    };
    ASSERT_TRUE(WritePrivateProfileString("VOLYRA", "MotPasse", "secret", file));
    EXPECT_EQ(mode(), 0600u);
    for (const auto& [avant, apres] :
         {std::pair{0644u, 0600u}, {0666u, 0600u}, {0640u, 0600u}, {0600u, 0600u}}) {
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), avant), 0);
        ASSERT_TRUE(WritePrivateProfileString("VOLYRA", "Fichier", QString::number(avant, 8), file));
        EXPECT_EQ(mode(), apres) << std::oct << avant;
        EXPECT_EQ(get("Fichier"), QString::number(avant, 8));
    }
    // Stricter rights stay: a read-only file, written where the user may (root) or refused.
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0400), 0);
    const QByteArray texte = raw();
    const bool ecrit = WritePrivateProfileString("VOLYRA", "Fichier", "autre", file);
    EXPECT_EQ(mode(), 0400u);
    EXPECT_EQ(raw() == texte, !ecrit);
}

// Whatever stands under the file's name that is no settings file (a link, dangling or not, a pipe,
// a folder, a file of 3 GB made sparse) is neither followed nor read whole nor replaced: the
// reads give the defaults, a write is refused with its reason, and what a link points to stays
// as it was. Another name of a file is that file, read, and a write puts a new file under this
// name alone. Run in a child, so that a pipe that hangs a regression fails the test.
TEST_F(Profile, WhatStandsUnderTheNameIsNeitherFollowedNorReadBeyondItsBound) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (std::size_t k = 0; k <= planted::Cases().size(); ++k) {
        const bool sparse = k == planted::Cases().size();
        const bool another = !sparse && planted::Cases()[k].kind == planted::Kind::HardLink;
        SCOPED_TRACE(sparse ? "a sparse file of 3 GB" : planted::Cases()[k].label);
        const QString outside = home.path() + QStringLiteral("/outside%1").arg(k);
        std::optional<planted::Plant> plant;
        if (sparse) {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_TRUE(f.write("[VOLYRA]\r\nFichier=/a.mdb\r\n") > 0);
            ASSERT_TRUE(f.resize(qint64(3) << 30));
        } else {
            plant.emplace(planted::Cases()[k].kind, file, outside);
            ASSERT_TRUE(plant->Made());
        }
        EXPECT_EXIT(
            {
                ::alarm(60);
                QString why;
                const bool defaults = get("Fichier") == "DEF" && profile::SectionNames(file).isEmpty() &&
                                      profile::KeyNames("VOLYRA", file).isEmpty();
                // What stands there is said, for the programs to tell the user; a file is read.
                const bool said = profile::LastReadRefusal().isEmpty() == another;
                const bool written = WritePrivateProfileString("VOLYRA", "Fichier", "/b.mdb", file, &why);
                const bool told =
                    written ? why.isEmpty() : why.contains(QDir(home.path()).filePath("Volyra.INI"));
                std::_Exit(defaults && said && written == another && told ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
        if (plant) {
            // The write took place in the child, under another home: here the plant stands as it was.
            EXPECT_EQ(plant->Done(), QString());
            plant->Remove();
        } else {
            EXPECT_EQ(QFileInfo(file).size(), qint64(3) << 30);
            QFile::remove(file);
        }
    }
}

} // namespace
