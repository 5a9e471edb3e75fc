/*
 * Award entry for the cages of a show: a cage number is typed, the cage is shown with the list of
 * awards, one award is ticked and stored, and the next cage follows. LectureUn or OpenDs positions
 * the cursor cages_, Suite copies its current cage to the screen, and ValideRecompense writes the
 * choice, then moves the cursor on and calls Suite again. Between those steps recNouveau_ holds
 * the chosen award and change_ tells whether there is something to write; Suite and CmdAnn_Click
 * reset change_. The window is either waiting for a number or showing a cage, and attente()
 * switches between the two. A separate panel, built on first use, clears the sale prices of cages
 * holding ticked awards.
 */
#include "app/awards/voly_rec.h"

#include "app/awards/frmpalmares.h"
#include "app/awards/frmph.h"
#include "app/awards/voly_gpe.h"
#include "core/app/etat.h"
#include "core/app/fin.h"
#include "core/app/geometrie.h"
#include "core/app/liens.h"
#include "core/app/saisie.h"
#include "core/app/tables.h"
#include "core/common/gestionerr.h"
#include "platform/ui/barreetat.h"
#include "platform/ui/controles.h"
#include "platform/ui/forme.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QTime>

using namespace ui;
using namespace VolyraAwards;

namespace {

// Indexed by the slider position minus 1, so the number of sizes must match the range 1 to 6 given
// to SltFont and the clamps on it: position 3 gives 12 points.
constexpr int TaillesPolice[] = {8, 10, 12, 14, 18, 24};
const ui::Police Gras12{QStringLiteral("MS Sans Serif"), 12, true};

// Adds a row with an empty tick box and the award number as its key. The list owns the item once
// it is added, so callers must not delete the returned pointer.
QListWidgetItem* Entree(QListWidget* l, int nrec, const QString& texte, const QVariant& tag) {
    // Made whole before it goes into the list: the list then tells its view once.
    auto* i = new QListWidgetItem(texte);
    // ItemIsUserCheckable is left out on purpose: the click handlers flip the tick through Inverse
    // wherever the row is hit. With the flag, a click on the box itself would be flipped by Qt and
    // again by Inverse, and end up unchanged.
    i->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    i->setCheckState(Qt::Unchecked);
    i->setData(Qt::UserRole, QStringLiteral("K") + QString::number(nrec));
    i->setData(Qt::UserRole + 1, tag);
    l->addItem(i);
    return i;
}
// A window of another subsystem that this program was built without.
void NonDisponible(const QString& legende) {
    ModVOLYRA::Message(QStringLiteral("La fenêtre « %1 » n'est pas disponible").arg(legende));
}
// Reads back the key set by Entree by dropping its first letter: "K12" gives 12.
int NumeroDe(const QListWidgetItem* i) {
    return i->data(Qt::UserRole).toString().mid(1).toInt();
}
void Inverse(QListWidgetItem* i) {
    i->setCheckState(i->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

} // namespace

void VolyraAwards::EnregistreFenetres(const ModVOLYRA::Enregistreur& enregistre) {
    enregistre(QStringLiteral("Voly_Rec"), [] { return new Voly_Rec; });
    EnregistreFenetresGPE(enregistre);
}

// Builds the controls first, then connects them, then loads the settings and the awards, and
// finally opens the cages through Charge. The load must come after the connections, because
// setting the slider relies on its signal to apply the font.
Voly_Rec::Voly_Rec(QWidget* parent) : QWidget(parent) {
    Forme f(this);
    f.Fenetre("Voly_Rec", QStringLiteral("Récompense"), 11565, 10095);
    Forme::AppliquePolice(this, {QStringLiteral("MS Sans Serif"), 8.25, true});
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(128, 128, 128));
    setPalette(pal);

    Label1 = Etiquette(this, QStringLiteral("N° de Cage"), 240, 360, 1575, 375, "Label1");
    Label1->setFrameShape(QFrame::Box);
    Forme::AppliquePolice(Label1, Gras12);
    TxtCage = Zone(this, "TxtCage", 1920, 360, 1215, 420);
    Forme::AppliquePolice(TxtCage, Gras12);
    CmdNonSaisie =
        Bouton(this, "CmdNonSaisie", QStringLiteral("Récompenses non saisies"), 3240, 240, 2655, 615);

    FrameBtn = Cadre(this, "FrameBtn", QString(), 9600, 360, 1815, 5895);
    CmdEliminer = Bouton(FrameBtn, "CmdEliminer", QStringLiteral("&Eliminer"), 240, 360, 1335, 615);
    CmdEliminer->setToolTip(QStringLiteral("Cliquer pour eliminer de la vente les cages absentes, ......"));
    CmdTableau = Bouton(FrameBtn, "CmdTableau", QStringLiteral("&Tableau"), 240, 1080, 1335, 615);
    CmdTableau->setToolTip(QStringLiteral("Pour lancer l'impression du tableau des récompenses"));
    CmdPalmares = Bouton(FrameBtn, "CmdPalmares", QStringLiteral("Palmares"), 240, 1800, 1335, 615);
    CmdPalmares->setToolTip(QStringLiteral("Génération du Palmares dans Word"));
    CmdFermer = Bouton(FrameBtn, "CmdFermer", QStringLiteral("&Fermer"), 240, 3960, 1335, 615);
    CmdQuit = Bouton(FrameBtn, "CmdQuit", QStringLiteral("&Quitter"), 240, 4800, 1335, 615);

    // Frame1 lies over the number box, its label and CmdNonSaisie, so showing it replaces the
    // entry row and hiding it brings that row back.
    Frame1 = Cadre(this, "Frame1", QString(), 120, 0, 7575, 5895);
    LblCage = Etiquette(Frame1, QString(), 240, 240, 3375, 495, "LblCage");
    Forme::AppliquePolice(LblCage, {QStringLiteral("MS Sans Serif"), 13.5, true});
    LblAni = Etiquette(Frame1, QString(), 240, 720, 7095, 375, "LblAni");
    LblEle = Etiquette(Frame1, QString(), 240, 1080, 7095, 375, "LblEle");
    LblJuge = Etiquette(Frame1, QString(), 240, 1440, 7095, 375, "LblJuge");
    for (QLabel* l : {LblAni, LblEle, LblJuge}) Forme::AppliquePolice(l, Gras12);
    CmdPH = Bouton(Frame1, "CmdPH", QStringLiteral("Prix Honneur"), 5280, 240, 1935, 615);
    // The button overlaps the right end of LblAni, whose top is at 720 while the button reaches
    // down to 855, so it has to stay above the label.
    CmdPH->raise();
    ChkEC = Case(Frame1, "ChkEC", QStringLiteral("Champion EC"), 5520, 1080, 1695, 375);
    ChkEC->setToolTip(QStringLiteral("Champion Europe"));
    Frame3D2 = Cadre(Frame1, "Frame3D2", QStringLiteral("Valide Automatique"), 4680, 1680, 2535, 855);
    // The index is the answer: OptOK[1] is yes, OptOK[0] is no. With no, the starting choice, a
    // tick waits for CmdOk; with yes, LstV1_ItemCheck stores it at once.
    OptOK[1] = Forme(Frame3D2).Ajoute<QRadioButton>("OptOK_1", 360, 360, 735, 255, QStringLiteral("Oui"));
    OptOK[0] = Forme(Frame3D2).Ajoute<QRadioButton>("OptOK_0", 1440, 360, 735, 255, QStringLiteral("Non"));
    OptOK[0]->setChecked(true);
    Label2 = Etiquette(Frame1, QStringLiteral("Taille police liste"), 120, 1920, 1695, 255, "Label2");
    Label2->setFrameShape(QFrame::Box);
    SltFont = Forme(Frame1).Ajoute<QSlider>("SltFont", 1920, 1920, 2535, 315);
    SltFont->setOrientation(Qt::Horizontal);
    SltFont->setRange(1, 6);
    SltFont->setPageStep(1);
    SltFont->setTickPosition(QSlider::TicksBelow);
    SltFont->setToolTip(QStringLiteral("Taille police Liste récompense"));
    CmdErase = Bouton(Frame1, "CmdErase", QStringLiteral("&Effacer"), 600, 2280, 1215, 495);
    CmdAnn = Bouton(Frame1, "CmdAnn", QStringLiteral("&Annuler"), 1920, 2280, 1215, 495);
    CmdOk = Bouton(Frame1, "CmdOk", QStringLiteral("&OK"), 3240, 2280, 1215, 495);
    LstV1 = Forme(Frame1).Ajoute<QListWidget>("LstV1", 120, 2880, 7215, 2775);
    // The window starts in the waiting state. CageCourante then gives 0, so the first OpenDs has
    // no shown cage to preserve.
    Frame1->hide();
    // FrameEliminer is made the first time "&Eliminer" shows it (eliminer()).
    Stb = new BarreEtat(this);
    Stb->AjoutePanneau("Panneau1");
    Stb->EnBas();

    FiltreTouches(TxtCage, [](int& t) { return ModVOLYRA::FiltreNumDecimal(t); });
    connect(TxtCage, &QLineEdit::returnPressed, this, [this] { LectureUn(); });
    TxtCage->installEventFilter(this);
    // The tick is flipped before LstV1_ItemCheck runs, as that method reads the new state of the
    // row.
    connect(LstV1, &QListWidget::itemClicked, this, [this](QListWidgetItem* i) {
        Inverse(i);
        LstV1_ItemCheck(i);
    });
    // The clicked signal comes from the user only; the setChecked in Suite does not emit it, so
    // showing a cage does not count as a change.
    connect(ChkEC, &QCheckBox::clicked, this, [this] { change_ = true; });
    connect(CmdOk, &QPushButton::clicked, this, [this] { ValideRecompense(); });
    connect(CmdErase, &QPushButton::clicked, this, [this] { CmdErase_Click(); });
    connect(CmdAnn, &QPushButton::clicked, this, [this] { CmdAnn_Click(); });
    connect(CmdNonSaisie, &QPushButton::clicked, this, [this] { CmdNonSaisie_Click(); });
    // The panel takes the same place as Frame1 and the entry row, hence the raise. The four
    // buttons stay disabled until CmdEliAnn's handler enables them again.
    connect(CmdEliminer, &QPushButton::clicked, this, [this] {
        eliminer();
        FrameEliminer->show();
        FrameEliminer->raise();
        for (QPushButton* b : {CmdNonSaisie, CmdEliminer, CmdTableau, CmdPalmares}) b->setEnabled(false);
    });
    connect(CmdPH, &QPushButton::clicked, this, [this] { CmdPH_Click(); });
    connect(SltFont, &QSlider::valueChanged, this, [this] { SltFont_Click(); });
    connect(CmdPalmares, &QPushButton::clicked, this, [this] {
        auto* p = new Palmares(this);
        p->setAttribute(Qt::WA_DeleteOnClose);
        p->show();
    });
    connect(CmdTableau, &QPushButton::clicked, this, [this] {
        if (const auto& tableau = ModVOLYRA::LiensListe().TableauRecompense)
            tableau(this);
        else
            NonDisponible(QStringLiteral("Tableau"));
    });
    connect(CmdFermer, &QPushButton::clicked, this, &QWidget::close);
    connect(CmdQuit, &QPushButton::clicked, this, [] { ModVOLYRA::FinProgramme(); });

    // The load.
    ModVOLYRA::Garde(QStringLiteral("Voly_Rec.Form_Load"), [this] {
        dao::LecteurCedant lecture(ModVOLYRA::Db);
        const int hauteur = screen() ? Twips(screen()->availableGeometry().height()) - 1000 : 9000;
        ModVOLYRA::RestaureFenetre(this, QStringLiteral("Rec"), 120, 120, 10000, hauteur);
        // A stored value outside the slider's range is brought back into it: 0 becomes 1 and 9
        // becomes 6. Without a stored value the position is 3.
        const int position = std::clamp(
            ModVOLYRA::LitTables(QStringLiteral("PM"), QStringLiteral("RecFont"), 1, 3).toInt(), 1, 6);
        // The list's font set once: by the slider's signal when its value changes, else here.
        if (SltFont->value() == position)
            SltFont_Click();
        else
            SltFont->setValue(position);
        Stb->SetTexte(1, QString());
        change_ = false;
        TxtCage->setText(QStringLiteral("1"));
        ListeRecompenses l = LitListeRecompenses(ModVOLYRA::Db);
        lecture.Fin();
        for (const RecompenseOfferte& r : l.offertes)
            Entree(LstV1, r.NRec, r.NomRec, QVariant::fromValue(r.Montant));
        // Moved only after the loop above has used it; eliminer() later fills LstV2 from this copy
        // without reading the database again.
        offertes_ = std::move(l.offertes);
        if (!l.malEnregistrees.isEmpty())
            ModVOLYRA::Message(QStringLiteral("Les récompenses suivantes sont mal enregistrées :\n\n") +
                               l.malEnregistrees);
    });
    Charge();
}

// Gives 0 when no cage is shown. isVisibleTo looks at the frame's own state relative to this
// window, so the answer holds even while the window itself is not on screen.
long Voly_Rec::CageCourante() const {
    return Frame1->isVisibleTo(this) && cages_.Valide() ? cages_.Courante().NCage : 0;
}

void Voly_Rec::Charge() {
    OpenDs();
}

void Voly_Rec::attente(bool oui) {
    // Waiting for a number (true) or a cage shown (false).
    Frame1->setVisible(!oui);
    TxtCage->setEnabled(oui);
    for (QPushButton* b : {CmdNonSaisie, CmdEliminer, CmdTableau, CmdPalmares}) b->setEnabled(oui);
}

// Opens the cage list in one of two modes. With RecompenseNonSaisie set it takes the cages without
// an award and shows the current one straight away; if there are none it clears the flag and falls
// through to the full list. In the full list it keeps the cage being entered, if there is one.
void Voly_Rec::OpenDs() {
    ModVOLYRA::Garde(QStringLiteral("Voly_Rec.OpenDs"), [this] {
        const long n = TxtCage->text().toLong();
        if (ModVOLYRA::RecompenseNonSaisie) {
            if (!cages_.Ouvre(ModVOLYRA::Db, true, n)) {
                Frame1->hide();
                ModVOLYRA::Message(QStringLiteral("Pas de cage sans récompense"));
                ModVOLYRA::RecompenseNonSaisie = false;
            } else {
                Frame1->setTitle(QString::number(CompteCages(ModVOLYRA::Db, true, n)) +
                                 QStringLiteral(" cages sans récompense"));
                // Suite builds its cage label from TxtCage, so the number has to be there before
                // the call.
                TxtCage->setText(QString::number(cages_.Courante().NCage));
                CmdAnn->setEnabled(true);
                Suite(false);
                QApplication::restoreOverrideCursor();
                return;
            }
        }
        // The number and a copy of the cage are taken before Ouvre, which replaces the current
        // cage. For example, with cage 42 shown: if the reopened list stands on 42 the old copy is
        // put back, otherwise the window returns to waiting for a number.
        const long shown = CageCourante();
        const std::optional<CageSaisie> affichee =
            shown ? std::optional<CageSaisie>(cages_.Courante()) : std::nullopt;
        const bool trouvee = cages_.Ouvre(ModVOLYRA::Db, false, n);
        Frame1->setTitle(QString());
        CmdAnn->setEnabled(true);
        // The cage being entered stays, with its unsaved ticks and as it was shown: its save
        // weighs them against what was shown, not against what the list read now.
        if (shown && (!trouvee || cages_.Courante().NCage != shown))
            attente(true);
        else if (shown)
            cages_.Courante() = *affichee;
    });
    QApplication::restoreOverrideCursor();
}

// Goes to the typed cage, on Enter or a double click in the number box. Text that is not a number
// and a cage that is not found end the same way: a status message, then CmdAnn_Click, which
// selects the text ready for retyping.
void Voly_Rec::LectureUn() {
    ModVOLYRA::Garde(QStringLiteral("Voly_Rec.LectureUn"), [this] {
        // Escape cancels from here on; CmdAnn_Click takes the shortcut away again.
        CmdAnn->setShortcut(QKeySequence(Qt::Key_Escape));
        Stb->SetTexte(1, QString());
        bool ok = false;
        const long n = TxtCage->text().toLong(&ok);
        // Taken before OpenDs so that reads made there count too. If the counter has not moved by
        // the end, the cage comes from a page read earlier and Suite is told to read it afresh.
        const int lectures = cages_.Lectures();
        // A number below the current cage reopens the list first. With cage 40 current, 12 goes
        // through OpenDs, while 40 or 55 goes directly to VaA.
        if (ok && (!cages_.Valide() || n < cages_.Courante().NCage)) OpenDs();
        if (!ok || !cages_.VaA(ModVOLYRA::Db, n)) {
            Stb->SetTexte(1, QStringLiteral("N° de cage ") + TxtCage->text() + QStringLiteral(" non trouvé"));
            CmdAnn_Click();
            return;
        }
        Suite(cages_.Lectures() == lectures);
    });
}

// Shows the current cage of cages_ and makes the entry state match it: recNouveau_ is its stored
// award and change_ is false. The cursor must stand on a cage and TxtCage must already hold its
// number. With relire the cage is read again first; if that read finds nothing, the row already
// held is used.
void Voly_Rec::Suite(bool relire) {
    ModVOLYRA::Garde(QStringLiteral("Voly_RecSuite"), [this, relire] {
        ModGestionErr::EcritLog(QStringLiteral("Suite"));
        chargementCage_ = true;
        // The cage as it stands now: another station may have given it its award since its page
        // was read.
        if (relire)
            if (auto c = LitCageSaisie(ModVOLYRA::Db, cages_.Courante().NCage)) cages_.Courante() = *c;
        const CageSaisie& c = cages_.Courante();
        attente(false);
        Stb->SetTexte(1, QString());
        LblCage->setText(QStringLiteral("N° de Cage : ") + TxtCage->text());
        LblAni->setText(c.Animal);
        LblEle->setText(c.Eleveur);
        LblJuge->setText(c.CodeJuge > 0 && !c.Juge.isEmpty() ? QStringLiteral("Juge :") + c.Juge : QString());
        recNouveau_ = c.NRec;
        for (int i = 0; i < LstV1->count(); ++i) {
            QListWidgetItem* e = LstV1->item(i);
            // An award number of 0 means the cage has none, so the second test keeps every row
            // unticked in that case.
            const bool sienne = NumeroDe(e) == recNouveau_ && recNouveau_ != 0;
            e->setCheckState(sienne ? Qt::Checked : Qt::Unchecked);
            if (sienne && !RechercheRecompense(ModVOLYRA::Db, recNouveau_))
                ModVOLYRA::Message(QStringLiteral("Erreur Inatendue"));
        }
        ChkEC->setChecked(c.ChampionEC);
        Stb->SetTexte(1,
                      QStringLiteral("Recherche cage en cours ") + QTime::currentTime().toString("HH:mm:ss"));
        Stb->SetTexte(1, QString());
        // Set by this method and by CmdAnn_Click and cleared only here, so LstV1_ItemCheck
        // registers and saves a choice only once a cage is fully shown.
        chargementCage_ = false;
        change_ = false;
    });
}

// Keeps at most one row ticked by unticking the others; setCheckState does not emit itemClicked,
// so this does not call the method again. Only a row that is now ticked sets recNouveau_; removing
// an award goes through CmdErase_Click.
void Voly_Rec::LstV1_ItemCheck(QListWidgetItem* item) {
    ModVOLYRA::Garde(QStringLiteral("Voly_Rec.LstV1_ItemCheck"), [this, item] {
        for (int i = 0; i < LstV1->count(); ++i)
            if (LstV1->item(i) != item) LstV1->item(i)->setCheckState(Qt::Unchecked);
        if (chargementCage_) return;
        if (item->checkState() == Qt::Checked) {
            ModGestionErr::EcritLog(QStringLiteral("LstV1_ItemCheck"));
            if (!RechercheRecompense(ModVOLYRA::Db, NumeroDe(item)))
                ModVOLYRA::Message(QStringLiteral("Erreur Inatendue"));
            recNouveau_ = NumeroDe(item);
            change_ = true;
        }
        if (OptOK[1]->isChecked()) ValideRecompense();
    });
}

// Stores the entry if it changed, then shows the next cage. With nothing changed it writes nothing
// and simply moves on, so CmdOk also serves to step through the cages. At the end of the list the
// window closes.
void Voly_Rec::ValideRecompense() {
    if (!cages_.Valide() || !Frame1->isVisible()) return;
    const long ncage = cages_.Courante().NCage;
    bool reste = false;
    ModVOLYRA::Garde(
        QStringLiteral("ValideRecompense"),
        [&] {
            if (!change_) return;
            // The entry owns InsDet.NRec and ChampionEC, written only when changed here and only
            // over what was shown; InsEnt.Recompense is summed again from the cages.
            const CageSaisie& c = cages_.Courante();
            bool change = false;
            // Passes the new choice together with what was shown, so the two can be compared with
            // the stored row. If the cage was shown with award 5 and 8 was ticked, 8 is sent as
            // the new value and 5 as the earlier one.
            const QString refus = EnregistreRecompense(
                ModVOLYRA::Db, {ncage, recNouveau_, ChkEC->isChecked(), {{c.NRec, c.ChampionEC, c.Lu}}},
                &change);
            if (!refus.isEmpty()) {
                ModVOLYRA::Message(refus);
                // The cage missing writes nothing; the header missing kept the award: stay. Changed
                // at another station: shown again as it stands.
                reste = true;
                // Suite resets recNouveau_ and change_, so the user's choice is dropped and has to
                // be made again on the fresh data. After a refusal without this flag the tick and
                // change_ remain, and CmdOk tries again.
                if (change) Suite(true);
            }
        },
        ModVOLYRA::Reprise::Permise, ModVOLYRA::DemandeMessage(QStringLiteral("ValideRecompense")));
    if (reste) return;
    change_ = false;
    // Same test as in LectureUn: if Suivante made no new read, the next cage comes from an earlier
    // page and Suite reads it again.
    const int lectures = cages_.Lectures();
    if (!cages_.Suivante(ModVOLYRA::Db)) {
        ModVOLYRA::Message(QStringLiteral("Fin des cages sans Récompense"));
        close();
        return;
    }
    TxtCage->setText(QString::number(cages_.Courante().NCage));
    Suite(cages_.Lectures() == lectures);
}

// Removes the award by storing number 0. It saves immediately, whatever OptOK says, and goes on to
// the next cage; setting change_ is what makes ValideRecompense write.
void Voly_Rec::CmdErase_Click() {
    recNouveau_ = 0;
    change_ = true;
    ValideRecompense();
}

// Returns to waiting for a number and drops an unsaved choice. attente(true) comes first because a
// disabled box cannot take the focus.
void Voly_Rec::CmdAnn_Click() {
    attente(true);
    TxtCage->setFocus();
    TxtCage->selectAll();
    chargementCage_ = true;
    change_ = false;
    if (ModVOLYRA::RecompenseNonSaisie) {
        // Cleared before OpenDs, which would otherwise open the cages without an award again and
        // show one instead of waiting.
        ModVOLYRA::RecompenseNonSaisie = false;
        OpenDs();
    }
    CmdAnn->setShortcut(QKeySequence());
}

// The flag selects the mode in OpenDs and stays set while the user works through these cages,
// until CmdAnn_Click or an empty list clears it.
void Voly_Rec::CmdNonSaisie_Click() {
    ModVOLYRA::RecompenseNonSaisie = true;
    OpenDs();
}

// Collects the ticked awards and clears the sale prices of the cages concerned. With no tick it
// only writes to the status bar and leaves the panel open.
void Voly_Rec::CmdEliOk_Click() {
    std::vector<int> cochees;
    for (int i = 0; i < LstV2->count(); ++i)
        if (LstV2->item(i)->checkState() == Qt::Checked) cochees.push_back(NumeroDe(LstV2->item(i)));
    if (cochees.empty()) {
        Stb->SetTexte(1,
                      QStringLiteral("Choisir au moins une récompense puis cliquer sur OK. Sinon cliquer sur "
                                     "Annuler."));
        return;
    }
    // The exclusion owns InsDet.PrV and PVe of the unsold cages holding a ticked award: one
    // statement over what is stored now, nothing read earlier to put back.
    if (ModVOLYRA::Garde(
            QStringLiteral("Voly_Rec.CmdEliOk_Click"), [&] { EliminePrixVente(ModVOLYRA::Db, cochees); },
            ModVOLYRA::Reprise::Aucune))
        CmdEliAnn->click();
}

// exec blocks until the dialog closes, then the cages are reopened. Outside the mode for cages
// without an award, OpenDs keeps the cage on screen with its unsaved tick.
void Voly_Rec::CmdPH_Click() {
    frmPH f(CodePH, this);
    f.NCage = TxtCage->text().toLong();
    f.exec();
    OpenDs();
}

void Voly_Rec::SltFont_Click() {
    QFont p = LstV1->font();
    p.setPointSize(TaillesPolice[std::clamp(SltFont->value(), 1, 6) - 1]);
    LstV1->setFont(p);
    // LstV2 exists only after eliminer() has run, and that method copies the font LstV1 has at
    // that moment, so the two lists stay alike in either order.
    if (LstV2) LstV2->setFont(p);
}

// Builds the exclusion panel on the first call and returns at once on later ones, so the ticks in
// LstV2 are still there when the panel is shown again.
void Voly_Rec::eliminer() {
    if (FrameEliminer) return;
    FrameEliminer =
        Cadre(this, "FrameEliminer", QStringLiteral("Recompense à ne pas Vendre"), 120, 0, 7455, 4575);
    Label4 =
        Etiquette(FrameEliminer,
                  QStringLiteral("Cocher les récompenses à ne pas vendre, puis cliquer sur OK.\nLe programme "
                                 "effacera le prix de vente de toutes les cages avec une récompense cochée"),
                  120, 360, 5175, 1095, "Label4");
    Label4->setFrameShape(QFrame::Box);
    CmdEliAnn = Bouton(FrameEliminer, "CmdEliAnn", QStringLiteral("&Annuler"), 5640, 360, 1335, 495);
    CmdEliOk = Bouton(FrameEliminer, "CmdEliOk", QStringLiteral("&Ok"), 5640, 960, 1335, 495);
    LstV2 = Forme(FrameEliminer).Ajoute<QListWidget>("LstV2", 120, 1560, 7215, 2895);
    LstV2->setFont(LstV1->font());
    for (const RecompenseOfferte& r : offertes_) Entree(LstV2, r.NRec, r.NomRec, r.NRec);
    FrameEliminer->hide();
    // Resizes that happened before the panel existed passed it by, so it is laid out now to the
    // window's present size.
    place();
    // Several rows may be ticked here, unlike in LstV1 where a tick clears the others.
    connect(LstV2, &QListWidget::itemClicked, this, [](QListWidgetItem* i) { Inverse(i); });
    connect(CmdEliAnn, &QPushButton::clicked, this, [this] {
        FrameEliminer->hide();
        for (QPushButton* b : {CmdNonSaisie, CmdEliminer, CmdTableau, CmdPalmares}) b->setEnabled(true);
    });
    connect(CmdEliOk, &QPushButton::clicked, this, [this] { CmdEliOk_Click(); });
}

bool Voly_Rec::eventFilter(QObject* o, QEvent* e) {
    // A double click acts like Enter. The event is then passed on, so the box still handles it in
    // its usual way.
    if (o == TxtCage && e->type() == QEvent::MouseButtonDblClick) LectureUn();
    return QWidget::eventFilter(o, e);
}

void Voly_Rec::closeEvent(QCloseEvent* e) {
    ModVOLYRA::GardeEtape(QStringLiteral("Voly_Rec.Form_Unload"), [this] {
        ModVOLYRA::EcritTables(QStringLiteral("PM"), QStringLiteral("RecFont"),
                               QStringLiteral("Font Liste Récompense"), SltFont->value(), false);
        // The size of a maximized or minimized window is not stored, which keeps the last normal
        // position for the next opening.
        if (!isMaximized() && !isMinimized()) ModVOLYRA::SauveFenetre(this, QStringLiteral("Rec"));
    });
    e->accept();
}

void Voly_Rec::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // Stb is created after the frames and the list that place() uses, so testing it also covers a
    // resize arriving while the constructor is still building them.
    if (isMinimized() || !Stb) return;
    place();
}

