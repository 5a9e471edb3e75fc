#pragma once
// The one entry point of the benchmarks on a generated show: Google Benchmark's arguments, the
// shows made once per run and per size in the run's temporary folder, and the report (each
// "<Measure>/Layer" beside its "<Measure>/Raw", and the cost per cage at each size beside its cost
// at the smallest).
#include "bench/bigshow.h"

#include <QString>
#include <benchmark/benchmark.h>
#include <functional>

namespace bench {

// The sizes a measure runs at, in cages, so that its growth shows.
inline constexpr int Sizes[] = {5000, 10000, 20000, 40000};
// The show of `cages` cages: the table sizes of the 20,000-cage show, rings, registrations and
// sales in proportion; 3,000 breeders at least.
ShowSize SizeFor(int cages);
// The run's temporary folder (TMPDIR chooses the disk), ending with a separator.
QString Folder();
// The generated show of `cages` cages, made at the first call; measures that write into it work
// on a copy (CopyOfShow).
QString ShowFile(int cages);
// A fresh copy of that show under `name` in the run's folder.
QString CopyOfShow(int cages, const QString& name);

// Runs the benchmarks that `registre` registers and prints the report. `widgets` makes a
// QApplication on the offscreen platform first, for measures that open windows.
int Main(int argc, char** argv, const std::function<void()>& registre, bool widgets = false);

} // namespace bench
