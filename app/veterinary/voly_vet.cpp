/*
 * Runs the window that keeps the veterinary service records, keyed by department code, exchanges
 * them as files and prints letters by department or by country. The constructor builds the widgets
 * in dessine, then Charge reads the settings and letter texts and makes sure the service table
 * exists before the lists are filled. Three frames share the window, for the record, the letter
 * texts and the printing; opening one disables the commands behind it and closing it gives them
 * back. Records, texts and print switches are kept as loaded, so that a save is compared with that
 * copy. A print run processes events as it goes, so its OK button also serves to cancel it.
 */
#include "app/veterinary/voly_vet.h"

#include "core/app/ecarts.h"

#include "app/veterinary/echanges.h"
#include "app/veterinary/lettres.h"
#include "app/veterinary/servet.h"
#include "core/app/documents.h"
#include "core/app/etat.h"
#include "core/app/fin.h"
#include "core/app/impression.h"
#include "core/app/liens.h"
#include "core/app/pdf.h"
#include "core/app/progression.h"
#include "core/app/saisie.h"
#include "core/app/tables.h"
#include "core/common/fonction.h"
#include "core/common/gestionerr.h"
#include "core/common/globals.h"
#include "core/common/postrunner.h"
#include "platform/print/printer.h"
#include "platform/shell/shell.h"
#include "platform/ui/controles.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/forme.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <optional>

using namespace VolyraVeterinary;

namespace {
// Design size in twips, the unit of the positions in dessine. A twip is 1/1440 inch, so 11940 is
// about 8.3 inches. resizeEvent converts the live size with ui::Twips before it applies the same
// offsets.
constexpr int Largeur = 11940, Hauteur = 8070;
const QString Titre = QStringLiteral("Voly_Vet");
const QString CRLF = QStringLiteral("\r\n");
} // namespace

// dessine has to come first, because Charge writes into boxes and lists that dessine creates.
Voly_Vet::Voly_Vet(QWidget* parent) : QWidget(parent) {
    ModVOLYRA::GardeeALaFermeture(this);
    dessine();
    Charge();
}

Voly_Vet::~Voly_Vet() = default;

