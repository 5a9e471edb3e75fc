/*
 * Joins the cells of a grid's selected rectangle into one text, row by row.
 */
#include "app/awards/selection.h"

#include "platform/ui/grilleflex.h"

#include <QStringList>

namespace VolyraAwards {

QString TexteSelection(const ui::GrilleFlex* g) {
    // Either corner may hold the larger index, so they are ordered first; both ends are included.
    const int r1 = std::min(g->Row(), g->RowSel()), r2 = std::max(g->Row(), g->RowSel());
    const int c1 = std::min(g->Col(), g->ColSel()), c2 = std::max(g->Col(), g->ColSel());
    QStringList lignes;
    for (int r = r1; r <= r2; ++r) {
        QStringList l;
        for (int c = c1; c <= c2; ++c) l << g->TextMatrix(r, c);
        lignes << l.join(QLatin1Char('\t'));
    }
    return lignes.join(QLatin1Char('\r'));
}

} // namespace VolyraAwards
