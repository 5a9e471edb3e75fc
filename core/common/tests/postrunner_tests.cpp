#include "core/common/baseregistre.h"
#include "core/common/globals.h"
#include "core/common/postrunner.h"
#include "core/common/shelldoc.h"
#include "core/common/tests/sans_serveur.h"
#include "platform/mailer/mailorder.h"
#include "platform/registry/registry.h"
#include "platform/shell/shell.h"
#include "platform/shell/tests/isolated_home.h"
#include "platform/shell/tests/standin.h"
#include "platform/sidefile/tests/planted.h"
#include "platform/ui/scripted_dialogs.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace ModPostRunner2;

namespace {

class Ordres : public ::testing::Test {
protected:
    IsolatedHome home;
    ui::ScriptedDialogs dialogs;
    QString dossier = home.folder("job");
    void SetUp() override {
        DossierMail = dossier;
        SansAttente = 0;
        while (OrdreEnAttente()) { // an order left by another test
            PgmPostRunner = "/bin/true";
            CallPostRunner();
        }
        dialogs.Clear();
    }
    static QDomDocument lit(const QByteArray& xml) {
        QDomDocument doc;
        EXPECT_TRUE(doc.setContent(xml));
        return doc;
    }
};

TEST_F(Ordres, TwoMailsMakeOneOrderWithTheFirstMailsHeader) {
    AjouteMail("expo@club.fr", "a@b.fr\tJean Martin\tignoré\r\nc@d.fr", "Objet 1", "Ligne 1\r\nLigne 2", 30,
               "/tmp/lettre.pdf", "copie@club.fr", true, false, true);
    AjouteMail("autre@club.fr", "", "Objet 2", "", 99, "", "", false, true, false);
    const QByteArray xml = XmlOrdre();
    EXPECT_TRUE(xml.startsWith("<?xml version=\"1.0\"?>"));
    const QDomElement racine = lit(xml).documentElement();
    EXPECT_EQ(racine.tagName(), "PostRunner3");
    EXPECT_TRUE(QRegularExpression(" V4\\.[0-9]+\\.[0-9]+$").match(racine.attribute("Programme")).hasMatch());
    EXPECT_EQ(racine.attribute("Expediteur"), "expo@club.fr");
    EXPECT_EQ(racine.attribute("Attente"), "30");
    EXPECT_EQ(racine.attribute("DeletePJ"), "True");
    // The mark by which the mail program knows that this program reads a progress appended to.
    EXPECT_TRUE(xml.contains("DeletePJ=\"True\" Suivi=\"ajouts\">"));
    EXPECT_TRUE(mailorder::ParseOrder(xml)->Appends);
    const QDomNodeList mails = racine.elementsByTagName("Mail");
    ASSERT_EQ(mails.size(), 2);
    const QDomElement m1 = mails.at(0).toElement();
    EXPECT_EQ(m1.attribute("Objet"), "Objet 1");
    EXPECT_EQ(m1.attribute("BodyHtml"), "True");
    EXPECT_EQ(m1.attribute("AccuseRecep"), "False");
    QStringList enfants;
    for (QDomElement e = m1.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        enfants << e.tagName();
    EXPECT_EQ(enfants, (QStringList{"Texte", "Destinataires", "PiecesJointes", "DestinataireCCs"}));
    EXPECT_EQ(m1.firstChildElement("Texte").elementsByTagName("Ligne").size(), 2);
    const QDomNodeList dest = m1.elementsByTagName("Destinataire");
    ASSERT_EQ(dest.size(), 2);
    EXPECT_EQ(dest.at(0).toElement().attribute("Nom"), "Jean Martin");
    EXPECT_EQ(dest.at(0).toElement().attribute("Adresse"), "a@b.fr");
    EXPECT_EQ(dest.at(1).toElement().attribute("Nom"), "");
    EXPECT_EQ(m1.firstChildElement("PiecesJointes").firstChildElement("PJ").text(), "/tmp/lettre.pdf");
    const QDomElement cc = m1.firstChildElement("DestinataireCCs").firstChildElement("DestinataireCC");
    EXPECT_EQ(cc.attribute("Adresse"), "copie@club.fr");
    EXPECT_TRUE(cc.hasAttribute("Nom"));
    // The attributes stand in the order the mail program expects.
    EXPECT_TRUE(xml.contains("<Mail Objet=\"Objet 1\" BodyHtml=\"True\" AccuseRecep=\"False\">"));
    const QDomElement m2 = mails.at(1).toElement();
    EXPECT_EQ(m2.childNodes().size(), 1);
    EXPECT_TRUE(m2.firstChildElement("Texte").childNodes().isEmpty());
}

TEST_F(Ordres, EmptyRecipientLinesAreSkipped) {
    AjouteMail("e@club.fr", "a@b.fr\r\n\r\nc@d.fr\r\n", "O", "T", 0, "\r\n", "", false, false, false);
    const QDomDocument doc = lit(XmlOrdre());
    EXPECT_EQ(doc.elementsByTagName("Destinataire").size(), 2);
    EXPECT_TRUE(doc.elementsByTagName("PiecesJointes").isEmpty());
}

TEST_F(Ordres, FileNamesKeepEveryOrderAndFallBackToAFolderOfTheUsersOwn) {
    const QString premier = NomFichierMail();
    EXPECT_TRUE(premier.startsWith(dossier + "Mail" + QString::number(QDate::currentDate().year())));
    EXPECT_TRUE(premier.endsWith(".XML"));
    QFile(premier).open(QIODevice::WriteOnly);
    const QString second = NomFichierMail();
    EXPECT_NE(second, premier);

    // Never the shared temporary folder: the user's cache folder, readable by the user alone.
    const QString prive =
        QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + "/Volyra/Mail/";
    ASSERT_TRUE(prive.startsWith(home.path()));
    for (const QString& d : {QString("AUC"), home.path() + "/absent/"}) {
        DossierMail = d;
        const QString nom = NomFichierMail();
        EXPECT_TRUE(nom.startsWith(prive)) << d.toStdString() << " " << nom.toStdString();
        EXPECT_NE(QFileInfo(nom).absolutePath(), QDir::tempPath());
        EXPECT_EQ(QFileInfo(prive).permissions() & 0x0077, 0);
    }
}

// The job folder may be shared: whatever stands under the name of an order of this second (a
// link, to a file or to nothing, a pipe, a folder, another name of a file) is passed over, never
// followed nor written, and the order goes whole under the next name.
TEST_F(Ordres, WhatStandsUnderAnOrdersNameIsPassedOverAndNeverFollowed) {
    PgmPostRunner = "/bin/true";
    int n = 0;
    for (const planted::Case& c : planted::Cases()) {
        SCOPED_TRACE(c.label);
        // Under the first name of each second the call may come in.
        std::vector<planted::Plant> plants;
        const QDateTime maintenant = QDateTime::currentDateTime();
        for (int s = 0; s < 30; ++s) {
            const QDateTime t = maintenant.addSecs(s);
            const QString nom = dossier + "Mail" + QString::number(t.date().year()) +
                                QString::number(t.date().dayOfYear()) + t.toString("HHmmss") + ".XML";
            plants.emplace_back(c.kind, nom, home.path() + QStringLiteral("/dehors%1").arg(++n));
            ASSERT_TRUE(plants.back().Made());
        }
        AjouteMail("e@club.fr", "a@b.fr", "O", "T", 0, "", "", false, false, false);
        const QByteArray xml = XmlOrdre();
        ASSERT_TRUE(CallPostRunner());
        EXPECT_TRUE(FichierOrdre.endsWith("_1.XML")) << FichierOrdre.toStdString();
        QFile f(FichierOrdre);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), xml);
        EXPECT_EQ(QDir(dossier).entryList({"*.XML.*"}, QDir::AllEntries | QDir::System), QStringList());
        for (const planted::Plant& p : plants) {
            EXPECT_EQ(p.Done(), QString());
            p.Remove();
        }
        QFile::remove(FichierOrdre);
    }
}

