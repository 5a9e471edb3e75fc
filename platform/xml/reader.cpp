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
    // The reader checks each attribute of a tag against all those before it: a tag over the bound
    // never reaches it, the text stops before it.
    xmltags::TagScanner tags(bounds.attributesPerTag);
    const qsizetype handed = tags.Scan(QByteArrayView(data));
    if (const auto& over = tags.OverBound()) {
        cut_ = true;
        overLine_ = over->line;
        overColumn_ = over->column + 1;
        r_.addData(data.left(handed));
    } else {
        r_.addData(data);
    }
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
    case QXmlStreamReader::Invalid:
        // The text handed stops before the tag over the bound: that tag is the fault.
        if (cut_ && r_.error() == QXmlStreamReader::PrematureEndOfDocumentError) {
            atCut_ = true;
            reason_ = QStringLiteral("élément de plus de %1 attributs").arg(count(bounds_.attributesPerTag));
            r_.raiseError(reason_);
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
