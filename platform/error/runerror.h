#pragma once
// A run-time failure with its number and French text (5 a bad argument, 9 an index out of
// range, 53 a missing file…), for the libraries that report failures by number.
#include <QString>
#include <stdexcept>

class RunError : public std::runtime_error {
public:
    RunError(int number, const QString& description)
        : std::runtime_error(description.toStdString()), number_(number), description_(description) {}
    int Number() const { return number_; }
    const QString& Description() const { return description_; }

    // The number and text of any exception: its own for a RunError, 7 for exhausted memory, 5 else.
    static int NumberOf(const std::exception& e);
    static QString DescriptionOf(const std::exception& e);

private:
    int number_;
    QString description_;
};

namespace runerror {
inline constexpr int BadCall = 5;
inline constexpr int Overflow = 6;
inline constexpr int OutOfMemory = 7;
inline constexpr int OutOfRange = 9;
inline constexpr int FileNotFound = 53;
inline constexpr int DiskFull = 61;
inline constexpr int PermissionDenied = 70;
inline constexpr int PathFileAccess = 75;
inline constexpr int PathNotFound = 76;
inline constexpr int ObjectNotSet = 91;

// The French text of one of the numbers above.
QString Text(int number);
[[noreturn]] void Raise(int number);
} // namespace runerror
