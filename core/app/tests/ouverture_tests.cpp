/*
 * Checks what opening a show does: the version decision, the boxes shown, the settings loaded, the
 * rows and INI keys created when missing, and the one-time repairs of older shows. A test makes a
 * file with nouvelleBase, alters it by path, queues the dialog answers and then calls ouvre.
 * Results are read from the globals, from the recorded dialogs and log, and from the file on disk.
 * Several tests open the same show twice, because creations and repairs must leave a show alone
 * once they are done.
 */
#include "core/app/tables.h"
#include "core/app/tests/fixture.h"
#include "schema/labels.h"
#include "schema/version.h"

#include <QDir>
#include <QLocale>

#include <sys/stat.h>

using namespace ModVOLYRA;

namespace {

// Helpers that prepare a show or a program folder before ouvre is called.
class Ouverture : public AppTest {
protected:
    // A show database whose version row says `version`.
    QString baseVersion(int version, const QString& nom = "Expo.mdb") {
        const QString path = nouvelleBase(nom);
        // The version is the number column of the row MP / VERSION; the version property of the
        // file is a separate value, tested on its own below.
        executeSur(path, "UPDATE Tables SET Nbr = ? WHERE Pos = 'MP' AND Arg = 'VERSION'", {version});
        return path;
    }
    // A program file in the program folder that notes its arguments.
    void fauxSchemaLift() {
        QFile f(bin + "SchemaLift");
        // The assertion returns from this helper alone, which is why it must be a void function;
        // the calling test goes on.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The script writes its arguments one per line into args.txt beside itself, finding the
        // folder from its own path.
        f.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/args.txt\"\n");
        f.close();
        // Without the execute permission the script could not be started as a program.
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    }
};

TEST_F(Ouverture, PathSplitting) {
    struct Case {
        // lecteur is the first two characters of the path, whatever they are. The name ends at the
        // first dot, so "Spring.2024.mdb" splits into "Spring" and "2024.mdb". Without a dot the
        // extension is "0".
        const char *path, *lecteur, *dossier, *nom, *extension;
    } cases[] = {
        {"/Shows/Spring.2024.mdb", "/S", "/Shows/", "Spring", "2024.mdb"},
        {"/Shows/Spring", "/S", "/Shows/", "Spring", "0"},
        {"Spring.mdb", "Sp", "", "Spring", "mdb"},
        {"/Shows/", "/S", "/Shows/", "", "0"},
    };
    for (const Case& c : cases) {
        ExtraireElement(c.path);
        EXPECT_EQ(ElementLecteur, c.lecteur) << c.path;
        EXPECT_EQ(ElementDossier, c.dossier) << c.path;
        EXPECT_EQ(ElementNom, c.nom) << c.path;
        EXPECT_EQ(ElementExtension, c.extension) << c.path;
    }
}

TEST_F(Ouverture, VersionNumbersOfTheProgram) {
    EXPECT_EQ(VersionProgramme(), schema::CurrentBaseVersion);
    EXPECT_EQ(VersionPropriete(), schema::CurrentVolyVersion);
    // The first argument is the show's version, the second the program's. Version 0 is what a show
    // without a version row counts as.
    EXPECT_EQ(Decision(0, 407), DecisionVersion::MiseANiveau);
    EXPECT_EQ(Decision(406, 407), DecisionVersion::MiseANiveau);
    EXPECT_EQ(Decision(407, 407), DecisionVersion::Ouverture);
    EXPECT_EQ(Decision(408, 407), DecisionVersion::TropRecente);
}

TEST_F(Ouverture, AnEmptyNameChangesNothing) {
    // Set beforehand, so that a reset of the flag before the name is checked would show.
    BaseOuverte = true;
    ouvre("");
    EXPECT_TRUE(BaseOuverte);
    ASSERT_EQ(dialogs.Asked().size(), 1u);
    EXPECT_EQ(dialogs.Asked()[0].text, "Nom de Fichier Obligatoire ???");
    EXPECT_EQ(dialogs.Asked()[0].title, "Init_Files");
    EXPECT_TRUE(log().isEmpty());
}

