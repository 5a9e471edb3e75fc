#pragma once
// The generation of the cage numbers and of the buyer's prices: one run numbers the cages of its
// queries in their sort order, gives each its buyer's price and clears its judge, stores the last
// number in N°/CAGE and, on the run that completes the numbering with no cage left over, the
// end step's rows (judges' counters, AV/N°). All of it in one transaction, the cages read inside
// it: a failure leaves the show database as it was.
#include "platform/dao/currency.h"
#include "platform/dao/dao.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace VolyraNumbering {

// A one-character category of Categorie (a digit), as the window shows its option.
struct Categorie {
    int Chiffre = 0;
    QString Nom;
    bool NumeroteNCol = false;
};
std::vector<Categorie> Categories(dao::Database& db);

// A row of TypeCage, in the order of its code.
struct TypeCage {
    QString Type;
    QString Nom; // empty when Null
};
std::vector<TypeCage> TypesCage(dao::Database& db);

// The buyer's price of a cage: 0 when the breeder's price is not above 0, else the breeder's
// price × margin × rate rounded by the money rules (single-precision factors widened, NbrDecimal
// decimals, ties to even).
dao::Currency PrixVente(const dao::Currency& prv, float marge, float taux);

// What one run is asked to do.
struct Generation {
    long Premier = 1; // the first number of the run
    float Marge = 1;
    bool ParCategorie = false;
    // Common order: the criteria, and the cage types of this run (with TousTypes, every type of
    // the grid in this one run: no condition on the type at all).
    std::vector<int> Ordre;
    QStringList Types;
    bool TousTypes = false;
    // Per category: the categories shown, each numbered in its stored order; with SepareAJ
    // twice, the young breeders first with JeunePremier.
    std::vector<Categorie> Categories;
    bool SepareAJ = false;
    bool JeunePremier = false;
    // The race order numbers copied into the cages first (once per opening of the window).
    bool CorrigeChampion = false;
    // This run completes the numbering: the cages left without a number are counted. Every cage
    // type numbered over the runs of the window, and the cages they numbered before this run.
    bool Complete = false;
    QStringList TypesNumerotes;
    long DejaNumerotees = 0;
    // The end step is due (first completion of the window): its rows are written when no cage
    // is left.
    bool FinAFaire = false;
};

// Cages without a number once the numbering is complete, by cause.
struct Restes {
    long SansAge = 0;       // breeder missing or neither "J" nor "A" (adults and young apart)
    long SansCategorie = 0; // category digit without a Categorie row
    long SansType = 0;      // cage type absent from the grid
    long Autres = 0;        // any other (a category whose stored criteria are all unknown…)
    long Total() const { return SansAge + SansCategorie + SansType + Autres; }
};

struct Bilan {
    long Dernier = 0;               // the last number handed out (the start number minus 1 when none)
    long Numerotees = 0;            // cages numbered by this run
    bool AucuneCage = false;        // the common order's query found no cage
    QStringList ErreursPrix;        // a buyer's price below the breeder's, each line also in the log
    VolyraNumbering::Restes Restes; // counted on a completing run
    bool FinFaite = false;          // the end step's rows are written
};

// Runs the generation. `parCage` is called after each cage with the number it received.
Bilan Genere(dao::Database& db, const Generation& g, const std::function<void(long)>& parCage = {});

// The message that lists the cages left without a number.
QString TexteRestes(const Restes& r);

// The choices of a run, read at the next opening (PM/ChkByCat, PM/ChkAJ, PM/ChkJeune), stored in
// one transaction.
struct ChoixGeneration {
    bool parCat = false, adulteJeune = false, jeuneEnPremier = false;
};
void EcritChoixGeneration(dao::Database& db, const ChoixGeneration& c);

// How many cages the show holds.
long NombreCages(dao::Database& db);

} // namespace VolyraNumbering
