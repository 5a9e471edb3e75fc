// The database layer on a large show, each measure beside the same work done with raw prepared
// SQLite statements on the layer's own connection, and the ratio layer/raw at the end.
#include "bench/bigshow.h"
#include "schema/create.h"
#include "schema/showdb.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <sqlite3.h>
#include <thread>

namespace {

const bench::ShowSize Size;
// Line numbers of the cages added by the AddNew measure, past those of the show.
constexpr int AddedSeqOffset = 100;

QTemporaryDir* Folder = nullptr;
QString ShowPath;              // the generated show, made once
dao::Database* Show = nullptr; // opened on it for the reading and writing measures

QString FreshPath() {
    static int n = 0;
    return Folder->filePath(QStringLiteral("create%1.mdb").arg(n++));
}

// A scattered cage number for lookup i.
int LookupNumber(int i) {
    return static_cast<int>((static_cast<long long>(i) * 104729) % Size.cages) + 1;
}

// ---- creating the show ------------------------------------------------------------

template <bool Raw> void Create(benchmark::State& state) {
    const std::vector<bench::TableRows> rows = bench::ShowRows(Size);
    for (auto _ : state) {
        const QString path = FreshPath();
        dao::Database db = schema::CreateDatabase(path, schema::ShowDatabase());
        if constexpr (Raw)
            bench::FillWithRaw(db.handle(), rows);
        else
            bench::FillWithLayer(db, rows);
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
    const QByteArray path = QFile::encodeName(ShowPath);
    for (auto _ : state) {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            state.SkipWithError("open");
            sqlite3_close(db);
            break;
        }
        bench::Exec(db, "SELECT count(*) FROM sqlite_master");
        bench::Exec(db, "PRAGMA foreign_keys = ON");
        sqlite3_close(db);
    }
}

// ---- Seek on InsDet by "NCage" -----------------------------------------------------------

// A read transaction around the whole measure, or none: each statement then takes its locks.
template <bool InTrans> struct ReadScope {
    explicit ReadScope(sqlite3* db) : db_(db) {
        if constexpr (InTrans) bench::Exec(db_, "BEGIN");
    }
    ~ReadScope() {
        if constexpr (InTrans) bench::Exec(db_, "COMMIT");
    }
    sqlite3* db_;
};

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
    sqlite3_stmt* s = bench::Prepare(db, QStringLiteral("SELECT rowid, * FROM \"InsDet\" WHERE \"NCage\" = ? "
                                                        "ORDER BY \"NCage\", rowid LIMIT 1"));
    {
        ReadScope<InTrans> scope(db);
        int i = 0;
        for (auto _ : state) {
            sqlite3_bind_int(s, 1, LookupNumber(i++));
            if (sqlite3_step(s) != SQLITE_ROW) {
                state.SkipWithError("cage not found");
                break;
            }
            bench::ReadRow(s);
            sqlite3_reset(s);
        }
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
            for (int f = 0; f < fields.size(); ++f) rs.SetValue(fields[f], values[f]);
            rs.Update();
        }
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
            for (int f = 0; f < values.size(); ++f) bench::BindRaw(s, f + 1, values[f]);
            if (sqlite3_step(s) != SQLITE_DONE) {
                state.SkipWithError(sqlite3_errmsg(db));
                break;
            }
            sqlite3_reset(s);
        }
        sqlite3_reset(s);
        bench::Exec(db, "COMMIT");
        state.PauseTiming();
        RemoveNewCages();
        state.ResumeTiming();
    }
    sqlite3_finalize(s);
    state.SetItemsProcessed(state.iterations() * Size.cages);
}

// ---- the ratios -------------------------------------------------------------------------------

// Keeps the mean real time of every "Measure/Side" and prints layer/raw once all have run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            const bool mean = r.run_type == Run::RT_Aggregate && r.aggregate_name == "mean";
            if ((r.run_type != Run::RT_Iteration && !mean) || r.error_occurred || r.iterations == 0) continue;
            const std::string name = r.benchmark_name();
            const size_t slash = name.find('/');
            if (slash == std::string::npos) continue;
            const size_t end = name.find('/', slash + 1);
            Sample& sample = samples_[name.substr(0, slash)][name.substr(slash + 1, end - slash - 1)];
            // Aggregates carry the total of one repetition over its iteration count, as runs do.
            const double seconds = r.real_accumulated_time / static_cast<double>(r.iterations);
            if (mean) {
                sample.aggregate = seconds;
            } else {
                sample.seconds += seconds;
                ++sample.runs;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void PrintRatios() const {
        std::printf("\nlayer / raw SQLite (goal: at most 3), %u cores\n",
                    std::thread::hardware_concurrency());
        std::printf("%-16s %14s %14s %8s\n", "measure", "layer", "raw", "ratio");
        for (const auto& [measure, sides] : samples_) {
            auto layer = sides.find("Layer"), raw = sides.find("Raw");
            if (layer == sides.end() || raw == sides.end()) continue;
            const double l = layer->second.mean(), w = raw->second.mean();
            std::printf("%-16s %14s %14s %8.2f%s\n", measure.c_str(), Format(l).c_str(), Format(w).c_str(),
                        l / w, l / w > 3 ? "  above 3" : "");
        }
    }

private:
    struct Sample {
        double seconds = 0;
        int runs = 0;
        double aggregate = -1; // the mean over repetitions, when reported
        double mean() const { return aggregate >= 0 ? aggregate : seconds / runs; }
    };
    static std::string Format(double seconds) {
        char text[32];
        if (seconds >= 1e-3)
            std::snprintf(text, sizeof text, "%.2f ms", seconds * 1e3);
        else
            std::snprintf(text, sizeof text, "%.2f us", seconds * 1e6);
        return text;
    }
    std::map<std::string, std::map<std::string, Sample>> samples_;
};

void Register() {
    using benchmark::RegisterBenchmark;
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
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    // TMPDIR chooses the disk the show lives on.
    QTemporaryDir folder;
    if (!folder.isValid()) {
        std::fprintf(stderr, "show_bench: no temporary folder\n");
        return 1;
    }
    Folder = &folder;
    ShowPath = folder.filePath(QStringLiteral("show.mdb"));
    try {
        dao::Database made = schema::CreateDatabase(ShowPath, schema::ShowDatabase());
        bench::FillWithLayer(made, bench::ShowRows(Size));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "show_bench: the show could not be made: %s\n", e.what());
        return 1;
    }
    dao::Database show = dao::DBEngine::OpenDatabase(ShowPath);
    Show = &show;

    Register();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