TEST_F(Ouverture, TheEmptyShowDatabaseOpens) {
    const QString path = nouvelleBase();
    ouvre(path);
    EXPECT_TRUE(BaseOuverte);
    EXPECT_TRUE(dialogs.Asked().empty()) << boites().join("|").toStdString();
    EXPECT_EQ(log().first(), "Ouverture base de donnée : " + path);
    EXPECT_EQ(fenetre.statut, "Fichier : " + path);
    EXPECT_TRUE(fenetre.titre.startsWith("\n\nVOLYRA\n\n0 Animaux\n0 Eleveurs\n0 Engagés\n0 Cages"));
    // The name of the lock database is worked out even when the file is not used.
    EXPECT_EQ(NomTestLook, shows + "TestLook.Exp");
    EXPECT_FALSE(QFile::exists(NomTestLook)); // single-user: no lock database
    // The number of digits in the last cage number: 1 for a show without cages, 4 for the 1250 set
    // in OptionsAreLoaded.
    EXPECT_EQ(LongueurNCage, 1);
    EXPECT_EQ(ModeCasse, "No");
    EXPECT_TRUE(CtrlCollec);
}

// The version decision table, on the messages the user sees.
TEST_F(Ouverture, OlderDatabasesAreOfferedTheUpgradeAndNoLeavesThemClosed) {
    for (int version : {0, 406}) {
        // Recorded questions add up across openings, and each round expects exactly one.
        dialogs.Clear();
        const QString path = version == 0 ? nouvelleBase("Zero.mdb") : baseVersion(version, "Old.mdb");
        // Deleting the version row must lead to the same question as an old number, with 0 in its
        // text.
        if (version == 0) supprimeLigne(path, "MP", "VERSION");
        dialogs.Answer(ui::vbNo);
        ouvre(path);
        EXPECT_FALSE(BaseOuverte);
        EXPECT_FALSE(Db.isOpen());
        ASSERT_EQ(dialogs.Asked().size(), 1u);
        const ui::Question& q = dialogs.Asked()[0];
        EXPECT_TRUE(q.text.startsWith(
            QString("Cette base de donnée est à la version %1 le programme est à la version 407")
                .arg(version)))
            << q.text.toStdString();
        EXPECT_TRUE(q.text.endsWith("cliquez sur le bouton OUI"));
        EXPECT_EQ(q.style, ui::vbYesNo + ui::vbQuestion);
        EXPECT_EQ(q.title, path);
        // A declined upgrade does not record the show in the INI file; accepting one does, as the
        // next test checks.
        EXPECT_EQ(ini("Fichier"), "ABSENT");
    }
}

TEST_F(Ouverture, YesStartsSchemaLiftWithRappelAndEndsTheProgram) {
    // Must be in place before ouvre, which starts the program from this folder as soon as the
    // answer is Yes.
    fauxSchemaLift();
    const QString path = baseVersion(406);
    dialogs.Answer(ui::vbYes);
    ouvre(path);
    // SchemaLift gets RAPPEL as its sole argument, so the path of the show is to be found in the
    // INI file and not on the command line.
    EXPECT_EQ(ini("Fichier"), path);
    EXPECT_EQ(FichiersRecents[0], path);
    EXPECT_EQ(fins, 1);
    QFile args(bin + "args.txt");
    // The started program runs on its own, so its output is awaited for up to 200 × 20 ms, 4
    // seconds.
    for (int i = 0; i < 200 && !args.exists(); ++i) QThread::msleep(20);
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    EXPECT_EQ(args.readAll(), QByteArray("RAPPEL\n"));
}

TEST_F(Ouverture, YesWithoutSchemaLiftReportsTheMissingProgram) {
    const QString path = baseVersion(406);
    dialogs.Answer(ui::vbYes);
    ouvre(path);
    EXPECT_FALSE(BaseOuverte);
    // A failed start must not end the program.
    EXPECT_EQ(fins, 0);
    ASSERT_EQ(dialogs.Asked().size(), 2u);
    EXPECT_EQ(dialogs.Asked()[1].text, "Init_Files Erreur N° 53\nFichier introuvable");
    // The path was recorded before the start was tried, so it stays in the INI file even though
    // the start failed.
    EXPECT_EQ(ini("Fichier"), path);
}

TEST_F(Ouverture, ANewerDatabaseIsRefused) {
    // One version above the program's 407 is enough for a refusal; no upgrade question is asked.
    ouvre(baseVersion(408));
    EXPECT_FALSE(BaseOuverte);
    ASSERT_EQ(dialogs.Asked().size(), 1u);
    EXPECT_EQ(dialogs.Asked()[0].text,
              "Impossible d'ouvrir une base de donnée plus récente que le programme\n\n"
              "Cette base de donnée est à la version 408\nLe programme est à la version 407");
    EXPECT_EQ(dialogs.Asked()[0].style, ui::vbExclamation);
}

