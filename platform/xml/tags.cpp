#include "platform/xml/tags.h"

#include <QLocale>
#include <QStringDecoder>

#include <algorithm>

namespace xmltags {

namespace {

char16_t unit(QChar c) {
    return c.unicode();
}
char16_t unit(char c) {
    return static_cast<unsigned char>(c);
}

// The encoding the XML declaration names, as the reader reads it; empty when there is no
// declaration or it names none.
QString declaredEncoding(const QString& declaration) {
    QXmlStreamReader r(declaration + QStringLiteral("<a/>"));
    return r.readNext() == QXmlStreamReader::StartDocument ? r.documentEncoding().toString() : QString();
}

// The declaration at the text's start, up to its "?>"; empty when the text has none.
template <typename View> View declarationOf(View text) {
    if (!text.startsWith(QLatin1String("<?xml"))) return {};
    const qsizetype end = text.indexOf(QLatin1String("?>"));
    return end < 0 ? View() : text.first(end + 2);
}

} // namespace

qsizetype FirstLoneSurrogate(QStringView text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() &&
            QChar::isLowSurrogate(text[i + 1].unicode())) {
            ++i;
            continue;
        }
        if (QChar::isSurrogate(c)) return i;
    }
    return -1;
}

qsizetype FirstIllFormedUtf8(QByteArrayView bytes) {
    if (bytes.isValidUtf8()) return -1;
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const unsigned c = b[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        // The length of the sequence and the range its second byte must fall in.
        int length = 0;
        unsigned low = 0x80, high = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            if (c == 0xE0) low = 0xA0;
            if (c == 0xED) high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            if (c == 0xF0) low = 0x90;
            if (c == 0xF4) high = 0x8F;
        } else {
            return i;
        }
        if (i + length > n || b[i + 1] < low || b[i + 1] > high) return i;
        for (int k = 2; k < length; ++k)
            if ((b[i + k] & 0xC0) != 0x80) return i;
        i += length;
    }
    return -1;
}

qsizetype FirstOutsideUtf32(QByteArrayView bytes, bool bigEndian) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    for (qsizetype i = 0; i + 4 <= bytes.size(); i += 4) {
        const char32_t u =
            bigEndian ? char32_t(b[i]) << 24 | char32_t(b[i + 1]) << 16 | char32_t(b[i + 2]) << 8 | b[i + 3]
                      : char32_t(b[i + 3]) << 24 | char32_t(b[i + 2]) << 16 | char32_t(b[i + 1]) << 8 | b[i];
        if (u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) return i;
    }
    return -1;
}

QString OutsideUnicode() {
    return QStringLiteral("caractère hors d'Unicode ou mal encodé");
}

void Place::Advance(char16_t c) {
    if (c == u'\n' && afterCr) {
        afterCr = false;
        return;
    }
    afterCr = c == u'\r';
    if (afterCr || c == u'\n') {
        ++line;
        column = 0;
    } else {
        ++column;
    }
}

template <typename View> qsizetype TagScanner::ScanAll(View text) {
    if (over_ || declaration_) return 0;
    const long long base = read_;
    read_ += text.size();
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (Step(unit(text[i]), base + i)) continue;
        // A declaration is cut where it begins, which may lie in a block handed before.
        return over_ ? i : qsizetype(std::max(0LL, startAt_ - base));
    }
    return text.size();
}

qsizetype TagScanner::Scan(QStringView text) {
    return ScanAll(text);
}

qsizetype TagScanner::Scan(QByteArrayView bytes) {
    return ScanAll(bytes);
}

bool TagScanner::Step(char16_t c, long long offset) {
    const Place at = here_;
    here_.Advance(c);
    switch (state_) {
    case Text:
        if (c == u'<') {
            state_ = Open;
            start_ = at;
            startAt_ = offset;
        }
        break;
    case Open:
        if (c == u'/') {
            state_ = EndTag;
        } else if (c == u'!') {
            state_ = Bang;
            bang_.clear();
        } else if (c == u'?') {
            state_ = Instruction;
            mark_ = 0;
        } else {
            state_ = c == u'>' ? Text : Tag;
            attributes_ = 0;
        }
        break;
    case Tag:
        if (c == u'"' || c == u'\'') {
            state_ = Value;
            quote_ = c;
        } else if (c == u'>') {
            state_ = Text;
        } else if (c == u'=' && ++attributes_ > max_) {
            over_ = start_;
            return false;
        }
        break;
    case Value:
        if (c == quote_) state_ = Tag;
        break;
    case EndTag:
        if (c == u'>') state_ = Text;
        break;
    case Bang:
        bang_ += QChar(c);
        if (bang_ == QLatin1String("--")) {
            state_ = Comment;
            mark_ = 0;
        } else if (bang_ == QLatin1String("[CDATA[")) {
            state_ = CData;
            mark_ = 0;
        } else if (!QStringLiteral("--").startsWith(bang_) && !QStringLiteral("[CDATA[").startsWith(bang_)) {
            // Refused where it begins: the reader would read all of it first.
            declaration_ = start_;
            return false;
        }
        break;
    case Comment: // ends at "-->"
    case CData:   // ends at "]]>"
        if (c == (state_ == Comment ? u'-' : u']')) {
            ++mark_;
        } else {
            if (c == u'>' && mark_ >= 2) state_ = Text;
            mark_ = 0;
        }
        break;
    case Instruction: // ends at "?>"
        if (c == u'>' && mark_ > 0) state_ = Text;
        mark_ = c == u'?' ? 1 : 0;
        break;
    }
    return true;
}

