// The window Voly_Gen offscreen on a fresh show: opening, the lists and the grid, the runs of
// "N° de Cage" with their checks, the confirmation on a numbered show, and an abandoned run.
#include "app/numbering/fin.h"
#include "app/numbering/tests/fixture.h"
#include "app/numbering/voly_gen.h"
#include "core/app/menus.h"
#include "core/app/saisie.h"
#include "platform/ui/tests/legendes.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace {

// Opens the real window on a small show of three cage types, two one-digit categories, a race
// group and two breeders, one "A" and one "J". Tests act through the controls, then read the
// window, the tables and the recorded dialogs.
class Fenetre : public NumerotationTest {
protected:
    std::unique_ptr<Voly_Gen> f;
    int bips = 0;
    void SetUp() override {
        NumerotationTest::SetUp();
        // Counts the beeps instead of sounding them, so a test can tell how often the window
        // signalled something.
        ModVOLYRA::Bip = [this] { ++bips; };
        typeCage("1", "Grande");
        typeCage("2", QVariant());
        typeCage("3", "Naine");
        categorie("1", "Grandes races");
        categorie("5", "Lapins");
        // A two-character code, present to show that it gets no option button among the
        // categories.
        categorie("51", "Groupe des lapins");
        eleveur(1, "A");
        eleveur(2, "J");
        race("110101");
        race("510101");
        // The judge starts with counters that are not all zero, so the reset made by the end step
        // can be seen.
        juge(4, "00012000030000000000000000000000000000000000000000");
    }
    // Opening again builds the new window before the previous one is destroyed, as the assignment
    // to f comes after the construction. Options and tables must be set before this call, because
    // the constructor reads them.
    Voly_Gen& ouvre() {
        f = std::make_unique<Voly_Gen>();
        f->show();
        return *f;
    }
    // Emits the list's signal directly, with no mouse event. The text must match exactly one
    // entry; a failed assertion leaves this helper but does not stop the calling test.
    static void clique(QListWidget* l, const QString& texte) {
        const auto items = l->findItems(texte, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << texte.toStdString();
        emit l->itemClicked(items.front());
    }
    // The row is set before the signal because the window's handler asks the grid for its current
    // row.
    static void cliqueGrille(Voly_Gen& w, int r, int c) {
        w.GridType->SetRow(r);
        w.GridType->SetCol(c);
        emit w.GridType->Click();
    }
    void choisit(Voly_Gen& w, std::initializer_list<const char*> criteres) {
        for (const char* c : criteres) clique(w.List1, QString::fromUtf8(c));
    }
    QStringList questions() {
        QStringList q;
        for (const auto& a : dialogs.Asked()) q << a.text;
        return q;
    }
};

TEST_F(Fenetre, OpensWithTheTypesTheCategoriesAndTheStoredChoices) {
    ordre("1", {6, 1});
    // Stored before the window opens, since these rows are read once during its construction.
    ModVOLYRA::EcritTables("PM", "ChkByCat", "Tri different par Categorie", 1, false);
    ModVOLYRA::EcritTables("PM", "ChkAJ", "Separer Eleveur Adulte/Jeune", 1, false);
    ModVOLYRA::EcritTables("PM", "ChkPaire", "N° Aléatoire par paire", 1, false);
    ModVOLYRA::CtrlCollec = false;
    Voly_Gen& w = ouvre();
    EXPECT_EQ(w.windowTitle(), "Génération");
    EXPECT_EQ(w.NbrTypeCage, 3);
    EXPECT_EQ(w.GridType->TextMatrix(0, Voly_Gen::TypeOuiNon), "Oui/Non");
    EXPECT_EQ(w.GridType->TextMatrix(2, Voly_Gen::TypeNom), ""); // a Null name
    EXPECT_EQ(w.GridType->TextMatrix(3, Voly_Gen::TypeCode), "3");
    // The navy background goes with "Oui", the state each type has when the window opens.
    EXPECT_EQ(w.GridType->Modele()->CelluleEn(1, Voly_Gen::TypeOuiNon).fond, QColor(0, 0, 128));
    EXPECT_EQ(w.GridType->ColWidth(Voly_Gen::TypeCode), 1);
    // Options of the one-character categories only; the lowest one chosen with its order.
    EXPECT_FALSE(w.OptCat[1]->isHidden());
    EXPECT_EQ(w.OptCat[5]->text(), "Lapins");
    EXPECT_TRUE(w.OptCat[0]->isHidden());
    EXPECT_TRUE(w.ChkByCat->isChecked());
    EXPECT_TRUE(w.FrameCat->isVisible());
    EXPECT_FALSE(w.FrameTypeCage->isVisible());
    EXPECT_TRUE(w.OptCat[1]->isChecked());
    // The stored order 6, 1 is kept as it is and not sorted by number.
    EXPECT_EQ(testkit::Textes(*w.List2), QStringList({"6 - Eleveur", "1 - Animaux"}));
    EXPECT_TRUE(w.ChkAJ->isChecked());
    EXPECT_TRUE(w.ChkJeune->isVisible());
    EXPECT_TRUE(w.ChkPaire->isChecked());
    EXPECT_TRUE(w.CmdCollec->isHidden()); // collections not managed
    EXPECT_EQ(w.StbPanel[1]->text(), "");
    EXPECT_EQ(bips, 0);
    EXPECT_TRUE(dialogs.Asked().empty());
}

TEST_F(Fenetre, OpeningAfterNumberingWarnsAndStaysUsable) {
    VolyraNumbering::MarqueNumerotationFaite();
    Voly_Gen& w = ouvre();
    // This is a notice only: the button stays enabled, and the question is put when the user
    // starts a run.
    EXPECT_EQ(w.StbPanel[1]->text(), "Génération des Numéros impossible car déja effectuée");
    EXPECT_EQ(bips, 1);
    EXPECT_TRUE(w.CmdCage->isEnabled());
}

TEST_F(Fenetre, ListsMoveCriteriaAndRefuseAnInverse) {
    Voly_Gen& w = ouvre();
    choisit(w, {"3 - Animaux A/J", "9 - Eleveur A/J"});
    EXPECT_TRUE(w.TriModifie);
    // One inverse from each pair is tried while its opposite is in the order; both must be refused
    // and leave List2 unchanged.
    for (const char* inverse : {"4 - Animaux J/A", "10 - Eleveur J/A"}) {
        clique(w.List1, QString::fromUtf8(inverse));
        EXPECT_EQ(dialogs.Asked().back().text,
                  "Pour Ajouter une ligne A/J ou J/A, il ne faut pas que l'inverse existe déjà");
    }
    EXPECT_EQ(testkit::Textes(*w.List2), QStringList({"3 - Animaux A/J", "9 - Eleveur A/J"}));
    clique(w.List2, "3 - Animaux A/J"); // back to the end of the list, not to its place
    EXPECT_EQ(testkit::Textes(*w.List1).back(), "3 - Animaux A/J");
    // Accepted now, because criterion 3 has left the order and no longer blocks criterion 4.
    clique(w.List1, "4 - Animaux J/A");
    EXPECT_EQ(testkit::Textes(*w.List2), QStringList({"9 - Eleveur A/J", "4 - Animaux J/A"}));
}

TEST_F(Fenetre, ChangingCategoryAsksToSaveTheChangedOrder) {
    ordre("1", {1});
    ordre("5", {2});
    Voly_Gen& w = ouvre();
    // Ticking the box selects category 1, the lowest option shown, and loads its order.
    w.ChkByCat->click();
    EXPECT_EQ(testkit::Textes(*w.List2), QStringList({"1 - Animaux"}));
    choisit(w, {"6 - Eleveur"});
    // The answer is queued before the click, because the question is asked and answered while the
    // click is being handled.
    dialogs.Answer(ui::vbNo);
    w.OptCat[5]->click();
    EXPECT_EQ(dialogs.Asked().back().text, "Voulez vous sauvegarder les changements");
    // After "No" the added criterion 6 is dropped: category 1 keeps 1 alone, and the list already
    // shows the order of category 5.
    EXPECT_EQ(ordreStocke("1"), (std::vector<int>{1}));
    EXPECT_EQ(testkit::Textes(*w.List2), QStringList({"2 - Type Cage"}));
    choisit(w, {"7 - Taille"});
    dialogs.Answer(ui::vbYes);
    w.OptCat[1]->click();
    // The order is saved under 5, the category being left, and not under 1, the one just clicked.
    EXPECT_EQ(ordreStocke("5"), (std::vector<int>{2, 7}));
}

TEST_F(Fenetre, TheGridTogglesOuiAndNonButNotFait) {
    Voly_Gen& w = ouvre();
    // A click on the name column toggles the type too, since the handler uses only the row.
    cliqueGrille(w, 2, Voly_Gen::TypeNom);
    EXPECT_EQ(w.GridType->TextMatrix(2, Voly_Gen::TypeOuiNon), "Non");
    EXPECT_EQ(w.GridType->Modele()->CelluleEn(2, Voly_Gen::TypeOuiNon).fond, QColor(255, 0, 0));
    cliqueGrille(w, 2, Voly_Gen::TypeOuiNon);
    EXPECT_EQ(w.GridType->TextMatrix(2, Voly_Gen::TypeOuiNon), "Oui");
    w.GridType->SetTextMatrix(3, Voly_Gen::TypeOuiNon, "Fait");
    cliqueGrille(w, 3, Voly_Gen::TypeOuiNon);
    EXPECT_EQ(w.GridType->TextMatrix(3, Voly_Gen::TypeOuiNon), "Fait");
}

TEST_F(Fenetre, TwoRunsOverTheTypesContinueTheNumbersAndEndOnce) {
    const long a = cage({.eleveur = 1, .type = "1", .prv = 10});
    const long b = cage({.eleveur = 2, .type = "3"});
    const long c = cage({.eleveur = 2, .type = "2", .juge = 4});
    Voly_Gen& w = ouvre();
    choisit(w, {"6 - Eleveur"});
    w.TxtNumero->setText("500");
    cliqueGrille(w, 2, Voly_Gen::TypeOuiNon); // type 2 waits for the second run
    // The first run takes types 1 and 3, which is two out of three, so the numbering is not
    // complete and no end step follows.
    w.CmdCage->click();
    EXPECT_EQ(ncage(a), 500);
    EXPECT_EQ(ncage(b), 501);
    EXPECT_EQ(ncage(c), 0);
    EXPECT_EQ(pve(a), 15);
    EXPECT_EQ(w.GridType->TextMatrix(1, Voly_Gen::TypeOuiNon), "Fait");
    EXPECT_EQ(w.GridType->TextMatrix(2, Voly_Gen::TypeOuiNon), "Non");
    EXPECT_EQ(w.StbPanel[1]->text(), "Cocher les cases restantes et cliquez sur N° de Cage");
    EXPECT_EQ(w.Label1->text(), w.StbPanel[1]->text());
    // The last number given was 501, and the field shows the one the next run will start from.
    EXPECT_EQ(w.TxtNumero->text(), "502");
    EXPECT_FALSE(w.TxtNumero->isEnabled());
    EXPECT_FALSE(w.ChkByCat->isEnabled()); // the mode is locked once cages are numbered
    EXPECT_FALSE(w.CmdFermer->isEnabled());
    EXPECT_FALSE(w.CmdAle->isEnabled());
    EXPECT_TRUE(w.CmdCage->isEnabled());
    EXPECT_EQ(w.Timer1->interval(), 1000);
    // The row that marks the show as numbered must wait until no type is left.
    EXPECT_TRUE(ligne(path, "AV", "N°", "Txt").isNull());
    EXPECT_TRUE(w.PremiereGeneration);

    cliqueGrille(w, 2, Voly_Gen::TypeOuiNon);
    // With the third type, 2 + 1 reaches the three types of the grid and the run counts as
    // complete.
    w.CmdCage->click();
    EXPECT_EQ(ncage(c), 502);
    // The cage was registered with judge 4, and numbering it removes that assignment.
    EXPECT_EQ(champ(c, "CodeJuge").toInt(), 0);
    EXPECT_EQ(ligne(path, "N°", "CAGE", "Nbr").toInt(), 502);
    EXPECT_EQ(w.StbPanel[1]->text(), "Fin de la Génération N° de Cage et Calcul Prix de Vente");
    EXPECT_FALSE(w.CmdCage->isEnabled());
    EXPECT_TRUE(w.CmdFermer->isEnabled());
    EXPECT_EQ(w.Timer1->interval(), 500);
    // The end step, once.
    EXPECT_FALSE(w.PremiereGeneration);
    EXPECT_EQ(ligne(path, "AV", "N°", "Txt").toString(), "Génération N° Faite");
    EXPECT_EQ(val("SELECT Nbr FROM Juge").toString(), VolyraNumbering::CompteursJugeAZero);
    EXPECT_TRUE(ModVOLYRA::NumerotationFaite);
    EXPECT_TRUE(ModVOLYRA::ProtectionGeneration);
    EXPECT_EQ(ini("Force_Protection"), "-1");
    EXPECT_EQ(ordreStocke("A"), (std::vector<int>{6}));
    EXPECT_EQ(ligne(path, "PM", "ChkByCat", "Nbr").toInt(), 0);
    // One beep at the end of each of the two runs, and none for the opening.
    EXPECT_EQ(bips, 2);
    EXPECT_EQ(dialogs.Unanswered(), 0);
}

TEST_F(Fenetre, ACategoryWithoutStoredOrderStopsTheRunWithNothingWritten) {
    const long a = cage({.eleveur = 1});
    Voly_Gen& w = ouvre();
    w.ChkByCat->click();
    w.CmdCage->click();
    ASSERT_EQ(dialogs.Asked().size(), 1u);
    // Both categories are listed in a single message, so the user sees at once what is left to
    // store.
    EXPECT_EQ(dialogs.Asked().back().text, "La catégorie Grandes races n'a pas de tri enregistré\r\n"
                                           "La catégorie Lapins n'a pas de tri enregistré\r\n");
    EXPECT_EQ(dialogs.Asked().back().title, "Génération N° de cage");
    EXPECT_EQ(ncage(a), 0);
    // The check on the stored orders comes before the choices of the run are written, so not even
    // ChkByCat is stored.
    EXPECT_TRUE(ligne(path, "PM", "ChkByCat", "Nbr").isNull());
    EXPECT_TRUE(ligne(path, "N°", "CAGE", "Nbr").isNull());
    EXPECT_TRUE(w.CmdCage->isEnabled());
}

TEST_F(Fenetre, RunChecksStopWithTheirMessages) {
    cage({.eleveur = 1});
    struct Cas {
        std::function<void(Voly_Gen&)> prepare;
        QString message;
    };
    const std::vector<Cas> cas = {
        {[](Voly_Gen&) {}, "Au moins 1 champs de Trie Obligatoire"},
        {[this](Voly_Gen& w) {
             // Clicking each row once turns "Oui" into "Non" and leaves the run without a type.
             for (int r = 1; r <= 3; ++r) cliqueGrille(w, r, Voly_Gen::TypeOuiNon);
             choisit(w, {"1 - Animaux"});
         },
         "Choisir au moins 1 type de cage"},
        {[this](Voly_Gen& w) {
             choisit(w, {"1 - Animaux"});
             // The search leaves RsTables on the margin's row, which is then the one deleted. This
             // case has to stay last, because the cases share one database and the margin is not
             // put back.
             ASSERT_TRUE(ModVOLYRA::ChercheTables("FR", "MARGE"));
             ModVOLYRA::RsTables.Delete();
         },
         "Marge non Trouvé"},
    };
    for (const Cas& c : cas) {
        // Forgets the dialogs of the previous case, so that the last one recorded belongs to this
        // run.
        dialogs.Clear();
        Voly_Gen& w = ouvre();
        c.prepare(w);
        w.CmdCage->click();
        ASSERT_FALSE(dialogs.Asked().empty());
        EXPECT_EQ(dialogs.Asked().back().text, c.message);
        EXPECT_EQ(val("SELECT COUNT(*) FROM InsDet WHERE NCage <> 0").toInt(), 0);
        EXPECT_TRUE(w.CmdFermer->isEnabled());
        // The case without a type stops after the window has become busy, so this also checks that
        // an early return ends the busy state.
        EXPECT_FALSE(w.EnCours());
    }
}

TEST_F(Fenetre, ANumberedShowIsNumberedAgainOnlyAfterAnExplicitYes) {
    const long a = cage({.eleveur = 1});
    sql("UPDATE InsDet SET NCage = 7");
    VolyraNumbering::MarqueNumerotationFaite();
    // "No" comes first and must leave number 7 in place; "Yes" then numbers the cage from the
    // default start, 1. Each answer gets a new window, as an agreement is remembered by the
    // window.
    for (const int reponse : {ui::vbNo, ui::vbYes}) {
        Voly_Gen& w = ouvre();
        choisit(w, {"1 - Animaux"});
        dialogs.Answer(reponse);
        w.CmdCage->click();
        const QString q = dialogs.Asked().back().text;
        EXPECT_TRUE(q.contains("cages déjà vendues")) << q.toStdString();
        EXPECT_TRUE(q.contains("affectées à un juge"));
        EXPECT_EQ(ncage(a), reponse == ui::vbYes ? 1 : 7);
    }
}

TEST_F(Fenetre, AnAbortedRunWritesNeitherTheLastNumberNorTheEndStep) {
    const long a = cage({.eleveur = 1});
    cage({.eleveur = 2, .race = "510101", .prv = 900000000}); // its price overflows
    Voly_Gen& w = ouvre();
    choisit(w, {"1 - Animaux"});
    // Queued for the error dialog that the overflow will raise during the run.
    dialogs.Answer(ui::vbAbort);
    w.CmdCage->click();
    EXPECT_EQ(dialogs.Asked().back().title, "Voly_Gen.CmdCage_Click");
    // The first cage has a valid price, yet it must lose its number as well: the run is written
    // whole or not at all.
    EXPECT_EQ(ncage(a), 0);
    EXPECT_TRUE(ligne(path, "N°", "CAGE", "Nbr").isNull());
    EXPECT_TRUE(ligne(path, "AV", "N°", "Txt").isNull());
    EXPECT_FALSE(ModVOLYRA::NumerotationFaite);
    // The type stays "Oui", so the same run can be started again once the price is corrected.
    EXPECT_EQ(w.GridType->TextMatrix(1, Voly_Gen::TypeOuiNon), "Oui");
    EXPECT_TRUE(w.CmdCage->isEnabled());
    EXPECT_TRUE(w.ChkByCat->isEnabled());
    EXPECT_TRUE(w.TxtNumero->isEnabled());
    EXPECT_TRUE(w.PremiereGeneration);
}

TEST_F(Fenetre, LeftOverCagesAreReportedAndTheShowIsNotMarked) {
    // Both categories shown need a stored order, or the run would stop at that check before
    // reaching the cages.
    ordre("1", {6});
    ordre("5", {6});
    // A breeder who is neither "A" nor "J" falls in neither group when adults and young are
    // separated, so his cage stays without a number.
    eleveur(3, "X");
    cage({.eleveur = 1});
    cage({.eleveur = 3});
    Voly_Gen& w = ouvre();
    w.ChkByCat->click();
    w.ChkAJ->click();
    w.CmdCage->click();
    EXPECT_TRUE(questions().back().startsWith("1 cage(s) n'ont pas reçu de numéro"));
    EXPECT_TRUE(ligne(path, "AV", "N°", "Txt").isNull());
    // The end step was not done, although the run was complete and its button is now disabled.
    EXPECT_TRUE(w.PremiereGeneration);
    EXPECT_FALSE(w.CmdCage->isEnabled());
    EXPECT_EQ(ligne(path, "PM", "ChkAJ", "Nbr").toInt(), 1);
}

TEST_F(Fenetre, RandomDrawAndCollectionsFromTheButtons) {
    ModVOLYRA::CtrlCollec = true;
    // Marks the race as drawn at random; without one, the button would only show a message.
    sql("UPDATE Animaux SET Tri = -1 WHERE CodeAni = '110101'");
    const long a = cage({.eleveur = 1, .ncollec = 5});
    Voly_Gen& w = ouvre();
    EXPECT_FALSE(w.CmdCollec->isHidden());
    w.CmdAle->click();
    EXPECT_TRUE(w.AleatoireFait);
    // The button uses the real generator, so the exact number cannot be predicted, only that one
    // was given.
    EXPECT_GE(champ(a, "Ale").toInt(), 1);
    EXPECT_EQ(w.StbPanel[1]->text(), "N° aléatoire générées");
    EXPECT_FALSE(w.CmdAle->isEnabled());
    EXPECT_TRUE(w.CmdFermer->isEnabled());
    EXPECT_EQ(ligne(path, "PM", "ChkPaire", "Nbr").toInt(), 0);
    w.CmdCollec->click();
    EXPECT_EQ(champ(a, "NCollec").toInt(), 1);
    EXPECT_TRUE(ligne(path, "AV", "NCOLLEC", "On").toBool());
}

// The catalogue sends the user here for the collections once the numbering is protected.
TEST_F(Fenetre, AProtectedNumberingLeavesOnlyTheCollectionsToNumber) {
    ModVOLYRA::CtrlCollec = true;
    ModVOLYRA::NumerotationFaite = true;
    ModVOLYRA::ProtectionGeneration = true;
    VolyraNumbering::MarqueNumerotationFaite();
    const long a = cage({.eleveur = 1, .ncollec = 5});
    Voly_Gen& w = ouvre();
    // Checked at the opening and again after the collections are numbered, because the end of a
    // task enables the controls afresh and must keep the others locked.
    const auto seulesCollections = [&] {
        EXPECT_TRUE(w.CmdCollec->isEnabled());
        EXPECT_TRUE(w.CmdFermer->isEnabled());
        for (QWidget* c :
             std::initializer_list<QWidget*>{w.CmdCage, w.CmdAle, w.TxtNumero, w.List1, w.GridType})
            EXPECT_FALSE(c->isEnabled()) << c->objectName().toStdString();
    };
    seulesCollections();
    // The handler is called directly, since clicking a disabled button does nothing; this tests
    // the handler's own refusal.
    w.CmdCage_Click();
    EXPECT_FALSE(w.EnCours());
    EXPECT_TRUE(dialogs.Asked().empty());
    w.CmdCollec->click();
    EXPECT_EQ(champ(a, "NCollec").toInt(), 1);
    EXPECT_TRUE(ligne(path, "AV", "NCOLLEC", "On").toBool());
    seulesCollections();
    // The program no longer asks for the collections alone, but this window keeps the restriction
    // it read when it opened.
    EXPECT_FALSE(ModVOLYRA::CollectionsSeules());
}

TEST(Enregistrement, TheWindowJoinsTheNavigationByItsName) {
    QStringList noms;
    VolyraNumbering::EnregistreFenetres([&](const QString& nom, ModVOLYRA::Fabrique fabrique) {
        noms << nom;
        // The factory is only checked for being set. It is not called, so no window is built here.
        EXPECT_TRUE(static_cast<bool>(fabrique));
    });
    EXPECT_EQ(noms, QStringList{"Voly_Gen"});
}

// The window shows its captions whole on screen, with the cage types and with the categories and
// their boxes; the categories' names and the status panels are data.
TEST_F(Fenetre, ShowsItsCaptionsWhole) {
    ModVOLYRA::CtrlCollec = true;
    for (const bool parCategorie : {false, true}) {
        // Written before each opening so that the window lays itself out once with the cage types
        // and once with the categories.
        ModVOLYRA::EcritTables("PM", "ChkByCat", "Tri different par Categorie", parCategorie ? 1 : 0, false);
        ModVOLYRA::EcritTables("PM", "ChkAJ", "Separer Eleveur Adulte/Jeune", parCategorie ? 1 : 0, false);
        Voly_Gen& w = ouvre();
        ASSERT_EQ(w.FrameCat->isVisibleTo(&w), parCategorie);
        ASSERT_EQ(w.ChkJeune->isVisibleTo(&w), parCategorie);
        QList<const QWidget*> donnees = {w.StbPanel[0], w.StbPanel[1]};
        for (const QRadioButton* o : w.OptCat) donnees << o;
        EXPECT_EQ(ui::test::LegendesCoupees(&w, donnees), QStringList()) << parCategorie;
    }
}

} // namespace
