/*
 * Runs the window where a label model is chosen, its fields are arranged in a designer, and labels
 * or cheques go to a list or to the printer. The constructor builds the controls, then Charge()
 * does the full set-up on its first call and only rereads the lists on later ones. Type steers the
 * rest: "1" prints through Print_Cage, "2", "3" and "5" through Print_Adresse1, "4" through
 * Print_Caisse1 and "6" through Liste_Cheque. CodeEti, ModeleCourant, ValeurChamp and the
 * designer's fields are shared by these paths, so a model must be current before a run starts.
 * chargee_ and nomsCharges_ keep what was last read from storage, as the base of the next save.
 */
#include "app/labels/voly_eti.h"

#include "app/labels/cages.h"
#include "app/labels/concepteur.h"
#include "app/labels/frmasstetiq.h"
#include "app/labels/liste_etiq.h"
#include "app/labels/planche.h"
#include "core/app/etat.h"
#include "core/app/fin.h"
#include "core/app/geometrie.h"
#include "core/app/impression.h"
#include "core/app/monnaie.h"
#include "core/app/progression.h"
#include "core/app/saisie.h"
#include "core/app/sanserreur.h"
#include "core/app/tables.h"
#include "core/common/apiini.h"
#include "core/common/globals.h"
#include "platform/print/printer.h"
#include "platform/ui/barreetat.h"
#include "platform/ui/controles.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/forme.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <cmath>