TEST_F(Ouverture, TheVersionPropertyWarnsOrStopsTheOpening) {
    const QString warned = nouvelleBase("Warn.mdb");
    {
        dao::Database db = dao::DBEngine::OpenDatabase(warned);
        // The version row still matches the program, so the differing property alone causes the
        // box. It is a warning: the show opens.
        db.SetProperty(schema::VersionPropertyName, 46);
    }
    ouvre(warned);
    EXPECT_TRUE(BaseOuverte);
    EXPECT_EQ(boites(), QStringList{"ATTENTION propriété version diverge de version table"});

    dialogs.Clear();
    const QString without = nouvelleBase("NoProp.mdb");
    {
        dao::Database db = dao::DBEngine::OpenDatabase(without);
        // A missing property is treated more severely than a differing one: reading it raises
        // error 3270 and the opening stops.
        db.DeleteProperty(schema::VersionPropertyName);
    }
    ouvre(without);
    EXPECT_FALSE(BaseOuverte);
    ASSERT_EQ(dialogs.Asked().size(), 1u);
    EXPECT_TRUE(dialogs.Asked()[0].text.startsWith("Init_Files Erreur N° 3270\n"))
        << boites()[0].toStdString();
}

TEST_F(Ouverture, MissingFilesPasswordsAndMissingTables) {
    const QString missing = shows + "Absente.mdb";
    ouvre(missing);
    EXPECT_FALSE(BaseOuverte);
    // NomBase takes the requested path even though the opening failed, so it does not prove that a
    // show is open.
    EXPECT_EQ(NomBase, missing);
    ASSERT_EQ(dialogs.Asked().size(), 1u);
    EXPECT_TRUE(boites()[0].startsWith("Impossible d'ouvrir ce Fichier\nErreur N° 3024\n"))
        << boites()[0].toStdString();

    dialogs.Clear();
    const QString locked = nouvelleBase("Secret.mdb", "MS Access;pwd=cachet");
    ouvre(locked);
    EXPECT_FALSE(BaseOuverte);
    EXPECT_EQ(boites(), QStringList{"Fichier " + locked + " est endommagé ou protégé par un mot de passe"});

    // Random bytes look to the engine like a protected file: the box says both.
    dialogs.Clear();
    const QString damaged = shows + "Abimee.mdb";
    {
        QFile f(damaged);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QByteArray bytes(4096, '\0');
        // A fixed formula rather than random numbers, so that the damaged file has the same bytes
        // in every run.
        for (int i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 7919 + 13) % 251);
        f.write(bytes);
    }
    ouvre(damaged);
    EXPECT_FALSE(BaseOuverte);
    EXPECT_EQ(boites(), QStringList{"Fichier " + damaged + " est endommagé ou protégé par un mot de passe"});

    dialogs.Clear();
    const QString sansJuge = nouvelleBase("SansJuge.mdb");
    {
        dao::Database db = dao::DBEngine::OpenDatabase(sansJuge);
        // The version is right and the file is sound, so the opening gets past the earlier checks
        // and fails on the missing table.
        db.DeleteTable("Juge");
    }
    ouvre(sansJuge);
    EXPECT_FALSE(BaseOuverte);
    ASSERT_EQ(dialogs.Asked().size(), 1u);
    EXPECT_TRUE(boites()[0].startsWith("Impossible d'ouvrir ce Fichier\nErreur N° 3011\n") ||
                boites()[0].startsWith("Impossible d'ouvrir ce Fichier\nErreur N° 3078\n"))
        << boites()[0].toStdString();
}

// A path that the file tests accept in another letter case opens the file as it is spelt on disk.
TEST_F(Ouverture, APathInAnotherLetterCaseOpensTheFile) {
    const QString real = nouvelleBase("Expo.MDB");
    ouvre(shows + "expo.mdb");
    EXPECT_TRUE(BaseOuverte) << boites().join("|").toStdString();
    // The name is corrected to the spelling on disk and not kept as the user typed it.
    EXPECT_EQ(NomBase, real);
    EXPECT_EQ(ElementNom, "Expo");
}

// A failed or refused opening leaves the database that was open as it was; a successful one
// closes it.
TEST_F(Ouverture, DbChangesOnlyOnSuccess) {
    const QString first = nouvelleBase("Premiere.mdb");
    ouvre(first);
    ASSERT_TRUE(BaseOuverte);
    // Two different failures: a file that does not exist, and one that opens but is refused for
    // its version.
    for (const QString& bad : {shows + "Absente.mdb", baseVersion(408, "Recente.mdb")}) {
        ouvre(bad);
        // BaseOuverte and Db part ways here: the flag reports the failed attempt, while Db and
        // RsTables still serve the first show.
        EXPECT_FALSE(BaseOuverte);
        ASSERT_TRUE(Db.isOpen());
        EXPECT_EQ(QFileInfo(Db.Name()).fileName(), "Premiere.mdb");
        EXPECT_TRUE(ChercheTables("MP", "VERSION")); // RsTables still on that database
    }
    const QString second = nouvelleBase("Seconde.mdb");
    ouvre(second);
    EXPECT_TRUE(BaseOuverte);
    EXPECT_EQ(QFileInfo(Db.Name()).fileName(), "Seconde.mdb");
    EcritTables("PM", "Essai", "seconde", 0, false);
    // Reading both files by path shows that the write went to the second show and not to the
    // first.
    EXPECT_TRUE(ligne(first, "PM", "Essai", "Txt").isNull());
    EXPECT_EQ(ligne(second, "PM", "Essai", "Txt").toString(), "seconde");
}

