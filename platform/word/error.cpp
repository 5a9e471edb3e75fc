/*
 * Builds an error from its number and description.
 */
#include "error.h"

namespace word {

// The base class gets a UTF-8 copy for what().
Error::Error(int number, const QString& description)
    : std::runtime_error(description.toStdString()), number_(number), description_(description) {}

} // namespace word
