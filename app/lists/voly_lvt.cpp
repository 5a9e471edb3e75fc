/*
 * Lets the user lay out the sheets of the cages for sale on a reduced preview, then saves that
 * layout or prints with it. The constructor builds the widgets with dessine and fills them with
 * charge; after that, mouse and focus events pass through eventFilter, which moves the labels and
 * keeps Champs in step. Ticks and constants stay in their boxes until PageCourante merges them
 * with Champs, and both the save and the print runs start from that merged page. Modifie records
 * unsaved layout changes for closeEvent, while the top and bottom texts are stored separately by
 * CmdTxtOK_Click.
 */
#include "app/lists/voly_lvt.h"

#include "core/app/etat.h"
#include "core/app/fenetre.h"
#include "core/app/fin.h"
#include "core/app/impression.h"
#include "core/app/progression.h"
#include "core/app/saisie.h"
#include "platform/print/printer.h"
#include "platform/ui/barreetat.h"
#include "platform/ui/controles.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/forme.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <algorithm>

using namespace VolyraLists;

namespace {
const QString Titre = QStringLiteral("Voly_Lvt");
const QString Legende = QStringLiteral("Liste Cages à Vendre");
constexpr int Largeur = 11010, Hauteur = 6375;

// The cast drops the fraction, so positions and sizes are whole twips.
int twips(double pixels) {
    return static_cast<int>(pixels * ui::TwipsParPixel);
}
} // namespace

Voly_Lvt::Voly_Lvt(QWidget* parent) : QWidget(parent) {
    // charge writes into the boxes and labels, so they must exist first.
    dessine();
    charge();
}