// The rows the opening creates when they are missing, from the INI values.
class Creees : public Ouverture {
protected:
    QString path;
    void SetUp() override {
        Ouverture::SetUp();
        path = nouvelleBase();
        for (const char* arg : {"DECIMAL", "MasqueTel", "MargeLeft"}) supprimeLigne(path, "N°", arg);
        for (const char* arg : {"Tag1", "Tag2"}) supprimeLigne(path, "PM", arg);
        supprimeLigne(path, "PG", "01");
    }
    void iniEcrit(const QString& key, const QString& value) {
        APIINI::WriteINIString("VOLYRA", key, value, FichierIni);
    }
};

TEST_F(Creees, WithoutIniKeysTheDefaultsAreWritten) {
    ouvre(path);
    ASSERT_TRUE(BaseOuverte);
    // These checks read the file by path, so they prove that the defaults were stored and not
    // merely held in memory.
    EXPECT_EQ(ligne(path, "N°", "DECIMAL", "Nbr").toDouble(), 0.0);
    EXPECT_EQ(ligne(path, "N°", "DECIMAL", "Txt").toString(), "Nombre de décimal");
    EXPECT_EQ(ligne(path, "N°", "MasqueTel", "Txt").toString(), "0# ## ## ## ##");
    EXPECT_EQ(ligne(path, "N°", "MargeLeft", "Txt").toString(), "Marge Gauche");
    EXPECT_EQ(ligne(path, "PM", "Tag1", "Txt").toString(), "Tag 1");
    EXPECT_EQ(ligne(path, "PM", "Tag2", "Txt").toString(), "Tag 2");
    // The breeder window's choice for each tag: "Tous".
    EXPECT_EQ(ligne(path, "PM", "Tag1", "Nbr").toDouble(), 2.0);
    EXPECT_EQ(ligne(path, "PM", "Tag2", "Nbr").toDouble(), 2.0);
    EXPECT_EQ(ligne(path, "PG", "01", "ON").toBool(), true);
    // The phone mask starts inactive in the row and in the flag alike.
    EXPECT_EQ(ligne(path, "N°", "MasqueTel", "ON").toBool(), false);
    EXPECT_FALSE(MasqueTelActif);
    EXPECT_EQ(MasqueTel, "0# ## ## ## ##");
}

// A show whose tag rows exist keeps the breeder window's choice stored in them.
TEST_F(Creees, ExistingTagRowsKeepTheirChoice) {
    // SetUp deleted both tag rows. Only Tag1 is put back, so this one keeps its choice of 1 while
    // the missing Tag2 gets the default of 2.
    executeSur(path, "INSERT INTO Tables (Pos, Arg, Txt, Nbr, \"ON\") VALUES ('PM', 'Tag1', 'Club', 1, 0)");
    ouvre(path);
    ASSERT_TRUE(BaseOuverte);
    EXPECT_EQ(ligne(path, "PM", "Tag1", "Nbr").toDouble(), 1.0);
    EXPECT_EQ(ligne(path, "PM", "Tag1", "Txt").toString(), "Club");
    EXPECT_EQ(ligne(path, "PM", "Tag2", "Nbr").toDouble(), 2.0);
}

TEST_F(Creees, IniValuesFeedTheNewRows) {
    iniEcrit("NbrDecimalVente", "2");
    // Written with the system's decimal separator, as the program is expected to read it. The
    // value is stored times ten: 1.5 becomes 15 in the row and in MargeGauche.
    iniEcrit("Marge Gauche", QLocale::system().toString(1.5));
    iniEcrit("MasqueTel", "## ## ## ## ##");
    iniEcrit("EleveurTag1", "Club");
    ouvre(path);
    ASSERT_TRUE(BaseOuverte);
    EXPECT_EQ(NbrDecimal, 2);
    EXPECT_EQ(ligne(path, "N°", "DECIMAL", "Nbr").toDouble(), 2.0);
    EXPECT_EQ(MargeGauche, 15);
    EXPECT_EQ(ligne(path, "N°", "MargeLeft", "Nbr").toDouble(), 15.0);
    EXPECT_EQ(ligne(path, "N°", "MasqueTel", "Txt").toString(), "## ## ## ## ##");
    EXPECT_EQ(ligne(path, "PM", "Tag1", "Txt").toString(), "Club");
    // Afterwards the row alone counts.
    iniEcrit("NbrDecimalVente", "1");
    ouvre(path);
    EXPECT_EQ(NbrDecimal, 2);
}