// An order the mail program would refuse (larger than the 64 MB it reads, or of more mails than
// a record this program reads can hold) is never written: the call fails saying why, no order
// stands in the folder and the mail program is not started.
TEST_F(Ordres, AnOrderTheMailProgramWouldRefuseIsNeverWritten) {
    PgmPostRunner = "/bin/true";
    const struct {
        const char* cas;
        std::function<void()> ajoute;
        QString raison;
    } cas[] = {
        {"plus de 64 Mo",
         [] {
             const QStringList lignes(17, QString(4 << 20, 'x'));
             AjouteMail("e@club.fr", "a@b.fr", "O", lignes.join("\r\n"), 0, "", "", false, false, false);
         },
         "il dépasserait 64 Mo, plus que le programme d'envoi n'en lit"},
        {"trop de mails pour leur relevé",
         [] {
             for (int i = 0; i < 20000; ++i)
                 AjouteMail("e@club.fr", QStringLiteral("eleveur%1@b.fr").arg(i), "O", "T", 0, "", "", false,
                            false, false);
         },
         QStringLiteral("le relevé de ses %1 mails pourrait dépasser les 4 Mo que lit le programme qui l'a "
                        "confié ; envoyez-les en plusieurs fois")
             .arg(QLocale(QLocale::French, QLocale::France).toString(20000))},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.cas);
        dialogs.Clear();
        c.ajoute();
        EXPECT_FALSE(CallPostRunner());
        ASSERT_EQ(dialogs.Asked().size(), 1u);
        EXPECT_EQ(
            dialogs.Asked()[0].text,
            "CallPostRunner Erreur : 75\r\nL'ordre de mail n'est pas écrit : PostRunner3 le refuserait (" +
                c.raison + "). Aucun mail n'est envoyé.");
        EXPECT_TRUE(QDir(dossier).entryList(QDir::Files | QDir::Hidden).isEmpty());
        EXPECT_FALSE(OrdreEnAttente());
    }
}

