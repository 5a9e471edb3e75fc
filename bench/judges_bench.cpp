// The assignment window's runs of a category loaded, and one run given to a judge (with his
// counter recounted in the same transaction), on the generated 20,000-cage show after the
// numbering (no cage has a judge), beside the raw SQL each needs. The ratios at the end.
#include "app/judges/juges.h"
#include "app/judges/plages.h"
#include "bench/programshow.h"
#include "bench/showmain.h"
#include "core/app/etat.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <sqlite3.h>

namespace {

using namespace VolyraJudges;

const bench::ShowSize Size;
// The raw queries below write this category as the code range '100000' to '199999', so a change
// here must be made in their SQL as well, or the two sides would measure different cages.
constexpr int Categorie = 1;
constexpr int Juge = 1;
// Set once in main's setup callback and then read by both giving benchmarks, so it must be filled
// before either of them runs. Each iteration hands this run back afterwards, which keeps it valid
// for the next one.
VolyraJudges::Plage Run;

void LoadLayer(benchmark::State& state) {
    for (auto _ : state) {
        // The 0 asks for the cages that have no judge, the same condition as CodeJuge = 0 in
        // LoadRaw.
        const auto runs = ChargePlages(ModVOLYRA::Db, Categorie, 0);
        if (runs.empty()) state.SkipWithError("no run");
        benchmark::DoNotOptimize(runs.data());
    }
}

// The same rows read and grouped straight.
void LoadRaw(benchmark::State& state) {
    sqlite3* db = ModVOLYRA::Db.handle();
    // Prepared once, before the loop starts the clock, so the timed part holds only stepping and
    // grouping.
    sqlite3_stmt* s = bench::Prepare(
        db,
        QStringLiteral("SELECT InsDet.NCage, InsDet.CodeAni, Animaux.Nom FROM InsDet INNER JOIN Animaux ON "
                       "InsDet.CodeAni = Animaux.CodeAni WHERE InsDet.CodeAni BETWEEN '100000' AND '199999' "
                       "AND InsDet.CodeJuge = 0 ORDER BY InsDet.NCage"));
    for (auto _ : state) {
        std::vector<VolyraJudges::Plage> runs;
        bench::Exec(db, "BEGIN");
        while (sqlite3_step(s) == SQLITE_ROW) {
            const qint32 n = sqlite3_column_int(s, 0);
            const QString race = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 1)));
            // A run grows only while the race stays the same and the numbers follow one another,
            // which relies on the query's order by NCage. Cages 5, 6, 7 and 9 of one race give two
            // runs, 5 to 7 and 9 to 9. The empty test comes first because back() needs an element.
            if (runs.empty() || race != runs.back().CodeAni || n != runs.back().Fin + 1)
                runs.push_back({n, n, race,
                                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 2)))});
            else
                runs.back().Fin = n;
        }
        // Rewinds the statement so the next iteration reads from the first row again, and ends its
        // read before the COMMIT.
        sqlite3_reset(s);
        bench::Exec(db, "COMMIT");
        benchmark::DoNotOptimize(runs.data());
    }
    sqlite3_finalize(s);
}

void GiveLayer(benchmark::State& state) {
    for (auto _ : state) {
        const Mouvement m = DonnePlages(ModVOLYRA::Db, Categorie, Juge, {Run});
        // Taking the run back is not part of the measure, so the clock stops around it. Without it
        // the next iteration would find the cages already given.
        state.PauseTiming();
        if (m.Cages != Run.Cages()) state.SkipWithError("run not given");
        ReprendPlages(ModVOLYRA::Db, Categorie, Juge, {Run});
        state.ResumeTiming();
    }
}

