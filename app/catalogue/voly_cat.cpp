/*
 * Runs the catalogue window: the user ticks what to include, orders the columns, gives a cage
 * range, and sends the catalogue or the race index to Word, a text file or the printer. The
 * constructor builds the widgets, then loads the stored options into them. Each run copies the
 * widgets into plain option structs and passes a walk over the database an output object for the
 * chosen target. AnnuleTraitement carries the cancel into the walks, PosColonne holds the column
 * order behind the list, and PrmModifie decides whether closing offers to save. Errors of a run
 * end in one common handler.
 */
#include "app/catalogue/voly_cat.h"

#include "app/catalogue/imprime.h"
#include "app/catalogue/indexdoc.h"
#include "app/catalogue/indexrace.h"
#include "app/catalogue/word.h"
#include "core/app/etat.h"
#include "core/app/fenetre.h"
#include "core/app/fin.h"
#include "core/app/impression.h"
#include "core/app/message.h"
#include "core/app/modword.h"
#include "core/app/progression.h"
#include "core/app/saisie.h"
#include "core/app/tables.h"
#include "core/app/travail.h"
#include "core/common/apiini.h"
#include "core/common/fonction.h"
#include "core/common/gestionerr.h"
#include "core/common/globals.h"
#include "platform/print/printer.h"
#include "platform/shell/shell.h"
#include "platform/ui/barreetat.h"
#include "platform/ui/bouton.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/forme.h"
#include "platform/word/error.h"
#include "platform/word/office.h"
#include "platform/word/templates.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

using namespace VolyraCatalogue;

// Registers a factory, not a window: each call of the lambda makes a new Voly_Cat without a
// parent, so whoever calls it receives the pointer to manage.
void VolyraCatalogue::EnregistreFenetres(const ModVOLYRA::Enregistreur& enregistre) {
    enregistre(QStringLiteral("Voly_Cat"), [] { return new Voly_Cat; });
}

namespace {

// In twips, converted by ui::Pixels in hauteur(). HauteurPanneau applies while the printer panel
// is open, Hauteur the rest of the time.
constexpr int Largeur = 10200, Hauteur = 6300, HauteurPanneau = 7500;

// Digits and backspace only, as FiltreChiffre lets them through.
class FiltreChiffres : public QObject {
public:
    using QObject::QObject;
    // Returning true swallows the key. Keys without text, such as the arrows, pass untouched.
    // Other events take the normal path, so text that arrives without a key press is not checked
    // here and the readers of the boxes must still cope with it.
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::KeyPress) return QObject::eventFilter(o, e);
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->text().isEmpty()) return false;
        int code = k->text().at(0).unicode();
        // The key is mapped to code 8 by its identity, so the test does not depend on the text the
        // platform attaches to Backspace.
        if (k->key() == Qt::Key_Backspace) code = 8;
        return ModVOLYRA::FiltreChiffre(code) == 0;
    }
};

// The INI entry wins; the file name in the job folder is the default handed over for when the key
// has no value.
QString modele(const char* cle, const QString& fichier) {
    return APIINI::GetINIString(QString::fromLatin1(cle), MonDossierJob + fichier);
}

// Reads a whole number strictly: " 12 " gives 12, while an empty box or "12,5" throws error 13
// with the text in the message. Callers that need a number to print with rely on this throw
// instead of getting a silent 0.
int nombre(const QLineEdit* z) {
    bool ok = false;
    const int v = z->text().trimmed().toInt(&ok);
    if (!ok) throw ModGestionErr::Erreur(13, QStringLiteral("Type incompatible : ") + z->text());
    return v;
}

// The progress of a walk through the busy state: the bar, the status line and the pending
// events (a click on Annuler) at the kit's pace, not at every row; the walk stops once the user
// confirmed the cancel. `pourcent` holds the last value the walk gave.
Suivi suiviDe(ModVOLYRA::EnProgression& occupe, int& pourcent) {
    // The lambdas hold references to `occupe` and `pourcent`, so both must outlive the returned
    // Suivi; the runs declare them in the same block, before it.
    Suivi suivi;
    // Stores the value and nothing else; a walk that gives 130 leaves 100. The bar moves when the
    // walk next asks whether it was cancelled.
    suivi.Progression = [&pourcent](int p) { pourcent = std::clamp(p, 0, 100); };
    suivi.Statut = [&occupe](const QString& s) { occupe.Statut(s); };
    suivi.Annule = [&occupe, &pourcent] {
        occupe.Avance(pourcent, 100);
        return AnnuleTraitement;
    };
    return suivi;
}

} // namespace

// dessine() must come before charge(), which writes into the widgets without testing the pointers.
// MontreDocument is a replaceable function member, set here to its default, and the runs open
// their finished documents through it.
Voly_Cat::Voly_Cat(QWidget* parent) : QWidget(parent) {
    ModVOLYRA::GardeeALaFermeture(this);
    MontreDocument = [](const QString& chemin) { ModWord::MontreDocument(chemin); };
    dessine();
    charge();
}

Voly_Cat::~Voly_Cat() = default;

QString Voly_Cat::modeleCatalogue() const {
    return modele("ModeleCatalogue", word::TemplateFileName(word::TemplateKind::Catalogue));
}

