#pragma once
// What a breeder pays for his cages: each line is free, reduced or paying; the paying and reduced
// cages of a cage type cost its price, the reduced ones less the member reduction in per cent;
// a member's total loses the fixed reduction and is brought to whole cents; every registration
// pays the fixed fee. The registration window, its save and the web import share these rules;
// they know no window, and read one table: whether a category grants the member reduction.
#include "platform/dao/currency.h"
#include "platform/dao/dao.h"

#include <QString>
#include <vector>

namespace VolyraRegistrations {

enum class Classe { Gratuite, Reduite, Payante };

// The free flag goes first; the reduction needs both a category that grants it and a member.
Classe ClasseLigne(bool gratuit, bool categorieReduite, bool membre);

// One cage type of TypeCage, in the order of its code.
struct TypeTarif {
    QString code; // TypeCage.Type, one character
    QString nom;
    dao::Currency prix;
};

struct Tarif {
    std::vector<TypeTarif> types;
    double fraisFixe = 0;     // FR/FIXE
    double reductionPct = 0;  // FR/REDUC, per cent
    double reductionFixe = 0; // FR/REDUC2
    // The slot (0-based position in types) of a cage-type code, -1 when the show has no such type.
    // Codes are compared exactly: a gap in the codes never shifts a type onto another's price.
    int Slot(const QString& code) const;
};

// The cages of one slot by class.
struct Compte {
    int payantes = 0;
    int gratuites = 0;
    int reduites = 0;
    void Ajoute(Classe c, int n = 1);
    int Total() const { return payantes + gratuites + reduites; }
    bool operator==(const Compte&) const = default;
};

struct Frais {
    std::vector<dao::Currency> parType; // amount of each slot
    dao::Currency totalTypes;           // sum of the slots, before the member's reduction and the fixed fee
    int nbrCage = 0;                    // every cage, the free ones included
    dao::Currency prixDu;               // what the registration owes
};

// The amounts of the counts (one per slot of tarif.types; missing slots count nothing).
Frais CalculFrais(const Tarif& tarif, const std::vector<Compte>& comptes, bool membre);

// One cage line as the fees see it.
struct LigneTarif {
    QString type; // cage-type code
    bool gratuit = false;
    bool categorieReduite = false; // the race's category grants the member reduction
};
// The counts of the lines; the indexes of lines whose type the show does not have go to
// `inconnues` (they are not counted) when given.
std::vector<Compte> CompteLignes(const Tarif& tarif, const std::vector<LigneTarif>& lignes, bool membre,
                                 std::vector<int>* inconnues = nullptr);

// The amounts of the lines: CalculFrais of their counts.
Frais FraisLignes(const Tarif& tarif, const std::vector<LigneTarif>& lignes, bool membre);

// Whether the Categorie row of code `codeCat` grants the member reduction; false without a row.
// The registration looks up the race's first digit, the web import's fee check its group (the
// first two characters), as each of them always has.
bool CategorieReduite(dao::Database& db, const QString& codeCat);

// The total to pay: the amount due and the donation, plus the extra amount when it is added,
// less it when it is deducted.
dao::Currency PrixTotal(dao::Currency prixDu, dao::Currency don, dao::Currency valeur, bool valeurAjoute);

} // namespace VolyraRegistrations
