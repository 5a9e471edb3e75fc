/*
 * Works out what a registration owes, from its cage lines to the amount due. FraisLignes chains
 * the steps: CompteLignes finds each line's slot in the tariff and its class, and CalculFrais
 * prices the counts. Slots follow the order of tarif.types throughout, so counts made with one
 * tariff must be priced with the same one.
 */
#include "app/registrations/fees.h"

namespace VolyraRegistrations {

Classe ClasseLigne(bool gratuit, bool categorieReduite, bool membre) {
    if (gratuit) return Classe::Gratuite;
    if (categorieReduite && membre) return Classe::Reduite;
    return Classe::Payante;
}

int Tarif::Slot(const QString& code) const {
    // If a code appears twice in types, the first one wins.
    for (size_t i = 0; i < types.size(); ++i)
        if (types[i].code == code) return static_cast<int>(i);
    return -1;
}

void Compte::Ajoute(Classe c, int n) {
    switch (c) {
    case Classe::Gratuite:
        gratuites += n;
        break;
    case Classe::Reduite:
        reduites += n;
        break;
    case Classe::Payante:
        payantes += n;
        break;
    }
}

Frais CalculFrais(const Tarif& tarif, const std::vector<Compte>& comptes, bool membre) {
    Frais f;
    f.parType.resize(tarif.types.size());
    for (size_t s = 0; s < tarif.types.size(); ++s) {
        const Compte c = s < comptes.size() ? comptes[s] : Compte{};
        const dao::Currency prix = tarif.types[s].prix;
        const dao::Currency reduites = prix * static_cast<int64_t>(c.reduites);
        // The percentage is taken on the slot's reduced amount, not cage by cage. At a price of 5,
        // with 2 paying and 3 reduced cages and 10 per cent: 15 - 1.50 = 13.50, plus 10 makes
        // 23.50.
        const dao::Currency reduction =
            dao::Currency::fromDouble(reduites.toDouble() * tarif.reductionPct / 100.0);
        f.parType[s] = prix * static_cast<int64_t>(c.payantes) + (reduites - reduction);
        f.nbrCage += c.Total();
        f.totalTypes += f.parType[s];
    }
    dao::Currency total = f.totalTypes;
    // The member's total in whole cents, a half cent to the even one; it may go below zero.
    if (membre) total = (total - dao::Currency::fromDouble(tarif.reductionFixe)).rounded(2);
    // The fixed fee comes after the rounding and for non-members too: 23.50 less a fixed reduction
    // of 3 is 20.50, and a fee of 2 makes 22.50.
    f.prixDu = total + dao::Currency::fromDouble(tarif.fraisFixe);
    return f;
}

std::vector<Compte> CompteLignes(const Tarif& tarif, const std::vector<LigneTarif>& lignes, bool membre,
                                 std::vector<int>* inconnues) {
    std::vector<Compte> comptes(tarif.types.size());
    for (size_t i = 0; i < lignes.size(); ++i) {
        const int s = tarif.Slot(lignes[i].type);
        if (s < 0) {
            // Indexes are appended; what the caller's list already held stays in it.
            if (inconnues) inconnues->push_back(static_cast<int>(i));
            continue;
        }
        comptes[static_cast<size_t>(s)].Ajoute(
            ClasseLigne(lignes[i].gratuit, lignes[i].categorieReduite, membre));
    }
    return comptes;
}

Frais FraisLignes(const Tarif& tarif, const std::vector<LigneTarif>& lignes, bool membre) {
    return CalculFrais(tarif, CompteLignes(tarif, lignes, membre), membre);
}

bool CategorieReduite(dao::Database& db, const QString& codeCat) {
    return db.Scalar(QStringLiteral("SELECT ReducMbr FROM Categorie WHERE CodeCat = ?"), {codeCat}).toBool();
}

dao::Currency PrixTotal(dao::Currency prixDu, dao::Currency don, dao::Currency valeur, bool valeurAjoute) {
    // With 20 due, a donation of 5 and a value of 3, the result is 28 when added and 22 when
    // deducted.
    return valeurAjoute ? prixDu + don + valeur : prixDu + don - valeur;
}

} // namespace VolyraRegistrations
