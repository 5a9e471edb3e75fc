/*
 * Reads the amounts of an exhibitor's registration and reduces them to one signed balance. They
 * are read by position, so ChampsMontants, LitMontants and the fields of Montants must keep the
 * same order. A missing registration travels as an empty optional, distinct from a balance of 0.
 */
#include "core/app/solde.h"

namespace ModVOLYRA {

const QString ChampsMontants = QStringLiteral(
    "InsEnt.PrP, InsEnt.PrD, InsEnt.Don, InsEnt.Valeur, InsEnt.CuV, InsEnt.Recompense, InsEnt.Achat");

dao::Currency MontantDe(const QVariant& v) {
    if (v.isNull()) return {};
    // Taken as it is, without the passage through a double that other types need.
    if (v.metaType() == QMetaType::fromType<dao::Currency>()) return v.value<dao::Currency>();
    return dao::Currency::fromDouble(v.toDouble());
}

Montants LitMontants(const dao::Recordset& rs, int premiere) {
    return {MontantDe(rs.Value(premiere)),     MontantDe(rs.Value(premiere + 1)),
            MontantDe(rs.Value(premiere + 2)), MontantDe(rs.Value(premiere + 3)),
            MontantDe(rs.Value(premiere + 4)), MontantDe(rs.Value(premiere + 5)),
            MontantDe(rs.Value(premiere + 6))};
}

dao::Currency Solde(const Montants& m, const Valeur& v) {
    // With CuV 100, PrP 20, Recompense 5, PrD 30, Don 10 and Achat 15 this gives 70; an active
    // Valeur of 8 makes it 62 with ajoute, 78 without.
    dao::Currency s = m.CuV + m.PrP + m.Recompense - m.PrD - m.Don - m.Achat;
    if (v.active) s = v.ajoute ? s - m.Valeur : s + m.Valeur;
    return s;
}

std::optional<Montants> MontantsExposant(dao::Database& db, int codeEle) {
    dao::Recordset rs = db.OpenRecordset(QStringLiteral("SELECT ") + ChampsMontants +
                                             QStringLiteral(" FROM InsEnt WHERE CodeEle = ?"),
                                         dao::dbOpenSnapshot, {codeEle});
    if (rs.Eof()) return std::nullopt;
    return LitMontants(rs, 0);
}

std::optional<dao::Currency> SoldeExposant(dao::Database& db, int codeEle, const Valeur& v) {
    const auto m = MontantsExposant(db, codeEle);
    if (!m) return std::nullopt;
    return Solde(*m, v);
}

} // namespace ModVOLYRA
