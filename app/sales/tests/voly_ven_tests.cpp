// The window Voly_Ven offscreen: a whole sale through the wizard (buyer, payment, cage, annex,
// invoice printed and closed), the questions it asks, the cage lock seen from the desk (held at
// another station, left behind by this one), closing in the middle of an invoice, a second
// opening, and every tab and step showing its captions whole.
#include "app/awards/saisie.h"
#include "app/sales/annulation.h"
#include "app/sales/tests/fixture.h"
#include "app/sales/verrou.h"
#include "app/sales/voly_ven.h"
#include "app/tables/annexes.h"
#include "core/common/globals.h"
#include "platform/shell/shell.h"
#include "platform/ui/barreetat.h"
#include "platform/ui/forme.h"
#include "platform/ui/tests/attente.h"
#include "platform/ui/tests/legendes.h"
#include "platform/ui/tests/touches.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QStyle>
#include <QSysInfo>
#include <QTabWidget>
#include <QTreeWidget>

#include <functional>

namespace {

using namespace VolyraSales;

class Fenetre : public FenetreVenteTest {
protected:
    // Step 0 to 3 for a known buyer with no invoice yet.
    void jusquAuxCages(const QString& acheteur = "ACHETEUR Marc") {
        w->CmbAch->setEditText(acheteur);
        w->CmbAch_Click();
        ASSERT_EQ(w->Etape, Voly_Ven::Adresse) << statut().toStdString();
        w->CmdValide_Click();
        ASSERT_EQ(w->Etape, Voly_Ven::Paiement) << statut().toStdString();
        w->CmdFacOK_Click();
        ASSERT_EQ(w->Etape, Voly_Ven::VenteCages);
    }
    void montreCage(int n) {
        w->TxtCage->setText(QString::number(n));
        w->TxtCage_DblClick();
    }
};

TEST_F(Fenetre, AWholeSaleThroughTheWizard) {
    sql("UPDATE TypeCage SET Nom = 'Individuelle' WHERE Type = '1'");
    EXPECT_EQ(w->windowTitle(), "Ventes Cages");
    EXPECT_EQ(w->ModePaiement, "E"); // "Espèce" by default, its option chosen once its step is made
    jusquAuxCages();
    EXPECT_TRUE(w->OptPai[1]->isChecked());
    EXPECT_EQ(w->FrameVenteCage->title(), "Acheteur ACHETEUR Marc");
    EXPECT_EQ(ini("Cheque_ou_Espece"), "E");
    montreCage(1);
    ASSERT_TRUE(w->FrameVenteCage2->isVisible()) << statut().toStdString();
    EXPECT_EQ(w->FrameVenteCage2->title(), "Cage N° 1");
    EXPECT_EQ(w->LblAni->text(), "Animal Coq Gaulois");
    EXPECT_EQ(w->LstVVenteCage->topLevelItemCount(), 2);
    EXPECT_FALSE(w->CmdSuite->isEnabled());
    w->TxtPrV->setText("30");
    w->CmdOK_Click();
    EXPECT_EQ(compte("Ventes", "NFacture = 42 AND Pve = 36"), 1);
    EXPECT_EQ(w->NFactureEnCours, 42);
    EXPECT_FALSE(w->CmdFermer->isEnabled());
    EXPECT_TRUE(w->CmbEmb->isVisible());
    EXPECT_FALSE(w->FrameVenteCage2->isVisible());
    // An annex of three cartons.
    w->CmbEmb->setCurrentIndex(w->CmbEmb->findData(1));
    w->CmbEmb_Click();
    ASSERT_TRUE(w->FrameEmballage->isVisible());
    // Nothing to pay: said in the status bar, without a box, and the annex stays open.
    const size_t questions = dialogs.Asked().size();
    w->TxtEmbNbr->setText("0");
    w->CmdEmbOk_Click();
    EXPECT_EQ(statut(), "Prix à Zéros");
    EXPECT_EQ(dialogs.Asked().size(), questions);
    EXPECT_EQ(compte("VenteEmballage", "NFacture = 42"), 0);
    w->TxtEmbNbr->setText("3");
    w->CmdEmbOk_Click();
    EXPECT_EQ(compte("VenteEmballage", "NFacture = 42 AND NbrEmb = 3 AND Valeur = 7.5"), 1);
    EXPECT_FALSE(w->FrameEmballage->isVisible());
    w->CmdSuite_Click();
    ASSERT_EQ(w->Etape, Voly_Ven::FactureFin);
    const auto lignes = testkit::Lignes(*w->GridFact);
    ASSERT_EQ(lignes.size(), 3u);
    EXPECT_EQ(lignes[0][Voly_Ven::FacType], "Cage");
    EXPECT_EQ(lignes[1][Voly_Ven::FacType], "Annexe");
    EXPECT_EQ(lignes[2][Voly_Ven::FacType], "Total Facture");
    EXPECT_EQ(lignes[2][Voly_Ven::FacMontant], TexteMonnaie(dao::Currency::fromDouble(43.5)));
    EXPECT_EQ(ui::Legendes(ColonnesFacture), QStringList({"Type", "N°\nNbr", "Nom", "Euros", "T.Cage"}));
    // The cage type's name shows whole in its cell, as the grid's view draws it (not "Individu…").
    EXPECT_EQ(lignes[0][Voly_Ven::FacTypeCage], "Individuelle");
    {
        const QModelIndex cellule = w->GridFact->Modele()->index(1, Voly_Ven::FacTypeCage);
        const int marge = 2 * (w->GridFact->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1);
        const int place = w->GridFact->visualRect(cellule).width() - marge;
        EXPECT_LE(w->GridFact->fontMetrics().horizontalAdvance("Individuelle"), place);
        EXPECT_EQ(ui::test::GrillesCoupees(w.get(), {}), QStringList{});
    }
    // Two copies, after the printer dialog; the invoice is closed and the desk back at step 0.
    w->TxtNbr->setText("2");
    dialogs.AnswerPrinter({});
    w->CmdPrintFin_Click();
    ASSERT_EQ(enregistreur().Jobs().size(), 2u);
    EXPECT_EQ(enregistreur().Last().setup.title, "Facture 42");
    EXPECT_TRUE(enregistreur().Last().Texts().contains("M. ACHETEUR Marc"));
    EXPECT_EQ(w->Etape, Voly_Ven::ChoixAcheteur);
    EXPECT_TRUE(w->CmdFermer->isEnabled());
    EXPECT_EQ(w->NFactureEnCours, 0);
    EXPECT_TRUE(valeur("SELECT Achat FROM Eleveur WHERE CodeEle = 10").toBool());
    EXPECT_EQ(w->CmbFact[0]->count(), 1);
    EXPECT_EQ(w->CmbFact[0]->itemText(0), "42 - ACHETEUR Marc");
}

TEST_F(Fenetre, QuestionsAndRefusalsAtTheDesk) {
    // Another step's tab asks first; Yes goes back to the step.
    dialogs.Answer(ui::vbYes);
    w->Tab2->setCurrentIndex(Voly_Ven::Paiement);
    EXPECT_EQ(boites().last(), "Onglet non actif\r\nVoulez vous retourner sur l'onglet actif");
    EXPECT_EQ(w->Tab2->currentIndex(), Voly_Ven::ChoixAcheteur);
    w->CmbAch->setEditText("PERSONNE");
    w->CmbAch_Click();
    EXPECT_EQ(statut(), "Acheteur n'existe pas");
    jusquAuxCages();
    for (const auto& [cage, raison] :
         {std::pair{99, "N° de Cage non Trouvé"}, std::pair{5, "InsEnt non trouvé erreur Interne"}}) {
        montreCage(cage);
        EXPECT_EQ(statut(), QString::fromUtf8(raison));
        EXPECT_FALSE(w->FrameVenteCage2->isVisible());
    }
    // A several-sales cage with none of its rings ticked is refused by "&OK".
    montreCage(4);
    ASSERT_TRUE(w->FrameVenteCage2->isVisible());
    w->CmdOK_Click();
    EXPECT_EQ(boites().last(), "Cochez une et une seule cage à la fois");
    EXPECT_EQ(compte("Ventes"), 0);
    w->LstVVenteCage->topLevelItem(1)->setCheckState(0, Qt::Checked);
    w->CmdOK_Click();
    EXPECT_EQ(valeur("SELECT BagueID FROM Ventes").toInt(), bague4b);
    // The buyer of a sale cannot be deleted: the next opening of his record refuses it.
    w->CmdSuite_Click();
    w->CmdFin_Click();
    dialogs.Answer(ui::vbNo);
    w->CmbAch->setEditText("ACHETEUR Marc");
    w->CmbAch_Click();
    EXPECT_EQ(boites().last(), "Attention cet acheteur à déja une facture, ajouter une nouvelle vente");
    EXPECT_FALSE(w->CmdDel->isEnabled());
    // Yes instead: his invoice is found in the list by its number and shown.
    w->CmdAchAnn_Click();
    dialogs.Answer(ui::vbYes);
    w->CmbAch->setEditText("ACHETEUR Marc");
    w->CmbAch_Click();
    EXPECT_EQ(w->Etape, Voly_Ven::FactureFin);
    EXPECT_EQ(w->NFactureEnCours, 42);
    EXPECT_EQ(w->CmbFact[0]->currentText(), "42 - ACHETEUR Marc");
}

// The buyer chosen in the active window with the focus in his box: his whole name and Enter (the
// keys at the box, or at its edit field itself), the start of it and Enter, a pick from the list;
// answered No (a new invoice) or Yes (his invoice shown). Leaving the choice disables the box that
// has the focus; each choice loads the buyer once and asks its question once.
TEST_F(Fenetre, ABuyerChosenOnceIsLoadedOnceWhateverTheWayHeIsChosen) {
    sql("INSERT INTO Ventes (NCage, TypeVente, Date, Paiment, Pve, NFacture, CodeAch, BagueID) "
        "VALUES (5, 'Ve', '2026-12-17 10:00:00', 'C', 12, 42, 10, 0)");
    const QString question = "Attention cet acheteur à déja une facture, ajouter une nouvelle vente";
    using ui::test::Touches;
    const struct Chemin {
        const char* nom;
        std::function<void()> choisit;
    } chemins[] = {
        {"whole name and Enter",
         [&] { Touches(QApplication::focusWidget(), "ACHETEUR Marc", Qt::Key_Return); }},
        {"whole name and Enter at the edit field",
         [&] { Touches(w->CmbAch->lineEdit(), "ACHETEUR Marc", Qt::Key_Return); }},
        {"start of the name and Enter", [&] { Touches(QApplication::focusWidget(), "ACH", Qt::Key_Enter); }},
        {"pick from the list",
         [&] {
             w->CmbAch->showPopup();
             ASSERT_TRUE(ui::test::Attend([&] { return w->CmbAch->view()->isVisible(); }));
             const int i = w->CmbAch->findText("ACHETEUR Marc");
             ASSERT_GE(i, 0);
             w->CmbAch->view()->setCurrentIndex(w->CmbAch->model()->index(i, 0));
             Touches(QApplication::focusWidget(), "", Qt::Key_Return);
         }},
    };
    for (const Chemin& c : chemins)
        for (const int reponse : {ui::vbNo, ui::vbYes}) {
            SCOPED_TRACE(std::string(c.nom) + (reponse == ui::vbYes ? ", Yes" : ", No"));
            w = std::make_unique<Voly_Ven>();
            w->show();
            w->activateWindow();
            ASSERT_TRUE(ui::test::Attend([&] { return QApplication::activeWindow() == w.get(); }));
            w->CmbAch->setFocus();
            ASSERT_TRUE(ui::test::Attend([&] { return QApplication::focusWidget() == w->CmbAch; }));
            dialogs.Clear();
            dialogs.Answer(reponse);
            c.choisit();
            EXPECT_EQ(boites(), QStringList({question}));
            EXPECT_EQ(w->Etape, reponse == ui::vbYes ? Voly_Ven::FactureFin : Voly_Ven::Adresse)
                << statut().toStdString();
            EXPECT_EQ(w->LblCode->text(), "10");
            EXPECT_FALSE(w->FrameChoixAcheteur->isEnabled());
            w.reset();
        }
    w = std::make_unique<Voly_Ven>();
}

// A cage shown at the desk, then changed before "&OK", at another station or by this program (the
// window's price-change tab, "Eliminer" of the awards window): nothing is sold at the price shown;
// the cage is shown again at its stored price, and sold at it by the next "&OK" (an excluded cage,
// at 0, is refused as any cage without a price). The message names another station only when one
// made the change.
TEST_F(Fenetre, ACageChangedAfterItWasShownIsNotSoldAtTheShownPrice) {
    const auto eliminer = [] { VolyraAwards::EliminePrixVente(ModVOLYRA::Db, {7}); };
    const auto aQuarante = [] { ChangePrixCage(ModVOLYRA::Db, 1, dao::Currency::fromInt(40), 1.2); };
    const auto parLOnglet = [&] {
        w->Tab1->setCurrentIndex(4);
        w->TxtChgCage->setText("1");
        w->TxtChgCage_DblClick();
        w->TxtChgPrV->setText("35");
        w->CmdChgOk_Click();
        w->Tab1->setCurrentIndex(0);
    };
    const char* retiree = "La cage N° 1 a été retirée de la vente%1 depuis son affichage";
    const char* changee = "Le prix éleveur de la cage N° 1 a été changé%1 depuis son affichage";
    const struct Cas {
        const char* nom;
        bool ici; // done by this program, not by another station
        std::function<void()> change;
        const char* tape; // the breeder's price typed at the desk, "" for none
        double stocke;    // the breeder's price stored once changed
        const char* message;
    } cas[] = {
        {"excluded from the sale by \"Eliminer\" at another station", false, eliminer, "", 0, retiree},
        {"repriced at another station's price-change tab", false, aQuarante, "", 40, changee},
        {"repriced elsewhere while the seller typed a price", false, aQuarante, "30", 40, changee},
        {"excluded from the sale by \"Eliminer\" here", true, eliminer, "", 0, retiree},
        {"repriced at this window's price-change tab", true, parLOnglet, "", 35, changee},
    };
    sql("UPDATE InsDet SET NRec = 7 WHERE NCage = 1");
    jusquAuxCages();
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        sql("UPDATE InsDet SET Prv = 25, Pve = 30 WHERE NCage = 1");
        montreCage(1);
        ASSERT_TRUE(w->FrameVenteCage2->isVisible()) << statut().toStdString();
        if (*c.tape) w->TxtPrV->setText(QString::fromUtf8(c.tape));
        if (c.ici)
            c.change();
        else
            autrePoste(c.change);
        ASSERT_EQ(montant("SELECT Prv FROM InsDet WHERE NCage = 1"), c.stocke);
        w->CmdOK_Click();
        const QString message =
            QString::fromUtf8(c.message).arg(c.ici ? QString() : QStringLiteral(" à un autre poste"));
        EXPECT_TRUE(boites().last().startsWith(message)) << boites().last().toStdString();
        EXPECT_EQ(boites().last().contains("autre poste"), !c.ici) << boites().last().toStdString();
        EXPECT_EQ(compte("Ventes"), 0);
        EXPECT_EQ(compte("InsDet", "NCage = 1 AND Vendu <> 0"), 0);
        EXPECT_EQ(montant("SELECT CUV FROM InsEnt WHERE CodeEle = 1"), 0.0);
        ASSERT_TRUE(w->FrameVenteCage2->isVisible());
        EXPECT_EQ(w->TxtPrV->text(), TextePrix(dao::Currency::fromDouble(c.stocke)));
        w->CmdOK_Click();
        if (c.stocke == 0) {
            EXPECT_TRUE(statut().startsWith("Prix à Zéros")) << statut().toStdString();
            EXPECT_EQ(compte("Ventes"), 0);
            w->CmdAnn3_Click();
            continue;
        }
        EXPECT_EQ(compte("Ventes", "NCage = 1"), 1);
        EXPECT_DOUBLE_EQ(montant("SELECT Pve FROM Ventes WHERE NCage = 1"), c.stocke * 1.2);
        EXPECT_EQ(montant("SELECT Prv FROM InsDet WHERE NCage = 1"), c.stocke);
        EXPECT_EQ(montant("SELECT CUV FROM InsEnt WHERE CodeEle = 1"), c.stocke);
        EXPECT_FALSE(w->FrameVenteCage2->isVisible());
        // Back to an unsold cage for the next case.
        sql("DELETE FROM Ventes");
        sql("UPDATE InsDet SET Vendu = 0, NbrVente = 0 WHERE NCage = 1");
        sql("UPDATE InsEnt SET CUV = 0 WHERE CodeEle = 1");
    }
}