// Creates the widgets, hides the three frames and wires the signals. Positions inside a frame are
// relative to that frame, which is passed as the parent.
void Voly_Vet::dessine() {
    ui::Forme f(this);
    f.Fenetre(Titre, QStringLiteral("Service Vétérinaire"), Largeur, Hauteur);
    setFont(ui::PoliceQt({QStringLiteral("MS Sans Serif"), 8.25, true}, font()));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0x00, 0x40, 0x00));
    pal.setColor(QPalette::WindowText, QColor(0xC0, 0xC0, 0xC0));
    setPalette(pal);

    Menus = new QMenuBar(this);
    ui::Forme::Nomme(Menus, "Menus");
    // The menu bar in the desktop's colours, readable over the dark window.
    QPalette menu = Menus->palette();
    menu.setColor(QPalette::Window, QColor(0xF0, 0xF0, 0xF0));
    menu.setColor(QPalette::WindowText, Qt::black);
    menu.setColor(QPalette::ButtonText, Qt::black);
    Menus->setPalette(menu);
    Menus->setAutoFillBackground(true);
    MnuFic = Menus->addMenu(QStringLiteral("Fichier"));
    ui::Forme::Nomme(MnuFic, "MnuFic");
    MnuFicImp = MnuFic->addAction(QStringLiteral("Importation DSV"), this, [this] { MnuFicImp_Click(); });
    MnuFicExport =
        MnuFic->addAction(QStringLiteral("Exportation DSV"), this, [this] { MnuFicExport_Click(); });
    // Moves the top row and Frame1 down: CmbVet lands at 420 and Frame1 at 1260. The two bottom
    // buttons do not use it, since they are placed from the lower edge.
    const int haut = 300; // under the menu bar

    CmbVet = f.Ajoute<ui::ListeSaisie>("CmbVet", 240, haut + 120, 3615, 315);
    CmdNew = ui::Bouton(this, "CmdNew", QStringLiteral("&Nouveau"), 4080, haut, 1695, 735);
    CmdTexte = ui::Bouton(this, "CmdTexte", QStringLiteral("&Texte"), 5880, haut, 1695, 735);
    CmdOk = ui::Bouton(this, "CmdOk", QStringLiteral("&OK"), 7680, haut, 1695, 735);
    // Placed from the right and bottom edges: at the design size x is 11940 - 3735 = 8205 and y is
    // 8070 - 1770 = 6300. resizeEvent repeats these offsets and those of CmdQuit, so both places
    // must change together.
    CmdFermer =
        ui::Bouton(this, "CmdFermer", QStringLiteral("&Fermer"), Largeur - 3735, Hauteur - 1770, 1575, 735);
    CmdQuit =
        ui::Bouton(this, "CmdQuit", QStringLiteral("&Quitter"), Largeur - 1935, Hauteur - 1770, 1575, 735);

    Frame1 = ui::Cadre(this, "Frame1", QStringLiteral("Modification"), 120, 960 + haut, 11535, 4415);
    // The added 45 lowers a label towards the text of its box: the label for the box at 360 starts
    // at 405. It ends at 120 + 1400 = 1520, just short of the boxes at 1560.
    const auto etiquette = [&](const char* t, int h, int ht = 255) {
        ui::Etiquette(Frame1, QString::fromUtf8(t), 120, h + 45, 1400, ht);
    };
    etiquette("Departement", 360);
    TxtDep = ui::Zone(Frame1, "TxtDep", 1560, 360, 600, 315, 2);
    etiquette("Nom", 720);
    TxtNom = ui::Zone(Frame1, "TxtNom", 1560, 720, 4500, 315, 30);
    etiquette("Adresse", 1080, 975);
    // The TxtZon index is not the screen order: 0, 1 and 5 are the address lines, 2 the postal
    // code, 3 the town, 4 the country and 6 the mail. CmbVet_Click and lisBoites rely on the same
    // numbering.
    TxtZon[0] = ui::Zone(Frame1, "TxtZon0", 1560, 1080, 4500, 315, 30);
    TxtZon[1] = ui::Zone(Frame1, "TxtZon1", 1560, 1440, 4500, 315, 30);
    TxtZon[5] = ui::Zone(Frame1, "TxtZon5", 1560, 1800, 4500, 315, 30);
    etiquette("C.Postal", 2160);
    TxtZon[2] = ui::Zone(Frame1, "TxtZon2", 1560, 2160, 900, 315, 5);
    etiquette("Ville", 2520);
    TxtZon[3] = ui::Zone(Frame1, "TxtZon3", 1560, 2520, 4500, 315, 30);
    etiquette("Pays", 2880);
    TxtZon[4] = ui::Zone(Frame1, "TxtZon4", 1560, 2880, 4500, 315, 30);
    etiquette("Téléphone", 3240);
    TxtInd = ui::Zone(Frame1, "TxtInd", 1560, 3240, 700, 315, 5);
    TxtTel = ui::Zone(Frame1, "TxtTel", 2360, 3240, 2000, 315, 14);
    ui::Etiquette(Frame1, QStringLiteral("Fax"), 6240, 3285, 600, 255);
    TxtFax = ui::Zone(Frame1, "TxtFax", 6900, 3240, 2000, 315, 14);
    etiquette("Mail", 3600);
    TxtZon[6] = ui::Zone(Frame1, "TxtZon6", 1560, 3600, 9000, 315, 100);
    CmdValide = ui::Bouton(Frame1, "CmdValide", QStringLiteral("&Valider"), 9600, 360, 1575, 735);
    CmdAnn = ui::Bouton(Frame1, "CmdAnn", QStringLiteral("&Annuler"), 9600, 1200, 1575, 735);
    // Blue on grey for the fields of the record. TxtDep is left out and keeps the colours it was
    // created with.
    QPalette zones;
    zones.setColor(QPalette::Base, QColor(0xC0, 0xC0, 0xC0));
    zones.setColor(QPalette::Text, QColor(0x00, 0x00, 0xFF));
    for (QLineEdit* z : {TxtNom, TxtInd, TxtTel, TxtFax}) z->setPalette(zones);
    for (QLineEdit* z : TxtZon) z->setPalette(zones);
    Frame1->hide();

    Frame2 = ui::Cadre(this, "Frame2", QStringLiteral("Texte Lettre"), 0, 0, 9615, 6285);
    ui::Etiquette(Frame2, QStringLiteral("Texte Haut"), 120, 360, 9375, 255)->setAlignment(Qt::AlignCenter);
    TxtHaut = ui::Forme(Frame2).Ajoute<QPlainTextEdit>("TxtHaut", 120, 600, 9375, 2175);
    TxtHaut->setFont(ui::PoliceQt({QStringLiteral("Arial"), 9.75, true}, TxtHaut->font()));
    ui::Etiquette(Frame2, QStringLiteral("Texte Bas"), 120, 2880, 9375, 255)->setAlignment(Qt::AlignCenter);
    TxtBas = ui::Forme(Frame2).Ajoute<QPlainTextEdit>("TxtBas", 120, 3120, 9375, 2175);
    CmdTxtAnn = ui::Bouton(Frame2, "CmdTxtAnn", QStringLiteral("&Annuler"), 5880, 5520, 1575, 735);
    CmdTxtOK = ui::Bouton(Frame2, "CmdTxtOK", QStringLiteral("&OK"), 7680, 5520, 1575, 735);
    Frame2->hide();

    Frame3 = ui::Cadre(this, "Frame3", QStringLiteral("Impression"), 3600, 1200, 4575, 5415);
    Label10 = ui::Etiquette(Frame3, QStringLiteral("du département :"), 120, 360, 1575, 255, "Label10");
    Label11 = ui::Etiquette(Frame3, QStringLiteral("au département :"), 120, 720, 1575, 255, "Label11");
    // The lists line up with Label10 and Label11: i = 0 gives y = 360 and i = 1 gives y = 720.
    // Index 0 is the start of the range and index 1 its end.
    for (int i = 0; i < 2; ++i)
        CmbRange[static_cast<size_t>(i)] = ui::Forme(Frame3).Ajoute<QComboBox>(
            QStringLiteral("CmbRange_%1").arg(i), 1800, 360 + 360 * i, 2535, 315);
    LstvPays = ui::Forme(Frame3).Ajoute<QTreeWidget>("LstvPays", 120, 1200, 4335, 1455);
    LstvPays->setRootIsDecorated(false);
    ChkGrp = ui::Case(Frame3, "ChkGrp", QStringLiteral("Grouper par département"), 240, 2640, 2535, 375);
    ChkPdf = ui::Case(Frame3, "ChkPdf", QStringLiteral("Convertir en PDF et envoyer par Mail"), 240, 3000,
                      3495, 255);
    ChkNbr = ui::Case(Frame3, "ChkNbr", QStringLiteral("Imprimer le nombre de cage"), 240, 3360, 3495, 255);
    CmdOk2 = ui::Bouton(Frame3, "CmdOk2", QStringLiteral("&OK"), 240, 3720, 3975, 495);
    Gag1 = ui::Forme(Frame3).Ajoute<QProgressBar>("Gag1", 120, 4320, 4335, 255);
    Gag1->setRange(0, 100);
    Gag1->hide();
    CmdImpCancel = ui::Bouton(Frame3, "CmdImpCancel", QStringLiteral("Retour"), 240, 4680, 3975, 495);
    Frame3->hide();

    // A choice from the list or Enter, once: the load disables the box, which then loses the focus.
    CmbVet->Choix = [this] { CmbVet_Click(); };
    CmbVet->EntreeChoisit = true;
    connect(CmdNew, &QPushButton::clicked, this, [this] { CmdNew_Click(); });
    connect(CmdValide, &QPushButton::clicked, this, [this] { CmdValide_Click(); });
    connect(CmdAnn, &QPushButton::clicked, this, [this] { CmdAnn_Click(); });
    connect(CmdTexte, &QPushButton::clicked, this, [this] { CmdTexte_Click(); });
    connect(CmdTxtOK, &QPushButton::clicked, this, [this] { CmdTxtOK_Click(); });
    connect(CmdTxtAnn, &QPushButton::clicked, this, [this] { CmdTxtAnn_Click(); });
    connect(CmdOk, &QPushButton::clicked, this, [this] { CmdOk_Click(); });
    connect(ChkGrp, &QCheckBox::clicked, this, [this] { ChkGrp_Click(); });
    connect(ChkPdf, &QCheckBox::clicked, this, [this] { ChkPdf_Click(); });
    connect(CmdOk2, &QPushButton::clicked, this, [this] { CmdOk2_Click(); });
    connect(CmdImpCancel, &QPushButton::clicked, this, [this] { CmdImpCancel_Click(); });
    connect(CmdFermer, &QPushButton::clicked, this, [this] { close(); });
    connect(CmdQuit, &QPushButton::clicked, this, [] { ModVOLYRA::FinProgramme(); });
    // A change typed into a box other than the code makes the service savable.
    const auto suit = [this](QLineEdit* z) {
        connect(z, &QLineEdit::textEdited, this, [this] { CmdValide->setEnabled(true); });
    };
    for (QLineEdit* z : {TxtNom, TxtInd, TxtTel, TxtFax}) suit(z);
    for (QLineEdit* z : TxtZon) suit(z);
    ui::FiltreTouches(TxtInd, [](int& k) { return ModVOLYRA::FiltreChiffre(k); });
    // MasqueTelActif is read at each key press, not when the filter is installed, so a change of
    // that setting applies at once. With the mask off the key passes unchanged.
    for (QLineEdit* z : {TxtTel, TxtFax})
        ui::FiltreTouches(z,
                          [](int& k) { return ModVOLYRA::MasqueTelActif ? ModVOLYRA::FiltreChiffre(k) : k; });
    for (QLineEdit* z : {TxtInd, TxtTel, TxtFax}) z->installEventFilter(this);
    // The lengths, 4 for TxtInd and 10 for TxtTel and TxtFax, are repeated in eventFilter and
    // lisBoites, and the three places have to agree.
    connect(TxtInd, &QLineEdit::editingFinished, this, [this] { ModVOLYRA::ControleLongueur(TxtInd, 4); });
    connect(TxtTel, &QLineEdit::editingFinished, this, [this] { ModVOLYRA::ControleLongueur(TxtTel, 10); });
    connect(TxtFax, &QLineEdit::editingFinished, this, [this] { ModVOLYRA::ControleLongueur(TxtFax, 10); });
}

