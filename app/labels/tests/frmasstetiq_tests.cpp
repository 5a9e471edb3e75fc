// The sheet model editor: the page figures and the sketch, the check against the printer's page,
// and the window offscreen: a new model saved and saved again, refusals that write nothing.
#include "app/labels/etiquettes.h"
#include "app/labels/frmasstetiq.h"
#include "app/labels/gestion_modele.h"
#include "app/labels/tests/bips.h"
#include "app/labels/tests/fixture.h"
#include "core/app/saisie.h"
#include "platform/print/printer.h"
#include "platform/ui/barreetat.h"
#include "platform/ui/forme.h"
#include "platform/ui/tests/legendes.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTimer>

using namespace Voly_Eti;

namespace {

// The user's decimal comma for the length of a test.
class EnFrancais {
public:
    // The initialiser copies the current default before the body replaces it, and the destructor
    // puts it back, also when an ASSERT leaves the test early. It is declared ahead of the calls
    // it must affect, since the texts expected below are written with a comma.
    EnFrancais() : avant_(QLocale()) { QLocale::setDefault(QLocale(QLocale::French, QLocale::France)); }
    ~EnFrancais() { QLocale::setDefault(avant_); }

private:
    QLocale avant_;
};

// The order is counts, width then height, gaps, margins; a SaisieModele lists the height before
// the width, so the same sheet reads 70, 37 here and "37", "70" there. Code and Nom stay unset: a
// test that saves the model has to fill them.
Modele planche(int nbrLar, int nbrHaut, double l, double h, double espL, double espH, double marG,
               double marH) {
    Modele m;
    m.NbrLar = nbrLar;
    m.NbrHaut = nbrHaut;
    m.Largeur = l;
    m.Hauteur = h;
    m.EspLar = espL;
    m.EspHaut = espH;
    m.MarGauche = marG;
    m.MarHaut = marH;
    return m;
}

// The same height reads 296 through PageMm and 297,1 in a refusal of RefusPage, so the two
// conversions cannot stand in for each other in an expected text.
constexpr double A4Largeur = 11906, A4Hauteur = 16838; // twips

TEST(GestionModele, TheSizesOfASheetAreWrittenWithThePrecisionOfASingle) {
    EnFrancais fr;
    // The model's fields are Singles widened to double when read.
    const auto f = [](float v) { return static_cast<double>(v); };
    // 0.3f widened to double is about 0.3000000119; written with a double's digits it would fill
    // the box with that tail. 1234.567f checks the other side: seven significant digits must
    // survive.
    const Modele m = planche(3, 8, f(70.0f), f(12.5f), f(0.3f), f(1.1f), f(1234.567f), f(4.2f));
    const SaisieModele s = SaisieDe(m);
    EXPECT_EQ(s.Largeur, "70");
    EXPECT_EQ(s.Hauteur, "12,5");
    EXPECT_EQ(s.EspLar, "0,3");
    EXPECT_EQ(s.EspHaut, "1,1");
    EXPECT_EQ(s.MarGauche, "1234,567");
    EXPECT_EQ(s.MarHaut, "4,2");
}

TEST(GestionModele, TotalsAndWhatRemainsOfThePage) {
    EnFrancais fr;
    const Modele m = planche(3, 8, 70, 37, 0, 0, 0, 0.5);
    // 8 × 37 + 0,5 = 296,5 on a page of 296: a sheet that is too tall gets a negative remainder in
    // this text, the refusal being the work of RefusPage.
    EXPECT_EQ(TexteHauteur(m, 296), "296,5 reste en marge bas = -0,5");
    EXPECT_EQ(TexteLargeur(m, 210), "210 reste en marge droite = 0,0");
    // One gap fewer than columns.
    EXPECT_EQ(TexteLargeur(planche(3, 1, 68, 10, 2.5, 0, 0, 0), 210), "209 reste en marge droite = 1,0");
    EXPECT_EQ(PageMm(A4Largeur), 210);
    EXPECT_EQ(PageMm(A4Hauteur), 296);
    EXPECT_EQ(TextePage(210, 296), "Page = 210,0 X 296,0");
}

TEST(GestionModele, PageCheckCountsTheGapsBetweenLabels) {
    EnFrancais fr;
    // 3 × 68 + 2 × 2,5 = 209 mm: fits an A4 page (210,06 mm), not one of 208,19 mm.
    const Modele m = planche(3, 1, 68, 10, 2.5, 0, 0, 0);
    EXPECT_EQ(RefusPage(m, A4Largeur, A4Hauteur), "");
    EXPECT_EQ(RefusPage(m, 11800, A4Hauteur), "Largeur 209 plus grande que largeur Imprimante 208,2");
    // The width needed is rounded to the millimetre, halves to even: 208,5 needs 208.
    EXPECT_EQ(RefusPage(planche(1, 1, 208.5, 10, 0, 0, 0, 0), 208 * 56.68, A4Hauteur), "");
    // 8 labels of 37, 7 gaps of 3 and the top margin of 10: 296 + 21 + 10 = 327 mm.
    const QString h = RefusPage(planche(1, 8, 70, 37, 0, 3, 0, 10), A4Largeur, A4Hauteur);
    EXPECT_EQ(h, "Hauteur 327 plus grande que hauteur Imprimante 297,1");
    // No label across: no gap either.
    EXPECT_EQ(RefusPage(planche(0, 0, 70, 37, 5, 5, 0, 0), A4Largeur, A4Hauteur), "");
}

// The paper as the queues give it: A4 as 595 × 842 pt, Letter as 612 × 792 pt, both a fraction of
// a millimetre under their size at 56.68 twips a millimetre. A sheet of the paper's own width is
// accepted, whichever way the size was rounded; one really wider is refused, the page told in
// millimetres with at most one decimal.
TEST(GestionModele, ASheetAsWideAsThePaperFitsTheSizeTheQueueGives) {
    EnFrancais fr;
    constexpr double pt = 20; // twips a point
    // An empty refus means the sheet is accepted.
    struct Cas {
        const char* papier;
        double largeur, hauteur; // twips
        Modele planche;
        const char* refus;
    };
    // At 56.68 twips a millimetre 595 pt are 209,95 mm and 612 pt are 215,95 mm, yet sheets of 210
    // and 216 mm must pass. The refused ones go over once rounded: 3 × 70,5 = 211,5 gives 212, 3 ×
    // 72,3 = 216,9 gives 217, and 8 × 37 + 7 × 0,2 + 0,5 = 297,9 gives 298.
    const Cas cas[] = {
        {"A4 en points", 595 * pt, 842 * pt, planche(3, 8, 70, 37, 0, 0, 0, 0), ""},
        {"A4 en twips", A4Largeur, A4Hauteur, planche(3, 8, 70, 37, 0, 0, 0, 0), ""},
        {"A4 en points", 595 * pt, 842 * pt, planche(1, 1, 210, 297, 0, 0, 0, 0), ""},
        {"A4 en points", 595 * pt, 842 * pt, planche(3, 8, 70.5, 37, 0, 0, 0, 0),
         "Largeur 212 plus grande que largeur Imprimante 210"},
        {"A4 en points", 595 * pt, 842 * pt, planche(3, 8, 70, 37, 0, 0, 1, 2),
         "Largeur 211 plus grande que largeur Imprimante 210"},
        {"A4 en points", 595 * pt, 842 * pt, planche(3, 8, 70, 37, 0, 0.2, 0, 0.5),
         "Hauteur 298 plus grande que hauteur Imprimante 297,1"},
        {"Letter", 612 * pt, 792 * pt, planche(3, 7, 72, 39.9, 0, 0, 0, 0), ""},
        {"Letter", 612 * pt, 792 * pt, planche(3, 7, 72.3, 39.9, 0, 0, 0, 0),
         "Largeur 217 plus grande que largeur Imprimante 215,9"},
        {"Letter", 612 * pt, 792 * pt, planche(3, 8, 70, 37, 0, 0, 0, 0),
         "Hauteur 296 plus grande que hauteur Imprimante 279,5"},
    };
    // EXPECT lets the loop go on after a failure, so the paper and the label size are added to
    // tell which row failed.
    for (const Cas& c : cas)
        EXPECT_EQ(RefusPage(c.planche, c.largeur, c.hauteur), QString::fromUtf8(c.refus))
            << c.papier << " " << c.planche.Largeur << " × " << c.planche.Hauteur;
}

// No French locale is set here: the comma and the point are both read as the decimal mark without
// it.
TEST(GestionModele, BoxesReadAsNumbers) {
    EXPECT_EQ(NombreSaisi("12,5"), 12.5);
    EXPECT_EQ(NombreSaisi("0.5"), 0.5);
    EXPECT_EQ(NombreSaisi(",5"), 0.5);
    // One decimal mark at most and at least one digit; a sign or an exponent makes the text no
    // number for NombreSaisi.
    for (const char* faux : {"", " ", ",", "1,2,3", "1.2,3", "-4", "1e3", "abc"})
        EXPECT_EQ(NombreSaisi(QString::fromUtf8(faux)), std::nullopt) << faux;
    SaisieModele s{"AB", "Essai", "37", "70", "3", "8", "0", "0", "0", "0,5"};
    EXPECT_TRUE(LitSaisie(s).modele);
    s.NbrLar = "2,5";
    EXPECT_EQ(LitSaisie(s).refus, "« Nbr en Largeur » doit être un nombre entier de 1 à 99.");
    s.NbrLar = "3";
    s.EspHaut = "";
    EXPECT_EQ(LitSaisie(s).refus, "« Espacement Haut. » doit être un nombre (en mm).");
    // For the box that LitSaisie has just refused as empty, SaisieApproximative gives 0, so a
    // half-filled form still yields figures.
    EXPECT_EQ(SaisieApproximative(s).EspHaut, 0);
}

// No sheet has a label of no height or width, no label across or down, or a gap or margin below
// 0: each is refused, naming its box; the cheque form, whose counts are fixed, keeps its counts.
TEST(GestionModele, SizesNoSheetHasAreRefused) {
    const SaisieModele juste{"AB", "Essai", "37", "70", "3", "8", "0", "0", "0", "0"};
    struct Cas {
        // A pointer to member lets a row of the table name the one box it spoils.
        QString SaisieModele::*boite;
        const char* texte;
        const char* refus;
    };
    // A negative size gets the message about its range, although NombreSaisi reads "-4" as no
    // number; a lone "-" gets the message for text that is not a number. "-0" counts as 0 and is
    // refused for a height.
    const Cas cas[] = {
        {&SaisieModele::Largeur, "0", "« Largeur mm » doit être plus grand que 0 (en mm)."},
        {&SaisieModele::Largeur, "0,0", "« Largeur mm » doit être plus grand que 0 (en mm)."},
        {&SaisieModele::Hauteur, "-4", "« Hauteur mm » doit être plus grand que 0 (en mm)."},
        {&SaisieModele::Hauteur, "-0", "« Hauteur mm » doit être plus grand que 0 (en mm)."},
        {&SaisieModele::NbrLar, "0", "« Nbr en Largeur » doit être un nombre entier de 1 à 99."},
        {&SaisieModele::NbrHaut, "-2", "« Nbr en Hauteur » doit être un nombre entier de 1 à 99."},
        {&SaisieModele::MarGauche, "-1", "« Marge Gauche » ne peut pas être négatif (en mm)."},
        {&SaisieModele::EspHaut, "-0,5", "« Espacement Haut. » ne peut pas être négatif (en mm)."},
        {&SaisieModele::MarHaut, "-", "« Marge Haut » doit être un nombre (en mm)."},
    };
    for (const Cas& c : cas) {
        // A fresh copy of the valid entry keeps the earlier rows' bad values out, so the message
        // can come from this box alone.
        SaisieModele s = juste;
        s.*c.boite = QString::fromUtf8(c.texte);
        const LectureModele l = LitSaisie(s);
        EXPECT_FALSE(l.modele) << c.texte;
        EXPECT_EQ(l.refus, QString::fromUtf8(c.refus)) << c.texte;
    }
    // A margin or a gap of 0 is a sheet's own.
    EXPECT_TRUE(LitSaisie(juste).modele);
    // The counts of 0 would be refused on another model. The cheque's code is recognised with its
    // trailing space, and its width is still checked.
    SaisieModele cheque{"CHEQU ", "Chèque retour", "80", "175", "0", "0", "0", "0", "5", "5"};
    ASSERT_TRUE(LitSaisie(cheque).modele);
    cheque.Largeur = "0";
    EXPECT_EQ(LitSaisie(cheque).refus, "« Largeur mm » doit être plus grand que 0 (en mm).");
}

TEST(GestionModele, SketchDrawsEachLabelAndEachGap) {
    // The scale of 10 multiplies millimetres. In the sketch the last column keeps its gap, hence 2
    // × (10 + 2) + 1 = 25 mm across, where the page check would count 2 × 10 + 2 + 1 = 23.
    const auto l = Esquisse(planche(2, 1, 10, 5, 2, 0, 1, 3), 10);
    // Two outer edges, two lines for the one row and two for each of the two columns: 8 lines, in
    // that order.
    ASSERT_EQ(l.size(), 2u + 2 * 1 + 2 * 2);
    EXPECT_EQ(l[0], QLineF(10, 30, 250, 30)); // top edge to R = (2 × 12 + 1) × 10
    EXPECT_EQ(l[1], QLineF(10, 30, 10, 80));  // left edge to B = (1 × 5 + 3) × 10
    EXPECT_EQ(l[2], QLineF(10, 80, 250, 80)); // bottom of row 1, its gap of 0 on it
    EXPECT_EQ(l[3], QLineF(10, 80, 250, 80));
    EXPECT_EQ(l[4], QLineF(110, 30, 110, 80)); // right of column 1, then its gap
    EXPECT_EQ(l[5], QLineF(130, 30, 130, 80));
    EXPECT_EQ(l[6], QLineF(230, 30, 230, 80));
    // A page size of 0 gives the scale 35 instead of a division by zero. With 297 × 210, 9000 /
    // 297 = 30,3 and 7000 / 210 = 33,3: the expected 30 is the smaller one without its decimals,
    // so that the page fits both ways.
    EXPECT_EQ(Echelle(9000, 9000, 0, 210), 35);
    EXPECT_EQ(Echelle(9000, 7000, 297, 210), 30);
}

// Drives the window through its boxes and buttons as a user would, then looks at the rows of Etiq,
// the status text, the message boxes and the count of beeps.
class Editeur : public ImpressionEtiquettes {
protected:
    CompteBips bip;
    // Refers to the counter inside bip, so it is declared after it; setting bips to 0 resets that
    // counter itself.
    int& bips = bip.n;
    // The page is passed in twips, so the checks do not depend on a printer. The window has no
    // parent: the unique_ptr is its owner and must outlive the clicks.
    std::unique_ptr<frmAsstEtiq> nouveau(double l = A4Largeur, double h = A4Hauteur) {
        auto f = std::make_unique<frmAsstEtiq>(nullptr, db, "L7163", l, h);
        f->InitNouveauModele(QString());
        return f;
    }
    // Static, so that the timer lambdas of the modal test can call it without capturing the
    // fixture. The texts go in unchecked, bad ones included.
    static void remplit(frmAsstEtiq& f, const SaisieModele& s) {
        f.TxtCode->setText(s.Code);
        f.TxtNom->setText(s.Nom);
        f.TxtHaut->setText(s.Hauteur);
        f.TxtLar->setText(s.Largeur);
        f.TxtNbrLar->setText(s.NbrLar);
        f.TxtNbrHaut->setText(s.NbrHaut);
        f.TxtEspLar->setText(s.EspLar);
        f.TxtEspHaut->setText(s.EspHaut);
        f.TxtMarGauche->setText(s.MarGauche);
        f.TxtMarHaut->setText(s.MarHaut);
    }
    int modeles() { return compte("Etiq"); }
};

TEST_F(Editeur, NewModelAppliedThenAppliedAgain) {
    EnFrancais fr;
    auto f = nouveau();
    EXPECT_EQ(f->windowTitle(), "Gestion modèle Etiquette");
    EXPECT_EQ(f->TxtHaut->text(), "0");
    EXPECT_TRUE(f->TxtCode->isEnabled());
    remplit(*f, {"AB", "Planche essai", "37", "70", "3", "8", "0", "0", "0", "0,5"});
    f->CmdApplic->click();
    EXPECT_EQ(f->Stb->Texte(1), "");
    EXPECT_FALSE(f->TxtCode->isEnabled());
    EXPECT_EQ(f->CodeEnregistre(), "AB");
    // Read back with the code padded to six characters, which must find the model saved as "AB".
    std::optional<Modele> m = LitModele(db, "AB    ");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->Nom, "Planche essai");
    EXPECT_EQ(m->NbrLar, 3);
    EXPECT_EQ(m->NbrHaut, 8);
    EXPECT_DOUBLE_EQ(m->Largeur, 70);
    EXPECT_DOUBLE_EQ(m->MarHaut, 0.5);
    // Counted after the first save: the second click must update that row, where a second
    // insertion would raise the count.
    const int avant = modeles();
    f->TxtHaut->setText("36,5");
    f->CmdApplic->click();
    EXPECT_EQ(modeles(), avant);
    EXPECT_DOUBLE_EQ(LitModele(db, "AB")->Hauteur, 36.5);
    EXPECT_EQ(bips, 0);
    f->show();
    f->CmdAnn1->click();
    EXPECT_EQ(f->CodeEnregistre(), "AB"); // Annuler keeps what was saved
}

