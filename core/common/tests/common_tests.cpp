/*
 * Checks the common layer (log and error boxes, INI and registry settings, documents folder, path
 * helpers, number texts) against files in an isolated home. A typical test writes or plants
 * something, calls the function, then reads back the file, the value or the box. ScriptedDialogs
 * takes the answers in advance and lists the boxes shown, so a test can count them as well as
 * compare their texts. The names of the log, the INI file, its section and the registry key are
 * globals that outlive a test, so each test must set those it depends on.
 */
#include "core/common/apiini.h"
#include "core/common/avisreglages.h"
#include "core/common/baseregistre.h"
#include "core/common/defregistre.h"
#include "core/common/fonction.h"
#include "core/common/gestionerr.h"
#include "core/common/globals.h"
#include "platform/dao/dao.h"
#include "platform/error/runerror.h"
#include "platform/registry/tests/fichiers.h"
#include "platform/shell/tests/isolated_home.h"
#include "platform/sidefile/tests/planted.h"
#include "platform/ui/scripted_dialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringEncoder>

#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace registry;

namespace {

// Lines end in CR LF, the last one included; that last pair is removed before the split, which
// would otherwise add an empty line. "a\r\nb\r\n" gives two lines. A missing file gives an empty
// list, but an empty file gives one empty line.
QStringList readLines(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QString text = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(text.isEmpty() || text.endsWith("\r\n"));
    text.chop(2);
    return text.split("\r\n");
}

// The text of a log line after its date, time and tab.
QString logText(const QString& line) {
    // Without a tab indexOf gives -1, so the text starts at 0 and the line comes back whole.
    return line.mid(line.indexOf('\t') + 1);
}

// Members are built in the order they are declared: job is made from home and must follow it, and
// dialogs exists before SetUp runs, so a box raised by opening the log is already scripted.
class Common : public ::testing::Test {
protected:
    IsolatedHome home;
    ui::ScriptedDialogs dialogs;
    QString job = home.folder("Volyra/Programme");

    void SetUp() override {
        NomFichierLog = job + "Log_Voly12025.TXT";
        FichierIni = job + "Volyra.INI";
        SectionIni = "VOLYRA";
        // Comes after the names are set, because the log is opened under the global NomFichierLog.
        ModGestionErr::OuvreLog(true);
    }
    QStringList log() {
        QStringList out;
        for (const QString& l : readLines(NomFichierLog)) out << logText(l);
        return out;
    }
};

// ---- log and error dialog -----------------------------------------------------------------------

TEST_F(Common, LogLinesAreAppendedInOrderAndTheFileIsClosedBetweenLines) {
    ModGestionErr::EcritLog("premier");
    ModGestionErr::EcritLog("second");
    // A text holding a line end takes two lines of the file, so three calls give four lines.
    ModGestionErr::EcritLog("ligne 1\r\nligne 2");
    const QStringList lines = readLines(NomFichierLog);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[0].contains(" - "));
    EXPECT_EQ(log(), (QStringList{"premier", "second", "ligne 1", "ligne 2"}));
    // Another program may move the log away between two lines: the next line makes a new one.
    ASSERT_TRUE(QFile::remove(NomFichierLog));
    ModGestionErr::EcritLog("après");
    EXPECT_EQ(log(), QStringList{"après"});
}

// One call must leave three traces: the answer returned, two log lines (the error, then the answer
// by name) and the box itself. The log puts place, number, description, source and detail on one
// line, separated by spaces; here source and detail are empty, which leaves the two spaces at its
// end.
TEST_F(Common, ErrorDialogLogsAndReturnsTheAnswer) {
    dialogs.Answer(ui::vbRetry);
    const ModGestionErr::InfoErreur e{3024, "Fichier introuvable", ""};
    EXPECT_EQ(ModGestionErr::GestionErreur(e, "VOLYRA.Form_Load", "", true), ui::vbRetry);
    EXPECT_EQ(log(), (QStringList{"VOLYRA.Form_Load Erreur N° 3024 Fichier introuvable  ", "Reponse Retry"}));
    ASSERT_EQ(dialogs.Asked().size(), 1u);
    const ui::Question& q = dialogs.Asked()[0];
    EXPECT_EQ(q.kind, ui::Question::ErrorBox);
    EXPECT_EQ(q.title, "VOLYRA.Form_Load");
    EXPECT_EQ(q.text, "Erreur N° 3024\nFichier introuvable\n\n");
    EXPECT_EQ(q.style, 1);
}

// With the last argument false the error is logged but no box appears and 0 comes back. The three
// answers therefore go to the three later calls, and Asked()[0] belongs to the second call. An
// answer without a known name, here 9, is returned unchanged and logged as "?=9".
TEST_F(Common, ErrorDialogWithoutAskingAndOddAnswers) {
    const ModGestionErr::InfoErreur e{5, "Argument incorrect", "Volyra4"};
    EXPECT_EQ(ModGestionErr::GestionErreur(e, "Main", "détail", false), 0);
    dialogs.Answer(ui::vbIgnore).Answer(ui::vbAbort).Answer(9);
    EXPECT_EQ(ModGestionErr::GestionErreur(e, "Main", "", true), ui::vbIgnore);
    EXPECT_EQ(ModGestionErr::GestionErreur(e, "Main", "", true), ui::vbAbort);
    EXPECT_EQ(ModGestionErr::GestionErreur(e, "Main", "", true), 9);
    const QStringList l = log();
    EXPECT_EQ(l[0], "Main Erreur N° 5 Argument incorrect Volyra4 détail");
    EXPECT_EQ(l.filter("Reponse"), (QStringList{"Reponse Ignore", "Reponse Abort", "Reponse ?=9"}));
    EXPECT_EQ(dialogs.Asked()[0].style, 0);
}

