#pragma once
// Jet's comparison of texts worked out by normalising both texts each time, for any text: the
// rule that jet::CompareText follows, reading the Latin letters by tables made from it once.
// For the tests that hold the tables to it; the programs call CompareText.
#include <QString>

namespace jet {

int CompareTextByNormalisation(const QString& a, const QString& b);

} // namespace jet
