/*
 * Builds the rows of the balance journal as cell texts from one joined query over breeders and
 * their registrations. Journal adds up the amounts in the same pass that formats and filters the
 * rows, so the order of the steps in its loop decides what the TOTAL row holds.
 */
#include "app/counts/journal.h"

#include <QLocale>

namespace VolyraCounts {

namespace {

// A zero amount becomes an empty cell in the exhibitors' rows; the TOTAL row calls FormatJournal
// directly and so prints its zeros.
QString vide0(const dao::Currency& c) {
    return c == dao::Currency() ? QString() : FormatJournal(c);
}

} // namespace

QString FormatJournal(const dao::Currency& montant) {
    return QLocale().toString(montant.toDouble(), 'f', 2);
}

std::vector<LigneJournal> Journal(dao::Database& db, FiltreJournal filtre, const Valeur& v) {
    std::vector<LigneJournal> out;
    Montants total;
    dao::LecteurCedant lecteur(db);
    // A show without any breeder has nothing to total: the caption row alone.
    if (db.Scalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 FROM Eleveur LIMIT 1)")).toInt() == 0)
        return out;
    // Columns are read by position: the amounts start at 3 and Txt is read at 10, so
    // ChampsMontants must supply exactly seven columns.
    dao::Recordset rs = db.OpenRecordset(
        QStringLiteral("SELECT Eleveur.Pol, Eleveur.Nom, InsEnt.CodeEle, ") + ModVOLYRA::ChampsMontants +
            QStringLiteral(
                ", InsEnt.Txt FROM Eleveur LEFT JOIN InsEnt ON InsEnt.CodeEle = Eleveur.CodeEle WHERE "
                "Eleveur.Prt <> 0 ORDER BY Eleveur.Nom"),
        dao::dbOpenSnapshot);
    for (; !rs.Eof(); rs.MoveNext(), lecteur.Tick()) {
        const QString nom = rs.Value(1).toString();
        // Null here means the LEFT JOIN found no registration, so the row holds one cell and skips
        // both totals and filter.
        if (rs.Value(2).isNull()) {
            out.push_back({{nom}});
            continue;
        }
        const Montants m = ModVOLYRA::LitMontants(rs, 3);
        // Added before the filter: under Avoir, an exhibitor at -3.00 gets no row but still counts
        // in TOTAL.
        for (auto [t, a] : {std::pair{&total.PrP, m.PrP},
                            {&total.PrD, m.PrD},
                            {&total.Don, m.Don},
                            {&total.Valeur, m.Valeur},
                            {&total.CuV, m.CuV},
                            {&total.Recompense, m.Recompense},
                            {&total.Achat, m.Achat}})
            *t = *t + a;
        const dao::Currency solde = Solde(m, v);
        // A balance of exactly zero passes only under Tous.
        const bool garde = filtre == FiltreJournal::Tous ||
                           (filtre == FiltreJournal::Avoir && solde > dao::Currency()) ||
                           (filtre == FiltreJournal::ResteDu && solde < dao::Currency());
        if (!garde) continue;
        out.push_back({{rs.Value(0).toString() + QLatin1Char(' ') + nom, vide0(m.PrP), vide0(m.PrD),
                        vide0(m.Don), vide0(m.Valeur), vide0(m.CuV), vide0(m.Recompense), vide0(m.Achat),
                        vide0(solde), rs.Value(10).toString()}});
    }
    // Nine cells, without the text; added even when no breeder participates.
    out.push_back(
        {{QStringLiteral("     TOTAL"), FormatJournal(total.PrP), FormatJournal(total.PrD),
          FormatJournal(total.Don), FormatJournal(total.Valeur), FormatJournal(total.CuV),
          FormatJournal(total.Recompense), FormatJournal(total.Achat), FormatJournal(Solde(total, v))},
         true});
    return out;
}

} // namespace VolyraCounts
