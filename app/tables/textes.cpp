/*
 * Reads and writes the fixed texts through ModVOLYRA, driven by a constant table of groups that
 * gives each text its row key and label. A group index selects the entry for both loading and
 * saving. ChargeTextes takes a snapshot of the group's rows, and EcritTextes, given that snapshot
 * back, passes it on with the new texts so that changes made in between can be reported. Without a
 * snapshot, the texts are written unconditionally.
 */
#include "app/tables/textes.h"

#include "core/app/ecarts.h"
#include "core/app/tables.h"

#include <array>

namespace VolyraTables {

namespace {
const QString T = QStringLiteral("Texte");
// The position in this array is the group index callers pass, so reordering entries changes which
// rows they reach. T must stay declared above, since initialization follows declaration order.
const std::array<GroupeTextes, NbrGroupesTextes> Groupes{{
    {QStringLiteral("Texte Facture"),
     {QStringLiteral("F1"), T},
     QStringLiteral("Texte Haut de Facture"),
     {QStringLiteral("F2"), T},
     QStringLiteral("Texte Bas de Facture")},
    {QStringLiteral("Texte Reception"),
     {QStringLiteral("L1"), T},
     QStringLiteral("Texte Haut Lettre Reception"),
     {QStringLiteral("L2"), T},
     QStringLiteral("Texte Bas Lettre Reception")},
    {QStringLiteral("Texte Retour"),
     {QStringLiteral("L3"), T},
     QStringLiteral("Texte Haut Lettre Retour"),
     {QStringLiteral("L4"), T},
     QStringLiteral("Texte Bas Lettre Retour")},
    {QStringLiteral("Titre Adresse"),
     {QStringLiteral("LT"), T},
     QStringLiteral("Titre Lettre"),
     {},
     QString()},
    {QStringLiteral("&Service Vétérinaire"),
     {QStringLiteral("SV"), QStringLiteral("Debut")},
     QStringLiteral("Texte Haut Lettre"),
     {QStringLiteral("SV"), QStringLiteral("Fin")},
     QStringLiteral("Texte Bas Lettre")},
}};
} // namespace

const GroupeTextes& GroupeTexte(int i) {
    // A negative index becomes a huge size_t, so at() throws std::out_of_range for it just as for
    // 5 and above.
    return Groupes.at(static_cast<size_t>(i));
}

QString LitTexte(const CleTexte& cle) {
    return ModVOLYRA::LitTables(cle.Pos, cle.Arg, 0, QString()).toString();
}

TextesCharges ChargeTextes(int groupe) {
    const GroupeTextes& g = GroupeTexte(groupe);
    TextesCharges c;
    const auto lit = [](const CleTexte& cle) {
        ModVOLYRA::TexteCharge t{ModVOLYRA::LitValeursTables(cle.Pos, cle.Arg), {}};
        t.Boite = t.Stocke.Txt.toString();
        return t;
    };
    c.Texte1 = lit(g.Cle1);
    // For a one-text group such as index 3, Texte2 stays default-built; EcritTextes returns before
    // using it.
    if (g.aDeuxTextes()) c.Texte2 = lit(g.Cle2);
    return c;
}

QString EcritTextes(int groupe, const QString& texte1, const QString& texte2, const TextesCharges* charges,
                    QString* avis) {
    const GroupeTextes& g = GroupeTexte(groupe);
    QStringList ecarts;
    // The texts tab owns the rows of its group (Txt the text, Nbr 0, On false); with the load, only
    // the values changed since are written.
    auto ecrit = [&](const CleTexte& cle, const QString& texte, const ModVOLYRA::TexteCharge* chargee,
                     const QString& libelle) {
        if (!chargee) {
            ModVOLYRA::EcritTables(cle.Pos, cle.Arg, texte, 0, false);
            return;
        }
        // The caption's '&' is dropped for the notice: "&Service Vétérinaire" becomes "Service
        // Vétérinaire".
        ecarts << ModVOLYRA::EcritTextesDepuis(QString(g.Legende).remove(QLatin1Char('&')),
                                               {{*chargee, cle.Pos, cle.Arg, libelle, texte}});
    };
    // Every exit goes through here, so a refusal of the second text still reports discrepancies
    // gathered while saving the first.
    const auto fin = [&](const QString& refus) {
        if (avis) *avis = ModVOLYRA::AvisEcarts(ecarts);
        return refus;
    };
    if (texte1.isEmpty()) return fin(QStringLiteral("Texte 1 Obligatoire"));
    ecrit(g.Cle1, texte1, charges ? &charges->Texte1 : nullptr, g.Libelle1);
    if (!g.aDeuxTextes()) return fin({});
    if (texte2.isEmpty()) return fin(QStringLiteral("Texte 2 Obligatoire"));
    ecrit(g.Cle2, texte2, charges ? &charges->Texte2 : nullptr, g.Libelle2);
    return fin({});
}

} // namespace VolyraTables