// Creates every widget the other methods use without a null test, in twips relative to the window
// or to the frame each sits in. The wiring relies on a Qt rule: `clicked` comes from the user and
// not from setChecked, so loading can tick boxes without starting the click rules.
void Voly_Cat::dessine() {
    ui::Forme f(this);
    f.Fenetre("Voly_Cat", QStringLiteral("Catalogue"), Largeur, Hauteur);
    setWindowFlags(Qt::Tool);
    setFont(ui::PoliceQt({QStringLiteral("MS Sans Serif"), 8.25, true}, font()));

    Menus = new QMenuBar(this);
    ui::Forme::Nomme(Menus, "Menus");
    MnuCat = Menus->addMenu(QStringLiteral("Menu Catalogue"));
    ui::Forme::Nomme(MnuCat, "MnuCat");
    MnuCatWord1 = MnuCat->addAction(QStringLiteral("Word"), this, [this] { CmdWord_Click(0); });
    MnuCatModele = MnuCat->addAction(QStringLiteral("Choix Modéle"), this, [this] { MnuCatModele_Click(); });
    MnuCatModif =
        MnuCat->addAction(QStringLiteral("Modifications Modèle"), this, [this] { MnuCatModif_Click(); });
    MnuNewDoc = MnuCat->addAction(QStringLiteral("Nouveau document avec modèle"), this,
                                  [this] { MnuNewDoc_Click(); });
    MnuCatPrint = MnuCat->addAction(QStringLiteral("Imprimante"), this, [this] { CmdPrint_Click(); });
    MnuCatFile = MnuCat->addAction(QStringLiteral("Fichier"), this, [this] { CmdWord_Click(1); });
    MnuPrm = Menus->addMenu(QStringLiteral("Paramétres"));
    ui::Forme::Nomme(MnuPrm, "MnuPrm");
    const char* defauts[] = {"", "Defaut pour 1 Colonne (Portrait)", "Defaut pour 2 Colonnes (Portrait)",
                             "Defaut pour 3 Colonnes (Paysage)"};
    // Entry 0 of `defauts` is a filler so that the index equals the number of columns. `n` is
    // captured by value, as the loop variable is gone when the menu is used.
    for (int n = 1; n <= 3; ++n)
        MnuPrmDef[n] =
            MnuPrm->addAction(QString::fromUtf8(defauts[n]), this, [this, n] { MnuPrmDef_Click(n); });
    // Hidden at first because these defaults concern the printer panel; TypeFenetre shows this
    // menu and hides the catalogue one when the panel opens.
    MnuPrm->menuAction()->setVisible(false);
    const int haut = 300; // under the menu bar

    Frame3 = f.Ajoute<QGroupBox>("Frame3", 120, haut, 2520, 2400, QStringLiteral("Catalogue"));
    ui::Forme c3(Frame3);
    CmdWord[0] = c3.Ajoute<QPushButton>("CmdWord_0", 240, 300, 2040, 480, QStringLiteral("&Word"));
    CmdWord[1] = c3.Ajoute<QPushButton>("CmdWord_1", 240, 960, 2040, 480, QStringLiteral("Fic&hier"));
    CmdPrint = c3.Ajoute<QPushButton>("CmdPrint", 240, 1620, 2040, 480, QStringLiteral("&Imprimante"));
    Frame4 = f.Ajoute<QGroupBox>("Frame4", 120, haut + 2520, 2520, 2145, QStringLiteral("Index Race"));
    ui::Forme c4(Frame4);
    const char* index[] = {"Word", "Fichier", "Imprimante"};
    for (int i = 0; i < 3; ++i)
        CmdLstNCage[i] = c4.Ajoute<QPushButton>(QStringLiteral("CmdLstNCage_%1").arg(i), 240, 300 + 660 * i,
                                                2040, 480, QString::fromUtf8(index[i]));

    Frame1 = f.Ajoute<QGroupBox>("Frame1", 2760, haut, 2760, 5400, QStringLiteral("Inclure"));
    ui::Forme c1(Frame1);
    struct Case {
        int i;
        const char* legende;
    };
    // The order here is the order on screen, while `i` is the index in Chk that the rules and
    // options use. Each index from 0 to 12 must appear once, because etatInclure() reads all
    // thirteen pointers. Charge may replace a caption with the stored column title.
    const Case cases[] = {{0, "1-Récompense"},
                          {12, "4-Eleveur"},
                          {10, "10-Points Collection"},
                          {11, "11-Titre ec"},
                          {1, "6-Colonne Adulte/Jeune"},
                          {5, "Rupture Adulte/Jeune"},
                          {2, "7-Prix de Vente"},
                          {3, "RuptureType Cage"},
                          {6, "5-Colonne Type Cage"},
                          {4, "Nom Juge"},
                          {7, "2-Prix Honneur"},
                          {8, "8-N° Bague"},
                          {9, "9-Poids"}};
    // Thirteen boxes of 285 bring y from 330 to 4035 for ChkNom, and its 450 brings the race name
    // boxes to 4485. Adding a case moves both down inside a frame 5400 high.
    int y = 330; // below the frame's line, which runs under its title
    for (const Case& k : cases) {
        Chk[k.i] = c1.Ajoute<QCheckBox>(QStringLiteral("Chk_%1").arg(k.i), 120, y, 2520, 255,
                                        QString::fromUtf8(k.legende));
        connect(Chk[k.i], &QCheckBox::clicked, this, [this, i = k.i] { Chk_Click(i); });
        y += 285;
    }
    Chk[11]->setToolTip(QStringLiteral("Champion Europe"));
    // Two lines high: its caption wraps beside the square.
    ChkNom = c1.Ajoute<ui::CaseACocher>("ChkNom", 120, y, 2520, 420,
                                        QStringLiteral("Pour Word séparer les noms  des animaux"));
    connect(ChkNom, &QCheckBox::clicked, this, [this] { PrmModifie = true; });
    y += 450;
    // Numbered 2 to 4 like their captions, so ChkNomRace[0] and [1] are not set here. The boxes
    // stand at x = 120, 990 and 1860.
    for (int k = 2; k <= 4; ++k) {
        ChkNomRace[k] = c1.Ajoute<QCheckBox>(QStringLiteral("ChkNomRace_%1").arg(k), 120 + (k - 2) * 870, y,
                                             810, 255, QStringLiteral("Nom %1").arg(k));
        connect(ChkNomRace[k], &QCheckBox::clicked, this, [this] { ChkNomRace_Click(); });
    }

    FrameCage = f.Ajoute<QGroupBox>("FrameCage", 5640, haut + 360, 2880, 720);
    ui::Forme cc(FrameCage);
    cc.Ajoute<QLabel>("LblCage", 120, 300, 480, 285, QStringLiteral("Cage "));
    TxtPrmDeb = cc.Ajoute<QLineEdit>("TxtPrmDeb", 600, 240, 960, 315);
    cc.Ajoute<QLabel>("LblA", 1620, 300, 240, 285, QStringLiteral("à"));
    TxtPrmFin = cc.Ajoute<QLineEdit>("TxtPrmFin", 1860, 240, 960, 315);
    // One filter object serves all the number boxes. Its parent is the window, which deletes it;
    // installEventFilter itself takes no ownership.
    auto* filtre = new FiltreChiffres(this);
    for (QLineEdit* z : {TxtPrmDeb, TxtPrmFin}) {
        z->setMaxLength(10);
        z->installEventFilter(filtre);
    }

    FrameColonne =
        f.Ajoute<QGroupBox>("FrameColonne", 5640, haut + 1200, 2880, 3720, QStringLiteral("Ordre Colonnes"));
    ui::Forme co(FrameColonne);
    ListCol = co.Ajoute<QListWidget>("ListCol", 120, 240, 2640, 2760);
    // Disabled until charge() has read titles and positions: appliqueInclure() tests this and
    // leaves the list alone until then.
    ListCol->setEnabled(false);
    // The signal also comes when the list is cleared or a row is selected by code, so the two
    // buttons follow the selection in those cases too.
    connect(ListCol, &QListWidget::currentRowChanged, this, [this] { TestMove(); });
    // Index 0 moves down and index 1 moves up; CmdMove_Click and TestMove depend on this
    // numbering.
    CmdMove[0] = co.Ajoute<QPushButton>("CmdMove_0", 120, 3120, 1260, 420, QStringLiteral("Descendre"));
    CmdMove[1] = co.Ajoute<QPushButton>("CmdMove_1", 1500, 3120, 1260, 420, QStringLiteral("Monter"));
    for (int i = 0; i < 2; ++i)
        connect(CmdMove[i], &QPushButton::clicked, this, [this, i] { CmdMove_Click(i); });

    CmdFermer = f.Ajoute<QPushButton>("CmdFermer", 8640, haut + 2880, 1335, 495, QStringLiteral("&Fermer"));
    CmdQuit = f.Ajoute<QPushButton>("CmdQuit", 8640, haut + 3600, 1335, 495, QStringLiteral("&Quitter"));
    connect(CmdFermer, &QPushButton::clicked, this, [this] { CmdFermer_Click(); });
    connect(CmdQuit, &QPushButton::clicked, this, [this] { CmdQuit_Click(); });

    // The printer panel, hidden until "&Imprimante".
    FramePrm = f.Ajoute<QGroupBox>("FramePrm", 0, haut, 9615, 4575);
    ui::Forme cp(FramePrm);
    const char* colonnes[] = {"", "1 Colonne", "2 Colonnes", "3 Colonnes"};
    for (int n = 1; n <= 3; ++n) {
        OptCol[n] = cp.Ajoute<QRadioButton>(QStringLiteral("OptCol_%1").arg(n), 120 + (n - 1) * 1500, 240,
                                            1400, 285, QString::fromUtf8(colonnes[n]));
        // The lambda reads ChkTrais through `this` at click time; the box is created only after
        // this loop. A separator needs two columns at least, hence n > 1.
        connect(OptCol[n], &QRadioButton::clicked, this, [this, n] {
            PrmModifie = true;
            ChkTrais->setEnabled(n > 1 && OptCol[n]->isChecked());
        });
    }
    // Gives the group a defined choice before loading. As setChecked does not emit `clicked`, the
    // handler above does not run here, where ChkTrais is still to be created.
    OptCol[1]->setChecked(true);
    ChkTrais = cp.Ajoute<QCheckBox>("ChkTrais", 4800, 240, 2000, 285, QStringLiteral("Séparation colonnes"));
    ChkTrais->setEnabled(false);
    CmdAnn = cp.Ajoute<QPushButton>("CmdAnn", 6960, 180, 1200, 420, QStringLiteral("&Annuler"));
    CmdWord[2] = cp.Ajoute<QPushButton>("CmdWord_2", 8280, 180, 1200, 420, QStringLiteral("&Ok"));
    connect(CmdAnn, &QPushButton::clicked, this, [this] { CmdAnn_Click(); });
    const char* entetes[] = {"Constante", "Haut", "Bas", "Gauche", "Police"};
    const int xs[] = {2160, 4320, 5040, 5760, 6480};
    for (int k = 0; k < 5; ++k)
        cp.Ajoute<QLabel>(QStringLiteral("LblEntete_%1").arg(k), xs[k], 720, k == 0 ? 810 : 700, 255,
                          QString::fromUtf8(entetes[k]));
    // One row per print level, 660 apart: level 0 stands at 1020 and level 4 at 3660. The same
    // index s ties the tick, the texts and the font label of a level together.
    for (int s = 0; s < 5; ++s) {
        const int ys = 1020 + s * 660;
        ChkPrm[s] =
            cp.Ajoute<QCheckBox>(QStringLiteral("ChkPrm_%1").arg(s), 120, ys, 1980, 285, LegendeNiveau(s));
        TxtPrm[s] = cp.Ajoute<QLineEdit>(QStringLiteral("TxtPrm_%1").arg(s), 2160, ys, 2040, 315);
        TxtPrmH[s] = cp.Ajoute<QLineEdit>(QStringLiteral("TxtPrmH_%1").arg(s), 4320, ys, 600, 315);
        TxtPrmB[s] = cp.Ajoute<QLineEdit>(QStringLiteral("TxtPrmB_%1").arg(s), 5040, ys, 600, 315);
        TxtPrmL[s] = cp.Ajoute<QLineEdit>(QStringLiteral("TxtPrmL_%1").arg(s), 5760, ys, 600, 315);
        LblPrm[s] = cp.Ajoute<QLabel>(QStringLiteral("LblPrm_%1").arg(s), 6480, ys, 3000, 315);
        LblPrm[s]->setFrameShape(QFrame::Box);
        // A QLabel has no clicked signal, so the window watches its mouse events in eventFilter()
        // and opens the font dialog from there.
        LblPrm[s]->installEventFilter(this);
        connect(ChkPrm[s], &QCheckBox::clicked, this, [this] { PrmModifie = true; });
        for (QLineEdit* z : {TxtPrm[s], TxtPrmH[s], TxtPrmB[s], TxtPrmL[s]}) {
            z->setMaxLength(10);
            // Unlike `clicked`, textChanged also fires when code sets a different text. Filling
            // the panel therefore marks it as modified, which is why charge() and Charge_Prm()
            // reset PrmModifie at their end.
            connect(z, &QLineEdit::textChanged, this, [this] { PrmModifie = true; });
        }
        // The constant in TxtPrm is free text and gets no digit filter; the three distances do.
        for (QLineEdit* z : {TxtPrmH[s], TxtPrmB[s], TxtPrmL[s]}) z->installEventFilter(filtre);
    }
    // The user cannot tick these directly. Levels 2 and 3 receive their state from the inclusion
    // rules through appliqueInclure(), and level 4 from its stored row or the default layout.
    for (int s : {2, 3, 4}) ChkPrm[s]->setEnabled(false);
    // Hidden but still in use: niveauDuPanneau() reads its text like that of the other levels.
    TxtPrm[4]->setVisible(false);
    FrameMarge = f.Ajoute<QGroupBox>("FrameMarge", 0, haut + 4680, 2760, 960, QStringLiteral("Marge"));
    ui::Forme cm(FrameMarge);
    // The index in TxtMrg is fixed as 0 bottom, 1 top, 2 left, and the readers count on it. This
    // table only changes the display order to top, bottom, left.
    const int ordre[] = {1, 0, 2};
    const char* marges[] = {"Bas", "Haut", "Gauche"};
    for (int k = 0; k < 3; ++k) {
        const int i = ordre[k];
        cm.Ajoute<QLabel>(QStringLiteral("LblMrg_%1").arg(i), 120 + k * 870, 330, 800, 255,
                          QString::fromUtf8(marges[i]));
        TxtMrg[i] = cm.Ajoute<QLineEdit>(QStringLiteral("TxtMrg_%1").arg(i), 120 + k * 870, 570, 720, 285);
        TxtMrg[i]->setMaxLength(10);
        TxtMrg[i]->installEventFilter(filtre);
        aide(TxtMrg[i], QStringLiteral("Marge Haut ou bas de la feuille"));
    }
    FramePrm->setVisible(false);
    FrameMarge->setVisible(false);

    Stb = ui::Forme(this).Ajoute<ui::BarreEtat>("Stb", 0, Hauteur - 300, Largeur, 300);
    hauteur(Hauteur);

    connect(CmdWord[0], &QPushButton::clicked, this, [this] { CmdWord_Click(0); });
    connect(CmdWord[1], &QPushButton::clicked, this, [this] { CmdWord_Click(1); });
    connect(CmdWord[2], &QPushButton::clicked, this, [this] { CmdWord_Click(2); });
    connect(CmdPrint, &QPushButton::clicked, this, [this] { CmdPrint_Click(); });
    for (int i = 0; i < 3; ++i)
        connect(CmdLstNCage[i], &QPushButton::clicked, this, [this, i] { CmdLstNCage_Click(i); });

    aide(CmdWord[1], QStringLiteral("Cliquer pour générer le fichier Catalog.TXT"));
    aide(CmdWord[2], QStringLiteral("Cliquer pour demarrer l'impression"));
    aide(TxtPrmDeb, QStringLiteral("Premier N° de cage"));
    aide(TxtPrmFin, QStringLiteral("Dernier N° de cage"));
    aide(CmdPrint, QStringLiteral("Cliquer pour imprimer le catalogue"));
    // An empty help text is deliberate: moving onto this button sends an empty message, so the
    // help of the previous widget does not stay in the status bar.
    aide(CmdAnn, QString());
    for (int s = 0; s < 5; ++s) {
        aide(ChkPrm[s], QStringLiteral("Cocher la case pour imprimer cette information"));
        aide(TxtPrm[s], QStringLiteral("Constante à imprimer devant cette information"));
        aide(TxtPrmH[s], QStringLiteral("Espace en mn au dessus de cette information"));
        aide(TxtPrmB[s], QStringLiteral("Espace en mn en dessous de cette information"));
        aide(TxtPrmL[s], QStringLiteral("Espace en mn à gauche de cette information"));
    }
    for (int n = 1; n <= 3; ++n)
        aide(OptCol[n], QStringLiteral("Cocher cette case pour imprimer sur %1 colonne(s)").arg(n));
    // This button has no fixed help, as its message contains the current template name. It is not
    // registered through aide(), so the filter is installed here.
    CmdWord[0]->installEventFilter(this);
    // The window and the two large frames get empty texts, so leaving a button for the background
    // replaces its message.
    for (QWidget* w :
         {static_cast<QWidget*>(this), static_cast<QWidget*>(Frame1), static_cast<QWidget*>(FramePrm)})
        aide(w, QString());
}