// Lays out the window in twips, from its current size. At a width of 11565 with FrameBtn 1815
// wide, Frame1 gets 11565 - 120 - 1815 - 400 = 9230 and LstV1 gets 9030.
void Voly_Rec::place() {
    const int h = Twips(height()), l = Twips(width()), hs = Twips(Stb->height());
    const int lb = Twips(FrameBtn->width());
    // The minimum width is the one Frame1 was designed with, so the controls inside it are not cut
    // off; a smaller window cuts the frame instead.
    const int h1 = std::max(h - hs - 200, 3000), l1 = std::max(l - 120 - lb - 400, 7575);
    Forme::Deplace(Frame1, 120, 0, l1, h1);
    // 2880 is the top of the list inside the frame. At the minimum frame height, 3000 - 2880 - 200
    // would be -80, so 600 is used.
    Forme::Deplace(LstV1, 120, 2880, l1 - 200, std::max(h1 - 2880 - 200, 600));
    if (FrameEliminer) {
        Forme::Deplace(FrameEliminer, 120, 0, l1, h1);
        Forme::Deplace(LstV2, 120, 1560, l1 - 200, std::max(h1 - 1560 - 200, 600));
    }
    // The buttons follow the right edge but never slide over Frame1. At a width of 8000 the edge
    // would put them at 5985, while the frame ends at 7695, so they go to 7795.
    Forme::Deplace(FrameBtn, std::max(l - lb - 200, 120 + l1 + 100), 360, lb, 5895);
}
