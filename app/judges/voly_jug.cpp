/*
 * Shows the judges in a grid and lets the user create, edit and delete them, switch all of them
 * active or inactive, and print a letter to one. The constructor builds the controls, then Charge
 * fills the grid and the speciality captions. Editing goes through detail_, which calls back vide,
 * charge, enregistre and supprime; these move data between the fields and the judges' rules, which
 * return a refusal text, empty when the work was done. The record read by charge is kept in
 * chargee_ until a save succeeds, so that changes from another station can be told apart. While a
 * frame is open, verrouille disables the grid and the top buttons.
 */
#include "app/judges/voly_jug.h"

#include "app/judges/affectation.h"
#include "app/judges/juges.h"
#include "app/judges/lettre.h"
#include "core/app/etat.h"
#include "core/app/fin.h"
#include "core/app/liens.h"
#include "core/app/modword.h"
#include "core/app/progression.h"
#include "core/app/saisie.h"
#include "core/common/apiini.h"
#include "core/common/fonction.h"
#include "core/common/globals.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/forme.h"
#include "platform/word/office.h"

#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <algorithm>

using namespace VolyraJudges;
using ModVOLYRA::EditeurDetail;

namespace {
// In twips, like the positions and sizes given to the controls below.
constexpr int Largeur = 13500, Hauteur = 7800;
const QString Titre = QStringLiteral("Voly_Jug");

// Shows a ticked box in bold. It has to be called after each setChecked as well, because Qt sends
// clicked for a user's click and not for a change made by code.
void marque(QCheckBox* c) {
    QFont f = c->font();
    f.setBold(c->isChecked());
    c->setFont(f);
}
} // namespace

// Imprime and Montre are function members, so printing and showing a document can be replaced
// without touching the handlers that call them. dessine must come before Charge, which already
// uses detail_, FrameActif and the grid.
Voly_Jug::Voly_Jug(QWidget* parent) : QWidget(parent) {
    ModVOLYRA::GardeeALaFermeture(this);
    Imprime = [this](const QString& chemin) {
        QString erreur;
        word::PrintOutcome imprimee = word::PrintOutcome::Failed;
        {
            // The suite prints for seconds: the window stays painted and Annuler stops it.
            ModVOLYRA::Occupation o;
            o.titre = QStringLiteral("Impression Lettre Juge");
            o.statut = QStringLiteral("Impression par la suite bureautique");
            ModVOLYRA::EnProgression p(this, o);
            imprimee = word::PrintDocument(chemin, QString(), &erreur);
        }
        // The inner block has ended the progress display by now, so the message does not open
        // under it. An outcome other than Failed returns true without a message.
        if (imprimee != word::PrintOutcome::Failed) return true;
        ModVOLYRA::Message(QStringLiteral("La lettre %1 n'a pas pu être imprimée : %2").arg(chemin, erreur));
        return false;
    };
    Montre = [](const QString& chemin) { ModWord::MontreDocument(chemin); };
    dessine();
    Charge();
}

Voly_Jug::~Voly_Jug() = default;

