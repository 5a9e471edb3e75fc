#include "platform/xml/reader.h"

#include "platform/xml/tags.h"

#include <QLocale>

namespace xmlbound {

namespace {

QString count(long long n) {
    return QLocale(QLocale::French, QLocale::France).toString(n);
}

} // namespace

Reader::Reader(const QByteArray& data, const Bounds& bounds) : bounds_(bounds) {
    // The reader checks each attribute of a tag against all those before it, and reads a whole
    // document type declaration before telling it: the text stops before a tag over the bound or
    // a declaration, which the reader never sees.
    const xmltags::Source source(data, bounds.attributesPerTag);
    cut_ = source.Fault();
    overLine_ = source.Where().line;
    overColumn_ = source.Where().column + 1;
    // A text that does not keep to Unicode is refused where it strays, before any of it is read.
    if (source.Unreadable()) {
        atCut_ = true;
        refuse(cut_);
        return;
    }
    source.HandTo(r_);
}

void Reader::refuse(const QString& reason) {
    if (!reason_.isEmpty()) return;
    reason_ = reason;
    r_.raiseError(reason);
}

QXmlStreamReader::TokenType Reader::Next() {
    if (!reason_.isEmpty()) return QXmlStreamReader::Invalid;
    const QXmlStreamReader::TokenType t = r_.readNext();
    switch (t) {
    case QXmlStreamReader::DTD:
        refuse(QStringLiteral("déclaration de type de document"));
        return QXmlStreamReader::Invalid;
    case QXmlStreamReader::EntityReference:
        refuse(QStringLiteral("entité inconnue (%1)").arg(r_.name()));
        return QXmlStreamReader::Invalid;
    case QXmlStreamReader::StartElement:
        attributes_ += r_.attributes().size();
        if (++depth_ > bounds_.depth) {
            refuse(QStringLiteral("imbrication de plus de %1 niveaux").arg(count(bounds_.depth)));
            return QXmlStreamReader::Invalid;
        }
        if (++elements_ > bounds_.elements) {
            refuse(QStringLiteral("plus de %1 éléments").arg(count(bounds_.elements)));
            return QXmlStreamReader::Invalid;
        }
        if (attributes_ > bounds_.attributes) {
            refuse(QStringLiteral("plus de %1 attributs en tout").arg(count(bounds_.attributes)));
            return QXmlStreamReader::Invalid;
        }
        break;
    case QXmlStreamReader::EndElement:
        --depth_;
        break;
    case QXmlStreamReader::EndDocument:
    case QXmlStreamReader::Invalid:
        // The reading reached the end of the text handed, which stops at the fault: that is where
        // the text is refused (a declaration after the root would otherwise end it unseen).
        if (!cut_.isEmpty() && (t == QXmlStreamReader::EndDocument ||
                                r_.error() == QXmlStreamReader::PrematureEndOfDocumentError)) {
            atCut_ = true;
            refuse(cut_);
            return QXmlStreamReader::Invalid;
        }
        break;
    default:
        break;
    }
    return t;
}

bool Reader::NextStartElement() {
    while (Next() != QXmlStreamReader::Invalid) {
        if (r_.isEndElement() || r_.isEndDocument()) return false;
        if (r_.isStartElement()) return true;
    }
    return false;
}

void Reader::SkipElement() {
    for (int open = 1; open > 0;) {
        const QXmlStreamReader::TokenType t = Next();
        if (t == QXmlStreamReader::Invalid) return;
        if (t == QXmlStreamReader::EndElement)
            --open;
        else if (t == QXmlStreamReader::StartElement)
            ++open;
    }
}

QString Reader::ElementText() {
    if (!r_.isStartElement()) return {};
    QString text;
    // A count of the elements open, not a call for each: the depth is bounded, the stack is not.
    for (int open = 1; open > 0;) {
        switch (Next()) {
        case QXmlStreamReader::Characters:
            text += r_.text();
            break;
        case QXmlStreamReader::StartElement:
            ++open;
            break;
        case QXmlStreamReader::EndElement:
            --open;
            break;
        case QXmlStreamReader::Invalid:
            return text;
        default:
            break;
        }
    }
    return text;
}

QString Reader::Reason() const {
    if (!reason_.isEmpty()) return reason_;
    return r_.hasError() ? r_.errorString() : QString();
}

bool Reader::Refused() const {
    return !reason_.isEmpty();
}

long long Reader::Line() const {
    if (atCut_) return overLine_;
    return r_.lineNumber();
}

long long Reader::Column() const {
    if (atCut_) return overColumn_;
    return r_.columnNumber() + 1;
}

} // namespace xmlbound
