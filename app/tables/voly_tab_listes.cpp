// The list tabs of Voly_Tab: a grid, "&Nouveau" and a detail frame over the grid for one row.
#include "app/tables/annexes.h"
#include "app/tables/categories.h"
#include "app/tables/devises.h"
#include "app/tables/limites.h"
#include "app/tables/modes.h"
#include "app/tables/nombres.h"
#include "app/tables/prixhonneur.h"
#include "app/tables/recompenses.h"
#include "app/tables/tailles.h"
#include "app/tables/typescage.h"
#include "app/tables/voly_tab.h"
#include "core/app/ecarts.h"
#include "core/app/etat.h"
#include "core/app/fenetre.h"
#include "core/app/formats.h"
#include "core/app/saisie.h"
#include "core/common/apiini.h"
#include "core/common/globals.h"
#include "platform/ui/controles.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/forme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace VolyraTables;
using namespace ui;
using ModeDetail = ModVOLYRA::EditeurDetail::Mode;
using Ouverture = ModVOLYRA::EditeurDetail::Ouverture;

namespace {
// Returns a reference, so each rule call in this file works on the one shared database object and
// nothing is copied.
dao::Database& db() {
    return ModVOLYRA::Db;
}
// The two colours are used together on category rows, to set them apart from the race groups
// listed in the same grid.
const QColor BleuCategorie(0, 0, 255), Blanc(255, 255, 255);
// The two titles are handed to the editors, one for each mode, and also serve as the first title
// of several record frames.
const QString Creation = QStringLiteral("Création"), Modification = QStringLiteral("Modification");

QString oui(bool b) {
    return b ? QStringLiteral("Oui") : QStringLiteral("Non");
}
// Text that is no whole number, or one outside the 16-bit range, gives 0: "12" gives 12, "abc" and
// "40000" give 0. A caller that must tell a typed 0 from unreadable text has to check the text
// itself.
int entier(const QLineEdit* z) {
    return LitEntier(z->text(), -32768, 32767).value_or(0);
}
// A count box of a 16-bit field: empty reads 0, anything else must be a whole number.
std::optional<int> lisCompte(const QString& texte) {
    if (texte.isEmpty()) return 0;
    // An empty result here means refused, not zero: with "40000" the binding made in dessineRace
    // answers with its own message and the save stops before the database is touched.
    return LitEntier(texte, 0, 32767);
}
} // namespace

// ---- categories and race groups

void Voly_Tab::dessineRace(QWidget* o) {
    // The record frame is made on the tab itself and after the list frame, so Qt stacks it above
    // the list instead of clipping it inside. It starts hidden and is shown by the editor.
    FrameCR = Cadre(o, "FrameCR", QStringLiteral("Race"), 120, 840, 11895, 7815);
    CmdRaceNew = Bouton(FrameCR, "CmdRaceNew", QStringLiteral("&Nouveau"), 120, 720, 1335, 1095);
    GridRace = Grille(FrameCR, "GridRace", 1560, 360, 10095, 7335);
    FrameCR2 = Cadre(o, "FrameCR2", Creation, 2160, 2400, 6135, 4695);
    FrameCR2->hide();
    Etiquette(FrameCR2, QStringLiteral("Code"), 120, 480, 700, 300);
    TxtCRCode = Zone(FrameCR2, "TxtCRCode", 840, 480, 615, 315, 2);
    Etiquette(FrameCR2, QStringLiteral("Nom1"), 120, 960, 700, 300);
    TxtCrNom = Zone(FrameCR2, "TxtCrNom", 840, 960, 3375, 315, 30);
    Etiquette(FrameCR2, QStringLiteral("Nom2"), 120, 1320, 700, 300);
    TxtCrSerVet = Zone(FrameCR2, "TxtCrSerVet", 840, 1320, 3375, 315, 30);
    struct Num {
        int i;
        const char* libelle;
        int haut, gauche, longueur;
    };
    // The order is that of the screen, not of the indices: box 5 stands above 3 and 4. The index
    // decides which member of the category a box edits, so the lines may be moved freely as long
    // as the first value stays with its caption.
    const Num nums[] = {{1, "Nbr Maxi GPE", 1800, 1560, 2},
                        {2, "Nbr Jeune", 2160, 1560, 2},
                        {5, "Nbr mini par collection", 3480, 2280, 3},
                        {3, "Nbr mini par race", 3840, 2280, 3},
                        {4, "Point minimum", 4200, 2280, 4}};
    for (const Num& n : nums) {
        // The label's width is derived from its box: it starts at 120 and is gauche - 160 wide, so
        // for a box at 1560 it ends at 1520 and for one at 2280 at 2240, 40 short of the box each
        // time.
        QLabel* l = Etiquette(FrameCR2, QString::fromUtf8(n.libelle), 120, n.haut, n.gauche - 160, 300);
        // The comma keeps the assignment and the naming under the one condition. Only these three
        // labels are kept in members, since they are the ones other methods may need to reach.
        if (n.i == 5) LblCatMini = l, l->setObjectName(QStringLiteral("LblCatMini"));
        if (n.i == 3) LblCatNbrMini = l, l->setObjectName(QStringLiteral("LblCatNbrMini"));
        if (n.i == 4) LblCatPointMini = l, l->setObjectName(QStringLiteral("LblCatPointMini"));
        TxtCrNum[n.i] =
            Zone(FrameCR2, QStringLiteral("TxtCrNum_%1").arg(n.i), n.gauche, n.haut, 975, 315, n.longueur);
        FiltreTouches(TxtCrNum[n.i], ModVOLYRA::FiltreChiffre);
    }
    ChkReducMbr =
        Case(FrameCR2, "ChkReducMbr", QStringLiteral("Applique réduction membre"), 120, 2520, 2655, 300);
    ChkCrNCol = Case(FrameCR2, "ChkCrNCol", QStringLiteral("Numérote les collections"), 120, 3120, 2655, 300);
    CmdRaceDel = Bouton(FrameCR2, "CmdRaceDel", QStringLiteral("&Supprimer"), 4560, 120, 1335, 495);
    CmdRaceAnn2 = Bouton(FrameCR2, "CmdRaceAnn2", QStringLiteral("&Annuler"), 4560, 720, 1335, 495);
    CmdRaceOK = Bouton(FrameCR2, "CmdRaceOK", QStringLiteral("&OK"), 4560, 1320, 1335, 495);
    // Category codes are digits only.
    FiltreTouches(TxtCRCode, ModVOLYRA::FiltreChiffre,
                  QStringLiteral("Le code ne prend que des chiffres : un chiffre pour une catégorie, "
                                 "deux pour un groupe de races"));
    // Counts belong to categories, which have a one-digit code. Typing "5" enables the boxes,
    // going on to "52" makes it a race group and disables them, and an emptied code disables them
    // too. The signal also fires when the program sets the text, so opening a row puts the boxes
    // in the right state by itself.
    connect(TxtCRCode, &QLineEdit::textChanged, this, [this](const QString& t) {
        for (int i = 1; i <= 5; ++i) TxtCrNum[i]->setEnabled(t.size() == 1);
    });
    // Unlike textChanged, this signal comes only when the user leaves the box or presses Enter. A
    // code set by the program does not raise it, which is why chargeRace sets the state of
    // ChkReducMbr on its own.
    connect(TxtCRCode, &QLineEdit::editingFinished, this,
            [this] { ChkReducMbr->setEnabled(TxtCRCode->text().size() == 1); });
    // The delete button lies in the record frame, so the editor is given it to drive. The null
    // pointer after it stands where other tabs pass their deletion mark, which categories do not
    // have.
    detailRace_ = editeur({FrameCR, FrameCR2, GridRace, CmdRaceNew, CmdRaceOK, CmdRaceAnn2, CmdRaceDel,
                           nullptr, Ouverture::DoubleClic, true, Creation, Modification});
    // The frame shows a Categorie: each box bound to its member.
    liaisonRace_.Texte(TxtCRCode, &Categorie::CodeCat)
        .Texte(TxtCrNom, &Categorie::NomCat)
        .Texte(TxtCrSerVet, &Categorie::NomSerVet)
        .Case(ChkReducMbr, &Categorie::ReducMbr)
        .Case(ChkCrNCol, &Categorie::NumeroteNCol);
    // Indexed like TxtCrNum, with an unused slot 0. The last three are easily confused: box 3 is
    // NbrMini, box 4 is PointMini and box 5 is NbrByCol. A wrong order here would store a count in
    // another member without any message.
    int Categorie::*const comptes[] = {nullptr,
                                       &Categorie::Nbr1,
                                       &Categorie::Nbr2,
                                       &Categorie::NbrMini,
                                       &Categorie::PointMini,
                                       &Categorie::NbrByCol};
    for (int i = 1; i <= 5; ++i)
        liaisonRace_.Champ<int>(
            TxtCrNum[i], comptes[i], [](const int& n) { return QString::number(n); }, lisCompte,
            QStringLiteral("Le champs n'est pas numérique"));
    detailRace_->Vide = [this] {
        // Writing a fresh Categorie through the binding resets all the bound boxes in one step, so
        // nothing of the row opened before stays on screen. The member reduction is the one value
        // set by hand, as it starts ticked.
        Categorie nouvelle;
        nouvelle.ReducMbr = true;
        liaisonRace_.Ecrit(nouvelle);
        // No code yet: the counts wait for a category's one-character code.
        for (int i = 1; i <= 5; ++i) TxtCrNum[i]->setEnabled(false);
        // chargeRace locks the code of an existing row, so a creation has to unlock it again.
        TxtCRCode->setEnabled(true);
        TxtCRCode->setFocus();
    };
    // The editor passes the grid row it opens; the method reads the record behind it and answers
    // false when there is nothing to show.
    detailRace_->Charge = [this](int r) { return chargeRace(r); };
    detailRace_->Enregistre = [this](ModeDetail m) { return enregistreRace(m == ModeDetail::Creation); };
    detailRace_->Supprime = [this](int) { return supprimeRace(); };
}

// Fills the grid with categories and race groups together. Both have a code and a name, but the
// other eight cells are written only for categories, so the row of a group stays empty from the
// third column on.
void Voly_Tab::TabRace_ON() {
    ui::Sablier s;
    EnteteGrille(GridRace, ColonnesRace);
    for (const Categorie& c : ListeCategories(db())) {
        // The cells are added in the order of ColonneRace, since AjouteLigne receives them as a
        // plain list and a value out of place would land under the wrong caption.
        QStringList cellules{c.CodeCat, c.NomCat};
        if (c.estCategorie())
            cellules << QString::number(c.Nbr1) << QString::number(c.Nbr2) << oui(c.ReducMbr) << c.NomSerVet
                     << oui(c.NumeroteNCol) << QString::number(c.NbrByCol) << QString::number(c.NbrMini)
                     << QString::number(c.PointMini);
        const int r = AjouteLigne(GridRace, cellules);
        if (c.estCategorie()) ColoreLigne(GridRace, r, BleuCategorie, Blanc);
    }
    Affiche_Collection();
    // Row 0 holds the captions, so more than one row means at least one record. With an empty
    // table the selection is left alone.
    if (GridRace->Rows() > 1) GridRace->SetRow(1);
    GridRace->setFocus();
    ModifEnCours = 0;
}