// "Création nouveau modèle" of the common 3 × 8 sheet of 70 × 37 mm without margins or gaps,
// measured against A4 as a queue gives it (595 × 842 pt): "Appliquer" saves it, "&OK" closes.
TEST_F(Editeur, TheFullWidthSheetIsCreatedOnTheQueuesA4) {
    EnFrancais fr;
    // 11900 twips are 209,95 mm, a little less than the 210 mm of the sheet: a plain comparison of
    // the two would refuse it.
    auto f = nouveau(595 * 20, 842 * 20);
    remplit(*f, {"3X8", "Planche 3 x 8 (70 x 37 mm)", "37", "70", "3", "8", "0", "0", "0", "0"});
    f->CmdApplic->click();
    EXPECT_EQ(f->Stb->Texte(1), "");
    EXPECT_EQ(bips, 0);
    EXPECT_EQ(f->CodeEnregistre(), "3X8");
    const std::optional<Modele> m = LitModele(db, "3X8");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->NbrLar, 3);
    EXPECT_DOUBLE_EQ(m->Largeur, 70);
    // A window that was never shown is not visible either, so without this the last check would
    // pass whatever "&OK" did.
    f->show();
    f->CmdOK1->click();
    EXPECT_FALSE(f->isVisible());
}

TEST_F(Editeur, RefusalsWriteNothing) {
    EnFrancais fr;
    const int avant = modeles();
    struct Cas {
        SaisieModele saisie;
        // Null sends the row to the status branch below; otherwise the message box is expected,
        // without a beep.
        const char* message; // a message box, else the status with a beep
        const char* statut;
    };
    // The sizes refused by the page are 3 × 70 + 2 × 2 = 214 mm across and 9 × 37 = 333 mm down.
    // "l7163 " differs from the existing code by its case and a space, and must still count as the
    // same code.
    const Cas cas[] = {
        {{"", "Planche essai", "37", "70", "3", "8", "0", "0", "0", "0"}, "Code Obligatoire", ""},
        {{"AB", "Plan", "37", "70", "3", "8", "0", "0", "0", "0"},
         "Nom Obligatoire (au moins 5 caractères)",
         ""},
        {{"AB", "Planche essai", "", "70", "3", "8", "0", "0", "0", "0"},
         "« Hauteur mm » doit être un nombre (en mm).",
         ""},
        {{"AB", "Planche essai", "37", "7,0,1", "3", "8", "0", "0", "0", "0"},
         "« Largeur mm » doit être un nombre (en mm).",
         ""},
        {{"AB", "Planche essai", "37", "70", "3", "8", "2", "0", "0", "0"},
         nullptr,
         "Largeur 214 plus grande que largeur Imprimante "},
        {{"AB", "Planche essai", "37", "70", "3", "9", "0", "0", "0", "0"},
         nullptr,
         "Hauteur 333 plus grande que hauteur Imprimante "},
        {{"l7163 ", "Planche essai", "37", "70", "3", "8", "0", "0", "0", "0"}, nullptr, "Code Existe déja"},
    };
    for (const Cas& c : cas) {
        // The recorded dialogs and the beeps are emptied for each row, and the window is new, so
        // nothing from the previous refusal is counted here.
        dialogs.Clear();
        bips = 0;
        auto f = nouveau();
        remplit(*f, c.saisie);
        f->CmdOK1->click();
        EXPECT_FALSE(f->CodeEnregistre()) << c.saisie.Code.toStdString();
        EXPECT_TRUE(f->TxtCode->isEnabled());
        EXPECT_EQ(modeles(), avant);
        if (c.message) {
            EXPECT_EQ(dialogs.Texts(), QStringList{QString::fromUtf8(c.message)});
            EXPECT_EQ(bips, 0);
        } else {
            EXPECT_TRUE(dialogs.Asked().empty());
            // Compared by its start, as the printer's size that follows in the message is the
            // subject of the page check tests.
            EXPECT_TRUE(f->Stb->Texte(1).startsWith(QString::fromUtf8(c.statut)))
                << f->Stb->Texte(1).toStdString();
            EXPECT_EQ(bips, 1);
        }
    }
    // The row with the duplicate code had a width of 70: the model still at 99,1 shows that it was
    // not overwritten. Compared as a Single, because 99,1 widened from a Single is not equal to
    // the double 99.1.
    EXPECT_FLOAT_EQ(static_cast<float>(LitModele(db, "L7163")->Largeur), 99.1f);
}

