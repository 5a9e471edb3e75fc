/*
 * Drives a benchmark program from its arguments to its printed summary, and makes the databases
 * the measures read. Main starts Qt, hands the arguments to Google Benchmark, lets the caller
 * register its measures, then runs them through Reporter, which gathers times during the runs and
 * compares them afterwards. The databases are built on demand, one per cage count, in a temporary
 * folder shared by the whole process; QTemporaryDir deletes it at normal exit, so no path from
 * here outlives the run.
 */
#include "bench/showmain.h"

#include "schema/create.h"
#include "schema/showdb.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace bench {

namespace {

// A time in the unit that keeps three figures.
std::string Temps(double seconds) {
    char text[32];
    // 0.002 s prints as "2.00 ms" and 0.00025 s as "250.00 us".
    if (seconds >= 1e-3)
        std::snprintf(text, sizeof text, "%.2f ms", seconds * 1e3);
    else
        std::snprintf(text, sizeof text, "%.2f us", seconds * 1e6);
    return text;
}

QTemporaryDir& Dossier() {
    static QTemporaryDir d;
    return d;
}

// Keeps the mean real time of every run and prints, once all have run, each layer measure beside
// its raw one at the same size, and each measure's cost per cage beside that at its smallest size.
class Reporter : public benchmark::ConsoleReporter {
public:
    Reporter() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            const bool aggregate = r.run_type == Run::RT_Aggregate;
            if (aggregate && r.aggregate_name != "median") continue;
            // Zero iterations would make the division below meaningless.
            if (r.error_occurred || r.iterations == 0) continue;
            // The median when repetitions are asked for, else the run itself.
            const double s = r.real_accumulated_time / static_cast<double>(r.iterations);
            Sample& sample = samples_[r.run_name.function_name][r.run_name.args];
            // With repetitions, each plain run overwrites the last until the median arrives; from
            // then on plain runs leave it alone.
            if (aggregate || !sample.median) sample.seconds = s;
            sample.median = sample.median || aggregate;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void PrintSummary() const {
        std::printf("\n%-28s %8s %12s %12s %8s\n", "measure", "size", "layer", "raw", "ratio");
        for (const auto& [name, sizes] : samples_) {
            const size_t slash = name.rfind("/Layer");
            // The name must end in "/Layer": for "Sale/Layer" the slash is at 4, and 4 + 6 is the
            // full length of 10.
            if (slash == std::string::npos || slash + 6 != name.size()) continue;
            const auto raw = samples_.find(name.substr(0, slash) + "/Raw");
            if (raw == samples_.end()) continue;
            std::vector<std::string> order;
            for (const auto& entry : sizes) order.push_back(entry.first);
            // The keys are text, so the map puts "10000" before "5000"; comparing them as numbers
            // restores the order of size.
            std::sort(order.begin(), order.end(), [](const std::string& a, const std::string& b) {
                return std::atoi(a.c_str()) < std::atoi(b.c_str());
            });
            for (const std::string& size : order) {
                const Sample& sample = sizes.at(size);
                const auto w = raw->second.find(size);
                if (w == raw->second.end()) continue;
                std::printf("%-28s %8s %12s %12s %8.2f\n", name.substr(0, slash).c_str(), size.c_str(),
                            Temps(sample.seconds).c_str(), Temps(w->second.seconds).c_str(),
                            sample.seconds / w->second.seconds);
            }
        }
        std::printf("\n%-28s %8s %12s %14s %10s\n", "measure", "cages", "time", "per cage", "vs first");
        for (const auto& [name, sizes] : samples_) {
            if (sizes.size() < 2) continue;
            std::vector<std::pair<int, double>> points;
            for (const auto& [size, sample] : sizes)
                points.push_back({std::atoi(size.c_str()), sample.seconds});
            std::sort(points.begin(), points.end());
            // A measure without a numeric size reads as 0 and would divide by zero below.
            if (points.front().first <= 0) continue;
            // The reference for "vs first": 10 ms at 5,000 cages is 2 us per cage, so 160 ms at
            // 40,000, or 4 us, prints 2.00. A cost that grows in line with the show stays near
            // 1.00.
            const double first = points.front().second / points.front().first;
            for (const auto& [cages, seconds] : points)
                std::printf("%-28s %8d %9.2f ms %11.2f us %10.2f\n", name.c_str(), cages, seconds * 1e3,
                            seconds / cages * 1e6, seconds / cages / first);
        }
    }

private:
    struct Sample {
        double seconds = 0;
        bool median = false;
    };
    // Function name, then argument text, to time: "Sale/Layer", then "5000".
    std::map<std::string, std::map<std::string, Sample>> samples_;
};

} // namespace

ShowSize SizeFor(int cages) {
    const ShowSize base;
    ShowSize s;
    // Multiplies before dividing, in 64 bits, so that a large table times a large cage count does
    // not overflow int; the quotient is truncated.
    const auto part = [&](int n) { return static_cast<int>(static_cast<long long>(n) * cages / base.cages); };
    s.cages = cages;
    s.rings = part(base.rings);
    s.participants = part(base.participants);
    s.sales = part(base.sales);
    // Leaves at least 500 breeders beyond the participants: 2,600 participants call for 3,100
    // breeders.
    s.breeders = std::max(base.breeders, s.participants + 500);
    return s;
}

QString Folder() {
    return Dossier().path() + QLatin1Char('/');
}

QString ShowFile(int cages) {
    static std::map<int, QString> made;
    auto it = made.find(cages);
    if (it != made.end()) return it->second;
    const QString path = Folder() + QStringLiteral("show%1.mdb").arg(cages);
    dao::Database db = schema::CreateDatabase(path, schema::ShowDatabase());
    FillWithLayer(db, ShowRows(SizeFor(cages)));
    // Closed before the path is given out, because CopyOfShow copies it as a plain file.
    db.Close();
    // Recorded last, so a show whose filling threw is not handed out as made.
    return made[cages] = path;
}

QString CopyOfShow(int cages, const QString& name) {
    const QString source = ShowFile(cages);
    const QString target = Folder() + name;
    // QFile::copy refuses to overwrite, so a copy left under this name by an earlier call has to
    // go first.
    QFile::remove(target);
    if (!QFile::copy(source, target)) throw std::runtime_error("the show could not be copied");
    return target;
}

int Main(int argc, char** argv, const std::function<void()>& registre, bool widgets) {
    // Qt reads this variable while constructing QApplication, so it must be set beforehand.
    if (widgets) qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> app;
    if (widgets)
        app = std::make_unique<QApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
    // Removes the flags it recognises from argv; whatever remains is reported as unrecognised
    // below.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (!Dossier().isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    try {
        // Inside the try, so that a failure while registering ends like one during a run: a
        // message, exit code 1 and no summary.
        registre();
        Reporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        reporter.PrintSummary();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "benchmark stopped: %s\n", e.what());
        return 1;
    }
    benchmark::Shutdown();
    return 0;
}

} // namespace bench