// ErreurCourante takes no argument: it finds the exception being handled, so it has to be called
// inside the catch block. Three unrelated exception types must each keep their own number, since
// the user sees it in the box.
TEST_F(Common, TheErrorBeingHandledKeepsItsNumber) {
    try {
        throw dao::Error(3011, "Table introuvable", "DAO.Database");
    } catch (...) {
        const auto e = ModGestionErr::ErreurCourante();
        EXPECT_EQ(e.Number, 3011);
        EXPECT_EQ(e.Source, "DAO.Database");
    }
    try {
        throw ModGestionErr::Erreur(53, "Fichier introuvable");
    } catch (...) {
        EXPECT_EQ(ModGestionErr::ErreurCourante().Number, 53);
    }
    try {
        throw RunError(482, "Erreur de l'imprimante"); // as the printer and the document layer raise it
    } catch (...) {
        const auto e = ModGestionErr::ErreurCourante();
        EXPECT_EQ(e.Number, 482);
        EXPECT_EQ(e.Description, "Erreur de l'imprimante");
    }
}

TEST_F(Common, StepsRetryIgnoreAndAbort) {
    int tries = 0;
    QStringList ran;
    // Fails on its first call only: the test on tries++ sees 0, then 1. The step adds "b" after
    // the throw, so "b" appears once even though the step runs twice.
    auto failingOnce = [&] {
        if (tries++ == 0) throw ModGestionErr::Erreur(6, "Dépassement de capacité");
        ran << "b";
    };
    auto failing = [&] { throw ModGestionErr::Erreur(6, "Dépassement de capacité"); };
    // Retry runs the failing step again.
    dialogs.Answer(ui::vbRetry);
    EXPECT_TRUE(ModGestionErr::Etapes("T", {[&] { ran << "a"; }, failingOnce, [&] { ran << "c"; }}));
    EXPECT_EQ(ran, (QStringList{"a", "b", "c"}));
    EXPECT_EQ(Reponse, ui::vbRetry);
    // Ignore goes on with the next step; Abort stops.
    ran.clear();
    dialogs.Answer(ui::vbIgnore).Answer(ui::vbAbort);
    // The first failure takes Ignore, so "x" runs; the second takes Abort, so "y" does not and the
    // result is false. Reponse keeps the last answer given, and no answer may be left over, which
    // shows that each failure asked once.
    EXPECT_FALSE(ModGestionErr::Etapes("T", {failing, [&] { ran << "x"; }, failing, [&] { ran << "y"; }}));
    EXPECT_EQ(ran, QStringList{"x"});
    EXPECT_EQ(Reponse, ui::vbAbort);
    EXPECT_EQ(dialogs.Unanswered(), 0);
}

// The folder is missing at first, so the opening fails with a box and "perdue" is lost. Once the
// folder exists, the next line must open the file by itself, without another OuvreLog. The single
// line found at the end shows that a lost line is not kept for later.
TEST(Log, AFailedOpeningIsShownAndLaterLinesTryAgain) {
    IsolatedHome home;
    ui::ScriptedDialogs dialogs;
    NomFichierLog = home.path() + "/absent/Log_Voly12025.TXT";
    ModGestionErr::OuvreLog(true);
    ASSERT_EQ(dialogs.Asked().size(), 1u);
    EXPECT_EQ(dialogs.Asked()[0].title, "Ouverture_fichier_Log");
    EXPECT_TRUE(dialogs.Asked()[0].text.contains("FileEspion=" + NomFichierLog));
    EXPECT_EQ(dialogs.Asked()[0].style, ui::vbCritical);
    ModGestionErr::EcritLog("perdue");
    QDir().mkpath(home.path() + "/absent");
    ModGestionErr::EcritLog("écrite");
    EXPECT_EQ(readLines(NomFichierLog).size(), 1);
}

// The old line must be gone: two lines are left, not three. The file stays open between lines in
// this mode, so FermeLog comes before the reading, to be sure that both lines have reached the
// disk.
TEST(Log, WithoutAppendTheFileIsEmptiedAndStaysOpen) {
    IsolatedHome home;
    NomFichierLog = home.path() + "/outil.log";
    {
        QFile f(NomFichierLog);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("ancien\r\n");
    }
    ModGestionErr::OuvreLog(false);
    ModGestionErr::EcritLog("un");
    ModGestionErr::EcritLog("deux");
    ModGestionErr::FermeLog();
    EXPECT_EQ(readLines(NomFichierLog).size(), 2);
    // The way of opening outlives the test; this puts back the appending one, which closes the
    // file between lines.
    ModGestionErr::OuvreLog(true);
}