void Voly_Lvt::dessine() {
    ui::Forme f(this);
    f.Fenetre(Titre, Legende, Largeur, Hauteur);
    move(ui::Pixels(735), ui::Pixels(1875));
    setFont(ui::PoliceQt({QStringLiteral("MS Sans Serif"), 8.25, true}, font()));
    // A child widget paints its palette's Window colour only when this is set; without it the
    // green below would not show if the form is embedded in another window.
    setAutoFillBackground(true);
    QPalette fond = palette();
    fond.setColor(QPalette::Window, QColor(0, 0x80, 0));
    setPalette(fond);

    Menus = new QMenuBar(this);
    ui::Forme::Nomme(Menus, "Menus");
    MnuEti = Menus->addMenu(QStringLiteral("Liste"));
    ui::Forme::Nomme(MnuEti, "MnuEti");
    MnuEtiTexte =
        MnuEti->addAction(QStringLiteral("Parametrage &Texte"), this, [this] { MnuEtiTexte_Click(); });
    MnuEtiSave =
        MnuEti->addAction(QStringLiteral("&Sauvegarder Parametres"), this, [this] { MnuEtiSave_Click(); });
    MnuEtiSave->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    MnuEtiLancer = MnuEti->addAction(QStringLiteral("Lancer &Impression"), this,
                                     [this] { ImpressionListe(QStringLiteral("Page")); });
    MnuEtiLancer->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    MnuPrintListe = MnuEti->addAction(QStringLiteral("&Liste simple"), this,
                                      [this] { ImpressionListe(QStringLiteral("Liste")); });
    MnuPrintListe->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    for (QAction* a : {MnuEtiTexte, MnuEtiSave, MnuEtiLancer, MnuPrintListe})
        a->setShortcutContext(Qt::WindowShortcut);
    ui::Forme::Nomme(MnuEtiTexte, "MnuEtiTexte");
    ui::Forme::Nomme(MnuEtiSave, "MnuEtiSave");
    ui::Forme::Nomme(MnuEtiLancer, "MnuEtiLancer");
    ui::Forme::Nomme(MnuPrintListe, "MnuPrintListe");

    // Positions inside Client are counted from below the menu bar; resizeEvent keeps it between
    // the menu and the status bar.
    Client = new QWidget(this);
    ui::Forme::Nomme(Client, "Client");
    ui::Forme c(Client);
    Frame2 = ui::Cadre(Client, "Frame2", QStringLiteral("Choix Champ à Imprimer"), 0, 480, 3015, 4935);
    // Rows are 360 twips apart from 480 down: field 0 stands at 480, field 7 at 480 + 2520 = 3000,
    // clear of the number boxes at 3840.
    for (int n = 0; n < NbrChamps; ++n) {
        const auto i = static_cast<size_t>(n);
        ChkAff[i] =
            ui::Case(Frame2, QStringLiteral("ChkAff%1").arg(n), QString(), 120, 480 + 360 * n, 1455, 255);
        TxtCnt[i] = ui::Zone(Frame2, QStringLiteral("TxtCnt%1").arg(n), 1680, 480 + 360 * n, 1215, 285, 10);
        TxtCnt[i]->installEventFilter(this);
        // Without tracking, Qt sends mouse moves only while a button is held, and the hint in the
        // status bar would not appear on a plain hover.
        TxtCnt[i]->setMouseTracking(true);
        // clicked and textEdited come from the user and not from setChecked or setText, so filling
        // the boxes in charge does not mark the layout as modified.
        connect(ChkAff[i], &QCheckBox::clicked, this, [this, n] { ChkAff_Click(n); });
        connect(TxtCnt[i], &QLineEdit::textEdited, this, [this, n] { TxtCnt_Change(n); });
    }
    ui::Etiquette(Frame2, QStringLiteral("de"), 120, 3885, 300, 255, "Label5");
    TxtNDeb = ui::Zone(Frame2, "TxtNDeb", 480, 3840, 975, 285);
    ui::Etiquette(Frame2, QStringLiteral("à"), 1560, 3885, 300, 255, "Label6");
    TxtNFin = ui::Zone(Frame2, "TxtNFin", 1920, 3840, 975, 285);
    ui::Etiquette(Frame2, QStringLiteral("Espace Haut/Bas"), 120, 4485, 1500, 255, "Label3");
    TxtEsp = ui::Zone(Frame2, "TxtEsp", 1680, 4440, 1215, 285);
    for (QLineEdit* z : {TxtNDeb, TxtNFin, TxtEsp})
        ui::FiltreTouches(z, [](int& k) { return ModVOLYRA::FiltreChiffre(k); });
    TxtNDeb->setText(QStringLiteral("0"));
    TxtNFin->setText(QStringLiteral("0"));
    TxtEsp->installEventFilter(this);
    Frame2->setMouseTracking(true);
    Frame2->installEventFilter(this);

    // A provisional size: taillePreview replaces it during the load and again when the spacing box
    // is left.
    Pic = c.Ajoute<QWidget>("Pic", 3240, 120, 5000, 4000);
    ui::FondBlanc(Pic);
    Pic->setMouseTracking(true);
    Pic->installEventFilter(this);
    for (int n = 0; n < NbrChamps; ++n) {
        // The labels are children of Pic, so their x and y are directly positions on the preview.
        QLabel* l = ui::Forme(Pic).Ajoute<QLabel>(QStringLiteral("Lbl1%1").arg(n), 0, 0, 300, 255);
        // Fields may overlap on the page; a transparent background lets the one beneath show
        // through.
        l->setAttribute(Qt::WA_TranslucentBackground);
        l->setMouseTracking(true);
        l->installEventFilter(this);
        Lbl1[static_cast<size_t>(n)] = l;
    }

    FrameTxt = ui::Cadre(Client, "FrameTxt", QString(), 0, 0, 9495, 5055);
    ui::Etiquette(FrameTxt, QStringLiteral("Texte Début"), 120, 240, 3000, 255, "Label1");
    TxtDeb = ui::Forme(FrameTxt).Ajoute<QPlainTextEdit>("TxtDeb", 120, 480, 9255, 1695);
    ui::Etiquette(FrameTxt, QStringLiteral("Texte Fin"), 120, 2280, 3000, 255, "Label2");
    TxtFin = ui::Forme(FrameTxt).Ajoute<QPlainTextEdit>("TxtFin", 120, 2520, 9255, 1695);
    CmdTxtAnn = ui::Bouton(FrameTxt, "CmdTxtAnn", QStringLiteral("Annuler"), 6600, 4440, 1335, 495);
    CmdTxtOK = ui::Bouton(FrameTxt, "CmdTxtOK", QStringLiteral("OK"), 8040, 4440, 1335, 495);
    // In front of the field list: it must hide what it covers.
    FrameTxt->setAutoFillBackground(true);
    FrameTxt->hide();
    connect(CmdTxtAnn, &QPushButton::clicked, this, [this] { CmdTxtAnn_Click(); });
    connect(CmdTxtOK, &QPushButton::clicked, this, [this] { CmdTxtOK_Click(); });
    // textChanged also follows text set by code, so montreTextes refreshes these two captions as
    // well as typing does. The handlers use TxtCnt and Lbl1, which are created above.
    connect(TxtDeb, &QPlainTextEdit::textChanged, this,
            [this] { legende(ChampDebut, TxtDeb->toPlainText()); });
    connect(TxtFin, &QPlainTextEdit::textChanged, this, [this] { legende(ChampFin, TxtFin->toPlainText()); });

    Cmdfermer = ui::Bouton(Client, "Cmdfermer", QStringLiteral("&Fermer"), 6960, 5160, 1215, 495);
    CmdQuit = ui::Bouton(Client, "CmdQuit", QStringLiteral("&Quitter"), 8280, 5160, 1215, 495);
    connect(Cmdfermer, &QPushButton::clicked, this, [this] { close(); });
    // Closing first lets closeEvent offer the save before the program ends.
    connect(CmdQuit, &QPushButton::clicked, this, [this] {
        close();
        ModVOLYRA::FinProgramme();
    });

    Stb = new ui::BarreEtat(this);
    ui::Forme::Nomme(Stb, "Stb");
    Stb->AjoutePanneau("Panel1");
    Stb->EnBas();
}

