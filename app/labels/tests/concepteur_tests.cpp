// The field layout designer offscreen: dragging held inside the preview, the field dialog, the
// font dialog, constants and ticks, and what the designer hands back to print and save.
#include "app/labels/concepteur.h"
#include "app/labels/disposition.h"
#include "app/labels/frmdetailetiqu.h"
#include "app/labels/impression.h"
#include "app/labels/planche.h"
#include "app/labels/tests/bips.h"
#include "app/labels/tests/fixture.h"
#include "core/app/monnaie.h"
#include "core/app/saisie.h"
#include "platform/ui/barreetat.h"
#include "platform/ui/forme.h"
#include "platform/ui/tests/legendes.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <memory>

using namespace Voly_Eti;

namespace {

// Distances are in twips, at 56.68 to the millimetre. A field may not go nearer than 57 twips,
// about 1 mm, to the top or left, and must end 100 twips above the bottom.
TEST(BorneDeplacement, HeldInsideThePreviewInTheOrderOfTheTests) {
    struct Cas {
        const char* nom;
        QPointF demande;
        double largeurChamp;
        QPointF attendu;
    };
    const double l = 5612, h = 2154; // 99 × 38 mm
    // The order of the tests shows in the last case: the right edge is applied after the left one,
    // so a field of 7000 twips on a preview of 5612 ends at -1388 and is not brought back to 57.
    const Cas cas[] = {
        {"top-left corner", {-400, -30}, 1500, {57, 57}},
        {"right edge", {9000, 500}, 1500, {l - 1500, 500}},
        {"bottom edge", {500, 9000}, 1500, {500, h - 300 - 100}},
        {"inside", {600, 700}, 1500, {600, 700}},
        {"wider than the preview", {200, 200}, 7000, {l - 7000, 200}},
    };
    for (const Cas& c : cas)
        EXPECT_EQ(BorneDeplacement(c.demande, l, h, c.largeurChamp, 300), c.attendu) << c.nom;
}

// Both the comma and the dot are taken as the decimal mark. What cannot be read gives no value
// rather than 0, which would pass for a real place.
TEST(EntierSaisi, WholeNumbersOfThirtyTwoBits) {
    EXPECT_EQ(EntierSaisi("12"), 12);
    EXPECT_EQ(EntierSaisi(" -3 "), -3);
    EXPECT_EQ(EntierSaisi("2,5"), 2); // halves to even
    EXPECT_EQ(EntierSaisi("3.5"), 4);
    EXPECT_EQ(EntierSaisi(""), std::nullopt);
    EXPECT_EQ(EntierSaisi("abc"), std::nullopt);
    EXPECT_EQ(EntierSaisi("1,2,3"), std::nullopt);
    // One past the largest 32-bit number is refused, while the smallest, just below, is accepted.
    EXPECT_EQ(EntierSaisi("2147483648"), std::nullopt);
    EXPECT_EQ(EntierSaisi("-2147483648"), std::numeric_limits<int32_t>::min());
}

// Holds a designer on a real window with a status bar. Most tests call the mouse handlers
// directly, with positions in twips relative to the field; one sends true Qt events to check the
// way from screen pixels to those handlers.
class Designer : public ImpressionEtiquettes {
protected:
    std::unique_ptr<QWidget> fenetre = std::make_unique<QWidget>();
    ui::BarreEtat* barre = nullptr;
    std::unique_ptr<Concepteur> c;
    // Replaces the global beep while the test lives and puts the former one back when the fixture
    // is destroyed.
    CompteBips bip;
    int& bips = bip.n;

