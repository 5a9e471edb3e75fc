// The upgrade window offscreen: the start by the main program, a run with its hand-over, the
// lock held by another program, the backup window, and the restart of the main program.
#include "tools/schemalift/tests/fixture.h"

#include "core/common/apiini.h"
#include "core/common/baseregistre.h"
#include "core/common/globals.h"
#include "platform/dao/tests/restes.h"
#include "platform/ui/tests/legendes.h"
#include "tools/schemalift/detection.h"
#include "tools/schemalift/fenetres.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QThread>

#include <cstdio>
#include <iostream>

using namespace schemalift;

namespace {

class FenetreTest : public LiftTest {
protected:
    QString job = home.folder("job");
    QString bin = home.folder("bin");
    QString path;

    void SetUp() override {
        LiftTest::SetUp();
        BaseDeRegistre::EcritRegistreTexte(HKEY_CURRENT_USER, "SOFTWARE\\Volyra4", "DossierJob", job);
        path = base(405);
        APIINI::WriteINIString("VOLYRA", "Fichier", path, job + "Volyra.INI");
    }
    // Form_Load with the program folder of the test.
    void charge(SchemaLift& w, const QStringList& args) {
        w.montreListe = [this](FrmListe&) { ++listes; };
        w.Form_Load(args);
        DossierPgm = bin;
    }
    int listes = 0;
};

} // namespace

TEST_F(FenetreTest, RappelTestsAtOnceRunsAndHandsTheDatabaseOn) {
    SchemaLift w;
    charge(w, {"RAPPEL"});
    EXPECT_TRUE(w.Rappel);
    EXPECT_EQ(w.OptBD[1]->text(), path);
    EXPECT_TRUE(w.ChkVersion[19]->isChecked());
    EXPECT_TRUE(w.ChkVersion[20]->isChecked());
    EXPECT_FALSE(w.ChkVersion[18]->isChecked());
    EXPECT_EQ(w.LblVersion->text(), " Version 4.05   ");
    EXPECT_TRUE(w.CmdLancer->isEnabled());

    bool occupe = true;
    auto affiche = w.journal.affiche;
    w.journal.affiche = [&](const QString& l) {
        occupe = occupe && !w.CmdLancer->isEnabled() && !w.CmdTest->isEnabled() && !w.CmdQuit->isEnabled();
        affiche(l);
    };
    dialogs.Answer(ui::vbNo);
    w.CmdLancer_Click();
    EXPECT_TRUE(occupe);
    // Read again after the run: the database needs nothing more.
    EXPECT_FALSE(w.CmdLancer->isEnabled());
    EXPECT_EQ(w.LblVersion->text(), " Version 4.07   ");
    EXPECT_EQ(listes, 1);
    EXPECT_EQ(dialogs.Asked().size(), 1u);
    EXPECT_EQ(valeur(path, "SELECT Nbr FROM Tables WHERE Pos = 'MP' AND Arg = 'VERSION'").toInt(), 407);
    EXPECT_EQ(BaseDeRegistre::LitRegistre(HKEY_CURRENT_USER, CleRegistre, "FichierAValider", "AUCUN"), path);
    ASSERT_TRUE(w.Liste);
    EXPECT_TRUE(QFile::exists(w.Liste->FileLog));
    EXPECT_TRUE(w.Liste->FileLog.startsWith(job + "Log_SchemaLift"));

    // Quitting restarts the main program, which opens the database again.
    QFile f(bin + "Volyra4");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\necho relance > \"$(dirname \"$0\")/lance.txt\"\n");
    f.close();
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    w.close();
    QFile lance(bin + "lance.txt");
    for (int i = 0; i < 200 && !lance.exists(); ++i) QThread::msleep(20);
    EXPECT_TRUE(lance.exists());
}

TEST_F(FenetreTest, TheStartRemovesWhatKilledRunsLeftBesideTheDatabaseButNotALiveOne) {
    ASSERT_TRUE(restes::TueUnCreateur(QStringLiteral(STATION), dir));
    restes::Vivant vivant(QStringLiteral(STATION), dir);
    ASSERT_TRUE(vivant.Ouvert());
    SchemaLift w;
    charge(w, {path});
    EXPECT_EQ(restes::Temporaires(dir), QStringList({QFileInfo(vivant.Chemin()).fileName(),
                                                     QFileInfo(vivant.Chemin()).fileName() + ".lck"}));
}

