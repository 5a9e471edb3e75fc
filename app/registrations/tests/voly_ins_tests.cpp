// The window Voly_Ins offscreen on a fresh show: the breeder choice, the display, the line
// editor with its counters and fees, the line operations, the links, and a registration left by
// a program that was killed.
#include "app/main/navigation.h"
#include "app/registrations/inscription.h"
#include "app/registrations/tests/fixture.h"
#include "app/registrations/voly_ins.h"
#include "core/app/liens.h"
#include "core/app/travail.h"
#include "platform/ui/tests/attente.h"
#include "platform/ui/tests/legendes.h"

#include "platform/ui/tests/touches.h"
#include <QAbstractItemView>

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace VolyraRegistrations;

class Fenetre : public InscriptionTest {
protected:
    std::unique_ptr<Voly_Ins> f;
    void TearDown() override {
        f.reset();
        ModVOLYRA::Liens() = {};
        InscriptionTest::TearDown();
    }
    Voly_Ins& ouvreFenetre() {
        f = std::make_unique<Voly_Ins>();
        f->show();
        return *f;
    }
    void choisit(const QString& nom) {
        f->CmbEle->setCurrentText(nom);
        f->CmbEle_Click();
    }
    // Adds a line through the editor: race by its code, first size, cage type by its slot.
    void ajoute(const QString& code, int type = 0, bool gratuit = false) {
        f->MnuGriAdd_Click();
        ASSERT_TRUE(f->Frame3->isVisible());
        f->TxtCode->setText(code);
        f->CmbTaille->setCurrentIndex(0);
        f->CmbType->setCurrentIndex(type);
        f->OptGrt[gratuit ? 1 : 0]->setChecked(true);
        f->CmdValide2_Click();
    }
    int lignesTravail() { return travail("SELECT COUNT(*) FROM Detail").toInt(); }
};

// The design's menu "Grille" stands in a menu bar above the controls; the breeder choice takes
// the start of a name and Enter, whether the list holds the breeder or not.
TEST_F(Fenetre, TheGridMenuAndTheStartOfANameWithEnter) {
    eleveur(3, "MARTINEZ Luc", false);
    ouvreFenetre();
    ASSERT_NE(f->Barre, nullptr);
    const QList<QAction*> menus = f->Barre->actions();
    ASSERT_EQ(menus.size(), 1);
    EXPECT_EQ(menus[0]->text(), "Grille");
    EXPECT_EQ(f->MnuGriAdd->text(), "Ajout Ligne");
    EXPECT_EQ(f->MnuGriAdd->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_A));
    EXPECT_EQ(f->MnuGriDel->text(), "Suppression Ligne");
    EXPECT_EQ(f->MnuGriDel->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
    EXPECT_FALSE(f->MnuGrille->isEnabled()); // no registration shown yet
    EXPECT_GE(f->Label1->mapTo(f.get(), QPoint(0, 0)).y(), f->Barre->geometry().bottom());

    const auto tape = [&](const QString& texte) {
        QLineEdit* z = f->CmbEle->lineEdit();
        z->setFocus();
        z->clear();
        ui::test::Touches(z, texte, Qt::Key_Return);
    };
    // Two names begin with "Mart": the list offers them, nothing opens and nothing is refused.
    const qsizetype avant = boites().size();
    tape("Mart");
    EXPECT_FALSE(f->Frame1->isVisible());
    EXPECT_EQ(f->CmbEle->count(), 2);
    EXPECT_EQ(boites().size(), avant);
    f->CmbEle->hidePopup();
    tape("MARTIN P");
    EXPECT_TRUE(f->Frame1->isVisible());
    EXPECT_EQ(f->CodeEleCourant, 2);
    EXPECT_TRUE(f->MnuGrille->isEnabled());
}

// The breeder chosen in the active window with the focus in the box: his whole name and Enter (the
// keys at the box, or at its edit field itself), the start of it and Enter, a pick from the list,
// and the choice run on a name written into the box (as the load benchmark runs it). The load hides
// the box that has the focus; each choice loads the registration once and asks each question of
// the load once.
TEST_F(Fenetre, ABreederChosenOnceIsLoadedOnceWhateverTheWayHeIsChosen) {
    eleveur(3, "MARTINEZ Luc", false, true); // the one registered breeder: the list of mode 2
    inscription(1, "EU");                    // a currency that is no longer in the list: the load says so
    cage(1, 1, "110101");
    const struct Cas {
        const char* nom;
        std::function<void(Voly_Ins&)> choisit;
    } cas[] = {
        {"whole name and Enter",
         [&](Voly_Ins&) { ui::test::Touches(QApplication::focusWidget(), "DUPONT Jean", Qt::Key_Return); }},
        {"whole name and Enter at the edit field",
         [&](Voly_Ins& w) { ui::test::Touches(w.CmbEle->lineEdit(), "DUPONT Jean", Qt::Key_Return); }},
        {"start of the name and Enter",
         [&](Voly_Ins&) { ui::test::Touches(QApplication::focusWidget(), "DUPO", Qt::Key_Enter); }},
        {"pick from the list",
         [&](Voly_Ins& w) {
             w.CmbEle->addItem("DUPONT Jean");
             w.CmbEle->showPopup();
             ASSERT_TRUE(ui::test::Attend([&] { return w.CmbEle->view()->isVisible(); }));
             ui::test::Touches(QApplication::focusWidget(), "", Qt::Key_Down);
             ui::test::Touches(QApplication::focusWidget(), "", Qt::Key_Return);
         }},
        {"the choice run on a name written",
         [&](Voly_Ins& w) {
             w.CmbEle->addItem("DUPONT Jean");
             w.CmbEle->setCurrentText("DUPONT Jean");
             w.CmbEle_Click();
         }},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        Voly_Ins& w = ouvreFenetre();
        w.activateWindow();
        ASSERT_TRUE(ui::test::Attend([&] { return QApplication::activeWindow() == &w; }));
        w.CmbEle->setFocus();
        ASSERT_TRUE(ui::test::Attend([&] { return QApplication::focusWidget() == w.CmbEle; }));
        const qsizetype charges = log().count("Charge_Inscription1 DUPONT Jean");
        dialogs.Clear();
        c.choisit(w);
        EXPECT_TRUE(w.Frame1->isVisible());
        EXPECT_EQ(w.CodeEleCourant, 1);
        EXPECT_EQ(log().count("Charge_Inscription1 DUPONT Jean"), charges + 1);
        EXPECT_EQ(boites(), QStringList({"Attention cette devise est en cours de suppression : EU"}));
        VideTravail(ModVOLYRA::DbTravail); // the next window opens at the breeder choice
        f.reset();
    }
}