// Creates the controls first, then detail_, which is handed the grid, the frame and its buttons,
// and last the signals and key filters. The order matters: detail_ and the connections take
// pointers to controls that must already exist.
void Voly_Jug::dessine() {
    ui::Forme f(this);
    f.Fenetre(Titre, QStringLiteral("Maintenance Juges"), Largeur, Hauteur);
    List = ui::Grille(this, "List", 120, 120, 4215, 6270);
    CmdNew = ui::Bouton(this, "CmdNew", QStringLiteral("&Nouveau"), 4440, 120, 1215, 495);
    CmdActif = ui::Bouton(this, "CmdActif", QStringLiteral("&Actif"), 5760, 120, 1215, 495);
    CmdLettre = ui::Bouton(this, "CmdLettre", QStringLiteral("&Lettre"), 7080, 120, 1215, 495);
    CmdModele = ui::Bouton(this, "CmdModele", QStringLiteral("Modèle"), 8400, 120, 1215, 495);
    CmdMail = ui::Bouton(this, "CmdMail", QStringLiteral("Envoi mail"), 9720, 120, 1215, 495);
    CmdFermer = ui::Bouton(this, "CmdFermer", QStringLiteral("&Fermer"), 4440, 5640, 1215, 495);
    CmdQuit = ui::Bouton(this, "CmdQuit", QStringLiteral("&Quitter"), 5760, 5640, 1215, 495);

    Frame1 = ui::Cadre(this, "Frame1", QStringLiteral("Modification"), 4440, 840, 8760, 4600);
    // h is the top of the field beside the label; the label sits 45 lower to line up with the
    // text, so "Nom" at 1020 is drawn at 1065.
    const auto etiquette = [&](const char* t, int h) {
        ui::Etiquette(Frame1, QString::fromUtf8(t), 120, h + 45, 1100, 255);
    };
    etiquette("Code", 300);
    LblCode = ui::Etiquette(Frame1, QString(), 1300, 345, 900, 255, "LblCode");
    etiquette("Titre", 660);
    TxtPol = ui::Zone(Frame1, "TxtPol", 1300, 660, 700, 315, 3);
    etiquette("Nom", 1020);
    TxtNom = ui::Zone(Frame1, "TxtNom", 1300, 1020, 3300, 315, 30);
    etiquette("Adresse", 1380);
    // The index in TxtZon is the order used by charge and enregistre: two address lines, postcode,
    // town, country, mail. Moving one here means moving it in both.
    TxtZon[0] = ui::Zone(Frame1, "TxtZon0", 1300, 1380, 3300, 315, 30);
    TxtZon[1] = ui::Zone(Frame1, "TxtZon1", 1300, 1740, 3300, 315, 30);
    etiquette("CP / Ville", 2100);
    TxtZon[2] = ui::Zone(Frame1, "TxtZon2", 1300, 2100, 800, 315, 5);
    TxtZon[3] = ui::Zone(Frame1, "TxtZon3", 2200, 2100, 2400, 315, 30);
    etiquette("Pays", 2460);
    TxtZon[4] = ui::Zone(Frame1, "TxtZon4", 1300, 2460, 3300, 315, 30);
    etiquette("Mail", 2820);
    TxtZon[5] = ui::Zone(Frame1, "TxtZon5", 1300, 2820, 3300, 495, 255);
    etiquette("Téléphone", 3420);
    ui::Forme cadre(Frame1);
    TxtInd = cadre.Ajoute<QLineEdit>("TxtInd", 1300, 3420, 700, 315);
    TxtInd->setMaxLength(5);
    TxtTel = cadre.Ajoute<QLineEdit>("TxtTel", 2100, 3420, 2500, 315);
    TxtTel->setMaxLength(14);
    etiquette("Actif", 3840);
    // The index is the value of Actif, 1 for "Oui" and 0 for "Non". Both buttons have the same
    // parent, so Qt unchecks one when the other is checked.
    OptActif[1] = cadre.Ajoute<QRadioButton>("OptActif1", 1300, 3840, 900, 255, QStringLiteral("Oui"));
    OptActif[0] = cadre.Ajoute<QRadioButton>("OptActif0", 2300, 3840, 900, 255, QStringLiteral("Non"));
    FrameSpe = ui::Cadre(Frame1, "FrameSpe", QStringLiteral("Spécialité"), 4800, 240, 3840, 3000);
    // The captions stay empty here and are filled by Charge from the categories. Box i stands at
    // 300 + 255 * i, so box 3 is at 1065.
    for (int i = 0; i < NbrCategories; ++i) {
        ChkSpe[static_cast<size_t>(i)] =
            ui::Case(FrameSpe, QStringLiteral("ChkSpe%1").arg(i), QString(), 120, 300 + i * 255, 3600, 255);
        connect(ChkSpe[static_cast<size_t>(i)], &QCheckBox::clicked, this, [this, i] { ChkSpe_Click(i); });
    }
    CmdValide = ui::Bouton(Frame1, "CmdValide", QStringLiteral("&Valider"), 4800, 3960, 1215, 495);
    CmdAnn = ui::Bouton(Frame1, "CmdAnn", QStringLiteral("&Annuler"), 6120, 3960, 1215, 495);
    CmdDelete = ui::Bouton(Frame1, "CmdDelete", QStringLiteral("&Supprimer"), 7440, 3960, 1215, 495);
    Frame1->hide();

    FrameActif = ui::Cadre(this, "FrameActif", QStringLiteral("Changement Actif"), 4440, 1560, 4575, 3495);
    LblActif =
        ui::Etiquette(FrameActif,
                      QStringLiteral("Ces deux options permettent d'Effacer ou de Mettre le code ACTIF sur "
                                     "tout les juges."),
                      240, 360, 4095, 975, "LblActif");
    CmdRaz = ui::Bouton(FrameActif, "CmdRaz", QStringLiteral("Effacer"), 240, 1680, 1215, 495);
    CmdMettre = ui::Bouton(FrameActif, "CmdMettre", QStringLiteral("Mettre"), 1680, 1680, 1215, 495);
    CmdActifAnn = ui::Bouton(FrameActif, "CmdActifAnn", QStringLiteral("Annuler"), 3120, 1680, 1215, 495);
    // The bar starts at 3480 in a frame 3495 high, so it has almost no room until ChangeActif
    // makes the frame 3855 high.
    Gag1 = ui::Forme(FrameActif).Ajoute<QProgressBar>("Gag1", 240, 3480, 4095, 255);
    Gag1->setRange(0, 100);
    Gag1->hide();
    FrameActif->hide();

    detail_ = new EditeurDetail(this, Titre,
                                {List, Frame1, List, CmdNew, CmdValide, CmdAnn, CmdDelete, nullptr,
                                 EditeurDetail::Ouverture::DoubleClic, true, QStringLiteral("Création"),
                                 QStringLiteral("Modification")});
    for (QLineEdit* z : {TxtPol, TxtNom, TxtInd, TxtTel}) detail_->Suit(z);
    for (QLineEdit* z : TxtZon) detail_->Suit(z);
    for (QCheckBox* c : ChkSpe) detail_->Suit(c);
    detail_->Vide = [this] { vide(); };
    detail_->Charge = [this](int r) { return charge(r); };
    detail_->Enregistre = [this](EditeurDetail::Mode m) { return enregistre(m); };
    // Brings the grid in line after a successful save, without reading the table again. A creation
    // adds a row, name then code as in the grid's columns, and moves DernierCode on; an edit
    // rewrites the name alone, since the code cannot be typed. Then the grid and buttons are
    // released.
    detail_->Apres = [this](EditeurDetail::Mode m, int r) {
        if (m == EditeurDetail::Mode::Creation) {
            ++DernierCode;
            ui::AjouteLigne(List, {TxtNom->text(), LblCode->text()});
        } else if (r >= 0) {
            List->SetTextMatrix(r, JugNom, TxtNom->text());
        }
        verrouille(false);
    };
    detail_->Supprime = [this](int r) { return supprime(r); };
    // CmdAnn is also given to detail_; this second connection does the part that belongs to the
    // window, enabling the grid and the top buttons again.
    connect(CmdAnn, &QPushButton::clicked, this, [this] { verrouille(false); });

    connect(CmdActif, &QPushButton::clicked, this, [this] { CmdActif_Click(); });
    connect(CmdRaz, &QPushButton::clicked, this, [this] { ChangeActif(false); });
    connect(CmdMettre, &QPushButton::clicked, this, [this] { ChangeActif(true); });
    connect(CmdActifAnn, &QPushButton::clicked, this, [this] { CmdActifAnn_Click(); });
    connect(CmdLettre, &QPushButton::clicked, this, [this] { CmdLettre_Click(); });
    connect(CmdModele, &QPushButton::clicked, this, [this] { CmdModele_Click(); });
    connect(CmdMail, &QPushButton::clicked, this, [this] { CmdMail_Click(); });
    connect(CmdFermer, &QPushButton::clicked, this, [this] { close(); });
    connect(CmdQuit, &QPushButton::clicked, this, [this] {
        close();
        ModVOLYRA::FinProgramme();
    });

    // The indicative takes digits only. For the telephone the mask setting is read at each key, so
    // a change of that setting applies without rebuilding the window.
    ui::FiltreTouches(TxtInd, [](int& k) { return ModVOLYRA::FiltreChiffre(k); });
    ui::FiltreTouches(TxtTel,
                      [](int& k) { return ModVOLYRA::MasqueTelActif ? ModVOLYRA::FiltreChiffre(k) : k; });
    // Lets eventFilter see these two fields receive the focus; without it their text would not be
    // selected on entry.
    TxtInd->installEventFilter(this);
    TxtTel->installEventFilter(this);
    connect(TxtInd, &QLineEdit::editingFinished, this, [this] { ModVOLYRA::ControleLongueur(TxtInd, 4); });
    connect(TxtTel, &QLineEdit::editingFinished, this, [this] { ModVOLYRA::ControleLongueur(TxtTel, 10); });
}