// Loads settings, texts and layout in an order that matters: the spacing sizes the preview, the
// texts feed the sample values, and a label needs its caption and font before its position can be
// fitted to the preview. The values kept along the way (espaceLu_, espace_, the two texts,
// chargee_) are what later changes are compared with.
void Voly_Lvt::charge() {
    ModVOLYRA::Garde(Titre + QStringLiteral("Form_Load"), [this] {
        const ReglagesPage r = LitReglagesPage();
        TxtEsp->setText(QString::number(r.Espace));
        espaceLu_ = TxtEsp->text();
        espace_.Retient({LigneEspace(Espace())});
        taillePreview();
        Stb->SetTexte(1, QString());
        TxtNFin->setText(QString::number(r.DerniereCage));
        for (QPlainTextEdit* t : {TxtDeb, TxtFin}) {
            // A copy of the box's font, so that the family changes and the size and style stay.
            QFont p = t->font();
            p.setFamily(ModVOLYRA::NomPolice);
            t->setFont(p);
        }
        montreTextes();
        ValeurChamp = ValeursExemple(ModVOLYRA::NomAssociation, TxtDeb->toPlainText(), TxtFin->toPlainText());
        ModVOLYRA::TypeEtiquette = QStringLiteral("VT");
        // Everything is hidden first; the second loop shows again the fields that the layout
        // contains.
        for (int n = 0; n < NbrChamps; ++n) {
            const auto i = static_cast<size_t>(n);
            ChkAff[i]->hide();
            TxtCnt[i]->clear();
            TxtCnt[i]->hide();
            Lbl1[i]->hide();
        }
        // Emptied before the read, so that nothing of an earlier load stays in the basis for
        // comparison.
        chargee_ = {};
        Champs = LitMiseEnPage(ModVOLYRA::Db, &chargee_.Stockees);
        // Read after taillePreview: the positions are fitted to the preview's present size, not to
        // the one given in dessine.
        const int hPic = twips(Pic->height()), lPic = twips(Pic->width());
        for (int n = 0; n < NbrChamps; ++n) {
            const auto i = static_cast<size_t>(n);
            auto& c = Champs[i];
            // A field absent from the layout keeps its box, constant and label hidden.
            if (!c) continue;
            ChkAff[i]->setText(c->Titre);
            ChkAff[i]->setChecked(c->Aff);
            ChkAff[i]->show();
            TxtCnt[i]->show();
            // Must come before appliquePolice, whose caption starts with this constant. The
            // caption in turn gives the label the size used to fit its position below.
            TxtCnt[i]->setText(c->Constante);
            appliquePolice(n);
            Lbl1[i]->show();
            c->PosH = PositionDansPreview(c->PosH, hPic, twips(Lbl1[i]->height()));
            c->PosL = PositionDansPreview(c->PosL, lPic, twips(Lbl1[i]->width()));
            ui::Forme::Deplace(Lbl1[i], static_cast<int>(c->PosL * TwipsMm),
                               static_cast<int>(c->PosH * TwipsMm), twips(Lbl1[i]->width()),
                               twips(Lbl1[i]->height()));
        }
        // What a save compares with: the layout as the window shows it now, positions pulled in.
        chargee_.Montree = PageCourante().Champs;
        ui::Forme::Deplace(Frame2, 0, 480, 3015, 4935);
        ui::Forme::Deplace(FrameTxt, 0, 0, 9495, 5055);
    });
    // Outside the guarded block, so it is also reached when the load reports a failure: at this
    // point the user has changed nothing.
    Modifie = false;
}