TEST_F(Ordres, CallingWithoutAnOrderIsReportedAsAFailure) {
    EXPECT_FALSE(CallPostRunner());
    ASSERT_EQ(dialogs.Asked().size(), 1u);
    EXPECT_TRUE(dialogs.Asked()[0].text.startsWith("CallPostRunner Erreur : 91"));
}

// The pending order is emptied on every way out: a hand-over that fails before the start, a
// program that cannot be started, or a caller that gives up; the next order holds its own mails.
TEST_F(Ordres, NoWayOutLeavesTheOrderPendingForTheNextOne) {
    const QString trace = home.folder("bin") + "lance";
    const QString pgm = home.folder("bin") + "PostRunner3";
    QFile script(pgm);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(("#!/bin/sh\necho \"$1\" >> '" + trace + "'\n").toUtf8());
    script.close();
    script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    PgmPostRunner = pgm;
    SansAttente = 0;

    AjouteMail("e@club.fr", "premier@b.fr", "O", "T", 0, "", "", false, false, false);
    QString remisA;
    EXPECT_FALSE(CallPostRunner([&](const QString& f) {
        remisA = f;
        throw std::runtime_error("marque impossible");
    }));
    EXPECT_FALSE(OrdreEnAttente());
    EXPECT_FALSE(QFileInfo::exists(remisA)); // not left for anybody to send
    EXPECT_FALSE(QFileInfo::exists(trace));  // the program was not started

    AjouteMail("e@club.fr", "premier@b.fr", "O", "T", 0, "", "", false, false, false);
    PgmPostRunner = home.path() + "/absent/PostRunner3";
    EXPECT_FALSE(CallPostRunner());
    EXPECT_FALSE(OrdreEnAttente());

    AjouteMail("e@club.fr", "premier@b.fr", "O", "T", 0, "", "", false, false, false);
    AbandonneOrdre();
    EXPECT_FALSE(OrdreEnAttente());

    PgmPostRunner = pgm;
    AjouteMail("e@club.fr", "second@b.fr", "O", "T", 0, "", "", false, false, false);
    QString remis;
    EXPECT_TRUE(CallPostRunner([&](const QString& f) { remis = f; }));
    EXPECT_EQ(remis, FichierOrdre);
    QFile f(FichierOrdre);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray xml = f.readAll();
    EXPECT_FALSE(xml.contains("premier@b.fr"));
    EXPECT_EQ(xml.count("second@b.fr"), 1);
}