// Puts the window in its starting state. It does nothing while a record or the letter texts are
// open or a print run is going, because a reload would overwrite what is being typed or printed.
void Voly_Vet::Charge() {
    if (Frame1->isVisible() || Frame2->isVisible() || enCours_) return;
    ModVOLYRA::Garde(Titre + QStringLiteral(".Form_Load"), [this] {
        LstvPays->setHeaderLabels({QStringLiteral("Pays"), QStringLiteral("Nombre")});
        // Only the family follows the program's font: each box keeps its design size. A font that
        // is not on this machine is told once and the program goes on in Arial; the box that met
        // it keeps its design font.
        for (QPlainTextEdit* t : {TxtHaut, TxtBas}) {
            // Replacing NomPolice inside the loop is what limits the message: the second pass
            // tests Arial, not the missing name.
            if (!ui::PoliceExiste(ModVOLYRA::NomPolice)) {
                ModVOLYRA::Message(QStringLiteral("Erreur N° 380\r\nLa police '") + ModVOLYRA::NomPolice +
                                       QStringLiteral("' ne doit pas exister"),
                                   ui::vbOKOnly, QStringLiteral("Form_Load"));
                ModVOLYRA::NomPolice = QStringLiteral("Arial");
                continue;
            }
            QFont police = t->font();
            police.setFamily(ModVOLYRA::NomPolice);
            t->setFont(police);
        }
        CmbVet->setEditText(QString());
        ChkGrp->setChecked(ModVOLYRA::LitTables("PM", "Grp_Dep", 1, 1).toInt() != 0);
        // Called by hand because setChecked sends no clicked signal. Without it the range lists
        // would not follow the setting just read.
        ChkGrp_Click();
        ChkNbr->setChecked(ModVOLYRA::LitTables("PM", "Vet_Nbr", 1, 1).toInt() != 0);
        // Has to follow the two setChecked calls. It copies the state of the boxes as the
        // reference for CmdOk2_Click; taken earlier, it would make an untouched switch look
        // changed.
        retientOptions();
        montreTextes();
        if (!TableSerVetExiste(ModVOLYRA::Db)) {
            const int r = ModVOLYRA::Message(
                QStringLiteral("Re-création de la table Servet qui n'existe plus.") + CRLF +
                    QStringLiteral(
                        "Ensuite utilisez le menu fichier/importation pour importer les adresses") +
                    CRLF + QStringLiteral("Voulez-vous faire cette création"),
                ui::vbYesNo | ui::vbExclamation);
            // A refusal leaves no table to work on, so the lists are not loaded and the window
            // closes.
            if (r != ui::vbYes) {
                ModGestionErr::EcritLog(
                    QStringLiteral("Abandon Re-création de la table Servet qui n'existe plus"));
                ouvrable_ = false;
                // The zero timer puts the close off until the event loop runs, since Charge is
                // called from the constructor, before the window can be shown.
                QTimer::singleShot(0, this, [this] { close(); });
                return;
            }
            ModGestionErr::EcritLog(QStringLiteral("Création table SerVet"));
            CreeTableSerVet(ModVOLYRA::Db);
            ModGestionErr::EcritLog(QStringLiteral("Table créer et fermer"));
        }
        ouvrable_ = true;
        Charge_Combo();
        const bool pdf = ModPdfCreator::IsPdfMail();
        // The box is cleared as well as disabled, because Impression looks at its checked state
        // and not at whether it is enabled.
        ChkPdf->setEnabled(pdf);
        if (!pdf) ChkPdf->setChecked(false);
    });
}