// Fills the grid, the highest code and the speciality captions from the table. It relies on
// detail_ being set, as the first test calls it.
void Voly_Jug::Charge() {
    // Shown again while a judge is being typed in: what was typed stays, the list with it.
    if (detail_->Ouvert() || FrameActif->isVisible()) return;
    ModVOLYRA::Garde(Titre + QStringLiteral(".Form_Load"), [this] {
        verrouille(false);
        LblCode->clear();
        ui::EnteteGrille(List, ColonnesJuge);
        for (const LigneJuge& j : ListeJuges(ModVOLYRA::Db))
            ui::AjouteLigne(List, {j.Nom, QString::number(j.CodeJuge)});
        // The qualified name is needed: inside the class, DernierCode alone is the member being
        // assigned, not the function that reads the table.
        DernierCode = VolyraJudges::DernierCode(ModVOLYRA::Db);
        for (int i = 0; i < NbrCategories; ++i)
            ChkSpe[static_cast<size_t>(i)]->setText(LegendeSpecialite(ModVOLYRA::Db, i));
    });
}

// Selects the masked text when one of the two phone fields gets the focus, with the same lengths,
// 4 and 10, as the check on leaving it. The event is passed on, so the field still handles the
// focus itself.
bool Voly_Jug::eventFilter(QObject* objet, QEvent* e) {
    if (e->type() == QEvent::FocusIn) {
        if (objet == TxtInd) ModVOLYRA::SelectionTexteMasque(TxtInd, 4);
        if (objet == TxtTel) ModVOLYRA::SelectionTexteMasque(TxtTel, 10);
    }
    return QWidget::eventFilter(objet, e);
}