TEST_F(Editeur, CodeTakenMeanwhileByAnotherStation) {
    EnFrancais fr;
    auto f = nouveau();
    remplit(*f, {"AB", "Planche de ce poste", "37", "70", "3", "8", "0", "0", "0", "0"});
    // The other station saves after this window was opened and filled but before the click, so a
    // check made at opening would miss the code. It uses "ab" to cover the difference in case too.
    autrePoste([] {
        Modele m = planche(2, 7, 99, 38, 0, 0, 0, 0);
        m.Code = "ab";
        m.Nom = "Planche de l'autre";
        EXPECT_EQ(EnregistreModele(ModVOLYRA::Db, m, true).refus, "");
    });
    f->CmdApplic->click();
    EXPECT_EQ(f->Stb->Texte(1), "Code Existe déja");
    EXPECT_FALSE(f->CodeEnregistre());
    // The name tells whose row was kept.
    EXPECT_EQ(LitModele(db, "AB")->Nom, "Planche de l'autre");
    EXPECT_EQ(compte("Etiq", "Code = 'AB'"), 1);
}

TEST_F(Editeur, ChangeOfAModel) {
    EnFrancais fr;
    // The padded code is given on purpose: after saving, CodeEnregistre must return it without the
    // space.
    auto f = std::make_unique<frmAsstEtiq>(nullptr, db, "L7163 ", A4Largeur, A4Hauteur);
    f->Charge_Etiquette(LitModele(db, "L7163"));
    f->TxtCode->setEnabled(false);
    EXPECT_EQ(f->TxtLar->text(), "99,1");
    EXPECT_EQ(f->TxtMarGauche->text(), "4,65");
    EXPECT_TRUE(f->TxtNbrLar->isEnabled());
    EXPECT_EQ(f->LblPrint->text(), "Page = 210,0 X 296,0");
    f->Calcul_Marges();
    // 2 × 99,1 + 2,5 + 4,65 = 205,35 mm, and 210 − 205,35 = 4,65 is shown with one decimal as 4,7,
    // while the total keeps both of its decimals.
    EXPECT_EQ(f->LblLargeur->text(), "205,35 reste en marge droite = 4,7");
    f->TxtNbrHaut->setText("6");
    f->CmdOK1->click();
    EXPECT_EQ(f->CodeEnregistre(), "L7163");
    EXPECT_EQ(LitModele(db, "L7163")->NbrHaut, 6);
    // Still the one model the show started with: the change was written on its row.
    EXPECT_EQ(modeles(), 1);

    // The cheque keeps one cheque a page: counts and gaps are closed.
    frmAsstEtiq cheque(nullptr, db, "CHEQU", A4Largeur, A4Hauteur);
    // Nothing was loaded into this window: the code given to the constructor is enough to close
    // these boxes.
    for (QLineEdit* z : {cheque.TxtNbrLar, cheque.TxtNbrHaut, cheque.TxtEspLar, cheque.TxtEspHaut})
        EXPECT_FALSE(z->isEnabled());
    EXPECT_TRUE(cheque.TxtLar->isEnabled());
}

