#include "platform/dao/currency.h"
#include "platform/dao/dao.h"

#include <charconv>
#include <cmath>
#include <string>

namespace dao {
namespace {

using i128 = __int128;

constexpr int64_t kMax = INT64_MAX;

i128 pow10(int n) {
    i128 r = 1;
    while (n-- > 0) r *= 10;
    return r;
}

// mantissa * 10^exp10, rounded to an integer with ties to even.
int64_t roundHalfEven(i128 mantissa, int exp10) {
    bool neg = mantissa < 0;
    if (neg) mantissa = -mantissa;
    i128 result;
    if (exp10 >= 0) {
        if (exp10 > 20) Raise(3349);
        result = mantissa * pow10(exp10);
    } else if (exp10 < -36) {
        result = 0;
    } else {
        i128 div = pow10(-exp10);
        i128 q = mantissa / div;
        i128 r = mantissa % div;
        i128 twice = r * 2;
        if (twice > div || (twice == div && (q % 2) != 0)) ++q;
        result = q;
    }
    if (result > static_cast<i128>(kMax)) Raise(3349);
    int64_t v = static_cast<int64_t>(result);
    return neg ? -v : v;
}

// Splits a decimal text ("-12.345", "5e-05", "12,5") into digits and a power of ten.
bool splitDecimal(const std::string& s, i128& mantissa, int& exp10) {
    size_t i = 0;
    bool neg = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) neg = s[i++] == '-';
    mantissa = 0;
    exp10 = 0;
    int digits = 0;
    bool dot = false;
    for (; i < s.size(); ++i) {
        char c = s[i];
        if (c >= '0' && c <= '9') {
            if (mantissa < pow10(30)) {
                mantissa = mantissa * 10 + (c - '0');
                if (dot) --exp10;
            } else if (!dot) {
                ++exp10;
            }
            ++digits;
        } else if ((c == '.' || c == ',') && !dot) {
            dot = true;
        } else {
            break;
        }
    }
    if (digits == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        int e = 0;
        auto res = std::from_chars(s.data() + i + 1 + (s[i + 1] == '+' ? 1 : 0), s.data() + s.size(), e);
        if (res.ec != std::errc() || res.ptr != s.data() + s.size()) return false;
        exp10 += e;
    } else if (i != s.size()) {
        return false;
    }
    if (neg) mantissa = -mantissa;
    return true;
}

// The shortest decimal form of a double, as digits and a power of ten.
void decimalOf(double v, i128& mantissa, int& exp10) {
    if (!std::isfinite(v)) Raise(3349);
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    splitDecimal(std::string(buf, res.ptr), mantissa, exp10);
}

} // namespace

Currency Currency::fromDouble(double v) {
    // Most stored amounts have four decimals or fewer: their nearest count of ten-thousandths
    // gives the same double back, and below 1e11, where doubles lie closer than a ten-thousandth,
    // that count is the shortest decimal form itself, without writing the double out.
    if (std::fabs(v) < 1e11) {
        const double scaled = std::nearbyint(v * 10000.0);
        if (scaled / 10000.0 == v) return fromRaw(static_cast<int64_t>(scaled));
    }
    i128 m;
    int e;
    decimalOf(v, m, e);
    return fromRaw(roundHalfEven(m, e + 4));
}

bool Currency::parse(const QString& text, Currency& out) {
    std::string s = text.trimmed().toStdString();
    i128 m;
    int e;
    if (s.empty() || s.find_first_of("eE") != std::string::npos || !splitDecimal(s, m, e)) return false;
    try {
        out = fromRaw(roundHalfEven(m, e + 4));
    } catch (const Error&) {
        return false;
    }
    return true;
}

QString Currency::toString() const {
    int64_t a = raw_ < 0 ? -raw_ : raw_;
    QString s = QString::number(a / 10000);
    int64_t frac = a % 10000;
    if (frac != 0) {
        QString f = QStringLiteral("%1").arg(frac, 4, 10, QLatin1Char('0'));
        while (f.endsWith(QLatin1Char('0'))) f.chop(1);
        s += QLatin1Char('.') + f;
    }
    return raw_ < 0 ? QLatin1Char('-') + s : s;
}

Currency Currency::rounded(int decimals) const {
    if (decimals >= 4) return *this;
    if (decimals < 0) decimals = 0;
    int drop = 4 - decimals;
    int64_t q = roundHalfEven(raw_, -drop);
    return fromRaw(q * static_cast<int64_t>(pow10(drop)));
}

Currency Currency::operator*(double factor) const {
    i128 m;
    int e;
    decimalOf(factor, m, e);
    return fromRaw(roundHalfEven(static_cast<i128>(raw_) * m, e));
}

} // namespace dao
