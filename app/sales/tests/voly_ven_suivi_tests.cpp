// The correction and price-change tabs of Voly_Ven offscreen: a line chosen and cancelled (the
// row marked only once written, the counter-line below it), the refusals of the choice, a cage
// held at another desk, the price warning; the price change with its live price and a sold
// cage; and their captions whole.
#include "app/awards/saisie.h"
#include "app/sales/annulation.h"
#include "app/sales/frmdetailvente.h"
#include "app/sales/listes.h"
#include "app/sales/tests/fixture.h"
#include "app/sales/verrou.h"
#include "app/sales/voly_ven.h"
#include "core/app/liens.h"
#include "core/testkit/longues.h"
#include "platform/ui/barreetat.h"
#include "platform/ui/forme.h"
#include "platform/ui/grilleflex.h"
#include "platform/ui/tests/legendes.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>

#include <sqlite3.h>

namespace {

using namespace VolyraSales;

class OngletsSuivi : public FenetreVenteTest {
protected:
    int nf = 0;
    // A cash sale to ACHETEUR Marc at margin 1.2.
    BilanVente vend(int ncage, int prv, std::vector<int32_t> bagues = {}) {
        SaisieVente s;
        s.ncage = ncage;
        s.prv = dao::Currency::fromInt(prv);
        s.facteur = 1.2;
        s.codeAch = 10;
        s.paiement = "E";
        s.baguesCochees = std::move(bagues);
        return EnregistreVente(db, s);
    }
    void AvantOuverture() override { nf = vend(1, 25).nfacture; }
    void cageCorrigee(int n) {
        w->Tab1->setCurrentIndex(1);
        w->TxtNum->setText(QString::number(n));
        w->TxtNum_DblClick();
    }
    void choisit(int r) {
        w->GridC->SetRow(r);
        w->GridC_Click();
    }
};

TEST_F(OngletsSuivi, ACancellationFromTheCorrectionTab) {
    w->Tab1->setCurrentIndex(1);
    EXPECT_EQ(w->TxtNum->text(), "0");
    EXPECT_EQ(w->CmbFact[1]->count(), 1);
    cageCorrigee(2);
    EXPECT_EQ(statut(), "Cage non vendue");
    cageCorrigee(1);
    ASSERT_TRUE(w->FrameCorrec2->isVisible());
    EXPECT_EQ(w->LblAni2->text(), "Animal : Coq Gaulois");
    EXPECT_FALSE(w->TxtNum->isEnabled());
    ASSERT_EQ(w->GridC->Rows(), 2);
    EXPECT_EQ(w->GridC->TextMatrix(1, CorType), "Ve");
    choisit(0);
    EXPECT_EQ(boites().last(), "Choisir une vente");
    choisit(1);
    ASSERT_TRUE(w->FrameCor2->isVisible());
    EXPECT_TRUE(w->OptCorP[1]->isChecked());
    EXPECT_FALSE(w->OptCorP[3]->isVisible());
    EXPECT_FALSE(w->FrameCorrec->isEnabled());
    EXPECT_EQ(ui::test::LegendesCoupees(w.get()), QStringList());
    // Held at another desk: refused, the row still reads "Ve".
    ouvreVerrous();
    ASSERT_TRUE(PrendVerrou(ModVOLYRA::DbLook, 1, "POSTE-B").pris);
    w->CmdCor2Ok_Click();
    EXPECT_TRUE(boites().last().startsWith("Cage en cours de ventes par POSTE-B"))
        << boites().last().toStdString();
    EXPECT_EQ(w->GridC->TextMatrix(1, CorType), "Ve");
    EXPECT_EQ(compte("Ventes"), 1);
    LibereVerrou(ModVOLYRA::DbLook, 1, "POSTE-B");
    choisit(1);
    w->OptCorP[0]->setChecked(true);
    w->CmdCor2Ok_Click();
    EXPECT_EQ(w->GridC->TextMatrix(1, CorType), "VA");
    ASSERT_EQ(w->GridC->Rows(), 3);
    EXPECT_EQ(w->GridC->TextMatrix(2, CorType), "AV");
    EXPECT_EQ(w->GridC->TextMatrix(2, CorPaiement), "C");
    EXPECT_FALSE(w->FrameCor2->isVisible());
    EXPECT_EQ(compte("Ventes", "TypeVente = 'AV' AND Paiment = 'C'"), 1);
    EXPECT_EQ(montant("SELECT CUV FROM InsEnt WHERE CodeEle = 1"), 0.0);
    choisit(1);
    EXPECT_EQ(boites().last(), "Cette vente est déja annulée !");
    choisit(2);
    EXPECT_EQ(boites().last(), "Cette ligne est une correction de vente !");
    // A line cancelled meanwhile at another station: the choice finds it gone.
    w->Tab1->setCurrentIndex(0);
    ASSERT_EQ(vend(4, 10, {bague4a}).refus, RefusVente::Aucun);
    cageCorrigee(4);
    const QDateTime date = valeur("SELECT Date FROM Ventes WHERE NCage = 4").toDateTime();
    sql("UPDATE Ventes SET TypeVente = 'VA' WHERE NCage = 4");
    choisit(1);
    EXPECT_EQ(boites().last(), "ERREUR Vente " + TexteDateHeure(date) + " non trouvé donc non annulée ?");
    EXPECT_FALSE(w->FrameCor2->isVisible());
    // Leaving the tab closes the list.
    w->Tab1->setCurrentIndex(0);
    EXPECT_TRUE(w->FrameCorrec2->isHidden());
    EXPECT_TRUE(w->TxtNum->isEnabled());
}

// A desk of this station stopped while it held a cage (after its sale): the correction offers to
// take the lock over, after showing its time, and the cancellation frees it.
TEST_F(OngletsSuivi, ALockThisStationLeftIsTakenOverByTheCorrection) {
    ouvreVerrous();
    ImposeNomPoste("POSTE-ICI");
    const Verrou reste = PrendVerrou(ModVOLYRA::DbLook, 1, "POSTE-ICI");
    ASSERT_TRUE(reste.pris);
    cageCorrigee(1);
    choisit(1);
    dialogs.Answer(ui::vbNo);
    w->CmdCor2Ok_Click();
    ASSERT_GE(boites().size(), 2);
    EXPECT_EQ(boites()[boites().size() - 2], QuestionReprise(1, reste));
    EXPECT_EQ(boites().last(), TexteVerrouTenu(reste));
    EXPECT_EQ(compte("Ventes"), 1);
    choisit(1);
    dialogs.Answer(ui::vbYes);
    w->CmdCor2Ok_Click();
    EXPECT_EQ(boites().last(), QuestionReprise(1, reste));
    EXPECT_EQ(w->GridC->TextMatrix(1, CorType), "VA");
    EXPECT_EQ(compte("Ventes", "TypeVente = 'AV'"), 1);
    EXPECT_TRUE(PrendVerrou(ModVOLYRA::DbLook, 1, "POSTE-LA").pris);
}

TEST_F(OngletsSuivi, AnInvoicesLinesAndThePriceWarning) {
    ASSERT_EQ(EnregistreAnnexe(db, {static_cast<int16_t>(nf), 10, 12, 1, "E"}), "");
    sql("UPDATE InsDet SET Prv = 30 WHERE NCage = 1"); // changed since the sale
    w->Tab1->setCurrentIndex(1);
    w->CmbFact[1]->setCurrentIndex(0);
    w->CmbFactCorrection_Click();
    ASSERT_EQ(w->GridC->Rows(), 3);
    EXPECT_EQ(w->GridC->TextMatrix(2, CorNom), "Caisse bois");
    EXPECT_EQ(w->GridC->TextMatrix(2, CorEmbCage), "12");
    EXPECT_EQ(w->LblAni2->text(), "");
    choisit(1);
    dialogs.Answer(ui::vbNo);
    w->CmdCor2Ok_Click();
    EXPECT_TRUE(boites().last().startsWith("Le prix de cette cage a changé depuis la vente"))
        << boites().last().toStdString();
    EXPECT_EQ(w->GridC->TextMatrix(1, CorType), "Ve");
    EXPECT_EQ(compte("Ventes"), 1);
    dialogs.Answer(ui::vbYes);
    w->CmdCor2Ok_Click();
    EXPECT_EQ(w->GridC->TextMatrix(1, CorType), "VA");
    EXPECT_EQ(montant("SELECT CUV FROM InsEnt WHERE CodeEle = 1"), -5.0);
    // The annex line.
    choisit(2);
    w->OptCorP[2]->setChecked(true);
    w->CmdCor2Ok_Click();
    EXPECT_EQ(valeur("SELECT group_concat(TypeVente || Paiment, ',') FROM VenteEmballage").toString(),
              "VAE,AVA");
}

TEST_F(OngletsSuivi, ThePriceChangeTab) {
    ModVOLYRA::NbrDecimal = 0;
    sql("UPDATE Tables SET Nbr = 1.25 WHERE Pos = 'FR' AND Arg = 'MARGE'");
    w->Charge();
    w->Tab1->setCurrentIndex(4);
    w->TxtChgCage->setText("1");
    w->TxtChgCage_DblClick();
    EXPECT_EQ(statut(), "Cage déja vendue");
    EXPECT_FALSE(w->CmdChgOk->isEnabled());
    EXPECT_TRUE(w->FrameChgPrix2->isVisible());
    w->CmdChgAnn_Click();
    w->TxtChgCage->setText("3");
    w->TxtChgCage_DblClick();
    ASSERT_TRUE(w->FrameChgPrix2->isVisible());
    EXPECT_EQ(w->FrameChgPrix2->title(), "Cage N° 3");
    EXPECT_EQ(w->LblChgEle->text(), "Eleveur MÜLLER Hans");
    EXPECT_FALSE(w->TxtChgCage->isEnabled());
    EXPECT_EQ(ui::test::LegendesCoupees(w.get()), QStringList());
    w->TxtChgPrV->setText("14");
    w->TxtChgPrV_LostFocus();
    EXPECT_EQ(w->LblChgPve->text(), TexteMonnaie(dao::Currency::fromInt(18)));
    w->CmdChgOk_Click();
    EXPECT_EQ(montant("SELECT Pve FROM InsDet WHERE NCage = 3"), 18.0);
    EXPECT_EQ(montant("SELECT Prv FROM InsDet WHERE NCage = 3"), 14.0);
    EXPECT_FALSE(w->FrameChgPrix2->isVisible());
    w->TxtChgPrV->setText("abc");
    w->TxtChgPrV_LostFocus();
    EXPECT_EQ(w->TxtChgPrV->text(), "0");
    // Escape closes the frame as its cancel button.
    w->TxtChgCage->setText("3");
    w->TxtChgCage_DblClick();
    ASSERT_TRUE(w->FrameChgPrix2->isVisible());
    QKeyEvent echap(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(w.get(), &echap);
    EXPECT_TRUE(w->FrameChgPrix2->isHidden());
    // Leaving the tab with the frame shown writes nothing.
    w->TxtChgCage->setText("3");
    w->TxtChgCage_DblClick();
    w->TxtChgPrV->setText("99");
    w->Tab1->setCurrentIndex(0);
    EXPECT_TRUE(w->FrameChgPrix2->isHidden());
    EXPECT_EQ(montant("SELECT Prv FROM InsDet WHERE NCage = 3"), 14.0);
}

// A cage loaded at the price-change tab, then given another breeder's price before "&OK", at
// another station or by this program: the new price is not written over it; the tab says so (naming
// another station only when one made the change) and shows the cage again at its stored price, and
// the next "&OK" writes.
TEST_F(OngletsSuivi, APriceChangedAfterItWasShownIsNotOverwritten) {
    const auto venteA30 = [&](int32_t bague) {
        return [&, bague] {
            SaisieVente v;
            v.ncage = 4;
            v.prv = dao::Currency::fromInt(30);
            v.facteur = 1.2;
            v.codeAch = 10;
            v.paiement = "E";
            v.baguesCochees = {bague};
            ASSERT_EQ(EnregistreVente(ModVOLYRA::Db, v).refus, RefusVente::Aucun);
        };
    };
    const auto eliminer = [] { EXPECT_EQ(VolyraAwards::EliminePrixVente(ModVOLYRA::Db, {7}), 1); };
    const struct Cas {
        const char* nom;
        bool ici; // done by this program, not by another station
        int ncage;
        std::function<void()> change;
        double stocke;
    } cas[] = {
        {"sold at a price typed at another desk", false, 4, venteA30(bague4a), 30},
        {"excluded from the sale by \"Eliminer\" at another station", false, 3, eliminer, 0},
        {"sold at a price typed at this desk", true, 4, venteA30(bague4b), 30},
        {"excluded from the sale by \"Eliminer\" here", true, 3, eliminer, 0},
    };
    sql("UPDATE InsDet SET NRec = 7 WHERE NCage = 3");
    w->Tab1->setCurrentIndex(4);
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        w->TxtChgCage->setText(QString::number(c.ncage));
        w->TxtChgCage_DblClick();
        ASSERT_TRUE(w->FrameChgPrix2->isVisible()) << statut().toStdString();
        w->TxtChgPrV->setText("20");
        if (c.ici)
            c.change();
        else
            autrePoste(c.change);
        w->CmdChgOk_Click();
        EXPECT_TRUE(boites().last().startsWith(
            QString("Le prix éleveur de la cage N° %1 a été changé%2 depuis son affichage")
                .arg(c.ncage)
                .arg(c.ici ? QString() : QStringLiteral(" à un autre poste"))))
            << boites().last().toStdString();
        EXPECT_EQ(montant("SELECT Prv FROM InsDet WHERE NCage = ?", {c.ncage}), c.stocke);
        ASSERT_TRUE(w->FrameChgPrix2->isVisible());
        EXPECT_EQ(w->TxtChgPrV->text(), TextePrix(dao::Currency::fromDouble(c.stocke)));
        w->TxtChgPrV->setText("20");
        w->CmdChgOk_Click();
        EXPECT_EQ(montant("SELECT Prv FROM InsDet WHERE NCage = ?", {c.ncage}), 20.0);
        EXPECT_FALSE(w->FrameChgPrix2->isVisible());
    }
    // The sales stand as they were made.
    EXPECT_EQ(montant("SELECT CUV FROM InsEnt WHERE CodeEle = 1"), 85.0);
}

// A line chosen at the correction tab whose invoice's payment was changed at another desk before
// "&OK": nothing is cancelled with the refund chosen for the old payment; loaded again, the line
// shows its payment and is cancelled.
TEST_F(OngletsSuivi, APaymentChangedElsewhereAfterTheLineWasChosenIsNotCancelled) {
    cageCorrigee(1);
    choisit(1);
    ASSERT_TRUE(w->FrameCor2->isVisible());
    EXPECT_TRUE(w->OptCorP[1]->isChecked());
    autrePoste([&] { ChangeModePaiement(ModVOLYRA::Db, static_cast<int16_t>(nf), "E", "C", 10); });
    w->CmdCor2Ok_Click();
    EXPECT_TRUE(boites().last().startsWith("Le paiement de cette vente a été changé à un autre poste depuis "
                                           "son affichage (E affiché, C enregistré)"))
        << boites().last().toStdString();
    EXPECT_EQ(compte("Ventes"), 1);
    EXPECT_EQ(w->GridC->TextMatrix(1, CorType), "Ve");
    EXPECT_FALSE(w->FrameCor2->isVisible());
    w->CmdCorrecAnn_Click();
    cageCorrigee(1);
    choisit(1);
    EXPECT_TRUE(w->OptCorP[0]->isChecked());
    w->CmdCor2Ok_Click();
    EXPECT_EQ(valeur("SELECT group_concat(TypeVente || Paiment, ',') FROM (SELECT * FROM Ventes ORDER BY "
                     "TypeVente DESC)")
                  .toString(),
              "VAC,AVC");
}

// The same payment changed by this program (the desk's payment step) after the line was chosen:
// refused just the same, told as a change since it was shown, with no word of another station.
TEST_F(OngletsSuivi, APaymentChangedHereAfterTheLineWasChosenIsNotBlamedOnAnotherStation) {
    cageCorrigee(1);
    choisit(1);
    ASSERT_TRUE(w->FrameCor2->isVisible());
    ChangeModePaiement(ModVOLYRA::Db, static_cast<int16_t>(nf), "E", "C", 10);
    w->CmdCor2Ok_Click();
    EXPECT_TRUE(boites().last().startsWith(
        "Le paiement de cette vente a été changé depuis son affichage (E affiché, C enregistré)"))
        << boites().last().toStdString();
    EXPECT_EQ(compte("Ventes", "TypeVente = 'Ve'"), 1);
}

TEST_F(OngletsSuivi, TheRecapTabAndTheCountByRace) {
    sql("UPDATE InsEnt SET CUV = 100 WHERE CodeEle = 1"); // above what the sold cages show
    w->Tab1->setCurrentIndex(3);
    EXPECT_EQ(w->LblCuAch[1]->text(), TexteMonnaie(dao::Currency::fromInt(30)));
    EXPECT_EQ(w->LblCUV->text(), TexteMonnaie(dao::Currency::fromInt(100)));
    EXPECT_EQ(statut(), "Attention différence entre Ventes et InsDet");
    EXPECT_TRUE(w->GridTotFac->isVisible());
    EXPECT_EQ(w->GridTotFac->TextMatrix(1, 1), "ACHETEUR Marc");
    EXPECT_EQ(ui::test::LegendesCoupees(w.get()), QStringList());
    w->CmdRecapCopie_Click();
    EXPECT_EQ(boites().last(), "Informations copié dans le presse-papier");
    EXPECT_TRUE(QApplication::clipboard()->text().endsWith(
        QString::number(nf) + "\tACHETEUR Marc\t" + TexteMonnaie(dao::Currency::fromInt(30)) + "\t\r\n"));
    frmDetailVente d;
    d.show();
    d.Charge();
    ASSERT_EQ(d.Grid->Rows(), 4); // group 11, category 1, total
    EXPECT_EQ(d.Grid->TextMatrix(3, 1), "Total");
    EXPECT_EQ(d.Grid->TextMatrix(3, 5), "1");
    EXPECT_EQ(ui::test::LegendesCoupees(&d), QStringList());
    d.MnuCopier_Click();
    EXPECT_EQ(QApplication::clipboard()->text().count('\r'), 2);
    EXPECT_EQ(boites().last(),
              "Grille copier dans le presse-papier, vous pouvez le coller dans un autre programme");
}

TEST_F(OngletsSuivi, OneExhibitorsSalesAndTheRegisterTabs) {
    w->Tab1->setCurrentIndex(5);
    const int i = w->CmbPrt->findText("DUPONT Jean");
    ASSERT_GE(i, 0);
    w->CmbPrt->setCurrentIndex(i);
    w->CmbPrt_Click();
    ASSERT_TRUE(w->FrameVenteEleveur->isVisible());
    EXPECT_EQ(w->FrameVenteEleveur->title(), "Vente : DUPONT Jean");
    EXPECT_EQ(w->GridVenteEle->TextMatrix(0, 2), "Euros");
    EXPECT_EQ(w->GridVenteEle->TextMatrix(1, 1), "Oui");
    const int total = w->GridVenteEle->Rows() - 1;
    EXPECT_EQ(w->GridVenteEle->TextMatrix(total, 0), "Total");
    EXPECT_EQ(w->GridVenteEle->TextMatrix(total, 2), TextePrix(dao::Currency::fromInt(25)));
    EXPECT_EQ(ui::test::LegendesCoupees(w.get()), QStringList());
    w->CmbPrt->setCurrentIndex(w->CmbPrt->findText("ACHETEUR Marc"));
    w->CmbPrt_Click();
    EXPECT_EQ(boites().last(), "Liste Vide");

    w->Tab1->setCurrentIndex(6);
    EXPECT_EQ(w->LblRVSize->text(), "Taille Police =  10");
    EXPECT_TRUE(w->OptRV[1]->isChecked());
    ASSERT_TRUE(w->GridRV->isVisible());
    EXPECT_EQ(w->GridRV->Rows(), 2);
    EXPECT_TRUE(w->TxtRVTitre->text().startsWith("Registre de Vente (annexe 10) "));
    EXPECT_EQ(ui::test::LegendesCoupees(w.get()), QStringList());
    w->HSRV->setValue(6);
    dialogs.AnswerPrinter({});
    w->CmdRVPrint_Click();
    const print::RecordedJob& j = enregistreur().Last();
    EXPECT_TRUE(j.ended);
    ASSERT_TRUE(j.FindText("ACHETEUR Marc"));
    EXPECT_EQ(j.FindText("ACHETEUR Marc")->font.size, 6);
}

// The sales of the longest names, races, rings and cage type at the largest prices.
class SuiviLongues : public OngletsSuivi {
protected:
    void AvantOuverture() override {
        using namespace testkit::longues;
        Allonge(db);
        sql("UPDATE Bague SET NBague = ?", {Bague});
        sql("UPDATE InsDet SET NCage = NCage + 99990");
        EXPECT_EQ(vend(99991, 83333).refus, RefusVente::Aucun);
        EXPECT_EQ(vend(99993, 83333).refus, RefusVente::Aucun);
        EXPECT_EQ(vend(99994, 83333, {bague4a}).refus, RefusVente::Aucun);
    }
};

// The register in its smallest and largest sizes and the sold list, printed to a PDF file from the
// printer dialog: no two words cross, none leaves the page.
TEST_F(SuiviLongues, TheRegisterAndTheSoldListKeepTheLongestValuesWithinTheirColumns) {
    using namespace testkit::longues;
    const auto pdf = [&](const QString& quoi, const std::function<void()>& imprime) {
        SCOPED_TRACE(quoi.toStdString());
        const Lecture l = ImprimeParLeDialogue(dialogs, shows + "suivi.pdf", imprime);
        ASSERT_TRUE(l.imprime) << boites().join(" | ").toStdString();
        if (!pdfwords::PdfToolsAvailable()) return;
        EXPECT_TRUE(pdfwords::Find(l.mots, "99991"));
        EXPECT_EQ(l.Defauts(), "");
    };
    ModVOLYRA::NomAssociation = "SOCIETE D'AVICULTURE DE SAINT-MAXIMIN-LA-SAINTE-BAUME";
    w->Tab1->setCurrentIndex(6);
    w->TxtRVTitre->setText(w->TxtRVTitre->text() + " " + Nom + " " + Ville);
    for (const int taille : {w->HSRV->minimum(), 10, w->HSRV->maximum()}) {
        w->HSRV->setValue(taille);
        pdf(QString("registre %1").arg(taille), [&] { w->CmdRVPrint_Click(); });
    }
    w->Tab1->setCurrentIndex(2);
    w->CmdListeOk_Click();
    ASSERT_TRUE(w->FrameVendue->isVisible());
    pdf("liste", [&] { w->CmdLstPrint_Click(); });
}

TEST_F(OngletsSuivi, TheSoldListTab) {
    w->Tab1->setCurrentIndex(2);
    EXPECT_EQ(w->TxtTime[0]->text(), "00:00");
    EXPECT_EQ(w->TxtTime[1]->text(), "23:59");
    EXPECT_TRUE(w->OptListe[0]->isChecked());
    EXPECT_EQ(ui::test::LegendesCoupees(w.get()), QStringList());
    w->CmdListeOk_Click();
    ASSERT_TRUE(w->FrameVendue->isVisible());
    ASSERT_EQ(w->GridV->Rows(), 1 + 1 + 4);
    EXPECT_EQ(w->GridV->TextMatrix(1, 1), "ACHETEUR Marc");
    EXPECT_EQ(w->GridV->TextMatrix(2, 2), "Espece");
    EXPECT_EQ(ui::test::LegendesCoupees(w.get()), QStringList());
    // The legends wrap where they must, and show every line they wrap to, level with the buttons
    // beside them whatever the window's size.
    for (const QLabel* l : w->LblNote) {
        EXPECT_LE(l->heightForWidth(l->contentsRect().width()), l->contentsRect().height())
            << l->text().toStdString();
        EXPECT_EQ(l->y(), w->CmdAnnV->y()) << l->text().toStdString();
    }
    w->CmdVenduClipBoard_Click();
    EXPECT_EQ(QApplication::clipboard()->text().count("\r\n"), 5);
    dialogs.AnswerPrinter({});
    w->CmdLstPrint_Click();
    const print::RecordedJob& j = enregistreur().Last();
    EXPECT_TRUE(j.ended);
    EXPECT_TRUE(j.FindText("ACHETEUR Marc"));
    EXPECT_TRUE(j.FindText("Race/Annexe"));
    EXPECT_EQ(ligne(path, "PG", "LSTVCOL1", "Nbr").toInt(), w->GridV->ColWidth(1));
    EXPECT_GE(w->GridV->ColWidth(1), 2800);
    w->CmdAnnV_Click();
    EXPECT_TRUE(w->FrameListe->isVisible());
    w->TxtDt[0]->setText("");
    w->CmdListeOk_Click();
    EXPECT_EQ(boites().last(), "Date Invalide");
    EXPECT_TRUE(w->FrameListe->isVisible());
    QMouseEvent double_(QEvent::MouseButtonDblClick, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton,
                        Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w->TxtDt[0], &double_);
    EXPECT_EQ(w->TxtDt[0]->text(), QLocale().toString(QDate::currentDate(), QLocale::ShortFormat));
    w->OptListe_Click(2);
    EXPECT_TRUE(w->LblNote[0]->isHidden());
    EXPECT_FALSE(w->LblNote[1]->isHidden());
}

// A printout writes only the widths changed here since the list was built, over the rows as they
// were then: another station's widths stay, and the user is told of the one both changed.
TEST_F(OngletsSuivi, TheSoldListPrintoutWritesOnlyTheWidthsChangedHere) {
    w->Tab1->setCurrentIndex(2);
    w->CmdListeOk_Click();
    ASSERT_TRUE(w->FrameVendue->isVisible());
    autrePoste([] {
        for (const auto& [arg, v] : {std::pair{"LSTVCOL3", 900}, std::pair{"LSTVCOL5", 1500}})
            ModVOLYRA::EcritTables("PG", arg, QString(), v, false);
    });
    w->GridV->SetColWidth(0, 700);  // here only
    w->GridV->SetColWidth(5, 1300); // both
    const qsizetype avant = boites().size();
    dialogs.AnswerPrinter({});
    w->CmdLstPrint_Click();
    EXPECT_EQ(ligne(path, "PG", "LSTVCOL0", "Nbr").toInt(), 700);
    EXPECT_EQ(ligne(path, "PG", "LSTVCOL3", "Nbr").toInt(), 900);
    EXPECT_EQ(ligne(path, "PG", "LSTVCOL5", "Nbr").toInt(), 1500);
    EXPECT_EQ(ligne(path, "PG", "LSTVCOL6", "Nbr").toInt(), 2000);
    EXPECT_EQ(boites().mid(avant).filter("Modifié sur un autre poste"),
              QStringList{"Modifié sur un autre poste depuis son chargement :\r\nListe cages vendues, "
                          "Largeur colonne 6 : 1500 gardé, 1300 saisi ici non enregistré"});
}

// Each line of the sold list in its colours over the whole row, its first cell included: a cage
// sale as the grid draws it, an annex sale light yellow, a cancelled sale red and its
// counter-entry dark red with white text, the totals in the buttons' colour.
TEST_F(OngletsSuivi, TheSoldListsLinesInTheirColours) {
    vend(2, 30);
    cageCorrigee(2);
    choisit(1);
    w->CmdCor2Ok_Click();
    ASSERT_EQ(compte("Ventes", "TypeVente = 'AV'"), 1);
    ASSERT_EQ(EnregistreAnnexe(db, {.nfacture = static_cast<int16_t>(nf),
                                    .codeAch = 10,
                                    .codeEmb = 1,
                                    .quantite = 3,
                                    .paiement = "E"}),
              QString());
    w->Tab1->setCurrentIndex(2);
    w->CmdListeOk_Click();
    ui::GrilleFlex* g = w->GridV;
    ASSERT_EQ(g->Rows(), 1 + 3 + 1 + 4);
    // The colour table: by line kind and type, and how many lines of each the list holds.
    const QColor boutons = w->palette().color(QPalette::Button);
    const struct {
        bool annexe, total;
        const char* type;
        QColor fond, encre;
        int lignes;
    } couleurs[] = {{false, false, "Ve", QColor(), QColor(), 1}, // a cage sale, the grid's own
                    {false, false, "VA", QColor(255, 0, 0), Qt::white, 1},
                    {false, false, "AV", QColor(128, 0, 0), Qt::white, 1},
                    {true, false, "Ve", QColor(255, 255, 128), Qt::black, 1},
                    {false, true, "", boutons, Qt::black, 4}};
    std::vector<int> vues(std::size(couleurs));
    for (int r = 1; r < g->Rows(); ++r) {
        const bool total = r >= g->Rows() - 4, annexe = g->TextMatrix(r, 2) == "Carton";
        for (size_t k = 0; k < std::size(couleurs); ++k) {
            const auto& c = couleurs[k];
            if (c.annexe != annexe || c.total != total || g->TextMatrix(r, 4) != QLatin1String(c.type))
                continue;
            ++vues[k];
            for (const int col : {0, 7}) {
                const ui::ModeleGrille::Cellule& cellule = g->Modele()->CelluleEn(r, col);
                EXPECT_EQ(cellule.fond, c.fond) << r << " " << col;
                EXPECT_EQ(cellule.encre, c.encre) << r << " " << col;
            }
        }
    }
    for (size_t k = 0; k < std::size(couleurs); ++k) EXPECT_EQ(vues[k], couleurs[k].lignes) << k;
    EXPECT_EQ(g->TextMatrix(g->Rows() - 5, 0), "1"); // the annex code
}

// A build whose reading fails, abandoned, leaves the settings panel and a grid that is told of
// what it holds again; the next build shows the list.
TEST_F(OngletsSuivi, ASoldListWhoseReadingFailsLeavesTheSettingsAndAGridThatDrawsAgain) {
    w->Tab1->setCurrentIndex(2);
    w->CmdListeOk_Click();
    w->CmdAnnV_Click();
    // Gone behind the layer's back, as another program could take it.
    ASSERT_EQ(
        sqlite3_exec(db.handle(), "ALTER TABLE VenteEmballage RENAME TO Ailleurs", nullptr, nullptr, nullptr),
        SQLITE_OK);
    dialogs.Answer(ui::vbAbort);
    w->CmdListeOk_Click();
    EXPECT_TRUE(boites().last().contains("VenteEmballage")) << boites().last().toStdString();
    EXPECT_TRUE(w->FrameListe->isVisible());
    EXPECT_FALSE(w->FrameVendue->isVisible());
    EXPECT_TRUE(w->GridV->Redraw());
    EXPECT_EQ(w->GridV->model()->rowCount(), w->GridV->Rows());
    ASSERT_EQ(
        sqlite3_exec(db.handle(), "ALTER TABLE Ailleurs RENAME TO VenteEmballage", nullptr, nullptr, nullptr),
        SQLITE_OK);
    w->CmdListeOk_Click();
    EXPECT_TRUE(w->FrameVendue->isVisible());
    EXPECT_EQ(w->GridV->model()->rowCount(), 1 + 1 + 4);
}

// Built a second time over a full grid, the sold list and the register show what their grids
// hold: every row, the caption row as the headings, the widths and heights given.
TEST_F(OngletsSuivi, ListsBuiltAgainShowWhatTheirGridsHold) {
    w->Tab1->setCurrentIndex(2);
    w->CmdListeOk_Click();
    w->CmdAnnV_Click();
    w->CmdListeOk_Click();
    ui::GrilleFlex* v = w->GridV;
    ASSERT_EQ(v->Rows(), 1 + 1 + 4);
    EXPECT_EQ(v->model()->rowCount(), v->Rows());
    EXPECT_TRUE(v->isRowHidden(0));
    EXPECT_FALSE(v->isRowHidden(1));
    EXPECT_EQ(v->model()->data(v->model()->index(1, 1)).toString(), "ACHETEUR Marc");
    EXPECT_EQ(v->horizontalHeader()->height(), ui::Pixels(550));
    EXPECT_EQ(v->rowHeight(v->Rows() - 1), ui::Pixels(500));
    for (int c = 0; c < 8; ++c) EXPECT_EQ(v->columnWidth(c), ui::Pixels(v->ColWidth(c))) << c;
    w->Tab1->setCurrentIndex(6);
    w->OptRV[0]->click();
    ui::GrilleFlex* r = w->GridRV;
    ASSERT_EQ(r->Rows(), 2);
    EXPECT_EQ(r->model()->rowCount(), 2);
    EXPECT_TRUE(r->isRowHidden(0));
    EXPECT_EQ(r->rowHeight(1), ui::Pixels(1000));
    EXPECT_EQ(r->columnWidth(1), ui::Pixels(4000));
}

// The buyer's column grows to the widest buyer of the list, measured in the grid's font, and
// only then: a short name keeps the stored width, a long one (Latin-1 or not, narrow letters just
// past the column) gives its own width.
TEST_F(OngletsSuivi, TheBuyersColumnGrowsToTheWidestName) {
    w->Tab1->setCurrentIndex(2);
    const QFontMetrics mesure(w->GridV->font());
    const double twipsPixel = 1440.0 / w->GridV->logicalDpiX();
    const auto largeur = [&](const QString& t) {
        return std::lround(mesure.horizontalAdvance(t) * twipsPixel);
    };
    // The buyer's name holds 30 characters.
    QString etroit = QStringLiteral("ACHETEUR ");
    while (largeur(etroit) <= 2800) etroit += QLatin1Char('a');
    ASSERT_LE(etroit.size(), 30);
    const struct {
        QString nom;
        long attendue;
    } cas[] = {{QStringLiteral("ACHETEUR Marc"), 2800},
               {QString(30, QLatin1Char('W')), largeur(QString(30, QLatin1Char('W')))},
               {etroit, largeur(etroit)},
               {QStringLiteral("Łukasz Żółkiewski-Wiśniewski"),
                std::max(2800L, largeur(QStringLiteral("Łukasz Żółkiewski-Wiśniewski")))}};
    for (const auto& c : cas) {
        db.Execute(QStringLiteral("UPDATE Eleveur SET Nom = ? WHERE CodeEle = 10"), {c.nom},
                   dao::dbFailOnError);
        w->CmdListeOk_Click();
        ASSERT_EQ(w->GridV->TextMatrix(1, 1), c.nom);
        EXPECT_EQ(w->GridV->ColWidth(1), c.attendue) << c.nom.toStdString();
        w->CmdAnnV_Click();
    }
}

// A double-click on a line of the sold list or of one exhibitor's sales opens the cage
// information window on that cage; their caption rows and the exhibitor's total row open nothing.
TEST_F(OngletsSuivi, ADoubleClickOpensTheCageOfItsLine) {
    QStringList ouvertes;
    ModVOLYRA::LiensCage().InformationCage = [&](QWidget*, const QString& n) { ouvertes << n; };
    w->Tab1->setCurrentIndex(2);
    w->CmdListeOk_Click();
    int cage = -1;
    for (int r = 1; r < w->GridV->Rows() && cage < 0; ++r)
        if (w->GridV->TextMatrix(r, 0) == "1") cage = r;
    ASSERT_GT(cage, 0);
    w->GridV->SetRow(0);
    w->GridV_DblClick();
    w->GridV->SetRow(cage);
    w->GridV_DblClick();
    w->Tab1->setCurrentIndex(5);
    w->CmbPrt->setCurrentIndex(w->CmbPrt->findText("DUPONT Jean"));
    w->CmbPrt_Click();
    w->GridVenteEle->SetRow(w->GridVenteEle->Rows() - 1);
    w->GridVenteEle_DblClick();
    w->GridVenteEle->SetRow(1);
    w->GridVenteEle_DblClick();
    EXPECT_EQ(ouvertes, QStringList({"1", w->GridVenteEle->TextMatrix(1, 0)}));
    ModVOLYRA::LiensCage() = {};
}

} // namespace