TEST_F(Fenetre, OpensInTheRegisteredModeAndShowsARegistrationBeforeAndAfterTheNumbering) {
    ouvreFenetre();
    EXPECT_EQ(f->ModeChargement, 2);
    EXPECT_TRUE(f->OptCharge[2]->isChecked());
    EXPECT_TRUE(boites().contains("Aucun Eleveur inscrit"));
    EXPECT_TRUE(f->CmbEle->isEnabled());
    inscription(1);
    cage(1, 1, "110101");
    for (const bool numerote : {false, true}) {
        if (numerote) sql("INSERT INTO Tables (Pos, Arg, Txt, Nbr) VALUES ('N°', 'CAGE', 'Cage', 250)");
        Voly_Ins& w = *f;
        choisit("DUPONT Jean");
        EXPECT_EQ(w.LblTitre->text(), "Modification");
        EXPECT_TRUE(w.Frame1->isVisible());
        EXPECT_FALSE(w.CmbEle->isVisible());
        EXPECT_FALSE(w.FrameCharge->isEnabled());
        EXPECT_EQ(w.Grid->Cols(), numerote ? 19 : 11);
        EXPECT_EQ(w.DerniereColonne, numerote ? 18 : 10);
        EXPECT_EQ(w.CagesNumerotees, numerote);
        EXPECT_EQ(w.Grid->Rows(), 2);
        EXPECT_EQ(w.Grid->TextMatrix(1, Voly_Ins::ColAnimal), "110101-Coq -/- Gaulois");
        EXPECT_EQ(w.Grid->TextMatrix(1, Voly_Ins::ColTypeNom), "Simple");
        EXPECT_EQ(w.Grid->TextMatrix(0, w.ColonneCageID()), "CageID");
        EXPECT_EQ(w.TxtNbCaisse->text(), "2");
        // Member, category with the reduction: 2,50 less 15 %.
        EXPECT_EQ(w.LblPrD->text(), "2,12");
        EXPECT_EQ(w.GridType->TextMatrix(1, Voly_Ins::TypeNbrR), "1");
        // A change of mode while a registration is shown is undone.
        w.OptCharge[0]->setChecked(true);
        w.OptCharge_Click(0);
        EXPECT_TRUE(w.OptCharge[2]->isChecked());
        EXPECT_TRUE(log().contains("OptCharge_Click : Rétablissement Index à 2"));
        // Back to the choice as a new window would be (the cancel of the registration comes later).
        f.reset();
        ouvreFenetre();
        EXPECT_TRUE(f->Frame1->isVisible()); // the registration left in the work tables comes back
        ModVOLYRA::DbTravail.Execute("DELETE FROM Entete");
        f.reset();
        ouvreFenetre();
    }
    EXPECT_EQ(f->Grid->TextMatrix(0, Voly_Ins::ColNCage), "");
    f->close();
    EXPECT_EQ(ini("ChargeEleveur"), "2");
    EXPECT_EQ(ini("InscriptionFrame3Left"), "3690"); // the place in whole pixels, back in twips
    EXPECT_EQ(ini("InscriptionFrame3Top"), "345");
}

