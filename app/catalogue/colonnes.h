#pragma once
// The catalogue's settings that need no window: the column table (rows CA/1 to CA/11 of Tables)
// with its seeding and upgrade, the printing order of the columns, the five print levels (rows
// CA/CA/0 to 4 of Etiq2), the ready-made layouts and the saving of the options.
#include "core/app/ecarts.h"
#include "core/app/tables.h"
#include "platform/dao/dao.h"

#include <QString>
#include <QVariant>
#include <array>
#include <optional>
#include <vector>

namespace VolyraCatalogue {

constexpr int NbrColonnes = 11;
constexpr int NonImprimee = 99;
// Position of each column 1 to 11 (index column - 1); NonImprimee for a column not printed.
using Positions = std::array<int, NbrColonnes>;
using Titres = std::array<QString, NbrColonnes>;

// Adds the row CA/<index> (a row that exists already fails with 3022).
void InitTableCat(dao::Database& db, int index, int pos, const QString& txt, bool ouiNon);
// Seeds the seven first rows when CA/1 is missing, then brings a table of 7, 9 or 10 rows to 11,
// each added column not printed; a row not printed (position 99) that says printed is made to say
// not printed, but for the cage number and the collection points.
void PrepareTableColonnes(dao::Database& db);

struct TableColonnes {
    Titres TitreColonne;
    Positions PosColonne;
    // The state of the column's box: ticked exactly when the column is in the printing order.
    std::array<bool, NbrColonnes> Coche{};
    std::array<bool, NbrColonnes> Presente{};
};
// Reads the rows in stored order and renumbers the printed ones 1, 2, 3 ... without gaps.
TableColonnes LitColonnes(dao::Database& db, bool ctrlCollec);

// The printing order as the user sees it, one value: the printed columns (1 to 11) from the left.
using Ordre = std::vector<int>;
Ordre OrdreDe(const Positions& pos, bool ctrlCollec);
// The column order as the window loaded it or last stored it: the positions as stored then (read
// as the load reads them) and as the window showed them.
struct OrdreCharge {
    Positions Stockees{}, Montrees{};
};
// The order of `pos` written when it differs from the order shown at the load: the order is one
// value, so every row CA/1 to CA/11 takes its position (Nbr) and its printed flag (On) as the save
// stores them, a missing row made with its caption in `titres` (the collection points, hidden while
// collections are not managed, keep their row then); compared with the order as stored
// at the load, in one transaction: an order another station changed meanwhile is kept, and told
// (a line of ModVOLYRA::LignesEcarts' form) when it differs from the one set here. Retained anew
// as stored; in `ecrits`, when given, "Catalogue, Ordre des colonnes" when written.
QStringList EcritOrdreColonnes(dao::Database& db, const Positions& pos, const Titres& titres, bool ctrlCollec,
                               OrdreCharge& charge, QStringList* ecrits = nullptr);

// Number of printed columns (position below 99); column 10 only while collections are managed.
int NbrImprimees(const Positions& pos, bool ctrlCollec);
// A ticked column joins the end of the printing order; an unticked one leaves it and those after
// it move up by one.
void AjouteColonne(Positions& pos, int colonne);
void RetireColonne(Positions& pos, int colonne);

struct LigneOrdre {
    int colonne = 0; // 1 to 11
    QString texte;   // "3 - N° Cage"
};
// The lines of the column-order list, in ascending position.
std::vector<LigneOrdre> LignesOrdre(const Positions& pos, const Titres& titres, bool ctrlCollec);
// "Descendre" (+1) or "Monter" (-1) the column of that line: it swaps places with its neighbour.
// False when there is no neighbour that way.
bool DeplaceColonne(Positions& pos, const std::vector<LigneOrdre>& lignes, int ligne, int sens);

// The boxes of the frame "Inclure" and the rules between them. Column boxes carry their column
// (Tag); three boxes choose a heading. Ticking one box may untick or tick others, whose own rules
// then run in turn, as a click does.
struct EtatInclure {
    std::array<bool, 13> Chk{};
    bool ChkPrm2 = false, ChkPrm3 = false; // the printer panel's judge and cage-type levels
    Positions PosColonne{};
    bool ListeActive = false; // column positions follow the boxes only once loading filled the list
    QString Message;          // panel 1 of the status bar
    int Bips = 0;
    EtatInclure() { PosColonne.fill(NonImprimee); }
};
// The column of box i (its Tag), 0 for a heading box.
int ColonneDeCase(int i);
// Sets box i and runs its rules (nothing happens when it already has that state).
void CocheCase(EtatInclure& e, int i, bool coche);
// Each column box ticked exactly when its column is in the printing order, as the load leaves them
// (while loading the rules tick boxes without moving a column); the heading boxes as they stand.
void AccordeCasesOrdre(EtatInclure& e, bool ctrlCollec);

// The font of a print level.
struct PoliceNiveau {
    QString Police;
    bool Bold = false, Italic = false, Under = false, Strike = false;
    int Size = 0;
    long Color = 0;
};

// One print level as its row and the printer panel hold it; the spacings are whole millimetres.
struct Niveau {
    bool Lu = false; // the row exists
    QString Titre;
    bool Aff = false;
    QString Constante;
    int PosH = 0, PosB = 0, PosL = 0;
    PoliceNiveau Font;
};
using TableNiveaux = std::array<Niveau, 5>;

// The caption of print level `seq` (0 to 4) in the printer panel: "Grande Race", "Petite Race",
// "Juge", "Type Cage", "Cage".
QString LegendeNiveau(int seq);
// The caption a level's box shows for the title its row stores: the title, except that a title
// cut to the field's ten characters from the level's caption ("Grande Rac") shows the caption
// whole.
QString TitreAffiche(int seq, const QString& titre);

// Reads the rows CA/CA from Seq 0 on, stopping at the first row of another Code; a Null field
// leaves the entry of `niveaux` as it was. Returns the Seq of the last row read (0 when none). In
// `stockes`, when given, each row of CodeEt "CA" as stored (a row of another CodeEt that the walk
// reads is shown but never written).
using NiveauxStockes = std::array<std::optional<dao::StoredRow>, 5>;
int LitNiveaux(dao::Database& db, TableNiveaux& niveaux, NiveauxStockes* stockes = nullptr);
// The levels as the window loaded them or last saved them: each row as stored then, and the
// window's form of it (the panel as the load left it).
struct NiveauxCharges {
    NiveauxStockes Stockes;
    TableNiveaux Montres;
    bool Lus = false; // the load read the levels (those without a row show the ready-made layout)
};
// In one transaction, each loaded row of the levels 0 to `dernier` written back as every layout
// row is (ModVOLYRA::EcritLigneDisposition): only the values changed since `charges`, over the row
// as stored then; a value another station changed meanwhile is kept, and told when changed here
// too; a row deleted meanwhile is not made again (this window never creates one) and is told, with
// what the save stored of the others (ModVOLYRA::AvisReecritures); what was typed in a level
// without its row is not stored either, and told.
// Titre is never written. Retained anew as written; what the user is told.
ModVOLYRA::AvisReecritures SauveNiveaux(dao::Database& db, const TableNiveaux& niveaux, int dernier,
                                        NiveauxCharges& charges);
// The ready-made layout for 1, 2 or 3 columns.
TableNiveaux DispositionDefaut(int colonnes);
// "Arial 28 Gras Souligné".
QString DescriptionPolice(const PoliceNiveau& p);

// The page and option settings that the saving writes into Tables.
struct OptionsStockees {
    int NbrColonne = 1;
    bool Trais = false;
    double MargeHaut = 0, MargeBas = 0, MargeGauche = 0;
    QString LegendeChk3, LegendeChk4, LegendeChk5;
    bool Chk3 = false, Chk4 = false, Chk5 = false, ChkNom = false;
    std::array<int, 3> NomRace{}; // values of "Nom 2" to "Nom 4" (0 or 1)
    Titres TitreColonne;
    Positions PosColonne{};
};
// The rows of Tables that hold the page and option settings of `o`, in the stored order; the
// column rows are the order's (EcritOrdreColonnes).
std::vector<ModVOLYRA::ReglageTables> LignesOptions(const OptionsStockees& o);
// The options and the column order as the window loaded them or last stored them.
struct OptionsChargees {
    ModVOLYRA::ReglagesCharges Reglages;
    OrdreCharge Ordre;
};
// Writes the rows of `o` changed since `charges` retained them (ModVOLYRA::ReglagesCharges),
// then the column order (EcritOrdreColonnes); the lines that tell the user of another station's
// changes kept (ModVOLYRA::LignesEcarts); in `ecrits`, when given, what was written.
QStringList SauveOptions(OptionsChargees& charges, const OptionsStockees& o, bool ctrlCollec,
                         QStringList* ecrits = nullptr);

// The settings the window shows when it opens, as stored: a row missing leaves an invalid value
// (the N° rows) or the default.
struct OptionsLues {
    QVariant derniereCage;                         // N°/CAGE, Nbr
    QVariant nbrColonne;                           // N°/COLONNE, Nbr
    bool trais = false;                            // N°/COLONNE, On
    QVariant margeBas, margeHaut, margeGauche;     // N°/CatMrgBas, CatMrgHaut, CatMrgGau, Nbr
    bool gpeDiv10 = false;                         // PM/GPEDIV10
    bool chk3 = true, chk4 = false, chk5 = false;  // PM/CatChk3 to CatChk5, On
    bool chkNom = false;                           // PM/CatChkNom, On
    std::array<bool, 3> NomRace{true, true, true}; // PM/ChkNomRac2 to ChkNomRac4, Nbr not 0
};
// Through ModVOLYRA::LitTables and ChercheTables.
OptionsLues LitOptions();

} // namespace VolyraCatalogue
