#pragma once
// An XML text from outside read as a stream under bounds: its nesting, its elements, the
// attributes of each tag and of the whole text, no document type declaration and no entity
// beyond the predefined ones. A text over a bound is refused where the bound is passed, in time
// linear in its size (the attributes of each tag are counted before the stream reader sees the
// tag), and nothing of the reading recurses as deep as the text nests.
#include <QByteArray>
#include <QString>
#include <QXmlStreamReader>

namespace xmlbound {

struct Bounds {
    int depth = 64;
    long long elements = 1'000'000;
    int attributesPerTag = 256;
    long long attributes = 1'000'000;
};

class Reader {
public:
    Reader(const QByteArray& data, const Bounds& bounds);

    // As the stream reader's readNext, readNextStartElement and skipCurrentElement; a bound passed,
    // a document type declaration or an unknown entity ends the reading with an error.
    QXmlStreamReader::TokenType Next();
    bool NextStartElement();
    void SkipElement();
    // The text of the element the reader stands on with that of the elements it holds, as
    // readElementText(IncludeChildElements) gives it; the reader then stands on its end.
    QString ElementText();

    // The token read: name, attributes, text.
    const QXmlStreamReader& xml() const { return r_; }
    bool AtEnd() const { return r_.atEnd(); }
    bool HasError() const { return r_.hasError(); }
    // Why the text was refused, in French for what the bounds refuse (the stream reader's own
    // text for XML that is not well formed); empty when none.
    QString Reason() const;
    // The text was refused for a bound, a declaration or an entity (not for XML that is not well
    // formed).
    bool Refused() const;
    // Where the fault stands: the tag over the bound of attributes where it begins, else where
    // the reader stands.
    long long Line() const;
    long long Column() const;

private:
    void refuse(const QString& reason);

    QXmlStreamReader r_;
    Bounds bounds_;
    QString cut_;        // why the text handed stops short (a tag over the bound, a declaration)
    bool atCut_ = false; // the reading reached where it stops
    long long overLine_ = 0, overColumn_ = 0;
    int depth_ = 0;
    long long elements_ = 0, attributes_ = 0;
    QString reason_;
};

} // namespace xmlbound