TEST_F(Fenetre, AnUnknownRaceLocksOnlyItsOwnRegistration) {
    inscription(1);
    cage(1, 1, "999999");
    cage(1, 2, "110101");
    inscription(2);
    cage(2, 1, "110101");
    Voly_Ins& w = ouvreFenetre();
    dialogs.Clear();
    choisit("DUPONT Jean");
    EXPECT_TRUE(boites().contains("ANOMALIE, il existe des races inconnu dans cette inscription"));
    EXPECT_EQ(w.Grid->Modele()->CelluleEn(1, 0).fond, QColor(255, 0, 0));
    EXPECT_EQ(w.Grid->Modele()->CelluleEn(1, 3).encre, QColor(255, 255, 255));
    EXPECT_FALSE(w.Grid->Modele()->CelluleEn(2, 0).fond.isValid());
    EXPECT_TRUE(w.Grid->TextMatrix(1, Voly_Ins::ColAnimal).endsWith(" -/- ERREUR"));
    for (QWidget* c : std::initializer_list<QWidget*>{w.CmdValide, w.CmdNew, w.CmdCopie, w.CmdEle,
                                                      w.CmdMemoEleveur, w.CmdDelete, w.Grid})
        EXPECT_FALSE(c->isEnabled()) << c->objectName().toStdString();
    // The next breeder's registration is shown with every command usable again.
    w.CodeEleCourant = 2;
    w.EleveurMembre = false;
    w.Charge_Inscription1();
    w.Charge_Inscription2();
    for (QWidget* c : std::initializer_list<QWidget*>{w.CmdValide, w.CmdNew, w.CmdCopie, w.CmdEle,
                                                      w.CmdMemoEleveur, w.CmdDelete, w.Grid})
        EXPECT_TRUE(c->isEnabled()) << c->objectName().toStdString();
    EXPECT_EQ(w.LblPrD->text(), "2,50"); // not a member: the full price
}

TEST_F(Fenetre, TheLineEditorChecksWritesAndMovesTheCounters) {
    Voly_Ins& w = ouvreFenetre();
    choisit("DUPONT Jean");
    EXPECT_EQ(w.LblTitre->text(), "Création");
    EXPECT_EQ(w.LblPrD->text(), "0,00");
    // A refused line changes nothing and keeps the editor open.
    w.MnuGriAdd_Click();
    const int pending = lignesTravail();
    dialogs.Clear();
    w.CmdValide2_Click();
    EXPECT_EQ(boites(), QStringList({"Choisissez une race"}));
    EXPECT_TRUE(w.Frame3->isVisible());
    EXPECT_EQ(w.NbrLigne, 0);
    w.CmdAnn2_Click();
    EXPECT_EQ(lignesTravail(), pending - 1); // the pending row of the cancelled line is gone
    // A free line, then a paying line of the other cage type (code 3, after the gap).
    ajoute("110101", 0, true);
    ajoute("210101", 1);
    EXPECT_FALSE(w.Frame3->isVisible());
    ASSERT_EQ(w.NbrLigne, 2);
    EXPECT_TRUE(w.FicheModifiee);
    EXPECT_EQ(w.Grid->TextMatrix(2, Voly_Ins::ColTypeNom), "Double");
    EXPECT_EQ(w.Grid->TextMatrix(2, Voly_Ins::ColTypeSlot), "2");
    EXPECT_EQ(w.Grid->TextMatrix(2, Voly_Ins::ColAnimal), "210101-Lapin");
    EXPECT_EQ(w.Grid->TextMatrix(2, Voly_Ins::ColTaille), "A");
    const std::vector<LigneTravail> l = LitLignes(ModVOLYRA::DbTravail, 1);
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[1].type, "3");
    EXPECT_EQ(l[1].champion.toInt(), 7);
    EXPECT_EQ(w.Comptes[0], (Compte{0, 1, 0}));
    EXPECT_EQ(w.Comptes[1], (Compte{1, 0, 0}));
    EXPECT_EQ(w.LblPrD->text(), "4,00");
    EXPECT_EQ(w.LblNbCage->text(), "2");
    // The free line becomes paying: its count leaves NbrG for NbrR (member, reduced category).
    w.Grid->SetRow(1);
    w.Grid_DblClick();
    EXPECT_EQ(w.Frame3->title(), "Modification");
    EXPECT_TRUE(w.OptGrt[1]->isChecked());
    w.OptGrt[0]->setChecked(true);
    w.CmdValide2_Click();
    EXPECT_EQ(w.Comptes[0], (Compte{0, 0, 1}));
    EXPECT_EQ(w.Grid->TextMatrix(1, Voly_Ins::ColGratuit), "Non");
    EXPECT_FALSE(LitLignes(ModVOLYRA::DbTravail, 1)[0].gratuit);
    EXPECT_EQ(w.LblPrD->text(), "6,12"); // 4 + 2,125 for a member: 612,5 cents go to the even 612
}

// With "Retour aprés Validation" at Non a saved line leaves the editor open on the next line's
// work row, which Annuler takes away; Enter on the grid opens a line as a double-click does.
TEST_F(Fenetre, AddingWithoutReturnKeepsTheEditorOpenForTheNextLine) {
    Voly_Ins& w = ouvreFenetre();
    choisit("DUPONT Jean");
    w.MnuGriAdd_Click();
    EXPECT_EQ(w.Frame3->title(), "Ajout");
    w.OptLier[0]->setChecked(true);
    w.TxtCode->setText("110101");
    w.CmbTaille->setCurrentIndex(0);
    w.CmbType->setCurrentIndex(0);
    w.CmdValide2_Click();
    EXPECT_TRUE(w.Frame3->isVisible());
    EXPECT_FALSE(w.Frame1->isEnabled());
    EXPECT_EQ(w.NbrLigne, 1);
    EXPECT_EQ(lignesTravail(), 2);
    w.CmdAnn2_Click();
    EXPECT_FALSE(w.Frame3->isVisible());
    EXPECT_TRUE(w.Frame1->isEnabled());
    EXPECT_EQ(lignesTravail(), 1);
    w.Grid->SetRow(1);
    emit w.Grid->KeyDown(13, 0);
    EXPECT_TRUE(w.Frame3->isVisible());
    EXPECT_EQ(w.Frame3->title(), "Modification");
    EXPECT_EQ(w.TxtCode->text(), "110101");
    w.CmdAnn2_Click();
    EXPECT_EQ(lignesTravail(), 1);
}