// An INI value out of range is replaced before it is stored: both the global and the new row hold
// 0.
TEST_F(Creees, DecimalsOutsideZeroToTwoGiveZero) {
    iniEcrit("NbrDecimalVente", "3");
    ouvre(path);
    EXPECT_EQ(NbrDecimal, 0);
    EXPECT_EQ(ligne(path, "N°", "DECIMAL", "Nbr").toDouble(), 0.0);
}

TEST_F(Creees, TheBreederNumberRepairRunsOnce) {
    executeSur(path, "INSERT INTO Eleveur (CodeEle, Nom, NSoc) VALUES (1, 'Martin', 1)");
    // Puts the breeder in the state that the repair looks for.
    executeSur(path, "UPDATE Eleveur SET NEleveur = NULL");
    ouvre(path);
    ASSERT_TRUE(BaseOuverte);
    // Closes the program's own connection before the file is changed from outside.
    FermeBase();
    dao::Database db = dao::DBEngine::OpenDatabase(path);
    EXPECT_EQ(db.Scalar("SELECT NEleveur FROM Eleveur WHERE CodeEle = 1"), QVariant(QString("")));
    // The Null is put back by hand. The second opening must leave it, which shows that the repair
    // is remembered and not triggered by the data.
    db.Execute("UPDATE Eleveur SET NEleveur = NULL");
    db.Close();
    ouvre(path);
    dao::Database again = dao::DBEngine::OpenDatabase(path);
    EXPECT_TRUE(again.Scalar("SELECT NEleveur FROM Eleveur WHERE CodeEle = 1").isNull());
}

TEST_F(Creees, ForceProtectionIsWrittenOnceAndABadValueGoesToTheErrorDialog) {
    ouvre(path);
    // The value written is the one in force: a fresh install numbers in its first session.
    EXPECT_TRUE(ProtectionGeneration);
    // -1 is the Basic form of True.
    EXPECT_EQ(ini("Force_Protection"), "-1");
    ouvre(path);
    EXPECT_TRUE(ProtectionGeneration);

    iniEcrit("Force_Protection", "peut-être");
    dialogs.Clear();
    // Ignore carries on after the unreadable value and the show opens; Abort, queued further down
    // for the same value, leaves it unopened.
    dialogs.Answer(ui::vbIgnore);
    ouvre(path);
    EXPECT_TRUE(BaseOuverte);
    ASSERT_EQ(dialogs.Asked().size(), 1u);
    EXPECT_EQ(dialogs.Asked()[0].kind, ui::Question::ErrorBox);
    EXPECT_EQ(dialogs.Asked()[0].title, "Init_Files");
    dialogs.Answer(ui::vbAbort);
    ouvre(path);
    EXPECT_FALSE(BaseOuverte);
}

// What the disk holds of a file: its bytes, and the file itself with its time of change (a
// file written again, or replaced under its name, shows it even with the same bytes).
struct SurLeDisque {
    QByteArray octets;
    ino_t inode = 0;
    timespec modifie{};
    // The seconds and nanoseconds are compared separately because timespec has no comparison of
    // its own.
    bool operator==(const SurLeDisque& o) const {
        return octets == o.octets && inode == o.inode && modifie.tv_sec == o.modifie.tv_sec &&
               modifie.tv_nsec == o.modifie.tv_nsec;
    }
};

// A file that cannot be read leaves the fields at their defaults, so two missing files would
// compare equal; callers must first check that the file exists.
SurLeDisque surLeDisque(const QString& chemin) {
    SurLeDisque d;
    QFile f(chemin);
    if (f.open(QIODevice::ReadOnly)) d.octets = f.readAll();
    struct stat st {};
    if (::stat(QFile::encodeName(chemin).constData(), &st) == 0) {
        d.inode = st.st_ino;
        d.modifie = st.st_mtim;
    }
    return d;
}

