/*
 * Lists, numbers and saves the shipping modes through the shared row functions of lignes.h, after
 * checking the code and the name itself.
 */
#include "app/tables/modes.h"

#include "app/tables/nombres.h"

#include <set>

namespace VolyraTables {

namespace {
const QString ME = QStringLiteral("ME");
constexpr int CodeMaxi = 100;
} // namespace

std::vector<LigneTables> ListeModes(dao::Database& db) {
    return ListeLignes(db, ME);
}

QString ProchainCodeMode(dao::Database& db) {
    std::set<QString> pris;
    for (const LigneTables& l : ListeModes(db)) pris.insert(l.Arg);
    // Codes are compared as text and gaps are filled first: with 1, 2 and 4 taken, the answer is
    // 3.
    for (int i = 1; i <= CodeMaxi; ++i)
        if (!pris.count(QString::number(i))) return QString::number(i);
    return {};
}

QString EnregistreMode(dao::Database& db, LigneTables mode, bool creation, const LigneTables* chargee,
                       QString* avis) {
    const std::optional<double> n = LitNombre(mode.Arg);
    // This test comes before LitEntier only to give its own message: 150 stops here, while 0, 2,5
    // or a word gets the next one.
    if (n && *n > CodeMaxi) return QStringLiteral("Code limité à 100");
    const std::optional<int> code = LitEntier(mode.Arg, 1, CodeMaxi);
    if (!code) return QStringLiteral("Le code doit être un nombre de 1 à 100");
    if (mode.Txt.isEmpty()) return QStringLiteral("Nom Obligatoire");
    // A new code typed as 07 is stored as 7, the form ProchainCodeMode looks for. A change keeps
    // its text as it came, since that text is the key of the row.
    if (creation) mode.Arg = QString::number(*code);
    dao::Transaction t(db, true);
    const bool existe = LitLigne(db, ME, mode.Arg).has_value();
    if (!creation && !existe) return RefusAbsente(chargee, mode.Arg);
    if (creation && existe) return QStringLiteral("Ce Code Existe déja");
    const QString refus = EcritLigne(db, ME, mode, creation ? nullptr : chargee, avis);
    t.Commit();
    return refus;
}

} // namespace VolyraTables