// The amount due stored is the rules' own from the lines written: counters and amount of the window
// gone wrong change nothing of it.
TEST_F(Fenetre, TheStoredFeeComesFromTheLinesSavedNotFromTheWindowsCounters) {
    Voly_Ins& w = ouvreFenetre();
    choisit("DUPONT Jean");
    ajoute("110101", 0);       // reduced for a member: 2,125
    ajoute("210101", 1);       // paying: 4
    ajoute("110102", 0, true); // free
    EXPECT_EQ(w.LblPrD->text(), "6,12");
    for (Compte& c : w.Comptes) c = Compte{5, 0, 0};
    w.PrixDu = dao::Currency::fromInt(99);
    ASSERT_TRUE(w.CmdValide_Click());
    EXPECT_EQ(valeur("SELECT PrD FROM InsEnt WHERE CodeEle = 1").value<dao::Currency>(),
              dao::Currency::fromDouble(6.12));
}

TEST_F(Fenetre, CopyDeleteDefaultsAndRings) {
    inscription(1);
    const int c1 = cage(1, 1, "110101");
    bague(c1, "FR-1");
    Voly_Ins& w = ouvreFenetre();
    choisit("DUPONT Jean");
    // The copy is a new line with a new cage identity, so without the rings of its source.
    w.Grid->SetRow(1);
    w.CmdCopie_Click();
    EXPECT_EQ(w.Frame3->title(), "Copie");
    EXPECT_EQ(w.TxtCode->text(), "110101");
    w.CmdValide2_Click();
    ASSERT_EQ(w.NbrLigne, 2);
    const std::vector<LigneTravail> l = LitLignes(ModVOLYRA::DbTravail, 1);
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[1].cageID.toInt(), 1000001);
    EXPECT_EQ(travail("SELECT COUNT(*) FROM Bague WHERE CageID = ?", {l[1].cageID}).toInt(), 0);
    EXPECT_EQ(travail("SELECT COUNT(*) FROM Bague WHERE CageID = ?", {c1}).toInt(), 1);
    EXPECT_EQ(w.Comptes[0].reduites, 2);
    // Deleting the first line takes its work row and rings with it.
    w.Grid->SetRow(1);
    w.MnuGriDel_Click();
    EXPECT_EQ(w.NbrLigne, 1);
    EXPECT_EQ(w.Comptes[0].reduites, 1);
    EXPECT_EQ(lignesTravail(), 1);
    EXPECT_EQ(travail("SELECT COUNT(*) FROM Bague").toInt(), 0);
    EXPECT_EQ(w.Grid->Row(), 1);
    // The defaults kept by "par Defaut" start the next new line.
    w.MnuGriAdd_Click();
    EXPECT_TRUE(w.OptJeune[1]->isChecked());
    EXPECT_TRUE(w.OptGrt[0]->isChecked());
    w.OptGrt[1]->setChecked(true);
    w.OptGPE[1]->setChecked(true);
    w.OptJeune[0]->setChecked(true);
    dialogs.Answer(ui::vbYes);
    w.CmdDefaut_Click();
    w.CmdAnn2_Click();
    w.MnuGriAdd_Click();
    EXPECT_TRUE(w.OptGrt[1]->isChecked());
    EXPECT_TRUE(w.OptGPE[1]->isChecked());
    EXPECT_TRUE(w.OptJeune[0]->isChecked());
    // Rings of the line being added, through the races subsystem's ring window.
    long cageRing = 0;
    ModVOLYRA::Liens().BaguesInscription = [&](QWidget*, long id, const QString&, int, int, int) {
        cageRing = id;
    };
    w.CmdBague_Click();
    EXPECT_EQ(cageRing, 1000003);
    EXPECT_TRUE(ModVOLYRA::SaisieInscription);
    w.CmdAnn2_Click();
}