// An annex item repriced while its frame is open, through the reference tables' annex tab at
// another station or in this program: the line is not written at either price unseen; the frame
// shows the stored price and its total, and the next "&OK" writes. The message names another
// station only when one made the change.
TEST_F(Fenetre, AnAnnexRepricedWhileShownIsNotWrittenUnseen) {
    const auto aTrois = [] {
        const std::optional<VolyraTables::Annexe> a = VolyraTables::LitAnnexe(ModVOLYRA::Db, 1);
        ASSERT_TRUE(a);
        ASSERT_EQ(VolyraTables::EnregistreAnnexe(ModVOLYRA::Db, "1", a->NomEmb, "3", false, a->ASupprimer,
                                                 false, &*a),
                  QString());
    };
    jusquAuxCages();
    montreCage(1);
    w->CmdOK_Click();
    ASSERT_EQ(compte("Ventes"), 1);
    for (const bool ici : {false, true}) {
        SCOPED_TRACE(ici ? "in this program" : "at another station");
        sql("UPDATE Emballage SET Prix = 2.5 WHERE CodeEmb = 1");
        w->CmbEmb->setCurrentIndex(w->CmbEmb->findData(1));
        w->CmbEmb_Click();
        ASSERT_TRUE(w->FrameEmballage->isVisible());
        w->TxtEmbNbr->setText("3");
        if (ici)
            aTrois();
        else
            autrePoste(aTrois);
        ASSERT_EQ(montant("SELECT Prix FROM Emballage WHERE CodeEmb = 1"), 3.0);
        w->CmdEmbOk_Click();
        EXPECT_TRUE(
            boites().last().startsWith(QStringLiteral("Le prix unitaire de l'annexe Carton a été changé%1 "
                                                      "depuis son affichage")
                                           .arg(ici ? QString() : QStringLiteral(" à un autre poste"))))
            << boites().last().toStdString();
        EXPECT_EQ(boites().last().contains("autre poste"), !ici) << boites().last().toStdString();
        EXPECT_EQ(compte("VenteEmballage"), 0);
        ASSERT_TRUE(w->FrameEmballage->isVisible());
        EXPECT_EQ(w->LblEmbPrix[0]->text(), TextePrix(dao::Currency::fromInt(3)));
        EXPECT_EQ(w->LblEmbTotal[0]->text(), TextePrix(dao::Currency::fromInt(9)));
        w->CmdEmbOk_Click();
        EXPECT_EQ(compte("VenteEmballage", "CodeEmb = 1 AND NbrEmb = 3 AND Valeur = 9"), 1);
        EXPECT_FALSE(w->FrameEmballage->isVisible());
        sql("DELETE FROM VenteEmballage");
    }
}

