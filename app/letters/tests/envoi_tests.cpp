// The PDF mail queue: safe file names, the match of a file to its breeder by the key recorded
// with it, and a sending that removes queued files and rows only once the order is handed off.
#include "app/letters/envoi.h"
#include "core/app/etat.h"
#include "core/app/pdf.h"
#include "core/app/travail.h"
#include "core/common/postrunner.h"
#include "core/testkit/fixture.h"
#include "platform/mailer/mailorder.h"
#include "platform/sidefile/tests/planted.h"
#include "platform/sidefile/tests/supplant.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using namespace VolyraLetters;

namespace {

class Envois : public testkit::ShowOuverte {
protected:
    QString dossier;
    QString programmeAvant;
    void SetUp() override {
        ShowOuverte::SetUp();
        ASSERT_TRUE(ModVOLYRA::OuvreFichierTravail());
        dossier = ModPdfCreator::DossierPdfMail();
        for (const char* sous : ModPdfCreator::SousDossiers) ASSERT_TRUE(QDir().mkpath(dossier + sous));
        programmeAvant = ModPostRunner2::PgmPostRunner;
    }
    void TearDown() override {
        ModPostRunner2::PgmPostRunner = programmeAvant;
        ShowOuverte::TearDown();
    }
    QString attente(const QString& f) { return QDir(dossier).filePath("Attente/" + f); }
    QString envoye(const QString& f) { return QDir(dossier).filePath("Envoye/" + f); }
    void fichier(const QString& chemin) {
        QFile f(chemin);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4");
    }
    void queue() {
        for (const QString f : {"Confirmation_A.pdf", "Confirmation_B.pdf", "Confirmation_C.pdf"})
            fichier(attente(f));
        Ajoute_Attente(ModVOLYRA::DbTravail, "a@x.fr", "Confirmation_B.pdf", "Objet a", "Texte a");
        Ajoute_Attente(ModVOLYRA::DbTravail, "a@x.fr", "Confirmation_A.pdf", "Objet a", "Texte a");
        Ajoute_Attente(ModVOLYRA::DbTravail, "c@x.fr", "Confirmation_C.pdf", "Objet c", "Texte c");
    }
    void programme(const QByteArray& script) {
        const QString p = home.folder("bin") + "/PostRunner3";
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(script);
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ModPostRunner2::PgmPostRunner = p;
    }
    // The queue handed over to an order that a run took and has ended.
    void ordreFini(QString& ordre) {
        ModVOLYRA::DbTravail.Execute("DELETE FROM EnvoiMail");
        queue();
        ASSERT_TRUE(EnvoiMailAttente(ModVOLYRA::DbTravail, dossier, {.expediteur = "moi@x.fr"}));
        ordre = ModPostRunner2::FichierOrdre;
        ASSERT_TRUE(mailorder::ClaimForRun(ordre));
    }
    int queued() { return ModVOLYRA::DbTravail.Scalar("SELECT COUNT(*) FROM EnvoiMail").toInt(); }
};

TEST_F(Envois, FileNamesFromNamesStayInTheMailFolder) {
    const QString f = ModPdfCreator::FichierPdf("Confirmation", "../A/B:C..");
    EXPECT_EQ(QFileInfo(f).absolutePath(), QDir(dossier).absolutePath());
    const QString nom = QFileInfo(f).fileName();
    EXPECT_FALSE(nom.contains('/'));
    EXPECT_FALSE(nom.contains(':'));
    EXPECT_FALSE(nom.contains("..")) << nom.toStdString();
}

TEST_F(Envois, AFileIsMatchedByTheKeyRecordedWithIt) {
    testkit::AjouteEleveur(db, {.code = 7, .nom = "L'ÉLEVAGE/DU:PRÉ"});
    sql("UPDATE Eleveur SET Mail = 'pre@x.fr' WHERE CodeEle = 7");
    NoteCle("Confirmation", "L'ÉLEVAGE/DU:PRÉ", "7");
    const QString pdf = ModPdfCreator::FichierPdf("Confirmation", "L'ÉLEVAGE/DU:PRÉ");
    fichier(pdf);
    const Destinataire d = DestinataireEleveur(db, pdf, "Confirmation");
    EXPECT_TRUE(d.trouve);
    EXPECT_EQ(d.codeEle, 7);
    EXPECT_EQ(d.adresse, "pre@x.fr");
    // The key goes with the file.
    ASSERT_TRUE(DeplacePdf(pdf, attente(QFileInfo(pdf).fileName())));
    EXPECT_EQ(CleFichier(attente(QFileInfo(pdf).fileName())), "7");
}

// The mail folder is open to every station: a PDF moved into a queue folder while another account
// links a file of its own at the PDF's name (at the moment of the move, on a file system that
// exchanges and on one that cannot, or before the move began) never has that link moved in: the
// move fails, the file the queue held under that name stays, and the other account's file is
// neither moved nor written.
TEST_F(Envois, ALinkAtAPdfsNameIsNeverMovedIntoTheQueue) {
    const QString theirs = QDir(dossier).filePath("theirs"),
                  pdf = ModPdfCreator::FichierPdf("Confirmation", "DUPONT");
    const QString cible = attente(QFileInfo(pdf).fileName());
    {
        QFile t(theirs);
        ASSERT_TRUE(t.open(QIODevice::WriteOnly));
        t.write("leur fichier");
    }
    const auto contenu = [](const QString& chemin) {
        QFile f(chemin);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    std::vector<std::pair<std::string, std::optional<bool>>> cas{
        {"a link standing before the move", std::nullopt}};
    for (const planted::Supplant& c : planted::Supplants()) cas.emplace_back(c.what, c.refused);
    for (const auto& [quoi, refuse] : cas)
        for (const bool present : {false, true}) {
            SCOPED_TRACE(quoi + (present ? ", over a file waiting" : ", nothing waiting"));
            QFile::remove(cible);
            if (present) {
                QFile f(cible);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write("en attente");
            }
            QFile::remove(pdf);
            if (refuse)
                fichier(pdf);
            else
                ASSERT_TRUE(QFile::link(theirs, pdf));
            std::optional<planted::Supplanter> autre;
            if (refuse)
                autre.emplace(*refuse, theirs,
                              [&](const QByteArray& t) { return t == QFile::encodeName(pdf); });
            EXPECT_FALSE(DeplacePdf(pdf, cible));
            if (autre) {
                EXPECT_EQ(autre->Played(), 1);
            }
            autre.reset();
            EXPECT_FALSE(QFileInfo(cible).isSymLink());
            if (present)
                EXPECT_EQ(contenu(cible), QByteArray("en attente"));
            else
                EXPECT_FALSE(QFileInfo::exists(cible));
            EXPECT_EQ(contenu(theirs), QByteArray("leur fichier"));
            QStringList restes = QDir(dossier).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                         QDir::NoDotAndDotDot);
            for (const char* sous : ModPdfCreator::SousDossiers)
                restes.removeAll(QString::fromLatin1(sous).remove('/'));
            restes.removeAll(QFileInfo(pdf).fileName());
            restes.removeAll("theirs");
            EXPECT_EQ(restes, QStringList());
        }
}

// The mail folder is the show's: a key is written in place of whatever stands under its name (a
// link, to a file or to nothing, a pipe), never through it, and read only from a regular file
// within what a key holds; what is none is said in the log and the file goes by its title. Each
// reading is a child, so a regression fails instead of hanging.
TEST_F(Envois, WhatStandsUnderAKeysNameIsNeitherFollowedNorHangsIt) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const QString pdf = ModPdfCreator::FichierPdf("Confirmation", "DUPONT");
    const QString cle = pdf + ".cle";
    for (std::size_t k = 0; k <= planted::Cases().size(); ++k) {
        const bool creux = k == planted::Cases().size();
        const planted::Kind sorte = creux ? planted::Kind::Folder : planted::Cases()[k].kind;
        if (!creux && sorte == planted::Kind::HardLink) continue; // a regular file, read as one
        SCOPED_TRACE(creux ? "a sparse file of 3 GB" : planted::Cases()[k].label);
        const QString dehors = home.path() + QStringLiteral("/dehors%1").arg(k);
        std::optional<planted::Plant> plant;
        if (creux) {
            QFile f(cle);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            ASSERT_TRUE(f.resize(qint64(3) << 30));
        } else {
            plant.emplace(sorte, cle, dehors);
            ASSERT_TRUE(plant->Made());
        }
        const QString raison = creux
                                   ? "plus de 256 octets"
                                   : "ce n'est pas un fichier ordinaire (un lien, un tube, un dossier ou un "
                                     "périphérique)";
        const QString dit = "Clé du destinataire illisible : " + cle + " (" + raison +
                            ") : le destinataire est cherché par le nom du fichier";
        EXPECT_EXIT(
            {
                ::alarm(60);
                std::_Exit(CleFichier(pdf).isEmpty() && log().contains(dit) ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
        if (plant) {
            EXPECT_EQ(plant->Done(), QString());
        }
        if (!creux && sorte == planted::Kind::Folder) {
            EXPECT_THROW(NoteCle("Confirmation", "DUPONT", "3"), std::runtime_error);
            EXPECT_EQ(plant->Done(), QString());
            plant->Remove();
            continue;
        }
        NoteCle("Confirmation", "DUPONT", "3");
        EXPECT_EQ(CleFichier(pdf), "3");
        struct stat st {};
        EXPECT_EQ(::lstat(QFile::encodeName(dehors + "/target").constData(), &st) == 0,
                  sorte == planted::Kind::LinkToFile);
        if (sorte == planted::Kind::LinkToFile) {
            QFile cible(dehors + "/target");
            ASSERT_TRUE(cible.open(QIODevice::ReadOnly));
            EXPECT_EQ(cible.readAll(), planted::kBytes);
        }
        ASSERT_TRUE(QFile::remove(cle));
    }
}

TEST_F(Envois, WithoutAKeyTheTitleNamesTheBreederWithOrWithoutItsCategory) {
    testkit::AjouteEleveur(db, {.code = 3, .nom = "DUPONT"});
    struct Cas {
        QString fichier;
        bool trouve;
    };
    const Cas cas[] = {{"Confirmation_DUPONT.pdf", true},
                       {"Confirmation_1_DUPONT.pdf", true},
                       {"Confirmation_MARTIN.pdf", false}};
    for (const Cas& c : cas) {
        const Destinataire d = DestinataireEleveur(db, QDir(dossier).filePath(c.fichier), "Confirmation");
        EXPECT_EQ(d.trouve, c.trouve) << c.fichier.toStdString();
        if (c.trouve) {
            EXPECT_EQ(d.nom, "DUPONT");
        }
    }
}

// Handed over, the rows are marked with the order file and wait no more; once the mail program
// has said what it sent, the documents sent leave the queue and "Attente" with their keys, and
// those it could not send wait again, told with the reason.
TEST_F(Envois, AHandedOffOrderIsMarkedAndItsOutcomeEmptiesOrRefillsTheQueue) {
    queue();
    QFile(attente("Confirmation_A.pdf.cle")).open(QIODevice::WriteOnly);
    programme("#!/bin/sh\nexit 0\n");
    ASSERT_TRUE(EnvoiMailAttente(ModVOLYRA::DbTravail, dossier, {.expediteur = "moi@x.fr"}));
    EXPECT_EQ(NombreAttente(ModVOLYRA::DbTravail), 0);
    const QString ordreFichier = ModPostRunner2::FichierOrdre;
    EXPECT_EQ(
        ModVOLYRA::DbTravail.Scalar("SELECT COUNT(*) FROM EnvoiMail WHERE Ordre = ?", {ordreFichier}).toInt(),
        3);
    for (const QString f : {"Confirmation_A.pdf", "Confirmation_B.pdf", "Confirmation_C.pdf"})
        EXPECT_TRUE(QFile::exists(envoye(f)));
    // One mail per address with all its files, built before the hand-off.
    QFile ordre(ordreFichier);
    ASSERT_TRUE(ordre.open(QIODevice::ReadOnly));
    const QString xml = QString::fromUtf8(ordre.readAll());
    EXPECT_EQ(xml.count("a@x.fr"), 1);
    EXPECT_TRUE(xml.contains("Confirmation_A.pdf"));
    EXPECT_TRUE(xml.contains("Envoye"));
    EXPECT_TRUE(dialogs.Texts().isEmpty());
    // Nothing is sent twice: a second send finds nothing waiting.
    EXPECT_FALSE(EnvoiMailAttente(ModVOLYRA::DbTravail, dossier, {.expediteur = "moi@x.fr"}));

    // Under way (taken by a run still going, no outcome yet): left alone.
    auto run = mailorder::ClaimForRun(ordreFichier);
    ASSERT_TRUE(run);
    EXPECT_EQ(RapprocheEnvois(ModVOLYRA::DbTravail, dossier), QStringList());
    EXPECT_EQ(queued(), 3);
    ASSERT_TRUE(mailorder::WriteRecord(ordreFichier,
                                       {mailorder::OrderDigest(*mailorder::ReadOrderBytes(ordreFichier)),
                                        {{true, {"a@x.fr"}, {}, 0}, {false, {"c@x.fr"}, "refusé", 1}},
                                        true}));
    // A run killed while putting its progress at its name left the half-written file.
    QFile torn(mailorder::ProgressFile(ordreFichier) + ".Ab12Cd");
    ASSERT_TRUE(torn.open(QIODevice::WriteOnly));
    torn.close();
    run.reset(); // the run ends
    EXPECT_EQ(RapprocheEnvois(ModVOLYRA::DbTravail, dossier),
              QStringList{"c@x.fr (Confirmation_C.pdf) : refusé"});
    EXPECT_EQ(queued(), 1);
    EXPECT_EQ(NombreAttente(ModVOLYRA::DbTravail), 1);
    const auto reste = LitAttente(ModVOLYRA::DbTravail, dossier);
    ASSERT_EQ(reste.size(), 1u);
    EXPECT_EQ(reste[0].fichier, "Confirmation_C.pdf");
    EXPECT_EQ(QDir(dossier + "Attente").entryList(QDir::Files), QStringList{"Confirmation_C.pdf"});
    EXPECT_EQ(QDir(dossier + "Envoye").entryList(QDir::Files),
              QStringList({"Confirmation_A.pdf", "Confirmation_B.pdf"}));
    EXPECT_FALSE(torn.exists());
    // Read once: nothing is told again.
    EXPECT_EQ(RapprocheEnvois(ModVOLYRA::DbTravail, dossier), QStringList());
}

// An order handed over but never taken is taken back: its documents wait again, and the mail
// program could no longer send it. While a mail program started on it lives (it holds the
// hand-over), a reading leaves the order to it.
TEST_F(Envois, AnOrderNeverTakenIsTakenBackAndItsDocumentsWaitAgain) {
    queue();
    // A mail program slow to start: alive, the order not taken yet.
    const QString pid = home.folder("bin") + "/pid";
    programme("#!/bin/sh\necho $$ > '" + pid.toUtf8() + "'\nexec sleep 60\n");
    ASSERT_TRUE(EnvoiMailAttente(ModVOLYRA::DbTravail, dossier, {.expediteur = "moi@x.fr"}));
    const QString ordre = ModPostRunner2::FichierOrdre;
    EXPECT_TRUE(mailorder::Launching(ordre));
    EXPECT_EQ(RapprocheEnvois(ModVOLYRA::DbTravail, dossier), QStringList());
    EXPECT_EQ(NombreAttente(ModVOLYRA::DbTravail), 0);
    EXPECT_EQ(mailorder::StateOf(ordre), mailorder::RunState::NotTaken);
    // It ends without taking the order.
    QFile f(pid);
    for (int i = 0; i < 500 && f.size() == 0; ++i) QThread::msleep(10);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const pid_t programme = f.readAll().trimmed().toInt();
    ASSERT_GT(programme, 0);
    ::kill(programme, SIGKILL);
    for (int i = 0; i < 1000 && mailorder::Launching(ordre); ++i) QThread::msleep(10);
    ASSERT_FALSE(mailorder::Launching(ordre));
    EXPECT_EQ(RapprocheEnvois(ModVOLYRA::DbTravail, dossier), QStringList());
    EXPECT_EQ(NombreAttente(ModVOLYRA::DbTravail), 3);
    EXPECT_FALSE(mailorder::Claim(ordre));
    EXPECT_FALSE(QFile::exists(mailorder::LaunchFile(ordre)));
    EXPECT_EQ(QDir(dossier + "Envoye").entryList(QDir::Files), QStringList());
    EXPECT_EQ(QDir(dossier + "Attente").entryList(QDir::Files).size(), 3);
}

// A record that answers another order, or that cannot be read, is not believed: the documents
// wait again, and the user is told that they may have gone already.
TEST_F(Envois, ARecordThatCannotBeBelievedPutsTheDocumentsBackAndSaysSo) {
    const QString illisible = "résultat de PostRunner3 illisible";
    // Each record given the order's digest, as its run writes it.
    const struct {
        const char* cas;
        std::function<QByteArray(const QByteArray&)> record;
        QString reason;
    } cas[] = {
        {"another order's",
         [](const QByteArray&) {
             return "#ordre\t\t" + QByteArray(64, '0') + "\nenvoye\ta@x.fr\t\t0\nenvoye\tc@x.fr\t\t1\n";
         },
         "résultat de PostRunner3 étranger à l'ordre"},
        {"too large", [](const QByteArray&) { return QByteArray(5 << 20, 'x'); }, illisible},
        {"one bit flipped in the header",
         [](const QByteArray& d) {
             return "#ordrg\t\t" + d + "\nechec\ta@x.fr\trefusé\t0\nenvoye\tc@x.fr\t\t1\n";
         },
         illisible},
        {"a line without its index",
         [](const QByteArray& d) {
             return "#ordre\t\t" + d + "\nechec\ta@x.fr\trefusé\nenvoye\tc@x.fr\t\t1\n";
         },
         illisible},
        {"an index twice",
         [](const QByteArray& d) {
             return "#ordre\t\t" + d + "\nenvoye\ta@x.fr\t\t1\nechec\tc@x.fr\trefusé\t1\n";
         },
         illisible},
        {"an index beyond the order",
         [](const QByteArray& d) {
             return "#ordre\t\t" + d + "\nenvoye\ta@x.fr\t\t0\nenvoye\tc@x.fr\t\t2\n";
         },
         illisible},
        {"an outcome that is neither sent nor refused",
         [](const QByteArray& d) {
             return "#ordre\t\t" + d + "\nenvoyf\ta@x.fr\t\t0\nenvoye\tc@x.fr\t\t1\n";
         },
         illisible},
    };
    programme("#!/bin/sh\nexit 0\n");
    for (const auto& c : cas) {
        SCOPED_TRACE(c.cas);
        QString ordre;
        ASSERT_NO_FATAL_FAILURE(ordreFini(ordre));
        QFile f(mailorder::OutcomeFile(ordre));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.record(mailorder::OrderDigest(*mailorder::ReadOrderBytes(ordre))));
        f.close();
        const QStringList dit = RapprocheEnvois(ModVOLYRA::DbTravail, dossier);
        ASSERT_EQ(dit.size(), 3);
        for (const QString& ligne : dit)
            EXPECT_TRUE(ligne.endsWith(c.reason + " : ce mail a pu partir et peut être reçu deux fois"))
                << ligne.toStdString();
        EXPECT_EQ(dit[0], "a@x.fr (Confirmation_A.pdf) : " + c.reason +
                              " : ce mail a pu partir et peut être reçu deux fois");
        EXPECT_EQ(NombreAttente(ModVOLYRA::DbTravail), 3);
        EXPECT_EQ(QDir(dossier + "Attente").entryList(QDir::Files).size(), 3);
        QFile::remove(mailorder::OutcomeFile(ordre));
    }
}

// An order that cannot be read as one (nesting sixty thousand levels, a pipe, a file beyond the
// bound of any order), or a record that is no regular file (a pipe, a link): the documents go back
// to the queue, each told it may have gone, and nothing hangs. Each case read in a child, so that
// a hang is a failure.
TEST_F(Envois, AnOrderOrARecordThatCannotBeReadIsToldAndHangsNothing) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const QString ordreIllisible = "ordre de PostRunner3 illisible";
    const QString registreIllisible = "résultat de PostRunner3 illisible";
    const auto fifo = [](const QString& chemin) {
        QFile::remove(chemin);
        return ::mkfifo(QFile::encodeName(chemin).constData(), 0600) == 0;
    };
    const struct {
        const char* cas;
        std::function<bool(const QString&)> pose;
        QString raison;
    } cas[] = {
        {"an order nesting sixty thousand levels",
         [](const QString& o) {
             QFile f(o);
             return f.open(QIODevice::WriteOnly) &&
                    f.write("<PostRunner3><Mail><Texte><Ligne>" + QByteArray("<b>").repeated(60000)) > 0;
         },
         ordreIllisible},
        {"a pipe at the order", fifo, ordreIllisible},
        {"a sparse order of 3 GB",
         [](const QString& o) {
             QFile f(o);
             return f.open(QIODevice::WriteOnly) && f.resize(qint64(3) << 30);
         },
         ordreIllisible},
        {"a pipe at the final record", [&](const QString& o) { return fifo(mailorder::OutcomeFile(o)); },
         registreIllisible},
        {"a pipe at the progress", [&](const QString& o) { return fifo(mailorder::ProgressFile(o)); },
         registreIllisible},
        {"a link at the final record",
         [](const QString& o) {
             return QFile::link(o, mailorder::OutcomeFile(o)); // any regular file
         },
         registreIllisible},
    };
    programme("#!/bin/sh\nexit 0\n");
    for (const auto& c : cas) {
        SCOPED_TRACE(c.cas);
        QString ordre;
        ASSERT_NO_FATAL_FAILURE(ordreFini(ordre));
        ASSERT_TRUE(c.pose(ordre));
        EXPECT_EXIT(
            {
                ::alarm(60);
                const QStringList dit = RapprocheEnvois(ModVOLYRA::DbTravail, dossier);
                bool dits = dit.size() == 3;
                for (const QString& ligne : dit)
                    dits = dits &&
                           ligne.endsWith(c.raison + " : ce mail a pu partir et peut être reçu deux fois");
                std::_Exit(dits && NombreAttente(ModVOLYRA::DbTravail) == 3 ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

// A run that took the order and ended without a record (its record lost): any of its mails may
// have gone.
TEST_F(Envois, ARunThatEndedWithoutARecordSaysEveryMailMayHaveGone) {
    queue();
    programme("#!/bin/sh\nexit 0\n");
    ASSERT_TRUE(EnvoiMailAttente(ModVOLYRA::DbTravail, dossier, {.expediteur = "moi@x.fr"}));
    ASSERT_TRUE(mailorder::ClaimForRun(ModPostRunner2::FichierOrdre));
    const QStringList dit = RapprocheEnvois(ModVOLYRA::DbTravail, dossier);
    ASSERT_EQ(dit.size(), 3);
    for (const QString& ligne : dit)
        EXPECT_TRUE(
            ligne.endsWith("PostRunner3 arrêté sans laisser de résultat : ce mail a pu partir et peut "
                           "être reçu deux fois"))
            << ligne.toStdString();
    EXPECT_EQ(NombreAttente(ModVOLYRA::DbTravail), 3);
}

// The mail program's record cut at any byte (a disk that lost its end), the final one after every
// mail went out and the progress after the first: a mail the cut record does not name is never
// said not tried. Every document put back is told, and told it may have gone; the whole final
// record puts nothing back.
TEST_F(Envois, ARecordCutAnywhereNeverSaysAMailWasNotTried) {
    programme("#!/bin/sh\nexit 0\n");
    queue();
    ASSERT_TRUE(EnvoiMailAttente(ModVOLYRA::DbTravail, dossier, {.expediteur = "moi@x.fr"}));
    const QString ordre = ModPostRunner2::FichierOrdre;
    ASSERT_TRUE(mailorder::ClaimForRun(ordre)); // taken, and ended
    const QByteArray digest = mailorder::OrderDigest(*mailorder::ReadOrderBytes(ordre));
    const auto remis = [&] { // the queue as the hand-off left it
        dao::Transaction t(ModVOLYRA::DbTravail);
        ModVOLYRA::DbTravail.Execute("DELETE FROM EnvoiMail");
        for (const auto& [adresse, f] :
             {std::pair{"a@x.fr", "Confirmation_A.pdf"}, std::pair{"a@x.fr", "Confirmation_B.pdf"},
              std::pair{"c@x.fr", "Confirmation_C.pdf"}}) {
            ModVOLYRA::DbTravail.Execute(
                "INSERT INTO EnvoiMail (Adresse, Fichier, Objet, Texte, Ordre) VALUES "
                "(?, ?, 'O', 'T', ?)",
                {QString(adresse), QString(f), ordre}, dao::dbFailOnError);
            fichier(attente(f));
            fichier(envoye(f));
        }
        t.Commit();
    };
    for (const bool final : {true, false}) {
        mailorder::Record r{digest, {{true, {"a@x.fr"}, {}, 0}}, final};
        if (final) r.mails.push_back({true, {"c@x.fr"}, {}, 1});
        ASSERT_TRUE(mailorder::WriteRecord(ordre, r));
        QFile f(final ? mailorder::OutcomeFile(ordre) : mailorder::ProgressFile(ordre));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray entier = f.readAll();
        f.close();
        for (qsizetype coupe = 0; coupe <= entier.size(); ++coupe) {
            SCOPED_TRACE(testing::Message() << (final ? "final " : "progression ") << coupe);
            remis();
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(entier.left(coupe));
            f.close();
            const QStringList dit = RapprocheEnvois(ModVOLYRA::DbTravail, dossier);
            EXPECT_EQ(dit.size(), NombreAttente(ModVOLYRA::DbTravail));
            for (const QString& ligne : dit)
                EXPECT_TRUE(ligne.endsWith("peut être reçu deux fois")) << ligne.toStdString();
            if (coupe == entier.size() && final) {
                EXPECT_EQ(dit, QStringList());
            }
        }
        QFile::remove(f.fileName());
    }
}

TEST_F(Envois, AFailedHandOffLeavesRowsAndFilesWaiting) {
    queue();
    ModPostRunner2::PgmPostRunner = home.folder("bin") + "/Absent";
    EXPECT_FALSE(EnvoiMailAttente(ModVOLYRA::DbTravail, dossier, {.expediteur = "moi@x.fr"}));
    EXPECT_EQ(queued(), 3);
    EXPECT_EQ(NombreAttente(ModVOLYRA::DbTravail), 3);
    for (const QString f : {"Confirmation_A.pdf", "Confirmation_B.pdf", "Confirmation_C.pdf"}) {
        EXPECT_TRUE(QFile::exists(attente(f)));
        EXPECT_FALSE(QFile::exists(envoye(f)));
    }
    EXPECT_TRUE(dialogs.Texts().contains("Erreur Appel PostRunner3"));
    EXPECT_FALSE(ModPostRunner2::OrdreEnAttente());
}

TEST_F(Envois, AnEmptyQueueSendsNothing) {
    EXPECT_FALSE(EnvoiMailAttente(ModVOLYRA::DbTravail, dossier, {}));
    EXPECT_TRUE(dialogs.Texts().isEmpty());
}

TEST(Marques, OnlyTheFirstMarkerOfEachKindIsReplacedLetterForLetter) {
    struct Cas {
        QString texte, attendu;
    };
    const Cas cas[] = {
        {ObjetDefaut, "Document pour notre Exposition DUPONT"},
        {"|Nom et |Nom", "DUPONT et |Nom"},
        {"|nom |ASSO", "|nom |ASSO"},
        {"|Asso |Nom", "Club DUPONT"},
        {TexteDefaut(),
         "Bonjour DUPONT\r\n\r\nVeuillez trouver ci-joint les documents relatif à l'exposition de "
         "Club\r\nCordialement\r\nSignature"},
    };
    for (const Cas& c : cas)
        EXPECT_EQ(Remplace_Champs(c.texte, "DUPONT", "Club"), c.attendu) << c.texte.toStdString();
}

} // namespace
