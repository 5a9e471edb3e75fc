#include "app/counts/journal.h"

#include <QLocale>

namespace VolyraCounts {

namespace {

const QString Champs = QStringLiteral("InsEnt.PrP, InsEnt.PrD, InsEnt.Don, InsEnt.Valeur, InsEnt.CuV, "
                                      "InsEnt.Recompense, InsEnt.Achat");

// An empty amount counts as 0, so that one empty field never stops the journal.
dao::Currency montant(const QVariant& v) {
    if (v.isNull()) return {};
    if (v.metaType() == QMetaType::fromType<dao::Currency>()) return v.value<dao::Currency>();
    return dao::Currency::fromDouble(v.toDouble());
}

// The seven amounts from column `premiere` on, in the order of Champs.
Montants lit(const dao::Recordset& rs, int premiere) {
    return {montant(rs.Value(premiere)),     montant(rs.Value(premiere + 1)), montant(rs.Value(premiere + 2)),
            montant(rs.Value(premiere + 3)), montant(rs.Value(premiere + 4)), montant(rs.Value(premiere + 5)),
            montant(rs.Value(premiere + 6))};
}

QString vide0(const dao::Currency& c) {
    return c == dao::Currency() ? QString() : FormatJournal(c);
}

} // namespace

dao::Currency Solde(const Montants& m, const Valeur& v) {
    dao::Currency s = m.CuV + m.PrP + m.Recompense - m.PrD - m.Don - m.Achat;
    if (v.active) s = v.ajoute ? s - m.Valeur : s + m.Valeur;
    return s;
}

std::optional<Montants> MontantsExposant(dao::Database& db, int codeEle) {
    dao::Recordset rs = db.OpenRecordset(QStringLiteral("SELECT ") + Champs +
                                             QStringLiteral(" FROM InsEnt WHERE CodeEle = ?"),
                                         dao::dbOpenSnapshot, {codeEle});
    if (rs.Eof()) return std::nullopt;
    return lit(rs, 0);
}

std::optional<dao::Currency> SoldeExposant(dao::Database& db, int codeEle, const Valeur& v) {
    const auto m = MontantsExposant(db, codeEle);
    if (!m) return std::nullopt;
    return Solde(*m, v);
}

QString FormatJournal(const dao::Currency& montant) {
    return QLocale().toString(montant.toDouble(), 'f', 2);
}

std::vector<LigneJournal> Journal(dao::Database& db, FiltreJournal filtre, const Valeur& v) {
    std::vector<LigneJournal> out;
    Montants total;
    dao::LecteurCedant lecteur(db);
    dao::Recordset rs = db.OpenRecordset(
        QStringLiteral("SELECT Eleveur.Pol, Eleveur.Nom, InsEnt.CodeEle, ") + Champs +
            QStringLiteral(
                ", InsEnt.Txt FROM Eleveur LEFT JOIN InsEnt ON InsEnt.CodeEle = Eleveur.CodeEle WHERE "
                "Eleveur.Prt <> 0 ORDER BY Eleveur.Nom"),
        dao::dbOpenSnapshot);
    for (; !rs.Eof(); rs.MoveNext(), lecteur.Tick()) {
        const QString nom = rs.Value(1).toString();
        if (rs.Value(2).isNull()) {
            out.push_back({{nom}});
            continue;
        }
        const Montants m = lit(rs, 3);
        for (auto [t, a] : {std::pair{&total.PrP, m.PrP},
                            {&total.PrD, m.PrD},
                            {&total.Don, m.Don},
                            {&total.Valeur, m.Valeur},
                            {&total.CuV, m.CuV},
                            {&total.Recompense, m.Recompense},
                            {&total.Achat, m.Achat}})
            *t = *t + a;
        const dao::Currency solde = Solde(m, v);
        const bool garde = filtre == FiltreJournal::Tous ||
                           (filtre == FiltreJournal::Avoir && solde > dao::Currency()) ||
                           (filtre == FiltreJournal::ResteDu && solde < dao::Currency());
        if (!garde) continue;
        out.push_back({{rs.Value(0).toString() + QLatin1Char(' ') + nom, vide0(m.PrP), vide0(m.PrD),
                        vide0(m.Don), vide0(m.Valeur), vide0(m.CuV), vide0(m.Recompense), vide0(m.Achat),
                        vide0(solde), rs.Value(10).toString()}});
    }
    out.push_back(
        {{QStringLiteral("     TOTAL"), FormatJournal(total.PrP), FormatJournal(total.PrD),
          FormatJournal(total.Don), FormatJournal(total.Valeur), FormatJournal(total.CuV),
          FormatJournal(total.Recompense), FormatJournal(total.Achat), FormatJournal(Solde(total, v))},
         true});
    return out;
}

} // namespace VolyraCounts