// Gives the three lists the same items in the same order. Impression depends on this: it takes the
// end position from CmbRange[1] but reads the codes from CmbRange[0].
void Voly_Vet::Charge_Combo() {
    ModVOLYRA::Garde(Titre + QStringLiteral(".Charge_Combo"), [this] {
        const QStringList items = ListeServices(ModVOLYRA::Db);
        // clear also empties the edit text, so what stands in CmbVet is put aside and restored
        // after the refill. The range lists fall back to their first entry until CmdOk_Click sets
        // them again.
        const QString saisi = CmbVet->currentText();
        for (QComboBox* c : {static_cast<QComboBox*>(CmbVet), CmbRange[0], CmbRange[1]}) {
            c->clear();
            c->addItems(items);
        }
        CmbVet->setEditText(saisi);
    });
}

// Prepares the selection when one of the three number boxes gets the focus. The event then goes to
// the base class, which does not consume it, so the box still does its own focus handling.
bool Voly_Vet::eventFilter(QObject* objet, QEvent* e) {
    if (e->type() == QEvent::FocusIn) {
        if (objet == TxtInd) ModVOLYRA::SelectionTexteMasque(TxtInd, 4);
        if (objet == TxtTel) ModVOLYRA::SelectionTexteMasque(TxtTel, 10);
        if (objet == TxtFax) ModVOLYRA::SelectionTexteMasque(TxtFax, 10);
    }
    return QWidget::eventFilter(objet, e);
}

// The list and its commands while the record frame is open (false) or not (true).
void Voly_Vet::bascule(bool parcours) {
    // CmdFermer and CmdQuit are not in this set and stay usable. The letter texts frame needs them
    // disabled too, so it has its own longer list.
    for (QWidget* w : std::initializer_list<QWidget*>{CmdNew, CmdTexte, CmdOk, CmbVet})
        w->setEnabled(parcours);
}

// TxtDep is not touched: CmbVet_Click has just written the code into it when it calls this, and
// CmdNew_Click clears it itself.
void Voly_Vet::vide() {
    for (QLineEdit* z : {TxtNom, TxtInd, TxtTel, TxtFax}) z->clear();
    for (QLineEdit* z : TxtZon) z->clear();
}

// Opens the record whose code is the first two characters of the box, so picking an entry that
// begins with 75 and typing just 75 both look up "75". An unknown code gives a message and the
// record frame stays closed.
void Voly_Vet::CmbVet_Click() {
    ModVOLYRA::Garde(Titre + QStringLiteral(".CmbVet_Click"), [this] {
        const auto s = LitService(ModVOLYRA::Db, CmbVet->currentText().left(2));
        if (!s) {
            ModVOLYRA::Message(QStringLiteral("Ce Code département n'existe pas"));
            return;
        }
        // The enabled state of TxtDep also tells the mode: CmdValide_Click takes an enabled box
        // for a creation and a disabled one for a change.
        TxtDep->setEnabled(false);
        TxtDep->setText(s->CodeDep);
        vide();
        const std::pair<QLineEdit*, QString> zones[] = {
            {TxtZon[0], s->Adr1},
            {TxtZon[1], s->Adr2},
            {TxtZon[5], s->Adr3},
            {TxtZon[2], s->CdP},
            {TxtZon[3], s->Ville},
            {TxtZon[4], s->Pays},
            {TxtInd, ModVOLYRA::FormatTelephone(s->Ind, QStringLiteral("## ##"))},
            {TxtTel, ModVOLYRA::FormatTelephone(s->Tel, ModVOLYRA::MasqueTel)},
            {TxtFax, ModVOLYRA::FormatTelephone(s->Fax, ModVOLYRA::MasqueTel)},
            {TxtNom, s->Nom},
            {TxtZon[6], s->Mail}};
        for (const auto& [z, t] : zones) z->setText(t);
        // The reference copy is read back from the boxes, not taken from the row, so whatever the
        // display formatting changes is on both sides of the later comparison and does not pass
        // for an edit. Stocke has no box, so it is carried over from the row.
        chargee_ = lisBoites();
        chargee_->Stocke = s->Stocke;
        Frame1->setTitle(QStringLiteral("Modification"));
        Frame1->show();
        bascule(false);
        CmdValide->setEnabled(false);
    });
}

// Opens the frame for a creation. Dropping chargee_ matters: a copy of a record opened earlier
// must not serve as the reference for a new one.
void Voly_Vet::CmdNew_Click() {
    chargee_.reset();
    TxtDep->setEnabled(true);
    TxtDep->clear();
    vide();
    Frame1->setTitle(QStringLiteral("Création"));
    Frame1->show();
    bascule(false);
    CmdValide->setEnabled(false);
    TxtDep->setFocus();
}

