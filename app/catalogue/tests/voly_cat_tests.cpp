// The window Voly_Cat offscreen: its loading, the three catalogue routes and the race index from
// its buttons, the work database left as the run found it, and the question on closing.
#include "app/catalogue/imprime.h"
#include "app/catalogue/tests/fixture.h"
#include "app/catalogue/voly_cat.h"
#include "app/main/navigation.h"
#include "core/app/modword.h"
#include "core/app/monnaie.h"
#include "core/app/tables.h"
#include "core/app/travail.h"
#include "core/common/globals.h"
#include "core/testkit/longues.h"
#include "platform/crypto/ansi.h"
#include "platform/print/tests/pdfwords.h"
#include "platform/shell/tests/standin.h"
#include "platform/ui/tests/legendes.h"
#include "platform/word/document.h"
#include "platform/word/office.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <algorithm>

namespace {

class FenetreCat : public CatalogueTest {
protected:
    std::unique_ptr<Voly_Cat> f;
    QStringList montres;
    void SetUp() override {
        CatalogueTest::SetUp();
        ModVOLYRA::CtrlCollec = false;
        ModWord::ModelesParDefaut();
        troisCages();
    }
    Voly_Cat& ouvre() {
        f = std::make_unique<Voly_Cat>();
        f->MontreDocument = [this](const QString& c) { montres << c; };
        f->show();
        return *f;
    }
};

// The window stays open between two openings from the menu: the second reads the cage numbers
// again, as numbered since.
TEST_F(FenetreCat, ASecondOpeningReadsTheLastCageNumberAgain) {
    VolyraCatalogue::EnregistreFenetres(VolyraMain::EnregistreFenetre);
    QWidget principale;
    VolyraMain::Ouvre(QStringLiteral("MnuGenCatalog"), &principale);
    auto* w = qobject_cast<Voly_Cat*>(VolyraMain::Instance(QStringLiteral("Voly_Cat")));
    ASSERT_NE(w, nullptr);
    w->MontreDocument = [](const QString&) {};
    EXPECT_EQ(w->TxtPrmFin->text(), "3");
    ModVOLYRA::EcritTables("N°", "CAGE", "DERNIER N° CAGE", 5, false);
    VolyraMain::Ouvre(QStringLiteral("MnuGenCatalog"), &principale);
    EXPECT_EQ(VolyraMain::Instance(QStringLiteral("Voly_Cat")), w);
    EXPECT_EQ(w->TxtPrmFin->text(), "5");
    delete w;
    VolyraMain::EnregistreFenetre(QStringLiteral("Voly_Cat"), {});
}

TEST_F(FenetreCat, OpensWithTheSeededColumnsAndNothingToSave) {
    Voly_Cat& w = ouvre();
    EXPECT_EQ(testkit::Textes(*w.ListCol), QStringList({"1 - Récompense", "2 - N° Cage", "3 - Nom Eleveur",
                                                        "4 - Type Cage", "5 - Adulte/Jeune", "6 - Prix"}));
    EXPECT_EQ(w.TxtPrmDeb->text(), "0");
    EXPECT_EQ(w.TxtPrmFin->text(), "3");
    EXPECT_EQ(w.Chk[0]->text(), "Récompense");
    EXPECT_TRUE(w.Chk[6]->isChecked());
    EXPECT_FALSE(w.Chk[3]->isChecked()); // the cage-type column box unticked the heading
    EXPECT_FALSE(w.Chk[4]->isChecked());
    EXPECT_FALSE(w.Chk[10]->isVisible());
    EXPECT_FALSE(w.PrmModifie);
    EXPECT_TRUE(dialogs.Asked().empty());
    EXPECT_EQ(w.LblPrm[0]->text(), "Arial 12 Gras Souligné");
    // Ticking the cage-type heading takes its column out of the list, and asks to save on closing.
    w.Chk[3]->click();
    EXPECT_FALSE(w.Chk[6]->isChecked());
    EXPECT_EQ(testkit::Textes(*w.ListCol).size(), 5);
    EXPECT_TRUE(w.Stb->currentMessage().endsWith("Type de Cage"));
    dialogs.Answer(ui::vbYes);
    w.close();
    ASSERT_EQ(dialogs.Asked().size(), 1u);
    EXPECT_EQ(dialogs.Asked().back().text, "Sauvegarde options d'impression du catalogue");
    EXPECT_EQ(ligne(path, "CA", "5", "Nbr").toInt(), 99);
    EXPECT_TRUE(ligne(path, "PM", "CatChk3", "On").toBool());
}

// A show of thousands of cages: the last number stands as plain digits (a French grouping blank
// would read back as no number, and the catalogue would hold nothing).
TEST_F(FenetreCat, TheLastCageOfALargeShowIsInTheRange) {
    cage({12000, 1, "110101"});
    ModVOLYRA::EcritTables("N°", "CAGE", "DERNIER N° CAGE", 12000, false);
    Voly_Cat& w = ouvre();
    EXPECT_EQ(w.TxtPrmFin->text(), "12000");
    dialogs.Answer(ui::vbYes).Answer(ui::vbNo);
    w.CmdWord[1]->click();
    const QStringList l = ansi::ToUnicode(contenu(shows + "Catalog.TXT")).split("\r\n");
    EXPECT_EQ(l.filter("\t12000\t").size(), 1) << l.join('|').toStdString();
}

TEST_F(FenetreCat, TheTextRouteLeavesTheWorkDatabaseAsItFoundIt) {
    for (const bool dejaOuverte : {false, true}) {
        if (dejaOuverte) {
            ASSERT_TRUE(ModVOLYRA::OuvreFichierTravail());
        }
        Voly_Cat& w = ouvre();
        dialogs.Answer(ui::vbYes).Answer(ui::vbNo); // identify the lines; do not open the file
        w.CmdWord[1]->click();
        EXPECT_EQ(ModVOLYRA::TravailOuvert, dejaOuverte);
        const QStringList l = ansi::ToUnicode(contenu(shows + "Catalog.TXT")).split("\r\n");
        EXPECT_EQ(l.first(), "T1Grandes races");
        EXPECT_EQ(l.at(l.size() - 2), "TF");
        EXPECT_TRUE(w.CmdWord[1]->isEnabled());
        EXPECT_TRUE(w.isEnabled());
        EXPECT_EQ(w.Progression(), nullptr);
        EXPECT_EQ(dialogs.Asked().back().text,
                  "Document : " + shows + "Catalog.TXT généré\nVoulez vous l'ouvrir");
        w.close();
        ModVOLYRA::FermeFichierTravail();
    }
}

TEST_F(FenetreCat, ThePrinterPanelPrintsAndStoresItsSettings) {
    print::RecordingBackend& rec = enregistreur();
    Voly_Cat& w = ouvre();
    w.CmdPrint->click();
    EXPECT_TRUE(w.FramePrm->isVisible());
    EXPECT_FALSE(w.Frame1->isVisible());
    dialogs.AnswerPrinter(ui::PrinterChoice{});
    w.CmdWord[2]->click();
    ASSERT_EQ(rec.Jobs().size(), 1u);
    EXPECT_TRUE(rec.Last().ended);
    EXPECT_NE(rec.Last().FindText("Brahma"), nullptr);
    EXPECT_FALSE(w.FramePrm->isVisible()); // the panel closes at the end
    EXPECT_EQ(ligne(path, "N°", "COLONNE", "Nbr").toInt(), 1);
    EXPECT_FALSE(w.PrmModifie);
}

TEST_F(FenetreCat, TheWordRouteSavesTheCatalogueAndItsIndexOnRequest) {
    for (const int reponse : {ui::vbNo, ui::vbYes}) {
        QFile::remove(shows + "Index.Doc");
        Voly_Cat& w = ouvre();
        dialogs.Answer(reponse);
        w.CmdWord[0]->click();
        ASSERT_TRUE(QFile::exists(shows + "Catalog.docx"));
        EXPECT_EQ(dialogs.Asked().back().text,
                  "Voulez vous générer le fichier INDEX.DOC pour l'indexation du catalogue");
        const word::Document doc = word::Document::Open(shows + "Catalog.docx");
        EXPECT_EQ(QFile::exists(shows + "Index.Doc"), reponse == ui::vbYes);
        EXPECT_EQ(doc.IndexEntries().contains("Brahma"), reponse == ui::vbYes);
        EXPECT_EQ(montres.last(), shows + "Catalog.docx");
        EXPECT_EQ(ini("ModeleCatalogue"), job + "CATALOG.dotx");
        w.close();
    }
}

// The office suite filling the index takes its time: Annuler stops it and the user is told. The
// catalogue of the previous run stays at its name, whole, unless the user takes the new one
// (without the index's page numbers); with no previous catalogue the new one is kept. No file is
// left beside it, not even the lock file the stopped suite held on the new one, and the catalogue
// window is in front again for the next click.
TEST_F(FenetreCat, AStoppedIndexUpdateKeepsThePreviousCatalogueUnlessTheNewOneIsTaken) {
    const QString suite = home.folder("suite");
    const QString pids = home.path() + "/suite.log";
    // As the real suite does, it holds the document it opens by a lock file beside it that names
    // the suite's profile; its pid is written once that lock is whole, so the stop below never
    // meets half a lock.
    ASSERT_TRUE(standin::Script(suite + "soffice",
                                "for f in '" + shows.toUtf8() +
                                    "'.Catalog-*.docx; do printf ',moi,poste,17.12.2026 10:00,%s;' "
                                    "\"${1#-env:UserInstallation=}\" > \"$(dirname \"$f\")/.~lock.$(basename "
                                    "\"$f\")#\"; done\necho $$ >> '" +
                                    pids.toUtf8() + "'\nsleep 30\n"));
    const standin::FirstOnPath chemin(suite);
    struct Cas {
        const char* nom;
        bool precedent;
        int reponse; // to the stop's question, when there is a previous catalogue
        bool nouveau;
    };
    for (const Cas& c :
         {Cas{"no previous catalogue", false, 0, true}, Cas{"the previous one kept", true, ui::vbNo, false},
          Cas{"the new one taken", true, ui::vbYes, true}}) {
        SCOPED_TRACE(c.nom);
        QFile::remove(pids);
        QFile::remove(shows + "Catalog.docx");
        const QByteArray precedent = "the catalogue filled by the previous run";
        if (c.precedent) {
            QFile f(shows + "Catalog.docx");
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(precedent);
        }
        dialogs.Clear();
        Voly_Cat& w = ouvre();
        QString pendant;
        QTimer annule;
        QObject::connect(&annule, &QTimer::timeout, [&] {
            if (standin::Pids(pids).isEmpty() || !w.Progression()) return;
            annule.stop();
            pendant = w.Progression()->Status();
            dialogs.Answer(ui::vbYes); // "Voulez vous vraiment Annuler": Oui
            if (c.precedent) dialogs.Answer(c.reponse);
            w.Progression()->CmdAnn->click();
        });
        annule.start(20);
        dialogs.Answer(ui::vbYes); // the index is wanted
        w.CmdWord[0]->click();
        EXPECT_EQ(pendant, "Mise à jour de l'index");
        EXPECT_TRUE(dialogs.Asked().back().text.startsWith("Mise à jour de l'index arrêtée"))
            << dialogs.Asked().back().text.toStdString();
        EXPECT_EQ(dialogs.Unanswered(), c.precedent ? 0 : 1); // only the last box, an Ok
        ASSERT_EQ(standin::Pids(pids).size(), 1);
        EXPECT_FALSE(standin::Alive(standin::Pids(pids)[0]));
        if (c.nouveau)
            EXPECT_TRUE(word::Document::Open(shows + "Catalog.docx").IndexEntries().contains("Brahma"));
        else
            EXPECT_EQ(contenu(shows + "Catalog.docx"), precedent);
        EXPECT_EQ(QDir(shows).entryList({"*Catalog*"}, QDir::Files | QDir::Hidden),
                  QStringList{"Catalog.docx"});
        EXPECT_EQ(montres.isEmpty() ? QString() : montres.last(),
                  c.nouveau ? shows + "Catalog.docx" : QString());
        montres.clear();
        EXPECT_TRUE(w.isEnabled());
        // Activation is the window system's: waited for, as it comes after the event.
        QElapsedTimer attente;
        attente.start();
        while (QApplication::activeWindow() != &w && attente.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_EQ(QApplication::activeWindow(), &w);
        w.close();
    }
}

// The catalogue the user opens holds its index already filled, with page numbers: converted as it
// is (no update of its fields), its last page lists the entries with their pages.
TEST_F(FenetreCat, TheSavedCatalogueOpensWithItsIndexFilledIn) {
    const QString office = word::OfficeProgram();
    if (office.isEmpty()) GTEST_SKIP() << "no office suite installed";
    if (QStandardPaths::findExecutable("pdftotext").isEmpty()) GTEST_SKIP() << "pdftotext not installed";
    Voly_Cat& w = ouvre();
    dialogs.Answer(ui::vbYes);
    w.CmdWord[0]->click();
    ASSERT_TRUE(QFile::exists(shows + "Catalog.docx"));
    // A fill that failed is told, with its reason: that is the fault to report, not the pages.
    for (const auto& asked : dialogs.Asked())
        ASSERT_FALSE(asked.text.startsWith(QStringLiteral("L'index du catalogue n'a pas pu être rempli")))
            << asked.text.toStdString();
    QTemporaryDir sortie;
    QProcess conversion;
    conversion.start(office,
                     {"-env:UserInstallation=" + QUrl::fromLocalFile(sortie.filePath("profil")).toString(),
                      "--headless", "--norestore", "--convert-to", "pdf", "--outdir", sortie.path(),
                      shows + "Catalog.docx"});
    ASSERT_TRUE(conversion.waitForFinished(120000));
    QProcess texte;
    texte.start("pdftotext", {sortie.filePath("Catalog.pdf"), "-"});
    ASSERT_TRUE(texte.waitForFinished(60000));
    const QStringList pages =
        QString::fromUtf8(texte.readAllStandardOutput()).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_GE(pages.size(), 2);
    // The index page: the entries with their pages, in two columns, and no request for an update.
    QString index;
    for (const QString& page : pages) {
        EXPECT_FALSE(page.contains("mettre à jour")) << page.toStdString();
        if (page.contains("Brahma, ")) index = page;
    }
    EXPECT_TRUE(index.contains("Brahma, 1")) << pages.join("\n----\n").toStdString();
    EXPECT_TRUE(index.contains("DUPONT Jean, 1")) << index.toStdString();
    EXPECT_TRUE(index.contains("Grandes races, 1")) << index.toStdString();
}

TEST_F(FenetreCat, TheRaceIndexGoesToItsTextFile) {
    Voly_Cat& w = ouvre();
    dialogs.Answer(ui::vbNo);
    w.CmdLstNCage[1]->click();
    EXPECT_EQ(ansi::ToUnicode(contenu(shows + "IndexRace.TXT")), "Eleveur adulte\r\nBrahma\t1\t3\r\n");
}

TEST_F(FenetreCat, CollectionsNotNumberedStopTheRunWithItsMessage) {
    ModVOLYRA::CtrlCollec = true;
    Voly_Cat& w = ouvre();
    w.CmdWord[1]->click();
    ASSERT_EQ(dialogs.Asked().size(), 1u);
    EXPECT_TRUE(dialogs.Asked().back().text.startsWith("La Numérotation des collections n'a pas été faite"));
    EXPECT_FALSE(QFile::exists(shows + "Catalog.TXT"));
}

// The level rows keep their titles in ten characters: the seeded "Grande Rac" and "Petite Rac"
// show whole in the printer panel, on a new show as on one whose rows were left as seeded; a
// title of the user's own shows as it is stored.
TEST_F(FenetreCat, ThePrinterPanelShowsTheLevelNamesWhole) {
    {
        Voly_Cat& w = ouvre();
        QStringList vu;
        for (const QCheckBox* c : w.ChkPrm) vu << c->text();
        EXPECT_EQ(vu, QStringList({"Grande Race", "Petite Race", "Juge", "Type Cage", "Cage"}));
        w.close();
    }
    sql("UPDATE Etiq2 SET Titre = 'Petite Rac' WHERE CodeEt = 'CA' AND Code = 'CA' AND Seq = 0");
    sql("UPDATE Etiq2 SET Titre = 'Races' WHERE CodeEt = 'CA' AND Code = 'CA' AND Seq = 1");
    Voly_Cat& w = ouvre();
    EXPECT_EQ(w.ChkPrm[0]->text(), "Petite Rac"); // another level's cut name is not this level's
    EXPECT_EQ(w.ChkPrm[1]->text(), "Races");
}

// The window shows its captions whole on screen: its own boxes (with the collections' box) and
// the printer panel once shown. The fonts of the printer panel are data.
// The printer panel lies over the catalogue and race-index buttons: it hides them, as a frame
// does, rather than let them show through its levels; the status bar stays below the margins.
TEST_F(FenetreCat, ThePrinterPanelHidesTheButtonsUnderIt) {
    Voly_Cat& w = ouvre();
    w.CmdPrint->click();
    EXPECT_FALSE(w.Stb->geometry().intersects(w.FrameMarge->geometry()));
    EXPECT_LE(w.Stb->geometry().bottom(), w.height());
    const QRect panneau = w.FramePrm->geometry();
    const QImage dessus = w.grab(panneau).toImage();
    w.Frame3->hide();
    w.Frame4->hide();
    EXPECT_TRUE(w.grab(panneau).toImage() == dessus);
}

TEST_F(FenetreCat, ShowsItsCaptionsWholeWithThePrinterPanel) {
    struct Cas {
        const char* etat;
        bool collections, imprimante;
    };
    for (const Cas& c : {Cas{"catalogue", false, false}, Cas{"collections", true, false},
                         Cas{"printer panel", false, true}}) {
        ModVOLYRA::CtrlCollec = c.collections;
        Voly_Cat& w = ouvre();
        ASSERT_EQ(w.Chk[10]->isVisibleTo(&w), c.collections);
        if (c.imprimante) w.CmdPrint->click();
        ASSERT_EQ(w.FramePrm->isVisibleTo(&w), c.imprimante);
        QList<const QWidget*> donnees;
        for (const QLabel* l : w.LblPrm) donnees << l;
        EXPECT_EQ(ui::test::LegendesCoupees(&w, donnees), QStringList()) << c.etat;
        EXPECT_EQ(ui::test::CoupesParLeurCadre(&w), QStringList()) << c.etat;
    }
}

} // namespace

// The print stores only the options changed here since the load, over the rows as loaded: another
// station's options stay, and the user is told of the one both changed.
TEST_F(FenetreCat, ThePrintStoresOnlyTheOptionsChangedHere) {
    print::RecordingBackend& rec = enregistreur();
    Voly_Cat& w = ouvre();
    autrePoste([] {
        ModVOLYRA::EcritTables("N°", "CatMrgHaut", "Marge Haut du catalogue", 7, false);
        ModVOLYRA::EcritTables("N°", "CatMrgGau", "Marge Gauche du catalogue", 4, false);
        ModVOLYRA::EcritTables("PM", "CatChkNom", "Titre race séparé", 0, true);
    });
    ModVOLYRA::CtrlCollec = false; // as SetUp left it before the show was opened again
    w.CmdPrint->click();
    w.TxtMrg[0]->setText("3"); // bottom: here only
    w.TxtMrg[1]->setText("9"); // top: both
    const size_t avant = dialogs.Asked(ui::Question::MsgBox).size();
    dialogs.AnswerPrinter(ui::PrinterChoice{});
    w.CmdWord[2]->click();
    ASSERT_EQ(rec.Jobs().size(), 1u) << dialogs.Texts().join('|').toStdString();
    const auto nbr = [&](const char* pos, const char* arg) {
        return db.Scalar("SELECT Nbr FROM Tables WHERE Pos = ? AND Arg = ?", {pos, arg}).toDouble();
    };
    EXPECT_EQ(nbr("N°", "CatMrgBas"), 3);
    EXPECT_EQ(nbr("N°", "CatMrgHaut"), 7);
    EXPECT_EQ(nbr("N°", "CatMrgGau"), 4);
    EXPECT_TRUE(db.Scalar("SELECT \"On\" FROM Tables WHERE Pos = 'PM' AND Arg = 'CatChkNom'").toBool());
    QStringList dits;
    const auto poses = dialogs.Asked(ui::Question::MsgBox);
    for (size_t i = avant; i < poses.size(); ++i) dits << poses[i].text;
    EXPECT_EQ(dits.filter("Modifié sur un autre poste").size(), 1);
    EXPECT_EQ(dits.filter("Catalogue, Marge Haut : 7 gardé, 9 saisi ici non enregistré").size(), 1)
        << dits.join('|').toStdString();
}

// The print writes back only the level values changed here since the load, over each row as
// loaded: another station's change stays, and the user is told when he changed the same value; a
// level's row another station deleted stays deleted and is told. A second print then writes and
// tells nothing.
TEST_F(FenetreCat, ThePrintWritesBackOnlyTheLevelValuesChangedHere) {
    print::RecordingBackend& rec = enregistreur();
    const auto valeur = [this](int seq, const char* champ) {
        return db.Scalar(
            QStringLiteral("SELECT %1 FROM Etiq2 WHERE CodeEt = 'CA' AND Code = 'CA' AND Seq = ?").arg(champ),
            {seq});
    };
    const auto dits = [this](size_t avant) {
        QStringList t;
        const auto poses = dialogs.Asked(ui::Question::MsgBox);
        for (size_t i = avant; i < poses.size(); ++i) t << poses[i].text;
        return t.filter("sur un autre poste");
    };
    const struct Cas {
        const char* nom;
        bool memeValeur; // the top spacing of "Grande Race" typed here; otherwise the left one of "Petite
                         // Race"
        bool supprime;   // the other station deletes the row of "Grande Race"; otherwise sets its top spacing
        QStringList dit;
    } cas[] = {
        {"another value here", false, false, {}},
        {"the same value here",
         true,
         false,
         {"Modifié sur un autre poste depuis son chargement :\r\nCatalogue, Grande Race, Haut : 9 gardé, 7 "
          "saisi ici "
          "non enregistré"}},
        {"the row deleted there",
         true,
         true,
         {"Supprimé sur un autre poste depuis son chargement :\r\nCatalogue, Grande Race (saisi ici, non "
          "enregistré : Haut)\r\nRien n'a été enregistré."}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        sql("DELETE FROM Etiq2 WHERE CodeEt = 'CA' AND Code = 'CA' AND Seq = 0");
        sql("INSERT INTO Etiq2 (CodeEt, Code, Seq, Titre, Aff, Constante, PosH, PosB, PosL, Police, Bold, "
            "Italic, Under, Strike, Size, Color) VALUES ('CA', 'CA', 0, 'Grande Rac', -1, '', 5, 0, 10, "
            "'Arial', "
            "-1, 0, -1, 0, 12, 0)");
        sql("UPDATE Etiq2 SET PosL = 5 WHERE CodeEt = 'CA' AND Code = 'CA' AND Seq = 1");
        Voly_Cat& w = ouvre();
        w.CmdPrint->click();
        (c.memeValeur ? w.TxtPrmH[0] : w.TxtPrmL[1])->setText("7");
        ASSERT_TRUE(w.PrmModifie);
        autrePoste([&c] {
            ModVOLYRA::Db.Execute(c.supprime
                                      ? "DELETE FROM Etiq2 WHERE CodeEt = 'CA' AND Code = 'CA' AND Seq = 0"
                                      : "UPDATE Etiq2 SET PosH = 9 WHERE CodeEt = 'CA' AND Code = 'CA' "
                                        "AND Seq = 0",
                                  {}, dao::dbFailOnError);
        });
        ModVOLYRA::CtrlCollec = false; // as SetUp left it before the show was opened again
        const size_t jobs = rec.Jobs().size();
        const size_t avant = dialogs.Asked(ui::Question::MsgBox).size();
        dialogs.AnswerPrinter(ui::PrinterChoice{});
        w.CmdWord[2]->click();
        ASSERT_EQ(rec.Jobs().size(), jobs + 1) << dialogs.Texts().join('|').toStdString();
        EXPECT_EQ(dits(avant), c.dit);
        if (c.supprime)
            EXPECT_EQ(compte("Etiq2", "CodeEt = 'CA' AND Code = 'CA' AND Seq = 0"), 0);
        else
            EXPECT_EQ(valeur(0, "PosH").toInt(), 9) << "the other station's value";
        EXPECT_EQ(valeur(1, "PosL").toInt(), c.memeValeur ? 5 : 7);
        // Nothing else of the levels was written back.
        EXPECT_EQ(valeur(1, "PosH").toInt(), 3);

        // What this print left is what the next one compares with.
        w.CmdPrint->click();
        dialogs.AnswerPrinter(ui::PrinterChoice{});
        w.CmdWord[2]->click();
        ASSERT_EQ(rec.Jobs().size(), jobs + 2);
        EXPECT_EQ(dits(avant), c.dit);
        if (!c.supprime) {
            EXPECT_EQ(valeur(0, "PosH").toInt(), 9);
        }
    }
}

namespace {

const char* const Legendes[VolyraCatalogue::NbrColonnes] = {
    "Récompense", "Prix Honneur", "N° Cage", "Nom Eleveur",   "Type Cage", "Adulte/Jeune",
    "Prix",       "N° Bague",     "Poids",   "Point Collec.", "Titre EC"};

// The column rows CA/1 to CA/11 made by the window's seeding procedure with the positions `pos`
// (0 for a row it does not make), printed below 99.
void colonnes(dao::Database& db, const std::array<int, VolyraCatalogue::NbrColonnes>& pos) {
    db.Execute("DELETE FROM Tables WHERE Pos = 'CA'");
    for (int c = 1; c <= VolyraCatalogue::NbrColonnes; ++c)
        if (pos[c - 1] > 0)
            VolyraCatalogue::InitTableCat(db, c, pos[c - 1], QString::fromUtf8(Legendes[c - 1]),
                                          pos[c - 1] < VolyraCatalogue::NonImprimee);
}

// The texts of the printed cage line that holds `texte`, from the left.
QStringList ligneImprimee(const print::RecordedJob& job, const QString& texte) {
    const print::RecordedOp* op = job.FindText(texte);
    if (!op) return {};
    std::vector<const print::RecordedOp*> l;
    for (const print::RecordedOp& o : job.ops)
        if (o.kind == print::RecordedOp::Text && o.page == op->page && o.from.y() == op->from.y() &&
            !o.text.trimmed().isEmpty())
            l.push_back(&o);
    std::sort(l.begin(), l.end(), [](auto* a, auto* b) { return a->from.x() < b->from.x(); });
    QStringList t;
    for (const auto* o : l) t << o->text.trimmed();
    return t;
}

} // namespace

// The column order is one value: the order set here is stored whole, whatever positions the rows
// held (1, 4 and 7 as an earlier build's saves left them, the gap an older version's seeding of
// seven rows left, or 1, 2, 3), and the next opening and the printed catalogue show it.
TEST_F(FenetreCat, TheColumnOrderSetHereIsStoredWholeReadBackAndPrinted) {
    print::RecordingBackend& rec = enregistreur();
    using P = std::array<int, VolyraCatalogue::NbrColonnes>;
    const struct Cas {
        const char* nom;
        P stockees;
        QStringList apres; // the list once the steps are done
    } cas[] = {
        {"1, 4, 7",
         {1, 99, 4, 7, 99, 99, 99, 99, 99, 99, 99},
         {"1 - Nom Eleveur", "2 - N° Cage", "3 - Prix"}},
        {"1, 2, 3",
         {1, 99, 2, 3, 99, 99, 99, 99, 99, 99, 99},
         {"1 - Nom Eleveur", "2 - N° Cage", "3 - Prix"}},
        // Seven rows as an older version seeded them: the load adds the four others, not printed.
        {"seven seeded rows",
         {1, 99, 3, 4, 5, 6, 7, 0, 0, 0, 0},
         {"1 - Nom Eleveur", "2 - N° Cage", "3 - Type Cage", "4 - Adulte/Jeune", "5 - Prix"}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        colonnes(db, c.stockees);
        {
            Voly_Cat& w = ouvre();
            if (!w.Chk[2]->isChecked()) w.Chk[2]->click(); // "Prix"
            w.Chk[0]->click();                             // "Récompense" unticked
            ASSERT_EQ(w.ListCol->item(0)->text(), "1 - N° Cage");
            w.ListCol->setCurrentRow(0);
            w.CmdMove[0]->click(); // "Descendre"
            ASSERT_EQ(testkit::Textes(*w.ListCol), c.apres);
            dialogs.Answer(ui::vbYes);
            w.close();
        }
        QStringList stocke;
        for (int p = 1; p <= c.apres.size(); ++p)
            stocke << db.Scalar("SELECT Txt FROM Tables WHERE Pos = 'CA' AND Nbr = ?", {p}).toString();
        EXPECT_EQ(stocke.join(", "),
                  QStringList(c.apres).replaceInStrings(QRegularExpression("^\\d+ - "), "").join(", "));
        EXPECT_EQ(compte("Tables", "Pos = 'CA' AND Nbr < 99"), c.apres.size());
        EXPECT_EQ(db.Scalar("SELECT \"On\" FROM Tables WHERE Pos = 'CA' AND Arg = '1'").toBool(), false);

        Voly_Cat& w = ouvre();
        EXPECT_EQ(testkit::Textes(*w.ListCol), c.apres);
        const size_t jobs = rec.Jobs().size();
        w.CmdPrint->click();
        dialogs.AnswerPrinter(ui::PrinterChoice{});
        w.CmdWord[2]->click();
        ASSERT_EQ(rec.Jobs().size(), jobs + 1) << dialogs.Texts().join('|').toStdString();
        const QStringList imprimee = ligneImprimee(rec.Last(), "DUPONT Jean");
        ASSERT_GE(imprimee.size(), 2);
        EXPECT_EQ(imprimee.mid(0, 2), QStringList({"DUPONT Jean", "1"})) << imprimee.join('|').toStdString();
        w.close();
    }
}

// Another station reorders the columns between this window's load and its save: its order stays;
// when the order was changed here too, the user is told, and the same order set at both is none.
TEST_F(FenetreCat, AnotherStationsColumnOrderIsKeptAndToldWhenChangedHereToo) {
    using P = std::array<int, VolyraCatalogue::NbrColonnes>;
    const struct Cas {
        const char* nom;
        int ici; // the line moved down here, -1 for none
        QString dit;
    } cas[] = {
        {"not moved here", -1, {}},
        {"moved here too", 1,
         "Modifié sur un autre poste depuis son chargement :\r\nCatalogue, Ordre des colonnes : N° Cage, "
         "Récompense, Nom Eleveur gardé, Récompense, Nom Eleveur, N° Cage saisi ici non enregistré"},
        {"the same move here", 0, {}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        colonnes(db, P{1, 99, 2, 3, 99, 99, 99, 99, 99, 99, 99});
        sql("DELETE FROM Tables WHERE Pos = 'PM' AND Arg = 'CatChk4'");
        Voly_Cat& w = ouvre();
        w.Chk[4]->click(); // the judge heading: a change to save, the order aside
        if (c.ici >= 0) {
            w.ListCol->setCurrentRow(c.ici);
            w.CmdMove[0]->click();
        }
        // The other station's window moves "Récompense" down and stores its order.
        autrePoste([] {
            using namespace VolyraCatalogue;
            const TableColonnes t = LitColonnes(ModVOLYRA::Db, false);
            OrdreCharge charge{t.PosColonne, t.PosColonne};
            Positions p = t.PosColonne;
            ASSERT_TRUE(DeplaceColonne(p, LignesOrdre(p, t.TitreColonne, false), 0, +1));
            EXPECT_EQ(EcritOrdreColonnes(ModVOLYRA::Db, p, t.TitreColonne, false, charge), QStringList());
        });
        ModVOLYRA::CtrlCollec = false; // as SetUp left it before the show was opened again
        const size_t avant = dialogs.Asked(ui::Question::MsgBox).size();
        dialogs.Answer(ui::vbYes);
        w.close();
        QStringList dits;
        const auto poses = dialogs.Asked(ui::Question::MsgBox);
        for (size_t i = avant + 1; i < poses.size(); ++i) dits << poses[i].text;
        EXPECT_EQ(dits, c.dit.isEmpty() ? QStringList() : QStringList{c.dit});
        Voly_Cat& relu = ouvre();
        EXPECT_EQ(testkit::Textes(*relu.ListCol),
                  QStringList({"1 - N° Cage", "2 - Récompense", "3 - Nom Eleveur"}));
        EXPECT_TRUE(relu.Chk[4]->isChecked());
        relu.close();
    }
}

// A level's row deleted at another station and not touched here, another value typed here: the
// print stores the typed values and says so beside the row gone; the catalogue prints (the
// printer, a PDF file, the text file and the document) with the level's ready-made layout from
// then on, its row not made again.
TEST_F(FenetreCat, ALevelRowDeletedElsewhereIsToldBesideWhatWasStoredAndPrintsItsDefaults) {
    print::RecordingBackend& rec = enregistreur();
    const auto niveau = [this](const char* champ) {
        return db.Scalar(
            QStringLiteral("SELECT %1 FROM Etiq2 WHERE CodeEt = 'CA' AND Code = 'CA' AND Seq = 0")
                .arg(champ));
    };
    {
        // A show whose catalogue was printed before: its option rows stand.
        Voly_Cat& w = ouvre();
        w.CmdPrint->click();
        dialogs.AnswerPrinter(ui::PrinterChoice{});
        w.CmdWord[2]->click();
        ASSERT_EQ(rec.Jobs().size(), 1u) << dialogs.Texts().join('|').toStdString();
        w.CmdPrint->click();
        w.TxtPrmH[0]->setText("7");
        w.TxtMrg[0]->setText("3");
        autrePoste([] {
            ModVOLYRA::Db.Execute("DELETE FROM Etiq2 WHERE CodeEt = 'CA' AND Code = 'CA' AND Seq = 1", {},
                                  dao::dbFailOnError);
        });
        ModVOLYRA::CtrlCollec = false; // as SetUp left it before the show was opened again
        const size_t avant = dialogs.Asked(ui::Question::MsgBox).size();
        dialogs.AnswerPrinter(ui::PrinterChoice{});
        w.CmdWord[2]->click();
        ASSERT_EQ(rec.Jobs().size(), 2u) << dialogs.Texts().join('|').toStdString();
        EXPECT_NE(rec.Last().FindText("Brahma"), nullptr);
        QStringList dits;
        const auto poses = dialogs.Asked(ui::Question::MsgBox);
        for (size_t i = avant; i < poses.size(); ++i) dits << poses[i].text;
        EXPECT_EQ(dits,
                  QStringList({"Supprimé sur un autre poste depuis son chargement :\r\nCatalogue, Petite "
                               "Race\r\nEnregistré :\r\nCatalogue, Grande Race : Haut\r\nCatalogue, "
                               "Marge Bas"}));
        EXPECT_EQ(niveau("PosH").toInt(), 7);
        EXPECT_EQ(db.Scalar("SELECT Nbr FROM Tables WHERE Pos = 'N°' AND Arg = 'CatMrgBas'").toInt(), 3);
        w.close();
    }

    // Opened again without the row: every route prints, the race heading in the level's
    // ready-made layout for one column, and nothing is said but the routes' own questions.
    Voly_Cat& w = ouvre();
    EXPECT_EQ(w.LblPrm[1]->text(), "Arial 20 Italique");
    EXPECT_EQ(w.TxtPrmL[1]->text(), "10");
    const size_t avant = dialogs.Asked().size();
    w.CmdPrint->click();
    dialogs.AnswerPrinter(ui::PrinterChoice{});
    w.CmdWord[2]->click();
    ASSERT_EQ(rec.Jobs().size(), 3u) << dialogs.Texts().join('|').toStdString();
    const print::RecordedOp* race = rec.Last().FindText("Brahma");
    ASSERT_NE(race, nullptr);
    EXPECT_EQ(race->font.size, 20);
    EXPECT_TRUE(race->font.italic);

    const QString pdf = shows + "catalogue.pdf";
    ui::PrinterChoice choix;
    choix.outputFile = pdf;
    w.CmdPrint->click();
    dialogs.AnswerPrinter(choix);
    w.CmdWord[2]->click();
    print::InstallRecording(print::printer());
    if (pdfwords::PdfToolsAvailable()) {
        QStringList mots;
        for (const pdfwords::Word& m : pdfwords::Words(pdf)) mots << m.text;
        EXPECT_TRUE(mots.contains("Brahma")) << mots.join(' ').toStdString();
    }
    EXPECT_TRUE(QFile::exists(pdf));

    dialogs.Answer(ui::vbNo).Answer(ui::vbNo); // lines not identified; the file not opened
    w.CmdWord[1]->click();
    EXPECT_TRUE(ansi::ToUnicode(contenu(shows + "Catalog.TXT")).contains("Brahma"));
    dialogs.Answer(ui::vbNo); // no index
    w.CmdWord[0]->click();
    EXPECT_TRUE(QFile::exists(shows + "Catalog.docx"));

    QStringList dits;
    for (size_t i = avant; i < dialogs.Asked().size(); ++i)
        if (dialogs.Asked()[i].kind == ui::Question::MsgBox) dits << dialogs.Asked()[i].text;
    EXPECT_EQ(dits.filter(QRegularExpression("Erreur|incompatible|Supprimé|Police|Absent")), QStringList())
        << dits.join('|').toStdString();

    // A value typed in that level prints, is not stored, and is told once.
    w.CmdPrint->click();
    w.TxtPrmL[1]->setText("12");
    for (int fois = 0; fois < 2; ++fois) {
        const size_t avantL = dialogs.Asked(ui::Question::MsgBox).size();
        dialogs.AnswerPrinter(ui::PrinterChoice{});
        w.CmdWord[2]->click();
        QStringList l;
        const auto poses = dialogs.Asked(ui::Question::MsgBox);
        for (size_t i = avantL; i < poses.size(); ++i) l << poses[i].text;
        EXPECT_EQ(l, fois == 0
                         ? QStringList{"Absent de la base, saisi ici non enregistré :\r\nCatalogue, Petite "
                                       "Race : Gauche"}
                         : QStringList());
        w.CmdPrint->click();
    }
    EXPECT_EQ(compte("Etiq2", "CodeEt = 'CA' AND Code = 'CA' AND Seq = 1"), 0);
    w.close();
}

namespace {

// Cage 1 of the show given a value in every column the catalogue fills for it: an award, an honour
// prize and a ring with its weight (no sale price, so "Prix" stays empty).
void cagePleine(dao::Database& db) {
    db.Execute("INSERT INTO RecompenseV3 (NRec, CodeRec, NomRec, Montant, ASupprimer, Ordre) "
               "VALUES (1, 'TB', 'Très bien', 0, 0, 0)",
               {}, dao::dbFailOnError);
    db.Execute("INSERT INTO PrixH (NumeroPH, CodePH, NomPH, Fait) VALUES (1, 'PH1', 'Prix du club', 0)", {},
               dao::dbFailOnError);
    db.Execute("UPDATE InsDet SET NRec = 1, NumeroPH = 1 WHERE NCage = 1", {}, dao::dbFailOnError);
    testkit::AjouteBague(db, {.cageId = db.Scalar("SELECT CageID FROM InsDet WHERE NCage = 1").toLongLong(),
                              .numero = "FR-1",
                              .poids = 1.5});
}

// What cage 1 shows in each column, by caption.
const QMap<QString, QString> ValeursCage1{
    {"Récompense", "TB"}, {"Prix Honneur", "PH1"}, {"N° Cage", "1"}, {"Nom Eleveur", "DUPONT Jean"},
    {"Type Cage", "S"},   {"Adulte/Jeune", "A"},   {"Prix", ""},     {"N° Bague", "FR-1"},
    {"Poids", "1,5"},     {"Point Collec.", ""},   {"Titre EC", ""}};

} // namespace

class ColonnesAccord : public FenetreCat {
protected:
    // The captions of the order list, from the left.
    static QStringList ordre(const Voly_Cat& w) {
        return testkit::Textes(*w.ListCol).replaceInStrings(QRegularExpression("^\\d+ - "), "");
    }
    // The window's column boxes agree with its order, and the text file and the printer print
    // cage 1 with exactly the columns of that order, from the left.
    void accord(Voly_Cat& w) {
        QStringList cochees{"N° Cage"}; // no box: always in the order
        for (int i = 0; i < 13; ++i)
            if (VolyraCatalogue::ColonneDeCase(i) > 0 && w.Chk[i]->isVisibleTo(&w) && w.Chk[i]->isChecked())
                cochees << w.Chk[i]->text();
        const QStringList liste = ordre(w);
        QStringList a = cochees, b = liste;
        a.sort();
        b.sort();
        EXPECT_EQ(a, b) << "ticked: " << cochees.join('|').toStdString()
                        << " listed: " << liste.join('|').toStdString();
        QStringList attendu;
        for (const QString& c : liste) attendu << ValeursCage1.value(c, "?" + c);

        dialogs.Answer(ui::vbYes).Answer(ui::vbNo); // lines identified; the file not opened
        w.CmdWord[1]->click();
        const QStringList l =
            ansi::ToUnicode(contenu(shows + "Catalog.TXT")).split("\r\n").filter(QRegularExpression("^T5"));
        ASSERT_FALSE(l.isEmpty());
        EXPECT_EQ(l.first().mid(2).split('\t'), attendu);

        print::RecordingBackend& rec = enregistreur();
        const size_t jobs = rec.Jobs().size();
        w.CmdPrint->click();
        dialogs.AnswerPrinter(ui::PrinterChoice{});
        w.CmdWord[2]->click();
        ASSERT_EQ(rec.Jobs().size(), jobs + 1) << dialogs.Texts().join('|').toStdString();
        attendu.removeAll(QString());
        EXPECT_EQ(ligneImprimee(rec.Last(), "DUPONT Jean"), attendu);
    }
    // No row out of the printing order says printed, but the cage number's and the collection
    // points' (printed by their flag alone).
    int reguliers() {
        return compte("Tables", "Pos = 'CA' AND \"On\" <> 0 AND Nbr >= 99 AND Arg NOT IN ('3', '10')");
    }
};

// A new show as the program makes it, its column rows seeded by the window: every box is ticked
// exactly when its column is in the order that prints, at the first opening, after the honour
// prize is ticked and stored, and after it is unticked again.
TEST_F(ColonnesAccord, ANewShowTicksExactlyTheColumnsItPrints) {
    cagePleine(db);
    ASSERT_EQ(compte("Tables", "Pos = 'CA'"), 0);
    const QStringList seme{"Récompense", "N° Cage", "Nom Eleveur", "Type Cage", "Adulte/Jeune", "Prix"};
    for (const bool coche : {true, false}) {
        SCOPED_TRACE(coche ? "the honour prize ticked" : "and unticked again");
        Voly_Cat& w = ouvre();
        EXPECT_EQ(ordre(w), coche ? seme : seme + QStringList{"Prix Honneur"});
        EXPECT_EQ(w.Chk[7]->isChecked(), !coche); // "Prix Honneur"
        EXPECT_EQ(reguliers(), 0);
        accord(w);
        w.Chk[7]->click();
        EXPECT_EQ(ordre(w), coche ? seme + QStringList{"Prix Honneur"} : seme);
        dialogs.Answer(ui::vbYes);
        w.close();
        EXPECT_EQ(ligne(path, "CA", "2", "Nbr").toInt(), coche ? 7 : 99);
        EXPECT_EQ(ligne(path, "CA", "2", "On").toBool(), coche);
    }
    Voly_Cat& w = ouvre();
    EXPECT_FALSE(w.Chk[7]->isChecked());
    accord(w);
    w.close();
}

// Column rows as earlier versions left them, the honour prize at 99 and said printed: seven rows
// of an older seeding, which the window's upgrade brings to eleven, nine rows, and the eleven rows
// an earlier build seeded. Each opens with its boxes, its order and its print agreeing, its rows
// made regular, and opens so again.
TEST_F(ColonnesAccord, AnEarlierVersionsColumnsOpenTickedAsTheyPrint) {
    cagePleine(db);
    const struct Cas {
        const char* nom;
        int lignes;
    } cas[] = {{"seven rows", 7}, {"nine rows", 9}, {"eleven rows", 11}};
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        sql("DELETE FROM Tables WHERE Pos = 'CA'");
        const int pos[] = {1, 99, 3, 4, 5, 6, 7, 99, 99, 99, 99};
        for (int k = 1; k <= c.lignes; ++k)
            VolyraCatalogue::InitTableCat(db, k, pos[k - 1], QString::fromUtf8(Legendes[k - 1]), k <= 7);
        for (int fois = 0; fois < 2; ++fois) {
            Voly_Cat& w = ouvre();
            EXPECT_EQ(ordre(w), QStringList({"Récompense", "N° Cage", "Nom Eleveur", "Type Cage",
                                             "Adulte/Jeune", "Prix"}));
            EXPECT_FALSE(w.Chk[7]->isChecked());
            EXPECT_EQ(compte("Tables", "Pos = 'CA'"), 11);
            EXPECT_EQ(reguliers(), 0);
            accord(w);
            w.close();
        }
    }
}

// A box the rules between the boxes tick while loading, its column not in the stored order (the
// adult/young heading stored with the cage-type column printed and the adult/young column not):
// it opens unticked, as the catalogue prints it.
TEST_F(ColonnesAccord, ABoxTheLoadingRulesTickStaysWithItsColumnsOrder) {
    cagePleine(db);
    colonnes(db, {1, 99, 2, 3, 4, 99, 5, 99, 99, 99, 99});
    ModVOLYRA::EcritTables("PM", "CatChk5", "Rupture Adulte/Jeune", 5, true);
    Voly_Cat& w = ouvre();
    EXPECT_EQ(ordre(w), QStringList({"Récompense", "N° Cage", "Nom Eleveur", "Type Cage", "Prix"}));
    EXPECT_FALSE(w.Chk[1]->isChecked()); // "Adulte/Jeune"
    accord(w);
    w.close();
}

// The collection points printed, then collections no longer managed: the column is hidden and out
// of the order, and a new order stored meanwhile leaves its row, so it prints again once
// collections are managed again.
TEST_F(FenetreCat, TheHiddenCollectionColumnKeepsItsRowThroughAReorder) {
    colonnes(db, {1, 99, 2, 3, 99, 99, 99, 99, 99, 4, 99});
    {
        Voly_Cat& w = ouvre();
        EXPECT_FALSE(w.Chk[10]->isVisibleTo(&w));
        ASSERT_EQ(testkit::Textes(*w.ListCol),
                  QStringList({"1 - Récompense", "2 - N° Cage", "3 - Nom Eleveur"}));
        w.ListCol->setCurrentRow(0);
        w.CmdMove[0]->click(); // "Descendre"
        dialogs.Answer(ui::vbYes);
        w.close();
    }
    EXPECT_EQ(ligne(path, "CA", "1", "Nbr").toInt(), 2);
    EXPECT_TRUE(ligne(path, "CA", "10", "On").toBool());
    EXPECT_EQ(ligne(path, "CA", "10", "Nbr").toInt(), 4);
    ModVOLYRA::CtrlCollec = true;
    Voly_Cat& w = ouvre();
    EXPECT_TRUE(w.Chk[10]->isChecked());
    EXPECT_EQ(testkit::Textes(*w.ListCol),
              QStringList({"1 - N° Cage", "2 - Récompense", "3 - Nom Eleveur", "4 - Point Collec."}));
    w.close();
}

// 128 numbered cages of one breeder, race, type and judge at their longest, each with an award
// of the longest code, the highest price, and a ring and a weight at their longest.
constexpr int CagesLongues = 128;
class CatalogueLong : public FenetreCat {
protected:
    void SetUp() override {
        FenetreCat::SetUp();
        using namespace testkit::longues;
        sql("DELETE FROM InsDet");
        race("110202", Race, Race2);
        typeCage("2", TypeCage, "WWWWW");
        juge(6, "Mme", Nom);
        eleveur(3, Nom, "A");
        sql("INSERT INTO RecompenseV3 (NRec, CodeRec, NomRec, Montant, ASupprimer, Ordre) VALUES (1, "
            "'WWWWWWWWWW', 'x', 0, 0, 0)");
        {
            dao::Transaction t(db);
            for (int i = 1; i <= CagesLongues; ++i)
                bague(cage({i, 3, "110202", "2", i % 2 == 0, 6, 99999.99, 1}), Bague, 9999.99);
            t.Commit();
        }
        Allonge(db);
        ModVOLYRA::EcritTables("N°", "CAGE", "DERNIER N° CAGE", CagesLongues, false);
    }
    // The window opened with the rings and weights ticked or not, in the ready-made layout of
    // `colonnes` columns.
    Voly_Cat& prepare(int colonnes, bool baguesEtPoids) {
        Voly_Cat& w = ouvre();
        // The boxes as the last print stored them, set for this case.
        for (const int k : {VolyraCatalogue::ChkBague, VolyraCatalogue::ChkPoids})
            if (w.Chk[k]->isChecked() != baguesEtPoids) w.Chk[k]->click();
        w.CmdPrint->click();
        dialogs.Answer(ui::vbYes); // the ready-made layout
        w.MnuPrmDef_Click(colonnes);
        return w;
    }
};

// The printed catalogue with the longest values its fields take, printed as the user prints it
// (the ready-made layout of its column count, the seeded columns with or without the rings and
// weights, the printer dialog's PDF file) in one to three columns: read back from the PDF, every
// price, ring and weight is there whole, or the question before the print counted it, with the
// room the cells really lack; no two words cross or touch, and none leaves its column.
TEST_F(CatalogueLong, PrintsInEveryColumnOrTellsBeforeThePrint) {
    using namespace testkit::longues;
    if (!pdfwords::PdfToolsAvailable()) GTEST_SKIP() << "poppler-utils is not installed";
    constexpr int Cages = CagesLongues;
    const QString prix = ModVOLYRA::TexteMonnaie(dao::Currency::fromDouble(99999.99), ModVOLYRA::NbrDecimal);
    const auto sansBlancs = [](const QString& t) {
        QString v;
        for (const QChar ch : t)
            if (!ch.isSpace()) v += ch;
        return v;
    };
    struct Cas {
        int colonnes;
        bool paysage;
        bool baguesEtPoids;
    };
    for (const Cas c : {Cas{1, false, false}, Cas{1, false, true}, Cas{2, false, false}, Cas{2, false, true},
                        Cas{3, true, false}, Cas{3, true, true}, Cas{3, false, true}}) {
        SCOPED_TRACE(QString("%1 columns, landscape %2, rings %3")
                         .arg(c.colonnes)
                         .arg(c.paysage)
                         .arg(c.baguesEtPoids)
                         .toStdString());
        Voly_Cat& w = prepare(c.colonnes, c.baguesEtPoids);
        // The question is asked on the printer as it stands, the page the user prints on.
        print::printer().SetOrientation(c.paysage ? print::OrientationLandscape : print::OrientationPortrait);
        const size_t avant = dialogs.Asked(ui::Question::MsgBox).size();
        const QString pdf = shows + "catalogue.pdf";
        ui::PrinterChoice choix;
        choix.landscape = c.paysage;
        choix.outputFile = pdf;
        bool largeur = false, question = false;
        const Lecture l = ImprimeEnPdf(pdf, [&] {
            // Going on as the question asks: "Non" to the width question, "Oui" to print what does
            // not fit whole; none when everything fits.
            const VolyraCatalogue::MiseEnPage m = w.MiseEnPageCourante();
            const VolyraCatalogue::Options o = w.OptionsCourantes();
            largeur = VolyraCatalogue::RangeeCage(print::printer(), m, o).Manque > 0;
            question = largeur || !VolyraCatalogue::CompteOmissions(db, print::printer(), m, o).Omis.Vide();
            if (question) dialogs.Answer(largeur ? ui::vbNo : ui::vbYes);
            dialogs.AnswerPrinter(choix);
            w.CmdWord[2]->click();
        });
        ASSERT_TRUE(l.imprime);
        // Told before the print: the question's text, the room lacking and what will not print.
        const auto questions = dialogs.Asked(ui::Question::MsgBox);
        ASSERT_EQ(questions.size(), avant + (question ? 1 : 0));
        // One column leaves room on the page for every value: its cells take it, and nothing is
        // left out.
        EXPECT_EQ(question, c.colonnes > 1);
        const QString dit = question ? questions[avant].text : QString();
        if (largeur) {
            ASSERT_TRUE(
                dit.startsWith("Ces parametres risque d'entrainer un recouvrement des colonnes\nil manque "
                               "environ "))
                << dit.toStdString();
            EXPECT_TRUE(dit.endsWith("\nVoulez vous abandonner ?")) << dit.toStdString();
            // The room the cells lack on the page, measured as they print: samples of the cage
            // line's font in every column, each column's cells after the line's offset.
            const print::PrintFont f{"Arial", 8};
            double rang = 0;
            for (const char* e : {"WWW", "WWW", "WWWWWWWWWWWWWWWW", "WWW", " A ", "000.00E  "})
                rang += std::nearbyint(print::MeasureLine(f, e));
            if (c.baguesEtPoids)
                for (const char* e : {"1234 5 6 7", "2500"}) rang += std::nearbyint(print::MeasureLine(f, e));
            const double largeurPage = print::PdfFile(pdf)->PrintableArea(c.paysage ? 2 : 1).width();
            const double manque = (c.colonnes * rang - largeurPage) / print::TwipsParMillimetre;
            const int mm =
                QRegularExpression("il manque environ (-?[0-9]+)Mm").match(dit).captured(1).toInt();
            EXPECT_GT(mm, 0);
            EXPECT_NEAR(mm, manque, 1.01);
        } else if (question) {
            EXPECT_TRUE(dit.endsWith("\nImprimer quand même ?")) << dit.toStdString();
        }
        // What the question counted as not printed, by column caption.
        const auto absents = [&](const QString& titre) {
            const QRegularExpressionMatch m =
                QRegularExpression("Rien d'imprimé : [^\\n]*" + QRegularExpression::escape(titre) +
                                   " \\(([0-9]+) sur " + QString::number(Cages) + "\\)")
                    .match(dit);
            return m.hasMatch() ? m.captured(1).toInt() : 0;
        };

        // The words as they stand on paper, by page, page column and line.
        const QRectF zone = print::PdfFile(pdf)->PrintableArea(c.paysage ? 2 : 1);
        const double gauche = zone.left() / 20, colonne = zone.width() / 20 / c.colonnes;
        std::map<std::tuple<int, int, int>, QString> lignes;
        for (const pdfwords::Word& m : l.mots) {
            const int k = static_cast<int>((m.box.left() - gauche) / colonne);
            EXPECT_LE(m.box.right(), gauche + (k + 1) * colonne + 0.15)
                << m.text.toStdString() << " leaves its column";
            lignes[{m.page, k, static_cast<int>(std::lround(m.box.bottom() * 4))}] += m.text;
        }
        const auto presents = [&](const QString& valeur) {
            return static_cast<int>(std::count_if(lignes.begin(), lignes.end(), [&](const auto& e) {
                return e.second.contains(sansBlancs(valeur));
            }));
        };
        EXPECT_EQ(presents(prix) + absents("Prix"), Cages);
        if (c.baguesEtPoids) {
            EXPECT_EQ(presents(Bague) + absents("N° Bague"), Cages);
            EXPECT_EQ(presents("9999,99") + absents("Poids"), Cages);
        }
        EXPECT_EQ(l.Defauts(), "");
        // Two words of a line keep apart: at least a blank of the smallest size.
        QStringList touchent;
        for (size_t i = 0; i < l.mots.size(); ++i)
            for (size_t j = i + 1; j < l.mots.size(); ++j) {
                const QRectF a = l.mots[i].box, b = l.mots[j].box;
                if (l.mots[i].page != l.mots[j].page) continue;
                const double hauteur = std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top());
                const double ecart = std::max(a.left(), b.left()) - std::min(a.right(), b.right());
                if (hauteur > 1 && ecart < 0.5) touchent << l.mots[i].text + " / " + l.mots[j].text;
            }
        EXPECT_EQ(touchent.join(" | "), "");
        w.close();
    }
}

// The question is asked on the page as it stands before the printer dialog; a page chosen there
// that leaves out more is told once the printout is done, and every printout that leaves a cell
// out logs it.
TEST_F(CatalogueLong, APageChosenInTheDialogThatLeavesOutMoreIsToldAfterThePrint) {
    Voly_Cat& w = prepare(3, true);
    print::printer().SetOrientation(print::OrientationLandscape);
    ui::PrinterChoice portrait;
    portrait.outputFile = shows + "catalogue.pdf";
    const size_t avant = dialogs.Asked(ui::Question::MsgBox).size();
    dialogs.Answer(ui::vbNo).AnswerPrinter(portrait);
    w.CmdWord[2]->click();
    ASSERT_TRUE(QFile::exists(portrait.outputFile));
    QStringList dits;
    const auto poses = dialogs.Asked(ui::Question::MsgBox);
    for (size_t i = avant; i < poses.size(); ++i) dits << poses[i].text;
    ASSERT_EQ(dits.size(), 2) << dits.join('|').toStdString();
    EXPECT_FALSE(dits[0].contains("Prix (")) << dits[0].toStdString();
    EXPECT_TRUE(dits[1].startsWith("Catalogue imprimé\n")) << dits[1].toStdString();
    EXPECT_TRUE(dits[1].contains("Prix (128 sur 128)")) << dits[1].toStdString();
    EXPECT_EQ(log().filter("Catalogue imprimé, ").size(), 1);
    EXPECT_TRUE(log().filter("Catalogue imprimé, ").value(0).contains("Prix (128 sur 128)"));

    // The same page as the question's: told once, before; logged.
    w.CmdPrint->click();
    print::printer().SetOrientation(print::OrientationPortrait);
    const size_t avant2 = dialogs.Asked(ui::Question::MsgBox).size();
    dialogs.Answer(ui::vbNo).AnswerPrinter(portrait);
    w.CmdWord[2]->click();
    EXPECT_EQ(dialogs.Asked(ui::Question::MsgBox).size(), avant2 + 1);
    EXPECT_EQ(log().filter("Catalogue imprimé, ").size(), 2);
    w.close();
}
