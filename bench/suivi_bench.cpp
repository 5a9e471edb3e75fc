// The sales follow-up on the generated show with its 6,000 sales: the recap (with the
// counter-entries), the sold list over the whole show and the sales count by race should each
// stay under 100 ms, and a cancellation under 50 ms; each beside the raw SQL it needs on the same
// connection, the ratios at the end.
#include "app/sales/annulation.h"
#include "app/sales/listes.h"
#include "app/sales/recap.h"
#include "bench/programshow.h"
#include "bench/showmain.h"
#include "core/app/etat.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <sqlite3.h>
#include <vector>

namespace {

using namespace VolyraSales;

const bench::ShowSize Size;
// Passes per benchmark. The two cancellation runs use up one line per pass, 20 + 20 = 40, and main
// loads 4 * 20 = 80, so 40 are left over if the runs are repeated.
constexpr int Iterations = 20;
// Bounds wide enough to take in the whole show, so the date filter is still evaluated but drops no
// sale.
const QDateTime Debut(QDate(2000, 1, 1), QTime(0, 0)), Fin(QDate(2100, 1, 1), QTime(0, 0));

// What a cancellation needs to find its sale again: cage number and date together pick the row,
// and the payment decides how the refund is asked for.
struct Ligne {
    int32_t ncage = 0;
    QDateTime date;
    QString paiement;
};
std::vector<Ligne> Lignes; // standing lines, each cancelled once
// Shared by both cancellation benchmarks and never rewound: the raw run starts where the layer run
// stopped, at index 20 after a full one, because the lines before it are no longer standing.
size_t Suivante = 0;

// Hands out the next line, or marks the run as failed and returns null, in which case the caller
// must leave its loop. The pointer stays valid because Lignes is filled before the runs and does
// not grow during them.
const Ligne* Prochaine(benchmark::State& state) {
    if (Suivante >= Lignes.size()) {
        state.SkipWithError("no standing line left");
        return nullptr;
    }
    return &Lignes[Suivante++];
}

// Runs a bound statement to its end, passing each row to bench::ReadRow, then resets it so that it
// can be bound again. An SQL error ends the program, since a time taken on a failed statement
// would mean nothing.
void Step(sqlite3_stmt* s) {
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) bench::ReadRow(s);
    if (rc != SQLITE_DONE) {
        std::fprintf(stderr, "suivi_bench: %s\n", sqlite3_errmsg(sqlite3_db_handle(s)));
        std::exit(1);
    }
    sqlite3_reset(s);
}

// Every statement of a list, run to its end.
void Lire(const std::vector<const char*>& sqls, const QDateTime* bornes = nullptr) {
    sqlite3* db = ModVOLYRA::Db.handle();
    // One transaction around the list gives its statements the same view of the data and spares a
    // lock and unlock for each of them.
    bench::Exec(db, "BEGIN");
    for (const char* q : sqls) {
        // Prepared on every pass, so the raw list times include compiling the SQL.
        sqlite3_stmt* s = bench::Prepare(db, QString::fromUtf8(q));
        // Only a statement with exactly two placeholders receives the bounds, so bornes must point
        // to two dates, start then end.
        if (bornes && sqlite3_bind_parameter_count(s) == 2) {
            bench::BindRaw(s, 1, bornes[0]);
            bench::BindRaw(s, 2, bornes[1]);
        }
        Step(s);
        sqlite3_finalize(s);
    }
    bench::Exec(db, "COMMIT");
}

void RecapLayer(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(LitRecap(ModVOLYRA::Db, true));
}
// The sums over Ventes do not filter on TypeVente, so negative counter-entries are netted in.
// Packaging is summed in a subquery because a join would repeat it per sale line: an invoice with
// two lines and one package at 5 would count 10.
void RecapRaw(benchmark::State& state) {
    for (auto _ : state)
        Lire({"SELECT Sum(Pve), Count(Pve) FROM InsDet WHERE Pve > 0", "SELECT EXISTS (SELECT 1 FROM InsEnt)",
              "SELECT Sum(CUV) FROM InsEnt", "SELECT NbrVente, Pve FROM InsDet WHERE Vendu <> 0",
              "SELECT Sum(Valeur), Paiment FROM VenteEmballage GROUP BY Paiment",
              "SELECT Sum(Pve), Paiment FROM Ventes GROUP BY Paiment",
              "SELECT v.NFacture, Eleveur.Nom, Sum(v.Pve), (SELECT Sum(Valeur) FROM VenteEmballage WHERE "
              "VenteEmballage.NFacture = v.NFacture) FROM Ventes AS v LEFT JOIN Eleveur ON v.CodeAch = "
              "Eleveur.CodeEle GROUP BY v.NFacture, Eleveur.Nom ORDER BY v.NFacture, Eleveur.Nom"});
}

