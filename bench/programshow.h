#pragma once
// The generated show opened as the main program's show database, for the benchmarks that time
// the program's own routines (which read ModVOLYRA::Db and its settings store).
#include "bench/bigshow.h"

#include <QString>
#include <vector>

namespace bench {

// A settings row of table Tables: Pos, Arg, its text and its number.
struct SettingRow {
    QString pos;
    QString arg;
    QString text;
    double number = 0;
};

// Opens the show at `path` as ModVOLYRA::Db, with ModVOLYRA::RsTables on index "Clef", the
// `settings` rows written and amounts of two decimals.
void OpenProgramShow(const QString& path, const std::vector<SettingRow>& settings);
// Opens a copy of the generated show of `cages` cages in that way, unless it is open already:
// measures at several sizes call it at each run.
void OpenProgramShowOf(int cages, const std::vector<SettingRow>& settings);
// Closes RsTables and Db.
void CloseProgramShow();
// The main program's shared state as at its start, its folders, INI file, registry key and log in
// the run's folder, and an end of the process that does nothing: for the measures of its windows.
void ProgramInRunFolder();

} // namespace bench
