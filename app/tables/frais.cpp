#include "app/tables/frais.h"

#include "core/app/etat.h"
#include "core/app/tables.h"

namespace VolyraTables {

namespace {
const QString FR = QStringLiteral("FR");

std::optional<double> lit(const char* arg) {
    const QVariant v = ModVOLYRA::LitTables(FR, QString::fromLatin1(arg), 1, QVariant());
    if (v.isNull()) return std::nullopt;
    return v.toDouble();
}
} // namespace

FraisLus LitFrais() {
    return {lit("FIXE"), lit("MARGE"), lit("MARGE2"), lit("REDUC"), lit("REDUC2")};
}

Frais FraisAEcrire(Frais f, bool margeMembreDifferente) {
    if (f.Marge == 0) f.Marge = 1;
    if (!margeMembreDifferente) f.Marge2 = f.Marge;
    if (f.Marge2 == 0) f.Marge2 = 1;
    return f;
}

void EcritFrais(const Frais& saisis, bool margeMembreDifferente) {
    const Frais f = FraisAEcrire(saisis, margeMembreDifferente);
    dao::Transaction t(ModVOLYRA::Db);
    ModVOLYRA::EcritTables(FR, QStringLiteral("FIXE"), QStringLiteral("Frais d'inscription"), f.Fixe, false);
    ModVOLYRA::EcritTables(FR, QStringLiteral("MARGE"), QStringLiteral("Marge vente"), f.Marge, false);
    ModVOLYRA::EcritTables(FR, QStringLiteral("MARGE2"), QStringLiteral("Marge vente au membre"), f.Marge2,
                           false);
    ModVOLYRA::EcritTables(FR, QStringLiteral("REDUC"), QStringLiteral("Réduction membre en %"), f.Reduc,
                           false);
    ModVOLYRA::EcritTables(FR, QStringLiteral("REDUC2"), QStringLiteral("Réduction membre fixe"), f.Reduc2,
                           false);
    t.Commit();
}

} // namespace VolyraTables
