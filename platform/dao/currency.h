#pragma once
// Money as Jet keeps it: a 64-bit count of ten-thousandths, so sums never drift.
#include <QMetaType>
#include <QString>
#include <compare>
#include <cstdint>

namespace dao {

class Currency {
public:
    constexpr Currency() = default;
    static constexpr Currency fromRaw(int64_t tenThousandths) {
        Currency c;
        c.raw_ = tenThousandths;
        return c;
    }
    // Rounds to 4 decimals, ties to even, from the shortest decimal form of the double,
    // so that 0.00015 gives 0.0002 as the user typed it, not as binary floating point holds it.
    static Currency fromDouble(double v);
    // The largest amount that a stored double still holds to four decimals.
    static constexpr double MaxExact = 900000000000.0;
    static Currency fromInt(int64_t units) { return fromRaw(units * 10000); }
    // Parses "12.5", "12,5", "-0.0001"; returns false on anything else.
    static bool parse(const QString& text, Currency& out);

    constexpr int64_t raw() const { return raw_; }
    double toDouble() const { return static_cast<double>(raw_) / 10000.0; }
    // Shortest form with "." as separator: "12.5", "3", "-0.0001".
    QString toString() const;

    // Rounds to `decimals` (0 to 4) with ties to even.
    Currency rounded(int decimals) const;

    Currency operator+(Currency o) const { return fromRaw(raw_ + o.raw_); }
    Currency operator-(Currency o) const { return fromRaw(raw_ - o.raw_); }
    Currency operator-() const { return fromRaw(-raw_); }
    Currency& operator+=(Currency o) {
        raw_ += o.raw_;
        return *this;
    }
    Currency& operator-=(Currency o) {
        raw_ -= o.raw_;
        return *this;
    }
    // Product with a factor, the result rounded to 4 decimals with ties to even.
    Currency operator*(double factor) const;
    Currency operator*(int64_t n) const { return fromRaw(raw_ * n); }
    constexpr auto operator<=>(const Currency&) const = default;

private:
    int64_t raw_ = 0;
};

} // namespace dao

Q_DECLARE_METATYPE(dao::Currency)