// Stretches the list and keeps the two bottom buttons near the lower edge. At a height of 7800 the
// list is 7200 high and the buttons stand at 6945; at 6500 or less the buttons stay at 5640, under
// the edit frame, and the list never goes below 1000.
void Voly_Jug::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (isMinimized()) return;
    const int h = ui::Twips(height());
    ui::Forme::Deplace(List, 120, 120, 4215, std::max(1000, h - 600));
    const int haut = h > 6500 ? h - 855 : 5640;
    ui::Forme::Deplace(CmdFermer, 4440, haut, 1215, 495);
    ui::Forme::Deplace(CmdQuit, 5760, haut, 1215, 495);
}

// The list and the top commands while a frame is open.
void Voly_Jug::verrouille(bool ouvert) {
    // CmdFermer and CmdQuit are not in the list, so the window can still be closed while a frame
    // is open.
    for (QWidget* w : std::initializer_list<QWidget*>{List, CmdNew, CmdActif, CmdLettre, CmdModele, CmdMail})
        w->setEnabled(!ouvert);
}

// Returns 0 when no row is selected. That cannot be mistaken for a proposed code, as the first one
// on an empty table is 1.
int Voly_Jug::codeSelectionne() const {
    const int r = ui::LigneCourante(List);
    return r < 0 ? 0 : List->TextMatrix(r, JugCode).toInt();
}

