#include "platform/xml/tags.h"

namespace xmltags {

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

qsizetype TagScanner::Scan(QStringView text) {
    for (qsizetype i = 0; i < text.size(); ++i)
        if (!Step(text[i].unicode())) return i;
    return text.size();
}

qsizetype TagScanner::Scan(QByteArrayView bytes) {
    for (qsizetype i = 0; i < bytes.size(); ++i)
        if (!Step(static_cast<unsigned char>(bytes[i]))) return i;
    return bytes.size();
}

bool TagScanner::Step(char16_t c) {
    const Place at = here_;
    here_.Advance(c);
    switch (state_) {
    case Text:
        if (c == u'<') {
            state_ = Open;
            start_ = at;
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
            state_ = Declaration;
            if (!declaration_) declaration_ = start_;
            brackets_ = 0;
            quote_ = 0;
            Declare(c);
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
    case Declaration:
        Declare(c);
        break;
    }
    return true;
}

void TagScanner::Declare(char16_t c) {
    if (quote_ != 0) {
        if (c == quote_) quote_ = 0;
    } else if (c == u'"' || c == u'\'') {
        quote_ = c;
    } else if (c == u'[') {
        ++brackets_;
    } else if (c == u']') {
        --brackets_;
    } else if (c == u'>' && brackets_ <= 0) {
        state_ = Text;
    }
}

} // namespace xmltags
