// The database layer on a large show, each measure beside the same work done with raw prepared
// SQLite statements on the layer's own connection, and the ratio layer/raw at the end.
#include "bench/showmain.h"
#include "schema/create.h"
#include "schema/showdb.h"

#include <QFile>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <sqlite3.h>

namespace {

// Besides sizing the generated show, its cage count bounds the lookups and is the number of rows a
// full walk must meet.
const bench::ShowSize Size;
// Line numbers of the cages added by the AddNew measure, past those of the show.
constexpr int AddedSeqOffset = 100;

QString ShowPath;              // the generated show, made once
dao::Database* Show = nullptr; // opened on it for the reading and writing measures

// One counter serves both Create measures, so each round gets a name not yet used in this run:
// create0.mdb, create1.mdb and so on.
QString FreshPath() {
    static int n = 0;
    return bench::Folder() + QStringLiteral("create%1.mdb").arg(n++);
}

// A scattered cage number for lookup i.
int LookupNumber(int i) {
    // With 20,000 cages, lookups 0, 1 and 2 give cages 1, 4730 and 9459. The multiplier shares no
    // factor with 20,000, so 20,000 lookups in a row meet each cage once. The product is widened
    // because it passes the range of a 32-bit int from i = 20,506.
    return static_cast<int>((static_cast<long long>(i) * 104729) % Size.cages) + 1;
}

// ---- creating the show ------------------------------------------------------------

template <bool Raw> void Create(benchmark::State& state) {
    // The rows are made before the loop, so their generation is not timed.
    const std::vector<bench::TableRows> rows = bench::ShowRows(Size);
    for (auto _ : state) {
        const QString path = FreshPath();
        // Both variants create the empty tables through the layer; only the way they are filled
        // differs, so the ratio includes this common cost.
        dao::Database db = schema::CreateDatabase(path, schema::ShowDatabase());
        if constexpr (Raw)
            bench::FillWithRaw(db.handle(), rows);
        else
            bench::FillWithLayer(db, rows);
        // Closing is part of the time, and comes before the file is removed; the removal itself is
        // not timed.
        db.Close();
        state.PauseTiming();
        QFile::remove(path);
        state.ResumeTiming();
    }
}

// ---- opening it ----------------------------------------------------------------------

void OpenLayer(benchmark::State& state) {
    for (auto _ : state) {
        dao::Database db = dao::DBEngine::OpenDatabase(ShowPath);
        benchmark::DoNotOptimize(db.handle());
        db.Close();
    }
}

void OpenRaw(benchmark::State& state) {
    // Kept in a variable so that the bytes given to sqlite3_open_v2 last through the loop.
    const QByteArray path = QFile::encodeName(ShowPath);
    for (auto _ : state) {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            state.SkipWithError("open");
            // SQLite usually gives a handle even when the opening fails, and it has to be
            // released; closing a null one does nothing.
            sqlite3_close(db);
            break;
        }
        // SQLite reads the file only when a statement needs it: without this query the raw opening
        // would leave out reading the schema.
        bench::Exec(db, "SELECT count(*) FROM sqlite_master");
        // This setting belongs to the connection, not to the file, so each opening has to make it
        // again.
        bench::Exec(db, "PRAGMA foreign_keys = ON");
        sqlite3_close(db);
    }
}

// ---- Seek on InsDet by "NCage" -----------------------------------------------------------

// A read transaction around the whole measure, or none: each statement then takes its locks.
template <bool InTrans> struct ReadScope {
    explicit ReadScope(sqlite3* db) : db_(db) {
        // A plain BEGIN takes no lock yet: the first read takes the shared lock, which then stays
        // until the COMMIT in the destructor.
        if constexpr (InTrans) bench::Exec(db_, "BEGIN");
    }
    ~ReadScope() {
        if constexpr (InTrans) bench::Exec(db_, "COMMIT");
    }
    sqlite3* db_;
};

// The same scope through the layer's own transaction calls, on the shared Show.
template <bool InTrans> struct LayerReadScope {
    LayerReadScope() {
        if constexpr (InTrans) Show->BeginTrans();
    }
    ~LayerReadScope() {
        if constexpr (InTrans) Show->CommitTrans();
    }
};