// The grid has already moved its current row to the one clicked, so the editor opens that row and
// calls back chargeRace with its number.
void Voly_Tab::GridRace_DblClick() {
    detailRace_->OuvreCourante();
}

// Reads the category again by the code in the grid instead of trusting the other cells, which may
// be older than the database. Returns false after a message when the code is no longer found, for
// example because another station deleted it.
bool Voly_Tab::chargeRace(int r) {
    const std::optional<Categorie> c = LitCategorie(db(), GridRace->TextMatrix(r, RaceCode));
    if (!c) {
        ModVOLYRA::Message(QStringLiteral("Erreur Inderteminé"));
        return false;
    }
    // Kept as the state the user started from: enregistreRace passes it to the rules together with
    // the edited values.
    categorieChargee_ = *c;
    ChkReducMbr->setEnabled(c->estCategorie());
    // The code is the key by which the record is found again, so it cannot be edited on an
    // existing row.
    TxtCRCode->setEnabled(false);
    // Also sets the text of the code box, and its textChanged handler then enables or disables the
    // five counts according to the length of the code.
    liaisonRace_.Ecrit(*c);
    TxtCrNom->setFocus();
    return true;
}

// The same path as the OK button: the editor calls enregistreRace through its Enregistre callback,
// and the result tells the caller whether the record was stored.
bool Voly_Tab::CmdRaceOK_Click() {
    return detailRace_->Ok();
}

// Reads the boxes, stores the record and then brings the grid up to date. An empty result means
// stored; any other text is the refusal, returned before a cell of the grid has been changed.
QString Voly_Tab::enregistreRace(bool creation) {
    Categorie c;
    // The binding checks the counts first, so a text that is not a number is refused before the
    // rules or the database are called.
    if (const QString refus = liaisonRace_.Lit(c); !refus.isEmpty()) return refus;
    // A notice is not a refusal: it is filled by a save that did succeed, and is therefore shown
    // only after the refusal has been ruled out.
    QString avis;
    if (const QString m = EnregistreCategorie(db(), c, creation, chargee(categorieChargee_), &avis);
        !m.isEmpty())
        return m;
    if (!avis.isEmpty()) {
        ModVOLYRA::Message(avis);
        // The grid shows what is stored, another station's values included.
        if (const std::optional<Categorie> lue = LitCategorie(db(), c.CodeCat)) {
            // Both the record and the boxes are replaced, because the grid update below takes the
            // name and flags from c but the counts from the boxes. Refreshing only one of them
            // would mix old and stored values in a row.
            c = *lue;
            liaisonRace_.Ecrit(c);
        }
    }
    // In a change this is the row being edited, or a negative number when none is current, in
    // which case the grid is left as it is. A creation replaces it with the index of the row just
    // added.
    int r = LigneCourante(GridRace);
    if (creation) {
        r = AjouteLigne(GridRace, {c.CodeCat, c.NomCat});
        // Selecting the new row makes it the current one for whatever is done next in the list.
        GridRace->SetRow(r);
    } else if (r >= 0) {
        GridRace->SetTextMatrix(r, RaceNom, c.NomCat);
    }
    // A race group keeps its remaining cells empty, just as TabRace_ON lists it.
    if (r >= 0 && c.estCategorie()) {
        // The array starts at column RaceNbrT, hence the subtraction in the loop: column 2 takes
        // element 0 and column 9 takes element 7. The boxes end with 5, 3, 4 because the columns
        // run collection count, minimum count, minimum points.
        const QString cellules[] = {TxtCrNum[1]->text(), TxtCrNum[2]->text(), oui(c.ReducMbr),
                                    c.NomSerVet,         oui(c.NumeroteNCol), TxtCrNum[5]->text(),
                                    TxtCrNum[3]->text(), TxtCrNum[4]->text()};
        for (int col = RaceNbrT; col <= RacePointMini; ++col)
            GridRace->SetTextMatrix(r, col, cellules[col - RaceNbrT]);
    }
    return QString();
}

// Leads to supprimeRace through the editor's Supprime callback, exactly like the button in the
// frame.
void Voly_Tab::CmdRaceDel_Click() {
    detailRace_->SupprimeCourant();
}

// Asks first, then checks for races using the category, then for collection limits, and only then
// deletes. Each stop returns false and leaves both the grid and the stored record untouched.
bool Voly_Tab::supprimeRace() {
    const QString code = TxtCRCode->text();
    if (ModVOLYRA::Message(QStringLiteral("Confirmation suppresion Race : ") + TxtCrNom->text(),
                           ui::vbYesNo) != ui::vbYes)
        return false;
    // Races that use the category block the deletion, and there is no choice offered to the user.
    if (RacesDeCategorie(db(), code) > 0) {
        ModVOLYRA::Message(QStringLiteral("Cette race est utilisé\nSuppression impossible"));
        return false;
    }
    bool limites = false;
    // Here No does not end the method. The answer is handed to SupprimeCategorie, and if that
    // returns a text, it is shown and the category stays in the list.
    if (LimitesDeCategorie(db(), code) > 0)
        limites = ModVOLYRA::Message(
                      QStringLiteral("Cette race est utilisé dans la gestion des collections\nVoulez "
                                     "vous supprimer ces informations"),
                      ui::vbYesNo + ui::vbQuestion) == ui::vbYes;
    if (const QString m = SupprimeCategorie(db(), code, limites); !m.isEmpty()) {
        ModVOLYRA::Message(m);
        return false;
    }
    // The row goes only after the database has accepted the deletion, so a refused one remains
    // visible.
    if (const int r = LigneCourante(GridRace); r >= 0) GridRace->RemoveItem(r);
    return true;
}

// ---- cage types

void Voly_Tab::dessineTypeCage(QWidget* o) {
    // The detail frame of this tab covers the list while a type is edited, and the list is read
    // again after each save instead of being corrected cell by cell.
    FrameTA = Cadre(o, "FrameTA", QStringLiteral("Type de Cage"), 120, 840, 7000, 6500);
    GridTA = Grille(FrameTA, "GridTA", 120, 360, 5600, 5900);
    CmdTAAdd = Bouton(FrameTA, "CmdTAAdd", QStringLiteral("&Nouveau"), 5820, 360, 1095, 495);
    CmdTADel = Bouton(FrameTA, "CmdTADel", QStringLiteral("&Suppression "), 5820, 960, 1095, 495);
    FrameTA2 = Cadre(o, "FrameTA2", QStringLiteral("Detail Type de Cage"), 1800, 2000, 5000, 3000);
    FrameTA2->hide();
    const char* libelles[] = {"Code :", "Nom :", "Prix :", "Nbr Ani.", "N.Court"};
    // The labels are spaced 400 apart from 360 down, which must match the tops of the boxes below:
    // the fifth label, i = 4, falls at 1960 beside TxtTANomCourt.
    for (int i = 0; i < 5; ++i)
        Etiquette(FrameTA2, QString::fromUtf8(libelles[i]), 120, 360 + i * 400, 900, 300);
    TxtTACode = Zone(FrameTA2, "TxtTACode", 1080, 360, 500, 315);
    // Read-only and not disabled, because the code is never typed: it comes from the rules for a
    // new type and from the record for an existing one.
    TxtTACode->setReadOnly(true);
    TxtTANom = Zone(FrameTA2, "TxtTANom", 1080, 760, 2400, 315, 20);
    TxtTAPrix = Zone(FrameTA2, "TxtTAPrix", 1080, 1160, 1000, 315, 6);
    TxtTANbrA = Zone(FrameTA2, "TxtTANbrA", 1080, 1560, 1000, 315, 6);
    TxtTANomCourt = Zone(FrameTA2, "TxtTANomCourt", 1080, 1960, 1000, 315, 5);
    for (QLineEdit* z : {TxtTAPrix, TxtTANbrA, TxtTANomCourt}) z->setAlignment(Qt::AlignRight);
    FiltreTouches(TxtTAPrix, ModVOLYRA::FiltreNumDecimal);
    ChkTA = Case(FrameTA2, "ChkTA", QStringLiteral("Vente Multiple"), 120, 2400, 2000, 300);
    CmdTAOk2 = Bouton(FrameTA2, "CmdTAOk2", QStringLiteral("&OK"), 3600, 360, 1200, 495);
    CmdTAAnn2 = Bouton(FrameTA2, "CmdTAAnn2", QStringLiteral("&Annuler"), 3600, 960, 1200, 495);
    // The editor receives no delete button here: CmdTADel stands beside the list and is connected
    // separately at the end of this method.
    detailTA_ = editeur({FrameTA, FrameTA2, GridTA, CmdTAAdd, CmdTAOk2, CmdTAAnn2});
    detailTA_->Vide = [this] {
        // The code is asked for at the moment of opening. TabTypeCage_ON already disables the
        // button when its list is full, but another station can use up the last code after that,
        // and then the frame is closed again at once.
        const QString code = ProchainCodeTypeCage(db());
        if (code.isEmpty()) return detailTA_->Ferme(); // the 35 codes are taken
        TxtTACode->setText(code);
        TxtTANom->clear();
        TxtTANomCourt->clear();
        TxtTAPrix->setText(QStringLiteral("0"));
        TxtTANbrA->setText(QStringLiteral("0"));
        ChkTA->setChecked(false);
        TxtTANom->setFocus();
    };
    detailTA_->Charge = [this](int r) {
        // The qualified name is needed: inside a member of Voly_Tab, TypeCage alone is the
        // enumerator of the tab and not the record type.
        const std::optional<VolyraTables::TypeCage> t = LitTypeCage(db(), GridTA->TextMatrix(r, TACode));
        if (!t) return false;
        // The state before editing, which enregistreTypeCage hands to the rules as the comparison
        // for the save.
        typeCharge_ = *t;
        TxtTACode->setText(t->Type);
        TxtTANom->setText(t->Nom);
        TxtTAPrix->setText(TexteMontant(t->Prix));
        TxtTANbrA->setText(QString::number(t->NbrA));
        TxtTANomCourt->setText(t->NomCourt);
        ChkTA->setChecked(t->VteM);
        TxtTANom->setFocus();
        return true;
    };
    detailTA_->Enregistre = [this](ModeDetail) { return enregistreTypeCage(); };
    // The list is read again: a new type takes its place by its code.
    detailTA_->Apres = [this](ModeDetail, int) { TabTypeCage_ON(); };
    connect(CmdTADel, &QPushButton::clicked, this, [this] { CmdTADel_Click(); });
}

// Called when the tab is loaded and again after a save or a deletion, so the grid and the two
// button states are always renewed together.
void Voly_Tab::TabTypeCage_ON() {
    EnteteGrille(GridTA, ColonnesTA);
    const std::vector<VolyraTables::TypeCage> types = ListeTypesCage(db());
    for (const VolyraTables::TypeCage& t : types)
        AjouteLigne(GridTA,
                    {t.Type, t.Nom, TexteMontant(t.Prix), oui(t.VteM), QString::number(t.NbrA), t.NomCourt});
    // The last type cannot be deleted: with one type in the list the button is off, with two it is
    // on. In the same way the list takes no new type once NbrMaxTypesCage is reached.
    CmdTADel->setEnabled(types.size() >= 2);
    CmdTAAdd->setEnabled(types.size() < static_cast<size_t>(NbrMaxTypesCage));
    ModifEnCours = 0;
}

