// Saving a 10-cage registration after the numbering (numbers from the counter, buyer's prices,
// rings, header, participation) and deleting it again, on the generated 20,000-cage show, beside
// the raw SQL statements each needs on the same connections. The ratios at the end.
#include "app/registrations/inscription.h"
#include "app/registrations/sauvegarde.h"
#include "bench/programshow.h"
#include "bench/showmain.h"
#include "core/app/etat.h"
#include "schema/create.h"
#include "schema/work_lock.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <sqlite3.h>

namespace {

using namespace VolyraRegistrations;

// Edit fills the work tables for one breeder, Saisie gathers the line ids, SauveInscription writes
// them to the show and SupprimeInscription takes them out again. Each iteration goes round this
// whole cycle with only one step timed, so the next one finds the breeder without a registration.
// The raw measures replace the timed step with prepared SQL on the handles of the same two
// databases. main must open the show and create Work before the measures run, and closes both
// afterwards.
const bench::ShowSize Size;
constexpr int Cages = 10;
constexpr int32_t Breeder = 2800; // a breeder of the show without a registration
dao::Database Work;

// The registration of the breeder in the work tables: 10 new lines, one ring each.
void Edit() {
    ChargeInscription(ModVOLYRA::Db, Work, Breeder, Tarif{});
    for (int i = 0; i < Cages; ++i) {
        // The new line's id ties the steps together: EcritLigne fills that line and the ring
        // statement below finds it by DetailId.
        const int32_t id = AjouteLigne(Work, Breeder, 0);
        ValeursLigne v;
        v.codeAni = QStringLiteral("110101");
        v.type = QStringLiteral("1");
        v.taille = QStringLiteral("A");
        v.prv = dao::Currency::fromDouble(12.5);
        v.ncollec = 0;
        EcritLigne(Work, Breeder, id, v);
        // The ring takes its CageID from the line itself, so an id absent from Detail would add no
        // ring. Delete is quoted because it is an SQL keyword.
        Work.Execute(
            QStringLiteral("INSERT INTO Bague (CageID, BagueID, NBague, Poids, CodeAch, \"Delete\") SELECT "
                           "CageID, 9000001, 'FR-B', 1, 0, 0 FROM Detail WHERE DetailId = ?"),
            {id}, dao::dbFailOnError);
    }
}

// Only the line ids are collected; the values stay in Work, which the save receives as well.
SaisieInscription Saisie() {
    SaisieInscription s;
    s.codeEle = Breeder;
    for (const LigneTravail& l : LitLignes(Work, Breeder)) s.lignes.push_back(l.detailId);
    return s;
}

void SaveLayer(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        Edit();
        const SaisieInscription s = Saisie();
        state.ResumeTiming();
        const BilanSauvegarde b = SauveInscription(ModVOLYRA::Db, Work, s);
        state.PauseTiming();
        // A save that numbers fewer or more than ten cages would not be comparable with the raw
        // one, so the run is reported as an error.
        if (b.numeros.size() != Cages) state.SkipWithError("not every cage numbered");
        // Untimed, and needed so that the next Edit starts again from a breeder with nothing
        // stored.
        SupprimeInscription(ModVOLYRA::Db, Breeder, QDate(1990, 1, 1));
        state.ResumeTiming();
    }
}

// The timed deletion consumes the registration, so a fresh one is saved, untimed, before each.
void DeleteLayer(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        Edit();
        SauveInscription(ModVOLYRA::Db, Work, Saisie());
        state.ResumeTiming();
        SupprimeInscription(ModVOLYRA::Db, Breeder, QDate(1990, 1, 1));
    }
}

// Serves reads and writes alike: a write returns no row and ends the loop at its first step. The
// reset lets the statement run again, and its bindings stay until they are replaced.
void Step(sqlite3_stmt* s) {
    while (sqlite3_step(s) == SQLITE_ROW) bench::ReadRow(s);
    sqlite3_reset(s);
}