TEST_F(Fenetre, LinksGoThroughTheSeamsAndSayWhenAWindowIsMissing) {
    Voly_Ins& w = ouvreFenetre();
    choisit("DUPONT Jean");
    dialogs.Clear();
    w.CmdEle_Click();
    w.CmdMemoEleveur_Click();
    w.CmdAnimaux_Click();
    w.MnuGriAdd_Click();
    w.CmdRecherche_Click();
    EXPECT_EQ(boites(), QStringList({"La fenêtre Maintenance Eleveurs n'est pas disponible",
                                     "La fenêtre Mémo Eleveur Inscrit n'est pas disponible",
                                     "La fenêtre Maintenance Animaux n'est pas disponible",
                                     "La fenêtre Recherche Animaux n'est pas disponible"}));
    long fiche = -1;
    int memo = 0, races = 0;
    QString rendu = "110102";
    ModVOLYRA::Liens().FicheEleveur = [&](QWidget*, long code) { fiche = code; };
    ModVOLYRA::Liens().MemoInscription = [&](QWidget*) { ++memo; };
    ModVOLYRA::Liens().FichierRaces = [&](QWidget*) { ++races; };
    ModVOLYRA::Liens().RechercheRace = [&](QWidget*) { return rendu; };
    w.CmdAnn2_Click();
    w.CmdEle_Click();
    w.CmdMemoEleveur_Click();
    ModVOLYRA::AnimauxDepuisMenu = true;
    w.CmdAnimaux_Click();
    EXPECT_EQ(fiche, 1);
    EXPECT_EQ(memo, 1);
    EXPECT_EQ(races, 1);
    EXPECT_FALSE(ModVOLYRA::AnimauxDepuisMenu);
    // The search's code is the dialog's result: the race is taken into the line.
    w.MnuGriAdd_Click();
    w.CmdRecherche_Click();
    EXPECT_EQ(w.TxtCode->text(), "110102");
    EXPECT_EQ(w.LblNom->text(), "Coq\r\nNain");
    EXPECT_EQ(w.LblRace->text(), "Volailles/Grandes races");
    rendu = "";
    w.TxtCode->setText("210101");
    w.CmdRecherche_Click(); // closed without a choice: nothing changes
    EXPECT_EQ(w.TxtCode->text(), "210101");
}