template <bool InTrans> void SeekLayer(benchmark::State& state) {
    dao::Recordset rs = Show->OpenRecordset(QStringLiteral("InsDet"), dao::dbOpenTable);
    rs.SetIndex(QStringLiteral("NCage"));
    // Declared after the recordset, so it is destroyed first: the transaction ends while the
    // recordset still exists.
    LayerReadScope<InTrans> scope;
    int i = 0;
    for (auto _ : state) {
        rs.Seek(QStringLiteral("="), LookupNumber(i++));
        if (rs.NoMatch()) {
            state.SkipWithError("cage not found");
            break;
        }
        benchmark::DoNotOptimize(rs.Value(QStringLiteral("CodeEle")));
    }
}

template <bool InTrans> void SeekRaw(benchmark::State& state) {
    sqlite3* db = Show->handle();
    // Prepared once, outside the loop: a round costs a bind, a step, a read and a reset. The order
    // by rowid settles which row is taken when several have the same number.
    sqlite3_stmt* s = bench::Prepare(db, QStringLiteral("SELECT rowid, * FROM \"InsDet\" WHERE \"NCage\" = ? "
                                                        "ORDER BY \"NCage\", rowid LIMIT 1"));
    {
        ReadScope<InTrans> scope(db);
        int i = 0;
        for (auto _ : state) {
            // The count starts at 0 in each run, as in SeekLayer, so both measures look up the
            // same sequence of cages.
            sqlite3_bind_int(s, 1, LookupNumber(i++));
            if (sqlite3_step(s) != SQLITE_ROW) {
                state.SkipWithError("cage not found");
                break;
            }
            bench::ReadRow(s);
            // Needed before the next round: SQLite refuses to bind a statement that has been
            // stepped and not reset.
            sqlite3_reset(s);
        }
        // For the way out by break, which skips the reset in the loop; the statement is then at
        // rest before the scope commits. After a normal end this second reset changes nothing.
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
}

// ---- ordered walk of InsDet by "NCage" --------------------------------------------------------

template <bool InTrans> void WalkLayer(benchmark::State& state) {
    dao::Recordset rs = Show->OpenRecordset(QStringLiteral("InsDet"), dao::dbOpenTable);
    rs.SetIndex(QStringLiteral("NCage"));
    LayerReadScope<InTrans> scope;
    for (auto _ : state) {
        int n = 0;
        // MoveFirst starts the walk again, so one recordset serves all the rounds.
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext(), ++n)
            benchmark::DoNotOptimize(rs.Value(QStringLiteral("NCage")));
        if (n != Size.cages) state.SkipWithError("walk incomplete");
    }
    state.SetItemsProcessed(state.iterations() * Size.cages);
}

template <bool InTrans> void WalkRaw(benchmark::State& state) {
    sqlite3* db = Show->handle();
    sqlite3_stmt* s =
        bench::Prepare(db, QStringLiteral("SELECT rowid, * FROM \"InsDet\" ORDER BY \"NCage\", rowid"));
    {
        ReadScope<InTrans> scope(db);
        for (auto _ : state) {
            int n = 0;
            // An error ends this loop just as the last row does; the count below tells them apart,
            // since a walk cut short gives fewer rows than Size.cages.
            for (; sqlite3_step(s) == SQLITE_ROW; ++n) bench::ReadRow(s);
            sqlite3_reset(s);
            if (n != Size.cages) state.SkipWithError("walk incomplete");
        }
    }
    sqlite3_finalize(s);
    state.SetItemsProcessed(state.iterations() * Size.cages);
}

// ---- AddNew + Update of 20,000 cages in one transaction ---------------------------------------

std::vector<QVariantList> NewCages() {
    std::vector<QVariantList> rows;
    rows.reserve(Size.cages);
    for (int i = 0; i < Size.cages; ++i) rows.push_back(bench::CageRow(Size, i, AddedSeqOffset));
    return rows;
}

// Brings InsDet back to the generated show after each round. It relies on the show's own Seq
// values not passing AddedSeqOffset; rows left behind would be added a second time by the next
// round and make the walks count too many cages.
void RemoveNewCages() {
    Show->Execute(QStringLiteral("DELETE FROM InsDet WHERE Seq > ?"), {AddedSeqOffset}, dao::dbFailOnError);
}