void Voly_Tab::GridTA_DblClick() {
    detailTA_->OuvreCourante();
}

// Runs enregistreTypeCage through the editor; on success the editor's Apres callback reads the
// list again.
bool Voly_Tab::CmdTAOk2_Click() {
    return detailTA_->Ok();
}

// The same method serves creation and change, since the code shown in the read-only box already
// identifies the type in both cases.
QString Voly_Tab::enregistreTypeCage() {
    VolyraTables::TypeCage t;
    t.Type = TxtTACode->text();
    t.Nom = TxtTANom->text();
    t.NomCourt = TxtTANomCourt->text();
    t.VteM = ChkTA->isChecked();
    // Price and number are only parsed at this point. Their messages come later, so that an empty
    // name or short name is reported first.
    const std::optional<dao::Currency> prix = LitMonnaie(TxtTAPrix->text());
    const std::optional<int> nbr = LitEntier(TxtTANbrA->text(), 0, 32767);
    // An incomplete record goes straight to the rules with price and number not yet filled in, and
    // their answer is returned as it stands. That keeps the wording about names in the rules file.
    if (t.Nom.isEmpty() || t.NomCourt.isEmpty()) return EnregistreTypeCage(db(), t);
    if (!prix) return QStringLiteral("Le prix n'est pas un nombre");
    if (!nbr) return QStringLiteral("Le nombre d'animaux doit être un nombre entier");
    t.Prix = *prix;
    t.NbrA = *nbr;
    QString avis;
    // Without an opened row the pointer is null and the rules have nothing to compare with.
    const QString refus = EnregistreTypeCage(db(), t, typeCharge_ ? &*typeCharge_ : nullptr, &avis);
    if (refus.isEmpty()) {
        // The copy has served its purpose once the type is stored; keeping it would make a later
        // save compare with a state that is already out of date.
        typeCharge_.reset();
        if (!avis.isEmpty()) ModVOLYRA::Message(avis);
    }
    return refus;
}

// Works on the row selected in the list, outside the editor, so it has to find the row and do its
// own checks. Without a selected row it does nothing.
void Voly_Tab::CmdTADel_Click() {
    const int r = LigneCourante(GridTA);
    if (r < 0) return;
    ModVOLYRA::Garde(QStringLiteral("Voly_Tab.CmdTADel_Click"), [&] {
        const QString code = GridTA->TextMatrix(r, TACode);
        // Every check and the confirmation first; the type, its limits and its points go together.
        const UsageTypeCage u = UsageDuTypeCage(db(), code);
        // Cages in the enrolments block the deletion outright. This comes first, so the user is
        // not asked about limits for a type that cannot go anyway.
        if (u.Cages > 0) {
            ModVOLYRA::Message(
                QStringLiteral("Ce type de cage est utilisé dans les inscriptions\nSuppression impossible"));
            return false;
        }
        // Limits need the user's consent: any answer but Yes ends the deletion with a message.
        // This differs from the categories, where No is passed on to the rule.
        if (u.Limites > 0 &&
            ModVOLYRA::Message(
                QStringLiteral(
                    "Ce type de cage est utilisé dans la gestion des collections\nVoulez vous supprimer "
                    "ces informations"),
                ui::vbYesNo + ui::vbQuestion) != ui::vbYes) {
            ModVOLYRA::Message(QStringLiteral("Abandon procédure suite à la réponse negative"));
            return false;
        }
        // Points do not stop anything; the user is only warned that they go as well. The
        // confirmation further down is still the chance to step back.
        if (u.Points > 0)
            ModVOLYRA::Message(
                QStringLiteral("Il existe des points GPE pour ce type de cage, ils seront aussi supprimés"),
                ui::vbExclamation);
        // Read once more for the name shown in the confirmation, which also ends the deletion if
        // the type has disappeared since the list was filled.
        const std::optional<VolyraTables::TypeCage> t = LitTypeCage(db(), code);
        if (!t) return false;
        if (ModVOLYRA::Message(QStringLiteral("Confirmation suppresion type : ") + code +
                                   QStringLiteral(" : ") + t->Nom,
                               ui::vbYesNo) != ui::vbYes)
            return false;
        if (const QString m = SupprimeTypeCage(db(), code); !m.isEmpty()) {
            ModVOLYRA::Message(m);
            return false;
        }
        // Reading the list again removes the row and also recalculates whether another type may be
        // deleted or added.
        TabTypeCage_ON();
        return true;
    });
}

// ---- cage sizes

void Voly_Tab::dessineTaille(QWidget* o) {
    // As with the other lists, the record frame belongs to the tab and not to the list frame, so
    // that it can lie over the grid.
    FrameTai = Cadre(o, "FrameTai", QStringLiteral("Taille Cage"), 120, 840, 7000, 6500);
    GridTaille = Grille(FrameTai, "GridTaille", 120, 360, 5600, 5900);
    CmdTaiNew = Bouton(FrameTai, "CmdTaiNew", QStringLiteral("&Nouveau"), 5820, 360, 1095, 495);
    FrameTai2 = Cadre(o, "FrameTai2", Creation, 1800, 2000, 5600, 2400);
    FrameTai2->hide();
    Etiquette(FrameTai2, QStringLiteral("Code"), 120, 360, 800, 300);
    TxtTaiCode = Zone(FrameTai2, "TxtTaiCode", 1000, 360, 500, 315, 1);
    Etiquette(FrameTai2, QStringLiteral("Nom"), 120, 760, 800, 300);
    TxtTaiNom = Zone(FrameTai2, "TxtTaiNom", 1000, 760, 3000, 315, 30);
    LblTaiNum = Etiquette(FrameTai2, QStringLiteral("Nombre"), 120, 1160, 800, 300, "LblTaiNum");
    TxtTaiNum = Zone(FrameTai2, "TxtTaiNum", 1000, 1160, 500, 315, 2);
    ChkTaille = Case(FrameTai2, "ChkTaille", QStringLiteral("A Supprimer"), 120, 1600, 2000, 300);
    CmdTaiOK = Bouton(FrameTai2, "CmdTaiOK", QStringLiteral("&OK"), 4200, 360, 1200, 495);
    CmdTaiAnn2 = Bouton(FrameTai2, "CmdTaiAnn2", QStringLiteral("&Annuler"), 4200, 960, 1200, 495);
    CmdTaiDel = Bouton(FrameTai2, "CmdTaiDel", QStringLiteral("Supprimer"), 4200, 1560, 1200, 495);
    // The delete button and the deletion mark are both given to the editor; the Charge callback
    // then decides by the size's usage which of the two is available.
    detailTaille_ = editeur({FrameTai, FrameTai2, GridTaille, CmdTaiNew, CmdTaiOK, CmdTaiAnn2, CmdTaiDel,
                             ChkTaille, Ouverture::DoubleClic, false, Creation, Modification});
    detailTaille_->Vide = [this] {
        TxtTaiCode->clear();
        TxtTaiNom->clear();
        // The number starts at 0 because a new size may well be saved without one while its column
        // is hidden.
        TxtTaiNum->setText(QStringLiteral("0"));
        TxtTaiCode->setEnabled(true);
        TxtTaiCode->setFocus();
    };
    // Rows of this table are found by a position and a code. Sizes are kept under "TC", and the
    // loaded copy is filed in the map under the same text.
    detailTaille_->Charge = [this](int r) {
        const QString code = GridTaille->TextMatrix(r, TaiCode);
        const std::optional<LigneTables> l = LitLigne(db(), QStringLiteral("TC"), code);
        if (!l) {
            ModVOLYRA::Message(QStringLiteral("Erreur Inderteminé"));
            return false;
        }
        // Adds the entry the first time and overwrites it afterwards, so the map holds only the
        // size opened last. The save fetches it with ligneChargee("TC").
        lignesChargees_[QStringLiteral("TC")] = *l;
        // Usage is counted when the row is opened, not when the list is filled, so the buttons
        // reflect the database as it is now.
        const UsageTaille u = UsageDeTaille(db(), code);
        ChkTaille->setEnabled(u.peutMarquer());
        CmdTaiDel->setEnabled(u.peutSupprimer());
        TxtTaiCode->setText(l->Arg);
        TxtTaiCode->setEnabled(false);
        TxtTaiNom->setText(l->Txt);
        // A stored null is shown as 0 in the box, whereas the grid leaves the cell empty. Saving
        // the record afterwards therefore passes 0 to the rules.
        TxtTaiNum->setText(l->Nbr.isNull() ? QStringLiteral("0") : TexteNombre(l->Nbr.toDouble()));
        ChkTaille->setChecked(l->On);
        TxtTaiNom->setFocus();
        return true;
    };
    detailTaille_->Enregistre = [this](ModeDetail m) {
        // An emptied box counts as 0, while text that cannot be read gives an empty optional and
        // is refused. So "" saves 0, "2" saves 2 and "abc" stops with the message.
        const std::optional<double> n = TxtTaiNum->text().isEmpty() ? 0.0 : LitNombre(TxtTaiNum->text());
        if (!n) return QStringLiteral("Le nombre n'est pas numérique");
        // The values are given by position: code, name, number and deletion mark. The order has to
        // follow the members of LigneTables.
        const LigneTables l{TxtTaiCode->text(), TxtTaiNom->text(), *n, ChkTaille->isChecked()};
        const bool creation = m == ModeDetail::Creation;
        QString avis;
        if (const QString refus = EnregistreTaille(db(), l, creation, ligneChargee("TC"), &avis);
            !refus.isEmpty())
            return refus;
        if (!avis.isEmpty()) ModVOLYRA::Message(avis);
        // A creation appends a row at the end, so the list returns to its stored order only when
        // the tab is loaded again. A change rewrites the name and number of the current row; the
        // code is locked and cannot differ.
        if (creation) {
            AjouteLigne(GridTaille, {l.Arg, l.Txt, TxtTaiNum->text()});
        } else if (const int r = LigneCourante(GridTaille); r >= 0) {
            GridTaille->SetTextMatrix(r, TaiNom, l.Txt);
            GridTaille->SetTextMatrix(r, TaiNbr, TxtTaiNum->text());
        }
        return QString();
    };
    // The size is identified by the code box, which is locked while an existing row is open, so it
    // still names the record that was loaded.
    detailTaille_->Supprime = [this](int) {
        Reponse = ModVOLYRA::Message(QStringLiteral("Etes vous sûr de vouloir supprimer cette taille"),
                                     ui::vbYesNo + ui::vbQuestion);
        if (Reponse != ui::vbYes) return false;
        if (const QString m = SupprimeTaille(db(), TxtTaiCode->text()); !m.isEmpty()) {
            ModVOLYRA::Message(m);
            return false;
        }
        // Reached only after the rules have deleted the size; a refused deletion leaves the row
        // where it is.
        if (const int r = LigneCourante(GridTaille); r >= 0) GridTaille->RemoveItem(r);
        return true;
    };
}

