/*
 * Keeps currencies as lines of type DV in a store shared through ListeLignes, LitLigne and
 * EcritLigne, adding the checks on code, name and rate.
 */
#include "app/tables/devises.h"

#include "app/tables/nombres.h"

namespace VolyraTables {

namespace {
const QString DV = QStringLiteral("DV");
}

std::vector<LigneTables> ListeDevises(dao::Database& db) {
    return ListeLignes(db, DV);
}

QString EnregistreDevise(dao::Database& db, const QString& code, const QString& nom, const QString& taux,
                         bool aSupprimer, bool creation, const LigneTables* chargee, QString* avis) {
    if (code.isEmpty()) return QStringLiteral("Code Obligatoire");
    if (nom.isEmpty()) return QStringLiteral("Nom Obligatoire");
    const std::optional<double> t = LitNombre(taux);
    if (!t) return QStringLiteral("Le taux de devise n'est pas numerique");
    // Tested as a float, so a rate too small for that type, such as 1e-60, is refused as zero
    // although the double is not.
    if (static_cast<float>(*t) == 0) return QStringLiteral("Le taux de devise ne peut être zéro");
    dao::Transaction tr(db, true);
    const bool existe = LitLigne(db, DV, code).has_value();
    if (!creation && !existe) return RefusAbsente(chargee, code);
    if (creation && existe) return QStringLiteral("Ce Code Existe déja");
    // A new currency has no earlier state to compare with, so chargee is dropped on creation.
    const QString refus = EcritLigne(db, DV, {code, nom, *t, aSupprimer}, creation ? nullptr : chargee, avis);
    tr.Commit();
    return refus;
}

} // namespace VolyraTables
