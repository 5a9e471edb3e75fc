#include "platform/ui/largeurs.h"

#include "platform/ui/forme.h"
#include "platform/ui/grilleflex.h"

#include <QHeaderView>
#include <QStyle>

#include <algorithm>

namespace ui {

int LargeurTextes(const GrilleFlex* g, int c) {
    const QHeaderView* h = g->horizontalHeader();
    // The margins the styles leave around a heading and around a cell's text, and a few pixels
    // that a screen drawing a text a little wider may take.
    const int margeEntete = 2 * h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h) + 4;
    const int margeCellule = 2 * (g->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, g) + 1) + 4;
    int pixels = 0;
    if (g->FixedRows() > 0)
        for (const QString& ligne : g->TextMatrix(0, c).split(QLatin1Char('\n')))
            pixels = std::max(pixels, h->fontMetrics().horizontalAdvance(ligne.trimmed()) + margeEntete);
    for (int r = g->FixedRows(); r < g->Rows(); ++r)
        for (const QString& ligne : g->TextMatrix(r, c).split(QLatin1Char('\n')))
            pixels = std::max(pixels, g->fontMetrics().horizontalAdvance(ligne) + margeCellule);
    return Twips(pixels);
}

void ElargitAuxTextes(GrilleFlex* g, int c, int twips) {
    g->SetColWidth(c, std::max(twips, LargeurTextes(g, c)));
}

} // namespace ui