// Fills the list and decides whether the number column can be seen. Marked sizes stay in the list
// and are only coloured.
void Voly_Tab::TabTaille_ON() {
    ui::Sablier s;
    FrameTai->setTitle(QStringLiteral("Taille Cage"));
    // "Oui" is also the value used when the key is absent from the INI, so the column is hidden by
    // default. Any other value, such as "Non", shows it.
    const bool masque =
        APIINI::GetINIString(QStringLiteral("MasquerTailleNbr"), QStringLiteral("Oui")) == "Oui";
    EnteteGrille(GridTaille, ColonnesTaille);
    // Must follow EnteteGrille, which receives the column table with the normal width of 600. The
    // cell still holds its text at width 1, so the code can write to it as usual.
    if (masque) GridTaille->SetColWidth(TaiNbr, 1);
    for (const LigneTables& l : ListeTailles(db())) {
        const int r = AjouteLigne(GridTaille,
                                  {l.Arg, l.Txt, l.Nbr.isNull() ? QString() : TexteNombre(l.Nbr.toDouble())});
        if (l.On) ColoreSuppression(GridTaille, r, true);
    }
    if (GridTaille->Rows() > 1) GridTaille->SetRow(1);
    ModifEnCours = 0;
    GridTaille->setFocus();
}

void Voly_Tab::GridTaille_DblClick() {
    detailTaille_->OuvreCourante();
}

bool Voly_Tab::CmdTaiOK_Click() {
    return detailTaille_->Ok();
}

// Asks the editor to delete the open size, which ends in the Supprime callback set up above.
void Voly_Tab::CmdTaiDel_Click() {
    detailTaille_->SupprimeCourant();
}

// ---- awards

void Voly_Tab::dessineRecompense(QWidget* o) {
    // The number of an award is its key but can be changed, so this frame has a button to unlock
    // it and a separate member, ouvertureRC_, that remembers the number it was opened with.
    FrameRC = Cadre(o, "FrameRC", QStringLiteral("Récompense"), 120, 840, 8400, 7000);
    CmdRCNew = Bouton(FrameRC, "CmdRCNew", QStringLiteral("&Nouveau"), 7000, 240, 1200, 495);
    GridRC = Grille(FrameRC, "GridRC", 120, 840, 8100, 6000);
    FrameRC2 = Cadre(o, "FrameRC2", QStringLiteral("Recompense2"), 1800, 2000, 6000, 3000);
    FrameRC2->hide();
    const char* libelles[] = {"Numero", "Code", "Nom", "Montant Prix", "Ordre si palmares"};
    // Same spacing as the boxes: the last label, i = 4, falls at 360 + 4 * 400 = 1960, level with
    // TxtRCOrdre.
    for (int i = 0; i < 5; ++i)
        Etiquette(FrameRC2, QString::fromUtf8(libelles[i]), 120, 360 + i * 400, 1500, 300);
    TxtRcNRec = Zone(FrameRC2, "TxtRcNRec", 1700, 360, 800, 315, 5);
    TxtRCCode = Zone(FrameRC2, "TxtRCCode", 1700, 760, 1500, 315, 10);
    TxtRCNom = Zone(FrameRC2, "TxtRCNom", 1700, 1160, 2800, 315, 30);
    TxtRCPrix = Zone(FrameRC2, "TxtRCPrix", 1700, 1560, 1200, 315, 10);
    TxtRCPrix->setAlignment(Qt::AlignRight);
    TxtRCPrix->setToolTip(QStringLiteral("Montant en euros attribué a l'éleveur pour cette récompense."));
    TxtRCOrdre = Zone(FrameRC2, "TxtRCOrdre", 1700, 1960, 600, 315, 3);
    ChkRec = Case(FrameRC2, "ChkRec", QStringLiteral("A Supprimer"), 120, 2400, 2000, 300);
    CmdRCAnn2 = Bouton(FrameRC2, "CmdRCAnn2", QStringLiteral("&Annuler"), 4680, 240, 1200, 495);
    CmdRCNumero = Bouton(FrameRC2, "CmdRCNumero", QStringLiteral("Change N°"), 4680, 840, 1200, 495);
    CmdRCDel = Bouton(FrameRC2, "CmdRCDel", QStringLiteral("Supprimer"), 4680, 1440, 1200, 495);
    CmdRCOK = Bouton(FrameRC2, "CmdRCOK", QStringLiteral("&OK"), 4680, 2040, 1200, 495);
    FiltreTouches(TxtRcNRec, [](int& k) { return ModFonction::FiltreDecimal(k, false, false); });
    FiltreTouches(TxtRCOrdre, [](int& k) { return ModFonction::FiltreDecimal(k, false, false); });
    FiltreTouches(TxtRCPrix, [](int& k) { return ModFonction::FiltreDecimal(k, true, true); });
    detailRC_ = editeur({FrameRC, FrameRC2, GridRC, CmdRCNew, CmdRCOK, CmdRCAnn2, CmdRCDel, ChkRec,
                         Ouverture::DoubleClic, true, Creation, Modification});
    detailRC_->Vide = [this] {
        // 0 tells the rules that no existing award is behind the frame.
        ouvertureRC_ = 0;
        TxtRcNRec->setText(QStringLiteral("0"));
        TxtRCCode->clear();
        TxtRCNom->clear();
        TxtRCPrix->setText(QStringLiteral("0"));
        TxtRCOrdre->setText(QStringLiteral("0"));
        // The number of a new award is already open for typing, so there is nothing for this
        // button to unlock.
        CmdRCNumero->setEnabled(false);
        TxtRcNRec->setEnabled(true);
        TxtRcNRec->setFocus();
    };
    detailRC_->Charge = [this](int l) { return chargeRecompense(l); };
    detailRC_->Enregistre = [this](ModeDetail m) { return enregistreRecompense(m == ModeDetail::Creation); };
    detailRC_->Supprime = [this](int) { return supprimeRecompense(); };
    connect(CmdRCNumero, &QPushButton::clicked, this, [this] { CmdRCNumero_Click(); });
}

void Voly_Tab::TabRecompense_ON() {
    ui::Sablier s;
    EnteteGrille(GridRC, ColonnesRC);
    for (const VolyraTables::Recompense& r : ListeRecompenses(db())) {
        // The cells follow ColonneRC; the number in the first one is what chargeRecompense
        // converts back to find the award.
        const int l = AjouteLigne(GridRC, {QString::number(r.NRec), r.CodeRec, r.NomRec,
                                           TexteMonnaie(r.Montant), QString::number(r.Ordre)});
        ColoreSuppression(GridRC, l, r.ASupprimer);
    }
    if (GridRC->Rows() > 1) GridRC->SetRow(1);
    ModifEnCours = 0;
}

void Voly_Tab::GridRC_DblClick() {
    detailRC_->OuvreCourante();
}

// Reads the award behind the row and prepares the frame for it. False, after a message, when the
// number is no longer found.
bool Voly_Tab::chargeRecompense(int l) {
    const std::optional<VolyraTables::Recompense> r =
        LitRecompense(db(), GridRC->TextMatrix(l, RCNumero).toInt());
    if (!r) {
        ModVOLYRA::Message(QStringLiteral("Erreur Inderteminé"));
        return false;
    }
    // The count of cages holding the award chooses between the two ways to retire it: with none it
    // can be deleted, with one or more it can only be marked.
    const int cages = CagesDeRecompense(db(), r->NRec);
    // Remembered apart from the number box, which the user may unlock and change before saving.
    ouvertureRC_ = r->NRec;
    recompenseChargee_ = *r;
    CmdRCDel->setEnabled(cages == 0);
    ChkRec->setEnabled(cages > 0);
    CmdRCNumero->setEnabled(true);
    TxtRcNRec->setEnabled(false);
    TxtRcNRec->setText(QString::number(r->NRec));
    TxtRCCode->setText(r->CodeRec);
    TxtRCNom->setText(r->NomRec);
    TxtRCPrix->setText(TexteMonnaie(r->Montant));
    TxtRCOrdre->setText(QString::number(r->Ordre));
    ChkRec->setChecked(r->ASupprimer);
    TxtRCCode->setFocus();
    return true;
}

// Unlocks the number of the open award. Deletion is switched off at the same time, because it goes
// by the number at opening while the box may soon show a different one.
void Voly_Tab::CmdRCNumero_Click() {
    TxtRcNRec->setEnabled(true);
    CmdRCDel->setEnabled(false);
    TxtRcNRec->setFocus();
}

bool Voly_Tab::CmdRCOK_Click() {
    return detailRC_->Ok();
}

// Reads and checks the boxes, asks about the money, stores the award and then updates the grid.
// The checks come before the question, so the user never confirms an amount for a record that the
// first check refuses.
QString Voly_Tab::enregistreRecompense(bool creation) {
    VolyraTables::Recompense r;
    const std::optional<double> n = LitNombre(TxtRcNRec->text());
    // The box is corrected too, so that the screen shows the 0 that is about to be used.
    if (!n) TxtRcNRec->setText(QStringLiteral("0"));
    // Bounds the number before the conversion, since a double too large for int has no defined
    // result. "12" gives 12, "40000" gives 32767 and unreadable text gives 0. A fraction is cut
    // off.
    r.NRec = n && *n <= 32767 && *n >= -32768 ? static_cast<int>(*n) : (n ? 32767 : 0);
    r.CodeRec = TxtRCCode->text();
    r.NomRec = TxtRCNom->text();
    if (!LitNombre(TxtRCOrdre->text())) TxtRCOrdre->setText(QStringLiteral("0"));
    r.Ordre = entier(TxtRCOrdre);
    r.ASupprimer = ChkRec->isChecked();
    // Receives both the number typed and the one at opening, so the rules can tell a renumbering
    // from an unchanged award.
    if (const QString m = ControleRecompense(db(), r, ouvertureRC_, creation); !m.isEmpty()) return m;
    std::optional<dao::Currency> prix = LitMonnaie(TxtRCPrix->text());
    // An unreadable price becomes 0 in the box and in the record instead of being refused, and a
    // price of 0 then passes without the question below.
    if (!prix) {
        TxtRCPrix->setText(QStringLiteral("0"));
        prix = dao::Currency();
    }
    r.Montant = *prix;
    // Only an amount above 0 has to be confirmed. On No the award stays unsaved, and RefusMontre
    // tells the editor that the user has already had the message, so no second one is shown.
    if (r.Montant > dao::Currency() &&
        ModVOLYRA::Message(QStringLiteral("Voulez vous vraiment affecter ") + TexteMonnaie(r.Montant) +
                               QStringLiteral(" pour cette récompense"),
                           ui::vbYesNo + ui::vbQuestion) != ui::vbYes)
        return ModVOLYRA::EditeurDetail::RefusMontre();
    QString avis;
    if (const QString m =
            EnregistreRecompense(db(), r, ouvertureRC_, creation, chargee(recompenseChargee_), &avis);
        !m.isEmpty())
        return m;
    // With a notice the stored award is read back into r, by its new number if that was changed.
    // The cells built below then show what the database holds.
    if (!avis.isEmpty()) {
        ModVOLYRA::Message(avis);
        // The grid shows what is stored, another station's values included.
        if (const std::optional<VolyraTables::Recompense> lue = LitRecompense(db(), r.NRec)) r = *lue;
    }
    // Listed in the order of ColonneRC, because the loop below uses the column number as the index
    // into this list.
    const QStringList cellules{QString::number(r.NRec), r.CodeRec, r.NomRec, TexteMonnaie(r.Montant),
                               QString::number(r.Ordre)};
    if (creation) {
        AjouteLigne(GridRC, cellules);
    } else if (const int l = LigneCourante(GridRC); l >= 0) {
        for (int c = RCNumero; c <= RCOrdre; ++c) GridRC->SetTextMatrix(l, c, cellules[c]);
    }
    return QString();
}