namespace {

// The place after the characters of `text`.
Place placeAfter(QStringView text) {
    Place p;
    for (const QChar c : text) p.Advance(c.unicode());
    return p;
}

// Whether a UTF-32 text is big-endian: as its encoding says, else as its byte order mark does
// (big-endian without one, as the decoder takes it); none for any other encoding.
std::optional<bool> utf32BigEndian(QStringConverter::Encoding encoding, QByteArrayView data) {
    if (encoding == QStringConverter::Utf32LE) return false;
    if (encoding == QStringConverter::Utf32BE) return true;
    if (encoding == QStringConverter::Utf32) return !data.startsWith("\xFF\xFE\x00\x00");
    return std::nullopt;
}

} // namespace

Source::Source(const QByteArray& data, int maxAttributes) {
    // As the reader finds it: a byte order mark or the first characters, else UTF-8; then the
    // encoding the declaration names, in which the reader decodes the whole text again and goes
    // on from the declaration's end.
    const auto found = data.size() >= 4 ? QStringConverter::encodingForData(data, u'<')
                                        : std::optional<QStringConverter::Encoding>();
    const QStringConverter::Encoding encoding = found.value_or(QStringConverter::Utf8);
    const bool utf8 = encoding == QStringConverter::Utf8;
    // What a decoder cannot read becomes a NUL, which no XML text holds.
    constexpr auto invalidToNul = QStringConverter::Flag::ConvertInvalidToNull;
    bool undecoded = false; // a decoder met bytes it cannot read
    std::optional<bool> utf32 = utf32BigEndian(encoding, data);
    if (!utf8) {
        QStringDecoder decoder(encoding, invalidToNul);
        text_ = decoder(data);
        undecoded = decoder.hasError();
        decoded_ = true;
    }
    QByteArrayView bytes(data);
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes = bytes.sliced(3);
    const qsizetype mark = data.size() - bytes.size();
    const QString declaration =
        utf8 ? QString::fromUtf8(declarationOf(bytes)) : declarationOf(QStringView(text_)).toString();
    if (const QString named = declaredEncoding(declaration); !named.isEmpty()) {
        const QByteArray name = named.toLatin1();
        QStringDecoder decoder(name.constData(), invalidToNul);
        if (!decoder.isValid()) {
            fault_ = QStringLiteral("encodage « %1 » non pris en charge").arg(named);
            unreadable_ = true;
            return;
        }
        const auto namedEncoding = QStringConverter::encodingForName(name.constData());
        if (!utf8 || namedEncoding != QStringConverter::Utf8) {
            // Only the declaration is kept of the first decoding.
            const QString before = utf8 ? QString::fromUtf8(data) : text_;
            const QString again = decoder(data);
            undecoded = decoder.hasError();
            utf32 = namedEncoding ? utf32BigEndian(*namedEncoding, data) : std::nullopt;
            text_ = before.left(declaration.size()) + again.mid(declaration.size());
            decoded_ = true;
        }
    }
    // The text is read only as far as it keeps to Unicode, so that the reader reads the very
    // characters scanned.
    qsizetype stray = -1; // in the characters decoded, or in the bytes of a text in UTF-8
    const auto earliest = [&stray](qsizetype at) {
        if (at >= 0 && (stray < 0 || at < stray)) stray = at;
    };
    if (decoded_) {
        earliest(FirstLoneSurrogate(text_));
        if (undecoded) {
            qsizetype at = text_.indexOf(QChar(0));
            if (at < 0) at = text_.indexOf(QChar::ReplacementCharacter);
            earliest(std::max<qsizetype>(at, 0));
        }
        if (utf32) {
            const qsizetype at = FirstOutsideUtf32(data, *utf32);
            if (at >= 0) {
                QStringDecoder before(*utf32 ? QStringConverter::Utf32BE : QStringConverter::Utf32LE);
                earliest(QString(before.decode(QByteArrayView(data).first(at))).size());
            }
        }
        if (stray >= 0) text_.truncate(stray);
    } else {
        earliest(FirstIllFormedUtf8(bytes));
        if (stray >= 0) bytes = bytes.first(stray);
    }
    TagScanner tags(maxAttributes);
    if (decoded_)
        text_.truncate(tags.Scan(QStringView(text_)));
    else
        bytes_ = data.left(mark + tags.Scan(bytes)); // the mark is no character
    if (const auto& over = tags.OverBound()) {
        where_ = *over;
        fault_ = QStringLiteral("élément de plus de %1 attributs")
                     .arg(QLocale(QLocale::French, QLocale::France).toString(maxAttributes));
    } else if (const auto& declared = tags.FirstDeclaration()) {
        where_ = *declared;
        fault_ = QStringLiteral("déclaration de type de document");
    } else if (stray >= 0) {
        where_ = decoded_ ? placeAfter(text_) : placeAfter(QString::fromUtf8(bytes));
        fault_ = OutsideUnicode();
        unreadable_ = true;
    }
}

void Source::HandTo(QXmlStreamReader& reader) const {
    if (decoded_)
        reader.addData(text_);
    else
        reader.addData(bytes_);
}

} // namespace xmltags