// The log lies in a folder other programs write in: whatever stands under its name that is not a
// file of its own (a link, a pipe, another name of a file, a folder) is neither followed, nor
// written, nor waited for; the failure is shown as any other.
TEST(Log, ALogNameHoldingSomethingElseIsNeitherFollowedNorWritten) {
    for (const planted::Case& c : planted::Cases()) {
        SCOPED_TRACE(c.label);
        IsolatedHome home;
        ui::ScriptedDialogs dialogs;
        NomFichierLog = home.path() + "/Log_Voly12025.TXT";
        // The plant stays in scope until Done is asked, after all the writes. Each case has its
        // own home, so what one case placed cannot stand in the way of the next.
        const planted::Plant plant(c.kind, NomFichierLog, home.path() + "/ailleurs");
        ASSERT_TRUE(plant.Made());
        // Both ways of opening are tried, because each could do its own harm through a link: one
        // would add a line to the target, the other would empty it.
        ModGestionErr::OuvreLog(true);
        ModGestionErr::EcritLog("ligne");
        ModGestionErr::OuvreLog(false);
        ModGestionErr::EcritLog("ligne");
        ModGestionErr::FermeLog();
        EXPECT_EQ(plant.Done(), QString());
        EXPECT_FALSE(dialogs.Asked().empty());
    }
}

// ---- INI ------------------------------------------------------------------------------------------

TEST_F(Common, IniRules) {
    EXPECT_EQ(APIINI::GetINIString("Fichier", "AUCUN"), "AUCUN"); // no file yet
    APIINI::WriteINIString("VOLYRA", "Fichier", "/shows/a.mdb", FichierIni);
    APIINI::WriteINIString("VOLYRA", "Vide", "", FichierIni);
    APIINI::WriteINIString("VOLYRA", "Long", QString(3000, 'x'), FichierIni);
    APIINI::WriteINIString("AUTRE", "Fichier", "/ailleurs", FichierIni);
    EXPECT_EQ(APIINI::GetINIString("fichier", "AUCUN"), "/shows/a.mdb");
    EXPECT_EQ(APIINI::GetINIString("Vide", "AUCUN"), "");
    EXPECT_EQ(APIINI::GetINIString("Long", "").size(), 2047);
    EXPECT_EQ(APIINI::GetINIString("Absent", "NON"), "NON");
    EXPECT_TRUE(dialogs.Asked().empty());
}

// A write the system refuses reaches the user through the routine's box, and the caller sees it.
TEST_F(Common, ARefusedIniWriteIsReported) {
    const QString missing = home.path() + "/absent/Volyra.INI";
    dialogs.Answer(ui::vbIgnore);
    EXPECT_FALSE(APIINI::WriteINIString("VOLYRA", "Fichier", "/a.mdb", missing));
    EXPECT_FALSE(APIINI::WriteINIString("VOLYRA", "Fichier", "/a.mdb", missing)); // Abort
    ASSERT_EQ(dialogs.Asked().size(), 2u);
    for (const ui::Question& q : dialogs.Asked()) {
        EXPECT_EQ(q.title, "WriteINIString");
        EXPECT_TRUE(q.text.startsWith("WriteINIString Erreur N° 75\n")) << q.text.toStdString();
        EXPECT_TRUE(q.text.contains(missing));
    }
    EXPECT_TRUE(APIINI::WriteINIString("VOLYRA", "Fichier", "/a.mdb", FichierIni));
    EXPECT_EQ(dialogs.Asked().size(), 2u);
}