// The update of the range, the count of the judge's cages and the counter's rewrite, in one
// immediate transaction.
void GiveRaw(benchmark::State& state) {
    sqlite3* db = ModVOLYRA::Db.handle();
    // The CodeJuge = 0 condition limits the update to cages without a judge, so it changes rows
    // only if the previous iteration's giving was undone.
    sqlite3_stmt* update = bench::Prepare(
        db, QStringLiteral("UPDATE InsDet SET CodeJuge = ? WHERE NCage BETWEEN ? AND ? AND CodeJuge = "
                           "0 AND CodeAni BETWEEN '100000' AND '199999'"));
    sqlite3_stmt* count = bench::Prepare(
        db, QStringLiteral(
                "SELECT COUNT(*) FROM InsDet WHERE CodeJuge = ? AND CodeAni BETWEEN '100000' AND '199999'"));
    sqlite3_stmt* read = bench::Prepare(db, QStringLiteral("SELECT Nbr FROM Juge WHERE CodeJuge = ?"));
    sqlite3_stmt* write = bench::Prepare(db, QStringLiteral("UPDATE Juge SET Nbr = ? WHERE CodeJuge = ?"));
    for (auto _ : state) {
        // IMMEDIATE takes the write lock at the start, so no other writer can come between the
        // update, the count and the counter's rewrite.
        bench::Exec(db, "BEGIN IMMEDIATE");
        sqlite3_bind_int(update, 1, Juge);
        sqlite3_bind_int(update, 2, Run.Debut);
        sqlite3_bind_int(update, 3, Run.Fin);
        sqlite3_step(update);
        sqlite3_reset(update);
        sqlite3_bind_int(count, 1, Juge);
        // Counted after the update and in the same transaction, so n includes the cages just
        // given. It is a full recount of the judge's cages in the category, not an addition to the
        // old counter.
        sqlite3_step(count);
        const int n = sqlite3_column_int(count, 0);
        sqlite3_reset(count);
        sqlite3_bind_int(read, 1, Juge);
        sqlite3_step(read);
        // The text SQLite returns is valid only until the statement is reset or stepped, so the
        // new counter text is built before the reset below.
        const QString nbr = AvecCompteur(
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(read, 0))), Categorie, n);
        sqlite3_reset(read);
        bench::BindRaw(write, 1, nbr);
        sqlite3_bind_int(write, 2, Juge);
        sqlite3_step(write);
        sqlite3_reset(write);
        bench::Exec(db, "COMMIT");
        state.PauseTiming();
        ReprendPlages(ModVOLYRA::Db, Categorie, Juge, {Run});
        state.ResumeTiming();
    }
    for (sqlite3_stmt* s : {update, count, read, write}) sqlite3_finalize(s);
}

} // namespace

int main(int argc, char** argv) {
    const int status = bench::Main(argc, argv, [] {
        bench::OpenProgramShow(bench::CopyOfShow(Size.cages, QStringLiteral("judges.mdb")), {});
        // As the numbering leaves the show: no cage has a judge.
        ModVOLYRA::Db.Execute(QStringLiteral("UPDATE InsDet SET CodeJuge = 0"));
        const auto runs = ChargePlages(ModVOLYRA::Db, Categorie, 0);
        // Must come before the search for the longest run: on an empty list max_element returns
        // end(), which cannot be dereferenced.
        if (runs.empty()) throw std::runtime_error("no run in the category");
        // The longest run gives the most rows to update. Between runs of equal length the first
        // one is kept.
        Run = *std::max_element(runs.begin(), runs.end(),
                                [](const Plage& a, const Plage& b) { return a.Cages() < b.Cages(); });
        std::printf("%zu runs in category %d, the longest %s\n", runs.size(), Categorie,
                    qPrintable(Run.Texte()));
        const auto ms = benchmark::kMillisecond;
        using Mesure = void (*)(benchmark::State&);
        // Each layer benchmark is followed by its raw counterpart under the same prefix, and all
        // of them run the same fixed number of iterations.
        const std::pair<const char*, Mesure> mesures[] = {{"RunsLoad/Layer", LoadLayer},
                                                          {"RunsLoad/Raw", LoadRaw},
                                                          {"RunsGive/Layer", GiveLayer},
                                                          {"RunsGive/Raw", GiveRaw}};
        for (const auto& [name, f] : mesures)
            benchmark::RegisterBenchmark(name, f)->Unit(ms)->Iterations(50)->UseRealTime();
    });
    bench::CloseProgramShow();
    return status;
}