TEST_F(Ordres, TheWaitingCallReturnsOnlyWhenTheProgramHasEnded) {
    const QString pgm = home.folder("bin") + "PostRunner3";
    QFile script(pgm);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nsleep 1\ncp \"$1\" \"$1.recu\"\n");
    script.close();
    script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    registry::Key cle;
    ASSERT_TRUE(BaseDeRegistre::CreeCleRegistre(HKEY_CURRENT_USER, CleRegistrePostRunner(), cle));
    BaseDeRegistre::EcritRegistreTexte(HKEY_CURRENT_USER, CleRegistrePostRunner(), "Programme", pgm);
    BaseDeRegistre::EcritRegistreTexte(HKEY_CURRENT_USER, CleRegistrePostRunner(), "UserName",
                                       "expo@club.fr");
    ASSERT_TRUE(InitPgmMail(true));
    EXPECT_EQ(UserPostRunner, "expo@club.fr");

    AjouteMail("e@club.fr", "a@b.fr", "O", "T", 0, "", "", false, false, false);
    EXPECT_TRUE(CallPostRunner());
    EXPECT_FALSE(OrdreEnAttente());
    EXPECT_TRUE(QFileInfo::exists(FichierOrdre + ".recu"));
    EXPECT_TRUE(dialogs.Asked().empty());
}

// A mail program that sent nothing, or not everything, is a failure told with the addresses.
TEST_F(Ordres, AnOrderTheMailProgramCouldNotSendIsAFailureNamingTheAddresses) {
    const QString pgm = home.folder("bin") + "PostRunner3";
    struct Case {
        const char* script;
        const char* debut;
        QStringList dits;
    } cases[] = {
        {"echo \"Échec de l'envoi à b@c.fr (O) : refusé\" >&2\nexit 1\n",
         "Des mails n'ont pas été envoyés par PostRunner3 :",
         {"Échec de l'envoi à b@c.fr (O) : refusé"}},
        {"echo 'Connexion au serveur impossible' >&2\nexit 2\n",
         "Aucun mail n'a été envoyé par PostRunner3 (code 2) :",
         {"Connexion au serveur impossible", "Adresses non servies :", "a@b.fr", "b@c.fr", "cc@d.fr"}},
        {"echo \"Échec de l'envoi à a@b.fr (O) : serveur injoignable\" >&2\nexit 3\n",
         "Aucun mail n'a été envoyé par PostRunner3 (code 3) :",
         {"serveur injoignable", "Adresses non servies :", "a@b.fr", "b@c.fr"}},
        {"kill -9 $$\n", "Aucun mail n'a été envoyé par PostRunner3 (code -1) :", {"a@b.fr", "b@c.fr"}},
    };
    for (const Case& c : cases) {
        QFile script(pgm);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
        script.write(QByteArray("#!/bin/sh\n") + c.script);
        script.close();
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
        PgmPostRunner = pgm;
        dialogs.Clear();
        AjouteMail("e@club.fr", "a@b.fr", "O", "T", 0, "", "cc@d.fr", false, false, false);
        AjouteMail("e@club.fr", "b@c.fr\tB", "O", "T", 0, "", "", false, false, false);
        EXPECT_FALSE(CallPostRunner()) << c.script;
        EXPECT_FALSE(OrdreEnAttente());
        ASSERT_EQ(dialogs.Asked().size(), 1u) << c.script;
        const QString texte = dialogs.Asked()[0].text;
        EXPECT_TRUE(texte.startsWith(QString::fromUtf8(c.debut))) << texte.toStdString();
        for (const QString& d : c.dits) EXPECT_TRUE(texte.contains(d)) << texte.toStdString();
    }
    // A program that cannot start is told too.
    PgmPostRunner = home.path() + "/absent/PostRunner3";
    dialogs.Clear();
    AjouteMail("e@club.fr", "a@b.fr", "O", "T", 0, "", "", false, false, false);
    EXPECT_FALSE(CallPostRunner());
    ASSERT_EQ(dialogs.Asked().size(), 1u);
    EXPECT_TRUE(dialogs.Asked()[0].text.startsWith("CallPostRunner Erreur : 53"));
}