// The preview's size depends on the current printer's page and on the spacing, so it has to be
// computed again when the spacing changes. The labels are not moved here.
void Voly_Lvt::taillePreview() {
    const print::Printer& p = print::printer();
    const QSizeF t = TaillePreview(p.Width(), p.Height(), Espace());
    ui::Forme::Deplace(Pic, 3240, 120, static_cast<int>(t.width()), static_cast<int>(t.height()));
}

double Voly_Lvt::Espace() const {
    // An empty spacing box counts as no spacing.
    return TxtEsp->text().toDouble();
}

// The caption is the constant, a space and the value: "Prix" and "12" give "Prix 12". adjustSize
// then fits the label to it, and the limits of a drag are taken from that size.
void Voly_Lvt::legende(int n, const QString& valeur) {
    QLabel* l = Lbl1[static_cast<size_t>(n)];
    l->setText(TxtCnt[static_cast<size_t>(n)]->text() + QLatin1Char(' ') + valeur);
    l->adjustSize();
}

// Shows field n in its own font and colour, then rebuilds the caption, because a new font also
// changes the label's size.
void Voly_Lvt::appliquePolice(int n) {
    const auto& c = Champs[static_cast<size_t>(n)];
    if (!c) return;
    QLabel* l = Lbl1[static_cast<size_t>(n)];
    QFont f(c->Police);
    // Half the stored size, to match the half-scale preview: 16 points are shown as 8. Qt requires
    // a size above zero, so 1.5 points, halved to 0.75, are shown as 1.
    f.setPointSizeF(std::max(1.0, c->Size / 2));
    f.setBold(c->Bold);
    f.setItalic(c->Italic);
    f.setUnderline(c->Under);
    f.setStrikeOut(c->Strike);
    l->setFont(f);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, CouleurQt(c->Color));
    l->setPalette(pal);
    legende(n, ValeurChamp[static_cast<size_t>(n)].toString());
}

// Gives the number of the field whose label is o, or -1 for another object, which eventFilter uses
// to tell the labels from the boxes and the background.
int Voly_Lvt::champDe(const QObject* o) const {
    for (int n = 0; n < NbrChamps; ++n)
        if (Lbl1[static_cast<size_t>(n)] == o) return n;
    return -1;
}

// The label's place is measured on the half-scale preview and doubled to give millimetres on the
// page: 20 mm from the preview's left edge reads as 40 mm.
void Voly_Lvt::indicePosition(const QLabel* l) {
    Stb->SetTexte(1, QStringLiteral("Largeur =%1mm - Hauteur =%2mm")
                         .arg(Arrondi(2.0 * twips(l->x()) / TwipsMm))
                         .arg(Arrondi(2.0 * twips(l->y()) / TwipsMm)));
}

