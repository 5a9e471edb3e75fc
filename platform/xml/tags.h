#pragma once
// What QXmlStreamReader lacks for files from outside: the attributes of each start tag counted
// before the reader sees the tag (it checks each attribute against all those before it, so one
// tag of a hundred thousand attributes takes minutes), and where constructs begin (the reader
// stands at their end). One pass over the text, whatever the blocks it comes in.
#include <QByteArrayView>
#include <QString>
#include <QStringView>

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
    // attribute over the bound (the tag then never ends for the reader). Text in UTF-8 bytes may
    // be scanned as bytes: the markup is ASCII.
    qsizetype Scan(QStringView text);
    qsizetype Scan(QByteArrayView bytes);

    // Where the tag with too many attributes begins, once one was met.
    const std::optional<Place>& OverBound() const { return over_; }
    // Where the text's first "<!" declaration (a DOCTYPE) begins.
    const std::optional<Place>& FirstDeclaration() const { return declaration_; }

private:
    enum State { Text, Open, Tag, Value, EndTag, Bang, Comment, CData, Instruction, Declaration };
    int max_;
    State state_ = Text;
    Place here_, start_;
    std::optional<Place> over_, declaration_;
    QString bang_;       // what follows "<!", until it tells a comment, CDATA or a declaration
    char16_t quote_ = 0; // the quote of the value under way
    int mark_ = 0;       // '-', ']' or '?' just before
    int brackets_ = 0;   // '[' open in a declaration (the internal subset of a DOCTYPE)
    int attributes_ = 0; // '=' of the tag under way

    // False when the character is the attribute over the bound.
    bool Step(char16_t c);
    void Declare(char16_t c);
};

} // namespace xmltags