// Records the pair and makes the window filter the widget's events. WA_Hover asks Qt for hover
// events as well, and eventFilter() accepts either kind of entry.
void Voly_Cat::aide(QWidget* w, const QString& texte) {
    aides_.emplace_back(w, texte);
    w->setAttribute(Qt::WA_Hover);
    w->installEventFilter(this);
}

// One filter for help texts and font labels. Entering a widget shows its text and lets the event
// continue; a mouse release on a font label is handled here and stopped. Everything else goes to
// the base class.
bool Voly_Cat::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::Enter || e->type() == QEvent::HoverEnter) {
        if (o == CmdWord[0])
            Stb->showMessage(QStringLiteral("Générer catalogue WORD modèle : ") + FichierModele);
        for (int s = 0; s < 5; ++s)
            if (o == LblPrm[s]) Stb->showMessage(QStringLiteral("Cliquez pour modifier la Police"));
        for (const auto& [w, t] : aides_)
            if (w == o) Stb->showMessage(t);
    }
    // The level is found by comparing the pointer with the five labels. Returning true ends the
    // event, since LblPrm_Click has already dealt with it.
    if (e->type() == QEvent::MouseButtonRelease)
        for (int s = 0; s < 5; ++s)
            if (o == LblPrm[s]) {
                LblPrm_Click(s);
                return true;
            }
    return QWidget::eventFilter(o, e);
}

// ---- loading ----------------------------------------------------------------------------------

EtatInclure Voly_Cat::etatInclure() const {
    // A snapshot for the inclusion rules, which work on this struct and not on widgets. The usual
    // cycle is etatInclure(), one or more CocheCase() calls, then appliqueInclure().
    EtatInclure e;
    for (int i = 0; i < 13; ++i) e.Chk[i] = Chk[i]->isChecked();
    e.ChkPrm2 = ChkPrm[2]->isChecked();
    e.ChkPrm3 = ChkPrm[3]->isChecked();
    e.PosColonne = PosColonne;
    e.ListeActive = ListCol->isEnabled();
    return e;
}

void Voly_Cat::appliqueInclure(const EtatInclure& e) {
    // setChecked does not emit `clicked`, so writing the result back does not start Chk_Click
    // again.
    for (int i = 0; i < 13; ++i) Chk[i]->setChecked(e.Chk[i]);
    ChkPrm[2]->setChecked(e.ChkPrm2);
    ChkPrm[3]->setChecked(e.ChkPrm3);
    // The rules cannot touch the screen; they leave a number of beeps and a message in the struct,
    // and these are played here.
    for (int b = 0; b < e.Bips; ++b) ui::Beep();
    if (!e.Message.isEmpty()) Stb->showMessage(e.Message);
    const bool positions = e.PosColonne != PosColonne;
    // Must be set before TestAdd(), which builds the list from this member and not from `e`.
    PosColonne = e.PosColonne;
    if (ListCol->isEnabled() && (positions || true)) TestAdd();
}