// Builds a record from the boxes, both for the copy taken at load and for the save, which is what
// makes the two comparable. The numbers go through TelephoneStocke to turn the displayed form into
// the stored one. Stocke is not filled here.
FicheSerVet Voly_Vet::lisBoites() const {
    FicheSerVet f;
    f.CodeDep = TxtDep->text();
    f.Nom = TxtNom->text();
    f.Adr1 = TxtZon[0]->text();
    f.Adr2 = TxtZon[1]->text();
    f.Adr3 = TxtZon[5]->text();
    f.CdP = TxtZon[2]->text();
    f.Ville = TxtZon[3]->text();
    f.Pays = TxtZon[4]->text();
    f.Mail = TxtZon[6]->text();
    f.Ind = TelephoneStocke(TxtInd->text(), ModVOLYRA::MasqueTelActif, 4);
    f.Tel = TelephoneStocke(TxtTel->text(), ModVOLYRA::MasqueTelActif, 10);
    f.Fax = TelephoneStocke(TxtFax->text(), ModVOLYRA::MasqueTelActif, 10);
    return f;
}

// Saves the record and closes the frame only on success. After a failure or a refusal the frame
// stays open with the typed text, so the user can correct it and try again.
void Voly_Vet::CmdValide_Click() {
    QString refus, avis;
    const bool fait = ModVOLYRA::Garde(
        Titre + QStringLiteral(".CmdValide_Click"),
        [&] {
            const FicheSerVet f = lisBoites();
            // The last record passed is the copy as loaded, for a change only. A creation passes
            // null, as there is nothing to compare with.
            refus = EnregistreService(ModVOLYRA::Db, f, TxtDep->isEnabled(), QDate::currentDate(),
                                      TxtDep->isEnabled() || !chargee_ ? nullptr : &*chargee_, &avis);
        },
        ModVOLYRA::Reprise::Aucune);
    if (!fait) return;
    if (!refus.isEmpty()) {
        ModVOLYRA::Message(refus);
        return;
    }
    chargee_.reset();
    if (!avis.isEmpty()) ModVOLYRA::Message(avis);
    // The three lists show the table as saved, in code order.
    Charge_Combo();
    CmdAnn_Click();
}

// Serves the cancel button and is also the last step of a successful save. The boxes keep their
// text while hidden; CmbVet_Click and CmdNew_Click refill or empty them before the frame is shown
// again.
void Voly_Vet::CmdAnn_Click() {
    Frame1->hide();
    bascule(true);
    CmbVet->setFocus();
}

// ---- exchange files

void Voly_Vet::MnuFicExport_Click() {
    // Writes the XML first and reports it, then offers to mail it. Each later step can stop the
    // sending, but the XML file has already been written by then.
    ModVOLYRA::Garde(Titre + QStringLiteral(".MnuFicExport_Click"), [this] {
        ModVOLYRA::Occupation o;
        o.progression = false;
        o.sablier = true;
        ModVOLYRA::EnProgression p(this, o);
        const QString xml = MonDossierJob + QStringLiteral("ExportDSV.XML");
        const shell::Version v = shell::ProgramVersion();
        // The version is passed as text: major 3, minor 1 and revision 4 give "3.1.4".
        ExportXML(ModVOLYRA::Db, xml, QStringLiteral("%1.%2.%3").arg(v.Major).arg(v.Minor).arg(v.Revision));
        ModVOLYRA::Message(QStringLiteral("Fichier ") + xml + CRLF + QStringLiteral("pret a être envoyé"));
        // Without the mailing program the job ends here, before the question is asked.
        if (!ModFonction::FichierExiste(ModPostRunner2::PgmPostRunner)) return;
        if (ModVOLYRA::Message(QStringLiteral("Voulez vous envoyer ce fichier par mail"),
                               ui::vbYesNo | ui::vbQuestion) != ui::vbYes)
            return;
        const QString zip = MonDossierJob + QStringLiteral("ExportDSV.Zip");
        QString erreur;
        if (!ArchiveExport(xml, zip, erreur)) {
            ModGestionErr::EcritLog(erreur);
            return;
        }
        const QString support = AdresseSupport();
        ModGestionErr::EcritLog(QStringLiteral("Envoi fichier ExportDSV.XML par Mail à ") + support);
        const QString expediteur = ModVOLYRA::MailExpediteur(QString());
        if (!ModVOLYRA::ControleMail(expediteur)) {
            ModVOLYRA::Message(QStringLiteral("Le mail de l'expediteur n'est pas valide") + CRLF +
                               expediteur);
            return;
        }
        // InfoBase is an optional link. When it is not set, an empty text takes its place in the
        // command.
        const auto& info = ModVOLYRA::LiensVeterinaire().InfoBase;
        if (!CommandeExport(expediteur, support, ModVOLYRA::NomAssociation, info ? info() : QString(), zip))
            ModVOLYRA::Message(QStringLiteral("Erreur Appel PostRunner3"));
    });
}

