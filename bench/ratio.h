#pragma once
// The benchmarks that weigh a layer against the raw SQL it needs: a console reporter that keeps the
// mean real time of each "<Measure>/Layer" and "<Measure>/Raw" and prints their ratio at the end.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <initializer_list>
#include <map>
#include <string>

namespace bench {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            const bool mean = r.run_type == Run::RT_Aggregate && r.aggregate_name == "mean";
            if ((r.run_type != Run::RT_Iteration && !mean) || r.error_occurred || r.iterations == 0) continue;
            seconds_[r.run_name.function_name] = r.real_accumulated_time / static_cast<double>(r.iterations);
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // One line per measure: "<prefix><measure>/Layer" beside "<prefix><measure>/Raw".
    void PrintRatios(const std::string& prefix, std::initializer_list<const char*> measures,
                     const char* layer = "layer") const {
        std::printf("\n%-10s %12s %12s %8s\n", "measure", layer, "raw SQL", "ratio");
        for (const char* m : measures) {
            const auto l = seconds_.find(prefix + m + "/Layer"), w = seconds_.find(prefix + m + "/Raw");
            if (l == seconds_.end() || w == seconds_.end()) continue;
            std::printf("%-10s %9.2f ms %9.2f ms %8.2f\n", m, l->second * 1e3, w->second * 1e3,
                        l->second / w->second);
        }
    }

private:
    std::map<std::string, double> seconds_;
};

} // namespace bench