// Loads in steps handed to Etapes, which share `o` and `stockees` by reference. The order matters:
// options are read first, the column count is set before Charge_Prm() chooses a default layout by
// it, and the reference for later saves is taken last.
void Voly_Cat::charge() {
    using namespace ModVOLYRA;
    // While this is set, Maj_LblPrm() does not complain about an empty font name.
    chargement_ = true;
    OptionsLues o;
    Positions stockees; // the column positions as stored, read as the load reads them
    // Gives every position a defined value until the column step replaces it with what was read.
    stockees.fill(NonImprimee);
    const auto etapes = std::vector<ModGestionErr::Etape>{
        [&] {
            o = LitOptions();
            TxtPrmDeb->setText(QStringLiteral("0"));
            // Without a stored last cage the range runs from 0 to 99999.
            TxtPrmFin->setText(o.derniereCage.isValid() ? ModFonction::CStr(o.derniereCage)
                                                        : QStringLiteral("99999"));
        },
        [&] { Stb->clearMessage(); },
        [&] {
            // With no stored count the one-column choice made in dessine() stays.
            if (!o.nbrColonne.isValid()) return;
            const int n = o.nbrColonne.toInt();
            // Guards the index below: OptCol has buttons for 1 to 3, so a stored 0 or 4 raises
            // error 380 instead of reaching a pointer that was not set.
            if (n < 1 || n > 3)
                throw ModGestionErr::Erreur(380, QStringLiteral("Valeur de propriété non valide"));
            OptCol[n]->setChecked(true);
            ChkTrais->setEnabled(n > 1);
            ChkTrais->setChecked(o.trais);
        },
        [&] {
            // Listed bottom, top, left to match the indices of TxtMrg.
            const QVariant* marges[] = {&o.margeBas, &o.margeHaut, &o.margeGauche};
            for (int i = 0; i < 3; ++i)
                TxtMrg[i]->setText(marges[i]->isValid() ? ModFonction::CStr(*marges[i])
                                                        : QStringLiteral("0"));
        },
        [&] { GpeDiv10 = o.gpeDiv10; },
        [&] {
            // The three boxes run through the same rules as a click, one after the other on one
            // snapshot, and the screen is updated once with the combined result.
            EtatInclure e = etatInclure();
            CocheCase(e, 3, o.chk3);
            CocheCase(e, 4, o.chk4);
            CocheCase(e, 5, o.chk5);
            appliqueInclure(e);
            ChkNom->setChecked(o.chkNom);
        },
        [&] {
            // The stored array starts at 0 and the boxes at 2, so NomRace[0] belongs to "Nom 2".
            for (int k = 2; k <= 4; ++k) ChkNomRace[k]->setChecked(o.NomRace[k - 2]);
            // Called by hand because setChecked emits no click; it brings the enabled state of
            // ChkNom in line with the three boxes.
            ChkNomRace_Click();
        },
        [&] {
            PrepareTableColonnes(Db);
            const TableColonnes t = LitColonnes(Db, CtrlCollec);
            TitreColonne = t.TitreColonne;
            PosColonne = t.PosColonne;
            // Keeps the positions exactly as read, before the rules below can change them. The
            // last step stores both versions side by side.
            stockees = t.PosColonne;
            // Taken after PosColonne is set, so the snapshot carries the loaded positions into the
            // rules.
            EtatInclure e = etatInclure();
            for (int i = 0; i < 13; ++i) {
                // Columns count from 1 and 0 means that the box has no column. Box state and title
                // are therefore at c - 1: column 3 reads entry 2.
                const int c = ColonneDeCase(i);
                if (c == 0 || !t.Presente[c - 1]) continue;
                CocheCase(e, i, t.Coche[c - 1]);
                Chk[i]->setText(t.TitreColonne[c - 1]);
            }
            AccordeCasesOrdre(e, CtrlCollec);
            appliqueInclure(e);
        },
        [&] {
            // Without collection control the box is hidden and also unticked, since
            // OptionsCourantes() reads it whether it is visible or not.
            Chk[10]->setVisible(CtrlCollec);
            if (!CtrlCollec) Chk[10]->setChecked(false);
        },
        [&] {
            // Enabled before filling: from here on each appliqueInclure() rebuilds the list.
            ListCol->setEnabled(true);
            TestAdd();
        },
        [&] { Charge_Prm(); },
        [&] {
            options_.Ordre = {stockees, PosColonne};
            // A margin box left without a number (a Null margin) is refused by the print, which
            // says so; the first print then writes the options over the rows as it finds them.
            try {
                // Gives options_ the rows as the window shows them after loading; Sauve_Prm()
                // passes the same object to SauveOptions() later.
                options_.Reglages.Retient(LignesOptions(optionsFenetre()));
            } catch (const ModGestionErr::Erreur&) {}
        },
    };
    if (!ModGestionErr::Etapes(QStringLiteral("Voly_CatForm_Load"), etapes) && Reponse == ui::vbAbort)
        ui::PointeurNormal();
    // Filling the boxes fired their change signals and ChkNomRace_Click() set the flag too.
    // Without this reset, closing an untouched window would ask to save.
    PrmModifie = false;
    chargement_ = false;
}

// Runs at each show, including the one made by occupation() after a run, so the window is centred
// on its screen again each time.
void Voly_Cat::showEvent(QShowEvent* e) {
    ModGestionErr::EcritLog(QStringLiteral("Voly_Cat.Form_Activate"));
    ui::PointeurNormal();
    // Skipped while the printer panel is open. Otherwise the template name is read again, which
    // matters after a race index run, because modelePret() leaves that run's template in
    // FichierModele.
    if (!FramePrm->isVisible()) {
        AnnuleTraitement = false;
        FichierModele = modeleCatalogue();
    }
    if (const QScreen* s = screen()) move(s->geometry().center() - rect().center());
    QWidget::showEvent(e);
}

void Voly_Cat::InitTableCat(int index, int pos, const QString& txt, bool ouiNon) {
    // The namespace is spelled out because this member hides the free function of the same name.
    VolyraCatalogue::InitTableCat(ModVOLYRA::Db, index, pos, txt, ouiNon);
}

// Rebuilds the list from PosColonne and TitreColonne. The selection is lost, hence both move
// buttons go off; a caller that wants to keep a row selected must set it again, as CmdMove_Click
// does.
void Voly_Cat::TestAdd() {
    ListCol->clear();
    for (const LigneOrdre& l : LignesOrdre(PosColonne, TitreColonne, ModVOLYRA::CtrlCollec)) {
        auto* item = new QListWidgetItem(l.texte, ListCol);
        // Each row carries its column number, as the row index changes with the order and the text
        // is only a title.
        item->setData(Qt::UserRole, l.colonne);
    }
    CmdMove[0]->setEnabled(false);
    CmdMove[1]->setEnabled(false);
}

void Voly_Cat::TestMove() {
    CmdMove[0]->setEnabled(false);
    CmdMove[1]->setEnabled(false);
    const int l = ListCol->currentRow();
    if (l < 0) return;
    // The first row cannot go up and the last cannot go down: with four rows, row 0 allows
    // Descendre only and row 3 Monter only. A single row allows neither.
    CmdMove[1]->setEnabled(l > 0);
    CmdMove[0]->setEnabled(l < ListCol->count() - 1);
}

// Changes PosColonne through DeplaceColonne and redraws from it, so the list and the positions
// cannot differ. A refused move returns before PrmModifie is set.
void Voly_Cat::CmdMove_Click(int index) {
    const int l = ListCol->currentRow();
    if (l < 0) return;
    const int sens = index == 0 ? +1 : -1;
    if (!DeplaceColonne(PosColonne, LignesOrdre(PosColonne, TitreColonne, ModVOLYRA::CtrlCollec), l, sens))
        return;
    TestAdd();
    // The selection follows the moved column: Monter on row 2 gives sens -1 and selects row 1, so
    // repeated clicks carry the same column further.
    ListCol->setCurrentRow(l + sens);
    TestMove();
    PrmModifie = true;
}

void Voly_Cat::Chk_Click(int index) {
    EtatInclure e = etatInclure();
    // Ticking box 3 arrives here with Chk[3] already true; it is put back to false and
    // CocheCase(e, 3, true) makes the change, along with whatever the rules attach to it.
    const bool coche = e.Chk[index];
    e.Chk[index] = !coche; // the click changed it already: run the rules from the state before
    CocheCase(e, index, coche);
    appliqueInclure(e);
    PrmModifie = true;
    QCoreApplication::processEvents();
}

void Voly_Cat::ChkNomRace_Click() {
    const bool e = ChkNomRace[2]->isChecked() || ChkNomRace[3]->isChecked() || ChkNomRace[4]->isChecked();
    // Acts only when the answer changes. Ticking a second race name while one is ticked leaves
    // ChkNom as the user set it; ticking the first one enables it again with the stored value.
    if (ChkNom->isEnabled() != e) {
        ChkNom->setEnabled(e);
        if (!e && ChkNom->isChecked())
            ChkNom->setChecked(false);
        else
            ChkNom->setChecked(ModVOLYRA::LitTables("PM", "CatChkNom", 2, false).toBool());
    }
    PrmModifie = true;
}

// Switches between the two faces of the window: 1 shows the choices, any other value the printer
// panel. It handles visibility and places only; the height is set by the callers.
void Voly_Cat::TypeFenetre(int typeF) {
    const int haut = 300;
    const bool choix = typeF == 1;
    for (QWidget* w : {static_cast<QWidget*>(CmdPrint), static_cast<QWidget*>(CmdWord[0]),
                       static_cast<QWidget*>(CmdWord[1]), static_cast<QWidget*>(CmdLstNCage[0]),
                       static_cast<QWidget*>(CmdLstNCage[1]), static_cast<QWidget*>(CmdLstNCage[2])})
        if (choix) w->setEnabled(true);
    Frame1->setVisible(choix);
    Frame1->setEnabled(choix);
    FramePrm->setVisible(!choix);
    FrameMarge->setVisible(!choix);
    MnuPrm->menuAction()->setVisible(!choix);
    MnuCat->menuAction()->setVisible(choix);
    FrameColonne->setVisible(choix);
    // The cage range and the closing buttons serve both faces, so they are moved, not hidden. On
    // the panel they go to 300 + 4680 = 4980, just below FramePrm, which ends at 4875.
    ui::Forme::Deplace(FrameCage, choix ? 5640 : 2880, haut + (choix ? 360 : 4680), 2880, 720);
    ui::Forme::Deplace(CmdFermer, choix ? 8640 : 6600, haut + (choix ? 2880 : 4680), 1335, 495);
    ui::Forme::Deplace(CmdQuit, choix ? 8640 : 8160, haut + (choix ? 3600 : 4680), 1335, 495);
}