// Once its settings rows and the INI key are there, an opening only reads: the show, the lock
// database and the INI file are neither written nor replaced, so no disk sync holds it up.
TEST_F(Ouverture, AnOpeningThatOnlyReadsWritesNoFile) {
    const QString path = nouvelleBase();
    ecritLigne(path, "MP", "VOLYRA", "Club", 0, true); // the lock database is opened too
    // The first opening may write, since it creates missing rows, the INI key and the lock
    // database. The state is recorded after it.
    ouvre(path);
    ASSERT_TRUE(BaseOuverte);
    ASSERT_TRUE(MultiUtilisateur);
    const QStringList fichiers{path, shows + "TestLook.Exp", FichierIni};
    std::vector<SurLeDisque> avant;
    for (const QString& f : fichiers) {
        ASSERT_TRUE(QFile::exists(f)) << f.toStdString();
        avant.push_back(surLeDisque(f));
    }
    // Both rounds are compared with the same first record, so a change that comes on the second
    // reopening is caught too.
    for (int fois = 0; fois < 2; ++fois) {
        ouvre(path);
        ASSERT_TRUE(BaseOuverte);
        for (qsizetype i = 0; i < fichiers.size(); ++i)
            EXPECT_TRUE(surLeDisque(fichiers[i]) == avant[size_t(i)]) << fichiers[i].toStdString();
        // A journal file beside the show would be a trace of a write.
        EXPECT_FALSE(QFile::exists(path + "-journal"));
    }
}

TEST_F(Ouverture, HonourPrizeIndexIsMadeNonUniqueOnce) {
    const QString path = nouvelleBase();
    {
        dao::Database db = dao::DBEngine::OpenDatabase(path);
        db.DeleteIndex("PrixH", "CodePH");
        // Puts the index back as a unique one, the state that the opening has to change.
        db.CreateIndex("PrixH", dao::Index("CodePH", {"CodePH"}, false, true));
    }
    ouvre(path);
    ASSERT_TRUE(BaseOuverte);
    EXPECT_TRUE(log().contains("Modification index CodePH de la table PrixH"));
    EXPECT_FALSE(Db.GetTableDef("PrixH").index("CodePH")->Unique);
    ouvre(path);
    // The log runs on across both openings, so a count of 1 means that the second one found
    // nothing to change.
    EXPECT_EQ(log().count("Modification index CodePH de la table PrixH"), 1);
}

// Each row written here feeds a global checked below. The rows must be in the file before ouvre,
// which loads them.
TEST_F(Ouverture, OptionsAreLoaded) {
    const QString path = nouvelleBase();
    ecritLigne(path, "MP", "VOLYRA", "Société Avicole", 0, false);
    ecritLigne(path, "TX", "VALEUR", "Participation", 0, true);
    ecritLigne(path, "N°", "CAGE", "DERNIER N° CAGE", 1250, false);
    ecritLigne(path, "SC", "MP", "secret", 1, true);
    ecritLigne(path, "NE", "5", "", 0, true);
    ecritLigne(path, "PM", "Casse", "Maj", 0, false);
    // The number and the flag are both 0, yet NumerotationFaite comes out true: the presence of
    // the row is what counts.
    executeSur(
        path,
        "INSERT INTO Tables (Pos, Arg, Txt, Nbr, \"ON\") VALUES ('AV', 'N°', 'Génération N° Faite', 0, 0)");
    ouvre(path);
    ASSERT_TRUE(BaseOuverte);
    EXPECT_EQ(NomAssociation, "Société Avicole");
    // The flag of the MP / VOLYRA row decides this; the next test sets it and gets true.
    EXPECT_FALSE(MultiUtilisateur);
    EXPECT_EQ(ValeurTexte, "Participation");
    EXPECT_TRUE(ValeurAjoute);
    EXPECT_TRUE(ValeurActive);
    EXPECT_EQ(LongueurNCage, 4);
    EXPECT_TRUE(fenetre.coche);
    // The text and the number of the SC / MP row become the password and its form, the pair that
    // VerifieMotPasseSecurite works from.
    EXPECT_EQ(MotPasseSecurite.Texte, "secret");
    EXPECT_EQ(MotPasseSecurite.Forme.toInt(), 1);
    EXPECT_TRUE(GestionNEleveur);
    EXPECT_EQ(ModeCasse, "Maj");
    EXPECT_TRUE(NumerotationFaite);
    EXPECT_TRUE(fenetre.titre.startsWith("Société Avicole\n\nVOLYRA\n"));
}