// Labels are handled first, and their press, move and release events stop here. For the other
// watched widgets the filter only updates the status bar or the preview and then passes the event
// on, so that typing and focus work as usual.
bool Voly_Lvt::eventFilter(QObject* o, QEvent* e) {
    const int n = champDe(o);
    if (n >= 0) {
        QLabel* l = Lbl1[static_cast<size_t>(n)];
        auto& c = Champs[static_cast<size_t>(n)];
        if (e->type() == QEvent::MouseButtonPress) {
            auto* m = static_cast<QMouseEvent*>(e);
            if (m->button() == Qt::LeftButton) {
                // The point where the label was gripped, counted from its own corner. The move
                // branch subtracts it, so the label does not jump to put its corner under the
                // pointer.
                DepartX = static_cast<float>(twips(m->position().x()));
                DepartY = static_cast<float>(twips(m->position().y()));
                l->setCursor(Qt::SizeAllCursor);
                l->setFrameShape(QFrame::Box);
                indicePosition(l);
            } else {
                // Buttons other than the left one open the font choice.
                ChangePolice(n);
            }
            return true;
        }
        if (e->type() == QEvent::MouseMove) {
            auto* m = static_cast<QMouseEvent*>(e);
            // A hover without the left button shows the hint and must not reach the drag below,
            // which would move the label.
            if (!(m->buttons() & Qt::LeftButton)) {
                Stb->SetTexte(
                    1, QStringLiteral("Bouton Gauche pour Déplacer, Bouton Droit pour Police. Champs :") +
                           ChkAff[static_cast<size_t>(n)]->text());
                return true;
            }
            // 300 twips above the bottom on this half-scale preview.
            const QPointF p = ui::BorneDeplacement({twips(m->position().x()) - DepartX + twips(l->x()),
                                                    twips(m->position().y()) - DepartY + twips(l->y())},
                                                   twips(Pic->width()), twips(Pic->height()),
                                                   twips(l->width()), twips(l->height()), 300);
            // The event's position is relative to the label, which itself moves, so its current
            // place is added back: gripped at 60 twips, pointer now at 210, label at 600, the new
            // place is 210 - 60 + 600 = 750 before the limits apply.
            l->raise();
            l->move(ui::Pixels(static_cast<int>(p.x())), ui::Pixels(static_cast<int>(p.y())));
            if (c) {
                // Read back from the label after the move, so the stored position is the one shown
                // after rounding to whole pixels. The value is in preview millimetres, half the
                // distance on the page.
                c->PosL = Arrondi(twips(l->x()) / TwipsMm);
                c->PosH = Arrondi(twips(l->y()) / TwipsMm);
            }
            indicePosition(l);
            Modifie = true;
            return true;
        }
        if (e->type() == QEvent::MouseButtonRelease) {
            l->unsetCursor();
            l->setFrameShape(QFrame::NoFrame);
            return true;
        }
        return QWidget::eventFilter(o, e);
    }
    // Reaching the background or the field list clears the hint left by a label or a constant box.
    if ((o == Pic || o == Frame2) && e->type() == QEvent::MouseMove) Stb->SetTexte(1, QString());
    for (QLineEdit* z : TxtCnt) {
        if (o != z) continue;
        if (e->type() == QEvent::FocusIn || e->type() == QEvent::MouseMove)
            Stb->SetTexte(1, QStringLiteral("Constante"));
        if (e->type() == QEvent::FocusOut) Stb->SetTexte(1, QString());
    }
    if (o == TxtEsp) {
        if (e->type() == QEvent::FocusIn) Stb->SetTexte(1, QStringLiteral("Espace Entre Haut et Bas"));
        if (e->type() == QEvent::FocusOut) TxtEsp_LostFocus();
    }
    return QWidget::eventFilter(o, e);
}

void Voly_Lvt::ChangePolice(int n) {
    auto& c = Champs[static_cast<size_t>(n)];
    if (!c) return;
    QFont f(c->Police);
    // The full size is edited here; appliquePolice does the halving for the preview.
    f.setPointSizeF(std::max(1.0, c->Size));
    f.setBold(c->Bold);
    f.setItalic(c->Italic);
    f.setUnderline(c->Under);
    f.setStrikeOut(c->Strike);
    // Cancelling the font dialog ends the change before the colour is asked for, and leaves the
    // field as it was.
    if (!ui::dialogs().ChooseFont(f)) return;
    c->Police = f.family();
    c->Size = f.pointSizeF() > 0 ? f.pointSizeF() : f.pointSize();
    c->Bold = f.bold();
    c->Italic = f.italic();
    c->Under = f.underline();
    c->Strike = f.strikeOut();
    // The font dialog has no colour: the colour dialog follows; cancelling it keeps the colour.
    QColor couleur = CouleurQt(c->Color);
    if (ui::dialogs().ChooseColor(couleur)) c->Color = CouleurRGB(couleur);
    appliquePolice(n);
    Modifie = true;
}