void Voly_Jug::vide() {
    // A code stored meanwhile by another station is not proposed again.
    DernierCode = std::max(DernierCode, VolyraJudges::DernierCode(ModVOLYRA::Db));
    // Takes the higher of the two sources: with 7 remembered and 9 in the table it proposes 10,
    // and with 7 remembered and 5 in the table it still proposes 8.
    LblCode->setText(QString::number(DernierCode + 1));
    for (QLineEdit* z : {TxtPol, TxtNom, TxtInd, TxtTel}) z->clear();
    for (QLineEdit* z : TxtZon) z->clear();
    // A new judge is active unless the user says otherwise.
    OptActif[1]->setChecked(true);
    for (QCheckBox* c : ChkSpe) {
        c->setChecked(false);
        marque(c);
    }
    verrouille(true);
    TxtPol->setFocus();
}

// Reads the record again by its code instead of trusting the row, since another station may have
// changed or deleted it after the list was filled. Returns false when it is gone, before any field
// is touched.
bool Voly_Jug::charge(int ligne) {
    const auto j = LitJuge(ModVOLYRA::Db, List->TextMatrix(ligne, JugCode).toInt());
    if (!j) {
        ModVOLYRA::Message(QStringLiteral("Erreur Indeterminé"));
        return false;
    }
    // Kept as it was read: enregistre hands it over as the base that shows which fields the user
    // really changed.
    chargee_ = *j;
    LblCode->setText(QString::number(j->CodeJuge));
    TxtPol->setText(j->Pol);
    TxtNom->setText(j->Nom);
    const QString zones[] = {j->Adr1, j->Adr2, j->CdP, j->Ville, j->Pays, j->Mail};
    for (size_t i = 0; i < TxtZon.size(); ++i) TxtZon[i]->setText(zones[i]);
    TxtInd->setText(TelephoneAffiche(j->Ind, true));
    TxtTel->setText(TelephoneAffiche(j->Tel, false));
    // Checking one button is enough, the other is unchecked by Qt.
    OptActif[j->Actif ? 1 : 0]->setChecked(true);
    for (size_t i = 0; i < ChkSpe.size(); ++i) {
        ChkSpe[i]->setChecked(j->Spe[i]);
        marque(ChkSpe[i]);
    }
    verrouille(true);
    TxtPol->setFocus();
    return true;
}

// Gathers the fields into a record and returns the refusal text for detail_, empty when the judge
// was stored.
QString Voly_Jug::enregistre(EditeurDetail::Mode mode) {
    FicheJuge f;
    f.CodeJuge = LblCode->text().toInt();
    f.Pol = TxtPol->text();
    f.Nom = TxtNom->text();
    // Same order as zones in charge and as the TxtZon fields; a swap in one place would store a
    // town as a postcode.
    QString* zones[] = {&f.Adr1, &f.Adr2, &f.CdP, &f.Ville, &f.Pays, &f.Mail};
    for (size_t i = 0; i < TxtZon.size(); ++i) *zones[i] = TxtZon[i]->text();
    f.Ind = TelephoneSaisi(TxtInd->text(), true);
    f.Tel = TelephoneSaisi(TxtTel->text(), false);
    f.Actif = OptActif[1]->isChecked();
    for (size_t i = 0; i < ChkSpe.size(); ++i) f.Spe[i] = ChkSpe[i]->isChecked();
    const bool creation = mode == EditeurDetail::Mode::Creation;
    QString avis;
    // The loaded record is passed for an edit of that same judge only. A cancelled edit can leave
    // chargee_ filled, so a creation, or a code that does not match, passes null instead of
    // comparing with another judge.
    const QString refus = EnregistreJuge(
        ModVOLYRA::Db, f, creation,
        creation || !chargee_ || chargee_->CodeJuge != f.CodeJuge ? nullptr : &*chargee_, &avis);
    // After a refusal chargee_ stays, so the next try is compared with the same base. After a
    // success it is dropped, and avis, if any, tells which typed values gave way to another
    // station's.
    if (refus.isEmpty()) {
        chargee_.reset();
        if (!avis.isEmpty()) ModVOLYRA::Message(avis);
    }
    return refus;
}