// Imports a file chosen by the user, in the format that FormatDe finds for it: XML, CSV or
// fixed-length lines. Closing the dialog without a choice changes nothing.
void Voly_Vet::MnuFicImp_Click() {
    ui::FileRequest r;
    r.title = QStringLiteral("Ouvre Fichier Importation");
    r.filter = QStringLiteral("Fichier XML|*.XML|Fichier Texte (*.TXT)|*.TXT|Tous fichiers (*.*)|*.*");
    r.defaultExt = QStringLiteral("*.XML");
    r.initDir = MonDossierJob;
    r.flags = ui::OFN_FILEMUSTEXIST | ui::OFN_PATHMUSTEXIST;
    QString chemin;
    if (!ui::dialogs().OpenFile(r, chemin) || chemin.isEmpty()) return;
    ModVOLYRA::Garde(Titre + QStringLiteral(".MnuFicImp_Click"), [&] {
        const Format format = FormatDe(chemin);
        ModVOLYRA::Occupation o;
        o.progression = false;
        o.sablier = true;
        o.barre = Gag1;
        ModVOLYRA::EnProgression p(this, o);
        ResultatImport res;
        if (format == Format::Xml) {
            res = ImportXML(ModVOLYRA::Db, chemin);
        } else {
            Gag1->setValue(0);
            Gag1->show();
            // The callback holds p by reference, which is sound because the import calls it while
            // p is still in scope.
            const Avance avance = [&p](qint64 lus, qint64 taille) { p.Barre(lus, taille); };
            // Hides the bar when the block is left, by an exception as well as by the normal path.
            struct Cache {
                QProgressBar* g;
                ~Cache() { g->hide(); }
            } cache{Gag1};
            res = format == Format::Csv ? ImportCSV(ModVOLYRA::Db, chemin, QDate::currentDate(), avance)
                                        : ImportFixe(ModVOLYRA::Db, chemin, QDate::currentDate(), avance);
        }
        // Done before the refusal is looked at, so the lists match the table whatever the result
        // of the import.
        Charge_Combo();
        if (!res.refus.isEmpty()) {
            ModVOLYRA::Message(res.refus);
            return;
        }
        // XML reports a count of services along with any rejects. The two line formats report only
        // the rejected lines, and 197 is mentioned for the fixed-length format alone.
        if (format == Format::Xml) {
            QString t = QString::number(res.services) + QStringLiteral(" DSV mis à jour");
            if (!res.rejets.isEmpty())
                t += CRLF + QStringLiteral("Ces services ne sont pas conformes") + CRLF + res.rejets;
            ModVOLYRA::Message(t);
        } else if (res.rejets.isEmpty()) {
            ModVOLYRA::Message(QStringLiteral("Fin d'importation de ") + chemin + CRLF +
                               QStringLiteral("aucune erreur détectée"));
        } else {
            ModVOLYRA::Message(
                (format == Format::Csv
                     ? QStringLiteral("Ces lignes ne sont pas conforme")
                     : QStringLiteral("Ces lignes ne sont pas conforme à la longueur de 197")) +
                CRLF + res.rejets);
        }
    });
}

// ---- letter texts

void Voly_Vet::CmdTexte_Click() {
    // Fermer and Quitter are disabled too, unlike in bascule, so the texts frame is left through
    // its own two buttons before either can be used.
    for (QWidget* w : std::initializer_list<QWidget*>{CmdNew, CmdTexte, CmdOk, CmbVet, CmdFermer, CmdQuit})
        w->setEnabled(false);
    Frame2->show();
    Frame2->raise();
}

// Fills the two boxes and keeps what was loaded in texteHaut_ and texteBas_, the references that
// CmdTxtOK_Click passes along with the typed texts.
void Voly_Vet::montreTextes() {
    texteHaut_ = ModVOLYRA::MontreTexte(TxtHaut, QStringLiteral("SV"), QStringLiteral("DEBUT"));
    texteBas_ = ModVOLYRA::MontreTexte(TxtBas, QStringLiteral("SV"), QStringLiteral("FIN"));
}

void Voly_Vet::CmdTxtOK_Click() {
    ModVOLYRA::Garde(Titre + QStringLiteral(".CmdTxtOK_Click"), [this] {
        // Only the texts typed here, over those loaded: another station's text is kept, and told
        // when this one was typed too.
        const QString avis = ModVOLYRA::AvisEcarts(ModVOLYRA::EcritTextesDepuis(
            QStringLiteral("Texte Lettre"), {{texteHaut_, QStringLiteral("SV"), QStringLiteral("DEBUT"),
                                              QStringLiteral("Texte Haut"), TxtHaut->toPlainText()},
                                             {texteBas_, QStringLiteral("SV"), QStringLiteral("FIN"),
                                              QStringLiteral("Texte Bas"), TxtBas->toPlainText()}}));
        // The boxes show what is stored now, so the next OK is compared with it.
        montreTextes();
        if (!avis.isEmpty()) ModVOLYRA::Message(avis);
    });
    // Outside the guard, so the frame closes and the commands come back even when the save did not
    // go through.
    CmdTxtAnn_Click();
}

void Voly_Vet::CmdTxtAnn_Click() {
    for (QWidget* w : std::initializer_list<QWidget*>{CmdNew, CmdTexte, CmdOk, CmbVet, CmdFermer, CmdQuit})
        w->setEnabled(true);
    Frame2->hide();
}

// ---- letters

void Voly_Vet::CmdOk_Click() {
    // Opens the print frame with a fresh list of the participants' countries. The list is rebuilt
    // at each opening, so ticks made by hand earlier are replaced by those of CocheParDefaut.
    ModVOLYRA::Garde(Titre + QStringLiteral(".CmdOk_Click"), [this] {
        LstvPays->clear();
        for (const PaysParticipants& p : PaysDesParticipants(ModVOLYRA::Db)) {
            auto* item = new QTreeWidgetItem(LstvPays, {p.pays.toString(), QString::number(p.nombre)});
            item->setData(0, Qt::UserRole, p.pays);
            item->setCheckState(0, CocheParDefaut(p.pays) ? Qt::Checked : Qt::Unchecked);
        }
        Frame3->show();
        Frame3->raise();
        bascule(false);
        // Proposes the whole range, from the first department to the last. With empty lists there
        // is no entry to select.
        if (CmbRange[0]->count() > 0) {
            CmbRange[0]->setCurrentIndex(0);
            CmbRange[1]->setCurrentIndex(CmbRange[1]->count() - 1);
        }
    });
}

