// The numbering of the generated 20,000-cage show (common order "1, 3, 6", every type, buyer's
// prices with a margin and a currency) beside the raw SQL work it needs: one ordered read and
// 20,000 keyed updates in one transaction on the layer's own connection. The ratio at the end.
#include "app/numbering/generation.h"
#include "bench/programshow.h"
#include "bench/showmain.h"
#include "core/app/etat.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <map>
#include <sqlite3.h>

namespace {

// The margin 1.15 and the rate 0.95 are repeated as literals in NumberingRaw, and the margin in
// Demande too. They must change together for both sides to compute the same prices.
const std::vector<bench::SettingRow> Settings = {
    {QStringLiteral("FR"), QStringLiteral("MARGE"), QStringLiteral("Marge vente"), 1.15},
    {QStringLiteral("DV"), QStringLiteral("EU"), QStringLiteral("Euros"), 0.95}};

VolyraNumbering::Generation Demande() {
    VolyraNumbering::Generation g;
    g.Premier = 1;
    g.Marge = 1.15f;
    // NumberingRaw has its sort written out in SQL, so another order here needs another ORDER BY
    // there.
    g.Ordre = {1, 3, 6};
    g.TousTypes = true;
    g.Complete = true;
    g.FinAFaire = true;
    return g;
}

void NumberingLayer(benchmark::State& state) {
    const int cages = static_cast<int>(state.range(0));
    bench::OpenProgramShowOf(cages, Settings);
    const VolyraNumbering::Generation g = Demande();
    for (auto _ : state) {
        // Nothing is restored between iterations: each pass numbers the whole show again, and the
        // count returned must equal the number of cages.
        const VolyraNumbering::Bilan b = VolyraNumbering::Genere(ModVOLYRA::Db, g);
        if (b.Numerotees != cages) state.SkipWithError("not every cage numbered");
    }
    state.SetItemsProcessed(state.iterations() * cages);
}

void NumberingRaw(benchmark::State& state) {
    const int cages = static_cast<int>(state.range(0));
    bench::OpenProgramShowOf(cages, Settings);
    sqlite3* db = ModVOLYRA::Db.handle();
    // CageID closes the sort so that equal rows still come in a fixed order. The LEFT JOIN keeps
    // cages whose breeder has no row in Eleveur.
    const QString order = QStringLiteral(
        "SELECT InsDet.CageID, InsDet.Prv, InsDet.CDV FROM InsDet LEFT JOIN Eleveur ON InsDet.CodeEle = "
        "Eleveur.CodeEle ORDER BY InsDet.CodeAni, InsDet.Jeune DESC, InsDet.CodeEle, InsDet.Seq, "
        "InsDet.CageID");
    sqlite3_stmt* read = bench::Prepare(db, order);
    sqlite3_stmt* write = bench::Prepare(
        db, QStringLiteral("UPDATE InsDet SET NCage = ?, Pve = ?, CodeJuge = 0 WHERE CageID = ?"));
    for (auto _ : state) {
        bench::Exec(db, "BEGIN IMMEDIATE");
        // All rows are read before the first update, so the table is not modified while the query
        // is still scanning it. Inside the loop this name hides the int cages, which the item
        // count after the loop uses.
        std::vector<std::pair<sqlite3_int64, double>> cages;
        while (sqlite3_step(read) == SQLITE_ROW)
            cages.emplace_back(sqlite3_column_int64(read, 0), sqlite3_column_double(read, 1));
        sqlite3_reset(read);
        long n = 0;
        for (const auto& [id, prv] : cages) {
            // The increment comes first, so numbering starts at 1, as Premier does in Demande.
            sqlite3_bind_int64(write, 1, ++n);
            // Margin, then currency rate, then rounding to two decimals: 12.50 becomes 13.65625
            // and is stored as 13.66. A price of zero or less is stored as 0.
            sqlite3_bind_double(write, 2, prv > 0 ? std::nearbyint(prv * 1.15 * 0.95 * 100) / 100 : 0.0);
            sqlite3_bind_int64(write, 3, id);
            sqlite3_step(write);
            // A stepped statement must be reset before new values can be bound to it for the next
            // cage.
            sqlite3_reset(write);
        }
        bench::Exec(db, "COMMIT");
    }
    sqlite3_finalize(read);
    sqlite3_finalize(write);
    state.SetItemsProcessed(state.iterations() * cages);
}

} // namespace

int main(int argc, char** argv) {
    const int status = bench::Main(argc, argv, [] {
        const auto ms = benchmark::kMillisecond;
        // Interleaved: each size runs the layer, then the raw work, before the next size.
        for (int cages : bench::Sizes) {
            benchmark::RegisterBenchmark("Numbering/Layer", NumberingLayer)
                ->Arg(cages)
                ->Unit(ms)
                ->Iterations(5)
                ->UseRealTime();
            benchmark::RegisterBenchmark("Numbering/Raw", NumberingRaw)
                ->Arg(cages)
                ->Unit(ms)
                ->Iterations(5)
                ->UseRealTime();
        }
    });
    // Closed only after bench::Main has returned, since the benchmarks use the connection and
    // NumberingRaw finalizes its statements on it.
    bench::CloseProgramShow();
    return status;
}