namespace Voly_Eti {

namespace {

// Used both as the window's name for ui::Forme and as the prefix of the titles given to Garde.
const QString Nom = QStringLiteral("Voly_Eti");
// Design sizes are in twips, like the other coordinates given to the ui helpers; ui::Pixels
// converts them where a Qt call wants pixels, as in resizeEvent.
constexpr int HautOptions = 2295; // FrameOrientation
constexpr int HautCadre = 615;    // the option frames of one row of buttons
constexpr int LargeCadre = 2415;

// With the default rounding mode 62.5 gives 62 and 63.5 gives 64. The designer's Dimensionne is
// given these whole millimetres, not the stored fractions.
int MmEntiers(double mm) {
    return static_cast<int>(std::nearbyint(mm)); // halves to even
}

// "Tous", "Oui", "Non" across a frame.
template <size_t N>
void Options(QGroupBox* cadre, std::array<QRadioButton*, N>& options, const QString& nom,
             const std::array<const char*, N>& legendes, const std::array<int, N>& largeurs) {
    // Each button starts 60 after the end of the one before: with three widths of 705 they stand
    // at 120, 885 and 1650, and the last ends at 2355, within the 2415 of LargeCadre.
    int g = 120;
    for (size_t i = 0; i < N; ++i) {
        options[i] =
            ui::Option(cadre, nom + QString::number(i), QString::fromUtf8(legendes[i]), g, 240, largeurs[i]);
        g += largeurs[i] + 60;
    }
    // One option is checked from the start, so choix() has an answer before the user clicks
    // anything.
    options[0]->setChecked(true);
}

// The order of the captions fixes the indexes 0, 1 and 2 that choix() returns, that are cast to
// Choix and that are stored for the tags. Reordering them would change the meaning of stored
// values.
void TousOuiNon(QGroupBox* cadre, std::array<QRadioButton*, 3>& options, const QString& nom) {
    Options<3>(cadre, options, nom, {"Tous", "Oui", "Non"}, {705, 705, 705});
}

// An index outside 0 to 2 leaves the present choice as it is. The negative case must be tested
// before the cast to size_t, which would turn it into a huge index.
void Choisit(const std::array<QRadioButton*, 3>& options, int index) {
    if (index >= 0 && index < 3) options[static_cast<size_t>(index)]->setChecked(true);
}

// Any answer other than Yes counts as a refusal.
bool Accepte(const QString& texte, const QString& titre) {
    return ModVOLYRA::Message(texte, ui::vbYesNo | ui::vbQuestion, titre) == ui::vbYes;
}

} // namespace

// The controls must exist before Charge(), since the set-up steps fill, move and hide them.
Fenetre::Fenetre(QWidget* parent) : QWidget(parent) {
    dessine();
    Charge();
}

Fenetre::~Fenetre() = default;

// Creates the controls once and connects them. The frames that depend on the label kind are hidden
// at the end; Form_Load shows the ones the kind needs.
void Fenetre::dessine() {
    ui::Forme f(this);
    f.Fenetre(Nom, QStringLiteral("Etiquette"), 13800, 8995);

    Menus = new QMenuBar(this);
    ui::Forme::Nomme(Menus, "Menus");
    MnuEti = Menus->addMenu(QStringLiteral("Etiquette"));
    ui::Forme::Nomme(MnuEti, "MnuEti");
    MnuEtiLancer =
        MnuEti->addAction(QStringLiteral("Lancer &Impression"), this, [this] { MnuEtiLancer_Click(); });
    MnuEtiLancer->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    MnuEtiSave =
        MnuEti->addAction(QStringLiteral("&Sauvegarder Parametres"), this, [this] { MnuEtiSave_Click(); });
    MnuEtiSave->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    MnuModele = Menus->addMenu(QStringLiteral("Modèles"));
    ui::Forme::Nomme(MnuModele, "MnuModele");
    MnuEtiNew =
        MnuModele->addAction(QStringLiteral("Création nouveau modèle"), this, [this] { MnuEtiNew_Click(); });
    MnuEtiNew->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    MnuEtiChg =
        MnuModele->addAction(QStringLiteral("Modification modèle"), this, [this] { MnuEtiChg_Click(); });
    MnuEtiChg->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    MnuModDelete =
        MnuModele->addAction(QStringLiteral("Suppression Modèle"), this, [this] { MnuModDelete_Click(); });
    // Window scope ties the keys to the window that holds these actions, so another window of the
    // program can use the same combinations.
    for (QAction* a : {MnuEtiLancer, MnuEtiSave, MnuEtiNew, MnuEtiChg, MnuModDelete})
        a->setShortcutContext(Qt::WindowShortcut);
    ui::Forme::Nomme(MnuEtiLancer, "MnuEtiLancer");
    ui::Forme::Nomme(MnuEtiSave, "MnuEtiSave");
    ui::Forme::Nomme(MnuEtiNew, "MnuEtiNew");
    ui::Forme::Nomme(MnuEtiChg, "MnuEtiChg");
    ui::Forme::Nomme(MnuModDelete, "MnuModDelete");

    Client = new QWidget(this);
    ui::Forme::Nomme(Client, "Client");
    ui::Forme c(Client);
    CmbType = c.Ajoute<ui::ListeSaisie>("CmbType", 120, 120, 4935, 315);
    // The code is the typed text's first six characters: a code typed is not completed into the
    // entry of a longer one, so a new model can be named by a code that starts another's.
    CmbType->setCompleter(nullptr);
    CmbType->Choix = [this] { CmbType_Click(); };
    CmbType->EntreeChoisit = true;
    CmdPrint = ui::Bouton(Client, "CmdPrint", QStringLiteral("Imprimer"), 5160, 90, 1215, 375);
    CmdSave = ui::Bouton(Client, "CmdSave", QStringLiteral("Sauvegarder Parametres"), 6480, 90, 2295, 375);
    // The two buttons reach the same handlers as the menu entries, and MnuEtiLancer_Click checks
    // for itself that a model is current.
    connect(CmdPrint, &QPushButton::clicked, this, [this] { MnuEtiLancer_Click(); });
    connect(CmdSave, &QPushButton::clicked, this, [this] { MnuEtiSave_Click(); });

    Stb = new ui::BarreEtat(this);
    ui::Forme::Nomme(Stb, "Stb");
    Stb->AjoutePanneau("Panel1");
    Stb->EnBas();

    Designer = new Concepteur(Client, Stb);
    // A field ticked is to print: the user is told at once when it cannot print whole.
    connect(Designer, &Concepteur::Coche, this, [this] { signaleCoupes(); });
    // The designer supplies both the field list and the preview, and the window places them: the
    // list below, the preview in Calcul_Taille, once the label's size is known.
    Frame2 = Designer->ListeChamps();
    Pic = Designer->Apercu();
    ui::Forme::Nomme(Frame2, "Frame2");
    ui::Forme::Nomme(Pic, "Pic");
    Frame2->move(ui::Pixels(120), ui::Pixels(600));

    FrameOrientation = ui::Cadre(Client, "FrameOrientation", QString(), 0, 5600, 13680, HautOptions);
    ui::Forme o(FrameOrientation);
    // The index is the orientation value handed to SetOrientation, so it runs from 1 to 2 and slot
    // 0 of the array gets no button.
    for (int i = 1; i <= 2; ++i) {
        OptOrientation[static_cast<size_t>(i)] = ui::Option(
            FrameOrientation, QStringLiteral("OptOrientation%1").arg(i),
            i == 1 ? QStringLiteral("Portrait") : QStringLiteral("Paysage"), 120 + (i - 1) * 1200, 240, 1095);
        // clicked, not toggled: when Form_Activate checks the button that matches the printer, the
        // orientation is not sent back to the printer.
        connect(OptOrientation[static_cast<size_t>(i)], &QRadioButton::clicked, this,
                [this, i] { OptOrientation_Click(i); });
    }
    LblOrientation = ui::Etiquette(FrameOrientation, QString(), 2520, 270, 3255, 255, "LblOrientation");

    const auto cadre = [&](QAnyStringView nom, const QString& legende, int g, int h) {
        return ui::Cadre(FrameOrientation, nom, legende, g, h, LargeCadre, HautCadre);
    };
    FrameEleAch = cadre("FrameEleAch", QStringLiteral("Eleveur/Acheteur"), 600, 840);
    TousOuiNon(FrameEleAch, OptEleAch, QStringLiteral("OptEleAch"));
    // Drawn at the same place as FrameEleAch. Form_Load moves that frame to the kind's own
    // gaucheEleAch before showing it.
    Frame5 = cadre("Frame5", QString(), 600, 840);
    Options<2>(Frame5, OptAch, QStringLiteral("OptAch"), {"Tous", "Achat = Oui"}, {705, 1395});
    Frame4 = cadre("Frame4", QStringLiteral("Participant"), 3120, 840);
    TousOuiNon(Frame4, OptPrt, QStringLiteral("OptPrt"));
    Frame6 = cadre("Frame6", QStringLiteral("Membre"), 600, 1560);
    TousOuiNon(Frame6, OptMbr, QStringLiteral("OptMbr"));
    FrameTag1 = cadre("FrameTag1", QStringLiteral("Tag1"), 3120, 1560);
    TousOuiNon(FrameTag1, OptTag1, QStringLiteral("OptTag1"));
    FrameTag2 = cadre("FrameTag2", QStringLiteral("Tag2"), 5640, 1560);
    TousOuiNon(FrameTag2, OptTag2, QStringLiteral("OptTag2"));
    // Connected after TousOuiNon has checked "Tous", so building the window does not write 0 over
    // the stored tag choices.
    for (int i = 0; i < 3; ++i) {
        // A change of choice emits toggled twice, from the button released and from the one
        // checked; the test on coche keeps the write to the new index. Choisit in Form_Load can
        // also lead here, and then writes back the index just read.
        connect(OptTag1[static_cast<size_t>(i)], &QRadioButton::toggled, this, [i](bool coche) {
            if (coche)
                APIINI::WriteINIString(SectionIni, QStringLiteral("PrintTag1"), QString::number(i),
                                       FichierIni);
        });
        connect(OptTag2[static_cast<size_t>(i)], &QRadioButton::toggled, this, [i](bool coche) {
            if (coche)
                APIINI::WriteINIString(SectionIni, QStringLiteral("PrintTag2"), QString::number(i),
                                       FichierIni);
        });
    }
    FrameTrieEle = cadre("FrameTrieEle", QString(), 5640, 840);
    ChkTrieCdP =
        ui::Case(FrameTrieEle, "ChkTrieCdP", QStringLiteral("Trier par Code Postal"), 120, 240, 2175, 255);

    FrameNumero = ui::Cadre(FrameOrientation, "FrameNumero", QString(), 5880, 600, 6000, 1575);
    ui::Etiquette(FrameNumero, QStringLiteral("Cage : "), 120, 300, 615, 255, "Label1");
    ui::Etiquette(FrameNumero, QStringLiteral("à : "), 1830, 300, 375, 255, "Label2");
    for (int i = 0; i < 2; ++i) {
        QLineEdit* z =
            ui::Zone(FrameNumero, QStringLiteral("TxtNumero%1").arg(i), i == 0 ? 735 : 2205, 240, 975, 315);
        ui::FiltreTouches(z, [](int& k) { return ModVOLYRA::FiltreChiffre(k); });
        TxtNumero[static_cast<size_t>(i)] = z;
    }
    CmbEle = ui::Forme(FrameNumero).Ajoute<QComboBox>("CmbEle", 3300, 240, 2580, 315);
    ChkJuge = ui::Case(FrameNumero, "ChkJuge", QStringLiteral("Trier par Juge"), 120, 720, 1815, 255);
    ChkVente = ui::Case(FrameNumero, "ChkVente", QStringLiteral("Ventes"), 2040, 720, 1095, 255);
    // Lets eventFilter() see the mouse enter and leave this box, to show its help in the status
    // bar.
    ChkVente->installEventFilter(this);
    Chk2Ligne = ui::Case(FrameNumero, "Chk2Ligne", QStringLiteral("Autant de ligne que de nom"), 3300, 720,
                         2580, 255);
    ChkRace2 = ui::Case(FrameNumero, "ChkRace2", QStringLiteral("Nom 2"), 120, 1140, 1095, 255);
    ChkRace3 = ui::Case(FrameNumero, "ChkRace3", QStringLiteral("Nom 3"), 1320, 1140, 1095, 255);
    ChkRace4 = ui::Case(FrameNumero, "ChkRace4", QStringLiteral("Nom 4"), 2520, 1140, 1095, 255);
    // clicked, not toggled: the setChecked calls in montreNoms do not lead here, which matters
    // during the load, when the example values are not filled yet.
    for (QCheckBox* b : {Chk2Ligne, ChkRace2, ChkRace3, ChkRace4})
        connect(b, &QCheckBox::clicked, this, [this] { nomsChanges(); });

    CmdFermer = ui::Bouton(FrameOrientation, "CmdFermer", QStringLiteral("&Fermer"), 12110, 840, 1215, 375);
    CmdQuit = ui::Bouton(FrameOrientation, "CmdQuit", QStringLiteral("&Quitter"), 12110, 1320, 1215, 375);
    connect(CmdFermer, &QPushButton::clicked, this, [this] { close(); });
    // close() comes first so that closeEvent can offer to save the layout and write the settings
    // before the program ends.
    connect(CmdQuit, &QPushButton::clicked, this, [this] {
        close();
        ModVOLYRA::FinProgramme();
    });
    for (QGroupBox* g : {Frame5, FrameEleAch, FrameTag1, FrameTag2, FrameTrieEle, FrameNumero}) g->hide();
}

// With nothing checked the result is 0, the same as "Tous".
int Fenetre::choix(const std::array<QRadioButton*, 3>& options) {
    for (size_t i = 0; i < options.size(); ++i)
        if (options[i]->isChecked()) return static_cast<int>(i);
    return 0;
}

// The values are positional and must follow the order in which OptionsNoms declares its fields.
OptionsNoms Fenetre::Noms() const {
    return {Chk2Ligne->isChecked(), ChkRace2->isChecked(), ChkRace3->isChecked(), ChkRace4->isChecked()};
}

// A snapshot of the controls, taken when a run starts and copied into its gathering routine. The
// casts rely on Choix numbering its values in the order of the buttons.
OptionsAdresses Fenetre::OptionsAdresse() const {
    OptionsAdresses o;
    o.type = Type;
    o.eleAch = static_cast<Choix>(choix(OptEleAch));
    o.mbr = static_cast<Choix>(choix(OptMbr));
    o.prt = static_cast<Choix>(choix(OptPrt));
    o.tag1 = static_cast<Choix>(choix(OptTag1));
    o.tag2 = static_cast<Choix>(choix(OptTag2));
    o.achat = OptAch[1]->isChecked();
    o.trieCdP = ChkTrieCdP->isChecked();
    return o;
}

// Form_Load runs on the first call only; later calls reread the lists and leave the choices, the
// layout and the kind alone.
void Fenetre::Charge() {
    if (!charge_) {
        // Set before the load, so a set-up stopped by Abort is not started again by the next call.
        charge_ = true;
        Form_Load();
        return;
    }
    ModVOLYRA::Garde(Nom + QStringLiteral(".Charge"), [this] { listes(); });
}

// The entry shown in the model box, and its item current when it is listed, so that the arrow
// keys go on from the model shown.
void Fenetre::montreEntree(const QString& entree) {
    // An entry that is not listed gives -1, which leaves no current item and empties the edit
    // text. The text must therefore be set after the index.
    CmbType->setCurrentIndex(CmbType->findText(entree));
    CmbType->setEditText(entree);
}

// The model and breeder lists, read again at each opening; the current choices stay.
void Fenetre::listes() {
    if (Type != QLatin1String("6")) {
        // Kept before clear(), which empties the edit text, and before addItems, which makes the
        // first item current in an empty box.
        const QString texte = CmbType->currentText();
        CmbType->clear();
        CmbType->addItems(ListeModeles(ModVOLYRA::Db));
        montreEntree(texte);
    }
    if (Type == QLatin1String("1")) {
        // The breeder is remembered by code, not by position, so the choice survives entries being
        // added or removed before it.
        const QVariant choisi = CmbEle->currentData();
        CmbEle->clear();
        // "Aucun" must stay at index 0: Print_Cage takes an index above 0 as a chosen breeder.
        CmbEle->addItem(QStringLiteral("Aucun"), 0);
        for (const EleveurListe& e : EleveursParticipants(ModVOLYRA::Db)) CmbEle->addItem(e.nom, e.code);
        // On the first fill there is no earlier choice and no entry is selected. A breeder who has
        // left the list also gives -1, which Print_Cage treats like "Aucun".
        CmbEle->setCurrentIndex(choisi.isValid() ? CmbEle->findData(choisi) : -1);
    }
}

// Runs the set-up as a list of steps whose order matters: the model comes before its titles and
// layout, the name options before the example values made from them, and ValeurChamp before
// Charge_Champs hands it to the designer.
void Fenetre::Form_Load() {
    using ModVOLYRA::Garde;
    const QString titre = Nom + QStringLiteral("Form_Load");
    // Read here and kept: the later refreshes made by Charge() use this copy, so an open window
    // does not change kind when the global does.
    Type = ModVOLYRA::TypeEtiquette;
    // Empty for a kind without settings. The steps that use it then return at once, which leaves
    // the frames hidden by the earlier step out of sight.
    const std::optional<ReglageType> r = ReglageDuType(Type);
    // Each step on its own: Retry runs it again, Ignore goes on with the next, Abort stops the load.
    const std::vector<std::function<void()>> etapes = {
        [this] { ModVOLYRA::RestaureFenetre(this, QStringLiteral("ETI"), 1560, 900, 13800, 8995); },
        [this] {
            // The cheque kind works on one model of its own, so the model box and the entries that
            // create or delete models are hidden for it.
            const bool cheque = Type == QLatin1String("6");
            CmbType->setVisible(!cheque);
            MnuEtiNew->setVisible(!cheque);
            MnuModDelete->setVisible(!cheque);
            // The cheque form is made before it is looked for, so the first opening finds it.
            if (cheque) AssureModeleCheque(ModVOLYRA::Db);
            listes();
        },
        [this] {
            // Must run after the previous step, which makes the cheque model when it does not
            // exist yet and fills the box that montreEntree searches.
            CodeEti = ModeleDuType(Type);
            ModeleCourant = LitModele(ModVOLYRA::Db, CodeEti);
            if (ModeleCourant) {
                montreEntree(EntreeModele(ModeleCourant->Code, ModeleCourant->Nom));
                LargeurEtiq = MmEntiers(ModeleCourant->Largeur);
                HauteurEtiq = MmEntiers(ModeleCourant->Hauteur);
                Calcul_Taille();
            } else {
                Stb->SetTexte(1, QStringLiteral("Etiquette non Trouvé"));
                ui::Beep();
                // With an empty CodeEti a save keeps the name options and writes no layout. The
                // menu, preview and field list closed below are opened again by rendCourant() once
                // a model is chosen.
                CodeEti.clear();
                CmbType->setEditText(QString());
                MnuEti->setEnabled(false);
                Pic->hide();
                Frame2->setEnabled(false);
            }
            // The entry CmbType_Click puts back when the user types an unknown code and does not
            // create a model for it.
            precedent_ = CmbType->currentText();
        },
        [this] { InitialiseTitres(ModVOLYRA::Db, Type, CodeEti); },
        [this] {
            // The titles come from table "PM" when it has an entry for the tag; otherwise the
            // frames keep "Tag1" and "Tag2".
            for (auto [cadre, arg] : {std::pair{FrameTag1, "Tag1"}, std::pair{FrameTag2, "Tag2"}})
                if (ModVOLYRA::ChercheTables(QStringLiteral("PM"), QString::fromLatin1(arg)))
                    cadre->setTitle(
                        ModVOLYRA::LitTables(QStringLiteral("PM"), QString::fromLatin1(arg), 0, QString())
                            .toString());
        },
        [this] {
            // Starts from nothing shown, so the step that applies the kind's settings has only to
            // show what it needs.
            for (QGroupBox* g : {FrameTag1, FrameTag2, FrameNumero, Frame4, Frame5, Frame6, FrameEleAch})
                g->hide();
            ui::Forme::Deplace(FrameEleAch, ui::Twips(FrameEleAch->x()), 840, LargeCadre, HautCadre);
            // The first cage run of this window then starts a fresh list instead of adding to one.
            NouvelleListe = true;
            Stb->SetTexte(1, QString());
        },
        [this] { montreNoms(); },
        [this, r] {
            if (!r) return;
            setWindowTitle(r->legende);
            FrameNumero->setVisible(r->numero);
            FrameTrieEle->setVisible(r->trieEle);
            if (r->eleAch) {
                FrameEleAch->setTitle(r->legendeEleAch);
                ui::Forme::Deplace(FrameEleAch, r->gaucheEleAch, 840, LargeCadre, HautCadre);
                FrameEleAch->show();
            }
            Frame4->setVisible(r->participant);
            Frame6->setVisible(r->membre);
            Frame5->setVisible(r->achat);
            FrameTag1->setVisible(r->tags);
            FrameTag2->setVisible(r->tags);
            // The range proposed goes from 0 to the last cage, so a run launched without touching
            // the fields covers all the numbers up to it.
            if (r->numero) {
                TxtNumero[0]->setText(QStringLiteral("0"));
                TxtNumero[1]->setText(QString::number(DerniereCage()));
            }
        },
        [this, r] {
            // Kinds that do not use the stored options keep the "Tous" checked when the frames
            // were built.
            if (!r || !r->optionsIni) return;
            // closeEvent sets PrintMbr and PrintPrt back to 0, whereas the tags keep the index
            // written by their toggled handlers, so a tag choice comes back at the next opening.
            Choisit(OptMbr,
                    IndexOption(APIINI::GetINIString(QStringLiteral("PrintMbr"), QStringLiteral("0"))));
            Choisit(OptPrt,
                    IndexOption(APIINI::GetINIString(QStringLiteral("PrintPrt"), QStringLiteral("0"))));
            Choisit(OptTag1,
                    IndexOption(APIINI::GetINIString(QStringLiteral("PrintTag1"), QStringLiteral("0"))));
            Choisit(OptTag2,
                    IndexOption(APIINI::GetINIString(QStringLiteral("PrintTag2"), QStringLiteral("0"))));
        },
        [this] { ValeurChamp = ValeursExemple(Type, Noms()); },
        [this] {
            LRPage = print::printer().Width() / 568;
            HTPage = print::printer().Height() / 568;
        },
        [this] { Charge_Champs(); },
        [this] {
            ui::Forme::Deplace(FrameNumero, 5880, ui::Twips(FrameNumero->y()),
                               ui::Twips(FrameNumero->width()), ui::Twips(FrameNumero->height()));
        },
        // The window opens with its focus on "Imprimer", not in the model box: the first click
        // that took the focus out of that editable box lost its release, and the tick clicked
        // ("A Vendre") stayed pressed and unticked.
        [this] { CmdPrint->setFocus(Qt::OtherFocusReason); },
    };
    for (const auto& etape : etapes) {
        // A printer error or an invalid value of a control skips its step, logged.
        const auto pas = [&etape, &titre] {
            try {
                etape();
            } catch (const RunError& e) {
                // With these two numbers the step ends normally for Garde, and the load goes on
                // without asking. Any other error travels on to Garde and its Retry, Ignore or
                // Abort.
                if (e.Number() != 482 && e.Number() != 380) throw;
                ModVOLYRA::SansErreur(titre, [&e] { throw e; });
            }
        };
        if (!Garde(titre, pas)) return; // Abort: the set-up done so far stays
    }
}

// The name options as stored: what the window shows and what a save writes its changes over.
void Fenetre::montreNoms() {
    const OptionsNoms n = LitOptionsNoms();
    Chk2Ligne->setChecked(n.deuxLignes);
    ChkRace2->setChecked(n.nom2);
    ChkRace3->setChecked(n.nom3);
    ChkRace4->setChecked(n.nom4);
    nomsCharges_ = n;
}

// Redraws the example of field 2, whose names depend on the four name boxes. The size test covers
// a load that stopped or skipped a step before ValeurChamp was filled.
void Fenetre::nomsChanges() {
    if (ValeurChamp.size() < 3 || Type != QLatin1String("1")) return;
    ValeurChamp[2] = Exemple_Race(Noms());
    Designer->Exemple(2, ValeurChamp[2]);
    Designer->RetourLigne(2, Chk2Ligne->isChecked());
}

// Callers must set LargeurEtiq and HauteurEtiq from the current model first. The preview stands
// just right of the field list, so its place is worked out from Frame2's edge.
void Fenetre::Calcul_Taille() {
    Designer->Dimensionne(LargeurEtiq, HauteurEtiq);
    Pic->move(Frame2->geometry().right() + ui::Pixels(120), ui::Pixels(600));
    Pic->show();
    Frame2->setEnabled(true);
}

// Loads the layout stored for CodeEti, which must already name the new model, and tells what the
// loading reported before the fields are shown.
void Fenetre::Charge_Champs() {
    const Chargement c = ChargeLayout(ModVOLYRA::Db, CodeEti, Type);
    for (const QString& m : c.messages) ModVOLYRA::Message(m);
    montreLayout(c);
}

void Fenetre::montreLayout(const Chargement& c) {
    // An empty layout leaves the designer's present fields in place, though Dernier and chargee_
    // are still replaced.
    if (!c.champs.empty()) Designer->Charge(Type, c.champs, ValeurChamp);
    Dernier = c.dernier;
    // The copy is what SauveLayout later receives next to the designer's fields, to tell what was
    // changed here from what was stored.
    chargee_ = c;
    // Comes after the fields are loaded, so that loading them does not count as a change by the
    // user.
    Designer->MarqueEnregistre();
}

// The layout shown changed since it was loaded or saved: the designer's own mark.
bool Fenetre::ModifChamps() const {
    return Designer->Modifie();
}

// Asked before the layout shown is left: Yes saves it first.
bool Fenetre::demandeSauvegarde() {
    // False means either that nothing was changed or that the user refused. After a refusal the
    // designer keeps its mark, so modeleEnregistre still sees an unsaved layout.
    if (!Designer->Modifie()) return false;
    if (!Accepte(QStringLiteral("Sauvegarde Modification"), windowTitle())) return false;
    MnuEtiSave_Click();
    return true;
}

// Makes a model current with its size, titles and preview. The layout is not loaded here: callers
// do that afterwards, or keep the one shown when it has unsaved changes.
void Fenetre::rendCourant(const QString& code) {
    CodeEti = code;
    ModeleCourant = LitModele(ModVOLYRA::Db, code);
    if (ModeleCourant) {
        LargeurEtiq = MmEntiers(ModeleCourant->Largeur);
        HauteurEtiq = MmEntiers(ModeleCourant->Hauteur);
    }
    InitialiseTitres(ModVOLYRA::Db, Type, CodeEti);
    Calcul_Taille();
    MnuEti->setEnabled(true);
}

void Fenetre::CmbType_Click() {
    ModVOLYRA::Garde(Nom + QStringLiteral(".CmbType_Click"), [this] {
        // Asked while CodeEti still names the model being left; after rendCourant a save would go
        // to the new one.
        demandeSauvegarde();
        // A text shorter than six characters is taken whole: "AB" is looked up as "AB".
        QString code = CmbType->currentText().left(6);
        if (!LitModele(ModVOLYRA::Db, code)) {
            const bool creer = Accepte(QStringLiteral("Etiquette Non Trouvé. Création nouveau modèle"),
                                       ModVOLYRA::TitreApplication());
            const std::optional<QString> nouveau =
                creer ? NouveauModele(this, ModVOLYRA::Db, code) : std::optional<QString>{};
            if (!nouveau) {
                // The previous model stays current, and its entry in the box.
                montreEntree(precedent_);
                return;
            }
            // The list is read again before montreEntree, so that the new model's entry can be
            // found and made current.
            listes();
            // From here on the code returned by the creation counts, not the one typed.
            code = *nouveau;
            const std::optional<Modele> m = LitModele(ModVOLYRA::Db, code);
            if (m) montreEntree(EntreeModele(m->Code, m->Nom));
        }
        // The order is needed: the layout is loaded by the CodeEti set here, and signaleCoupes
        // checks the loaded fields against the ModeleCourant set here.
        rendCourant(code);
        Charge_Champs();
        precedent_ = CmbType->currentText();
        signaleCoupes();
    });
}

// Stores the layout and the name options, then shows both again as storage now has them.
// demandeSauvegarde() comes through here too, before a model is left.
void Fenetre::MnuEtiSave_Click() {
    ModVOLYRA::Garde(Nom + QStringLiteral(".MnuEtiSave_Click"), [this] {
        // Without a model there is no layout to keep; the name options are kept all the same.
        QString avis;
        if (CodeModele(CodeEti).isEmpty())
            EcritOptionsNoms(Noms(), nomsCharges_);
        else
            avis =
                SauveLayout(ModVOLYRA::Db, CodeEti, Type, chargee_, Designer->Champs(), Noms(), nomsCharges_);
        // The window shows the layout and the name options as stored now: another station's values
        // kept are what prints and what the next save starts from.
        montreNoms();
        // Called by hand because montreNoms sets the boxes without emitting clicked, and the
        // example names would otherwise keep the values from before the save.
        nomsChanges();
        if (CodeModele(CodeEti).isEmpty()) {
            Designer->MarqueEnregistre();
            return;
        }
        // Goes straight to montreLayout, so what this reload reports is not put in message boxes
        // as Charge_Champs would do.
        montreLayout(ChargeLayout(ModVOLYRA::Db, CodeEti, Type));
        // Told last, when the stored layout it is about is already on screen.
        if (!avis.isEmpty()) ModVOLYRA::Message(avis, ui::vbOKOnly | ui::vbExclamation, windowTitle());
    });
}

// Places the example values with the same kind of position lists as a print, then reports the
// fields that do not fit the current model. Called after a model is chosen or saved and each time
// a field is ticked.
void Fenetre::signaleCoupes() {
    // The fixed indexes used below go up to 9, and ValeurChamp is empty when the load did not
    // reach its step.
    if (!ModeleCourant || ValeurChamp.size() < 11) return;
    const std::vector<Champ> champs = Designer->Champs();
    std::vector<QString> v;
    for (const QVariant& x : ValeurChamp) v.push_back(x.toString());
    std::vector<ChampAPoser> poses;
    if (Type == QLatin1String("1")) {
        // The sale mark and the judging print their constant after a blank, as on a cage for sale.
        for (size_t i : {size_t(ChampVente), size_t(7)})
            if (v[i].isEmpty()) v[i] = QStringLiteral(" ");
        poses = PosesCage(champs, v, Noms());
    } else if (Type == QLatin1String("2") || Type == QLatin1String("3") || Type == QLatin1String("5")) {
        // Addresses use the first six values, indexes 0 to 5; the size test above makes the range
        // valid.
        poses = PosesAdresse(champs, QStringList(v.begin(), v.begin() + 6));
    } else if (Type == QLatin1String("4")) {
        // v[2] is left out, so the values after it move down one place: v[3] arrives at index 2
        // and v[9] at index 8.
        poses = PosesCaisse(champs, {QStringLiteral("1"), v[1], v[3], v[4], v[5], v[6], v[7], v[8], v[9]});
    } else if (Type == QLatin1String("6")) {
        poses = PosesCheque(champs, ValeursDuCheque(dao::Currency::fromDouble(MontantExemple), v[2],
                                                    QDate::currentDate(), QStringLiteral(".")));
    } else {
        return;
    }
    Coupes c;
    c.Ajoute(*ModeleCourant, poses);
    if (c.titres.isEmpty()) return;
    ModVOLYRA::Message(
        c.Texte(*ModeleCourant) +
            c.Suite(
                QStringLiteral("\r\nIls seront coupés à l'impression : déplacez-les, réduisez leur "
                               "police ou choisissez un modèle plus grand."),
                QStringLiteral("\r\nDéplacez-les, réduisez leur police ou choisissez un modèle plus grand.")),
        ui::vbOKOnly | ui::vbExclamation, windowTitle());
}

// Brings the window up to date after a model was created or edited. avant is the model as it was
// before an edit, and a creation passes none.
void Fenetre::modeleEnregistre(const QString& code, const std::optional<Modele>& avant) {
    // Taken before rendCourant replaces CodeEti; the end of the method needs it to know whether
    // the current model changed.
    const QString ancien = CodeEti;
    listes();
    // The cheques' model is not in the model list.
    if (Type != QLatin1String("6"))
        if (const std::optional<Modele> m = LitModele(ModVOLYRA::Db, code))
            montreEntree(EntreeModele(m->Code, m->Nom));
    // Updated here as well, so that a refused choice later goes back to this model's entry.
    precedent_ = CmbType->currentText();
    rendCourant(code);
    // A layout still as seeded for a label of another size, or for the size this model had before,
    // is laid out again for this one.
    if (avant && CodeModele(avant->Code).compare(CodeModele(code), Qt::CaseInsensitive) == 0)
        schema::UpgradeSeededLabelRows(ModVOLYRA::Db, code, avant->Largeur, avant->Hauteur);
    else
        schema::UpgradeSeededLabelRows(ModVOLYRA::Db);
    // The designer shows the model's own layout, which fits its label and is what prints; a
    // layout changed and kept unsaved stays shown, and a saving stores it under this model.
    if (!Designer->Modifie()) {
        Charge_Champs();
    } else {
        // Saved over the model's rows as stored now (laid out again, or made for a new model):
        // under the same model only what was changed here, under another the layout as shown.
        const Chargement maintenant = ChargeLayout(ModVOLYRA::Db, CodeEti, Type);
        if (CodeModele(ancien).compare(CodeModele(CodeEti), Qt::CaseInsensitive) != 0) {
            // Another model is now current: its stored rows become the base of the next save,
            // while dernier stays that of the layout still on screen.
            chargee_ = maintenant;
            chargee_.dernier = Dernier;
        } else {
            // Same model: champs stays as first loaded and only the stored rows are refreshed.
            // Rows are paired by Seq because the two loads may order them differently, and index k
            // of stockees belongs to index k of champs.
            for (size_t k = 0; k < chargee_.champs.size(); ++k)
                for (size_t j = 0; j < maintenant.champs.size(); ++j)
                    if (maintenant.champs[j].Seq == chargee_.champs[k].Seq)
                        chargee_.stockees[k] = maintenant.stockees[j];
        }
    }
    signaleCoupes();
}

void Fenetre::MnuEtiNew_Click() {
    ModVOLYRA::Garde(Nom + QStringLiteral(".MnuEtiNew_Click"), [this] {
        // Comes before the creation, so a layout the user wants to keep is saved under the model
        // it was made for.
        demandeSauvegarde();
        const std::optional<QString> code = CreeModele(this, ModVOLYRA::Db, CodeModele(CodeEti));
        if (!code) return;
        modeleEnregistre(*code);
    });
}

void Fenetre::MnuEtiChg_Click() {
    ModVOLYRA::Garde(Nom + QStringLiteral(".MnuEtiChg_Click"), [this] {
        // The model box is hidden for cheques, so their code comes from CodeEti. For the other
        // kinds it is the text in the box that names the model to edit.
        const QString code = Type == QLatin1String("6") ? CodeEti : CmbType->currentText().left(6);
        // Read before the edit: modeleEnregistre needs the old width and height to recognise rows
        // still laid out for that size.
        const std::optional<Modele> avant = LitModele(ModVOLYRA::Db, code);
        if (!avant) return;
        const std::optional<QString> enregistre = EditeModele(this, ModVOLYRA::Db, CodeModele(code));
        if (!enregistre) return;
        modeleEnregistre(*enregistre, avant);
    });
}

void Fenetre::MnuModDelete_Click() {
    ModVOLYRA::Garde(Nom + QStringLiteral(".MnuModDelete_Click"), [this] {
        if (!Accepte(QStringLiteral("Voulez vous vraiment supprimer ce modèle d'etiquette"),
                     ModVOLYRA::TitreApplication()))
            return;
        // The whole text must match an entry of the list, so a code half typed deletes nothing.
        const int index = CmbType->findText(CmbType->currentText());
        if (index < 0) return;
        // The entry leaves the box only once the deletion has succeeded.
        if (!SupprimeModele(ModVOLYRA::Db, CmbType->currentText().left(6))) return;
        CmbType->removeItem(index);
        if (CmbType->count() == 0) {
            CmbType->setEditText(QString());
            return;
        }
        CmbType->setCurrentIndex(0);
        // The layout shown belonged to the deleted model: nothing to save.
        Designer->MarqueEnregistre();
        CmbType->Choisit();
    });
}

// Closes the window's controls during a run and opens them after it. Disabling FrameOrientation
// also covers the frames inside it, but a widget disabled by its own call must be enabled by its
// own call, hence one list for both directions.
void Fenetre::Active_Saisie(bool actif) {
    for (QWidget* w :
         {Frame2, static_cast<QWidget*>(Frame4), static_cast<QWidget*>(Frame5), static_cast<QWidget*>(Frame6),
          static_cast<QWidget*>(CmdFermer), static_cast<QWidget*>(CmdQuit), static_cast<QWidget*>(CmbType)})
        w->setEnabled(actif);
    MnuEti->setEnabled(actif);
    FrameOrientation->setEnabled(actif);
}

void Fenetre::MnuEtiLancer_Click() {
    // The order of the cage numbers is checked for every kind, then the printer's orientation is
    // told, then the width of a cage range.
    for (const QString& type : {QString(), Type}) {
        // An empty type asks for the check common to all kinds. A refusal in either pass leaves
        // before the controls are disabled.
        const QString refus = RefusLancement(type, TxtNumero[0]->text(), TxtNumero[1]->text());
        if (!refus.isEmpty()) {
            ModVOLYRA::Message(refus);
            return;
        }
        if (type.isEmpty() && print::printer().Orientation() == print::OrientationLandscape)
            ModVOLYRA::Message(QStringLiteral("Attention Orientation Imprimante ") +
                               print::printer().DeviceName());
    }
    // nouvelleListe() and Print_Juges() dereference ModeleCourant, so no run starts without one.
    if (!ModeleCourant) {
        ModVOLYRA::Message(QStringLiteral("Etiquette non Trouvé"));
        return;
    }
    // Paired with the call at the end of the method. The printing runs inside Garde, so a failure
    // it handles still comes back to that second call.
    Active_Saisie(false);
    ModVOLYRA::Garde(
        Nom + QStringLiteral("MnuEtiLancer_Click"),
        [this] {
            if (Type == QLatin1String("1"))
                // Its failures go to the program's own box, as the list-filling routines' do.
                ModVOLYRA::Garde(
                    QStringLiteral("Voly_Eti.Print_Cage"), [this] { Print_Cage(); },
                    ModVOLYRA::Reprise::Aucune,
                    ModVOLYRA::DemandeMessage(QStringLiteral("Voly_Eti.Print_Cage")));
            else if (Type == QLatin1String("2") || Type == QLatin1String("3") || Type == QLatin1String("5"))
                Print_Adresse1();
            else if (Type == QLatin1String("4"))
                Print_Caisse1();
            else if (Type == QLatin1String("6"))
                Liste_Cheque();
        },
        ModVOLYRA::Reprise::Aucune);
    Active_Saisie(true);
}

Liste_Etiq::Fenetre* Fenetre::nouvelleListe(const QString& appel) {
    // A list kept loaded for more cage labels is filled further; any other run starts a new one.
    if (liste_ && !(appel == QLatin1String("Cage") && liste_->Appel == appel && !NouvelleListe)) {
        // Deleting the list makes liste_ null, so the next test creates a new one.
        liste_->close();
        delete liste_.data();
    }
    if (!liste_) {
        liste_ = new Liste_Etiq::Fenetre(this);
        // The list must outlive its closing: montreListe deletes it itself, and a list kept for
        // more cages is used again.
        liste_->setAttribute(Qt::WA_DeleteOnClose, false);
    }
    // Set for a kept list too, since the model may have changed between two runs.
    liste_->Appel = appel;
    liste_->CodeEti = CodeEti;
    liste_->NbrByPage = ParPlanche(ModeleCourant->NbrLar, ModeleCourant->NbrHaut);
    return liste_;
}

// After a cage run, list or print, the for-sale field shows a single blank again, as it does
// once a run has set it label by label.
void Fenetre::blancChampVente() {
    // ValeurChamp may be shorter than expected when the load was cut short.
    if (ValeurChamp.size() <= ChampVente) return;
    ValeurChamp[ChampVente] = QStringLiteral(" ");
    Designer->Exemple(ChampVente, ValeurChamp[ChampVente]);
}

// Chooses the cages and the way out: a list by default, or jobs sent straight to the printer when
// sorted by judge.
void Fenetre::Print_Cage() {
    // A guard, so that the blank comes back after the early return and after an exception as well.
    const auto fin = qScopeGuard([this] { blancChampVente(); });
    SelectionCages s;
    // Neither -1 nor 0, "Aucun", is a breeder. A chosen breeder replaces the number range and also
    // sets aside the "Ventes" and "Trier par Juge" boxes.
    if (CmbEle->currentIndex() > 0) {
        s.codeEle = CmbEle->currentData().toInt();
        Charge_Liste_Cage(s);
        return;
    }
    s.premiere = ValeurNumero(TxtNumero[0]->text());
    s.derniere = ValeurNumero(TxtNumero[1]->text());
    s.ventes = ChkVente->isChecked();
    if (!ChkJuge->isChecked())
        Charge_Liste_Cage(s);
    else
        Print_Juges(s);
}

namespace {
// Gives the fixed text of the field with this Seq, or an empty string when the layout has none.
// The cage lines need those of fields 6 and 7.
QString ConstanteDe(const std::vector<Champ>& champs, int seq) {
    for (const Champ& c : champs)
        if (c.Seq == seq) return c.Constante;
    return {};
}
// The cage list's column widths and alignments.
const std::vector<int> LargeursCages{800,  1500, 2500, 1000, 800,  2000, 1000,
                                     2000, 1200, 1200, 800,  2500, 2500, 2500};
// Fourteen alignments for the fourteen widths above: a column added to one must be added to the
// other.
std::vector<int> AlignementsCages() {
    std::vector<int> a(14, 1);
    a[3] = 7; // the price to the right
    return a;
}
} // namespace

void Fenetre::Charge_Liste_Cage(const SelectionCages& s) {
    Liste_Etiq::Fenetre* l = nouvelleListe(QStringLiteral("Cage"));
    const std::vector<Champ> champs = Designer->Champs();
    std::vector<QStringList> lignes;
    {
        // The block ends the progress display before the questions and the list come up.
        ModVOLYRA::EnProgression p(this, QStringLiteral("Impression Etiquette cage en Cours"));
        // A list kept from an earlier run already has its headings; they are set on a new grid
        // only.
        if (l->GrilleNeuve())
            l->Entete(TitresCages(ModVOLYRA::Db, CodeEti), LargeursCages, AlignementsCages());
        lignes = LignesCages(ModVOLYRA::Db, s, ConstanteDe(champs, 6), ConstanteDe(champs, 7));
    }
    // NouvelleListe still holds the answer given after the previous run, so it must not be changed
    // before this call.
    l->Ajoute(lignes, NouvelleListe);
    ui::Beep();
    l->Imprime = imprimeur(QStringLiteral("Impression Etiquette cage en Cours"),
                           [this](const std::vector<QStringList>& lignes, const Modele& m,
                                  const std::vector<Champ>& champs, const std::function<bool()>& annule) {
                               const auto fin = qScopeGuard([this] { blancChampVente(); });
                               Print_Detail_Cage2(lignes, m, champs, Noms(), annule);
                           });
    // Yes ends the method with the list still loaded, and the next cage run adds to it through
    // nouvelleListe(). No shows the list, and setting NouvelleListe again makes the next run start
    // afresh.
    if (Accepte(QStringLiteral("Voulez vous charger d'autre étiquettes dans la liste"),
                ModVOLYRA::TitreApplication())) {
        NouvelleListe = false;
        return;
    }
    NouvelleListe = true;
    montreListe();
}

// The print routine of the list: the kind's, with the progress window, on the model and the
// layout shown when "Imprimer Etiquette" is pressed.
std::function<void(const std::vector<QStringList>&)> Fenetre::imprimeur(const QString& titre,
                                                                        const Imprime& imprime) {
    // The list keeps the returned function, so a guarded pointer is captured: once the window is
    // destroyed the function does nothing.
    QPointer<Fenetre> moi(this);
    return [moi, titre, imprime](const std::vector<QStringList>& lignes) {
        if (!moi || !moi->ModeleCourant) return;
        ModVOLYRA::EnProgression p(moi, titre);
        // Cleared before each print, or a cancel from an earlier run would stop this one at its
        // first progress call.
        AnnuleTraitement = false;
        const long total = static_cast<long>(lignes.size());
        long fait = 0;
        // Each call moves the progress on by one line and tells the print routine whether to stop.
        imprime(lignes, *moi->ModeleCourant, moi->Designer->Champs(), [&] {
            p.Avance(++fait, total);
            return AnnuleTraitement;
        });
    };
}

// The list shown modal until it is closed; its lines go with it.
void Fenetre::montreListe() {
    // The list's own set-up runs once its lines are in place, just before it is shown.
    liste_->Form_Load();
    liste_->exec();
    // Tested again because the list may already be gone when exec() returns.
    if (liste_) delete liste_.data();
}

// An address or crate run: the lines gathered with the progress window, then the list.
void Fenetre::listeAdresses(const QString& appel, const QString& titre, const ColonnesListe& colonnes,
                            const Rassemble& rassemble, const Imprime& imprime) {
    Liste_Etiq::Fenetre* l = nouvelleListe(appel);
    std::vector<QStringList> lignes;
    {
        ModVOLYRA::EnProgression p(this, titre);
        AnnuleTraitement = false;
        // Called back by the gathering routine as it reads; returning true asks it to stop. The
        // status shows column 1 for crates and column 0 otherwise, and value() gives an empty text
        // when a line is too short.
        lignes = rassemble([&](long fait, long total, const QStringList& ligne) {
            p.Statut(ligne.value(appel == QLatin1String("Caisse") ? 1 : 0));
            p.Avance(fait, total);
            return AnnuleTraitement;
        });
    }
    if (lignes.empty()) {
        // Nobody selected: the list opens empty, its grid hidden and its buttons off, the count
        // line still "Aucune etiquette avec cette sélection" (the crates' gathering said why).
        if (appel == QLatin1String("Adresse"))
            l->setWindowTitle(QStringLiteral("Aucune etiquette à imprimer"));
    } else {
        // For crates the list works out a line's labels with EtiquettesCaisses instead of its
        // usual count.
        if (appel == QLatin1String("Caisse"))
            l->EtiquettesLigne = [](const QStringList& ligne) { return EtiquettesCaisses({ligne}); };
        l->Entete(colonnes.titres, colonnes.largeurs, {});
        l->Ajoute(lignes, true);
        l->Imprime = imprimeur(titre, imprime);
    }
    ui::Beep();
    montreListe();
}

// Prints without a list, one job for each judge who has cages in the selection. Checks and the
// printer dialog come first, so the user can still refuse before any job starts.
void Fenetre::Print_Juges(const SelectionCages& selection) {
    const std::vector<Champ> champs = Designer->Champs();
    // Told before the printer dialog, over the cages of the range, when a ticked field cannot
    // print whole.
    {
        const std::vector<QStringList> toutes =
            LignesCages(ModVOLYRA::Db, selection, ConstanteDe(champs, 6), ConstanteDe(champs, 7));
        if (!ImprimeMalgreCoupes(CoupesCages(toutes, *ModeleCourant, champs, Noms()), *ModeleCourant,
                                 static_cast<int>(toutes.size())))
            return;
    }
    // A refusal in the printer dialog ends the run here, before the judges are read.
    if (!ModVOLYRA::LancePrint(false)) return;
    ModVOLYRA::EnProgression p(this, QStringLiteral("Impression Etiquette cage en Cours"));
    AnnuleTraitement = false;
    const std::vector<EleveurListe> juges = JugesParCode(ModVOLYRA::Db);
    // All the judges' jobs are kept in a file chosen in the printer dialog.
    ModVOLYRA::SerieImpression serie;
    long fait = 0;
    for (const EleveurListe& j : juges) {
        // A copy narrowed to one judge; the range and the sale filter stay those of the selection.
        SelectionCages s = selection;
        s.codeJuge = j.code;
        const std::vector<QStringList> lignes =
            LignesCages(ModVOLYRA::Db, s, ConstanteDe(champs, 6), ConstanteDe(champs, 7));
        p.Statut(QStringLiteral("Impression Etiquette cage en Cours Juge ") + j.nom);
        // A judge without cages gets no job. The job object lives until the end of this block, so
        // the labels must be printed inside it.
        if (!lignes.empty()) {
            // Each judge's labels are one print job named after him.
            const ModVOLYRA::TravailImpression travail(j.nom.trimmed());
            Print_Detail_Cage3(lignes, *ModeleCourant, champs, Noms(), [] { return AnnuleTraitement; });
        }
        p.Avance(++fait, static_cast<long>(juges.size()));
        // The cancel callback stops the labels of the current judge; this test keeps the next
        // judges from starting.
        if (AnnuleTraitement) break;
    }
    // Reached after a cancel too, because the loop is left by break and not by return.
    serie.Termine();
    ui::Beep();
}

// Pairs the address gathering with its print routine and leaves the rest to listeAdresses. The
// gathering function needs the Voly_Eti:: prefix, since the bare name would find this method
// first.
void Fenetre::Print_Adresse1() {
    const OptionsAdresses o = OptionsAdresse();
    listeAdresses(
        QStringLiteral("Adresse"), QStringLiteral("Impression Etiquette en Cours"), ColonnesAdresses(),
        [o](const SuiviLecture& suivi) { return Voly_Eti::Print_Adresse1(ModVOLYRA::Db, o, suivi); },
        [](const std::vector<QStringList>& lignes, const Modele& m, const std::vector<Champ>& champs,
           const std::function<bool()>& annule) { Print_Adresse2(lignes, m, champs, annule); });
}

void Fenetre::Print_Caisse1() {
    OptionsCaisses o;
    // The postal code order is the one choice of the window that a crate run takes.
    o.trieCdP = ChkTrieCdP->isChecked();
    listeAdresses(
        QStringLiteral("Caisse"), QStringLiteral("Impression Etiquette Caisse en Cours"), ColonnesCaisses(),
        [o](const SuiviLecture& suivi) { return Voly_Eti::Print_Caisse1(ModVOLYRA::Db, o, suivi); },
        [](const std::vector<QStringList>& lignes, const Modele& m, const std::vector<Champ>& champs,
           const std::function<bool()>& annule) { Print_Caisse2(lignes, m, champs, annule); });
}

// Unlike the other kinds, cheques open in a list that is not modal: the method returns while the
// list is still on screen, and the window can be used beside it.
void Fenetre::Liste_Cheque() {
    Liste_Etiq::Fenetre* l = nouvelleListe(QStringLiteral("Cheque"));
    l->setWindowTitle(QStringLiteral("Liste Cheques"));
    l->CmdPrint->setText(QStringLiteral("Imprimer Cheque"));
    l->setModal(false);
    std::vector<Liste_Etiq::LigneCheque> cheques;
    {
        ModVOLYRA::EnProgression p(this, QStringLiteral("Impression chèques en Cours"));
        cheques =
            Liste_Etiq::Charge_Cheque(ModVOLYRA::Db, {ModVOLYRA::ValeurActive, ModVOLYRA::ValeurAjoute});
    }
    l->ChargeCheques(cheques);
    // The list can ask for the layout long after this method has ended. It then gets the model and
    // fields shown at that moment, or an empty pair when the window or its model is gone.
    QPointer<Fenetre> moi(this);
    l->LayoutCheque = [moi] {
        if (!moi || !moi->ModeleCourant) return std::pair<Modele, std::vector<Champ>>{};
        return std::pair{*moi->ModeleCourant, moi->Designer->Champs()};
    };
    l->Form_Load();
    // show() returns at once, so the list is not deleted here; the next run or closeEvent closes
    // it.
    l->show();
    ui::Beep();
}

void Fenetre::OptOrientation_Click(int index) {
    try {
        print::printer().SetOrientation(index);
    } catch (...) {
        // An orientation the printer does not take leaves it as it was.
    }
}

// Reads the printer again at each activation, because its name or orientation may have changed
// while another window was in use.
void Fenetre::Form_Activate() {
    try {
        MnuEti->setEnabled(true);
        LblOrientation->show();
        LblOrientation->setText(print::printer().DeviceName() + QStringLiteral(" "));
        const int o = print::printer().Orientation();
        // Only 1 and 2 have a button; any other value leaves the present choice alone.
        if (o == 1 || o == 2) OptOrientation[static_cast<size_t>(o)]->setChecked(true);
    } catch (const RunError& e) {
        // No printer to tell of: nothing can be printed from here.
        if (e.Number() == 484) {
            MnuEti->setEnabled(false);
            LblOrientation->hide();
        } else {
            ModVOLYRA::Message(QStringLiteral("Erreur N° %1\n%2").arg(e.Number()).arg(e.Description()));
        }
    }
}

// The event is only watched: the base call returns false, so the check box still receives it.
bool Fenetre::eventFilter(QObject* o, QEvent* e) {
    if (o == ChkVente && (e->type() == QEvent::Enter || e->type() == QEvent::Leave))
        Stb->SetTexte(1, e->type() == QEvent::Enter
                             ? QStringLiteral("Cochez cette case pour n'imprimer que les cages à vendre")
                             : QString());
    return QWidget::eventFilter(o, e);
}

bool Fenetre::event(QEvent* e) {
    // An activation that arrives while the window is disabled does not query the printer.
    if (e->type() == QEvent::WindowActivate && isEnabled()) Form_Activate();
    return QWidget::event(e);
}

// Places the menu bar, the client area, the options frame and the two closing buttons by hand,
// since no Qt layout does it.
void Fenetre::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // A minimized size would push the controls to meaningless places, so the last layout is kept.
    if (isMinimized()) return;
    const int haut = Menus->sizeHint().height();
    Menus->setGeometry(0, 0, width(), haut);
    Client->setGeometry(0, haut, width(), std::max(0, height() - haut));
    // The options frame sits just above the status bar, and the lower bound of 0 keeps its top
    // visible when the window is too low.
    FrameOrientation->setGeometry(0, std::max(0, Client->height() - Stb->height() - ui::Pixels(HautOptions)),
                                  Client->width(), ui::Pixels(HautOptions));
    // Keeps the buttons at their designed distance from the right edge: 13800 wide less their left
    // position of 12110 leaves 1690.
    for (QPushButton* b : {CmdFermer, CmdQuit}) b->move(width() - ui::Pixels(1690), b->y());
}