// The range applies only to letters grouped by department, so its lists and labels are shown only
// then. Called while Frame3 is hidden, it sets what will appear when the frame opens.
void Voly_Vet::ChkGrp_Click() {
    const bool g = ChkGrp->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{CmbRange[0], CmbRange[1], Label10, Label11})
        w->setVisible(g);
}

void Voly_Vet::ChkPdf_Click() {
    // Only ticking needs the PDF setup. If that fails the box is unticked again, and as setChecked
    // sends no clicked signal this does not come back here.
    if (!ChkPdf->isChecked()) return;
    if (!ModPdfCreator::PreparePdf(QStringLiteral("LDSV"))) {
        ModVOLYRA::Message(QStringLiteral("Parametrage impossible de PdfCreator") + CRLF +
                           QStringLiteral("Version ") + ModPdfCreator::VersionPdfCreator);
        ChkPdf->setChecked(false);
    }
}

// Gives the state of one switch in the shape of a stored row: a label and 1 or 0. Any name other
// than Grp_Dep is answered from ChkNbr, so a third option would need its own branch.
ModVOLYRA::ValeursTables Voly_Vet::formeOption(const QString& arg) const {
    return arg == QLatin1String("Grp_Dep")
               ? ModVOLYRA::ValeursTables{QStringLiteral("Regrouper par département"),
                                          ChkGrp->isChecked() ? 1 : 0, false}
               : ModVOLYRA::ValeursTables{ChkNbr->text(), ChkNbr->isChecked() ? 1 : 0, false};
}

// For each option keeps a pair: the row as stored and the value shown by the form. CmdOk2_Click
// needs both, the first to see what another station did and the second to see what was changed
// here.
void Voly_Vet::retientOptions() {
    for (auto& [arg, charge] : options_)
        charge = {ModVOLYRA::LitValeursTables(QStringLiteral("PM"), arg), formeOption(arg)};
}

void Voly_Vet::CmdOk2_Click() {
    ModVOLYRA::Garde(Titre + QStringLiteral(".CmdOk2_Click"), [this] {
        // Only a switch changed since the load, over the row as loaded: another station's choice
        // is kept, and told when this one changed it too.
        QStringList ecarts;
        for (const auto& [arg, charge] : options_) {
            const ModVOLYRA::ValeursTables v = formeOption(arg);
            ecarts << ModVOLYRA::LignesEcarts(
                QStringLiteral("Service Vétérinaire"),
                ModVOLYRA::EcritTablesDepuis(charge.first, QStringLiteral("PM"), arg, v.Txt.toString(),
                                             v.Nbr.toDouble(), false, &charge.second),
                {{QStringLiteral("Nbr"), arg == QLatin1String("Grp_Dep") ? ChkGrp->text() : ChkNbr->text()}});
        }
        // The references are taken again after the writes, so the next click is compared with what
        // is stored now.
        retientOptions();
        if (!ecarts.isEmpty()) ModVOLYRA::Message(ModVOLYRA::AvisEcarts(ecarts));
    });
    // During a run this same button reads Annuler, and the click arrives through processEvents. It
    // must only raise the flag and return; going on to Impression would start a second run inside
    // the first.
    if (enCours_) {
        AnnuleTraitement = true;
        return;
    }
    Impression();
}

void Voly_Vet::CmdImpCancel_Click() {
    Frame3->hide();
    bascule(true);
}

