#pragma once
// The Qt font of a printer font, shared by the measures and the painting devices so that both
// see the same font.
#include "platform/print/printer.h"

#include <QFont>

namespace print::detail {

// Arial, Times New Roman and the other names of the layouts resolve to the metric-compatible
// Liberation families.
QFont QtFont(const PrintFont& font);

// Throws Error 482 when no graphical application exists (fonts cannot be read without one).
void RequireGuiApplication();

// The characters of cage and ring numbers (digits, capitals, blanks and - . /), whose glyphs and
// advances depend on no neighbour but the next one: texts made only of them are put together from
// their characters' pairs, to be measured and to be drawn. Each is numbered from 0 to
// Composables - 1; any other character is -1.
inline constexpr int Composables = 40;
inline int Composable(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') return u - u'0';
    if (u >= u'A' && u <= u'Z') return 10 + (u - u'A');
    switch (u) {
    case u' ':
        return 36;
    case u'-':
        return 37;
    case u'.':
        return 38;
    case u'/':
        return 39;
    default:
        return -1;
    }
}

} // namespace print::detail