TEST_F(FenetreTest, ADatabaseUsedByAnotherProgramIsRefusedWithTheWarning) {
    SchemaLift w;
    charge(w, {path});
    EXPECT_FALSE(w.CmdLancer->isEnabled()); // a path on the command line waits for the test
    w.CmdTest_Click();
    Station autre(path, "shared");
    ASSERT_TRUE(autre.ouvert);
    w.CmdLancer_Click();
    ASSERT_EQ(dialogs.Asked().size(), 1u);
    EXPECT_TRUE(dialogs.Asked()[0].text.startsWith(
        "ATTENTION un autre programme utilise la base de donnée, fermer les autres programmes utilisant "
        "cette base "
        "de donnée et refaite un essai ensuite\r\n\r\nCmdLancer_Click Erreur N° :3356"));
    EXPECT_EQ(listes, 0);
    autre.lache();
    EXPECT_EQ(valeur(path, "SELECT Nbr FROM Tables WHERE Pos = 'MP' AND Arg = 'VERSION'").toInt(), 405);
}

TEST_F(FenetreTest, EveryWindowShowsItsCaptionsWhole) {
    {
        // A table RecompenseV2 brings the button of its removal out after the test, which the
        // start runs at once on the database of the INI file.
        dao::Database db = ouvre(path);
        dao::TableDef t("RecompenseV2");
        t.Fields = {dao::Field("NRec", dao::dbInteger)};
        db.CreateTable(t);
    }
    SchemaLift w;
    charge(w, {});
    Modif_Copie copie(path, 405, w.journal, [](const QString&) {});
    FrmListe liste;
    // The database's path, its version and the source of the backup show data.
    const struct {
        const char* etat;
        QWidget* fenetre;
        std::function<void()> prepare;
        QList<const QWidget*> donnees;
    } cas[] = {
        {"base testée au chargement", &w, {}, {w.OptBD[1], w.LblVersion}},
        {"copie de sauvegarde", &copie, {}, {copie.LblSource}},
        {"liste en fin de mise à niveau", &liste, [&] { liste.CmdLog->show(); }, {}},
    };
    for (const auto& c : cas) {
        if (c.prepare) c.prepare();
        c.fenetre->show();
        EXPECT_EQ(ui::test::LegendesCoupees(c.fenetre, c.donnees), QStringList()) << c.etat;
    }
    EXPECT_TRUE(w.CdmRec2->isVisible());
    EXPECT_TRUE(w.LblVersion->isVisible());
    EXPECT_TRUE(dialogs.Asked().empty());
}

TEST_F(FenetreTest, TheBackupWindowCopiesOrAbandons) {
    SchemaLift w;
    charge(w, {});
    w.montreCopie = [](Modif_Copie& c) {
        EXPECT_EQ(c.TxtCible->text(), c.LblSource->text().replace("Show.mdb", "Show-V405.mdb"));
        c.CmbAnn_Click();
        return !c.Abandon();
    };
    dialogs.Answer(ui::vbYes);
    w.CmdLancer_Click();
    const QStringList lignes = w.journal.Lignes().mid(w.journal.Lignes().size() - 2);
    ASSERT_EQ(lignes.size(), 2);
    EXPECT_TRUE(lignes[0].endsWith(" - Affiche fenetre copie de sauvegarde"));
    EXPECT_TRUE(lignes[1].endsWith(" - Abandon copie de sauvegarde"));
    EXPECT_EQ(valeur(path, "SELECT Nbr FROM Tables WHERE Pos = 'MP' AND Arg = 'VERSION'").toInt(), 405);

    w.montreCopie = [](Modif_Copie& c) {
        c.CmdCopie_Click();
        return !c.Abandon();
    };
    dialogs.Answer(ui::vbYes);
    w.CmdLancer_Click();
    EXPECT_EQ(
        valeur(dir + "Show-V405.mdb", "SELECT Nbr FROM Tables WHERE Pos = 'MP' AND Arg = 'VERSION'").toInt(),
        405);
    EXPECT_EQ(valeur(path, "SELECT Nbr FROM Tables WHERE Pos = 'MP' AND Arg = 'VERSION'").toInt(), 407);
}