TEST_F(Ouverture, MultiUserOpensTheSharedLockDatabaseOfTheFolder) {
    const QString a = nouvelleBase("A.mdb");
    const QString b = nouvelleBase("B.mdb");
    // The flag makes both shows multi-user; being in one folder, they must end up with one lock
    // database.
    for (const QString& p : {a, b}) ecritLigne(p, "MP", "VOLYRA", "Club", 0, true);
    ouvre(a);
    ASSERT_TRUE(BaseOuverte);
    EXPECT_TRUE(MultiUtilisateur);
    ASSERT_TRUE(QFile::exists(shows + "TestLook.Exp"));
    EXPECT_TRUE(RsLook.isOpen());
    EXPECT_EQ(DbLook.GetProperty("VersionBD").toInt(), 2);
    EXPECT_EQ(DbLook.GetProperty("TypeBd").toString(), "TestLook");
    EXPECT_EQ(RsLook.RecordCount(), 0);
    ouvre(b);
    EXPECT_EQ(NomTestLook, shows + "TestLook.Exp");
    // Compared as absolute paths, since that is the form in which the database reports its name.
    EXPECT_EQ(DbLook.Name(), QFileInfo(shows + "TestLook.Exp").absoluteFilePath());
}

} // namespace

// A show made by an earlier version keeps layouts whose fields print over each other: the rows
// that still hold them exactly are brought to the current places when the show is opened, a row
// the user placed or restyled is left as it is, and a second opening changes nothing.
TEST_F(Ouverture, TheLabelLayoutsSeededByAnEarlierVersionAreBroughtToTheCurrentOnes) {
    const QString path = nouvelleBase();
    const char* place = "SELECT PosH, PosL, Size FROM Etiq2 WHERE CodeEt = ? AND Code = ? AND Seq = ?";
    // Opens and closes its own connection for each reading, so it sees what the opening stored in
    // the file.
    const auto lit = [&](const char* modele, const char* code, int seq) {
        dao::Database db = dao::DBEngine::OpenDatabase(path);
        dao::Recordset rs = db.OpenRecordset(place, dao::dbOpenSnapshot, {modele, code, seq});
        const QList<int> v{rs.Value(0).toInt(), rs.Value(1).toInt(), rs.Value(2).toInt()};
        rs.Close();
        db.Close();
        return v;
    };
    const char* modele = "L7163";
    // The title is written along with the place and size, because a row counts as seeded only
    // while it matches the earlier layout.
    const auto ecrit = [&](const char* m, const char* code, int seq, int h, int l, int taille,
                           const char* titre) {
        executeSur(
            path,
            "UPDATE Etiq2 SET PosH = ?, PosL = ?, Size = ?, Titre = ? WHERE CodeEt = ? AND Code = ? AND "
            "Seq = ?",
            {h, l, taille, titre, m, code, seq});
    };
    // As earlier versions seeded them (the title of the association's field as it was then).
    ecrit(modele, "1", 4, 20, 23, 10, "Adu/Jeune");
    ecrit(modele, "1", 5, 27, 23, 10, "Juge");
    ecrit(modele, "1", 7, 20, 10, 12, "Jugement");
    ecrit(modele, "1", 3, 22, 58, 12, "Prix Vente");
    ecrit(modele, "2", 5, 25, 15, 12, "Pays");
    ecrit("VT", "VT", 0, 1, 0, 48, "Associati");
    executeSur(path, "UPDATE Etiq2 SET Aff = -1 WHERE CodeEt = ? AND Code = '1' AND Seq = 7", {modele});
    // Placed by the user: kept.
    ecrit(modele, "1", 8, 25, 11, 12, "Poids");
    ecrit(modele, "1", 9, 30, 10, 14, "N° Bague");
    // The first round makes the changes; the second must find the same values and leave them.
    for (int fois = 0; fois < 2; ++fois) {
        ouvre(path);
        ASSERT_TRUE(BaseOuverte);
        // Closed before lit opens the file by itself.
        FermeBase();
        // Only the horizontal place moves, from 23 to 28; height and size stay.
        EXPECT_EQ(lit(modele, "1", 4), QList<int>({20, 28, 10}));
        EXPECT_EQ(lit(modele, "1", 5), QList<int>({25, 5, 10}));
        EXPECT_EQ(lit(modele, "1", 7), QList<int>({32, 32, 12})); // ticked, still at its seeded place
        EXPECT_EQ(lit(modele, "1", 3), QList<int>({21, 62, 12}));
        EXPECT_EQ(lit(modele, "2", 5), QList<int>({26, 5, 12}));
        // Here the place is kept and the size drops from 48 to 32.
        EXPECT_EQ(lit("VT", "VT", 0), QList<int>({1, 0, 32}));
        EXPECT_EQ(lit(modele, "1", 8), QList<int>({25, 11, 12}));
        EXPECT_EQ(lit(modele, "1", 9), QList<int>({30, 10, 14}));
    }
}