// No sender server set: the box offers the mail program's settings, started without an order, on
// the route that waits for the program and on the one that does not, where the offer comes from
// the event loop once the program has ended.
TEST_F(Ordres, WithoutAServerTheSettingsAreOffered) {
    const QString pgm = home.folder("bin") + "PostRunner3";
    const QString appels = home.path() + "/appels";
    ASSERT_TRUE(standin::MailSansServeur(pgm, appels));
    PgmPostRunner = pgm;
    const struct {
        int sansAttente;
        int reponse;
    } cas[] = {{0, ui::vbNo}, {0, ui::vbYes}, {1, ui::vbNo}, {1, ui::vbYes}};
    for (const auto& c : cas) {
        SCOPED_TRACE(testing::Message() << c.sansAttente << " " << c.reponse);
        QFile::remove(appels);
        dialogs.Clear();
        dialogs.Answer(c.reponse);
        SansAttente = c.sansAttente;
        AjouteMail("e@club.fr", "a@b.fr", "O", "T", 0, "", "", false, false, false);
        // Without waiting the call only says the program started, and the window goes on.
        EXPECT_EQ(CallPostRunner(), c.sansAttente != 0);
        if (c.sansAttente != 0) {
            EXPECT_TRUE(dialogs.Asked().empty());
            QDeadlineTimer limite(60000);
            while (dialogs.Asked().empty() && !limite.hasExpired())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        }
        ASSERT_EQ(dialogs.Asked().size(), 1u);
        const QString texte = dialogs.Asked()[0].text;
        EXPECT_TRUE(texte.startsWith("Aucun mail n'a été envoyé : le serveur d'envoi de PostRunner3 n'est "
                                     "pas paramétré."))
            << texte.toStdString();
        EXPECT_TRUE(texte.contains("a@b.fr"));
        EXPECT_TRUE(texte.endsWith("Voulez-vous ouvrir les paramètres de PostRunner3 ?"));
        // The settings window is the program started with no argument, and only on "Oui".
        QStringList vus;
        for (int i = 0; i < 100; ++i) {
            vus = standin::Appels(appels);
            if (c.reponse == ui::vbNo || vus.size() >= 2) break;
            QThread::msleep(20);
        }
        EXPECT_EQ(vus, c.reponse == ui::vbYes ? QStringList({"1", "0"}) : QStringList({"1"}));
    }
    SansAttente = 0;
}

