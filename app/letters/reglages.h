#pragma once
// The settings of a letter as the letters window holds them, and the state of the letter being
// printed: what the letter runs and the letter printers read. The window fills them from its
// controls; nothing here knows a widget.
#include "app/letters/lettres.h"
#include "app/letters/mise_en_page.h"
#include "platform/dao/dao.h"

#include <QString>
#include <array>
#include <functional>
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
};

// The letter printers: one letter for the registration on the program's printer, its own print
// job titled `prefixe` + the breeder's name (in PDF mode, its own file, whose addressee's key is
// noted beside it). `categorie`, when given, keeps only the cages whose race code begins with
// that digit. The number of cage rows found: 0 means no letter was printed.
int Imprime_Confirm(dao::Database& db, const ReglagesLettre& r, const LettreCourante& l, EtatLettres& e,
                    std::optional<int> categorie, const QString& prefixe);
int Imprime_Retour(dao::Database& db, const ReglagesLettre& r, const LettreCourante& l, EtatLettres& e,
                   std::optional<int> categorie, const QString& prefixe);

} // namespace VolyraLetters