// The crates' layout of earlier versions reached 61 mm down: on a shorter label it is brought up
// as a whole; on a taller label, or once the user moved one of its fields, it stays as it is.
TEST_F(Ouverture, TheCratesEarlierLayoutIsBroughtUpWholeOnAShortLabelOnly) {
    const QString path = nouvelleBase();
    struct Ancienne {
        int seq, h, l, taille;
    };
    // The ten fields are listed in Seq order, which lets the expected lists below be indexed by
    // Seq.
    const Ancienne anciennes[] = {{0, 3, 5, 16},  {1, 10, 5, 14}, {2, 18, 5, 16}, {3, 25, 5, 14},
                                  {4, 30, 5, 14}, {5, 35, 5, 14}, {6, 40, 5, 14}, {7, 40, 20, 14},
                                  {8, 50, 5, 14}, {9, 55, 50, 14}};
    // The first sheet (38,1 mm), a tall label of 67,7 mm, and a short one whose telephone was moved.
    executeSur(path, "INSERT INTO Etiq (Code, Nom, Largeur, Hauteur, NbrLar, NbrHaut, EspLar, EspHaut, "
                     "MarGauche, MarHaut) VALUES ('GRAND', 'Grand', 99.1, 67.7, 2, 4, 2.5, 0, 4.65, 13)");
    executeSur(path, "INSERT INTO Etiq (Code, Nom, Largeur, Hauteur, NbrLar, NbrHaut, EspLar, EspHaut, "
                     "MarGauche, MarHaut) VALUES ('deplac', 'Déplacé', 70, 37, 3, 8, 0, 0, 0, 0)");
    for (const char* modele : {"L7163", "GRAND", "deplac"}) {
        // Clears what the show holds for this code, so that the ten earlier rows are the whole
        // layout.
        executeSur(path, "DELETE FROM Etiq2 WHERE CodeEt = ? AND Code = '4'", {modele});
        // Fields 0 and 2 are bold and underlined, the others plain: the style belongs to the
        // earlier layout as much as the places do.
        for (const Ancienne& a : anciennes)
            executeSur(
                path,
                "INSERT INTO Etiq2 (CodeEt, Code, Seq, Titre, Aff, Constante, PosH, PosB, PosL, Police, "
                "Bold, Italic, Under, Strike, Size, Color) VALUES (?, '4', ?, 'T', -1, '', ?, 0, ?, "
                "'Arial', ?, 0, ?, 0, ?, 0)",
                {modele, a.seq, a.h, a.l, a.seq == 0 || a.seq == 2, a.seq == 0 || a.seq == 2, a.taille});
    }
    // A single field moved, from 50 to 40, is enough to make the layout the user's own.
    executeSur(path, "UPDATE Etiq2 SET PosL = 40 WHERE CodeEt = 'deplac' AND Code = '4' AND Seq = 9");
    // Sorted by Seq, because the lists are compared element by element.
    const auto places = [&](const char* modele) {
        dao::Database db = dao::DBEngine::OpenDatabase(path);
        dao::Recordset rs = db.OpenRecordset(
            "SELECT PosH, PosL, Size FROM Etiq2 WHERE CodeEt = ? AND Code = '4' ORDER BY Seq",
            dao::dbOpenSnapshot, {modele});
        QList<QList<int>> v;
        for (; !rs.Eof(); rs.MoveNext())
            v << QList<int>{rs.Value(0).toInt(), rs.Value(1).toInt(), rs.Value(2).toInt()};
        rs.Close();
        db.Close();
        return v;
    };
    QList<QList<int>> seme, courte;
    // The earlier layout as it was written, expected unchanged on the tall label.
    for (const Ancienne& a : anciennes) seme << QList<int>{a.h, a.l, a.taille};
    // Taken from the default rows rather than written out, so the expectation follows the layout
    // given to new shows.
    for (const schema::LabelRow& r : schema::DefaultLabelRows())
        if (QLatin1String(r.code) == QLatin1String("4")) courte << QList<int>{r.posH, r.posL, r.size};
    QList<QList<int>> deplace = seme;
    // Index 9 is the moved field and index 1 its horizontal place.
    deplace[9][1] = 40;
    for (int fois = 0; fois < 2; ++fois) {
        ouvre(path);
        ASSERT_TRUE(BaseOuverte);
        FermeBase();
        EXPECT_EQ(places("L7163"), courte);
        EXPECT_EQ(places("GRAND"), seme);
        // This label is short as well, but all ten fields stay: the nine that were not moved are
        // not brought up separately.
        EXPECT_EQ(places("deplac"), deplace);
    }
}
