// An award save (the cage's award and the breeder's prize money from his cages, one transaction)
// and the ranking of the points competition on the generated 20,000-cage show, beside the raw SQL
// statements each needs on the same connection. The ratios at the end; the goals are an award
// save under 50 ms and a ranking under 0.5 s.
#include "app/awards/classement.h"
#include "app/awards/points.h"
#include "app/awards/saisie.h"
#include "bench/programshow.h"
#include "bench/recompenses.h"
#include "bench/showmain.h"
#include "core/app/etat.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <sqlite3.h>

namespace {

using namespace VolyraAwards;

const bench::ShowSize Size;
// Shared by both save measures and not set back between them, so each save moves on to the next
// cage and award. With 20,000 cages, tour 1 gives cage 2 and award 2, tour 6 gives cage 7 and
// award 1, and tour 20,000 comes round to cage 1.
int tour = 0;

// Runs a statement to its end, reading each row it gives, then resets it so that it can be bound
// and run again.
void Step(sqlite3_stmt* s) {
    while (sqlite3_step(s) == SQLITE_ROW) bench::ReadRow(s);
    sqlite3_reset(s);
}

void SaveLayer(benchmark::State& state) {
    for (auto _ : state) {
        const long ncage = ++tour % Size.cages + 1;
        // An empty answer counts as saved.
        if (!EnregistreRecompense(ModVOLYRA::Db, {ncage, tour % 6 + 1, false}).isEmpty())
            state.SkipWithError("award not saved");
    }
}

// The same statements written straight: the cage found, written, its breeder's header found, the
// sum of his cages' awards read and written, in one immediate transaction.
void SaveRaw(benchmark::State& state) {
    sqlite3* db = ModVOLYRA::Db.handle();
    // If several cages bear the number, the lowest CageID is taken.
    sqlite3_stmt* cage = bench::Prepare(
        db, QStringLiteral("SELECT CageID FROM InsDet WHERE NCage = ? ORDER BY CageID LIMIT 1"));
    sqlite3_stmt* ecrit =
        bench::Prepare(db, QStringLiteral("UPDATE InsDet SET NRec = ?, ChampionEC = '' WHERE CageID = ?"));
    sqlite3_stmt* eleveur = bench::Prepare(db, QStringLiteral("SELECT CodeEle FROM InsDet WHERE CageID = ?"));
    sqlite3_stmt* entete = bench::Prepare(db, QStringLiteral("SELECT CodeEle FROM InsEnt WHERE CodeEle = ?"));
    sqlite3_stmt* somme = bench::Prepare(
        db, QStringLiteral(
                "SELECT Sum(RecompenseV3.Montant) FROM InsDet INNER JOIN RecompenseV3 ON InsDet.NRec = "
                "RecompenseV3.NRec WHERE InsDet.CodeEle = ?"));
    sqlite3_stmt* prix =
        bench::Prepare(db, QStringLiteral("UPDATE InsEnt SET Recompense = ? WHERE CodeEle = ?"));
    for (auto _ : state) {
        const long ncage = ++tour % Size.cages + 1;
        // The write lock is taken before the first read, so no other connection can write between
        // the sum and the prize stored from it.
        bench::Exec(db, "BEGIN IMMEDIATE");
        sqlite3_bind_int64(cage, 1, ncage);
        sqlite3_step(cage);
        // The column is read before the reset, which ends the row it belongs to.
        const sqlite3_int64 id = sqlite3_column_int64(cage, 0);
        sqlite3_reset(cage);
        sqlite3_bind_int(ecrit, 1, tour % 6 + 1);
        sqlite3_bind_int64(ecrit, 2, id);
        Step(ecrit);
        sqlite3_bind_int64(eleveur, 1, id);
        sqlite3_step(eleveur);
        const int ele = sqlite3_column_int(eleveur, 0);
        sqlite3_reset(eleveur);
        sqlite3_bind_int(entete, 1, ele);
        Step(entete);
        sqlite3_bind_int(somme, 1, ele);
        // The award just written is already counted, being on the same connection. With
        // GiveAwardPoints' amounts of 5 per award number, a breeder whose cages hold awards 2 and
        // 6 gets 10 + 30 = 40.
        sqlite3_step(somme);
        const double total = sqlite3_column_double(somme, 0);
        sqlite3_reset(somme);
        sqlite3_bind_double(prix, 1, total);
        sqlite3_bind_int(prix, 2, ele);
        Step(prix);
        bench::Exec(db, "COMMIT");
    }
    for (sqlite3_stmt* s : {cage, ecrit, eleveur, entete, somme, prix}) sqlite3_finalize(s);
}

ParametresClassement Parametres() {
    ParametresClassement p{{2, 5, 6, 3, 4}, 2, 10, {}};
    for (int d = 0; d < 10; ++d) {
        p.limites.race[d] = 3;
        p.limites.jeune[d] = 1;
        p.limites.adulte[d] = 2;
    }
    return p;
}

void RankingLayer(benchmark::State& state) {
    // Built once outside the timed loop, which then holds only the ranking.
    const ParametresClassement p = Parametres();
    for (auto _ : state)
        if (LanceClassement(ModVOLYRA::Db, p) != IssueClassement::Fait)
            state.SkipWithError("no cage with points");
}

void RankingRaw(benchmark::State& state) {
    for (auto _ : state) bench::RawRanking(ModVOLYRA::Db.handle());
}

} // namespace

int main(int argc, char** argv) {
    const int status = bench::Main(argc, argv, [] {
        bench::OpenProgramShow(
            bench::CopyOfShow(Size.cages, QStringLiteral("recompense.mdb")),
            {{QStringLiteral("AV"), QStringLiteral("GPE"), QStringLiteral("Avancement"), 1}});
        dao::Database& db = ModVOLYRA::Db;
        // The awards must be there before a save runs: both save measures write numbers 1 to 6,
        // and the raw sum joins them to RecompenseV3 for their amounts.
        bench::GiveAwardPoints(db);
        AffectePoints(db);
        const auto ms = benchmark::kMillisecond;
        using Mesure = void (*)(benchmark::State&);
        const std::pair<const char*, Mesure> mesures[] = {{"AwardSave/Layer", SaveLayer},
                                                          {"AwardSave/Raw", SaveRaw},
                                                          {"AwardRanking/Layer", RankingLayer},
                                                          {"AwardRanking/Raw", RankingRaw}};
        // "Save" in the name gives 200 rounds, any other name 10: AwardSave/Raw runs 200,
        // AwardRanking/Layer 10. RatioReporter pairs measures by the endings /Layer and /Raw.
        for (const auto& [name, f] : mesures)
            benchmark::RegisterBenchmark(name, f)
                ->Unit(ms)
                ->Iterations(std::string(name).find("Save") != std::string::npos ? 200 : 10)
                ->UseRealTime();
    });
    // The status is kept aside so that the show can be closed before the program returns it.
    bench::CloseProgramShow();
    return status;
}