    void SetUp() override {
        ImpressionEtiquettes::SetUp();
        fenetre->resize(900, 500);
        barre = new ui::BarreEtat(fenetre.get());
        barre->AjoutePanneau("Panel1");
        c = std::make_unique<Concepteur>(fenetre.get(), barre);
    }
    void TearDown() override {
        // The designer goes before the window that carries its labels and boxes; the other way
        // round it would be left with deleted widgets.
        c.reset();
        fenetre.reset();
        ImpressionEtiquettes::TearDown();
    }
    // The layout of `type` on a label of 99 × 38 mm, with the samples given.
    void charge(const QString& type, const std::vector<QVariant>& exemples, double l = 99, double h = 38) {
        // The size must be set before the layout is loaded, because loading brings fields that lie
        // outside back within the preview.
        c->Dimensionne(l, h);
        c->Charge(type, layout(type, "L7163"), exemples);
        // Without a shown window, isVisible would be false for every field, ticked or not.
        fenetre->show();
    }
    std::vector<QVariant> adresse() const {
        return {"DUPONT Jean", "12 rue des Lilas", "Bât. B", "75012", "PARIS", "France"};
    }
    QString statut() const { return barre->Texte(1); }
    // Widgets are measured in whole pixels, so a width in twips moves in steps of one pixel.
    double largeur(int i) const { return ui::Twips(c->Lbl1[i]->width()); }
    double hauteur(int i) const { return ui::Twips(c->Lbl1[i]->height()); }
    // A drag of field i from (10, 10) inside it to (x, y), twips.
    void glisse(int i, double x, double y) {
        // The shift is the end point less the (10, 10) of the press, so glisse(3, 10, 10) is a
        // drag that goes nowhere.
        c->Lbl1_MouseDown(i, Qt::LeftButton, 10, 10);
        c->Lbl1_MouseMove(i, Qt::LeftButton, x, y);
        c->Lbl1_MouseUp(i, Qt::LeftButton);
    }
    // The field dialog answered by `f` on a click of `bouton` on field i.
    void detail(int i, const std::function<void(frmDetailEtiqu&)>& f, int bouton = Qt::RightButton) {
        // The hook receives the dialog in place of a user. It runs inside the press, so the
        // answers are already applied when this returns.
        c->MontreDetail = f;
        c->Lbl1_MouseDown(i, bouton, 30, 30);
    }
    // Drawn where it prints: the label at the pixels of its whole millimetres.
    void dessineCommeImprime(int i) {
        // The place is turned from millimetres to twips, cut to a whole number, then turned to
        // pixels; a label left where the mouse dropped it, between two millimetres, would fail.
        EXPECT_EQ(c->Lbl1[i]->x(), ui::Pixels(static_cast<int>(Twips(c->PosLChamp[i]))));
        EXPECT_EQ(c->Lbl1[i]->y(), ui::Pixels(static_cast<int>(Twips(c->PosHChamp[i]))));
    }
};

TEST_F(Designer, DragStopsAtTheEdgesOfThePreview) {
    charge("2", adresse());
    const double l = c->LargeurApercu(), h = c->HauteurApercu();
    EXPECT_DOUBLE_EQ(l, 99 * 56.68);
    // The preview keeps its exact width, 5611.32 twips, but the widget is sized from the whole
    // part, 5611.
    EXPECT_EQ(c->Pic->width(), ui::Pixels(static_cast<int>(99 * 56.68)));

    glisse(0, -5000, -5000);
    EXPECT_EQ(statut(), "Largeur =1 - Hauteur =1");
    EXPECT_EQ(c->PosLChamp[0], 1);
    EXPECT_EQ(c->PosHChamp[0], 1);
    EXPECT_EQ(c->GaucheTwips(0), 57);
    EXPECT_EQ(c->HautTwips(0), 57);
    EXPECT_TRUE(c->Modifie());
    dessineCommeImprime(0);

    // Clears the mark of the first drag, so that the next check speaks for the second one alone.
    c->MarqueEnregistre();
    glisse(1, 50000, 50000);
    EXPECT_EQ(c->PosLChamp[1], MmDeTwips(l - largeur(1)));
    EXPECT_EQ(c->PosHChamp[1], MmDeTwips(h - hauteur(1) - 100));
    // The place is rounded to a whole millimetre, so the edge may be missed by half of one, about
    // 28 twips.
    EXPECT_NEAR(c->GaucheTwips(1) + largeur(1), l, 56.68 / 2); // right edge on the preview's edge
    EXPECT_NEAR(c->HautTwips(1) + hauteur(1), h - 100, 56.68 / 2);
    EXPECT_TRUE(c->Modifie());
    dessineCommeImprime(1);

    // A field wider than the preview ends left of it.
    c->Dimensionne(60, 38);
    const double etroit = c->LargeurApercu();
    // The constant is part of the caption, so twenty wide letters stretch the label beyond the 60
    // mm of the preview.
    c->TxtCnt[2]->setText(QString(20, QLatin1Char('W')));
    ASSERT_GT(largeur(2), etroit);
    glisse(2, 300, 300);
    EXPECT_LT(c->PosLChamp[2], 0);
    // The right edge wins over the left margin, which makes the stored place negative.
    EXPECT_EQ(c->PosLChamp[2], MmDeTwips(etroit - largeur(2)));

    // What the designer hands back is what it shows.
    const std::vector<Champ> champs = c->Champs();
    ASSERT_EQ(champs.size(), 6u);
    EXPECT_EQ(champs[0].PosL, 1);
    EXPECT_EQ(champs[0].PosH, 1);
    EXPECT_EQ(champs[1].PosL, c->PosLChamp[1]);
}

TEST_F(Designer, DragStepEvenWithoutAMoveMarksAndAPlainClickDoesNot) {
    charge("2", adresse());
    const int h = c->PosHChamp[3], l = c->PosLChamp[3];
    // A press and a release with no move between them leave the place, the mark and the cursor as
    // they were.
    c->Lbl1_MouseDown(3, Qt::LeftButton, 10, 10);
    c->Lbl1_MouseUp(3, Qt::LeftButton);
    EXPECT_EQ(c->PosHChamp[3], h);
    EXPECT_EQ(c->PosLChamp[3], l);
    EXPECT_FALSE(c->Modifie());
    EXPECT_EQ(statut(), TexteStatut(l, h));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    int changes = 0;
    QObject::connect(c.get(), &Concepteur::Change, [&] { ++changes; });
    // A move event marks the layout and signals the change once, even when it ends on the point of
    // the press.
    glisse(3, 10, 10);
    EXPECT_EQ(c->PosHChamp[3], h);
    EXPECT_TRUE(c->Modifie());
    EXPECT_EQ(changes, 1);
}

TEST_F(Designer, MouseEventsOfTheScreen) {
    charge("2", adresse());
    QLabel* lbl = c->Lbl1[0];
    const QPointF dedans(2, 2);
    const auto envoie = [&](QEvent::Type t, QPointF p, Qt::MouseButton b, Qt::MouseButtons bs) {
        QMouseEvent e(t, p, lbl->mapToGlobal(p), b, bs, Qt::NoModifier);
        QApplication::sendEvent(lbl, &e);
    };
    // Entering a field from the background beeps once and shows the help.
    QMouseEvent fond(QEvent::MouseMove, QPointF(1, 1), c->Pic->mapToGlobal(QPointF(1, 1)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    // Passing over the background clears the help and makes the next move count as an entry, which
    // is why two moves inside the field beep once.
    QApplication::sendEvent(c->Pic, &fond);
    EXPECT_EQ(statut(), "");
    envoie(QEvent::MouseMove, dedans, Qt::NoButton, Qt::NoButton);
    envoie(QEvent::MouseMove, dedans, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(bips, 1);
    EXPECT_EQ(statut(), "Bouton Gauche pour Déplacer, Bouton Droit pour Police du champs : Nom");
    // Ten millimetres to the right and five down, in screen pixels.
    const int h = c->PosHChamp[0], l = c->PosLChamp[0];
    envoie(QEvent::MouseButtonPress, dedans, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(lbl->frameShape(), QFrame::Box);
    // The press sets a cursor for the whole application; the release has to take it off again, or
    // it would stay after the drag.
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    // At 15 twips to the pixel, 10 mm is 566.8 twips or about 37.8 pixels, and 5 mm about 18.9. As
    // in Qt's own move events, the button is given among those held, not as the cause.
    envoie(QEvent::MouseMove, dedans + QPointF(10 * 56.68 / 15, 5 * 56.68 / 15), Qt::NoButton,
           Qt::LeftButton);
    // The release is sent from the starting point, yet the field stays at its new place: the moves
    // alone decide it.
    envoie(QEvent::MouseButtonRelease, dedans, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(c->PosLChamp[0], l + 10);
    EXPECT_EQ(c->PosHChamp[0], h + 5);
    EXPECT_EQ(lbl->frameShape(), QFrame::NoFrame);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    dessineCommeImprime(0);
}

TEST_F(Designer, FieldDialogPlacesByMillimetres) {
    charge("2", adresse());
    int appels = 0;
    detail(0, [&](frmDetailEtiqu& d) {
        ++appels;
        EXPECT_EQ(d.windowTitle(), "Détail champs etiquette");
        EXPECT_FALSE(d.LargeurMaximum());
        EXPECT_EQ(d.Txt[0]->text(), "4"); // the top, then the left
        EXPECT_EQ(d.Txt[1]->text(), "5");
        d.Txt[0]->setText("12");
        d.Txt[1]->setText("30");
        // The width box is hidden for an address field, so what it holds must not reach PosB,
        // which stays 0.
        d.Txt[2]->setText("77"); // hidden: not read
        d.CmdOK->click();
        EXPECT_TRUE(d.isHidden());
    });
    EXPECT_EQ(appels, 1);
    EXPECT_EQ(c->PosHChamp[0], 12);
    EXPECT_EQ(c->PosLChamp[0], 30);
    EXPECT_EQ(c->PosBChamp[0], 0);
    EXPECT_EQ(c->GaucheTwips(0), 1700); // 1700.4
    EXPECT_EQ(c->HautTwips(0), 680);    // 680.16
    EXPECT_TRUE(c->Modifie());
    dessineCommeImprime(0);

    // Beyond the preview, by the middle button.
    c->MarqueEnregistre();
    // Typed places are not held inside the preview as a drag is: 200 on a label 38 mm high and -3
    // are both kept.
    detail(
        1,
        [](frmDetailEtiqu& d) {
            d.Txt[0]->setText("200");
            d.Txt[1]->setText("-3");
            d.CmdOK->click();
        },
        Qt::MiddleButton);
    EXPECT_EQ(c->PosHChamp[1], 200);
    EXPECT_EQ(c->PosLChamp[1], -3);
    EXPECT_TRUE(c->Modifie());

    // Annuler keeps the place and marks the layout.
    c->MarqueEnregistre();
    // The 9 typed before the cancel is dropped and the top stays at 15, but the layout is marked
    // as changed all the same.
    detail(2, [](frmDetailEtiqu& d) {
        d.Txt[0]->setText("9");
        d.CmdAnnuler->click();
    });
    EXPECT_EQ(c->PosHChamp[2], 15);
    EXPECT_TRUE(c->Modifie());
    EXPECT_TRUE(dialogs.Asked().empty());
}

TEST_F(Designer, FieldDialogRefusesWhatIsNoWholeNumber) {
    charge("2", adresse());
    // 40000 fits in 32 bits and is refused all the same, so the dialog is stricter than
    // EntierSaisi.
    for (const char* faux : {"", "douze", "2147483648", "40000"}) {
        dialogs.Clear();
        detail(0, [&](frmDetailEtiqu& d) {
            // A dialog never shown counts as hidden, so it must be shown for the check after OK to
            // mean anything.
            d.show();
            d.Txt[0]->setText(QString::fromUtf8(faux));
            d.Txt[1]->setText("30");
            d.CmdOK->click();
            EXPECT_FALSE(d.isHidden()) << faux; // the user told, the dialog still open
            d.CmdPolice->click();
            EXPECT_FALSE(d.Police);
            d.CmdAnnuler->click();
        });
        // One message for OK and one for the font button: both check the boxes first, and the font
        // dialog is never reached.
        EXPECT_EQ(dialogs.Asked(ui::Question::MsgBox).size(), 2u) << faux;
        EXPECT_EQ(dialogs.Asked(ui::Question::ChooseFont).size(), 0u);
        EXPECT_EQ(c->PosHChamp[0], 4) << faux;
        EXPECT_EQ(c->PosLChamp[0], 5) << faux;
    }
}

TEST_F(Designer, ChequeAmountInWordsHasAMaximumWidth) {
    // The sample for the words is passed empty; the designer fills that field itself.
    charge("6", {"341,12 €", "", "DUPONT Jean", "01/06/2026", "."}, 175, 80);
    // Only the place shows its constant box on the cheque.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(c->TxtCnt[i]->isVisibleTo(fenetre.get()), i == 4) << i;
    const QString mots = ModVOLYRA::MontantEnLettres(341.12);
    EXPECT_EQ(c->ValeurChamp[1].toString(), mots); // fits in 100 mm

    // The figures and the name have no maximum width, so an accepted dialog leaves theirs at 0.
    for (int i : {0, 2}) {
        detail(i, [](frmDetailEtiqu& d) {
            EXPECT_FALSE(d.LargeurMaximum());
            d.CmdOK->click();
        });
        EXPECT_EQ(c->PosBChamp[i], 0);
    }
    detail(1, [](frmDetailEtiqu& d) {
        EXPECT_TRUE(d.LargeurMaximum());
        EXPECT_EQ(d.Txt[2]->text(), "100");
        d.Txt[2]->setText("40");
        d.CmdOK->click();
    });
    EXPECT_EQ(c->PosBChamp[1], 40);
    // The field's font is chosen before the expected text is cut, because where the lines break at
    // 40 mm depends on the width of the letters.
    PoliceChamp(c->Champs()[1]);
    const QString attendu = PrintLigne(mots, Twips(40));
    EXPECT_TRUE(attendu.contains("\r\n"));
    EXPECT_EQ(c->ValeurChamp[1].toString(), attendu);
    // The value keeps the line ends used for printing, while the label on screen takes plain line
    // feeds.
    EXPECT_EQ(c->Lbl1[1]->text(), QString(attendu).replace("\r\n", "\n"));
    EXPECT_EQ(c->Champs()[1].PosB, 40);
}

TEST_F(Designer, FontDialogThroughTheFieldDialog) {
    charge("2", adresse());
    QFont f("Times New Roman");
    f.setPointSizeF(8.25);
    f.setItalic(true);
    // Two answers in the order of the questions: the font, then its colour.
    dialogs.AnswerFont(f).AnswerColor(QColor(255, 0, 0));
    detail(4, [](frmDetailEtiqu& d) {
        d.Txt[0]->setText("20");
        // The font button also accepts the place: the dialog closes, the 20 typed above is
        // applied, and the flag tells the designer to ask for a font.
        d.CmdPolice->click();
        EXPECT_TRUE(d.Police);
        EXPECT_TRUE(d.isHidden());
    });
    EXPECT_EQ(c->PosHChamp[4], 20);
    Champ v = c->Champs()[4];
    EXPECT_EQ(v.Police, "Times New Roman");
    // Sizes are whole points, so 8.25 becomes 8.
    EXPECT_EQ(v.Size, 8);
    EXPECT_TRUE(v.Italic);
    EXPECT_FALSE(v.Bold);
    // Red is in the low byte of the stored colour, so pure red is 255.
    EXPECT_EQ(v.Color, 255);
    EXPECT_EQ(c->Lbl1[4]->palette().color(QPalette::WindowText), QColor(255, 0, 0));

    // A cancelled font dialog changes nothing, and asks no colour.
    dialogs.Clear();
    dialogs.Cancel();
    // The colour question comes after the font one, so giving up on the font must end the whole
    // choice with the field unchanged.
    c->Choix_Police(4);
    EXPECT_EQ(dialogs.Asked(ui::Question::ChooseColor).size(), 0u);
    EXPECT_EQ(c->Champs()[4].Police, "Times New Roman");
    EXPECT_EQ(c->Champs()[4].Color, 255);
}

TEST_F(Designer, ConstantsAndTicks) {
    charge("1", {398, "Femelle", "Petit Papillon Tricolore", "", "Adulte", "LEROY"});
    EXPECT_EQ(c->Lbl1[0]->text(), "N° Cage 398");
    // With no constant, the separating space goes too and the value stands alone.
    c->TxtCnt[0]->setText("");
    EXPECT_EQ(c->Lbl1[0]->text(), "398");
    EXPECT_TRUE(c->Modifie());
    c->TxtCnt[0]->setText("Cage");
    EXPECT_EQ(c->Lbl1[0]->text(), "Cage 398");
    EXPECT_EQ(c->Lbl1[0]->text().size(), 8);
    c->TxtCnt[0]->setText(QString(30, QLatin1Char('x')));
    // The box itself stops at twenty characters, and the layout handed back at the end holds the
    // same twenty.
    EXPECT_EQ(c->TxtCnt[0]->text().size(), 20);

    c->MarqueEnregistre();
    // A tick hides the field and goes into the layout handed back, but does not mark it as
    // changed, unlike an edited constant.
    c->ChkAff[1]->click();
    EXPECT_FALSE(c->Lbl1[1]->isVisible());
    EXPECT_FALSE(c->Modifie());
    EXPECT_FALSE(c->Champs()[1].Aff);
    c->ChkAff[1]->click();
    EXPECT_TRUE(c->Lbl1[1]->isVisible());
    EXPECT_FALSE(c->Modifie());
    // An unticked field of the layout stays hidden.
    EXPECT_FALSE(c->Lbl1[6]->isVisible());
    EXPECT_EQ(c->Champs()[0].Constante, QString(20, QLatin1Char('x')));

    QMouseEvent e(QEvent::MouseMove, QPointF(2, 2), c->TxtCnt[3]->mapToGlobal(QPointF(2, 2)), Qt::NoButton,
                  Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(c->TxtCnt[3], &e);
    EXPECT_EQ(statut(), "Constante avant la variable");
}

TEST_F(Designer, LoadKeepsFieldsInsideThePreview) {
    std::vector<Champ> champs = layout("2", "L7163");
    // Out of bounds on purpose: 60 mm down a label of 38, then negative places on each axis.
    champs[0].PosH = 60;
    champs[1].PosL = -4;
    champs[2].PosH = -2;
    c->Dimensionne(99, 38);
    // Typing marks the layout, so the check after the load proves that loading clears the mark.
    c->TxtCnt[0]->setText("x"); // no mark from a load
    c->Charge("2", champs, adresse());
    EXPECT_FALSE(c->Modifie());
    // Loading puts the field right against the bottom edge, without the 100 twips that a drag
    // leaves free.
    EXPECT_EQ(c->PosHChamp[0], MmDeTwips(c->HauteurApercu() - hauteur(0)));
    EXPECT_EQ(c->PosLChamp[1], 1);
    EXPECT_EQ(c->PosHChamp[2], 1);
    EXPECT_EQ(c->Dernier(), 5);
    EXPECT_EQ(c->Champs()[0].PosH, c->PosHChamp[0]);
    EXPECT_EQ(c->Lbl1[0]->toolTip(), AideChamp("Nom"));
    // A place on the label stays as stored though its sample caption runs past the preview's
    // edge (the first model's price on a 70 mm label): loading moves nothing the print would use.
    const std::vector<Champ> cage = layout("1", "L7163");
    c->Dimensionne(70, 37);
    c->Charge("1", cage, {398, "Femelle", "Coq", QString(), "Adulte", "DUPONT"});
    // Makes sure the caption really does overrun, or the checks that follow would test nothing.
    ASSERT_GT(c->GaucheTwips(3) + largeur(3), c->LargeurApercu());
    EXPECT_EQ(c->PosLChamp[3], cage[3].PosL);
    EXPECT_EQ(c->Champs()[3].PosL, cage[3].PosL);
    EXPECT_EQ(c->Champs()[0].PosL, cage[0].PosL);
    EXPECT_FALSE(c->Modifie());
    c->Dimensionne(99, 38);
    c->Charge("2", champs, adresse());
    // An empty layout leaves the designer as it was.
    c->Charge("3", {}, {});
    // The last index falls to 0, while the six fields loaded before are still shown and handed
    // back.
    EXPECT_EQ(c->Dernier(), 0);
    EXPECT_EQ(c->Champs().size(), 6u);
    EXPECT_TRUE(c->ChkAff[0]->isVisibleTo(fenetre.get()));
}

TEST_F(Designer, FieldDialogCaptionsWhole) {
    frmDetailEtiqu d;
    // Loaded with the maximum width box, the form shows the most captions it can have, and none
    // may be cut short.
    d.Form_Load(true);
    d.show();
    EXPECT_EQ(ui::test::LegendesCoupees(&d), QStringList());
    EXPECT_TRUE(d.CmdOK->isDefault());
}

} // namespace
