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

Source::Source(const QByteArray& data, int maxAttributes) {
    // As the reader finds it: a byte order mark or the first characters, else UTF-8; then the
    // encoding the declaration names, in which the reader decodes the whole text again and goes
    // on from the declaration's end.
    const auto found = data.size() >= 4 ? QStringConverter::encodingForData(data, u'<')
                                        : std::optional<QStringConverter::Encoding>();
    const QStringConverter::Encoding encoding = found.value_or(QStringConverter::Utf8);
    const bool utf8 = encoding == QStringConverter::Utf8;
    if (!utf8) {
        text_ = QStringDecoder(encoding)(data);
        decoded_ = true;
    }
    QByteArrayView bytes(data);
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes = bytes.sliced(3);
    const QString declaration =
        utf8 ? QString::fromUtf8(declarationOf(bytes)) : declarationOf(QStringView(text_)).toString();
    if (const QString named = declaredEncoding(declaration); !named.isEmpty()) {
        const QByteArray name = named.toLatin1();
        QStringDecoder decoder(name.constData());
        if (!decoder.isValid()) {
            fault_ = QStringLiteral("encodage « %1 » non pris en charge").arg(named);
            return;
        }
        if (!utf8 || QStringConverter::encodingForName(name.constData()) != QStringConverter::Utf8) {
            const QString first = utf8 ? QString(QStringDecoder(QStringConverter::Utf8)(data)) : text_;
            text_ = first.left(declaration.size()) + QString(decoder(data)).mid(declaration.size());
            decoded_ = true;
        }
    }
    TagScanner tags(maxAttributes);
    if (decoded_)
        text_.truncate(tags.Scan(QStringView(text_)));
    else
        bytes_ = data.left(data.size() - bytes.size() + tags.Scan(bytes)); // the mark is no character
    if (const auto& over = tags.OverBound()) {
        where_ = *over;
        fault_ = QStringLiteral("élément de plus de %1 attributs")
                     .arg(QLocale(QLocale::French, QLocale::France).toString(maxAttributes));
    } else if (const auto& declared = tags.FirstDeclaration()) {
        where_ = *declared;
        fault_ = QStringLiteral("déclaration de type de document");
    }
}

void Source::HandTo(QXmlStreamReader& reader) const {
    if (decoded_)
        reader.addData(text_);
    else
        reader.addData(bytes_);
}

} // namespace xmltags
