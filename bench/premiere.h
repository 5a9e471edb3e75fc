#pragma once
// The first opening of a window, as the user meets it: in a process of its own (nothing made,
// measured, prepared or cached before it), from the click posted to the event loop until the
// window has painted what it shows, beside the first run of its raw statements in another fresh
// process. Each iteration of such a measure starts the benchmark program again as a child.
#include <benchmark/benchmark.h>

#include <QString>
#include <QStringList>
#include <functional>
#include <map>

class QWidget;

namespace bench {

// What a child runs: `prepare` untimed (the show opened as the program opens it), then `open`
// as the event loop's first action: it makes the window and does what the user did (clicks,
// choices); the time runs until the window has painted after it. A raw measure gives `raw`
// instead, timed alone after `prepare`.
struct FirstOpening {
    std::function<void(const QString& show)> prepare;
    std::function<QWidget*()> open;
    std::function<void()> raw;
};

// In a child ("--premiere=<name> --show=<file>" among the arguments): runs that measure of
// `measures`, prints its time and returns the exit status; -1 when this is no child.
int RunFirstOpeningChild(int argc, char** argv, const std::map<std::string, FirstOpening>& measures);

// In the benchmark: each iteration starts this program as a child for `name` on the show file
// `show` and takes the time it prints (manual time: register the measure with UseManualTime());
// the counters give the child's CPU time (`cpu_ms`, the mean), the median and the slowest time.
void TimeFirstOpening(benchmark::State& state, const std::string& name, const QString& show);

} // namespace bench