bool Voly_Jug::supprime(int ligne) {
    const int code = LblCode->text().toInt();
    // Said before the question: nothing would be deleted.
    if (const int n = CagesDuJuge(ModVOLYRA::Db, code); n > 0) {
        ModVOLYRA::Message(SupprimeJuge(ModVOLYRA::Db, code));
        return false;
    }
    if (ModVOLYRA::Message(QStringLiteral("Voulez vous vraiment supprimer ce juge"),
                           ui::vbYesNo | ui::vbQuestion) != ui::vbYes)
        return false;
    // The refusal is tested again here because a cage may have been given to this judge, or his
    // record deleted, while the question was on screen. The row leaves the grid only once the
    // deletion is done.
    if (const QString refus = SupprimeJuge(ModVOLYRA::Db, code); !refus.isEmpty()) {
        ModVOLYRA::Message(refus);
        return false;
    }
    if (ligne >= 0) List->RemoveItem(ligne);
    verrouille(false);
    return true;
}

void Voly_Jug::ChkSpe_Click(int i) {
    marque(ChkSpe[static_cast<size_t>(i)]);
}

void Voly_Jug::CmdActif_Click() {
    verrouille(true);
    // Puts the frame back to its closed height of 3495, as an earlier ChangeActif leaves it at
    // 3855.
    ui::Forme::Deplace(FrameActif, 4440, 1560, 4575, 3495);
    FrameActif->show();
    FrameActif->raise();
}

void Voly_Jug::CmdActifAnn_Click() {
    verrouille(false);
    FrameActif->hide();
}

// Switches all judges on or off, with the frame made taller to show the bar, then closes the
// frame.
void Voly_Jug::ChangeActif(bool valeur) {
    ModVOLYRA::Garde(Titre + QStringLiteral(".ChangeActif"), [&] {
        ui::Forme::Deplace(FrameActif, 4440, 1560, 4575, 3855);
        Gag1->setValue(0);
        Gag1->show();
        ModVOLYRA::Occupation o;
        o.progression = false;
        o.sablier = true;
        o.controles = {FrameActif};
        o.barre = Gag1;
        ModVOLYRA::EnProgression p(this, o);
        // Hides the bar however the block is left, by an error too. It is declared after p, so it
        // is destroyed first, while p still exists.
        struct Cache {
            QProgressBar* g;
            ~Cache() { g->hide(); }
        } cache{Gag1};
        // The namespace is required: ChangeActif alone would be this method. The function reports
        // how many judges are done out of how many, and p turns that into the bar's position.
        VolyraJudges::ChangeActif(ModVOLYRA::Db, valeur, [&p](int fait, int n) { p.Barre(fait, n); });
    });
    CmdActifAnn_Click();
}

// ---- letter, template and mail

QString Voly_Jug::ChoixModele(const QString& chemin) {
    if (ModFonction::FichierExiste(chemin)) return chemin;
    ui::FileRequest r;
    r.title = QStringLiteral("Modèle Word pour Juge");
    r.initDir = MonDossierJob;
    r.filter = QStringLiteral("Modele Word (*.Dot)|*.Dot*|Tous les fichiers (*.*)|*.*");
    QString choisi;
    // An empty text, not a null one: written to the key, it stays there (a null value removes it).
    if (!ui::dialogs().OpenFile(r, choisi)) return QStringLiteral("");
    return choisi;
}