void SoldListLayer(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(
            LitListeVendue(ModVOLYRA::Db, Debut, Fin, FiltreListe::Toutes, TriListe::Acheteur));
}
// Sales are left-joined to Eleveur, so one without a matching buyer still appears; the packaging
// query uses an inner join and leaves such rows out.
void SoldListRaw(benchmark::State& state) {
    const QDateTime bornes[] = {Debut, Fin};
    for (auto _ : state)
        Lire(
            {"SELECT v.NCage, Eleveur.Nom, Animaux.Nom, Animaux.Nom2, v.Paiment, v.TypeVente, v.Pve, v.Date, "
             "v.NFacture FROM ((Ventes AS v INNER JOIN InsDet ON v.NCage = InsDet.NCage) INNER JOIN Animaux "
             "ON "
             "InsDet.CodeAni = Animaux.CodeAni) LEFT JOIN Eleveur ON v.CodeAch = Eleveur.CodeEle WHERE "
             "v.Date "
             "BETWEEN ? AND ? ORDER BY Eleveur.Nom, v.Date",
             "SELECT v.CodeEmb, Eleveur.Nom, Emballage.NomEmb, v.Paiment, v.TypeVente, v.Valeur, v.Date, "
             "v.NFacture FROM (VenteEmballage AS v INNER JOIN Eleveur ON v.CodeAch = Eleveur.CodeEle) INNER "
             "JOIN Emballage ON v.CodeEmb = Emballage.CodeEmb WHERE v.Date BETWEEN ? AND ? ORDER BY "
             "Eleveur.Nom, v.Date"},
            bornes);
}

void ByRaceLayer(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(ComptageVentes(ModVOLYRA::Db));
}
// An animal comes back once per combination of Vendu and Prv, so one with both sold and unsold
// cages gives at least two rows.
void ByRaceRaw(benchmark::State& state) {
    for (auto _ : state)
        Lire({"SELECT CodeCat, NomCat FROM Categorie", "SELECT CodeAni, Vendu, Sum(Pve), Count(*), Prv FROM "
                                                       "InsDet GROUP BY CodeAni, Vendu, Prv ORDER BY "
                                                       "CodeAni"});
}

void CancelLayer(benchmark::State& state) {
    for (auto _ : state) {
        // Choosing the line and filling in the request are kept out of the measured time.
        state.PauseTiming();
        const Ligne* l = Prochaine(state);
        if (!l) break;
        DemandeAnnulation d;
        d.ncage = l->ncage;
        d.date = l->date;
        // A line paid "R" is refunded as "R"; every other payment becomes "E".
        d.remboursement = l->paiement == QLatin1String("R") ? QStringLiteral("R") : QStringLiteral("E");
        d.marges = {1.15, 1.15};
        state.ResumeTiming();
        // When the price warning comes up, both calls fall inside the measured time, so the figure
        // covers the whole exchange.
        BilanAnnulation b = AnnuleVente(ModVOLYRA::Db, d);
        // The price warning answered Yes, at the credit it shows.
        if (b.refus == RefusAnnulation::Ecart) {
            d.creditAccepte = b.credit;
            b = AnnuleVente(ModVOLYRA::Db, d);
        }
        // A refusal that remains turns the run into an error instead of passing for a fast
        // cancellation.
        if (b.refus != RefusAnnulation::Aucun) state.SkipWithError(b.message.toUtf8().constData());
    }
}