void Voly_Tab::CmdRCDel_Click() {
    detailRC_->SupprimeCourant();
}

// Deletes by the number at opening and not by the box. The warning about points is shown first, so
// the user knows their fate before answering the question.
bool Voly_Tab::supprimeRecompense() {
    const int n = ouvertureRC_;
    if (PointsDeRecompense(db(), n) > 0)
        ModVOLYRA::Message(
            QStringLiteral("Il existe des points GPE pour cette récompense, ils seront aussi supprimés"),
            ui::vbExclamation);
    Reponse = ModVOLYRA::Message(QStringLiteral("Etes vous sûr de vouloir supprimer cette récompense"),
                                 ui::vbYesNo + ui::vbQuestion);
    if (Reponse != ui::vbYes) return false;
    if (const QString m = SupprimeRecompense(db(), n); !m.isEmpty()) {
        ModVOLYRA::Message(m);
        return false;
    }
    if (const int l = LigneCourante(GridRC); l >= 0) GridRC->RemoveItem(l);
    return true;
}

// ---- shipping modes

void Voly_Tab::dessineMode(QWidget* o) {
    // Of the list tabs with a record frame, this is one of two, with the currencies, that offer no
    // deletion: a mode can only be marked.
    FrameMd = Cadre(o, "FrameMd", QStringLiteral("Mode Expédition"), 120, 840, 6000, 6500);
    GridMD = Grille(FrameMd, "GridMD", 120, 360, 4600, 5900);
    CmdMdNew = Bouton(FrameMd, "CmdMdNew", QStringLiteral("&Nouveau"), 4800, 360, 1095, 495);
    FrameMd2 = Cadre(o, "FrameMd2", Creation, 1800, 2000, 5600, 2000);
    FrameMd2->hide();
    Etiquette(FrameMd2, QStringLiteral("Code"), 120, 360, 800, 300);
    TxtMdCode = Zone(FrameMd2, "TxtMdCode", 1000, 360, 600, 315, 3);
    Etiquette(FrameMd2, QStringLiteral("Nom"), 120, 760, 800, 300);
    TxtMdNom = Zone(FrameMd2, "TxtMdNom", 1000, 760, 3000, 315, 30);
    ChkMod = Case(FrameMd2, "ChkMod", QStringLiteral("A Supprimer"), 120, 1200, 2000, 300);
    CmdMdOk = Bouton(FrameMd2, "CmdMdOk", QStringLiteral("&OK"), 4200, 360, 1200, 495);
    CmdMdAnn2 = Bouton(FrameMd2, "CmdMdAnn2", QStringLiteral("&Annuler"), 4200, 960, 1200, 495);
    // Codes are numeric, which the save relies on when it converts the code to a number for the
    // grid.
    FiltreTouches(TxtMdCode, ModVOLYRA::FiltreChiffre);
    detailMode_ = editeur({FrameMd, FrameMd2, GridMD, CmdMdNew, CmdMdOk, CmdMdAnn2, nullptr, nullptr,
                           Ouverture::DoubleClic, false, Creation, Modification});
    // The number of the row has no box in this tab, so the binding leaves that member as the
    // caller prepared it.
    liaisonMode_.Texte(TxtMdCode, &LigneTables::Arg)
        .Texte(TxtMdNom, &LigneTables::Txt)
        .Case(ChkMod, &LigneTables::On);
    detailMode_->Vide = [this] {
        // The rules propose the next code, and the user may still overwrite it because the box is
        // unlocked just below.
        liaisonMode_.Ecrit({ProchainCodeMode(db()), QString(), 0, false});
        TxtMdCode->setEnabled(true);
        TxtMdCode->setFocus();
    };
    // Modes lie in the same table as sizes and currencies, under the position "ME", and the loaded
    // copy is filed in the map under that text.
    detailMode_->Charge = [this](int r) {
        const std::optional<LigneTables> l =
            LitLigne(db(), QStringLiteral("ME"), GridMD->TextMatrix(r, MdCode));
        if (!l) {
            ModVOLYRA::Message(QStringLiteral("Erreur Inderteminé"));
            return false;
        }
        lignesChargees_[QStringLiteral("ME")] = *l;
        liaisonMode_.Ecrit(*l);
        TxtMdCode->setEnabled(false);
        TxtMdNom->setFocus();
        return true;
    };
    detailMode_->Enregistre = [this](ModeDetail m) {
        const bool creation = m == ModeDetail::Creation;
        // The record starts with a number of 0, because the binding only fills the code, the name
        // and the mark.
        LigneTables l{QString(), QString(), 0, false};
        liaisonMode_.Lit(l);
        QString avis;
        if (const QString refus = EnregistreMode(db(), l, creation, ligneChargee("ME"), &avis);
            !refus.isEmpty())
            return refus;
        if (!avis.isEmpty()) ModVOLYRA::Message(avis);
        if (creation) {
            // The conversion drops leading zeros, so a code typed as "05" appears as 5.
            AjouteLigne(GridMD, {QString::number(l.Arg.toInt()), l.Txt});
        } else if (const int r = LigneCourante(GridMD); r >= 0) {
            // The code is locked in a change, so only the name and the colour can differ. Passing
            // the mark as it is also clears the colour when the mark was taken off.
            GridMD->SetTextMatrix(r, MdNom, l.Txt);
            ColoreSuppression(GridMD, r, l.On);
        }
        return QString();
    };
}

// Marked modes remain in the list in their deletion colour, so they can be opened again and the
// mark removed.
void Voly_Tab::TabMode_ON() {
    ui::Sablier s;
    EnteteGrille(GridMD, ColonnesMD);
    for (const LigneTables& l : ListeModes(db())) {
        const int r = AjouteLigne(GridMD, {l.Arg, l.Txt});
        if (l.On) ColoreSuppression(GridMD, r, true);
    }
    if (GridMD->Rows() > 1) GridMD->SetRow(1);
    ModifEnCours = 0;
}

void Voly_Tab::GridMD_DblClick() {
    detailMode_->OuvreCourante();
}

bool Voly_Tab::CmdMdOk_Click() {
    return detailMode_->Ok();
}

// ---- currencies

void Voly_Tab::dessineDevise(QWidget* o) {
    // Unlike the sizes and modes, a currency opens on a single click, and its list therefore
    // starts without a chosen row.
    FrameDevise = Cadre(o, "FrameDevise", QStringLiteral("Devise"), 120, 840, 6000, 6500);
    GridDevise = Grille(FrameDevise, "GridDevise", 120, 360, 4600, 5900);
    CmdDeviseNew = Bouton(FrameDevise, "CmdDeviseNew", QStringLiteral("&Nouveau"), 4800, 360, 1095, 495);
    FrameDevise2 = Cadre(o, "FrameDevise2", Creation, 1800, 2000, 5600, 2400);
    FrameDevise2->hide();
    Etiquette(FrameDevise2, QStringLiteral("Code"), 120, 360, 800, 300);
    TxtDeviseCode = Zone(FrameDevise2, "TxtDeviseCode", 1000, 360, 600, 315, 2);
    Etiquette(FrameDevise2, QStringLiteral("Nom"), 120, 760, 800, 300);
    TxtDeviseNom = Zone(FrameDevise2, "TxtDeviseNom", 1000, 760, 2400, 315, 15);
    Etiquette(FrameDevise2, QStringLiteral("Taux"), 120, 1160, 800, 300);
    TxtDeviseTaux = Zone(FrameDevise2, "TxtDeviseTaux", 1000, 1160, 1200, 315, 8);
    FiltreTouches(TxtDeviseTaux, ModVOLYRA::FiltreNumDecimal);
    ChkDevise = Case(FrameDevise2, "ChkDevise", QStringLiteral("A Supprimer"), 120, 1600, 2000, 300);
    CmdDeviseOk = Bouton(FrameDevise2, "CmdDeviseOk", QStringLiteral("&OK"), 4200, 360, 1200, 495);
    CmdDeviseAnn2 = Bouton(FrameDevise2, "CmdDeviseAnn2", QStringLiteral("&Annuler"), 4200, 960, 1200, 495);
    // The two null pointers stand for the delete button and the deletion mark. The mark does exist
    // in this frame, but its state is not driven by usage.
    detailDevise_ = editeur({FrameDevise, FrameDevise2, GridDevise, CmdDeviseNew, CmdDeviseOk, CmdDeviseAnn2,
                             nullptr, nullptr, Ouverture::Clic, false, Creation, Modification});
    detailDevise_->Vide = [this] {
        TxtDeviseCode->clear();
        TxtDeviseNom->clear();
        TxtDeviseTaux->setText(QStringLiteral("0"));
        // Cleared by hand, as otherwise the mark of the currency opened before would carry over to
        // the new one.
        ChkDevise->setChecked(false);
        TxtDeviseCode->setEnabled(true);
        TxtDeviseCode->setFocus();
    };
    detailDevise_->Charge = [this](int r) {
        const std::optional<LigneTables> l =
            LitLigne(db(), QStringLiteral("DV"), GridDevise->TextMatrix(r, DeviseCode));
        if (!l) {
            ModVOLYRA::Message(QStringLiteral("Erreur Inderteminé"));
            return false;
        }
        // Filed under "DV", the position under which currencies are stored; the save takes it back
        // through ligneChargee.
        lignesChargees_[QStringLiteral("DV")] = *l;
        TxtDeviseCode->setEnabled(false);
        TxtDeviseCode->setText(l->Arg);
        TxtDeviseNom->setText(l->Txt);
        TxtDeviseTaux->setText(TexteNombre(l->Nbr.toDouble()));
        ChkDevise->setChecked(l->On);
        TxtDeviseNom->setFocus();
        return true;
    };
    // Shows its own refusals instead of returning their text, because the cursor has to be placed
    // after the message.
    detailDevise_->Enregistre = [this](ModeDetail m) {
        const bool creation = m == ModeDetail::Creation;
        QString avis;
        // The boxes are passed as text, so reading and checking the rate is left to the rules
        // file.
        const QString refus =
            EnregistreDevise(db(), TxtDeviseCode->text(), TxtDeviseNom->text(), TxtDeviseTaux->text(),
                             ChkDevise->isChecked(), creation, ligneChargee("DV"), &avis);
        if (refus.isEmpty() && !avis.isEmpty()) ModVOLYRA::Message(avis);
        if (!refus.isEmpty()) {
            ModVOLYRA::Message(refus);
            // Recognises a refusal about the rate by its first words. If that wording changes in
            // the rules, the message is still shown but the cursor no longer goes to the rate.
            if (refus.startsWith(QStringLiteral("Le taux"))) TxtDeviseTaux->setFocus();
            // The message was shown two lines above; this value keeps the editor from showing
            // another while still counting as a refusal.
            return ModVOLYRA::EditeurDetail::RefusMontre();
        }
        if (creation) {
            AjouteLigne(GridDevise, {TxtDeviseCode->text(), TxtDeviseNom->text(), TxtDeviseTaux->text()});
        } else if (const int r = LigneCourante(GridDevise); r >= 0) {
            GridDevise->SetTextMatrix(r, DeviseNom, TxtDeviseNom->text());
            GridDevise->SetTextMatrix(r, DeviseTaux, TxtDeviseTaux->text());
            // Called with the current state of the mark, so the row is coloured when it is set and
            // returned to normal when it is cleared.
            ColoreSuppression(GridDevise, r, ChkDevise->isChecked());
        }
        return QString();
    };
}