namespace {

int VersionDe(const QString& path) {
    return dao::DBEngine::OpenDatabase(path)
        .Scalar("SELECT Nbr FROM Tables WHERE Pos = 'MP' AND Arg = 'VERSION'")
        .toInt();
}

// Runs the window with the default answers: Oui to the backup, "Lancer la copie", Oui to replacing
// the target. The name the backup window proposed.
QString LanceAvecSauvegarde(SchemaLift& w, ui::ScriptedDialogs& dialogs) {
    QString propose;
    w.montreCopie = [&](Modif_Copie& c) {
        propose = c.TxtCible->text();
        c.CmdCopie_Click();
        return !c.Abandon();
    };
    dialogs.Answer(ui::vbYes).Answer(ui::vbYes);
    w.CmdLancer_Click();
    return propose;
}

const char* const AutreFenetre = "SCHEMALIFT_TEST_AUTRE_FENETRE";

} // namespace

// After a run the window reads the database again: nothing is ticked, and a run started by hand
// all the same proposes a backup named for the version the database now holds, so the backup
// made before the upgrade stays what its name says.
TEST_F(FenetreTest, ASecondRunNeverOverwritesTheBackupOfTheFirst) {
    const QString expo = base(306, "Expo.mdb");
    SchemaLift w;
    charge(w, {expo});
    w.CmdTest_Click();
    ASSERT_EQ(w.LblVersion->text(), " Version 3.06   ");
    EXPECT_EQ(LanceAvecSauvegarde(w, dialogs), dir + "Expo-V306.mdb");
    EXPECT_EQ(VersionDe(expo), 407);
    EXPECT_EQ(VersionDe(dir + "Expo-V306.mdb"), 306);
    EXPECT_EQ(w.LblVersion->text(), " Version 4.07   ");
    for (QCheckBox* c : w.ChkVersion) EXPECT_FALSE(c->isChecked()) << c->text().toStdString();
    EXPECT_FALSE(w.CmdLancer->isEnabled());

    dialogs.Clear();
    w.ChkVersion[20]->setChecked(true);
    ASSERT_TRUE(w.CmdLancer->isEnabled());
    EXPECT_EQ(LanceAvecSauvegarde(w, dialogs), dir + "Expo-V407.mdb");
    EXPECT_EQ(VersionDe(dir + "Expo-V407.mdb"), 407);
    EXPECT_EQ(VersionDe(dir + "Expo-V306.mdb"), 306);
}

// Two windows, in two programs, tested on one show before either runs: the second run finds the
// show upgraded by the first, says so, asks nothing and copies nothing, and shows what the show
// needs now.
TEST_F(FenetreTest, ASecondWindowFindsTheShowUpgradedAndStopsBeforeTheBackup) {
    if (const QString autre = qEnvironmentVariable(AutreFenetre); !autre.isEmpty()) {
        // The other program: tested, then waits for its turn to press Lancer.
        SchemaLift w;
        charge(w, {autre});
        w.CmdTest_Click();
        std::printf("fenetre: teste %d\n", w.VersionBase);
        std::fflush(stdout);
        std::string tour;
        std::getline(std::cin, tour);
        LanceAvecSauvegarde(w, dialogs);
        for (const ui::Question& q : dialogs.Asked())
            std::printf("fenetre: question %s\n",
                        QString(q.text).replace("\r\n", " / ").toUtf8().constData());
        std::printf("fenetre: version %s\nfenetre: lancer %d\n", w.LblVersion->text().toUtf8().constData(),
                    int(w.CmdLancer->isEnabled()));
        std::fflush(stdout);
        return;
    }
    const QString expo = base(306, "Expo.mdb");
    QProcess autre;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(AutreFenetre, expo);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    autre.setProcessEnvironment(env);
    autre.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=FenetreTest.ASecondWindowFindsTheShowUpgradedAndStopsBeforeTheBackup"});
    QByteArray sortie;
    while (!sortie.contains("fenetre: teste") && autre.waitForReadyRead(60000)) sortie += autre.readAll();
    ASSERT_TRUE(sortie.contains("fenetre: teste 306\n")) << sortie.toStdString();

    SchemaLift w;
    charge(w, {expo});
    w.CmdTest_Click();
    EXPECT_EQ(LanceAvecSauvegarde(w, dialogs), dir + "Expo-V306.mdb");
    ASSERT_EQ(VersionDe(expo), 407);

    autre.write("\n");
    autre.closeWriteChannel();
    ASSERT_TRUE(autre.waitForFinished(120000));
    sortie += autre.readAll();
    EXPECT_EQ(autre.exitCode(), 0) << sortie.toStdString();
    QStringList lignes;
    for (const QByteArray& l : sortie.split('\n'))
        if (l.startsWith("fenetre: ") && !l.startsWith("fenetre: teste"))
            lignes << QString::fromUtf8(l.mid(9));
    EXPECT_EQ(lignes, (QStringList{"question La base de donnée " + expo +
                                       " a changé depuis le test : elle était en version 3.06, elle est "
                                       "maintenant en version 4.07. / Aucune modification n'est nécessaire.",
                                   "version  Version 4.07   ", "lancer 0"}));
    EXPECT_EQ(VersionDe(dir + "Expo-V306.mdb"), 306);
    EXPECT_EQ(VersionDe(expo), 407);
}

