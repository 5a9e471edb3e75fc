#include "core/app/ecarts.h"

#include "core/app/monnaie.h"

namespace ModVOLYRA {

QString TexteValeur(const QVariant& v) {
    if (!v.isNull() && v.userType() == qMetaTypeId<dao::Currency>())
        return TexteMonnaie(v.value<dao::Currency>());
    return ModAvisEcarts::TexteValeur(v);
}

QStringList LignesEcarts(const QString& ou, const std::vector<dao::FieldConflict>& ecarts,
                         const std::map<QString, QString>& libelles) {
    return ModAvisEcarts::LignesEcarts(ou, ecarts, libelles, TexteValeur);
}

Reecriture EcritChangements(dao::Database& db, const QString& table, const dao::RowKey& cle,
                            const std::vector<dao::FieldChange>& champs, const QString& ou,
                            const std::map<QString, QString>& libelles) {
    return ModAvisEcarts::EcritChangements(db, table, cle, champs, ou, libelles, TexteValeur);
}

} // namespace ModVOLYRA