// Reads the currencies and colours the marked ones. The rate is aligned to the right for this grid
// only after its columns have been set up.
void Voly_Tab::TabDevise_ON() {
    ui::Sablier s;
    EnteteGrille(GridDevise, ColonnesDevise);
    GridDevise->SetColAlignment(DeviseTaux, ui::flexAlignRightCenter);
    for (const LigneTables& l : ListeDevises(db())) {
        const int r = AjouteLigne(GridDevise, {l.Arg, l.Txt, TexteNombre(l.Nbr.toDouble())});
        if (l.On) ColoreSuppression(GridDevise, r, true);
    }
    GridDevise->SetRow(0); // no row chosen until a click
    ModifEnCours = 0;
}

void Voly_Tab::GridDevise_Click() {
    detailDevise_->OuvreCourante();
}

bool Voly_Tab::CmdDeviseOk_Click() {
    return detailDevise_->Ok();
}

// ---- annex sale items

void Voly_Tab::dessineAnnexe(QWidget* o) {
    // The price of an annex item may be negative. The sign comes from a check box, and the price
    // text is adjusted to it on each click and before saving.
    FrameEmb = Cadre(o, "FrameEmb", QStringLiteral("Annexe à la facture"), 120, 840, 7000, 6500);
    GridEmb = Grille(FrameEmb, "GridEmb", 120, 360, 5600, 5900);
    CmdEmbNew = Bouton(FrameEmb, "CmdEmbNew", QStringLiteral("&Nouveau"), 5820, 360, 1095, 495);
    FrameEmb2 = Cadre(o, "FrameEmb2", Creation, 1800, 2000, 5600, 2800);
    FrameEmb2->hide();
    Etiquette(FrameEmb2, QStringLiteral("Code"), 120, 360, 800, 300);
    TxtEmbCode = Zone(FrameEmb2, "TxtEmbCode", 1000, 360, 700, 315, 4);
    Etiquette(FrameEmb2, QStringLiteral("Nom"), 120, 760, 800, 300);
    TxtEmbNom = Zone(FrameEmb2, "TxtEmbNom", 1000, 760, 3000, 315, 30);
    Etiquette(FrameEmb2, QStringLiteral("Prix"), 120, 1160, 800, 300);
    TxtEmbPrix = Zone(FrameEmb2, "TxtEmbPrix", 1000, 1160, 1200, 315, 10);
    FiltreTouches(TxtEmbPrix, ModVOLYRA::FiltreNumDecimal);
    ChkEmbNegatif =
        Case(FrameEmb2, "ChkEmbNegatif", QStringLiteral("Valeur négative"), 2300, 1160, 1800, 300);
    ChkEmb = Case(FrameEmb2, "ChkEmb", QStringLiteral("A Supprimer"), 120, 1600, 2000, 300);
    CmdEmbOk = Bouton(FrameEmb2, "CmdEmbOk", QStringLiteral("&OK"), 4200, 360, 1200, 495);
    CmdEmbAnn2 = Bouton(FrameEmb2, "CmdEmbAnn2", QStringLiteral("&Annuler"), 4200, 960, 1200, 495);
    CmdEmbDel = Bouton(FrameEmb2, "CmdEmbDel", QStringLiteral("Supprimer"), 4200, 1560, 1200, 495);
    // The clicked signal comes from the user only and not from setChecked, so loading a record can
    // set the box without the price text being rewritten in between.
    connect(ChkEmbNegatif, &QCheckBox::clicked, this, [this] { Signe_PrixAnnexe(); });
    detailEmb_ = editeur({FrameEmb, FrameEmb2, GridEmb, CmdEmbNew, CmdEmbOk, CmdEmbAnn2, CmdEmbDel, ChkEmb,
                          Ouverture::DoubleClic, false, Creation, Modification});
    detailEmb_->Vide = [this] {
        TxtEmbCode->clear();
        TxtEmbNom->clear();
        // The price starts at 0 with the sign box cleared further down, so a new item begins as a
        // positive one.
        TxtEmbPrix->setText(QStringLiteral("0"));
        TxtEmbCode->setEnabled(true);
        ChkEmbNegatif->setChecked(false);
        TxtEmbCode->setFocus();
    };
    detailEmb_->Charge = [this](int r) {
        const std::optional<VolyraTables::Annexe> a =
            LitAnnexe(db(), GridEmb->TextMatrix(r, EmbCode).toInt());
        if (!a) {
            ModVOLYRA::Message(QStringLiteral("Erreur Inderteminé"));
            return false;
        }
        annexeChargee_ = *a;
        // As with the awards, usage decides: an item never sold can be deleted, one with sales can
        // only be marked.
        const int ventes = VentesDeAnnexe(db(), a->CodeEmb);
        CmdEmbDel->setEnabled(ventes == 0);
        ChkEmb->setEnabled(ventes > 0);
        TxtEmbCode->setEnabled(false);
        TxtEmbCode->setText(QString::number(a->CodeEmb));
        TxtEmbNom->setText(a->NomEmb);
        TxtEmbPrix->setText(TexteMontant(a->Prix));
        ChkEmb->setChecked(a->ASupprimer);
        // The box follows the stored price: -2.5 ticks it, 0 and 2.5 leave it clear. It is set
        // after the price, and neither step triggers the other.
        ChkEmbNegatif->setChecked(a->Prix < dao::Currency());
        TxtEmbNom->setFocus();
        return true;
    };
    detailEmb_->Enregistre = [this](ModeDetail m) {
        const bool creation = m == ModeDetail::Creation;
        // The price may have been typed after the box was ticked, so the sign is applied once
        // more. Without this, "5" under a ticked box would reach the rules without its sign.
        Signe_PrixAnnexe();
        QString avis;
        const QString refus = EnregistreAnnexe(db(), TxtEmbCode->text(), TxtEmbNom->text(),
                                               TxtEmbPrix->text(), ChkEmbNegatif->isChecked(),
                                               ChkEmb->isChecked(), creation, chargee(annexeChargee_), &avis);
        if (!refus.isEmpty()) return refus;
        if (!avis.isEmpty()) {
            ModVOLYRA::Message(avis);
            // The grid shows what is stored, another station's values included.
            if (const std::optional<VolyraTables::Annexe> lue = LitAnnexe(db(), TxtEmbCode->text().toInt())) {
                // The boxes themselves are refreshed because the grid rows below are built from
                // their text.
                TxtEmbNom->setText(lue->NomEmb);
                TxtEmbPrix->setText(TexteMontant(lue->Prix));
            }
        }
        if (creation) {
            // The price cell shows the text of the box, sign included, and not a newly formatted
            // amount.
            AjouteLigne(GridEmb, {TxtEmbCode->text(), TxtEmbNom->text(), TxtEmbPrix->text()});
        } else if (const int r = LigneCourante(GridEmb); r >= 0) {
            GridEmb->SetTextMatrix(r, EmbNom, TxtEmbNom->text());
            GridEmb->SetTextMatrix(r, EmbPrix, TxtEmbPrix->text());
        }
        return QString();
    };
    detailEmb_->Supprime = [this](int) {
        Reponse = ModVOLYRA::Message(QStringLiteral("Etes vous sûr de vouloir supprimer cette vente annexe"),
                                     ui::vbYesNo + ui::vbQuestion);
        if (Reponse != ui::vbYes) return false;
        // The code box is locked for an existing item, so it still holds the key that was loaded.
        if (const QString m = SupprimeAnnexe(db(), TxtEmbCode->text().toInt()); !m.isEmpty()) {
            ModVOLYRA::Message(m);
            return false;
        }
        if (const int r = LigneCourante(GridEmb); r >= 0) GridEmb->RemoveItem(r);
        return true;
    };
}

// Has no effect beyond the text of the box; the record changes only when it is saved.
void Voly_Tab::Signe_PrixAnnexe() {
    TxtEmbPrix->setText(PrixSigne(TxtEmbPrix->text(), ChkEmbNegatif->isChecked()));
}

// Reads the items of the tab called Annexe. Those marked for deletion stay visible in their
// colour, and the first item is selected if there is one.
void Voly_Tab::TabEmballage_ON() {
    ui::Sablier s;
    EnteteGrille(GridEmb, ColonnesEmb);
    GridEmb->SetColAlignment(EmbPrix, ui::flexAlignRightCenter);
    for (const VolyraTables::Annexe& a : ListeAnnexes(db())) {
        const int r = AjouteLigne(GridEmb, {QString::number(a.CodeEmb), a.NomEmb, TexteMontant(a.Prix)});
        if (a.ASupprimer) ColoreSuppression(GridEmb, r, true);
    }
    if (GridEmb->Rows() > 1) GridEmb->SetRow(1);
    ModifEnCours = 0;
}

void Voly_Tab::GridEmb_DblClick() {
    detailEmb_->OuvreCourante();
}

bool Voly_Tab::CmdEmbOk_Click() {
    return detailEmb_->Ok();
}

void Voly_Tab::CmdEmbDel_Click() {
    detailEmb_->SupprimeCourant();
}

// ---- honour prizes