// Just the label follows the tick at once; the field's Aff is not updated here, since PageCourante
// reads the box.
void Voly_Lvt::ChkAff_Click(int n) {
    const auto i = static_cast<size_t>(n);
    Lbl1[i]->setVisible(ChkAff[i]->isChecked());
    // A box ticked or unticked is a change of the layout: closing offers to save it.
    Modifie = true;
}

void Voly_Lvt::TxtCnt_Change(int n) {
    Modifie = true;
    const auto i = static_cast<size_t>(n);
    // These two captions use the live text of their boxes, because ValeurChamp holds the texts as
    // they were at the load.
    if (n == ChampDebut || n == ChampFin)
        legende(n, (n == ChampDebut ? TxtDeb : TxtFin)->toPlainText());
    else
        legende(n, ValeurChamp[i].toString());
}

// Runs when the box loses the focus, so the preview is not resized at each key. The text itself is
// compared, so "5" changed to "05" counts as a change.
void Voly_Lvt::TxtEsp_LostFocus() {
    taillePreview();
    Stb->SetTexte(1, QString());
    // A new spacing is a change of the layout.
    if (TxtEsp->text() != espaceLu_) Modifie = true;
}

void Voly_Lvt::MnuEtiTexte_Click() {
    FrameTxt->setTitle(QString());
    FrameTxt->show();
    FrameTxt->raise();
    // The text panel covers the field list, which is disabled so that the keyboard cannot reach
    // the boxes behind it. CmdTxtAnn_Click enables it again.
    Frame2->setEnabled(false);
}

// Fills both boxes and keeps what they showed, which EnregistreTextes receives beside the new text
// at the next OK.
void Voly_Lvt::montreTextes() {
    texteDebut_ = ModVOLYRA::MontreTexte(TxtDeb, QStringLiteral("TX"), QStringLiteral("DEBUT"));
    texteFin_ = ModVOLYRA::MontreTexte(TxtFin, QStringLiteral("TX"), QStringLiteral("FIN"));
}

void Voly_Lvt::CmdTxtOK_Click() {
    ModVOLYRA::Garde(Titre + QStringLiteral(".CmdTxtOK_Click"), [this] {
        const QString avis =
            EnregistreTextes(texteDebut_, TxtDeb->toPlainText(), texteFin_, TxtFin->toPlainText());
        // The boxes show what is stored now, another station's text included.
        montreTextes();
        if (!avis.isEmpty()) ModVOLYRA::Message(avis);
    });
    // Outside the guarded block: the panel closes and the field list is enabled again whether or
    // not the texts could be stored.
    CmdTxtAnn_Click();
}

void Voly_Lvt::CmdTxtAnn_Click() {
    // In front of the field list: it must hide what it covers.
    FrameTxt->setAutoFillBackground(true);
    FrameTxt->hide();
    Frame2->setEnabled(true);
}

// Builds the page from the window alone, without reading the database. Fonts, colours and
// positions are already current in Champs; ticks and constants are taken from the boxes in the
// copy, and Champs itself is left alone.
PageVente Voly_Lvt::PageCourante() const {
    PageVente p;
    p.Champs = Champs;
    for (int n = 0; n < NbrChamps; ++n) {
        auto& c = p.Champs[static_cast<size_t>(n)];
        // A field that was not loaded stays empty in the copy too.
        if (!c) continue;
        c->Aff = ChkAff[static_cast<size_t>(n)]->isChecked();
        c->Constante = TxtCnt[static_cast<size_t>(n)]->text();
    }
    p.Espace = Espace();
    p.Debut = PrtMemo::LignesMemo(TxtDeb->toPlainText());
    p.Fin = PrtMemo::LignesMemo(TxtFin->toPlainText());
    return p;
}

