#pragma once
// The balance journal of a show: each registration's paid, due, donation, extra amount, sales
// credit, prize money and retained purchases, with its balance and the column totals, written
// into a new spreadsheet. No window here; the window `Journal` calls these rules.
#include "platform/dao/dao.h"
#include "platform/sheet/sheet.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <vector>

namespace Module1 {

// The program's state for its run.
extern QString NomBase;     // the show database of the command line
extern dao::Database Db;    // open until the program ends, never written
extern QString ValeurTexte; // caption of the registration's extra amount (Tables TX/Valeur)
extern bool ValeurAjoute;   // true: the extra amount lowers the balance

// The database path of the command line: the arguments joined by blanks (a path with blanks
// arrives in pieces when unquoted), one pair of surrounding double quotes taken off.
QString NomBaseDeLaLigne(const QStringList& arguments);

struct Valeur {
    QString Texte;
    bool Ajoute = false;
};
// The Tables row TX/Valeur; an empty caption and false when it is missing or Null.
Valeur LitValeur(dao::Database& db);

// The amounts of columns B to H, in the journal's signs.
enum Colonne { Percu, Du, Don, Valeur_, Vente, Recompense, Retenue, NbColonnes };
struct Ligne {
    QString Nom;
    std::array<double, NbColonnes> Montants{};
    double Solde() const;
};
// Every registration whose breeder exists, in breeder-name order; a Null amount counts as 0.
std::vector<Ligne> LitInscriptions(dao::Database& db, bool valeurAjoute);

// Called after each row written: its number (from 1), the number of rows, the exhibitor's name.
using Avancement = std::function<void(int n, int total, const QString& nom)>;

// Writes the journal into the sheet: header row, one row per registration from row 2, the
// balance formulas, the totals row, formats, hidden empty columns, frozen panes at B2, zero
// values not shown, A1 active. Throws sheet::Error 1004 when the rows go beyond the sheet.
void RemplitJournal(sheet::Worksheet& ws, const QString& valeurTexte, const std::vector<Ligne>& lignes,
                    const Avancement& avancement = {});

} // namespace Module1

namespace Module1 {

// The start-up routine: the database of the command line, opened, and the TX/Valeur row read.
// False when the program is to end (no file at the path, Abort in the start-up error box, or
// no database open).
bool Demarre(const QStringList& arguments);

} // namespace Module1