// What stands under the INI's name and is no settings file is told once, with what it is and that
// it is not used, whether the program reads it or writes it first; its keys read as their
// defaults, no write is told done nor asks to be retried, and it is left as it was.
TEST(Ini, WhatStandsUnderTheNameIsToldOnceForWhatItIs) {
    // One thing to plant under the INI's name: place puts it there and tells whether it managed
    // to, quoi is the part of the message that must name it.
    struct Cas {
        std::string nom;
        std::function<bool(const QString&, const QString&)> place;
        QString quoi;
    };
    std::vector<Cas> cas;
    for (const planted::Case& c : planted::Cases()) {
        if (c.kind == planted::Kind::HardLink) continue; // a file, read as such
        cas.push_back({c.label,
                       [kind = c.kind](const QString& ini, const QString& ailleurs) {
                           // The Plant is a temporary, gone when the lambda returns, while the
                           // test needs what it placed to remain; the lstat that follows the
                           // placing would fail otherwise.
                           return planted::Plant(kind, ini, ailleurs).Made();
                       },
                       c.kind == planted::Kind::Pipe     ? "c'est un tube (FIFO), non un fichier"
                       : c.kind == planted::Kind::Folder ? "c'est un dossier, non un fichier"
                                                         : "c'est un lien symbolique, qui n'est pas suivi"});
    }
    // The content is a valid INI with the key the test asks for, so only its size can make it
    // refused. The filler alone is 9 × 1,048,576 = 9,437,184 bytes, above the bound of 8 MB;
    // reading "/a.mdb" instead of the default would show that the file was used after all.
    cas.push_back({"un INI valable de 9 Mo",
                   [](const QString& ini, const QString&) {
                       QFile f(ini);
                       return f.open(QIODevice::WriteOnly) &&
                              f.write("[VOLYRA]\r\nFichier=/a.mdb\r\nRemplissage=" +
                                      QByteArray(9 << 20, 'x')) > (9 << 20);
                   },
                   "il dépasse 8 Mo, bien plus qu'un fichier de paramètres n'en tient"});
    for (const Cas& c : cas) {
        // The notice may come from a read or from a write, whichever is first, so each case runs
        // in both orders.
        for (const bool ecritDAbord : {false, true}) {
            SCOPED_TRACE(c.nom + (ecritDAbord ? ", écrit d'abord" : ", lu d'abord"));
            IsolatedHome home;
            ui::ScriptedDialogs dialogs;
            FichierIni = home.path() + "/Volyra.INI";
            SectionIni = "VOLYRA";
            ASSERT_TRUE(c.place(FichierIni, home.path() + "/ailleurs"));
            struct stat avant {};
            // lstat describes a link itself, where stat would follow it to its target and miss a
            // link that had been replaced.
            ASSERT_EQ(::lstat(QFile::encodeName(FichierIni).constData(), &avant), 0);
            if (ecritDAbord) {
                EXPECT_FALSE(APIINI::WriteINIString("VOLYRA", "Fichier", "/b.mdb", FichierIni));
            }
            EXPECT_EQ(APIINI::GetINIString("Fichier", "AUCUN"), "AUCUN");
            EXPECT_EQ(APIINI::GetINIString("Fichier2", "NON"), "NON");
            EXPECT_FALSE(APIINI::WriteINIString("VOLYRA", "Fichier", "/c.mdb", FichierIni));
            // Three accesses, or four when a write comes first, must give one box in all.
            ASSERT_EQ(dialogs.Asked().size(), 1u);
            EXPECT_EQ(
                dialogs.Asked()[0].text,
                "Le fichier de paramètres " + FichierIni + " n'est pas utilisé : " + c.quoi +
                    ".\nSes paramètres sont pris à leurs valeurs par défaut, et ceux qui seront changés "
                    "pendant cette session ne seront pas conservés ; il est laissé tel quel.");
            EXPECT_EQ(dialogs.Asked()[0].style, ui::vbOKOnly + ui::vbCritical);
            EXPECT_TRUE(ModAvisReglages::NonLus());
            struct stat apres {};
            ASSERT_EQ(::lstat(QFile::encodeName(FichierIni).constData(), &apres), 0);
            // The same inode shows that nothing was put in its place under the same name; the same
            // size and modification time show that nothing was written into it.
            EXPECT_EQ(apres.st_ino, avant.st_ino);
            EXPECT_EQ(apres.st_size, avant.st_size);
            EXPECT_EQ(apres.st_mtim.tv_nsec, avant.st_mtim.tv_nsec);
        }
    }
}

// A settings file that cannot be read as text (here UTF-16 cut short) is left as it is, and the
// settings' box says why.
TEST_F(Common, AnIniFileThatCannotBeReadIsLeftAndTheBoxSaysWhy) {
    QStringEncoder utf16(QStringConverter::Utf16LE);
    // UTF-16 takes two bytes for each of these characters; dropping one byte leaves half of the
    // last one, which cannot be decoded.
    const QByteArray coupe = QByteArray(utf16(QStringLiteral("[VOLYRA]\r\nF=x"))).chopped(1);
    {
        QFile f(FichierIni);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(coupe);
    }
    EXPECT_FALSE(APIINI::WriteINIString("VOLYRA", "Fichier", "/a.mdb", FichierIni));
    ASSERT_EQ(dialogs.Asked().size(), 1u);
    EXPECT_TRUE(dialogs.Asked()[0].text.contains("n'est pas utilisé : ce n'est pas un texte lisible"))
        << dialogs.Asked()[0].text.toStdString();
    QFile f(FichierIni);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The bytes must be those planted: a write that started again from an empty file would have
    // destroyed settings the user might still recover.
    EXPECT_EQ(f.readAll(), coupe);
}

// ---- registry ---------------------------------------------------------------------------------

TEST_F(Common, RegistryReadsEveryTypeAsText) {
    // The key is created as "SOFTWARE\\Essai" and read below as "software\\essai": key names
    // ignore case.
    Key k;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\Essai", k), ERROR_SUCCESS);
    RegSetValueEx(k, "dword", Value::Dword(12));
    RegSetValueEx(k, "moinsun", Value::Dword(0xffffffffu));
    RegSetValueEx(k, "multi", Value::MultiSz({"a", "b"}));
    RegSetValueEx(k, "nul", Value::Sz(QStringLiteral("avant") + QChar(0) + QStringLiteral("après")));
    RegSetValueEx(k, "expand", Value::Sz("%HOME%/x", REG_EXPAND_SZ));
    RegSetValueEx(k, "binaire", Value::Binary("  Oui  "));
    // The text expected for each type: a DWORD is read as a signed number, so 0xffffffff gives -1;
    // a list of texts gives ""; a text stops at its first null character; %HOME% is not replaced;
    // binary data is read as text and trimmed. Only the absent value gives the default.
    struct Case {
        const char* name;
        const char* expected;
    } cases[] = {{"dword", "12"},        {"moinsun", "-1"},  {"multi", ""},        {"nul", "avant"},
                 {"expand", "%HOME%/x"}, {"binaire", "Oui"}, {"absente", "DEFAUT"}};
    for (const Case& c : cases)
        EXPECT_EQ(BaseDeRegistre::LitRegistre(HKEY_CURRENT_USER, "software\\essai", c.name, "DEFAUT"),
                  QString::fromUtf8(c.expected))
            << c.name;
    EXPECT_EQ(BaseDeRegistre::LitRegistre(HKEY_CURRENT_USER, "SOFTWARE\\Absente", "x", "AUCUN"), "AUCUN");
}