void Fenetre::closeEvent(QCloseEvent* e) {
    // The window closes whatever fails here; each failure is reported.
    const auto etape = [](const char* nom, const std::function<void()>& f) {
        ModVOLYRA::Garde(Nom + QStringLiteral(".Form_Unload ") + QLatin1String(nom), f,
                         ModVOLYRA::Reprise::Aucune);
    };
    // With the database closed, neither the layout nor the settings are written, and the window
    // just closes.
    if (ModVOLYRA::BaseOuverte) {
        // Comes first, while the model and the name options are still those the user sees.
        etape("Sauvegarde", [this] { demandeSauvegarde(); });
        etape("INI", [] {
            APIINI::WriteINIString(SectionIni, QStringLiteral("PrintMbr"), QStringLiteral("0"), FichierIni);
            APIINI::WriteINIString(SectionIni, QStringLiteral("PrintPrt"), QStringLiteral("0"), FichierIni);
        });
        etape("ET", [this] {
            // The model is remembered only for a kind that has settings.
            if (ReglageDuType(Type)) MemoriseModele(Type, CodeModele(CodeEti));
        });
        etape("ETI", [this] {
            // The place of a minimized or maximized window is not stored, so the next opening gets
            // back its last normal size.
            if (!(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized)))
                ModVOLYRA::SauveFenetre(this, QStringLiteral("ETI"));
        });
        etape("NOMRACE", [this] {
            // For cages the name options are stored without a question, even when the user refused
            // to save the layout.
            if (Type == QLatin1String("1")) EcritOptionsNoms(Noms(), nomsCharges_);
        });
    }
    // A cheque list may still be open beside this window.
    if (liste_) liste_->close();
    e->accept();
}

} // namespace Voly_Eti
