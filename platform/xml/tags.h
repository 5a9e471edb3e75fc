#pragma once
// What QXmlStreamReader lacks for files from outside: the attributes of each start tag counted
// before the reader sees the tag (it checks each attribute against all those before it, so one
// tag of a hundred thousand attributes takes minutes), and where constructs begin (the reader
// stands at their end). One pass over the text, whatever the blocks it comes in.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <QXmlStreamReader>

#include <optional>

namespace xmltags {

// Where a character stands, as the reader counts lines and columns: CR LF, LF or a CR alone end a
// line; the column is the count of characters before it on its line (add 1 for its own column).
struct Place {
    long long line = 1, column = 0;
    bool afterCr = false;

    void Advance(char16_t c);
};

class TagScanner {
public:
    explicit TagScanner(int maxAttributes) : max_(maxAttributes) {}

    // How much of the text may be handed to the reader: all of it, or the part before the
    // attribute over the bound (the tag then never ends for the reader) or before the first
    // declaration (a DOCTYPE, refused where it begins, so the reader never reads it); once either
    // was met, nothing more. Text in UTF-8 bytes may be scanned as bytes: the markup is ASCII.
    qsizetype Scan(QStringView text);
    qsizetype Scan(QByteArrayView bytes);

    // Where the tag with too many attributes begins, once one was met.
    const std::optional<Place>& OverBound() const { return over_; }
    // Where the text's first "<!" declaration (a DOCTYPE) begins, once it was met.
    const std::optional<Place>& FirstDeclaration() const { return declaration_; }

private:
    enum State { Text, Open, Tag, Value, EndTag, Bang, Comment, CData, Instruction };
    int max_;
    State state_ = Text;
    Place here_, start_;
    std::optional<Place> over_, declaration_;
    QString bang_;          // what follows "<!", until it tells a comment, CDATA or a declaration
    char16_t quote_ = 0;    // the quote of the value under way
    int mark_ = 0;          // '-', ']' or '?' just before
    int attributes_ = 0;    // '=' of the tag under way
    long long read_ = 0;    // characters scanned before the block under way
    long long startAt_ = 0; // where the construct under way begins, counted as read_

    // False when the character is the attribute over the bound or tells a declaration.
    bool Step(char16_t c, long long offset);
    template <typename View> qsizetype ScanAll(View text);
};

// The stream reader turns a surrogate standing alone into "?", and the decoders let through, or
// turn into other characters, what lies outside Unicode: a text is read only as far as it keeps
// to Unicode, on the very characters its bounds were counted on. -1 when the whole text does.
// The first code unit that is half of a surrogate pair standing alone.
qsizetype FirstLoneSurrogate(QStringView text);
// The first byte of an ill-formed UTF-8 sequence: an overlong form, a surrogate, a code past
// U+10FFFF, a byte out of place or a sequence cut short.
qsizetype FirstIllFormedUtf8(QByteArrayView bytes);
// The first byte of a UTF-32 code unit past U+10FFFF or in the surrogates.
qsizetype FirstOutsideUtf32(QByteArrayView bytes, bool bigEndian);
// Why such a text is refused, in French.
QString OutsideUnicode();

// A text of bytes from outside as the stream reader takes it: decoded as the reader decodes it
// (from its byte order mark or first characters, then in the encoding its declaration names), its
// tags scanned on those characters, and cut at the first fault the scan meets (the attribute over
// the bound, a declaration), in time linear in the text whatever its encoding. A text in UTF-8 is
// scanned on its bytes and handed as it is; any other is handed decoded, the reader then keeping
// to the characters scanned.
class Source {
public:
    Source(const QByteArray& data, int maxAttributes);

    // The text up to its fault, to the reader.
    void HandTo(QXmlStreamReader& reader) const;
    // Why the text stops short, in French ("élément de plus de 32 attributs", "déclaration de type
    // de document", "encodage « X » non pris en charge"); empty when it is handed whole.
    const QString& Fault() const { return fault_; }
    // Where the fault begins.
    const Place& Where() const { return where_; }
    // The text itself is not to be read, before any parse: its encoding is one the reader lacks,
    // or it holds what lies outside Unicode (a surrogate standing alone, a UTF-32 unit past
    // U+10FFFF, an ill-formed UTF-8 sequence, bytes its encoding cannot read).
    bool Unreadable() const { return unreadable_; }

private:
    QByteArray bytes_; // handed as they are: the text is UTF-8
    QString text_;     // handed decoded
    bool decoded_ = false;
    bool unreadable_ = false;
    QString fault_;
    Place where_;
};

} // namespace xmltags