TEST_F(Fenetre, ARegistrationLeftByAKilledProgramComesBackAtTheNextStart) {
    inscription(1);
    cage(1, 1, "110101");
    ModVOLYRA::EtatInitial();
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The other program: loads the registration, adds a line and dies without closing anything.
        try {
            dao::Database show = dao::DBEngine::OpenDatabase(path);
            if (!ModVOLYRA::OuvreFichierTravail()) _exit(2);
            Parametres p;
            LitParametres(show, p);
            ChargeInscription(show, ModVOLYRA::DbTravail, 1, p.tarif);
            const int32_t id = AjouteLigne(ModVOLYRA::DbTravail, 1, 0);
            ValeursLigne v;
            v.codeAni = "210101";
            v.type = "3";
            v.nomAni1 = "Lapin";
            EcritLigne(ModVOLYRA::DbTravail, 1, id, v);
        } catch (...) {
            _exit(3);
        }
        kill(getpid(), SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << WEXITSTATUS(status);
    ouvre(path);
    Voly_Ins& w = ouvreFenetre();
    EXPECT_TRUE(w.Frame1->isVisible());
    EXPECT_EQ(w.CodeEleCourant, 1);
    EXPECT_EQ(w.NbrLigne, 2);
    EXPECT_EQ(w.Grid->TextMatrix(2, Voly_Ins::ColAnimal), "210101-Lapin");
    EXPECT_EQ(w.Comptes[1].payantes, 1);
    // Closing empties the work tables.
    w.close();
    EXPECT_EQ(travail("SELECT COUNT(*) FROM Entete").toInt(), 0);
}

TEST_F(Fenetre, ValiderWritesTheRegistrationAndAnnulerAsksBeforeLosingChanges) {
    inscription(1);
    cage(1, 1, "110101");
    Voly_Ins& w = ouvreFenetre();
    choisit("DUPONT Jean");
    ajoute("210101", 1);
    EXPECT_TRUE(w.FicheModifiee);
    // A refused check changes nothing: the registration stays on screen, still to be saved.
    w.CmbGrp->setCurrentText("PERSONNE");
    EXPECT_FALSE(w.CmdValide_Click());
    EXPECT_EQ(boites().back(), "Eleveur Groupage non Trouvé");
    EXPECT_TRUE(w.FicheModifiee);
    EXPECT_TRUE(w.Frame1->isVisible());
    EXPECT_EQ(lignesTravail(), 2);
    // Annuler, answered Yes: nothing happens; answered No: the changes are lost, the show untouched.
    dialogs.Answer(ui::vbYes);
    w.CmdAnn_Click();
    EXPECT_TRUE(w.Frame1->isVisible());
    EXPECT_TRUE(w.FicheModifiee);
    dialogs.Answer(ui::vbNo);
    w.CmdAnn_Click();
    EXPECT_FALSE(w.Frame1->isVisible());
    EXPECT_TRUE(w.CmbEle->isVisible());
    EXPECT_TRUE(w.FrameCharge->isEnabled());
    EXPECT_EQ(lignesTravail(), 0);
    EXPECT_EQ(compte("InsDet", "CodeEle = 1"), 1);
    // Valider: the line is written, the window is back to the breeder choice.
    choisit("DUPONT Jean");
    ajoute("210101", 1);
    w.CmbGrp->setCurrentText("");
    w.TxtDon->clear();
    EXPECT_TRUE(w.CmdValide_Click());
    EXPECT_FALSE(w.FicheModifiee);
    EXPECT_FALSE(w.Frame1->isVisible());
    EXPECT_EQ(lignesTravail(), 0);
    EXPECT_EQ(compte("InsDet", "CodeEle = 1"), 2);
    EXPECT_EQ(valeur("SELECT CodeAni FROM InsDet WHERE CodeEle = 1 AND Seq = 2").toString(), "210101");
    EXPECT_EQ(valeur("SELECT Don FROM InsEnt WHERE CodeEle = 1").value<dao::Currency>(), dao::Currency());
    EXPECT_EQ(w.TxtDon->text(), "0");
    EXPECT_TRUE(valeur("SELECT Prt FROM Eleveur WHERE CodeEle = 1").toBool());
    EXPECT_TRUE(log().contains("Fin sauvegarde inscription DUPONT Jean"));
}

TEST_F(Fenetre, ClosingWithASaveRefusedKeepsTheEditForTheNextOpening) {
    inscription(1);
    cage(1, 1, "110101");
    Voly_Ins& w = ouvreFenetre();
    choisit("DUPONT Jean");
    ajoute("210101", 1);
    w.CmbGrp->setCurrentText("PERSONNE");
    dialogs.Answer(ui::vbYes);
    w.close();
    EXPECT_TRUE(boites().contains("Eleveur Groupage non Trouvé"));
    EXPECT_EQ(compte("InsDet", "CodeEle = 1"), 1);
    EXPECT_EQ(lignesTravail(), 2);
    Voly_Ins& w2 = ouvreFenetre();
    EXPECT_EQ(w2.CodeEleCourant, 1);
    EXPECT_EQ(w2.NbrLigne, 2);
    EXPECT_EQ(w2.Grid->TextMatrix(2, Voly_Ins::ColAnimal), "210101-Lapin");
}

// A new registration whose save is refused at closing comes back whole at the next opening: still
// a creation, with its lines, counters and the header as typed; its save then stores all of it.
TEST_F(Fenetre, ANewRegistrationRefusedAtClosingComesBackWhole) {
    Voly_Ins& w = ouvreFenetre();
    choisit("MARTIN Paul");
    ASSERT_EQ(w.LblTitre->text(), "Création");
    ajoute("110101", 0, true);
    ajoute("210101", 1);
    w.TxtPrP->setText("12,5");
    w.TxtDon->setText("3");
    w.TxtTxt->setText("à reprendre");
    w.CmbGrp->setCurrentText("PERSONNE");
    dialogs.Answer(ui::vbYes);
    w.close();
    EXPECT_TRUE(boites().contains("Eleveur Groupage non Trouvé"));
    EXPECT_EQ(compte("InsEnt", "CodeEle = 2"), 0);

    Voly_Ins& w2 = ouvreFenetre();
    EXPECT_EQ(w2.CodeEleCourant, 2);
    EXPECT_EQ(w2.LblTitre->text(), "Création");
    EXPECT_FALSE(w2.CmdDelete->isEnabled());
    ASSERT_EQ(w2.NbrLigne, 2);
    EXPECT_EQ(w2.Grid->TextMatrix(1, Voly_Ins::ColAnimal), "110101-Coq -/- Gaulois");
    EXPECT_EQ(w2.Grid->TextMatrix(2, Voly_Ins::ColAnimal), "210101-Lapin");
    EXPECT_EQ(w2.Comptes[0].gratuites, 1);
    EXPECT_EQ(w2.Comptes[1].payantes, 1);
    EXPECT_EQ(w2.TxtPrP->text(), "12,5");
    EXPECT_EQ(w2.TxtDon->text(), "3");
    EXPECT_EQ(w2.TxtTxt->text(), "à reprendre");

    w2.CmbGrp->setCurrentText("");
    ASSERT_TRUE(w2.CmdValide_Click());
    EXPECT_EQ(compte("InsDet", "CodeEle = 2"), 2);
    EXPECT_EQ(valeur("SELECT Prp FROM InsEnt WHERE CodeEle = 2").value<dao::Currency>(),
              dao::Currency::fromDouble(12.5));
    EXPECT_EQ(valeur("SELECT Txt FROM InsEnt WHERE CodeEle = 2").toString(), "à reprendre");
}

TEST_F(Fenetre, ARegistrationBroughtBackIsAskedForAgainAtClosing) {
    Voly_Ins& w = ouvreFenetre();
    choisit("MARTIN Paul");
    ajoute("110101", 0, true);
    w.CmbGrp->setCurrentText("PERSONNE");
    dialogs.Answer(ui::vbYes);
    w.close();
    ASSERT_EQ(compte("InsEnt", "CodeEle = 2"), 0);

    // Brought back and closed untouched: still saved nowhere, so the window asks first. Yes runs
    // the save, refused again (unknown group leader), and the lines stay; No empties them.
    for (const int reponse : {ui::vbYes, ui::vbNo}) {
        Voly_Ins& w2 = ouvreFenetre();
        ASSERT_EQ(w2.NbrLigne, 1) << reponse;
        w2.CmbGrp->setCurrentText("PERSONNE");
        const qsizetype avant = boites().size();
        dialogs.Answer(reponse);
        w2.close();
        EXPECT_EQ(boites().mid(avant).count("Cette fiche n'est pas sauvegardée\r\nVoulez-vous le Faire ?"), 1)
            << reponse;
        EXPECT_EQ(compte("InsEnt", "CodeEle = 2"), 0);
    }
    EXPECT_EQ(lignesTravail(), 0);
    EXPECT_EQ(ouvreFenetre().NbrLigne, 0);
}

TEST_F(Fenetre, SupprimerAsksTwiceOnceNumberedThenTheDateOfTheLastParticipation) {
    sql("INSERT INTO Tables (Pos, Arg, Txt, Nbr) VALUES ('N°', 'CAGE', 'Cage', 250)");
    const struct Cas {
        const char* nom;
        std::vector<int> reponses;   // the two questions
        std::optional<QString> date; // the date box's answer, none when cancelled
        bool supprimee;
        QDate derPrt;
    } cas[] = {
        {"refused at the first question", {ui::vbNo}, {}, false, {}},
        {"refused at the numbering warning", {ui::vbYes, ui::vbNo}, {}, false, {}},
        {"proposed date kept", {ui::vbYes, ui::vbYes}, QString("01/01/1990"), true, QDate(1990, 1, 1)},
        {"date box cancelled", {ui::vbYes, ui::vbYes}, {}, true, QDate(1901, 1, 1)},
    };
    for (const Cas& k : cas) {
        sql("DELETE FROM InsEnt");
        sql("DELETE FROM InsDet");
        inscription(1);
        bague(cage(1, 1, "110101", "1", false, 0, 7), "R1");
        sql("UPDATE Eleveur SET Prt = -1 WHERE CodeEle = 1");
        Voly_Ins& w = ouvreFenetre();
        choisit("DUPONT Jean");
        ASSERT_TRUE(w.CmdDelete->isEnabled()) << k.nom;
        dialogs.Clear();
        for (int r : k.reponses) dialogs.Answer(r);
        if (k.supprimee) {
            if (k.date)
                dialogs.AnswerText(*k.date);
            else
                dialogs.Cancel();
        }
        w.CmdDelete_Click();
        EXPECT_EQ(dialogs.Unanswered(), 0) << k.nom;
        EXPECT_EQ(compte("InsDet", "CodeEle = 1"), k.supprimee ? 0 : 1) << k.nom;
        EXPECT_EQ(compte("InsEnt", "CodeEle = 1"), k.supprimee ? 0 : 1) << k.nom;
        EXPECT_EQ(compte("Bague"), k.supprimee ? 0 : 1) << k.nom;
        EXPECT_EQ(w.Frame1->isVisible(), !k.supprimee) << k.nom;
        EXPECT_EQ(valeur("SELECT Prt FROM Eleveur WHERE CodeEle = 1").toBool(), !k.supprimee) << k.nom;
        if (k.supprimee) {
            EXPECT_EQ(valeur("SELECT DerPrt FROM Eleveur WHERE CodeEle = 1").toDate(), k.derPrt) << k.nom;
            EXPECT_EQ(dialogs.Asked().back().title, "Supression Inscription");
            EXPECT_EQ(dialogs.Asked().back().defaultText, "01/01/1990");
        }
        EXPECT_EQ(valeur("SELECT Nbr FROM Tables WHERE Pos = 'N°' AND Arg = 'CAGE'").toInt(), 250);
        dialogs.Clear();
        dialogs.Answer(ui::vbNo);
        f.reset();
        ModVOLYRA::DbTravail.Execute("DELETE FROM Entete");
    }
}

// The window shows its captions whole on screen at each step: the breeder choice, the
// registration on each page of its tabs, and the line editor. The breeder's name is data.
// The window stays open between two openings from the menu: at the breeder choice the second
// reads the sizes and the registered breeders again; a registration being edited keeps its lists.
TEST_F(Fenetre, ASecondOpeningReadsTheSizesAndTheRegisteredBreedersAgain) {
    VolyraRegistrations::EnregistreFenetres(VolyraMain::EnregistreFenetre);
    VolyraMain::Ouvre("MnuMaiIns", nullptr);
    auto* w = qobject_cast<Voly_Ins*>(VolyraMain::Instance("Voly_Ins"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(testkit::Textes(*w->CmbTaille), (QStringList{"A - Petite", "B - Grande"}));
    EXPECT_EQ(w->CmbEle->count(), 0);
    sql("INSERT INTO Tables (Pos, Arg, Txt, \"ON\") VALUES ('TC', 'C', 'Moyenne', 0)");
    sql("UPDATE Eleveur SET Prt = -1 WHERE CodeEle = 2");
    inscription(2);
    VolyraMain::Ouvre("MnuMaiIns", nullptr);
    EXPECT_EQ(VolyraMain::Instance("Voly_Ins"), w);
    EXPECT_EQ(testkit::Textes(*w->CmbTaille), (QStringList{"A - Petite", "B - Grande", "C - Moyenne"}));
    EXPECT_EQ(testkit::Textes(*w->CmbEle), QStringList{"MARTIN Paul"});

    w->CmbEle->setCurrentText("MARTIN Paul");
    w->CmbEle_Click();
    ASSERT_TRUE(w->Frame1->isVisibleTo(w));
    sql("INSERT INTO Tables (Pos, Arg, Txt, \"ON\") VALUES ('TC', 'D', 'Volière', 0)");
    VolyraMain::Ouvre("MnuMaiIns", nullptr);
    EXPECT_TRUE(w->Frame1->isVisibleTo(w));
    EXPECT_EQ(w->CmbTaille->count(), 3);
    EXPECT_EQ(w->CodeEleCourant, 2);
    delete w;
    VolyraMain::EnregistreFenetre("Voly_Ins", {});
}

// The grids' headers are their column tables, in each layout of the cage grid.
TEST_F(Fenetre, EachGridsHeaderIsItsColumnTable) {
    inscription(1);
    cage(1, 1, "110101");
    const auto enTete = [](const ui::GrilleFlex& g, std::span<const ui::Colonne> t) {
        ASSERT_EQ(g.Cols(), static_cast<int>(t.size()));
        for (int c = 0; c < g.Cols(); ++c) EXPECT_EQ(g.TextMatrix(0, c), t[static_cast<size_t>(c)].Legende());
    };
    Voly_Ins& w = ouvreFenetre();
    enTete(*w.GridType, Voly_Ins::ColonnesType);
    choisit("DUPONT Jean");
    enTete(*w.Grid, Voly_Ins::Colonnes);
    EXPECT_EQ(w.Grid->ColAlignment(Voly_Ins::ColAnimal), ui::flexAlignLeftCenter);
    w.CmdAnn_Click();
    sql("INSERT INTO Tables (Pos, Arg, Txt, Nbr) VALUES ('N°', 'CAGE', 'Cage', 250)");
    choisit("DUPONT Jean");
    enTete(*w.Grid, Voly_Ins::ColonnesNumerotees);
    EXPECT_EQ(w.Grid->TextMatrix(0, Voly_Ins::ColNCage), QString::fromUtf8("N° Cage"));
    EXPECT_EQ(w.Grid->ColAlignment(Voly_Ins::ColNCage), ui::flexAlignRightCenter);
}

TEST_F(Fenetre, ShowsItsCaptionsWholeAtEachStep) {
    inscription(1);
    cage(1, 1, "110101");
    Voly_Ins& w = ouvreFenetre();
    const QList<const QWidget*> donnees = {w.LblEleveur};
    EXPECT_EQ(ui::test::LegendesCoupees(&w, donnees), QStringList()) << "choice";
    choisit("DUPONT Jean");
    ASSERT_TRUE(w.Frame1->isVisible());
    for (int page = 0; page < w.Tab1->count(); ++page) {
        w.Tab1->setCurrentIndex(page);
        EXPECT_EQ(ui::test::LegendesCoupees(&w, donnees), QStringList()) << "page " << page;
    }
    w.MnuGriAdd_Click();
    ASSERT_TRUE(w.Frame3->isVisible());
    EXPECT_EQ(ui::test::LegendesCoupees(&w, donnees), QStringList()) << "line editor";
}

// The window's ground is green wherever no control covers it, the breeder in white on it and the
// title in its purple, as painted on the screen.
TEST_F(Fenetre, PaintsItsGroundAndItsLabelsInTheirColours) {
    inscription(1);
    cage(1, 1, "110101");
    Voly_Ins& w = ouvreFenetre();
    choisit("DUPONT Jean");
    ASSERT_TRUE(w.Frame1->isVisible());
    const QImage fenetre = w.grab().toImage();
    // A point of the client area that no shown control covers.
    QPoint libre(-1, -1);
    for (int y = 2; y < w.Client->height() && libre.x() < 0; y += 7)
        for (int x = 2; x < w.Client->width() && libre.x() < 0; x += 7) {
            const QWidget* dessus = w.Client->childAt(x, y);
            if (!dessus) libre = w.Client->mapTo(&w, QPoint(x, y));
        }
    ASSERT_GE(libre.x(), 0);
    EXPECT_EQ(fenetre.pixelColor(libre), QColor(0x00, 0x80, 0x00));
    const auto porte = [](QWidget* l, const QColor& c) {
        const QImage image = l->grab().toImage();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y) == c) return true;
        return false;
    };
    EXPECT_TRUE(porte(w.LblEleveur, Qt::white));
    EXPECT_TRUE(porte(w.LblTitre, QColor(0xC0, 0x00, 0xC0)));
}

// Once cages are numbered the grid's headings stay whole, the number column among them, and each
// column keeps the alignment of the design (race names to the left, amounts and numbers to the
// right).
TEST_F(Fenetre, ShowsItsGridWholeAndAlignedOnceCagesAreNumbered) {
    inscription(1);
    cage(1, 1, "110101");
    sql("INSERT INTO Tables (Pos, Arg, Txt, Nbr) VALUES ('N°', 'CAGE', 'Cage', 250)");
    Voly_Ins& w = ouvreFenetre();
    choisit("DUPONT Jean");
    ASSERT_TRUE(w.CagesNumerotees);
    EXPECT_EQ(ui::test::LegendesCoupees(&w, {w.LblEleveur}), QStringList());
    const struct {
        int colonne;
        Qt::Alignment attendu;
    } colonnes[] = {{Voly_Ins::ColAnimal, Qt::AlignLeft},
                    {Voly_Ins::ColPrix, Qt::AlignRight},
                    {Voly_Ins::ColTaille, Qt::AlignLeft},
                    {Voly_Ins::ColNCage, Qt::AlignRight}};
    for (const auto& c : colonnes) {
        const QModelIndex i = w.Grid->model()->index(1, c.colonne);
        const auto a = Qt::Alignment(w.Grid->model()->data(i, Qt::TextAlignmentRole).toInt());
        EXPECT_EQ(a & Qt::AlignHorizontal_Mask, c.attendu) << c.colonne;
    }
}

} // namespace
