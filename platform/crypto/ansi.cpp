/*
 * Converts between UTF-16 text and single bytes through one table for 0x80 to 0x9F: ToUnicode
 * indexes it, while FromUnicode and IsRepresentable search it by way of ByteOf, so an edit of the
 * table changes both directions.
 */
#include "platform/crypto/ansi.h"

#include <array>

namespace ansi {
namespace {

// Characters of bytes 0x80 to 0x9F; the others are their own code.
constexpr std::array<char16_t, 32> kHigh = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                            0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                            0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                            0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

int ByteOf(char16_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return c;
    // U+20AC is found at index 0 and gives 0x80; U+0080 is not in the table and gives -1.
    for (int n = 0; n < 32; ++n)
        if (kHigh[n] == c) return 0x80 + n;
    return -1;
}

} // namespace

QByteArray FromUnicode(const QString& text) {
    QByteArray out;
    out.reserve(text.size());
    for (QChar c : text) {
        const int b = ByteOf(c.unicode());
        out.append(b < 0 ? '?' : static_cast<char>(b));
    }
    return out;
}

QString ToUnicode(const QByteArray& bytes) {
    QString out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        // Plain char may be signed, and a negative byte would miss the 0x80 to 0x9F test.
        const auto b = static_cast<unsigned char>(ch);
        out.append(QChar(b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : char16_t(b)));
    }
    return out;
}

bool IsRepresentable(const QString& text) {
    for (QChar c : text)
        if (ByteOf(c.unicode()) < 0) return false;
    return true;
}

} // namespace ansi