void Voly_Tab::dessinePrixH(QWidget* o) {
    // The record frame stands beside the list and not over it: the list ends at 120 + 6800 = 6920
    // and the frame begins at 7000. The grid therefore stays in view while a prize is open. The
    // series frame uses the same place.
    FramePH1 = Cadre(o, "FramePH1", QString(), 120, 840, 6800, 7000);
    GridPH = Grille(FramePH1, "GridPH", 120, 240, 5300, 6600);
    CmdPHNew = Bouton(FramePH1, "CmdPHNew", QStringLiteral("&Nouveau"), 5500, 240, 1200, 495);
    CmdPhSerie = Bouton(FramePH1, "CmdPhSerie", QStringLiteral("Nouvel série"), 5500, 840, 1200, 495);
    FramePH2 = Cadre(o, "FramePH2", QStringLiteral("Prix Honneur"), 7000, 840, 5000, 3000);
    FramePH2->hide();
    const char* libelles[] = {"Numero", "Code", "Nom"};
    for (int i = 0; i < 3; ++i)
        Etiquette(FramePH2, QString::fromUtf8(libelles[i]), 120, 360 + i * 400, 800, 300);
    TxtPHNumero = Zone(FramePH2, "TxtPHNumero", 1000, 360, 800, 315, 5);
    TxtPHCode = Zone(FramePH2, "TxtPHCode", 1000, 760, 800, 315, 5);
    TxtPHNom = Zone(FramePH2, "TxtPHNom", 1000, 1160, 3800, 315, 50);
    ChkPHFait = Case(FramePH2, "ChkPHFait", QStringLiteral("Déjà attribué"), 120, 1600, 2000, 300);
    // Whether a prize was awarded is only displayed here; the save does not pass this box to the
    // rules.
    ChkPHFait->setEnabled(false);
    LblPHCage = Etiquette(FramePH2, QString(), 2200, 1600, 2600, 300, "LblPHCage");
    LblPHCage->hide();
    CmdPHAnn = Bouton(FramePH2, "CmdPHAnn", QStringLiteral("&Annuler"), 120, 2200, 1200, 495);
    CmdPHDel = Bouton(FramePH2, "CmdPHDel", QStringLiteral("Supprimer"), 1800, 2200, 1200, 495);
    // Shown only when an existing prize is opened, since a new one has nothing to delete.
    CmdPHDel->hide();
    CmdPHOK = Bouton(FramePH2, "CmdPHOK", QStringLiteral("&OK"), 3480, 2200, 1200, 495);

    FramePH3 = Cadre(o, "FramePH3", QStringLiteral("Serie prix honneur"), 7000, 840, 5000, 3000);
    FramePH3->hide();
    auto chiffres = [](int& k) { return ModFonction::FiltreDecimal(k, false, false); };
    Etiquette(FramePH3, QStringLiteral("Du N°"), 120, 360, 800, 300);
    TxtPHNSerie[0] = Zone(FramePH3, "TxtPHNSerie_0", 1000, 360, 800, 315, 5);
    Etiquette(FramePH3, QStringLiteral("au N°"), 2000, 360, 800, 300);
    TxtPHNSerie[1] = Zone(FramePH3, "TxtPHNSerie_1", 2800, 360, 800, 315, 5);
    Etiquette(FramePH3, QStringLiteral("Code"), 120, 760, 800, 300);
    TxtPH3Code = Zone(FramePH3, "TxtPH3Code", 1000, 760, 800, 315, 5);
    TxtPH3NCode = Zone(FramePH3, "TxtPH3NCode", 2000, 760, 800, 315, 5);
    ChkPH3Unique = Case(FramePH3, "ChkPH3Unique", QStringLiteral("Unique"), 3000, 760, 1200, 300);
    Etiquette(FramePH3, QStringLiteral("Nom"), 120, 1160, 800, 300);
    TxtPH3Nom = Zone(FramePH3, "TxtPH3Nom", 1000, 1160, 3800, 315, 50);
    CmdPH3Ann = Bouton(FramePH3, "CmdPH3Ann", QStringLiteral("&Annuler"), 120, 2200, 1200, 495);
    CmdPH3OK = Bouton(FramePH3, "CmdPH3OK", QStringLiteral("&OK"), 3480, 2200, 1200, 495);
    // The number box of the single prize has no such filter, so its save has to deal with
    // unreadable text itself.
    for (QLineEdit* z : {TxtPHNSerie[0], TxtPHNSerie[1], TxtPH3NCode}) FiltreTouches(z, chiffres);

    detailPH_ = editeur({FramePH1, FramePH2, GridPH, CmdPHNew, CmdPHOK, CmdPHAnn, CmdPHDel, nullptr,
                         Ouverture::Clic, false, Creation, Modification});
    // While a prize is open, no other is begun.
    auto commandes = [this](bool actives) {
        CmdPHNew->setEnabled(actives);
        CmdPhSerie->setEnabled(actives);
    };
    // commandes is taken by value: it is a local of this method, and a reference to it would be
    // invalid by the time the editor calls back.
    detailPH_->Vide = [this, commandes] {
        commandes(false);
        CmdPHOK->setDefault(true);
        TxtPHNumero->setEnabled(true);
        CmdPHDel->hide();
        TxtPHNumero->setText(QStringLiteral("0"));
        // A ready-made code that matches the number 0 above it; both can be overwritten before
        // saving.
        TxtPHCode->setText(QStringLiteral("PH0"));
        TxtPHNom->clear();
        ChkPHFait->setChecked(false);
        LblPHCage->hide();
    };
    detailPH_->Charge = [this, commandes](int r) {
        commandes(false);
        CmdPHOK->setDefault(true);
        // The number is the key of the prize and stays fixed once the prize exists.
        TxtPHNumero->setEnabled(false);
        CmdPHDel->show();
        // The prize as stored now, which the save compares with what is stored then.
        const std::optional<VolyraTables::PrixHonneur> lu =
            VolyraTables::LitPrixHonneur(db(), GridPH->TextMatrix(r, PHNumero).toInt());
        if (!lu) {
            ModVOLYRA::Message(
                ModVOLYRA::AvisSupprime(QStringLiteral("Prix ") + GridPH->TextMatrix(r, PHNumero)));
            return false;
        }
        TxtPHNumero->setText(QString::number(lu->NumeroPH));
        TxtPHCode->setText(lu->CodePH);
        TxtPHNom->setText(lu->NomPH);
        ChkPHFait->setChecked(lu->Fait);
        // Handed to the save as the state the user started from.
        prixCharge_ = lu;
        // The cage is looked up separately from the prize record; an empty result means that no
        // cage holds the prize, and the label is then hidden.
        const std::optional<long> cage = CageDuPrix(db(), GridPH->TextMatrix(r, PHNumero).toInt());
        LblPHCage->setText(cage ? QStringLiteral("N° Cage : %1").arg(*cage) : QString());
        LblPHCage->setVisible(cage.has_value());
        // Both conditions are needed: a prize marked as awarded or one attached to a cage cannot
        // be deleted. The Supprime callback checks again, as this state can age while the frame is
        // open.
        CmdPHDel->setEnabled(!ChkPHFait->isChecked() && !cage);
        return true;
    };
    detailPH_->Enregistre = [this](ModeDetail m) {
        const bool creation = m == ModeDetail::Creation;
        // Text that is not a number becomes 0 in the box, and the rules then judge that 0 like any
        // typed number.
        if (!LitNombre(TxtPHNumero->text())) TxtPHNumero->setText(QStringLiteral("0"));
        QString avis;
        const QString refus = EnregistrePrixHonneur(db(), TxtPHNumero->text(), TxtPHCode->text(),
                                                    TxtPHNom->text(), creation, chargee(prixCharge_), &avis);
        if (!refus.isEmpty()) return refus;
        if (!avis.isEmpty()) {
            ModVOLYRA::Message(avis);
            // The grid shows what is stored, another station's values included.
            if (const std::optional<VolyraTables::PrixHonneur> lu =
                    LitPrixHonneur(db(), TxtPHNumero->text().toInt())) {
                // Only the code and the name are refreshed, as the number cannot differ and the
                // grid update below reads these two boxes.
                TxtPHCode->setText(lu->CodePH);
                TxtPHNom->setText(lu->NomPH);
            }
        }
        if (creation) {
            // The number goes through an integer, so "007" is listed as 7. The last cell is Non,
            // since a prize just created has not been awarded.
            AjouteLigne(GridPH, {QString::number(TxtPHNumero->text().toInt()), TxtPHCode->text(),
                                 TxtPHNom->text(), oui(false)});
        } else if (const int r = LigneCourante(GridPH); r >= 0) {
            GridPH->SetTextMatrix(r, PHCode, TxtPHCode->text());
            GridPH->SetTextMatrix(r, PHNom, TxtPHNom->text());
        }
        return QString();
    };
    detailPH_->Supprime = [this](int) {
        const int n = TxtPHNumero->text().toInt();
        // What the grid showed may be old: the prize is read again now.
        if (const QString m = RefusSuppressionPrix(db(), n); !m.isEmpty()) {
            ModVOLYRA::Message(m);
            return false;
        }
        if (ModVOLYRA::Message(QStringLiteral("Etes vous sûr de vouloir supprimer ce prix d'honneur"),
                               ui::vbYesNo + ui::vbQuestion) != ui::vbYes)
            return false;
        if (const QString m = SupprimePrixHonneur(db(), n); !m.isEmpty()) {
            ModVOLYRA::Message(m);
            return false;
        }
        // The list is read again instead of removing one row, which also returns the selection to
        // the captions and leaves no prize chosen.
        Charge_PrixHonneur();
        return true;
    };
    // editeur has already installed a closing handler. It is kept and called first, because
    // replacing it alone would lose what the editor does on closing. The added step gives back the
    // two creation buttons that opening a prize had disabled.
    const auto fermeture = detailPH_->SurFermeture;
    detailPH_->SurFermeture = [fermeture, commandes] {
        fermeture();
        commandes(true);
    };

    // A series of prizes: a frame of its own over the list, for creation only.
    detailSeriePH_ = editeur({FramePH1, FramePH3, nullptr, CmdPhSerie, CmdPH3OK, CmdPH3Ann});
    detailSeriePH_->Vide = [this] {
        // Takes the present top of the single-prize frame and keeps its own left edge, so both
        // appear at the same height even if that frame has been moved since it was drawn.
        FramePH3->move(FramePH3->x(), FramePH2->y());
        // Opens with the smallest useful range, from 1 to 2.
        TxtPHNSerie[0]->setText(QStringLiteral("1"));
        TxtPHNSerie[1]->setText(QStringLiteral("2"));
        TxtPH3Code->clear();
        TxtPH3NCode->setText(QStringLiteral("1"));
        TxtPH3Nom->clear();
    };
    detailSeriePH_->Enregistre = [this](ModeDetail) {
        // Filled by the rules with the prizes they made, so the grid can show them without reading
        // the whole list again.
        std::vector<PrixHonneur> crees;
        // The boxes go over as text and by position: first number, last number, code, code number,
        // the Unique option and the name. Checking them is the task of GenereSeriePrix.
        const SeriePrix s{TxtPHNSerie[0]->text(), TxtPHNSerie[1]->text(),    TxtPH3Code->text(),
                          TxtPH3NCode->text(),    ChkPH3Unique->isChecked(), TxtPH3Nom->text()};
        // A refusal returns here, before a row has been added to the grid.
        if (const QString m = GenereSeriePrix(db(), s, &crees); !m.isEmpty()) return m;
        for (const PrixHonneur& p : crees)
            AjouteLigne(GridPH, {QString::number(p.NumeroPH), p.CodePH, p.NomPH, oui(false)});
        return QString();
    };
}

// Loads the prizes, and is run again after a deletion. The grid is hidden while it is filled, so
// it is not repainted for each row of a long list.
void Voly_Tab::Charge_PrixHonneur() {
    ui::Sablier s;
    GridPH->hide();
    EnteteGrille(GridPH, ColonnesPH);
    for (const PrixHonneur& p : ListePrixHonneur(db()))
        AjouteLigne(GridPH, {QString::number(p.NumeroPH), p.CodePH, p.NomPH, oui(p.Fait)});
    GridPH->SetRow(0); // no row chosen until a click
    GridPH->show();
    ModifEnCours = 0;
}

// A single click opens a prize, which is why the loader leaves no row selected.
void Voly_Tab::GridPH_Click() {
    detailPH_->OuvreCourante();
}

bool Voly_Tab::CmdPHOK_Click() {
    return detailPH_->Ok();
}

void Voly_Tab::CmdPHDel_Click() {
    detailPH_->SupprimeCourant();
}

// Serves the series frame only: success here means that a whole range of prizes was created, whose
// rows are already in the grid.
bool Voly_Tab::CmdPH3OK_Click() {
    return detailSeriePH_->Ok();
}

// ---- category and cage-type limits