// Checks the choices, sets up the layout, then prints one letter per department or one per ticked
// country. The checks and the printer dialog come before any state is changed, so leaving there
// needs no clean-up.
void Voly_Vet::Impression() {
    const bool groupe = ChkGrp->isChecked();
    // Positions in the lists, not department numbers: debut = 3 and fin = 5 print three
    // departments. They are read once, so the range stays fixed for the whole run.
    const int debut = CmbRange[0]->currentIndex(), fin = CmbRange[1]->currentIndex();
    if (groupe && debut > fin) {
        ModVOLYRA::Message(QStringLiteral("DU plus grand que AU"));
        return;
    }
    QStringList coches;
    for (int i = 0; i < LstvPays->topLevelItemCount(); ++i)
        if (LstvPays->topLevelItem(i)->checkState(0) == Qt::Checked)
            coches << LstvPays->topLevelItem(i)->text(0);
    if (groupe && coches.isEmpty()) {
        ModVOLYRA::Message(QStringLiteral("Choisir au moins 1 pays"));
        return;
    }
    const bool pdf = ChkPdf->isChecked();
    // The letters are portrait: the printer dialog offers it.
    print::printer().SetOrientation(print::OrientationPortrait);
    // A PDF run skips the printer dialog. On paper, a dialog that is not accepted ends the run
    // here.
    if (!pdf && !ModVOLYRA::LancePrint(false)) return;
    // Only the PDF letters of this run go to the mail queue.
    NbrLettres = 0;
    enCours_ = true;
    AnnuleTraitement = false;
    CmdOk2->setText(QStringLiteral("Annuler"));
    Gag1->setValue(0);
    Gag1->show();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Undoes the run's state on every way out. Override cursors are stacked in Qt, so each set
    // needs its restore or the wait cursor would stay. enCours_ remains true until the function
    // returns.
    struct Fin {
        Voly_Vet* w;
        ~Fin() {
            QApplication::restoreOverrideCursor();
            w->Gag1->hide();
            w->CmdOk2->setText(QStringLiteral("&OK"));
            w->enCours_ = false;
        }
    } fin_{this};
    MiseEnPage m;
    m.association = ModVOLYRA::NomAssociation;
    m.entete = ModVOLYRA::LitTables("LT", "TEXTE", 0, QString()).toString();
    // The boxes give lines ended by a single line feed, while the letter is handed CR LF pairs.
    m.haut = TxtHaut->toPlainText().replace(QLatin1Char('\n'), CRLF);
    m.bas = TxtBas->toPlainText().replace(QLatin1Char('\n'), CRLF);
    m.police = ModVOLYRA::NomPolice;
    m.margeGauche = ModVOLYRA::MargeGauche;
    m.numeros = ModVOLYRA::GestionNEleveur;
    // A function, not a value: the box is read each time the layout asks, whereas the date below
    // is fixed at the start.
    m.nombre = [this] { return ChkNbr->isChecked(); };
    m.jour = QDate::currentDate();
    // Returns true to stop the letter. processEvents lets a click on Annuler raise the flag, then
    // the user confirms, with No as the default. Yes leaves the flag up, which also ends the loops
    // below; No lowers it and printing goes on.
    const auto avance = [this](int n, int total) {
        Gag1->setValue(ModVOLYRA::Pourcentage(n, total));
        QApplication::processEvents();
        if (!AnnuleTraitement) return false;
        if (ModVOLYRA::Message(QStringLiteral("Voulez vous vraiment Annuler"),
                               ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2,
                               QStringLiteral("Impression Lettre")) == ui::vbYes)
            return true;
        AnnuleTraitement = false;
        return false;
    };
    // Prepares and prints one letter under its own guard. A letter without lines is neither
    // printed nor counted, so NbrLettres does not rise for departments or countries with nobody to
    // write to.
    const auto imprime = [&](const char* procedure, const std::function<Lettre()>& prepare) {
        ModVOLYRA::Garde(Titre + QString::fromLatin1(procedure), [&] {
            Lettre l = prepare();
            if (l.lignes.empty()) return;
            ImprimeLettre(l, m, avance);
            if (pdf) ++NbrLettres;
        });
    };
    // A PDF run writes to the mail folder and gives the printer back when it ends, however it ends.
    std::optional<ModPdfCreator::ExecutionPdf> execution;
    if (pdf) execution.emplace(QStringLiteral("LDSV"));
    ModVOLYRA::Garde(Titre + QStringLiteral(".Impression"), [&] {
        m.categories = NomsCategories(ModVOLYRA::Db);
        if (groupe) {
            for (int i = debut; i <= fin && !AnnuleTraitement; ++i) {
                // The first two characters of the entry are the code, as in CmbVet_Click.
                const QString code = CmbRange[0]->itemText(i).left(2);
                Gag1->setValue(0);
                imprime(".Impression3", [&] {
                    // The ticked countries narrow the selection within each department. The
                    // address is looked up only when there are lines to print.
                    Lettre l{code, {}, SelectionDepartement(ModVOLYRA::Db, code, coches)};
                    if (!l.lignes.empty()) l.adresse = AdresseDepartement(ModVOLYRA::Db, code);
                    return l;
                });
                // Takes pending clicks even when the letter was empty and avance was not called. A
                // flag raised here ends the loop at its next test.
                QApplication::processEvents();
            }
        } else {
            // Without grouping there is one letter per ticked country, the range is ignored and
            // the letter's name starts with 00_ in place of a department code.
            for (const QString& pays : coches) {
                if (AnnuleTraitement) break;
                imprime(".Impression3", [&] {
                    Lettre l{QStringLiteral("00_") + pays, {}, SelectionPays(ModVOLYRA::Db, pays)};
                    if (!l.lignes.empty()) l.adresse = AdressePays(ModVOLYRA::Db, pays);
                    return l;
                });
                QApplication::processEvents();
            }
        }
    });
    // Ends the PDF run before the mail step below, rather than at the end of the function, so the
    // printer is given back by the time the documents are sent.
    execution.reset();
    Frame3->hide();
    bascule(true);
    if (pdf && NbrLettres > 0) {
        // EnvoiDocuments is an optional link. When it is not set, the user is told in which folder
        // the letters are.
        const auto& envoi = ModVOLYRA::LiensVeterinaire().EnvoiDocuments;
        if (envoi)
            envoi(this, QStringLiteral("LDSV"));
        else
            ModVOLYRA::Message(
                QStringLiteral(
                    "L'envoi des documents par mail n'est pas disponible : les lettres sont dans ") +
                ModPdfCreator::DossierPdfMail());
        NbrLettres = 0;
    }
}

// Keeps the print frame centred and the two bottom buttons at their distance from the right and
// bottom edges. A minimised window is skipped, as its size says nothing useful for the layout.
void Voly_Vet::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (isMinimized()) return;
    const int l = ui::Twips(width()), h = ui::Twips(height());
    // Centred, but kept left of "&Fermer", which it would overlap on a window of the designed width.
    ui::Forme::Deplace(Frame3, std::max(0, std::min((l - 4575) / 2, l - 3735 - 4575 - 120)), (h - 5415) / 2,
                       4575, 5415);
    ui::Forme::Deplace(CmdFermer, l - 3735, h - 1770, 1575, 735);
    ui::Forme::Deplace(CmdQuit, l - 1935, h - 1770, 1575, 735);
}

namespace VolyraVeterinary {

// Registers the window under its name with a function that builds it, so nothing is created until
// that function is called. Each call returns a new window without a parent.
void EnregistreFenetres(const ModVOLYRA::Enregistreur& enregistre) {
    enregistre(QStringLiteral("Voly_Vet"), [] { return new Voly_Vet; });
}

} // namespace VolyraVeterinary
