/*
 * Loads and saves five amounts through one table, Lignes, which ties each row's Arg to its caption
 * and its Frais member. LitFrais returns the numbers with the rows they came from; handed back to
 * EcritFrais, those rows let the save detect what another station changed. The amounts pass
 * through FraisAEcrire before they are written.
 */
#include "app/tables/frais.h"

#include "core/app/ecarts.h"
#include "core/app/etat.h"
#include "core/app/tables.h"

namespace VolyraTables {

namespace {
const QString FR = QStringLiteral("FR");

// The pointer to member lets one loop write all the amounts, as `f.*l.valeur`.
struct LigneFrais {
    const char* arg;
    QString libelle;
    double Frais::*valeur;
};
const LigneFrais Lignes[] = {
    {"FIXE", QStringLiteral("Frais d'inscription"), &Frais::Fixe},
    {"MARGE", QStringLiteral("Marge vente"), &Frais::Marge},
    {"MARGE2", QStringLiteral("Marge vente au membre"), &Frais::Marge2},
    {"REDUC", QStringLiteral("Réduction membre en %"), &Frais::Reduc},
    {"REDUC2", QStringLiteral("Réduction membre fixe"), &Frais::Reduc2},
};

// Null stays apart from a stored 0: the first gives no value, the second gives 0.
std::optional<double> nombre(const ModVOLYRA::ValeursTables& v) {
    if (v.Nbr.isNull()) return std::nullopt;
    return v.Nbr.toDouble();
}
} // namespace

FraisLus LitFrais() {
    FraisLus f;
    for (const LigneFrais& l : Lignes)
        f.Lignes[QString::fromLatin1(l.arg)] = ModVOLYRA::LitValeursTables(FR, QString::fromLatin1(l.arg));
    // The lookup would add an empty entry for an unknown Arg, so the names below must be those of
    // Lignes.
    auto lu = [&](const char* arg) { return nombre(f.Lignes[QString::fromLatin1(arg)]); };
    f.Fixe = lu("FIXE");
    f.Marge = lu("MARGE");
    f.Marge2 = lu("MARGE2");
    f.Reduc = lu("REDUC");
    f.Reduc2 = lu("REDUC2");
    return f;
}

Frais FraisAEcrire(Frais f, bool margeMembreDifferente) {
    if (f.Marge == 0) f.Marge = 1;
    // Follows the correction of Marge, so the copy gets the corrected value. Typed 0 and 5 without
    // a separate member margin give 1 and 1; typed 2 and 0 with one give 2 and 1.
    if (!margeMembreDifferente) f.Marge2 = f.Marge;
    if (f.Marge2 == 0) f.Marge2 = 1;
    return f;
}

void EcritFrais(const Frais& saisis, bool margeMembreDifferente, const FraisLus* charges, QString* avis) {
    const Frais f = FraisAEcrire(saisis, margeMembreDifferente);
    QStringList ecarts;
    // Immediate: it reads what it then writes, and a transaction that has read cannot take the
    // write lock while another station writes.
    dao::Transaction t(ModVOLYRA::Db, true);
    // The fees tab owns the five rows FR (Txt its caption, Nbr the value, On false); with the
    // load, only the values changed since are written.
    for (const LigneFrais& l : Lignes) {
        const QString arg = QString::fromLatin1(l.arg);
        if (!charges) {
            ModVOLYRA::EcritTables(FR, arg, l.libelle, f.*l.valeur, false);
            continue;
        }
        const auto it = charges->Lignes.find(arg);
        // A row absent from the load is compared against empty values.
        const std::vector<dao::FieldConflict> c = ModVOLYRA::EcritTablesDepuis(
            it == charges->Lignes.end() ? ModVOLYRA::ValeursTables{} : it->second, FR, arg, l.libelle,
            f.*l.valeur, false);
        // Conflicts do not stop the loop: the other values are still written and committed, and
        // the notice is built afterwards.
        ecarts << ModVOLYRA::LignesEcarts(QStringLiteral("Frais"), c,
                                          {{QStringLiteral("Nbr"), l.libelle},
                                           {QStringLiteral("Txt"), l.libelle + QStringLiteral(" (libellé)")},
                                           {QStringLiteral("ON"), l.libelle + QStringLiteral(" (marque)")}});
    }
    t.Commit();
    if (avis) *avis = ModVOLYRA::AvisEcarts(ecarts);
}

} // namespace VolyraTables