TEST_F(Common, RegistryWritesCreateTheKey) {
    BaseDeRegistre::EcritRegistreTexte(HKEY_CURRENT_USER, "SOFTWARE\\Volyra4.7", "Parametrage", "Oui");
    BaseDeRegistre::EcritRegistreTexte(HKEY_CURRENT_USER, "SOFTWARE\\Volyra4.7", "Vide", "");
    // The number is a double and is rounded to the nearest whole one, a half going to the even
    // side: 2.5 is stored as 2 and 3.5 as 4. Plain rounding up of halves would give 3 for the
    // first.
    BaseDeRegistre::EcritRegistreLong(HKEY_CURRENT_USER, "SOFTWARE\\Varko\\Volyra", "deux", 2.5);
    BaseDeRegistre::EcritRegistreLong(HKEY_CURRENT_USER, "SOFTWARE\\Varko\\Volyra", "quatre", 3.5);
    // Stored in an unsigned DWORD and read back as signed, so the sign survives the round trip.
    BaseDeRegistre::EcritRegistreLong(HKEY_CURRENT_USER, "SOFTWARE\\Varko\\Volyra", "negatif", -7000);
    EXPECT_EQ(BaseDeRegistre::LitRegistre(HKEY_CURRENT_USER, "SOFTWARE\\Volyra4.7", "Parametrage", "Non"),
              "Oui");
    Key k;
    Value v;
    RegOpenKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\Volyra4.7", k);
    // Asks the registry itself, since an empty value must exist as a text of its own and not
    // merely read as empty.
    ASSERT_EQ(RegQueryValueEx(k, "Vide", v), ERROR_SUCCESS);
    EXPECT_EQ(v.type, REG_SZ);
    EXPECT_EQ(v.text, "");
    RegOpenKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\Varko\\Volyra", k);
    ASSERT_EQ(RegQueryValueEx(k, "deux", v), ERROR_SUCCESS);
    EXPECT_EQ(v.type, REG_DWORD);
    EXPECT_EQ(v.dword, 2u);
    EXPECT_EQ(BaseDeRegistre::LitRegistre(HKEY_CURRENT_USER, "SOFTWARE\\Varko\\Volyra", "quatre", ""), "4");
    EXPECT_EQ(BaseDeRegistre::LitRegistre(HKEY_CURRENT_USER, "SOFTWARE\\Varko\\Volyra", "negatif", ""),
              "-7000");
    // A write under HKLM is refused without a word.
    BaseDeRegistre::EcritRegistreTexte(HKEY_LOCAL_MACHINE, "SOFTWARE\\Volyra", "x", "y");
    EXPECT_EQ(BaseDeRegistre::LitRegistre(HKEY_LOCAL_MACHINE, "SOFTWARE\\Volyra", "x", "AUCUN"), "AUCUN");
}

// Deleting tells whether there was something to delete: true the first time, false once the value
// is gone, false as well when the key itself does not exist.
TEST_F(Common, RegistryDeleteAndCutAtNul) {
    BaseDeRegistre::EcritRegistreTexte(HKEY_CURRENT_USER, "SOFTWARE\\Volyra4.7", "FichierAValider", "/a.mdb");
    EXPECT_TRUE(BaseDeRegistre::SupprimeValeur(HKEY_CURRENT_USER, "SOFTWARE\\Volyra4.7", "FichierAValider"));
    EXPECT_FALSE(BaseDeRegistre::SupprimeValeur(HKEY_CURRENT_USER, "SOFTWARE\\Volyra4.7", "FichierAValider"));
    EXPECT_FALSE(BaseDeRegistre::SupprimeValeur(HKEY_CURRENT_USER, "SOFTWARE\\Absente", "x"));
    EXPECT_EQ(BaseDeRegistre::CoupeAuNul("sans nul"), "sans nul");
    // The null is built as a QChar because a plain C string would end at it, leaving nothing to
    // cut.
    EXPECT_EQ(BaseDeRegistre::CoupeAuNul(QString(QChar(0)) + "x"), "");
    EXPECT_EQ(BaseDeRegistre::CoupeAuNul(""), "");
}

// ---- registry key and job folder ----------------------------------------------------------------

TEST_F(Common, RegistryKeyOfTheVersion) {
    ModDefRegistre::DefRegistre(false);
    EXPECT_EQ(CleRegistre, "SOFTWARE\\Volyra4");
    BaseDeRegistre::EcritRegistreTexte(HKEY_CURRENT_USER, "SOFTWARE\\Volyra4.7", "Parametrage", "Non");
    ModDefRegistre::DefRegistre(false);
    EXPECT_EQ(CleRegistre, "SOFTWARE\\Volyra4.7");
}