void Voly_Tab::dessineCatType(QWidget* o) {
    // Edits the minimum and maximum number of cages for a pair of category and cage type. The pair
    // is the key, so it can be chosen only when a limit is created.
    FrameTypeCat1 = Cadre(o, "FrameTypeCat1", QStringLiteral("Type de Cage/Catégorie"), 120, 840, 9000, 6500);
    GridTypeCat = Grille(FrameTypeCat1, "GridTypeCat", 120, 360, 7400, 5900);
    CmdTypeCatAdd = Bouton(FrameTypeCat1, "CmdTypeCatAdd", QStringLiteral("&Nouveau"), 7620, 360, 1200, 495);
    CmdTypeCatDel =
        Bouton(FrameTypeCat1, "CmdTypeCatDel", QStringLiteral("&Suppression "), 7620, 960, 1200, 495);
    // Occupies exactly the place of the list frame, so the two are alternatives: the list, or the
    // notice that the tab is inactive.
    FrameTypeCat3 = Cadre(o, "FrameTypeCat3", QStringLiteral("Type de Cage/Catégorie"), 120, 840, 9000, 6500);
    QLabel* inactif =
        Etiquette(FrameTypeCat3, QStringLiteral("Onglet inactif si pas de gestion des collections"), 240,
                  2400, 8500, 900);
    QFont f = inactif->font();
    f.setPointSize(18);
    f.setBold(true);
    inactif->setFont(f);
    inactif->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0)"));
    FrameTypeCat2 =
        Cadre(o, "FrameTypeCat2", QStringLiteral("Detail Type de Cage/Catégorie"), 1800, 2000, 6000, 2400);
    FrameTypeCat2->hide();
    Etiquette(FrameTypeCat2, QStringLiteral("Catégorie :"), 120, 360, 1100, 300);
    CmbTypeCat_Cat = ui::Forme(FrameTypeCat2).Ajoute<QComboBox>("CmbTypeCat_Cat", 1300, 360, 3000, 315);
    Etiquette(FrameTypeCat2, QStringLiteral("Type :"), 120, 760, 1100, 300);
    CmbTypeCat_Type = ui::Forme(FrameTypeCat2).Ajoute<QComboBox>("CmbTypeCat_Type", 1300, 760, 3000, 315);
    Etiquette(FrameTypeCat2, QStringLiteral("Nbr Mini"), 120, 1160, 1100, 300);
    TxtTypeCatMini = Zone(FrameTypeCat2, "TxtTypeCatMini", 1300, 1160, 700, 315, 3);
    Etiquette(FrameTypeCat2, QStringLiteral("Nbr Maxi"), 120, 1560, 1100, 300);
    TxtTypeCatMaxi = Zone(FrameTypeCat2, "TxtTypeCatMaxi", 1300, 1560, 700, 315, 3);
    for (QLineEdit* z : {TxtTypeCatMini, TxtTypeCatMaxi}) {
        z->setAlignment(Qt::AlignRight);
        // Whole numbers: the limits are counts of cages.
        FiltreTouches(z, ModVOLYRA::FiltreChiffre);
    }
    CmdTypeCatOk = Bouton(FrameTypeCat2, "CmdTypeCatOk", QStringLiteral("&OK"), 4600, 360, 1200, 495);
    CmdTypeCatAnn = Bouton(FrameTypeCat2, "CmdTypeCatAnn", QStringLiteral("&Annuler"), 4600, 960, 1200, 495);
    // The delete button is left out, because it stands beside the list and acts on the selected
    // row. The callbacks below disable it while the frame is open.
    detailTypeCat_ =
        editeur({FrameTypeCat1, FrameTypeCat2, GridTypeCat, CmdTypeCatAdd, CmdTypeCatOk, CmdTypeCatAnn,
                 nullptr, nullptr, Ouverture::DoubleClic, false, Creation, Modification});
    detailTypeCat_->Vide = [this] {
        CmdTypeCatOk->setDefault(true);
        CmdTypeCatDel->setEnabled(false);
        // Index -1 leaves the box without a choice, so its text is empty and the pair must be
        // picked before the rules can receive a code.
        CmbTypeCat_Cat->setCurrentIndex(-1);
        CmbTypeCat_Type->setCurrentIndex(-1);
        CmbTypeCat_Cat->setEnabled(true);
        CmbTypeCat_Type->setEnabled(true);
        TxtTypeCatMini->setText(QStringLiteral("0"));
        TxtTypeCatMaxi->setText(QStringLiteral("0"));
    };
    detailTypeCat_->Charge = [this](int r) {
        // The first character of each label is the code: a cell that begins with 3 gives "3".
        // Codes are therefore taken to be one character long throughout this tab.
        const QString cat = GridTypeCat->TextMatrix(r, TypeCatCat).left(1),
                      type = GridTypeCat->TextMatrix(r, TypeCatType).left(1);
        // The pair as stored now, which the save compares with what is stored then.
        const std::optional<Limite> lue = LitLimite(db(), cat, type);
        if (!lue) {
            ModVOLYRA::Message(ModVOLYRA::AvisSupprime(cat + QStringLiteral("/") + type));
            return false;
        }
        // Selects the first entry that starts with the code. If none does, the box stays without a
        // choice. It is locked in both cases, because the pair cannot change.
        auto choisit = [](QComboBox* c, const QString& code) {
            c->setCurrentIndex(-1);
            for (int i = 0; i < c->count(); ++i)
                if (c->itemText(i).left(1) == code) {
                    c->setCurrentIndex(i);
                    break;
                }
            c->setEnabled(false);
        };
        choisit(CmbTypeCat_Cat, cat);
        choisit(CmbTypeCat_Type, type);
        // Keeps the key apart from the visible choice, so the save still finds the right pair when
        // the code has no entry in the list and the box is blank.
        CmbTypeCat_Cat->setProperty("Code", cat);
        CmbTypeCat_Type->setProperty("Code", type);
        CmdTypeCatOk->setDefault(true);
        CmdTypeCatDel->setEnabled(false);
        // What is stored, another station's change since the grid was filled included.
        TxtTypeCatMini->setText(QString::number(lue->Mini));
        TxtTypeCatMaxi->setText(QString::number(lue->Maxi));
        // The grid row is refreshed on opening as well, so it agrees with the frame even if the
        // user then cancels.
        GridTypeCat->SetTextMatrix(r, TypeCatMini, TxtTypeCatMini->text());
        GridTypeCat->SetTextMatrix(r, TypeCatMaxi, TxtTypeCatMaxi->text());
        limiteChargee_ = lue;
        return true;
    };
    detailTypeCat_->Enregistre = [this](ModeDetail m) { return enregistreLimite(m == ModeDetail::Creation); };
    // The editor's own closing handler is kept and runs first; the added step gives back the
    // delete button that was disabled on opening.
    const auto fermeture = detailTypeCat_->SurFermeture;
    detailTypeCat_->SurFermeture = [this, fermeture] {
        fermeture();
        CmdTypeCatDel->setEnabled(true);
    };
    connect(CmdTypeCatDel, &QPushButton::clicked, this, [this] { CmdTypeCatDel_Click(); });
}

// The two choice lists are rebuilt before the grid, so categories and cage types added in the
// other tabs since then can be chosen. They are cleared first, as addItems only appends.
void Voly_Tab::Charge_TypeCageCat() {
    CmbTypeCat_Cat->clear();
    CmbTypeCat_Cat->addItems(ChoixCategoriesLimites(db()));
    CmbTypeCat_Type->clear();
    CmbTypeCat_Type->addItems(ChoixTypesLimites(db()));
    ui::Sablier s;
    EnteteGrille(GridTypeCat, ColonnesTypeCat);
    for (const Limite& l : ListeLimites(db()))
        AjouteLigne(GridTypeCat,
                    {l.LibelleCat, l.LibelleType, QString::number(l.Mini), QString::number(l.Maxi)});
    if (GridTypeCat->Rows() > 1) GridTypeCat->SetRow(1);
    ModifEnCours = 0;
}

void Voly_Tab::GridTypeCat_DblClick() {
    detailTypeCat_->OuvreCourante();
}

bool Voly_Tab::CmdTypeCatOk_Click() {
    return detailTypeCat_->Ok();
}

// Both limits must be whole numbers from 0 to 999. This is checked before the pair is read, and
// one message covers both boxes.
QString Voly_Tab::enregistreLimite(bool creation) {
    const std::optional<int> mini = LitEntier(TxtTypeCatMini->text(), 0, 999),
                             maxi = LitEntier(TxtTypeCatMaxi->text(), 0, 999);
    if (!mini || !maxi) return QStringLiteral("Mini et Maxi doivent être des nombres entiers");
    Limite l;
    // A change keeps the pair it was opened on, found again by its key.
    l.Cat = creation ? CmbTypeCat_Cat->currentText().left(1) : CmbTypeCat_Cat->property("Code").toString();
    // As for the category, a creation takes the first character of the chosen entry, and a change
    // takes the code stored when the row was opened.
    l.TypeCage =
        creation ? CmbTypeCat_Type->currentText().left(1) : CmbTypeCat_Type->property("Code").toString();
    l.Mini = *mini;
    l.Maxi = *maxi;
    QString avis;
    if (const QString m = EnregistreLimite(db(), l, creation, chargee(limiteChargee_), &avis); !m.isEmpty())
        return m;
    if (!avis.isEmpty()) {
        ModVOLYRA::Message(avis);
        // The grid shows what is stored, another station's values included.
        if (const std::optional<Limite> lue = LitLimite(db(), l.Cat, l.TypeCage)) {
            // The grid update below reads the boxes, so refreshing them is enough to bring the
            // stored values into the row.
            TxtTypeCatMini->setText(QString::number(lue->Mini));
            TxtTypeCatMaxi->setText(QString::number(lue->Maxi));
        }
    }
    // A new row receives the complete entries and not just the codes, since later openings and
    // deletions take the code from the first character of these cells.
    if (creation) {
        AjouteLigne(GridTypeCat, {CmbTypeCat_Cat->currentText(), CmbTypeCat_Type->currentText(),
                                  TxtTypeCatMini->text(), TxtTypeCatMaxi->text()});
    } else if (const int r = LigneCourante(GridTypeCat); r >= 0) {
        GridTypeCat->SetTextMatrix(r, TypeCatMini, TxtTypeCatMini->text());
        GridTypeCat->SetTextMatrix(r, TypeCatMaxi, TxtTypeCatMaxi->text());
    }
    return QString();
}

// Acts on the selected row without opening it. The full labels are shown in the question, and
// their first characters form the key of the limit to delete. Without a selected row nothing
// happens.
void Voly_Tab::CmdTypeCatDel_Click() {
    const int r = LigneCourante(GridTypeCat);
    if (r < 0) return;
    const QString c0 = GridTypeCat->TextMatrix(r, TypeCatCat), c1 = GridTypeCat->TextMatrix(r, TypeCatType);
    Reponse = ModVOLYRA::Message(QStringLiteral("Voulez vous supprimer la ligne\n") + c0 +
                                     QStringLiteral("\n") + c1,
                                 ui::vbYesNo + ui::vbQuestion);
    // Both texts and the row number were taken before the question, so the answer applies to the
    // line the user saw in it.
    if (Reponse != ui::vbYes) return;
    ModVOLYRA::Garde(QStringLiteral("Voly_Tab.CmdTypeCatDel_Click"), [&] {
        SupprimeLimite(db(), c0.left(1), c1.left(1));
        GridTypeCat->RemoveItem(r);
        return true;
    });
}