TEST_F(Fenetre, TheCageLockSeenFromTheDesk) {
    ouvreVerrous();
    ImposeNomPoste("POSTE-ICI");
    const Verrou autre = PrendVerrou(ModVOLYRA::DbLook, 2, "POSTE-LA");
    ASSERT_TRUE(autre.pris);
    jusquAuxCages();
    montreCage(2);
    EXPECT_EQ(statut(), TexteVerrouTenu(autre));
    EXPECT_FALSE(w->FrameVenteCage2->isVisible());
    // Shown here: locked by this station, released by "&Annuler".
    montreCage(1);
    ASSERT_TRUE(w->FrameVenteCage2->isVisible());
    EXPECT_EQ(w->CageVerrouillee, 1);
    EXPECT_FALSE(PrendVerrou(ModVOLYRA::DbLook, 1, "POSTE-LA").pris);
    QKeyEvent echap(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(w->TxtPrV, &echap);
    EXPECT_FALSE(w->FrameVenteCage2->isVisible());
    EXPECT_EQ(w->CageVerrouillee, 0);
    EXPECT_TRUE(PrendVerrou(ModVOLYRA::DbLook, 1, "POSTE-LA").pris);
    // A lock this station left behind: taken over once the seller confirms, after seeing its time.
    const Verrou reste = PrendVerrou(ModVOLYRA::DbLook, 3, "POSTE-ICI");
    ASSERT_TRUE(reste.pris);
    dialogs.Answer(ui::vbNo);
    montreCage(3);
    EXPECT_TRUE(boites().last().contains(reste.date.toString("dd/MM/yyyy HH:mm:ss")));
    EXPECT_EQ(statut(), TexteVerrouTenu(reste));
    dialogs.Answer(ui::vbYes);
    montreCage(3);
    EXPECT_TRUE(w->FrameVenteCage2->isVisible());
    EXPECT_EQ(w->CageVerrouillee, 3);
    // Closing the window releases it.
    w->close();
    EXPECT_TRUE(PrendVerrou(ModVOLYRA::DbLook, 3, "POSTE-LA").pris);
}

// The lock of another user of this computer is another station's: refused, never offered for
// takeover. A sale frees this station's lock.
TEST_F(Fenetre, AnotherUsersLockOnThisComputerIsNotThisStations) {
    ouvreVerrous();
    ImposeNomPoste("");
    const QString voisin =
        IdentitePoste(shell::ComputerName(), shell::UserName() + "-2", QSysInfo::machineUniqueId());
    ASSERT_NE(voisin, NomPoste());
    const Verrou autre = PrendVerrou(ModVOLYRA::DbLook, 2, voisin);
    ASSERT_TRUE(autre.pris);
    jusquAuxCages();
    const qsizetype questions = boites().size();
    montreCage(2);
    EXPECT_EQ(boites().size(), questions);
    EXPECT_EQ(statut(), TexteVerrouTenu(autre));
    EXPECT_FALSE(w->FrameVenteCage2->isVisible());
    montreCage(1);
    ASSERT_TRUE(w->FrameVenteCage2->isVisible());
    EXPECT_EQ(ModVOLYRA::DbLook.Scalar("SELECT Texte FROM Look WHERE NCage = 1").toString(), NomPoste());
    w->CmdOK_Click();
    EXPECT_EQ(compte("Ventes", "NCage = 1"), 1);
    EXPECT_EQ(w->CageVerrouillee, 0);
    EXPECT_TRUE(PrendVerrou(ModVOLYRA::DbLook, 1, voisin).pris);
}

// Another program of this user on this computer shows the cage: refused at this desk as another
// window of this station, no takeover asked; once that program was killed, the takeover is asked and, on
// Yes, the cage is shown here.
TEST_F(Fenetre, ALiveProgramOfThisStationKeepsItsLockAKilledOneLeavesIt) {
    ouvreVerrous();
    ImposeNomPoste("");
    const pid_t voisin = programmeVoisin(2);
    jusquAuxCages();
    const qsizetype questions = boites().size();
    montreCage(2);
    EXPECT_EQ(boites().size(), questions);
    // Said as another window of this station, not as if this station were another one.
    EXPECT_TRUE(statut().startsWith("Cage en cours de ventes par une autre fenêtre de ce poste (" +
                                    shell::ComputerName() + " (" + shell::UserName() + ")) le "))
        << statut().toStdString();
    EXPECT_FALSE(w->FrameVenteCage2->isVisible());
    tue(voisin);
    dialogs.Answer(ui::vbYes);
    montreCage(2);
    ASSERT_EQ(boites().size(), questions + 1);
    EXPECT_TRUE(boites().last().startsWith("La cage N° 2 est restée verrouillée par ce poste (" +
                                           shell::ComputerName() + " (" + shell::UserName() + "))"))
        << boites().last().toStdString();
    EXPECT_TRUE(w->FrameVenteCage2->isVisible());
    EXPECT_EQ(w->CageVerrouillee, 2);
    EXPECT_EQ(ModVOLYRA::DbLook.Scalar("SELECT Texte FROM Look WHERE NCage = 2").toString(), NomPoste());
}

// The invoice's column widths are decimals in the regional format: typed, stored and shown again.
TEST_F(Fenetre, TheInvoiceColumnWidthsTakeDecimals) {
    const QLocale avant;
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    QLineEdit* zone = w->TxtColFac[1];
    zone->clear();
    zone->setFocus();
    ui::test::Touches(zone, QStringLiteral("72.25"));
    EXPECT_EQ(zone->text(), "72,25");
    w->CmdColOk_Click();
    EXPECT_EQ(ligne(path, "PM", "LARCOLFAC1", "Nbr").toDouble(), 72.25);
    w = std::make_unique<Voly_Ven>();
    w->show();
    const QString relu = w->TxtColFac[1]->text();
    QLocale::setDefault(avant);
    EXPECT_EQ(relu, "72,25");
}

// "Sauver" writes only the widths changed here since the load, over the rows as loaded: another
// station's widths stay, and the user is told of the one both changed.
TEST_F(Fenetre, TheInvoiceColumnWidthsWriteOnlyWhatWasChangedHere) {
    autrePoste([] {
        for (const auto& [arg, v] : {std::pair{"LARCOLFAC1", 70}, std::pair{"LARCOLFAC2", 60}})
            ModVOLYRA::EcritTables("PM", arg, "Largeur Colonne facture", v, true);
    });
    w->TxtColFac[0]->setText("20"); // here only
    w->TxtColFac[2]->setText("50"); // both
    const qsizetype avant = boites().size();
    w->CmdColOk->click();
    EXPECT_EQ(ligne(path, "PM", "LARCOLFAC0", "Nbr").toDouble(), 20);
    EXPECT_EQ(ligne(path, "PM", "LARCOLFAC1", "Nbr").toDouble(), 70);
    EXPECT_EQ(ligne(path, "PM", "LARCOLFAC2", "Nbr").toDouble(), 60);
    EXPECT_EQ(boites().mid(avant),
              QStringList{"Modifié sur un autre poste depuis son chargement :\r\nLargeur Colonnes Facture, "
                          "Lot : 60 gardé, 50 saisi ici non enregistré"});
    // A second "Sauver" finds nothing changed here since the first: the kept width stays, untold.
    const qsizetype apres = boites().size();
    w->CmdColOk->click();
    EXPECT_EQ(ligne(path, "PM", "LARCOLFAC2", "Nbr").toDouble(), 60);
    EXPECT_EQ(boites().size(), apres);
}

TEST_F(Fenetre, APaymentChangeFromTheInvoiceStep) {
    jusquAuxCages();
    montreCage(1);
    w->CmdOK_Click();
    w->CmdSuite_Click();
    // "Change Paiment", another option, "&Retour": nothing changes.
    w->CmdChgPaiment_Click();
    ASSERT_EQ(w->Etape, Voly_Ven::Paiement);
    w->OptPai[0]->click();
    w->CmdFactRetour_Click();
    EXPECT_EQ(w->Etape, Voly_Ven::FactureFin);
    EXPECT_EQ(w->ModePaiement, "E");
    EXPECT_EQ(compte("Ventes", "Paiment = 'E'"), 1);
    // Then "O&K": the invoice's lines take the new mode; the grid is not reloaded in this mode.
    w->CmdChgPaiment_Click();
    w->OptPai[0]->click();
    w->CmdFacOK_Click();
    EXPECT_EQ(w->Etape, Voly_Ven::FactureFin);
    EXPECT_EQ(compte("Ventes", "Paiment = 'C'"), 1);
    // "Retour Cage" adds a cage to the same invoice, in the new mode.
    w->CmdRetourCage_Click();
    ASSERT_EQ(w->Etape, Voly_Ven::VenteCages);
    montreCage(2);
    w->CmdOK_Click();
    EXPECT_EQ(compte("Ventes", "NFacture = 42 AND Paiment = 'C'"), 2);
    w->CmdSuite_Click();
    EXPECT_EQ(testkit::Lignes(*w->GridFact).size(), 3u);
    EXPECT_TRUE(w->OptPai[0]->isChecked());
}

TEST_F(Fenetre, ClosingDuringAnInvoiceClosesIt) {
    ModVOLYRA::Retenue = true;
    w->CmbAch->setEditText("ACHETEUR Marc");
    w->CmbAch_Click();
    w->CmdValide_Click();
    ASSERT_FALSE(w->OptPai[3]->isHidden());
    w->OptPai[3]->setChecked(true);
    w->OptPai_Click(3);
    w->CmdFacOK_Click();
    montreCage(1);
    w->CmdOK_Click();
    ASSERT_EQ(compte("Ventes", "Paiment = 'R'"), 1);
    w->close();
    EXPECT_TRUE(valeur("SELECT Achat FROM Eleveur WHERE CodeEle = 10").toBool());
    EXPECT_EQ(montant("SELECT Achat FROM InsEnt WHERE CodeEle = 10"), 30.0);
    EXPECT_TRUE(enregistreur().Jobs().empty());
}

TEST_F(Fenetre, ABuyerNameAlreadyInUseIsRefusedAndStaysAsTyped) {
    w->CmbAch->setEditText("nouveau client");
    w->CmdNew_Click();
    w->TxtAch[0]->setText("ACHETEUR Marc"); // the name of a buyer of the show
    w->CmdValide_Click();
    EXPECT_EQ(statut(), "Ce Nom Existe Déja");
    EXPECT_EQ(w->Etape, Voly_Ven::Adresse);
    EXPECT_EQ(w->CmbAch->currentText(), "ACHETEUR Marc");
    EXPECT_EQ(compte("Eleveur", "Nom = 'ACHETEUR Marc'"), 1);
}

TEST_F(Fenetre, ANewBuyerAndASecondOpening) {
    w->CmbAch->setEditText("nouveau client");
    ModVOLYRA::ModeCasse = "MA";
    w->CmdNew_Click();
    EXPECT_EQ(w->TxtAch[0]->text(), "NOUVEAU CLIENT");
    EXPECT_EQ(w->FrameAdresse->title(), "Création Coordonnées Acheteurs");
    w->CmdValide_Click();
    ASSERT_EQ(w->Etape, Voly_Ven::Paiement) << statut().toStdString();
    EXPECT_EQ(compte("Eleveur", "Nom = 'NOUVEAU CLIENT' AND Acheteur <> 0"), 1);
    EXPECT_GE(w->CmbAch->findText("NOUVEAU CLIENT"), 0); // in the buyer list at once
    // Back to the address and saved again: the same row, no second code.
    w->CmdFactRetour_Click();
    w->CmdValide_Click();
    EXPECT_EQ(compte("Eleveur", "Nom = 'NOUVEAU CLIENT'"), 1);
    // A buyer created at another station is in the list at the next opening.
    sql("INSERT INTO Eleveur (CodeEle, Nom, Pol, Prt, Mbr, Grp, DerPrt, Tag1, Tag2, Eleveur, Acheteur, "
        "Achat, "
        "DerAchat, NSoc, JouA) VALUES (50, 'AUTRE POSTE', 'M.', 0, 0, 0, '1900-01-01 00:00:00', 0, 0, 0, -1, "
        "0, "
        "'1900-01-01 00:00:00', 1, 'A')");
    w->Charge();
    EXPECT_GE(w->CmbAch->findText("AUTRE POSTE"), 0);
    EXPECT_EQ(w->Etape, Voly_Ven::ChoixAcheteur);
}

// A known buyer saved by "&Valider" after another station saved him since the desk picked him:
// the desk writes only what its user changed; another station's change stays, and is told only
// when the desk's user typed that field too.
TEST_F(Fenetre, TheAddressStepWritesOnlyWhatTheDeskChanged) {
    const struct Cas {
        const char* nom;
        std::map<QString, QString> ailleurs; // the other station's desk changes these
        std::map<int, QString> ici;          // boxes TxtAch(i) typed at this desk
        std::map<QString, QString> stocke;   // then stored
        QString avis;                        // the message box, "" for none
        bool masque = false;                 // the phone mask on at this desk
        const char* tel = "0";               // Tel as stored when the desk picks him
    } cas[] = {
        {"another station's address and phone, nothing changed here",
         {{"Adr1", "5 rue Basse"}, {"Tel", "298765432"}},
         {},
         {{"Adr1", "5 rue Basse"}, {"Tel", "298765432"}, {"Ville", "Ville 11"}},
         ""},
        {"a town typed at both stations, a second address line here",
         {{"Ville", "PARIS"}},
         {{4, "LYON"}, {2, "Bâtiment B"}},
         {{"Ville", "PARIS"}, {"Adr2", "Bâtiment B"}, {"Adr1", ""}},
         "Modifié sur un autre poste depuis son chargement :\r\nMEMBRE Luc, Ville : PARIS gardé, LYON saisi "
         "ici non enregistré"},
        {"the same town typed at both stations", {{"Ville", "LYON"}}, {{4, "LYON"}}, {{"Ville", "LYON"}}, ""},
        // Shown through the mask and read back without its leading zero, an untouched phone is
        // not the desk's change.
        {"a phone stored in another form, the mask on here",
         {{"Adr1", "5 rue Basse"}},
         {},
         {{"Adr1", "5 rue Basse"}, {"Tel", "0612345678"}, {"Ville", "Ville 11"}},
         "",
         true,
         "0612345678"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        sql("UPDATE Eleveur SET Adr1 = '', Adr2 = '', Ville = 'Ville 11', Tel = ? WHERE CodeEle = 11",
            {c.tel});
        const auto masque = [&] {
            ModVOLYRA::MasqueTelActif = c.masque;
            ModVOLYRA::MasqueTel = c.masque ? "00 00 00 00 00" : "";
        };
        masque();
        w->CmbAch->setEditText("MEMBRE Luc");
        w->CmbAch_Click();
        ASSERT_EQ(w->Etape, Voly_Ven::Adresse) << statut().toStdString();
        autrePoste([&] {
            const std::optional<FicheAcheteur> lu = LitAcheteur(ModVOLYRA::Db, 11);
            ASSERT_TRUE(lu);
            FicheAcheteur f = *lu;
            for (const auto& [champ, v] : c.ailleurs) {
                if (champ == "Adr1") f.adr1 = v;
                if (champ == "Tel") f.tel = v;
                if (champ == "Ville") f.ville = v;
            }
            ASSERT_EQ(EnregistreAcheteur(ModVOLYRA::Db, f, &*lu, ModVOLYRA::MasqueTelActif).refus, "");
        });
        masque(); // the show opened again here gives its own phone settings
        for (const auto& [i, v] : c.ici) w->TxtAch[static_cast<size_t>(i)]->setText(v);
        const size_t questions = dialogs.Asked().size();
        w->CmdValide_Click();
        ASSERT_EQ(w->Etape, Voly_Ven::Paiement) << statut().toStdString();
        for (const auto& [champ, v] : c.stocke)
            EXPECT_EQ(
                valeur(QStringLiteral("SELECT %1 FROM Eleveur WHERE CodeEle = 11").arg(champ)).toString(), v)
                << champ.toStdString();
        EXPECT_EQ(dialogs.Asked().size(), questions + (c.avis.isEmpty() ? 0 : 1));
        if (!c.avis.isEmpty()) {
            EXPECT_EQ(boites().last(), c.avis);
        }
        // The boxes show what is stored, so that "&Retour" and "&Valider" again write nothing more.
        EXPECT_EQ(w->TxtAch[4]->text(), c.stocke.at("Ville"));
        w->CmdFactRetour_Click();
        ASSERT_EQ(w->Etape, Voly_Ven::Adresse);
        w->CmdValide_Click();
        EXPECT_EQ(dialogs.Asked().size(), questions + (c.avis.isEmpty() ? 0 : 1));
        EXPECT_EQ(valeur("SELECT Ville FROM Eleveur WHERE CodeEle = 11").toString(), c.stocke.at("Ville"));
        w->CmdFin_Click();
        ASSERT_EQ(w->Etape, Voly_Ven::ChoixAcheteur);
    }
    ModVOLYRA::MasqueTelActif = false;
    ModVOLYRA::MasqueTel.clear();
}

// A buyer deleted at another station after the desk picked him, before "&Valider" or after it:
// nothing is sold to him (no sale line, no cage sold, no invoice number taken), the user is told,
// and the desk is back at the choice of a buyer.
TEST_F(Fenetre, NothingIsSoldToABuyerDeletedAtAnotherStation) {
    const auto supprime = [&] {
        autrePoste([] { ASSERT_EQ(SupprimeAcheteur(ModVOLYRA::Db, 11), ""); });
        ASSERT_EQ(compte("Eleveur", "CodeEle = 11"), 0);
    };
    for (const bool avantValider : {true, false}) {
        SCOPED_TRACE(avantValider ? "deleted before \"&Valider\"" : "deleted before \"&OK\"");
        sql("DELETE FROM Eleveur WHERE CodeEle = 11");
        testkit::AjouteEleveur(db, {.code = 11, .nom = "MEMBRE Luc", .pol = "M.", .mbr = true});
        sql("UPDATE Eleveur SET Acheteur = -1 WHERE CodeEle = 11");
        w->CmbAch->setEditText("MEMBRE Luc");
        w->CmbAch_Click();
        ASSERT_EQ(w->Etape, Voly_Ven::Adresse) << statut().toStdString();
        if (avantValider) supprime();
        w->CmdValide_Click();
        if (!avantValider) {
            ASSERT_EQ(w->Etape, Voly_Ven::Paiement) << statut().toStdString();
            w->CmdFacOK_Click();
            ASSERT_EQ(w->Etape, Voly_Ven::VenteCages);
            montreCage(1);
            ASSERT_TRUE(w->FrameVenteCage2->isVisible()) << statut().toStdString();
            supprime();
            w->CmdOK_Click();
        }
        ASSERT_FALSE(boites().isEmpty());
        EXPECT_TRUE(boites().last().startsWith("Supprimé sur un autre poste depuis son chargement"))
            << boites().last().toStdString();
        EXPECT_EQ(w->Etape, Voly_Ven::ChoixAcheteur);
        EXPECT_EQ(compte("Eleveur", "CodeEle = 11"), 0); // not brought back
        EXPECT_EQ(compte("Ventes"), 0);
        EXPECT_EQ(compte("InsDet", "Vendu <> 0"), 0);
        EXPECT_EQ(compte("Bague", "CodeAch <> 0"), 0);
        EXPECT_EQ(compteur(), 41);
        EXPECT_EQ(w->NFactureEnCours, 0);
        EXPECT_TRUE(w->CmdFermer->isEnabled());
    }
}

// The address frame of a known buyer tells the purchase date stored, and none where none is nor
// for a buyer who never bought (the date he was created with).
TEST_F(Fenetre, TheAddressCaptionShowsOnlyAStoredPurchaseDate) {
    const struct {
        const char* stocke;
        QString titre;
    } cas[] = {
        {nullptr, "Modification Coordonnées Acheteurs"},
        {"1900-01-01 00:00:00", "Modification Coordonnées Acheteurs"},
        {"2026-11-14 10:30:00", "Modification Coordonnées Acheteurs 14/11/2026"},
    };
    for (const auto& c : cas) {
        sql("UPDATE Eleveur SET DerAchat = ? WHERE CodeEle = 10",
            {c.stocke ? QVariant(QString::fromLatin1(c.stocke)) : QVariant()});
        w->Charge();
        w->CmbAch->setEditText("ACHETEUR Marc");
        w->CmbAch_Click();
        ASSERT_EQ(w->Etape, Voly_Ven::Adresse) << statut().toStdString();
        EXPECT_EQ(w->FrameAdresse->title(), c.titre) << (c.stocke ? c.stocke : "Null");
    }
}

// The controls the Tab key reaches from the tab bar of Tab1 round to it again.
std::vector<QWidget*> CycleTab(QWidget* fenetre, QWidget* depart) {
    std::vector<QWidget*> cycle;
    QWidget* w = depart;
    do {
        cycle.push_back(w);
        do w = w->nextInFocusChain();
        while (w != depart && !((w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !w->focusProxy() &&
                                w->isVisibleTo(fenetre) && w->isEnabled()));
    } while (w != depart && cycle.size() < 500);
    return cycle;
}

// The pages not opened yet are made when their tab is selected, or when code reaches them: shown
// as drawn, placed for the window's size, and in the tab order between the tab bar and the
// window's buttons.
TEST_F(Fenetre, APageIsMadeWhenItsTabIsSelectedOrItsControlsAreReached) {
    const auto ordre = [&](const std::string& ou) {
        const std::vector<QWidget*> cycle = CycleTab(w.get(), w->Tab1->tabBar());
        ASSERT_GE(cycle.size(), 4u) << ou;
        EXPECT_EQ(cycle[cycle.size() - 2], w->CmdFermer) << ou;
        EXPECT_EQ(cycle.back(), w->CmdQuit) << ou;
        for (size_t i = 1; i + 2 < cycle.size(); ++i)
            EXPECT_TRUE(w->Tab1->currentWidget()->isAncestorOf(cycle[i]))
                << ou << " " << cycle[i]->objectName().toStdString();
    };
    EXPECT_FALSE(w->PageFaite(Voly_Ven::PageListe));
    EXPECT_EQ(w->GridV, nullptr);
    w->setWindowState(Qt::WindowNoState);
    w->resize(ui::Pixels(15000), ui::Pixels(11000));
    QCoreApplication::processEvents();
    ASSERT_GT(ui::Twips(w->width()), 12000);
    const struct {
        int onglet;
        std::function<QWidget*()> montre, cache;
    } onglets[] = {
        {1, [&] { return w->TxtNum; }, [&] { return w->FrameCorrec2; }},
        {2, [&] { return w->FrameListe; }, [&] { return w->FrameVendue; }},
        {3, [&] { return w->ChkRecapAnnulation; }, [&] { return w->GridTotFac; }},
        {4, [&] { return w->TxtChgCage; }, [&] { return w->FrameChgPrix2; }},
        {5, [&] { return w->CmbPrt; }, [&] { return w->FrameVenteEleveur; }},
        {6, [&] { return w->CmdRVPrint; },
         []() -> QWidget* { return nullptr; }}, // the register shows its lines
    };
    for (const auto& o : onglets) {
        w->Tab1->setCurrentIndex(o.onglet);
        ASSERT_TRUE(w->PageFaite(o.onglet)) << o.onglet;
        EXPECT_TRUE(o.montre()->isVisible()) << o.onglet;
        EXPECT_FALSE(o.cache() && o.cache()->isVisible()) << o.onglet;
        ordre("tab " + std::to_string(o.onglet));
    }
    // The sold list's frame follows the window's size as if it had been there when it was resized.
    const QRect avant = w->FrameVendue->geometry();
    QResizeEvent taille(w->size(), w->size());
    QCoreApplication::sendEvent(w.get(), &taille);
    EXPECT_EQ(w->FrameVendue->geometry(), avant);
    EXPECT_GT(ui::Twips(avant.width()), 11300);

    // The sale's later steps: made by the buyer's choice, in the tab order at their turn.
    w->Tab1->setCurrentIndex(0);
    ordre("step 0");
    EXPECT_FALSE(w->PageFaite(Voly_Ven::PageEtapes));
    w->CmbAch->setEditText("ACHETEUR Marc");
    w->CmbAch_Click();
    ASSERT_EQ(w->Etape, Voly_Ven::Adresse);
    EXPECT_TRUE(w->TxtAch[0]->isVisible());
    EXPECT_EQ(w->TxtAch[0]->text(), "ACHETEUR Marc");
    ordre("step 1");

    // Code that reaches a page first makes it.
    Voly_Ven autre;
    autre.Charge_RegistreVente();
    EXPECT_NE(autre.GridRV, nullptr);
    autre.CmdListeOk_Click();
    EXPECT_TRUE(autre.FrameVendue->isVisibleTo(autre.Tab1->widget(2)));
    autre.Charge_Facture(0);
    EXPECT_EQ(autre.GridFact->Rows(), 1);
}

TEST_F(Fenetre, EveryTabAndStepShowsItsCaptionsWhole) {
    const auto verifie = [&](const char* ou) {
        EXPECT_EQ(ui::test::LegendesCoupees(w.get()), QStringList()) << ou;
    };
    for (int t = 0; t < 7; ++t) {
        w->Tab1->setCurrentIndex(t);
        verifie("Tab1");
    }
    w->Tab1->setCurrentIndex(0);
    verifie("step 0");
    jusquAuxCages();
    w->CmdFactRetour_Click(); // not at step 2: no effect on the check
    w->CmdFacOK_Click();
    montreCage(1);
    verifie("cage shown");
    w->CmdAnn3_Click();
    for (int e = 0; e < 5; ++e) {
        w->Etape = e;
        w->FrameAdresse->show();
        w->Tab2->setCurrentIndex(e);
        verifie("step");
    }
    w->Etape = Voly_Ven::VenteCages;
    w->Tab2->setCurrentIndex(Voly_Ven::VenteCages);
    w->FrameEmballage->show();
    verifie("annex frame");
}

} // namespace