// A change of the cheque form to a width of 0 mm is refused and writes nothing.
TEST_F(Editeur, AChequeOfNoWidthIsRefused) {
    EnFrancais fr;
    // The show starts without a cheque model, so it has to be made before it can be loaded.
    AssureModeleCheque(db);
    frmAsstEtiq f(nullptr, db, "CHEQU", A4Largeur, A4Hauteur);
    f.Modification(ChargeModele(db, "CHEQU"));
    // The stored width must be in the box first; otherwise the refusal below would say nothing
    // about a change.
    ASSERT_EQ(f.TxtLar->text(), "175");
    f.TxtLar->setText("0");
    f.CmdOK1->click();
    EXPECT_EQ(dialogs.Texts(), QStringList{"« Largeur mm » doit être plus grand que 0 (en mm)."});
    EXPECT_FALSE(f.CodeEnregistre());
    EXPECT_FLOAT_EQ(static_cast<float>(LitModele(db, "CHEQU")->Largeur), 175.0f);
}

TEST_F(Editeur, PageAndSketch) {
    EnFrancais fr;
    auto f = nouveau();
    EXPECT_EQ(f->Pic1->x(), ui::Pixels(5640)); // beside the boxes on a portrait page
    EXPECT_EQ(f->Pic1->width(), ui::Pixels(210 * f->Echelle));
    // The sketch takes the 296 mm of PageMm, the same height as in the page caption.
    EXPECT_EQ(f->Pic1->height(), ui::Pixels(296 * f->Echelle));
    EXPECT_GE(f->width(), f->Pic1->geometry().right());
    // With the two sizes exchanged the page is wider than high, and the sketch moves from beside
    // the boxes to below them.
    auto paysage = nouveau(A4Hauteur, A4Largeur);
    EXPECT_EQ(paysage->Pic1->x(), 0);
    EXPECT_EQ(paysage->Pic1->y(), ui::Pixels(4440));
    // Without a page size the window still opens, with the scale 35 and a status text.
    auto inconnue = nouveau(0, 0);
    EXPECT_EQ(inconnue->Echelle, 35);
    EXPECT_EQ(inconnue->Stb->Texte(1), "Il manque la hauteur ou la largeur");
}