// The version's key exists but holds no job folder, so LitDossierJob goes back to the old key and
// changes CleRegistre as well as MonDossierJob. With no folder there either, the default given by
// the caller is the result.
TEST_F(Common, JobFolderFallsBackToTheOldKey) {
    BaseDeRegistre::EcritRegistreTexte(HKEY_CURRENT_USER, "SOFTWARE\\Volyra4.7", "Parametrage", "Oui");
    ModDefRegistre::DefRegistre(false);
    ModDefRegistre::LitDossierJob("AUCUN");
    EXPECT_EQ(CleRegistre, "SOFTWARE\\Volyra4");
    EXPECT_EQ(MonDossierJob, "AUCUN");
    BaseDeRegistre::EcritRegistreTexte(HKEY_CURRENT_USER, "SOFTWARE\\Volyra4.7", "DossierJob", job);
    // Needed again: the fallback above left CleRegistre on the old key, and only a new choice
    // returns it to the version's key.
    ModDefRegistre::DefRegistre(false);
    ModDefRegistre::LitDossierJob("AUCUN");
    EXPECT_EQ(CleRegistre, "SOFTWARE\\Volyra4.7");
    EXPECT_EQ(MonDossierJob, job);
}

// The old key holds two kinds of values, texts and a number, and the version's key one value the
// old one lacks. This tells a copy value by value from a replacement of the whole key, which would
// lose "/garde/".
TEST_F(Common, CopyFlagCopiesTheOldValuesIntoTheVersionKey) {
    const QString old = "SOFTWARE\\Volyra4";
    BaseDeRegistre::EcritRegistreTexte(HKEY_CURRENT_USER, old, "DossierJob", job);
    BaseDeRegistre::EcritRegistreTexte(HKEY_CURRENT_USER, old, "Parametrage", "Oui");
    BaseDeRegistre::EcritRegistreLong(HKEY_CURRENT_USER, old, "TailleTitre", 24);
    BaseDeRegistre::EcritRegistreTexte(HKEY_CURRENT_USER, old, "Brevan", "b");
    BaseDeRegistre::EcritRegistreTexte(HKEY_CURRENT_USER, "SOFTWARE\\Volyra4.7", "DossierDocuments",
                                       "/garde/");
    ModDefRegistre::DefRegistre(true);
    EXPECT_EQ(CleRegistre, "SOFTWARE\\Volyra4.7");
    // Reads the version's key by its full name, so the checks do not depend on what CleRegistre
    // holds.
    auto at = [](const char* name) {
        return BaseDeRegistre::LitRegistre(HKEY_CURRENT_USER, "SOFTWARE\\Volyra4.7", name, "AUCUN");
    };
    EXPECT_EQ(at("DossierJob"), job);
    EXPECT_EQ(at("Parametrage"), "Oui");
    EXPECT_EQ(at("Brevan"), "b");
    EXPECT_EQ(at("DossierDocuments"), "/garde/"); // missing in the old key: left untouched
    Key k;
    Value v;
    RegOpenKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\Volyra4.7", k);
    RegQueryValueEx(k, "TailleTitre", v);
    EXPECT_EQ(v.type, REG_SZ); // a number arrives as its decimal text
    EXPECT_EQ(v.text, "24");
}

// The documents folder of the programs: the one registered when it exists, else the user's own.
TEST_F(Common, TheDocumentsFolderIsTheRegisteredOneWhenItExists) {
    CleRegistre.clear(); // a tool that read no key at start
    // Given its final separator so that it compares equal to the result, which ends with one too.
    const QString personnel =
        ModFonction::AjouteBackslash(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    EXPECT_EQ(ModDefRegistre::DossierDocuments(), personnel);
    const QString voly = home.path() + "/Documents/Volyra/";
    // CleRegistre is empty here, so the function has to find this key by itself. The folder is
    // registered before it exists: the first answer is still the user's own folder, and only
    // creating it on disk changes the answer.
    BaseDeRegistre::EcritRegistreTexte(HKEY_CURRENT_USER, "SOFTWARE\\Volyra4", "DossierDocuments", voly);
    EXPECT_EQ(ModDefRegistre::DossierDocuments(), personnel); // registered but gone
    ASSERT_TRUE(QDir().mkpath(voly));
    EXPECT_EQ(ModDefRegistre::DossierDocuments(), voly);
    EXPECT_FALSE(ModDefRegistre::DossierDocuments().contains("/.cache/"));
}

// A damaged settings file is told once per run, by name, and kept as it is.
TEST_F(Common, ADamagedRegistryFileIsReportedOnceAndKept) {
    const QString fichier = registry::UserFile();
    // A fresh home may lack the folder of the settings file, and the file could not be planted
    // without it.
    QDir().mkpath(QFileInfo(fichier).absolutePath());
    {
        QFile f(fichier);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("\x01\x02 pas un registre\n");
    }
    EXPECT_TRUE(registry::UserFileDamaged());
    EXPECT_EQ(BaseDeRegistre::LitRegistre(HKEY_CURRENT_USER, "SOFTWARE\\Volyra4", "Parametrage", "Non"),
              "Non");
    // A write into a damaged file must not replace it with a new one holding this value alone; the
    // comparison of bytes at the end checks that. The reads around it give their defaults, and the
    // three accesses together show one box.
    BaseDeRegistre::EcritRegistreTexte(HKEY_CURRENT_USER, "SOFTWARE\\Volyra4", "Parametrage", "Oui");
    EXPECT_EQ(BaseDeRegistre::LitRegistre(HKEY_CURRENT_USER, "SOFTWARE\\Volyra4", "DossierJob", "AUCUN"),
              "AUCUN");
    ASSERT_EQ(dialogs.Asked().size(), 1u);
    EXPECT_TRUE(dialogs.Asked()[0].text.startsWith("Le fichier des réglages " + fichier + " est endommagé"))
        << dialogs.Asked()[0].text.toStdString();
    QFile f(fichier);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("\x01\x02 pas un registre\n"));
}