// What the save needs, written straight: the work lines and their rings read, the stored cages read,
// Seq set aside, the counter read, ten cages and their rings added, the counter, header and breeder
// written, in one immediate transaction.
void SaveRaw(benchmark::State& state) {
    sqlite3* db = ModVOLYRA::Db.handle();
    sqlite3* work = Work.handle();
    // The statements are prepared once, before the loop, so the times hold their execution and not
    // their compilation.
    sqlite3_stmt* lines =
        bench::Prepare(work, QStringLiteral("SELECT * FROM Detail WHERE CodeEle = ? ORDER BY DetailId"));
    sqlite3_stmt* rings = bench::Prepare(work, QStringLiteral("SELECT * FROM Bague WHERE CageID = ?"));
    sqlite3_stmt* stored = bench::Prepare(db, QStringLiteral("SELECT CageID FROM InsDet WHERE CodeEle = ?"));
    sqlite3_stmt* aside =
        bench::Prepare(db, QStringLiteral("UPDATE InsDet SET Seq = -Seq WHERE CodeEle = ? AND Seq > 0"));
    sqlite3_stmt* counter =
        bench::Prepare(db, QStringLiteral("SELECT Nbr FROM Tables WHERE Pos = 'N°' AND Arg = 'CAGE'"));
    sqlite3_stmt* cage = bench::Prepare(
        db, bench::InsertSql(QStringLiteral("InsDet"),
                             {"Seq", "CodeEle", "CodeAni", "Type",     "Taille",   "Prv",     "NCage",
                              "Pve", "Gratuit", "Jeune",   "PrtGpe",   "Champion", "NCollec", "NbrVente",
                              "Ale", "NRec",    "Vendu",   "NbrPoint", "CodeJuge", "NumeroPH"}));
    sqlite3_stmt* ring = bench::Prepare(
        db, QStringLiteral("INSERT INTO Bague (CageID, NBague, Poids, CodeAch) VALUES (?, 'FR-B', 1, 0)"));
    sqlite3_stmt* counterWrite =
        bench::Prepare(db, QStringLiteral("UPDATE Tables SET Nbr = ? WHERE Pos = 'N°' AND Arg = 'CAGE'"));
    sqlite3_stmt* header = bench::Prepare(
        db, QStringLiteral(
                "INSERT INTO InsEnt (CodeEle, CUV, CuVDev, Retour, Recompense, Prp, PrD, Don, Nbc, NbrPoint, "
                "ModeExp, ModeRet, Valeur, Grp) VALUES (?, 0, 0, 0, 0, 0, 25, 0, 0, 0, 0, 0, 0, 0)"));
    sqlite3_stmt* breeder = bench::Prepare(db, QStringLiteral("SELECT * FROM Eleveur WHERE CodeEle = ?"));
    sqlite3_stmt* mark =
        bench::Prepare(db, QStringLiteral("UPDATE Eleveur SET Prt = -1, DerPrt = ? WHERE CodeEle = ?"));
    for (auto _ : state) {
        state.PauseTiming();
        Edit();
        state.ResumeTiming();
        sqlite3_bind_int(lines, 1, Breeder);
        std::vector<sqlite3_int64> workIds;
        while (sqlite3_step(lines) == SQLITE_ROW) {
            bench::ReadRow(lines);
            // The value is picked by position, fourth from the end: with 10 columns that is index
            // 6. It is later bound as the CageID of the rings query, so a column added at the end
            // of Detail would shift it.
            workIds.push_back(sqlite3_column_int64(lines, sqlite3_column_count(lines) - 4));
        }
        sqlite3_reset(lines);
        // Takes the write lock at once, so no other connection can change the counter between its
        // reading here and its writing below.
        bench::Exec(db, "BEGIN IMMEDIATE");
        sqlite3_bind_int(stored, 1, Breeder);
        Step(stored);
        sqlite3_bind_int(aside, 1, Breeder);
        Step(aside);
        // Stepped by hand, because Step would reset the statement before the number could be read
        // from it.
        sqlite3_step(counter);
        int n = sqlite3_column_int(counter, 0);
        sqlite3_reset(counter);
        for (int i = 0; i < Cages; ++i) {
            // The values follow the column names given to InsertSql, twenty of each. The counter
            // holds the last number used, hence the increment first: from 20000 the cages get
            // 20001 to 20010. The price 14.38 is 12.5 times the 1.15 margin set in main, 14.375,
            // rounded to two decimals.
            const QVariantList v{i + 1, Breeder, "110101", "1", "A", 12.5, ++n, 14.38, 0, 0,
                                 0,     0,       0,        0,   0,   0,    0,   0,     0, 0};
            // SQL parameters count from 1, the list from 0.
            for (int k = 0; k < v.size(); ++k) bench::BindRaw(cage, k + 1, v[k]);
            Step(cage);
            // Must be read before the ring is inserted, since that insert on the same connection
            // replaces the last row id.
            const sqlite3_int64 id = sqlite3_last_insert_rowid(db);
            // With fewer work lines than cages, 0 is bound in place of the missing id.
            sqlite3_bind_int64(rings, 1,
                               static_cast<size_t>(i) < workIds.size() ? workIds[static_cast<size_t>(i)] : 0);
            Step(rings);
            sqlite3_bind_int64(ring, 1, id);
            Step(ring);
        }
        // Written once, after the loop, with the last number given.
        sqlite3_bind_int(counterWrite, 1, n);
        Step(counterWrite);
        sqlite3_bind_int(header, 1, Breeder);
        Step(header);
        sqlite3_bind_int(breeder, 1, Breeder);
        Step(breeder);
        bench::BindRaw(mark, 1, QDate::currentDate());
        sqlite3_bind_int(mark, 2, Breeder);
        Step(mark);
        bench::Exec(db, "COMMIT");
        state.PauseTiming();
        // The cleanup goes through the program's own deletion, as in SaveLayer, so both saves
        // start from the same state.
        SupprimeInscription(ModVOLYRA::Db, Breeder, QDate(1990, 1, 1));
        state.ResumeTiming();
    }
    // SQLite keeps a connection busy while it has open statements, so they are released before
    // main closes the databases.
    for (sqlite3_stmt* s :
         {lines, rings, stored, aside, counter, cage, ring, counterWrite, header, breeder, mark})
        sqlite3_finalize(s);
}

