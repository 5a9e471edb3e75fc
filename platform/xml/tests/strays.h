#pragma once
// Texts that stray from Unicode, for every reader of XML from outside: a code unit no decoder
// should let through, between two texts in the encoding it stands in. In UTF-16 and UTF-32, the
// stream reader turns a lone surrogate into "?", which closes "<?p " + it + ">" where a scan of
// the decoded text does not; Qt's UTF-32 decoder makes other characters of a unit past U+10FFFF
// (0x04010000 comes out as a valid U+10000).
#include <QByteArray>
#include <QString>
#include <QStringEncoder>

#include <vector>

namespace strays {

struct Stray {
    const char* what;
    QStringConverter::Encoding encoding;
    QByteArray unit;      // its bytes, as they stand in the text
    const char* declared; // the encoding's name in a declaration
};

inline std::vector<Stray> Cases() {
    using E = QStringConverter;
    return {
        {"a surrogate encoded in UTF-8", E::Utf8, "\xED\xB0\x80", "UTF-8"},
        {"a code past U+10FFFF in UTF-8", E::Utf8, "\xF4\x90\x80\x80", "UTF-8"},
        {"an overlong '<' in UTF-8", E::Utf8, "\xC0\xBC", "UTF-8"},
        {"a UTF-8 sequence cut short", E::Utf8, "\xE2\x82", "UTF-8"},
        {"a lone low surrogate in UTF-16 LE", E::Utf16LE, QByteArray("\x00\xDC", 2), "UTF-16"},
        {"a lone high surrogate in UTF-16 LE", E::Utf16LE, QByteArray("\x00\xD8", 2), "UTF-16"},
        {"a lone low surrogate in UTF-16 BE", E::Utf16BE, QByteArray("\xDC\x00", 2), "UTF-16"},
        {"U+110000 in UTF-32 LE", E::Utf32LE, QByteArray("\x00\x00\x11\x00", 4), "UTF-32"},
        {"0x04010000 in UTF-32 LE", E::Utf32LE, QByteArray("\x00\x00\x01\x04", 4), "UTF-32"},
        {"a surrogate in UTF-32 LE", E::Utf32LE, QByteArray("\x00\xDC\x00\x00", 4), "UTF-32"},
        {"U+110000 in UTF-32 BE", E::Utf32BE, QByteArray("\x00\x11\x00\x00", 4), "UTF-32"},
        {"0xFFFFFFFF in UTF-32 BE", E::Utf32BE, QByteArray("\xFF\xFF\xFF\xFF", 4), "UTF-32"},
    };
}

// `before`, the stray unit and `after`, in the stray's encoding (its byte order mark first, but
// in UTF-8); "UTF-8" in a declaration of `before` becomes the encoding's name.
inline QByteArray Around(const Stray& s, QString before, const QString& after) {
    before.replace(QStringLiteral("encoding=\"UTF-8\""),
                   QStringLiteral("encoding=\"%1\"").arg(QLatin1String(s.declared)));
    const bool mark = s.encoding != QStringConverter::Utf8;
    QStringEncoder first(s.encoding,
                         mark ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
    QStringEncoder second(s.encoding);
    return QByteArray(first(before)) + s.unit + QByteArray(second(after));
}

// The French reason every reader gives.
inline QString Reason() {
    return QStringLiteral("caractère hors d'Unicode ou mal encodé");
}

} // namespace strays