// The ways a run used to stamp a show with a version whose steps had not run, or to end as a
// success after a step failed: each stops or ends with what is true, and only a show that reached
// the current version is handed to BaseProbe.
TEST_F(FenetreTest, ARunStampsOnlyWhatItsStepsReachedAndTellsTheOutcome) {
    const QString arrete =
        QStringLiteral("Les modifications proposées ont été mises à jour : vérifiez-les avant de "
                       "relancer.");
    const struct {
        const char* nom;
        int testee, choisie;     // choisie 0: the run is on the tested show
        int decocheDe, decocheA; // boxes unticked by hand after the test
        const char* sql;         // on the tested show before its test
        QString message;         // %T the tested show, %C the chosen one
        bool questionCopie;      // the run went as far as the backup question
        int versionTestee, versionChoisie;
        const char* cochees; // the boxes after the run
        bool remise;         // handed to BaseProbe
        const char* journal; // the start of a line of the log; none is written when empty
    } cas[] = {
        {"testée 4.06, une 3.06 choisie à Lancer", 406, 306, -1, -1, "",
         "La base de donnée a changé depuis le test : la base testée était %T, en version 4.06 ; la base "
         "choisie, %C, est en version 3.06.\r\n" +
             arrete,
         false, 406, 306, "13,14,15,16,17,18,19,20", false, ""},
        {"testée 3.06, une 4.07 choisie à Lancer", 306, 407, -1, -1, "",
         "La base de donnée a changé depuis le test : la base testée était %T, en version 3.06 ; la base "
         "choisie, %C, est en version 4.07.\r\nAucune modification n'est nécessaire.",
         false, 306, 407, "", false, ""},
        {"3.06 avec 4.00 à 4.06 décochées", 306, 0, 13, 19, "",
         "La modification 4.00 n'a pas été faite : la base de donnée est enregistrée en version 3.06, et non "
         "4.07.\r\nLes modifications qui restent à faire sont cochées.",
         true, 306, 0, "13,14,15,16,17,18,19,20", false,
         "La modification 4.00 n'a pas été faite : la base de donnée est enregistrée en version 3.06, et non "
         "4.07."},
        {"4.02 dont la modification 4.03 échoue", 402, 0, -1, -1,
         "INSERT INTO Tables (Pos, Arg, Nbr, Txt, [ON]) VALUES ('TA', 'AB', 5, 'Grande', 0)",
         "La mise à niveau n'a pas été faite : la modification 4.03 a échoué", true, 402, 0, "16,17,18,19,20",
         false, "Mise à niveau abandonnée : la modification 4.03 a échoué"},
        {"3.06 testée et lancée", 306, 0, -1, -1, "", "", true, 407, 0, "", true,
         "Passage version 306 vers version 407"},
        // Without a version row: the probes find every trace, 4.07 is proposed, the row is created.
        {"4.07 sans ligne de version", 407, 0, -1, -1,
         "DELETE FROM Tables WHERE Pos = 'MP' AND Arg = 'VERSION'", "", true, 407, 0, "", true,
         "Création Version "},
        {"4.07 sans ligne de version ni lignes LC", 407, 0, -1, -1,
         "DELETE FROM Tables WHERE (Pos = 'MP' AND Arg = 'VERSION') OR Pos = 'LC'", "", true, 407, 0, "",
         true, "Création Version "},
        {"3.06 sans ligne de version, 4.00 à 4.06 décochées", 306, 0, 13, 19,
         "DELETE FROM Tables WHERE Pos = 'MP' AND Arg = 'VERSION'",
         "La modification 4.00 n'a pas été faite : la base de donnée est enregistrée en version 3.06, et non "
         "4.07.\r\nLes modifications qui restent à faire sont cochées.",
         true, 306, 0, "13,14,15,16,17,18,19,20", false, "Création Version "},
    };
    int n = 0;
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        ++n;
        const QString testee = base(c.testee, QStringLiteral("Testee%1.mdb").arg(n));
        const QString choisie =
            c.choisie ? base(c.choisie, QStringLiteral("Choisie%1.mdb").arg(n)) : QString();
        if (*c.sql) execute(testee, QString::fromUtf8(c.sql));
        BaseDeRegistre::EcritRegistreTexte(HKEY_CURRENT_USER, "SOFTWARE\\Volyra4", "FichierAValider", "");
        listes = 0;
        dialogs.Clear();
        SchemaLift w;
        charge(w, {testee});
        w.CmdTest_Click();
        for (int i = c.decocheDe; i >= 0 && i <= c.decocheA; ++i) w.ChkVersion[i]->setChecked(false);
        if (c.choisie) {
            w.OptBD[0]->setChecked(true);
            dialogs.AnswerText(choisie);
        }
        if (c.questionCopie) dialogs.Answer(ui::vbNo);
        if (!c.message.isEmpty()) dialogs.Answer(ui::vbOK);
        w.CmdLancer_Click();
        EXPECT_EQ(dialogs.Unanswered(), 0);
        EXPECT_EQ(dialogs.Pending(), 0);
        QStringList boites;
        for (const ui::Question& q : dialogs.Asked(ui::Question::MsgBox)) boites << q.text;
        const QString attendu = QString(c.message).replace("%T", testee).replace("%C", choisie);
        EXPECT_EQ(boites.size(), (c.questionCopie ? 1 : 0) + (attendu.isEmpty() ? 0 : 1))
            << boites.join("\n").toStdString();
        if (!attendu.isEmpty() && !boites.isEmpty()) {
            EXPECT_TRUE(boites.last().startsWith(attendu)) << boites.last().toStdString();
        }
        EXPECT_EQ(VersionDe(testee), c.versionTestee);
        if (c.choisie) {
            EXPECT_EQ(VersionDe(choisie), c.versionChoisie);
        }
        QStringList cochees;
        for (int i = 0; i <= NbrVersion; ++i)
            if (w.ChkVersion[i]->isChecked()) cochees << QString::number(i);
        EXPECT_EQ(cochees.join(','), QString::fromLatin1(c.cochees));
        EXPECT_EQ(w.CmdLancer->isEnabled(), *c.cochees != 0);
        // The boxes show the needs of the show named as the default one.
        EXPECT_EQ(w.OptBD[1]->text(), c.choisie ? choisie : testee);
        EXPECT_TRUE(w.OptBD[1]->isChecked());
        EXPECT_EQ(BaseDeRegistre::LitRegistre(HKEY_CURRENT_USER, CleRegistre, "FichierAValider", "AUCUN"),
                  c.remise ? testee : QString());
        EXPECT_EQ(listes, c.questionCopie ? 1 : 0);
        QStringList lignes;
        for (const QString& l : w.journal.Lignes()) lignes << l.mid(11);
        if (*c.journal) {
            EXPECT_TRUE(lignes
                            .filter(QRegularExpression(
                                "^" + QRegularExpression::escape(QString::fromUtf8(c.journal))))
                            .size() == 1)
                << lignes.join("\n").toStdString();
        } else {
            EXPECT_EQ(lignes, QStringList());
        }
    }
}