// ---- printer panel ----------------------------------------------------------------------------

void Voly_Cat::Charge_Prm() {
    // Reads the stored levels into the panel and records in niveaux_ both what was stored and what
    // is shown. Needs the column count to be set already. LitNiveaux receives the table filled
    // with the present ticks and fonts, and marks the levels it found with Lu.
    TableNiveaux n;
    for (int s = 0; s < 5; ++s) {
        n[s].Aff = ChkPrm[s]->isChecked();
        n[s].Font = PoliceNiveau[s];
    }
    niveaux_ = {};
    // The returned value is kept because SauveNiveaux() wants it back with the levels.
    DernierNiveau = LitNiveaux(ModVOLYRA::Db, n, &niveaux_.Stockes);
    int colonnes = 1;
    for (int k = 1; k <= 3; ++k)
        if (OptCol[k]->isChecked()) colonnes = k;
    const TableNiveaux defaut = DispositionDefaut(colonnes);
    niveaux_.Lus = true;
    for (int s = 0; s < 5; ++s) {
        // A level without its row keeps the form's caption and prints in the ready-made layout
        // of the page's column count: its boxes are never left without a number to print with.
        if (!n[s].Lu) {
            // Levels 2 and 3 are left out because their ticks belong to the inclusion rules; a
            // stored or default tick must not override them.
            if (s == 0 || s == 1 || s == 4) ChkPrm[s]->setChecked(defaut[s].Aff);
            montreNiveau(s, defaut[s]);
            // Read back from the widgets, not copied from the table, so that a later comparison
            // sets like against like.
            niveaux_.Montres[s] = niveauDuPanneau(s);
            continue;
        }
        ChkPrm[s]->setText(TitreAffiche(s, n[s].Titre));
        if (s == 0 || s == 1 || s == 4) ChkPrm[s]->setChecked(n[s].Aff);
        montreNiveau(s, n[s]);
        // What a save compares with: the level as the panel shows it now.
        niveaux_.Montres[s] = niveauDuPanneau(s);
        // niveauDuPanneau() leaves Titre empty, and the caption shows the text as TitreAffiche()
        // adapted it. The stored title is therefore carried over from the row.
        niveaux_.Montres[s].Titre = n[s].Titre;
    }
    PrmModifie = false;
}

void Voly_Cat::montreNiveau(int s, const Niveau& n) {
    TxtPrm[s]->setText(n.Constante);
    TxtPrmH[s]->setText(QString::number(n.PosH));
    TxtPrmL[s]->setText(QString::number(n.PosL));
    TxtPrmB[s]->setText(QString::number(n.PosB));
    // Set before Maj_LblPrm(), which draws the label from this member.
    PoliceNiveau[s] = n.Font;
    Maj_LblPrm(s);
}

// The reverse of montreNiveau(). Throws error 13 when one of the three distances is not a whole
// number; Titre and Lu are not filled.
Niveau Voly_Cat::niveauDuPanneau(int s) const {
    Niveau n;
    n.Aff = ChkPrm[s]->isChecked();
    n.Constante = TxtPrm[s]->text();
    n.PosH = nombre(TxtPrmH[s]);
    n.PosB = nombre(TxtPrmB[s]);
    n.PosL = nombre(TxtPrmL[s]);
    n.Font = PoliceNiveau[s];
    return n;
}

void Voly_Cat::Maj_LblPrm(int index) {
    const VolyraCatalogue::PoliceNiveau& p = PoliceNiveau[index];
    LblPrm[index]->setText(DescriptionPolice(p));
    // The colour is packed with red in the low byte: 255 gives pure red and 0xFF0000 pure blue,
    // the reverse of the usual #rrggbb order.
    const QColor c(static_cast<int>(p.Color & 0xFF), static_cast<int>((p.Color >> 8) & 0xFF),
                   static_cast<int>((p.Color >> 16) & 0xFF));
    LblPrm[index]->setStyleSheet(QStringLiteral("color: %1").arg(c.name()));
    // A missing font is reported and the label keeps the family it had, while its text and colour
    // are already updated. An empty name during loading passes in silence.
    if (!PoliceExiste(p.Police)) {
        if (!chargement_ || !p.Police.isEmpty())
            ModVOLYRA::Message(QStringLiteral("Police n'existe pas\n") + p.Police);
        return;
    }
    QFont f = LblPrm[index]->font();
    // Only the family is applied, so a large print size does not burst the label.
    f.setFamily(p.Police);
    LblPrm[index]->setFont(f);
}

void Voly_Cat::LblPrm_Click(int index) {
    // A reference, so an accepted dialog writes straight into the level. After a cancel the fields
    // keep their values. The colour is not part of a QFont and stays as it was.
    VolyraCatalogue::PoliceNiveau& p = PoliceNiveau[index];
    QFont f(p.Police);
    // Qt wants a point size above zero, so a level without one opens the dialog at 8.
    f.setPointSizeF(p.Size > 0 ? p.Size : 8);
    f.setBold(p.Bold);
    f.setItalic(p.Italic);
    f.setUnderline(p.Under);
    f.setStrikeOut(p.Strike);
    if (ui::dialogs().ChooseFont(f)) {
        p.Police = f.family();
        // Sizes are kept whole: 8.25 becomes 8. In the default rounding mode a half goes to the
        // even neighbour, so 10.5 becomes 10 and 11.5 becomes 12.
        p.Size = static_cast<int>(std::nearbyint(f.pointSizeF()));
        p.Bold = f.bold();
        p.Italic = f.italic();
        p.Under = f.underline();
        p.Strike = f.strikeOut();
    }
    PrmModifie = true;
    Maj_LblPrm(index);
}

void Voly_Cat::MnuPrmDef_Click(int n) {
    Reponse = ui::dialogs().MsgBox(QStringLiteral("Restauration valeur par defaut pour %1 colonne(s)").arg(n),
                                   ui::vbYesNo | ui::vbQuestion, QStringLiteral("Impression catalogue"));
    if (Reponse == ui::vbNo) return;
    OptCol[n]->setChecked(true);
    // Repeated here because setChecked does not trigger the click handler that normally enables
    // the separator box.
    ChkTrais->setEnabled(n > 1);
    const TableNiveaux d = DispositionDefaut(n);
    for (int s = 0; s < 5; ++s) {
        ChkPrm[s]->setChecked(true);
        montreNiveau(s, d[s]);
    }
}

// Gathers the whole layout for a printout. A box without a whole number throws, so the call
// belongs inside a try block, as in CmdWord_Click.
MiseEnPage Voly_Cat::MiseEnPageCourante() const {
    MiseEnPage m;
    for (int s = 0; s < 5; ++s) m.Niveaux[s] = niveauDuPanneau(s);
    for (int k = 1; k <= 3; ++k)
        if (OptCol[k]->isChecked()) m.NbrColonne = k;
    m.Trais = ChkTrais->isChecked();
    m.MargeBas = nombre(TxtMrg[0]);
    m.MargeHaut = nombre(TxtMrg[1]);
    m.MargeGauche = nombre(TxtMrg[2]);
    return m;
}

// The values as they are stored, including captions, titles and positions. It can throw on a
// margin, which charge() catches and Sauve_Prm() leaves to its step.
VolyraCatalogue::OptionsStockees Voly_Cat::optionsFenetre() const {
    OptionsStockees o;
    for (int k = 1; k <= 3; ++k)
        if (OptCol[k]->isChecked()) o.NbrColonne = k;
    o.Trais = ChkTrais->isChecked();
    // Margins are read as decimals in the user's locale, unlike in nombre(): where the comma is
    // the decimal sign, "12,5" gives 12.5 here and error 13 there.
    auto marge = [](const QLineEdit* z) {
        bool ok = false;
        const double v = QLocale().toDouble(z->text().trimmed(), &ok);
        if (!ok) throw ModGestionErr::Erreur(13, QStringLiteral("Type incompatible : ") + z->text());
        return v;
    };
    o.MargeHaut = marge(TxtMrg[1]);
    o.MargeBas = marge(TxtMrg[0]);
    o.MargeGauche = marge(TxtMrg[2]);
    o.LegendeChk3 = Chk[3]->text();
    o.LegendeChk4 = Chk[4]->text();
    o.LegendeChk5 = Chk[5]->text();
    o.Chk3 = Chk[3]->isChecked();
    o.Chk4 = Chk[4]->isChecked();
    o.Chk5 = Chk[5]->isChecked();
    o.ChkNom = ChkNom->isChecked();
    // Shifted by two against the boxes: entry 0 is ChkNomRace[2]. OptionsCourantes() keeps the box
    // numbers instead.
    for (int k = 0; k < 3; ++k) o.NomRace[k] = ChkNomRace[k + 2]->isChecked() ? 1 : 0;
    o.TitreColonne = TitreColonne;
    o.PosColonne = PosColonne;
    return o;
}