// Stores the fields and the spacing; the top and bottom texts are not passed on. chargee_ and
// espace_ go along so that the save can tell what was changed here.
void Voly_Lvt::MnuEtiSave_Click() {
    QString avis;
    if (ModVOLYRA::Garde(Titre + QStringLiteral(".MnuEtiSave_Click"), [&] {
            const PageVente p = PageCourante();
            avis = EnregistreMiseEnPage(ModVOLYRA::Db, p.Champs, p.Espace, chargee_, espace_);
        })) {
        // Cleared after success only: if the save fails, closing the window still offers it.
        Modifie = false;
        // The spacing just saved becomes the reference; otherwise leaving the box later would mark
        // the layout as modified again.
        espaceLu_ = TxtEsp->text();
    }
    if (!avis.isEmpty()) ModVOLYRA::Message(avis);
}

// Works in two guarded steps, first reading the cages and then printing them. They differ in their
// Reprise: reading again has no effect on paper, while a second print run could repeat sheets
// already sent.
void Voly_Lvt::ImpressionListe(const QString& mode) {
    const QString titre = Titre + QStringLiteral(".MnuEtiLancer_Click");
    const bool pages = mode == QLatin1String("Page");
    std::vector<CageAVendre> cages;
    // toInt gives 0 for an empty box or a number too large for an int.
    const qint32 de = TxtNDeb->text().toInt(), a = TxtNFin->text().toInt();
    if (!ModVOLYRA::Garde(
            titre, [&] { cages = CagesAVendre(ModVOLYRA::Db, de, a); }, ModVOLYRA::Reprise::Permise,
            ModVOLYRA::DemandeMessage(titre)))
        return;
    // Checked before LancePrint, so an empty range ends with a message and no print run is
    // started.
    if (cages.empty()) {
        ModVOLYRA::Message(
            QStringLiteral("Aucune cage à vendre entre le numéro %1 et le numéro %2").arg(de).arg(a));
        return;
    }
    if (!ModVOLYRA::LancePrint(false)) return;
    ModVOLYRA::Garde(
        titre,
        [&] {
            ModVOLYRA::Occupation o;
            o.titre = pages ? QStringLiteral("Impression Page cage à Vendre")
                            : QStringLiteral("Impression Liste simple cage à Vendre");
            o.statut = o.titre;
            o.sablier = true;
            ModVOLYRA::EnProgression prog(this, o);
            // The callbacks hold prog by reference, so suivi must not outlive this block.
            // AnnuleTraitement is read at each call, which lets a cancellation made during the run
            // be seen.
            const SuiviImpression suivi{[&](long fait, long total) { prog.Avance(fait, total); },
                                        [] { return AnnuleTraitement; }};
            // Printing uses the layout as the window shows it, so unsaved changes appear on paper.
            const PageVente page = PageCourante();
            if (pages) {
                ImprimePages(cages, page, ModVOLYRA::NomAssociation, ModVOLYRA::NbrDecimal, suivi);
            } else {
                ReglagesListe r;
                r.Police = ModVOLYRA::NomPolice;
                r.Taille = ModVOLYRA::TaillePolice;
                r.MargeGauche = ModVOLYRA::MargeGauche;
                r.Maintenant = QDateTime::currentDateTime();
                ImprimeListe(cages, page, ModVOLYRA::NomAssociation, ModVOLYRA::NbrDecimal, r, suivi);
            }
        },
        ModVOLYRA::Reprise::Aucune, ModVOLYRA::DemandeMessage(titre));
    raise();
}

// The window closes whatever the answer. Modifie is cleared so that a second close without new
// changes does not ask again.
void Voly_Lvt::closeEvent(QCloseEvent* e) {
    if (Modifie && ui::dialogs().MsgBox(QStringLiteral("Sauvegarde Modification"),
                                        ui::vbYesNo | ui::vbQuestion, Legende) == ui::vbYes)
        MnuEtiSave_Click();
    Modifie = false;
    e->accept();
}

void Voly_Lvt::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    const int menu = Menus->sizeHint().height();
    Menus->setGeometry(0, 0, width(), menu);
    // Client takes the height left between the menu and the status bar. In a window 30 pixels high
    // with 20 for each of them, the remainder of -10 becomes 0.
    Client->setGeometry(0, menu, width(), std::max(0, height() - menu - Stb->height()));
    Stb->EnBas();
}