void AddNewLayer(benchmark::State& state) {
    const std::vector<QVariantList> rows = NewCages();
    const QStringList fields = bench::CageFields();
    dao::Recordset rs = Show->OpenRecordset(QStringLiteral("InsDet"), dao::dbOpenTable);
    for (auto _ : state) {
        Show->BeginTrans();
        for (const QVariantList& values : rows) {
            rs.AddNew();
            // Names and values go together by position, so CageFields and CageRow must keep the
            // same order.
            for (int f = 0; f < fields.size(); ++f) rs.SetValue(fields[f], values[f]);
            rs.Update();
        }
        // The commit is timed with the inserts; only the removal of the rows is left out.
        Show->CommitTrans();
        state.PauseTiming();
        RemoveNewCages();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * Size.cages);
}

void AddNewRaw(benchmark::State& state) {
    const std::vector<QVariantList> rows = NewCages();
    sqlite3* db = Show->handle();
    sqlite3_stmt* s = bench::Prepare(db, bench::InsertSql(QStringLiteral("InsDet"), bench::CageFields()));
    for (auto _ : state) {
        bench::Exec(db, "BEGIN");
        for (const QVariantList& values : rows) {
            // SQLite numbers its parameters from 1, so value 0 goes to parameter 1.
            for (int f = 0; f < values.size(); ++f) bench::BindRaw(s, f + 1, values[f]);
            if (sqlite3_step(s) != SQLITE_DONE) {
                state.SkipWithError(sqlite3_errmsg(db));
                break;
            }
            sqlite3_reset(s);
        }
        // After a failed insert the break has skipped the reset above, so the statement is reset
        // here before the commit.
        sqlite3_reset(s);
        bench::Exec(db, "COMMIT");
        state.PauseTiming();
        RemoveNewCages();
        state.ResumeTiming();
    }
    sqlite3_finalize(s);
    state.SetItemsProcessed(state.iterations() * Size.cages);
}

void Register() {
    using benchmark::RegisterBenchmark;
    // The template argument differs in sense: for Create, true means the raw filling; for Seek and
    // Walk, true means one transaction around the whole measure. Real time is used so that waits
    // for the disk count, and the heavy measures are held to three rounds.
    const auto ms = benchmark::kMillisecond, us = benchmark::kMicrosecond;
    RegisterBenchmark("Create/Layer", Create<false>)->Unit(ms)->Iterations(3)->UseRealTime();
    RegisterBenchmark("Create/Raw", Create<true>)->Unit(ms)->Iterations(3)->UseRealTime();
    RegisterBenchmark("Open/Layer", OpenLayer)->Unit(us)->UseRealTime();
    RegisterBenchmark("Open/Raw", OpenRaw)->Unit(us)->UseRealTime();
    RegisterBenchmark("SeekAlone/Layer", SeekLayer<false>)->Unit(us)->UseRealTime();
    RegisterBenchmark("SeekAlone/Raw", SeekRaw<false>)->Unit(us)->UseRealTime();
    RegisterBenchmark("SeekInTrans/Layer", SeekLayer<true>)->Unit(us)->UseRealTime();
    RegisterBenchmark("SeekInTrans/Raw", SeekRaw<true>)->Unit(us)->UseRealTime();
    RegisterBenchmark("WalkAlone/Layer", WalkLayer<false>)->Unit(ms)->UseRealTime();
    RegisterBenchmark("WalkAlone/Raw", WalkRaw<false>)->Unit(ms)->UseRealTime();
    RegisterBenchmark("WalkInTrans/Layer", WalkLayer<true>)->Unit(ms)->UseRealTime();
    RegisterBenchmark("WalkInTrans/Raw", WalkRaw<true>)->Unit(ms)->UseRealTime();
    RegisterBenchmark("AddNew/Layer", AddNewLayer)->Unit(ms)->Iterations(3)->UseRealTime();
    RegisterBenchmark("AddNew/Raw", AddNewRaw)->Unit(ms)->Iterations(3)->UseRealTime();
}

} // namespace

int main(int argc, char** argv) {
    // Owns the database that the measures reach through the plain pointer Show. It is declared
    // outside the lambda so that the database is still open once the lambda has returned.
    std::unique_ptr<dao::Database> show;
    return bench::Main(argc, argv, [&] {
        // The path and Show are both set before the measures are registered, since these read them
        // as globals when they run.
        ShowPath = bench::ShowFile(Size.cages);
        show = std::make_unique<dao::Database>(dao::DBEngine::OpenDatabase(ShowPath));
        Show = show.get();
        Register();
    });
}