// The same reads and writes, in one immediate transaction.
void CancelRaw(benchmark::State& state) {
    sqlite3* db = ModVOLYRA::Db.handle();
    // The statements of this function are prepared once, before timing starts, so the loop
    // measures only binding and execution, unlike Lire.
    sqlite3_stmt* line = bench::Prepare(
        db, QStringLiteral("SELECT Pve, Paiment, CodeAch, NFacture, BagueID FROM Ventes WHERE NCage = ? AND "
                           "TypeVente = 'Ve' AND Date = ?"));
    sqlite3_stmt* cage = bench::Prepare(
        db, QStringLiteral(
                "SELECT CageID, CodeEle, CDV, Prv, NbrVente FROM InsDet WHERE NCage = ? ORDER BY CageID"));
    sqlite3_stmt* header =
        bench::Prepare(db, QStringLiteral("SELECT CDV, CUV, CuVDev FROM InsEnt WHERE CodeEle = ?"));
    // Matches only a line still at 'Ve'. A second pass on the same line would update nothing and
    // cost less, hence a fresh line each time.
    sqlite3_stmt* mark = bench::Prepare(
        db, QStringLiteral(
                "UPDATE Ventes SET TypeVente = 'VA' WHERE NCage = ? AND TypeVente = 'Ve' AND Date = ?"));
    sqlite3_stmt* free = bench::Prepare(
        db, QStringLiteral("SELECT COUNT(*) FROM Ventes WHERE NCage = ? AND TypeVente = 'AV' AND Date = ?"));
    // Amounts here and in the credit update are constants: the cost of the writes is measured, not
    // the right totals.
    sqlite3_stmt* counter = bench::Prepare(
        db, QStringLiteral(
                "INSERT INTO Ventes (NCage, TypeVente, Date, Paiment, Pve, NFacture, CodeAch, BagueID) "
                "VALUES (?, 'AV', ?, 'E', -31.5, 1, 1, 0)"));
    sqlite3_stmt* credit = bench::Prepare(
        db, QStringLiteral("UPDATE InsEnt SET CUV = CUV - 25, CuVDev = CuVDev WHERE CodeEle = ?"));
    sqlite3_stmt* sold =
        bench::Prepare(db, QStringLiteral("UPDATE InsDet SET NbrVente = 0, Vendu = 0 WHERE CageID = ?"));
    sqlite3_stmt* rings =
        bench::Prepare(db, QStringLiteral("UPDATE Bague SET CodeAch = 0, NFacture = 0 WHERE CageID = ?"));
    for (auto _ : state) {
        state.PauseTiming();
        const Ligne* l = Prochaine(state);
        if (!l) break;
        state.ResumeTiming();
        const QDateTime maintenant = QDateTime::currentDateTime();
        // Takes the write lock before the first read, so the transaction need not upgrade from a
        // read lock halfway through, which can fail as busy.
        bench::Exec(db, "BEGIN IMMEDIATE");
        sqlite3_bind_int(line, 1, l->ncage);
        bench::BindRaw(line, 2, l->date);
        Step(line);
        sqlite3_bind_int(cage, 1, l->ncage);
        // Stepped by hand rather than through Step, which would run past the row whose CageID and
        // CodeEle the later statements need. Both are copied before the reset, after which the
        // columns can no longer be read.
        sqlite3_step(cage);
        const sqlite3_int64 id = sqlite3_column_int64(cage, 0);
        const int ele = sqlite3_column_int(cage, 1);
        sqlite3_reset(cage);
        sqlite3_bind_int(header, 1, ele);
        Step(header);
        sqlite3_bind_int(mark, 1, l->ncage);
        bench::BindRaw(mark, 2, l->date);
        Step(mark);
        sqlite3_bind_int(free, 1, l->ncage);
        bench::BindRaw(free, 2, maintenant);
        Step(free);
        sqlite3_bind_int(counter, 1, l->ncage);
        // Suivante has already moved on, so after a full layer run the offsets are 21, 22, 23
        // seconds and so on; passes within the same second still get different dates.
        bench::BindRaw(counter, 2, maintenant.addSecs(static_cast<int>(Suivante)));
        Step(counter);
        sqlite3_bind_int(credit, 1, ele);
        Step(credit);
        sqlite3_bind_int64(sold, 1, id);
        Step(sold);
        sqlite3_bind_int64(rings, 1, id);
        Step(rings);
        bench::Exec(db, "COMMIT");
    }
    // Also reached when the loop breaks for want of a line, so the statements are released before
    // the connection closes.
    for (sqlite3_stmt* s : {line, cage, header, mark, free, counter, credit, sold, rings})
        sqlite3_finalize(s);
}

} // namespace

int main(int argc, char** argv) {
    const int status = bench::Main(argc, argv, [] {
        bench::OpenProgramShow(
            bench::CopyOfShow(Size.cages, QStringLiteral("suivi.mdb")),
            {{QStringLiteral("FR"), QStringLiteral("MARGE"), QStringLiteral("Marge vente"), 1.15}});
        // Takes the 80 oldest standing sales into memory before any benchmark runs, so the
        // cancellations do not disturb the selection.
        for (dao::Recordset rs = ModVOLYRA::Db.OpenRecordset(
                 QStringLiteral(
                     "SELECT NCage, Date, Paiment FROM Ventes WHERE TypeVente = 'Ve' ORDER BY Date LIMIT ?"),
                 dao::dbOpenSnapshot, {4 * Iterations});
             !rs.Eof(); rs.MoveNext())
            Lignes.push_back({rs.Value(0).toInt(), rs.Value(1).toDateTime(), rs.Value(2).toString()});
        const auto ms = benchmark::kMillisecond;
        using Mesure = void (*)(benchmark::State&);
        // Cancellations come last because they change the sales the lists read; each layer entry
        // is followed by its raw counterpart.
        const std::pair<const char*, Mesure> mesures[] = {
            {"Recap/Layer", RecapLayer},         {"Recap/Raw", RecapRaw},
            {"SoldList/Layer", SoldListLayer},   {"SoldList/Raw", SoldListRaw},
            {"SalesByRace/Layer", ByRaceLayer},  {"SalesByRace/Raw", ByRaceRaw},
            {"Cancellation/Layer", CancelLayer}, {"Cancellation/Raw", CancelRaw}};
        // Wall-clock time is reported, so waits on the disk count as well as processor time.
        for (const auto& [name, f] : mesures)
            benchmark::RegisterBenchmark(name, f)->Unit(ms)->Iterations(Iterations)->UseRealTime();
    });
    bench::CloseProgramShow();
    return status;
}