TEST_F(Editeur, CaptionsWhole) {
    EnFrancais fr;
    auto f = nouveau();
    // Chosen for long captions: 3 × 70 + 2 × 2,5 = 215 mm and 8 × 37 + 0,5 = 296,5 mm both exceed
    // the page, so the remainders carry a minus sign.
    remplit(*f, {"AB", "Planche essai", "37", "70", "3", "8", "2,5", "0", "0", "0,5"});
    f->Calcul_Marges();
    f->show();
    EXPECT_EQ(ui::test::LegendesCoupees(f.get(), {f->Stb}), QStringList());
}

TEST_F(Editeur, ModalEditorReturnsTheCodeSaved) {
    EnFrancais fr;
    print::printer(); // the recording page of the fixture: A4
    // Queued before the call because CreeModele does not return until the window closes: the timer
    // fires inside the modal loop, fills the form and clicks. Without it the test would wait for
    // ever.
    QTimer::singleShot(0, [] {
        auto* f = qobject_cast<frmAsstEtiq*>(QApplication::activeModalWidget());
        ASSERT_NE(f, nullptr);
        EXPECT_TRUE(f->TxtCode->isEnabled());
        EXPECT_EQ(f->TxtCode->text(), "L7163"); // a copy of the current model, code open
        remplit(*f, {"NEUF", "Nouvelle planche", "37", "70", "2", "7", "0", "0", "0", "10"});
        f->CmdOK1->click();
    });
    EXPECT_EQ(CreeModele(nullptr, db, "L7163"), "NEUF");
    EXPECT_TRUE(LitModele(db, "neuf"));

    // The same arrangement for a change: the code is closed, and leaving by Annuler with nothing
    // saved gives no code back, unlike a cancel that follows "Appliquer".
    QTimer::singleShot(0, [] {
        auto* f = qobject_cast<frmAsstEtiq*>(QApplication::activeModalWidget());
        ASSERT_NE(f, nullptr);
        EXPECT_FALSE(f->TxtCode->isEnabled());
        f->CmdAnn1->click();
    });
    EXPECT_EQ(EditeModele(nullptr, db, "NEUF  "), std::nullopt);
}

} // namespace