// Saves the levels, then the options, as two steps. Both write into `avis`, so the user gets one
// message about the rows at the end and not one per step.
void Voly_Cat::Sauve_Prm() {
    PrmModifie = false;
    ModVOLYRA::AvisReecritures avis;
    const bool fin =
        ModGestionErr::Etapes(QStringLiteral("Voly_Cat.Sauve_Prm"),
                              {
                                  [&] {
                                      // All five levels are read before any is written, so a bad
                                      // number in the last row stops the step before it reaches
                                      // the database.
                                      TableNiveaux n;
                                      for (int s = 0; s < 5; ++s) n[s] = niveauDuPanneau(s);
                                      avis = SauveNiveaux(ModVOLYRA::Db, n, DernierNiveau, niveaux_);
                                  },
                                  [&] {
                                      // Adds its differences to those of the levels and records
                                      // its saved rows through the pointer, so the first step's
                                      // findings are kept.
                                      avis.ecarts << SauveOptions(options_, optionsFenetre(),
                                                                  ModVOLYRA::CtrlCollec, &avis.enregistres);
                                  },
                              });
    // What was kept or found deleted is told however the steps ended.
    if (const QString texte = avis.Texte(); !texte.isEmpty()) ModVOLYRA::Message(texte);
    if (!fin && Reponse == ui::vbAbort) ui::PointeurNormal();
}

void Voly_Cat::CmdPrint_Click() {
    ui::Sablier sablier;
    Frame1->setEnabled(false);
    FramePrm->setVisible(true);
    FrameMarge->setVisible(true);
    MnuPrm->menuAction()->setVisible(true);
    MnuCat->menuAction()->setVisible(false);
    hauteur(HauteurPanneau);
    TypeFenetre(2);
}

// Changes the height only; the width stays as it is.
void Voly_Cat::hauteur(int twips) {
    resize(width(), ui::Pixels(twips));
    Stb->EnBas(); // at once, also while the window is hidden
}

// Goes back to the choices. Only visibility, places and height change, so values typed in the
// panel stay there and still count for a later save or print. A finished printout ends here too.
void Voly_Cat::CmdAnn_Click() {
    TypeFenetre(1);
    hauteur(Hauteur);
}

// ---- runs -------------------------------------------------------------------------------------

Options Voly_Cat::OptionsCourantes() const {
    Options o;
    // An empty or non-numeric cage box counts as 0, since toLong returns 0 when it cannot convert;
    // nothing is thrown here.
    o.Premiere = TxtPrmDeb->text().toLong();
    o.Derniere = TxtPrmFin->text().toLong();
    o.PosColonne = PosColonne;
    for (int i = 0; i < 13; ++i) o.Chk[i] = Chk[i]->isChecked();
    o.ChkNom = ChkNom->isChecked();
    for (int k = 2; k <= 4; ++k) o.NomRace[k] = ChkNomRace[k]->isChecked();
    o.GpeDiv10 = GpeDiv10;
    o.CtrlCollec = ModVOLYRA::CtrlCollec;
    o.NbrDecimal = ModVOLYRA::NbrDecimal;
    return o;
}

// Settings for EnProgression, with the code that brings the window back after the run. Clearing
// ann_ there matters: erreurRun() and omisesALImpression() test it before touching the progress
// window.
ModVOLYRA::Occupation Voly_Cat::occupation(const QString& titre) {
    ModVOLYRA::Occupation o;
    o.titre = titre;
    o.sablier = true;
    o.ensuite = [this] {
        ann_ = nullptr;
        show();
        // The window the user works in comes back in front, whatever boxes the run showed.
        raise();
        activateWindow();
        ui::PointeurNormal();
    };
    return o;
}