void DeleteRaw(benchmark::State& state) {
    sqlite3* db = ModVOLYRA::Db.handle();
    sqlite3_stmt* cages = bench::Prepare(db, QStringLiteral("DELETE FROM InsDet WHERE CodeEle = ?"));
    sqlite3_stmt* header = bench::Prepare(db, QStringLiteral("DELETE FROM InsEnt WHERE CodeEle = ?"));
    sqlite3_stmt* mark =
        bench::Prepare(db, QStringLiteral("UPDATE Eleveur SET Prt = 0, DerPrt = ? WHERE CodeEle = ?"));
    for (auto _ : state) {
        state.PauseTiming();
        Edit();
        // Saved by the program's code, so both deletions face the same stored registration.
        SauveInscription(ModVOLYRA::Db, Work, Saisie());
        state.ResumeTiming();
        bench::Exec(db, "BEGIN IMMEDIATE");
        sqlite3_bind_int(cages, 1, Breeder);
        Step(cages);
        sqlite3_bind_int(header, 1, Breeder);
        Step(header);
        bench::BindRaw(mark, 1, QDate(1990, 1, 1));
        sqlite3_bind_int(mark, 2, Breeder);
        Step(mark);
        bench::Exec(db, "COMMIT");
    }
    for (sqlite3_stmt* s : {cages, header, mark}) sqlite3_finalize(s);
}

} // namespace

int main(int argc, char** argv) {
    const int status = bench::Main(argc, argv, [] {
        // The measures write, so they work on a copy of the show. The counter row starts at the
        // number of cages, which makes new numbers follow the existing ones.
        bench::OpenProgramShow(
            bench::CopyOfShow(Size.cages, QStringLiteral("inscription.mdb")),
            {{QStringLiteral("FR"), QStringLiteral("MARGE"), QStringLiteral("Marge vente"), 1.15},
             {QStringLiteral("N°"), QStringLiteral("CAGE"), QStringLiteral("Dernier N° de Cage"),
              double(Size.cages)}});
        Work = schema::CreateDatabase(bench::Folder() + QStringLiteral("WorkInscription.MDB"),
                                      schema::WorkDatabase());
        const auto ms = benchmark::kMillisecond;
        using Mesure = void (*)(benchmark::State&);
        const std::pair<const char*, Mesure> mesures[] = {{"RegistrationSave/Layer", SaveLayer},
                                                          {"RegistrationSave/Raw", SaveRaw},
                                                          {"RegistrationDelete/Layer", DeleteLayer},
                                                          {"RegistrationDelete/Raw", DeleteRaw}};
        // The count is fixed at 50 because each iteration has costly untimed steps. Wall-clock
        // time includes the waits on the disk at commit, which CPU time would leave out.
        for (const auto& [name, f] : mesures)
            benchmark::RegisterBenchmark(name, f)->Unit(ms)->Iterations(50)->UseRealTime();
    });
    // Work is a global, closed here once bench::Main has run the measures that use it.
    Work.Close();
    bench::CloseProgramShow();
    return status;
}