// Settings that cannot be written (a folder stands under the file's name) are told once per run,
// with why, whether the program reads or writes first; nothing says they were kept, and they are
// not taken for a Volyra never set up.
TEST_F(Common, SettingsThatCannotBeWrittenAreToldOnceWithWhy) {
    // mkpath makes a folder with the very name of the settings file, so no file can be opened or
    // put there.
    ASSERT_TRUE(QDir().mkpath(registry::UserFile()));
    EXPECT_EQ(BaseDeRegistre::LitRegistre(HKEY_CURRENT_USER, "SOFTWARE\\Volyra4", "Parametrage", "Non"),
              "Non");
    BaseDeRegistre::EcritRegistreTexte(HKEY_CURRENT_USER, "SOFTWARE\\Volyra4", "Parametrage", "Oui");
    BaseDeRegistre::EcritRegistreLong(HKEY_CURRENT_USER, "SOFTWARE\\Varko\\Volyra", "Size_VOLYRA_Top", 12);
    EXPECT_EQ(BaseDeRegistre::LitRegistre(HKEY_CURRENT_USER, "SOFTWARE\\Volyra4", "Parametrage", "AUCUN"),
              "AUCUN");
    // The value reads as its default, yet Parametre answers true: settings that cannot be read do
    // not mean a first start.
    EXPECT_TRUE(ModDefRegistre::Parametre());
    ASSERT_EQ(dialogs.Asked().size(), 1u);
    EXPECT_EQ(dialogs.Asked()[0].text,
              "Les réglages du programme ne peuvent pas être enregistrés dans le fichier " +
                  registry::UserFile() +
                  " : un dossier porte son nom, et aucun fichier ne peut prendre sa place.\n"
                  "Ceux qui seront changés pendant cette session ne seront pas conservés.");
    EXPECT_TRUE(QFileInfo(registry::UserFile()).isDir());
}

// A write the file refuses by itself (here a key deeper than the registry takes) is told once,
// with why; the other writes go on.
TEST_F(Common, AWriteTheFileRefusesIsToldOnceWithWhy) {
    QString deep = "SOFTWARE";
    // "SOFTWARE" and 512 more names make 513 levels, one above the 512 the message speaks of.
    for (int i = 0; i < 512; ++i) deep += "\\Niveau";
    BaseDeRegistre::EcritRegistreTexte(HKEY_CURRENT_USER, deep, "v", "1");
    BaseDeRegistre::EcritRegistreLong(HKEY_CURRENT_USER, deep, "w", 1);
    // An ordinary key must still be written after two refusals, a text and a number: the refusal
    // concerns the key, not the whole file.
    BaseDeRegistre::EcritRegistreTexte(HKEY_CURRENT_USER, "SOFTWARE\\Volyra4", "Parametrage", "Oui");
    EXPECT_EQ(BaseDeRegistre::LitRegistre(HKEY_CURRENT_USER, "SOFTWARE\\Volyra4", "Parametrage", "Non"),
              "Oui");
    EXPECT_EQ(BaseDeRegistre::LitRegistre(HKEY_CURRENT_USER, deep, "v", "AUCUN"), "AUCUN");
    ASSERT_EQ(dialogs.Asked().size(), 1u);
    EXPECT_TRUE(
        dialogs.Asked()[0].text.contains(" : une clé y serait à plus de 512 niveaux de profondeur.\n"))
        << dialogs.Asked()[0].text.toStdString();
}

// At the registry's bound of values, a new value is refused and told as it is: the values already
// there read, and their changes are kept, which the box says, once.
TEST_F(Common, AtTheValuesBoundTheBoxSaysWhatIsKept) {
    const QString fichier = registry::UserFile();
    QDir().mkpath(QFileInfo(fichier).absolutePath());
    {
        QFile f(fichier);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The file is filled to the bound beforehand; writing 100,000 values one at a time through
        // the common functions would test the same thing far more slowly.
        f.write(registre_fichiers::Valeurs(100000));
    }
    BaseDeRegistre::EcritRegistreTexte(HKEY_CURRENT_USER, "SOFTWARE\\Volyra4", "Nouvelle", "1");
    // V7 is already in the file, so changing it adds nothing to the count and is accepted. It
    // stands between two refused additions, which shows that a refusal does not block later
    // changes and that the second one shows no new box.
    BaseDeRegistre::EcritRegistreTexte(HKEY_CURRENT_USER, "SOFTWARE\\Volyra4", "V7", "changée");
    BaseDeRegistre::EcritRegistreTexte(HKEY_CURRENT_USER, "SOFTWARE\\Volyra4", "Autre", "1");
    EXPECT_EQ(BaseDeRegistre::LitRegistre(HKEY_CURRENT_USER, "SOFTWARE\\Volyra4", "V7", ""), "changée");
    EXPECT_EQ(BaseDeRegistre::LitRegistre(HKEY_CURRENT_USER, "SOFTWARE\\Volyra4", "Nouvelle", "AUCUN"),
              "AUCUN");
    ASSERT_EQ(dialogs.Asked().size(), 1u);
    EXPECT_EQ(dialogs.Asked()[0].text,
              "Un réglage du programme ne peut pas être enregistré dans le fichier " + fichier + " : " +
                  registry::BoundText(registry::Bound::Values, true) +
                  ".\nLes réglages qui y sont déjà restent lus et leurs changements sont conservés ; seul un "
                  "réglage nouveau ne peut y être ajouté.");
    // The file was read and is in use, unlike the refused INI files above, for which NonLus is
    // true; only additions are turned away.
    EXPECT_FALSE(ModAvisReglages::NonLus());
}