void Voly_Cat::omisesALImpression(const Omissions& omis, const Omissions& dits) {
    if (omis.Vide()) return;
    // The text has several lines for the message box; a copy with spaces in their place goes to
    // the log, so the entry stays on one line.
    const QString texte = omis.Texte(TitreColonne);
    ModGestionErr::EcritLog(QStringLiteral("Catalogue imprimé, ") +
                            QString(texte).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    // What the question did not tell (the page chosen in the printer dialog, values that do not
    // fit a row that does) is told once the printout is done.
    if (!omis.ComprisDans(dits)) {
        // The progress window is taken away while the message is up and shown again after it, as
        // the run is still in progress.
        if (ann_) ann_->Affichage(false);
        ModVOLYRA::Message(QStringLiteral("Catalogue imprimé\n") + texte);
        if (ann_) ann_->Affichage(true);
    }
}

// Runs the catalogue for 0 Word, 1 text file or 2 printer. A first part checks, asks and prepares,
// and may return early. The second part walks the database behind the progress window, with an
// output object for the target; closing the work database is left to a destructor.
void Voly_Cat::CmdWord_Click(int index) {
    using namespace ModVOLYRA;
    const QString msg = ControleCollections(CtrlCollec, LitTables("AV", "NCOLLEC", 2, false).toBool(),
                                            LitTables("AV", "PCOLLEC", 2, false).toBool());
    if (!msg.isEmpty()) {
        ModVOLYRA::Message(msg);
        return;
    }
    // The work database is closed at the end only when this run opened it: a registration open
    // in another window keeps its own.
    bool ouverteIci = false;
    if (!TravailOuvert) {
        if (!OuvreFichierTravail()) return;
        ouverteIci = true;
    }
    // A destructor does the closing so that each early return and each exception is covered.
    // TravailOuvert is tested again because the database may have been closed in the meantime.
    struct Fermeture {
        bool& ici;
        ~Fermeture() {
            if (ici && TravailOuvert) FermeFichierTravail();
        }
    } fermeture{ouverteIci};

    // One snapshot serves the counting, the walk and the index, so all of them use the same cages
    // and columns.
    const Options o = OptionsCourantes();
    QString titre;
    bool identifier = false;
    int maxLignes = 50;
    MiseEnPage m;
    Comptage compte; // what the question before the print told would not print whole
    // Asks for the current error, so it may be called only from inside a catch block.
    auto signale = [&] { erreurRun(ModGestionErr::ErreurCourante(), index); };

    // Preparation: may still stop without touching the screen.
    try {
        if (index == 1) {
            identifier = ModVOLYRA::Message(QStringLiteral("Voulez vous identifier chaque ligne"),
                                            ui::vbYesNo | ui::vbQuestion) == ui::vbYes;
            titre = QStringLiteral("Génération Fichier Catalogue");
        } else if (index == 2) {
            m = MiseEnPageCourante();
            // What will not print whole, counted as the printout fits it, is told before it: in the
            // width question when the cells lack room (they are then brought into the column and
            // print smaller), else on its own.
            const Rangee rangee = RangeeCage(print::printer(), m, o);
            {
                // Limited to this block, so the hourglass is gone before a question appears.
                const ui::Sablier sablier;
                compte = CompteOmissions(Db, print::printer(), m, o);
            }
            const Omissions& omisDits = compte.Omis;
            if (MillimetresManquants(rangee) > 0) {
                Reponse = ModVOLYRA::Message(QuestionLargeur(rangee, omisDits, TitreColonne),
                                             ui::vbYesNo | ui::vbQuestion);
                // Mind the opposite meaning of the answers: here Yes gives up the print, while in
                // the next question Yes goes on with it.
                if (Reponse == ui::vbYes) return;
            } else if (!omisDits.Vide()) {
                Reponse = ModVOLYRA::Message(omisDits.Texte(TitreColonne) +
                                                 QStringLiteral("\nImprimer quand même ?"),
                                             ui::vbYesNo | ui::vbQuestion);
                if (Reponse != ui::vbYes) return;
            }
            if (!LancePrint(false)) return;
            m = MiseEnPageCourante();
            // Saved before the printing starts, so the settings are kept even if the printout
            // fails, and closing the window does not ask about them again.
            Sauve_Prm();
        } else {
            // With `false`, a missing template ends this run even if the user picks another; the
            // choice is written to the INI and serves the next run.
            if (!modelePret(QStringLiteral("ModeleCatalogue"), word::TemplateKind::Catalogue, false)) return;
            ModGestionErr::EcritLog(QStringLiteral("Catalogue vers Word ") + FichierModele);
            ModWord::TestVersionWord();
            NomDoc = MonDossierVoly + QStringLiteral("Catalog");
            titre = QStringLiteral("Génération Catalogue");
            maxLignes = LitTables("PM", "NBRLWORD", 1, 50).toInt();
            ModGestionErr::EcritLog(QStringLiteral("Catalogue Word MaxNbrLigneWord=%1").arg(maxLignes));
        }
    } catch (...) {
        signale();
        return;
    }

    {
        // The block limits the life of the progress state. `ann_` points into it and must not be
        // used after the closing brace.
        ModVOLYRA::EnProgression occupe(this, occupation(titre));
        ann_ = occupe.Progression();
        try {
            Resultat r;
            int pourcent = 0;
            const Suivi suivi = suiviDe(occupe, pourcent);
            ComptesCollections comptes;
            // Writes the collection counts gathered by the walk. The test is needed because the
            // work database is shared with other windows.
            auto enregistreComptes = [&] {
                if (TravailOuvert) EcritTableTravail(DbTravail, comptes);
            };
            if (index == 1) {
                NomDoc = MonDossierVoly + QStringLiteral("Catalog.TXT");
                ann_->SetStatus(QStringLiteral("Génération Catalog.Txt"));
                SortieTexte sortie(NomDoc, identifier, o);
                // Cleared right before the walk: a flag left from an earlier cancel would stop
                // this one at its first check.
                AnnuleTraitement = false;
                r = Parcours(Db, o, sortie, suivi, &comptes);
                sortie.Fin();
                enregistreComptes();
            } else if (index == 2) {
                ann_->SetStatus(QStringLiteral("Impression Catalogue"));
                const ModVOLYRA::TravailImpression travail;
                SortieImprimante sortie(print::printer(), m, o, [](const QString& police) {
                    ModVOLYRA::Message(QStringLiteral("Police n'existe pas\n") + police);
                });
                // Passes on the widest values found by the count before the question.
                sortie.ValeursLesPlusLarges(compte.PlusLarges);
                AnnuleTraitement = false;
                try {
                    sortie.Debut();
                    r = Parcours(Db, o, sortie, suivi, &comptes);
                    sortie.Fin();
                } catch (...) {
                    // Drops the unfinished print job, then rethrows so that the outer handler
                    // reports the error.
                    print::printer().KillDoc();
                    throw;
                }
                enregistreComptes();
                // Compares what was really left out with what the question announced, so the user
                // is not told the same thing twice.
                omisesALImpression(sortie.Omis(), compte.Omis);
                CmdAnn_Click();
            } else {
                ann_->SetStatus(QStringLiteral("Ouverture Word"));
                if (!ModWord::OuvreWord(FichierModele, true)) {
                    // Leaving from here still brings the window back and closes the work database,
                    // both through destructors.
                    return;
                }
                ann_->SetStatus(QStringLiteral("Génération Catalogue dans Word"));
                word::Document& doc = *ModWord::AppWord;
                if (const int liens = doc.HyperlinkCount())
                    ModGestionErr::EcritLog(
                        QStringLiteral("W97.ActiveDocument.Hyperlinks.Count=%1").arg(liens));
                // Written beside the previous catalogue, which stays until this one is whole.
                FichierCatalogue fichier(NomDoc);
                SortieWord sortie(doc, o, fichier.Cote(), maxLignes, ModGestionErr::EcritLog);
                AnnuleTraitement = false;
                r = Parcours(Db, o, sortie, suivi, &comptes);
                enregistreComptes();
                // After a cancel nothing is put in place, so the previous catalogue stays as it
                // was.
                if (!r.Annule) {
                    const QString question = QStringLiteral(
                        "Voulez vous générer le fichier INDEX.DOC pour l'indexation du catalogue");
                    ann_->SetStatus(question);
                    ann_->Affichage(false);
                    const int rep =
                        RepMsg(question, QStringLiteral("Catalogue sous Word"), ui::MessageOuiNon);
                    ann_->Affichage(true);
                    ann_->SetStatus(QStringLiteral("Enregistrement CATALOG.DOC dans WORD"));
                    sortie.Fin();
                    // Turns false only when the user stops the index update and prefers to keep
                    // the previous catalogue.
                    bool garde = true;
                    if (rep == ui::vbYes) {
                        const long premiere = o.Premiere, derniere = o.Derniere;
                        ann_->setWindowTitle(QStringLiteral("Génération Index"));
                        ann_->SetStatus(QStringLiteral("Génération Index dans Word"));
                        const QString normal = ChercheNormal();
                        // ChercheNormal() returns an empty string when the template is missing.
                        // The length test then skips the index, and the catalogue is still put in
                        // place.
                        if (normal.size() >= 10) {
                            try {
                                ModGestionErr::EcritLog(QStringLiteral("Utilisation modele ") + normal);
                                // Cleared again, since the index is a second walk with its own
                                // cancel.
                                AnnuleTraitement = false;
                                const QStringList noms = Concordance(Db, premiere, derniere, suivi);
                                ann_->SetStatus(QStringLiteral("Génération Tableau"));
                                const QString chemin = MonDossierVoly + QStringLiteral("Index.Doc");
                                ann_->SetStatus(QStringLiteral("Enregistre INDEX.DOC"));
                                ModGestionErr::EcritLog(QStringLiteral("Voly_Cat.Genere_Index Enregistre ") +
                                                        chemin);
                                ann_->SetStatus(QStringLiteral("Marque Index"));
                                ModGestionErr::EcritLog(
                                    QStringLiteral("Voly_Cat.Genere_Index Insere un Index 1"));
                                GenereIndex(doc, noms, normal, chemin);
                                // Saved a second time to the side file, because GenereIndex()
                                // worked on the document after sortie.Fin().
                                doc.SaveAs(fichier.Cote());
                                ann_->SetStatus(QStringLiteral("Mise à jour de l'index"));
                                QString erreur;
                                if (!RemplitIndex(doc, &erreur)) {
                                    ModGestionErr::EcritLog(
                                        QStringLiteral("Index du catalogue non rempli : ") + erreur);
                                    ann_->Affichage(false);
                                    // Separates a stop by the user, who then decides which
                                    // catalogue to keep, from a failure, which is only reported
                                    // while the new catalogue is kept.
                                    if (occupe.ProgrammeArrete())
                                        garde = indexArrete(fichier.Precedent());
                                    else
                                        ModVOLYRA::Message(
                                            QStringLiteral(
                                                "L'index du catalogue n'a pas pu être rempli : %1\r\n"
                                                "Le document l'affichera après une mise à jour de "
                                                "ses champs (F9).")
                                                .arg(erreur));
                                }
                            } catch (...) {
                                // Caught here and not by the outer handler, so that a failed index
                                // does not cost the user the finished catalogue: `garde` is still
                                // true and the file is put in place below.
                                const ModGestionErr::InfoErreur err = ModGestionErr::ErreurCourante();
                                ann_->Affichage(false);
                                ModVOLYRA::Message(QStringLiteral("Genere_Index %1\r\n%2")
                                                       .arg(err.Number)
                                                       .arg(err.Description));
                            }
                        }
                    }
                    if (garde) {
                        // The exchange comes before the display, so the document is opened under
                        // its final name.
                        fichier.MetEnPlace(doc);
                        MontreDocument(fichier.Fichier());
                    }
                }
            }
        } catch (...) {
            signale();
        }
    }
    if (index == 1) {
        Reponse = ModVOLYRA::Message(QStringLiteral("Document : ") + NomDoc +
                                         QStringLiteral(" généré\nVoulez vous l'ouvrir"),
                                     ui::vbYesNo | ui::vbQuestion);
        if (Reponse == ui::vbYes) MontreDocument(NomDoc);
    }
}

// Runs the race index for 0 Word, 1 text file or 2 printer, in the same two parts as
// CmdWord_Click. It uses neither the cage range nor the columns, so there is no snapshot of the
// options.
void Voly_Cat::CmdLstNCage_Click(int index) {
    using namespace ModVOLYRA;
    QString titre;
    int maxLignes = 50;
    int margeHaut = 0, margeBas = 0, margeGauche = 0;
    try {
        if (index == 1) {
            titre = QStringLiteral("Génération Fichier Index Race");
        } else if (index == 0) {
            // With `true`, the run continues at once with a template chosen in the dialog, unlike
            // the catalogue run.
            if (!modelePret(QStringLiteral("ModeleIndexRace"), word::TemplateKind::RaceIndex, true)) return;
            ModGestionErr::EcritLog(QStringLiteral("Index Race vers Word ") + FichierModele);
            ModWord::TestVersionWord();
            NomDoc = MonDossierVoly + QStringLiteral("IndexRace");
            titre = QStringLiteral("Génération IndexRace");
            maxLignes = LitTables("PM", "NBRLWORD", 1, 50).toInt();
            ModGestionErr::EcritLog(QStringLiteral("Catalogue Word MaxNbrLigneWord=%1").arg(maxLignes));
        } else {
            if (!LancePrint(false)) return;
            // The margins come from the printer panel's boxes, which hold their loaded values even
            // while the panel is hidden. A box without a whole number stops the run before
            // anything is printed.
            margeHaut = nombre(TxtMrg[1]);
            margeBas = nombre(TxtMrg[0]);
            margeGauche = nombre(TxtMrg[2]);
        }
    } catch (...) {
        erreurRun(ModGestionErr::ErreurCourante(), index);
        return;
    }
    {
        ModVOLYRA::EnProgression occupe(this, occupation(titre));
        ann_ = occupe.Progression();
        try {
            int pourcent = 0;
            const Suivi suivi = suiviDe(occupe, pourcent);
            if (index == 0) {
                ann_->SetStatus(QStringLiteral("Ouverture Word"));
                if (ModWord::OuvreWord(FichierModele, true)) {
                    ann_->SetStatus(QStringLiteral("Génération Index Race dans Word"));
                    IndexWord sortie(*ModWord::AppWord, NomDoc, maxLignes, ModGestionErr::EcritLog);
                    AnnuleTraitement = false;
                    // A cancelled walk is neither saved nor shown.
                    if (!ParcoursIndexRace(Db, sortie, suivi).Annule) {
                        ann_->SetStatus(QStringLiteral("Enregistrement IndexRace.DOC dans WORD"));
                        sortie.Fin();
                        MontreDocument(ModWord::AppWord->FullName());
                    }
                }
            } else if (index == 1) {
                NomDoc = MonDossierVoly + QStringLiteral("IndexRace.TXT");
                ann_->SetStatus(QStringLiteral("Génération IndexRace.Txt"));
                IndexTexte sortie(NomDoc);
                AnnuleTraitement = false;
                ParcoursIndexRace(Db, sortie, suivi);
                sortie.Fin();
            } else {
                ann_->SetStatus(QStringLiteral("Impression Index Race"));
                AnnuleTraitement = false;
                const ModVOLYRA::TravailImpression travail;
                IndexImprime sortie(print::printer(), margeHaut, margeBas, margeGauche);
                try {
                    ParcoursIndexRace(Db, sortie, suivi);
                    sortie.Fin();
                } catch (...) {
                    // As for the catalogue, the unfinished job is dropped and the error goes on to
                    // the handler below.
                    print::printer().KillDoc();
                    throw;
                }
                CmdAnn_Click();
            }
        } catch (...) {
            erreurRun(ModGestionErr::ErreurCourante(), index);
        }
    }
    if (index == 1) {
        Reponse = ModVOLYRA::Message(QStringLiteral("Document : ") + NomDoc +
                                         QStringLiteral(" généré\nVoulez vous l'ouvrir"),
                                     ui::vbYesNo | ui::vbQuestion);
        if (Reponse == ui::vbYes) MontreDocument(NomDoc);
    }
}

// A failure of a run: the template that cannot be read is named, any other error goes to the
// program's message box.
void Voly_Cat::erreurRun(const ModGestionErr::InfoErreur& err, int index) {
    using namespace ModVOLYRA;
    // ann_ is null when the error came during preparation. Otherwise the progress window is hidden
    // first, so that it does not stand in front of the message.
    if (ann_) ann_->Affichage(false);
    if (err.Number == word::ErrUnreadable) {
        ModVOLYRA::Message(QStringLiteral("Le modèle de document n'existe pas : ") + FichierModele);
        return;
    }
    // Error 380 while printing gets this explanation first; there is no return, so the general
    // message with number and source follows.
    if (index == 2 && err.Number == 380)
        ModVOLYRA::Message(QStringLiteral("Erreur. Une des polices n'existe pas sur votre systeme"));
    // Description and Source are passed in one arg() call, which replaces both at once. In
    // separate calls, a "%3" inside the description would be taken for a place marker.
    Reponse = RepMsg(QStringLiteral("Erreur N° %1\n%2\n%3").arg(err.Number).arg(err.Description, err.Source),
                     index == 2 ? QStringLiteral("Voly_Cat.CmdWord_3") : QStringLiteral("Voly_Cat.CmdWord_2"),
                     ui::MessageAbandonnerReessayer);
    ui::PointeurNormal();
}

// The template of the key (written back, so that the key exists after the first run). When no file
// stands there the user is told and may choose one; `reprendre` goes on with the chosen one.
bool Voly_Cat::modelePret(const QString& cle, word::TemplateKind kind, bool reprendre) {
    const QString defaut = MonDossierJob + word::TemplateFileName(kind);
    FichierModele = APIINI::GetINIString(cle, defaut);
    APIINI::WriteINIString(SectionIni, cle, FichierModele, FichierIni);
    if (ModFonction::FichierExiste(FichierModele)) return true;
    ModVOLYRA::Message(QStringLiteral("Le fichier modèle de catalogue n'existe pas\n") + FichierModele);
    // The chosen file becomes FichierModele in either mode, but only `reprendre` lets the caller
    // go on with it, and only if it exists.
    FichierModele = ChoixModele(cle, defaut);
    return reprendre && ModFonction::FichierExiste(FichierModele);
}

// ---- templates --------------------------------------------------------------------------------

QString Voly_Cat::ChoixModele(const QString& cle, const QString& defaut) {
    // Opens the dialog in the folder of the present template. A cancel returns an empty string and
    // leaves the INI entry as it was; a choice is stored under the key before it is returned.
    ui::FileRequest r;
    r.fileName = APIINI::GetINIString(cle, defaut);
    r.initDir = QFileInfo(r.fileName).absolutePath();
    r.filter = QStringLiteral("Fichier modèles Word *.DOT*|*.DOT*|Tous les fichiers *.*|*.*");
    QString choisi;
    if (!ui::dialogs().OpenFile(r, choisi)) return {};
    APIINI::WriteINIString(SectionIni, cle, choisi, FichierIni);
    return choisi;
}

// Returns the path, or an empty string after telling the user; CmdWord_Click recognises the latter
// by its length.
QString Voly_Cat::ChercheNormal() {
    // The user's plain template is the program's own Normal template of the job folder.
    const QString normal = MonDossierJob + word::TemplateFileName(word::TemplateKind::Normal);
    if (ModFonction::FichierExiste(normal)) return normal;
    ModVOLYRA::Message(QStringLiteral("Fichier Normal.Dot et Normal.Dotm n'existe pas dans le dossier\n") +
                       MonDossierJob);
    return {};
}

void Voly_Cat::MnuCatModele_Click() {
    // What lasts is the key written by ChoixModele(): a Word run reads the template from the INI
    // again through modelePret().
    FichierModele = ChoixModele(QStringLiteral("ModeleCatalogue"),
                                MonDossierJob + word::TemplateFileName(word::TemplateKind::Catalogue));
}

void Voly_Cat::MnuCatModif_Click() {
    FichierModele = modeleCatalogue();
    if (!ModFonction::FichierExiste(FichierModele)) {
        ModWord::OuvreWord(FichierModele, false);
        return;
    }
    // The template itself, for the user to edit and save in the office suite.
    MontreDocument(FichierModele);
}

void Voly_Cat::MnuNewDoc_Click() {
    ui::FileRequest r;
    r.title = QStringLiteral("Choix modèle");
    r.initDir = MonDossierJob;
    r.filter = QStringLiteral("Modèle Word (*.Dot)|*.Dot*|Modèle OpenOffice (*.OTT)|*.OTT");
    QString chemin;
    // A cancel and a file that does not exist both end here without a message. The choice serves
    // this one document, and the INI and FichierModele are not changed.
    if (!ui::dialogs().OpenFile(r, chemin) || !ModFonction::FichierExiste(chemin)) return;
    QString erreur;
    if (!word::NewFromTemplateWithDesktop(chemin, &erreur)) ModVOLYRA::Message(erreur);
}

// The index's update stopped by the user, the new catalogue saved beside the previous one with
// its index field unfilled: true when the new one is to take the previous one's place.
bool Voly_Cat::indexArrete(bool precedent) {
    // With no previous catalogue there is nothing to lose, so the user is informed and the new one
    // is kept.
    if (!precedent) {
        ModVOLYRA::Message(QStringLiteral("Mise à jour de l'index arrêtée : le catalogue est enregistré, son "
                                          "index sans les numéros de page"));
        return true;
    }
    // Any answer but Yes returns false; the caller then does not call MetEnPlace() and the
    // previous catalogue stays.
    return ModVOLYRA::Message(QStringLiteral("Mise à jour de l'index arrêtée : le catalogue précédent est "
                                             "resté tel qu'il était.\r\nVoulez vous le remplacer par le "
                                             "nouveau, son index sans les numéros de page ?"),
                              ui::vbYesNo | ui::vbQuestion) == ui::vbYes;
}

// ---- closing ----------------------------------------------------------------------------------

void Voly_Cat::closeEvent(QCloseEvent* e) {
    // The question offers saving or not, with no way to stay: the event is accepted in each case.
    // The flag is cleared after a No as well, so the next closing does not ask about the same
    // changes.
    if (PrmModifie) {
        Reponse = ui::dialogs().MsgBox(QStringLiteral("Sauvegarde options d'impression du catalogue"),
                                       ui::vbYesNo | ui::vbQuestion, QStringLiteral("Catalogue"));
        if (Reponse == ui::vbYes) Sauve_Prm();
        PrmModifie = false;
    }
    e->accept();
}

void Voly_Cat::CmdFermer_Click() {
    close();
}

void Voly_Cat::CmdQuit_Click() {
    // close() runs closeEvent() before it returns, so the question about unsaved options comes
    // before the program ends.
    close();
    ModVOLYRA::FinProgramme();
}
