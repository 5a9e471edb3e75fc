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

// Makes the generated show of `size` at `path` and opens it as ModVOLYRA::Db, with
// ModVOLYRA::RsTables on index "Clef", the `settings` rows written and amounts of two decimals.
// Throws when the show cannot be made.
void OpenProgramShow(const QString& path, const ShowSize& size, const std::vector<SettingRow>& settings);
// Closes RsTables and Db.
void CloseProgramShow();

} // namespace bench
