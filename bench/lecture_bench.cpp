// A long read run (one keyed lookup per row, as a catalogue or a count does) three ways: with the
// yielding reader, inside one plain read transaction, and with no transaction at all.
#include "platform/dao/dao.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int Rows = 5000;

dao::Database& Show() {
    // Declared before the database so that it is destroyed after it: statics are destroyed in
    // reverse order, and the file is closed before its folder is removed.
    static QTemporaryDir folder; // TMPDIR chooses the disk
    // Built on the first call and shared by the three benchmarks. They call Show() before their
    // loops, so filling the table is not timed.
    static dao::Database db = [] {
        dao::Database d = dao::DBEngine::CreateDatabase(folder.filePath(QStringLiteral("lecture.db")));
        dao::TableDef t(QStringLiteral("Cage"));
        dao::Field nom(QStringLiteral("Nom"), dao::dbText, 30);
        t.Fields = {dao::Field(QStringLiteral("NCage"), dao::dbLong), nom};
        t.Indexes = {dao::Index(QStringLiteral("NCage"), {QStringLiteral("NCage")}, true)};
        d.CreateTable(t);
        // One transaction around all the inserts, so the rows are not each committed separately.
        dao::Transaction txn(d);
        for (int i = 1; i <= Rows; ++i)
            d.Execute(QStringLiteral("INSERT INTO Cage (NCage, Nom) VALUES (?, ?)"),
                      {i, QStringLiteral("Cage %1").arg(i)}, dao::dbFailOnError);
        txn.Commit();
        return d;
    }();
    return db;
}

void ReadRow(dao::Database& db, int i) {
    // 7919 shares no factor with 5000, so i from 0 to 4999 reaches each cage exactly once, in
    // scattered order: 0 gives 1, 1 gives 2920, 2 gives 839. The largest product, about 39.6
    // million, fits in an int.
    benchmark::DoNotOptimize(
        db.Scalar(QStringLiteral("SELECT Nom FROM Cage WHERE NCage = ?"), {(i * 7919) % Rows + 1}));
}

void YieldingReader(benchmark::State& state) {
    dao::Database& db = Show();
    for (auto _ : state) {
        // A new reader for each pass, so its setup and end are timed along with the lookups and
        // the ticks.
        dao::LecteurCedant reader(db);
        for (int i = 0; i < Rows; ++i) {
            ReadRow(db, i);
            reader.Tick();
        }
    }
    state.SetItemsProcessed(state.iterations() * Rows);
}

void OneReadTransaction(benchmark::State& state) {
    dao::Database& db = Show();
    for (auto _ : state) {
        dao::Transaction txn(db);
        for (int i = 0; i < Rows; ++i) ReadRow(db, i);
        txn.Commit();
    }
    state.SetItemsProcessed(state.iterations() * Rows);
}

void NoTransaction(benchmark::State& state) {
    dao::Database& db = Show();
    // Without an enclosing transaction, each lookup opens and closes a read transaction of its own
    // in SQLite.
    for (auto _ : state)
        for (int i = 0; i < Rows; ++i) ReadRow(db, i);
    state.SetItemsProcessed(state.iterations() * Rows);
}

} // namespace

BENCHMARK(YieldingReader)->Unit(benchmark::kMillisecond);
BENCHMARK(OneReadTransaction)->Unit(benchmark::kMillisecond);
BENCHMARK(NoTransaction)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