// A station that ends right after a sending without waiting, its event loop never turned again:
// it ends cleanly (the process it watched freed when the run had ended), and the mail program
// sends on to its end when it was still running.
TEST_F(Ordres, AStationThatEndsAfterASendingWithoutWaitingLetsTheMailProgramEnd) {
    const QString pgm = home.folder("bin") + "PostRunner3";
    const QString pid = home.path() + "/pid";
    const QString suite = home.path() + "/suite";
    const QString fin = home.path() + "/fin";
    ASSERT_TRUE(standin::Script(pgm, "echo $$ > '" + QFile::encodeName(pid) + "'\nwhile [ ! -e '" +
                                         QFile::encodeName(suite) + "' ]; do sleep 0.05; done\necho fin > '" +
                                         QFile::encodeName(fin) + "'\n"));
    for (const bool pendantLEnvoi : {false, true}) {
        SCOPED_TRACE(pendantLEnvoi ? "ends while the mail program runs" : "ends after the mail program");
        for (const QString& f : {pid, suite, fin}) QFile::remove(f);
        if (!pendantLEnvoi) {
            ASSERT_TRUE(QFile(suite).open(QIODevice::WriteOnly));
        }
        QProcess station;
        station.setProcessChannelMode(QProcess::ForwardedChannels);
        station.start(ENVOI_SANS_ATTENTE, {pgm, dossier, pid, pendantLEnvoi ? "debut" : "fin"});
        ASSERT_TRUE(station.waitForFinished(120000));
        EXPECT_EQ(station.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(station.exitCode(), 0);
        if (pendantLEnvoi) {
            ASSERT_TRUE(QFile(suite).open(QIODevice::WriteOnly));
        }
        const QDeadlineTimer limite(60000);
        while (!QFileInfo::exists(fin) && !limite.hasExpired()) QThread::msleep(10);
        EXPECT_TRUE(QFileInfo::exists(fin));
    }
}

TEST_F(Ordres, AMissingMailProgramIsTold) {
    EXPECT_FALSE(InitPgmMail(true));
    EXPECT_TRUE(dialogs.Asked()[0].text.contains("non trouvé dans la base de registre"));
    BaseDeRegistre::EcritRegistreTexte(HKEY_CURRENT_USER, CleRegistrePostRunner(), "Programme",
                                       "/absent/PostRunner3");
    EXPECT_FALSE(InitPgmMail(true));
    EXPECT_EQ(dialogs.Asked()[1].text, "Programme PostRunner3.Exe n'existe pas\r\n\r\n/absent/PostRunner3");
}

// The mail program waited for: without a busy state the events still turn and it runs to its end;
// under a window's wait that says stop it goes, and the user is told the order may be half sent.
TEST_F(Ordres, TheMailProgramsWaitTurnsTheEventsAndAStopIsTold) {
    const QString pids = home.path() + "/pids";
    const QString pgm = home.folder("bin") + "PostRunner3";
    ASSERT_TRUE(standin::Script(pgm, "echo $$ >> '" + pids.toUtf8() + "'\nsleep 0.5\n"));
    PgmPostRunner = pgm;
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(20);
    AjouteMail("e@club.fr", "a@b.fr", "O", "T", 0, "", "", false, false, false);
    EXPECT_TRUE(CallPostRunner());
    EXPECT_GE(ticks, 10);
    EXPECT_TRUE(dialogs.Asked().empty());

    ASSERT_TRUE(standin::Script(pgm, "echo $$ >> '" + pids.toUtf8() + "'\nsleep 30\n"));
    standin::Waiting arret;
    arret.keepGoing = [&] { return standin::Pids(pids).size() < 2; };
    const shell::WaitingScope portee(&arret);
    AjouteMail("e@club.fr", "a@b.fr", "O", "T", 0, "", "", false, false, false);
    QElapsedTimer horloge;
    horloge.start();
    EXPECT_FALSE(CallPostRunner());
    EXPECT_LT(horloge.elapsed(), 10000);
    ASSERT_EQ(dialogs.Asked().size(), 1u);
    EXPECT_EQ(dialogs.Asked()[0].text, "L'envoi des mails a été arrêté à votre demande : PostRunner3 n'a "
                                       "peut-être pas envoyé tous les mails de " +
                                           FichierOrdre);
    EXPECT_FALSE(standin::Alive(standin::Pids(pids).value(1)));
}

TEST(ShellSynchrone, MissingProgramsAndDocumentsFail) {
    EXPECT_FALSE(ModShellSynchrone::ShellSynchrone("/absent/programme", {}));
    EXPECT_FALSE(ModShellDoc::OuvreDocument("/absent/document.pdf"));
    EXPECT_EQ(ModShellDoc::MsgErreurShell, "Fichier non trouvé");
}

} // namespace
