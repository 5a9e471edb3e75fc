#pragma once
// The drawing of a letter to an exhibitor on the program's printer, shared by the confirmation
// and the cage-return letters: the page head, the cage table (head, rows, ring lines, blank
// lines, separators, frame and column rules), the texts and the memo, the page ends with their
// trace lines, and the return letter's money box. What the letters differ in comes in as values;
// nothing here reads the database.
#include "app/letters/mise_en_page.h"
#include "app/letters/totaux.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <optional>
#include <vector>

namespace VolyraLetters {

// Where a cell stands in its column.
enum class Placement {
    Texte,   // 1 mm in
    Drapeau, // a one-letter flag, 2 mm in
    Droite,  // right-aligned, 1 mm from the right edge
    Race,    // a text cell whose size is cut down until it fits the column less 5 mm
    Numero   // a number as a text cell
};
// Every cell stays within its column, 1 mm clear of its right rule: a text is printed smaller,
// then cut; a number, an identifier, an amount or a flag (Numero, Droite, Drapeau) is printed
// smaller or not at all, never cut.

struct Cellule {
    QString texte;
    Placement placement = Placement::Texte;
};

struct ColonneTableau {
    bool imprime = true;
    QString titre;
    double mm = 0;
};

// One row of the cage query.
struct RangLettre {
    bool bague = false;            // a further ring of the cage above: only its ring number
    std::vector<Cellule> cellules; // one per column of the table, printed or not
    int lignes = 1;                // lines it takes with its cage's blank lines
    int blancs = 0;                // blank lines that follow it (the last row of its cage)
};

// What differs between the two letters.
struct FormeLettre {
    QString trace;           // first trace line ("Imprime_Confirm " + name); empty: none
    double yTableau = 4828;  // where the opening text and the table start
    double apresEntete = 20; // twips between the head's rule and the first row
    int colonneBague = 1;    // the ring number's column
    Reliquat reliquat = Reliquat::Absorbe;
    int reserveFin = 0; // millimetres kept for what the last page adds under the table
};

struct ContenuLettre {
    QString titre; // the job's name
    QString association, texteLT, texte1, texte2, police;
    QString adresse, groupage;
    QString nEleveur; // "N° Eleveur : " and the number; empty when not printed
    QVariant memo;    // Null or empty: none
    PositionMemo positionMemo = PositionMemo::Non;
    int margeGauche = 0;    // millimetres
    int mrgSecu = 0;        // millimetres
    double plusHauteur = 0; // twips before each separator (0 without "Ligne horizontal")
    bool ligne = false;
    std::vector<ColonneTableau> colonnes;
    std::vector<RangLettre> rangs;
};

// The outcome of a letter's layout.
struct Disposition {
    Capacites capacites; // before balancing
    Pagination pagination;
    std::vector<int> rangsParPage;
    double hauteurLettre = 0;
};

// The rows per page of the letter on the program's printer in its current orientation; none,
// after the message "Taille de la page trop petite" under the letter's title, when a page cannot
// hold one row.
std::optional<Disposition> DisposeLettre(const ContenuLettre& c, const FormeLettre& f);

// Draws the letter as laid out; `finDerniere` draws what the last page has between the frame and
// the memo (the money box). The job is left open: the caller ends it.
void DessineLettre(const ContenuLettre& c, const FormeLettre& f, const Disposition& d,
                   const std::function<void()>& finDerniere = {});

// The money box of the return letter below the current position, at its fixed places on the
// page; `libelleDevise` heads the second column when the exhibitor has a currency of his own.
void DessineTotaux(const Totaux& t, bool avecDevise, const QString& libelleDevise);

// The race name a cell shows: name lines 1 and 2, or 3 and 4 (1 and 2 when those are empty).
QString NomRace(const QVariant& nom, const QVariant& nom2, const QVariant& nom3, const QVariant& nom4,
                bool nomRace12);

} // namespace VolyraLetters
