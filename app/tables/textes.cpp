#include "app/tables/textes.h"

#include "core/app/tables.h"

#include <array>

namespace VolyraTables {

namespace {
const QString T = QStringLiteral("Texte");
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
    return Groupes.at(static_cast<size_t>(i));
}

QString LitTexte(const CleTexte& cle) {
    return ModVOLYRA::LitTables(cle.Pos, cle.Arg, 0, QString()).toString();
}

QString EcritTextes(int groupe, const QString& texte1, const QString& texte2) {
    const GroupeTextes& g = GroupeTexte(groupe);
    if (texte1.isEmpty()) return QStringLiteral("Texte 1 Obligatoire");
    ModVOLYRA::EcritTables(g.Cle1.Pos, g.Cle1.Arg, texte1, 0, false);
    if (!g.aDeuxTextes()) return {};
    if (texte2.isEmpty()) return QStringLiteral("Texte 2 Obligatoire");
    ModVOLYRA::EcritTables(g.Cle2.Pos, g.Cle2.Arg, texte2, 0, false);
    return {};
}

} // namespace VolyraTables