// A settings file that cannot be read says nothing of Volyra's first start: it is not called "not
// set up yet" (which would send the user to a first start whose writes would be refused too).
TEST_F(Common, ASettingsFileThatCannotBeReadIsNotCalledNeverSetUp) {
    EXPECT_FALSE(ModDefRegistre::Parametre()); // nothing yet: never set up
    const struct Case {
        const char* label;
        std::function<void(const QString&)> place;
    } cases[] = {
        {"plus de 64 Mo",
         [](const QString& f) {
             // Creates an empty file, closed at once as the QFile is a temporary. truncate then
             // extends it to 67,108,865 bytes, one more than 64 MB, without writing that much
             // data.
             QFile(f).open(QIODevice::WriteOnly);
             ASSERT_EQ(::truncate(QFile::encodeName(f).constData(), 64 * 1024 * 1024 + 1), 0);
         }},
        {"pas un registre",
         [](const QString& f) {
             QFile file(f);
             // An ASSERT here leaves only the lambda, not the test: the round would go on to its
             // own check.
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write("pas un registre\n");
         }},
        {"un dossier", [](const QString& f) { ASSERT_TRUE(QDir().mkpath(f)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A new home for each round: a file left by one case would prevent the next from making a
        // folder of the same name.
        IsolatedHome ici;
        QDir().mkpath(QFileInfo(registry::UserFile()).path());
        c.place(registry::UserFile());
        EXPECT_TRUE(ModDefRegistre::Parametre());
    }
}

// ---- path helpers -------------------------------------------------------------------------------

TEST_F(Common, PathHelpers) {
    struct Case {
        QString path, withSep, folder, name;
    } cases[] = {
        {"/shows/Spring.mdb", "/shows/Spring.mdb/", "/shows/", "Spring.mdb"},
        {"/shows/", "/shows/", "/shows/", ""},
        {"Spring.mdb", "Spring.mdb/", "", ""},
        {"", "/", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ModFonction::AjouteBackslash(c.path), c.withSep) << c.path.toStdString();
        EXPECT_EQ(ModFonction::ExtraireChemin(c.path), c.folder) << c.path.toStdString();
        EXPECT_EQ(ModFonction::ExtraireNomFile(c.path), c.name) << c.path.toStdString();
    }
    const QString file = job + "Volyra.INI";
    APIINI::WriteINIString("VOLYRA", "x", "1", file);
    EXPECT_TRUE(ModFonction::FichierExiste(file));
    // The file was created as "Volyra.INI": names are found whatever their case, for files and,
    // below, for folders. Each function accepts its own kind only, so a folder is no file and a
    // file no folder.
    EXPECT_TRUE(ModFonction::FichierExiste(job + "VOLYRA.ini"));
    EXPECT_FALSE(ModFonction::FichierExiste(job));
    EXPECT_FALSE(ModFonction::FichierExiste(""));
    EXPECT_FALSE(ModFonction::FichierExiste(job + "absent"));
    EXPECT_TRUE(ModFonction::DossierExiste(job));
    EXPECT_TRUE(ModFonction::DossierExiste(home.path() + "/volyra/programme"));
    EXPECT_FALSE(ModFonction::DossierExiste(file));
    EXPECT_FALSE(ModFonction::DossierExiste(""));
}

} // namespace

// A Single such as 0.3 is about 0.3000000119 once widened to a double, and writing that double
// would show digits the value never had. The text must hold the shortest digits that give the
// Single back, with the locale's decimal sign and no separator of thousands: 1234.5 gives
// "1234,5".
TEST(TexteSimple, ASingleIsWrittenWithThePrecisionItHas) {
    const QLocale fr(QLocale::French, QLocale::France);
    const struct {
        float valeur;
        const char* attendu;
    } cas[] = {{0.3f, "0,3"},   {1.1f, "1,1"},       {12.5f, "12,5"},     {70.0f, "70"},
               {-0.3f, "-0,3"}, {1234.5f, "1234,5"}, {0.1f + 0.2f, "0,3"}};
    for (const auto& c : cas) {
        EXPECT_EQ(ModFonction::TexteSimple(c.valeur, fr), QString::fromUtf8(c.attendu)) << c.attendu;
        // A Single read back from the database comes as a float value: the same text.
        EXPECT_EQ(ModFonction::CStr(QVariant(c.valeur), fr), QString::fromUtf8(c.attendu)) << c.attendu;
    }
    // The decimal sign comes from the locale passed in, not from the system's.
    EXPECT_EQ(ModFonction::TexteSimple(0.3f, QLocale::c()), "0.3");
}