void Voly_Jug::CmdLettre_Click() {
    // The header counts as a row, so one row means no judge.
    if (List->Rows() <= 1) {
        ModVOLYRA::Message(QStringLiteral("Pas de Juge"));
        return;
    }
    const int code = codeSelectionne();
    if (code == 0) {
        ModVOLYRA::Message(QStringLiteral("Choisir un Juge avant de cliquer sur ce bouton"));
        return;
    }
    ModVOLYRA::Garde(Titre + QStringLiteral(".CmdLettre_Click"), [&] {
        ModVOLYRA::Occupation o;
        o.progression = false;
        o.sablier = true;
        ModVOLYRA::EnProgression p(this, o);
        // The judge's fields are read before a template is asked for, so a judge deleted meanwhile
        // stops here without a file dialog.
        const auto champs = ChampsLettre(ModVOLYRA::Db, code, ModVOLYRA::NomAssociation);
        if (!champs) {
            ModVOLYRA::Message(QStringLiteral("Erreur Indeterminé"));
            return;
        }
        const QString modele = ChoixModele(ModeleJuge());
        APIINI::WriteINIString(SectionIni, QStringLiteral("ModeleJuge"), modele, FichierIni);
        // No template chosen: nothing to fill, and the next letter asks again.
        if (modele.isEmpty()) return;
        // AppWord is dereferenced only after OuvreWord has succeeded, hence the return before it.
        if (!ModWord::OuvreWord(modele, true)) return;
        word::Document& doc = *ModWord::AppWord;
        // Called when a field cannot be filled. For a field that is not Fixe the bare throw sends
        // the current error on, so RempliLettre has to call this from inside its catch. For a
        // fixed one the user is asked, and true means try that field again.
        RempliLettre(doc, *champs, [](const ChampLettre& c, const word::Error& e) {
            if (!c.Fixe) throw;
            Reponse = ModGestionErr::GestionErreur(
                {e.Number(), e.Description(), QStringLiteral("Word")},
                QStringLiteral("Maintenance Juges.ZoneWord"),
                QStringLiteral(" Nom du Champs=") + c.Nom + QStringLiteral(" Contenu=") + c.Valeur, true);
            return Reponse == ui::vbRetry;
        });
        // The name depends on the judge's code alone, "Lettre Juge 12.docx" for judge 12, so a new
        // letter to him goes to the same path.
        DerniereLettre = MonDossierVoly + QStringLiteral("Lettre Juge %1.docx").arg(code);
        doc.SaveAs(DerniereLettre);
        // Printing works from the file's path, so the document has to be saved first. The result
        // is not needed here: Imprime reports a failure itself.
        Imprime(DerniereLettre);
    });
}

void Voly_Jug::CmdModele_Click() {
    ModVOLYRA::Garde(Titre + QStringLiteral(".CmdModele_Click"), [&] {
        const QString modele = ChoixModele(ModeleJuge());
        // Reached when the choice was cancelled, or when the path chosen does not exist: OuvreWord
        // is called with that path and nothing is shown. Unlike the letter, this command does not
        // write the chosen path to the settings.
        if (!ModFonction::FichierExiste(modele)) {
            ModWord::OuvreWord(modele, false);
            return;
        }
        // The template itself, for the user to edit and save in the office suite.
        Montre(modele);
    });
}

void Voly_Jug::CmdMail_Click() {
    // The mail window is reached through a link that may be unset; it has to be tested, since
    // calling an empty function would throw.
    const auto& mail = ModVOLYRA::LiensJuge().MailJuges;
    if (!mail) {
        ModVOLYRA::Message(QStringLiteral("L'envoi de mails aux juges n'est pas disponible"));
        return;
    }
    ModVOLYRA::Garde(Titre + QStringLiteral(".CmdMail_Click"), [&] { mail(this); });
}

namespace VolyraJudges {

// Registers a way to build each window under its name. Nothing is created here: each call of a
// registered function makes a new window without a parent, which its caller then has to manage.
void EnregistreFenetres(const ModVOLYRA::Enregistreur& enregistre) {
    enregistre(QStringLiteral("Voly_Jug"), [] { return new Voly_Jug; });
    enregistre(QStringLiteral("Affectation"), [] { return new Affectation; });
}

} // namespace VolyraJudges
