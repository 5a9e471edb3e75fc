#pragma once
// The settings of a letter as the letters window holds them, and the state of the letter being
// printed: what the letter runs and the letter printers read. The window fills them from its
// controls; nothing here knows a widget.
#include "app/letters/lettres.h"
#include "app/letters/mise_en_page.h"
#include "core/app/tables.h"
#include "platform/dao/dao.h"

#include <QString>
#include <array>
#include <functional>
#include <map>
#include <optional>

namespace VolyraLetters {

// One column of the cage table (rows LC/i of the confirmation letter, LR/i of the return letter).
struct ColonneLettre {
    QString titre;                    // the heading printed, the caption of its tick box
    QString largeur = "000";          // millimetres, as typed (decimal comma)
    bool imprime = true;              // ticked
    bool existe = false;              // its row is in Tables
    std::optional<double> mm() const; // the width as a number, none when it does not read
};

struct ReglagesLettre {
    int typeLettre = 1;   // 1 confirmation, 2 cage return
    QString typeDocument; // "Confirmation" or "LettreRetour"
    QString texteLT, texte1, texte2;
    std::array<ColonneLettre, 10> colonnes; // 0..7 confirmation, 0..8 return; 9 never used
    bool nEleveur = false;                  // "N° Eleveur"
    bool ligne = false;                     // "Ligne horizontal"
    int plusHauteur = 0;                    // twips added between ruled rows: 0, 50 or 100
    int mrgSecu = 8;                        // millimetres
    bool nomRace12 = true;                  // "Nom 1 et Nom 2", else "Nom 3 et Nom 4"
    bool idemSaisie = false;                // cage order: false "N° de Cage", true "Idem Saisie"
    bool separerVendue = false;             // return letter: sold cages first
    PositionMemo memo = PositionMemo::Non;
    bool sautNbrA = false; // confirmation: a cage takes NbrA lines
    bool separerCategories = false;
    OptionsLettres ordre;     // sort, "Mode Retour en 1er", type, not-yet-printed filter
    bool marqueRetour = true; // "Marque Fiche Retour"
    bool pdf = false;         // "Convertir en PDF et envoyer par Mail"
    // The rows of Tables the settings were read from, as stored then ("PM/TriLettre", "LC/0"…; a
    // missing row: Null values), against which they are written back.
    std::map<QString, ModVOLYRA::ValeursTables> stockes;
};

// What a run sets before each letter.
struct LettreCourante {
    int codeEle = 0;         // the registration (InsEnt) and its breeder
    QString adresseGroupage; // empty, or "Groupage", CR LF and the leader's address
    bool avecDevise = false;
    float taux = 1;
    QString libelleDevise;
};

// What lasts across the letters of one window instance.
struct EtatLettres {
    int nbrDocuments = 0; // letters begun since the window opened or the last hand-off
    // The status line of the run's progress window: the letter being printed ("Edition Lettre
    // ..."), emptied once it is printed. None: not shown.
    std::function<void(const QString&)> statut;
    // The breeder who answered "Non" to the prize-money question on a letter of his registration:
    // his other category letters keep the record without asking again. The run clears it for each
    // registration.
    int recompenseGardee = 0;
};

// ---- the settings store and the table width (the letters window's rules)

// The columns of the cage table of a letter: 8 for the confirmation, 9 for the cage return.
int NombreColonnes(int typeLettre);

// The settings of a letter as stored: the column table (LC/i or LR/i; a missing row gives its
// placeholder caption, ticked, "000"), the PM options with their defaults (a stored value that
// means nothing reads as the default), the texts LT, L1/L2 or L3/L4 and the INI key
// "Lettre_NEleveur". What is not stored takes its design state: margin 8, "Nom Eleveur", not
// "Mode Retour en 1er", the return marks ticked, no PDF.
ReglagesLettre ChargeReglages(int typeLettre);
// Stores them under their mode, as the window's closing does: the PM options (the race-name
// choice too) and the On and Nbr of the column rows that exist; a width that does not read as a
// number keeps the stored one. Captions and missing rows are never written. With `chargees`, the
// settings as the window loaded them (ChargeReglages, same mode): only the values changed since
// are written, each only while it is still stored as it was then; a value another station changed
// too keeps the other's, and what is returned tells it (empty when there is nothing to tell).
QString EnregistreReglages(const ReglagesLettre& r, const ReglagesLettre* chargees = nullptr);
// "Lettre_NEleveur" = "Oui" or "Non", at once.
void EcritNEleveur(bool coche);

struct LargeurTable {
    int total = 0;          // millimetres, whole
    bool tropLarge = false; // wider than the printer's page with the left margin
};
// The total of the ticked columns (0 to 8), rounded to whole millimetres after each addition
// (halves to even); a width that does not read counts as 0. Too wide when the page width in
// twips is below (total + left margin) x 56.68.
LargeurTable Calcul_Largeur(const ReglagesLettre& r, double scaleWidth, int margeGauche);
// Narrows the return letter's table until it fits the page: each pass takes 5 mm off column 3
// and 10 mm off column 5, never below 0. When a pass would not narrow the table any more it stops
// there, warns, and returns false: the table cannot fit.
bool Ajuste_Largeur(ReglagesLettre& r, double scaleWidth, int margeGauche);
// Confirmation letters with the cage-number column ticked before the cages are numbered: the
// message, and false.
bool Controle_NCage(const ReglagesLettre& r, bool numerotationFaite);

// The letter printers: one letter for the registration on the program's printer, its own print
// job titled `prefixe` + the breeder's name (in PDF mode, its own file, whose addressee's key is
// noted beside it). `categorie`, when given, keeps only the cages whose race code begins with
// that digit. The number of cage rows found: 0 means no letter was printed.
int Imprime_Confirm(dao::Database& db, const ReglagesLettre& r, const LettreCourante& l, EtatLettres& e,
                    std::optional<int> categorie, const QString& prefixe);
int Imprime_Retour(dao::Database& db, const ReglagesLettre& r, const LettreCourante& l, EtatLettres& e,
                   std::optional<int> categorie, const QString& prefixe);

} // namespace VolyraLetters
