#pragma once
// The captions check of printouts: on a page of a recorded job, the texts that a line runs
// through or that run into another text (a heading crossed by the frame, a date past its column
// rule, two captions printed into each other). For the printout tests, beside the windows' check.
#include "platform/print/recording.h"

#include <QStringList>

#include <vector>

namespace ui::test {

// "« a » sur « b »" for two texts drawn over each other, "ligne sur « a »" for a line through a
// text. A line along a text's top or bottom edge (the rule between two rows) touches it only.
// With `seuls` (the headings of a table), only those texts are looked at, against everything.
inline QStringList TextesCroises(const print::RecordedJob& job, int page, const QStringList& seuls = {}) {
    constexpr double jeu = 10; // twips: the rounding of positions, never a visible overlap
    std::vector<const print::RecordedOp*> textes, lignes;
    for (const print::RecordedOp& op : job.ops) {
        if (op.page != page) continue;
        if (op.kind == print::RecordedOp::Text && !op.text.trimmed().isEmpty())
            textes.push_back(&op);
        else if (op.kind == print::RecordedOp::Line)
            lignes.push_back(&op);
    }
    const auto nom = [](const print::RecordedOp* t) {
        return QStringLiteral("« ") + t->text + QStringLiteral(" »");
    };
    QStringList croises;
    const auto regarde = [&](const print::RecordedOp* t) {
        return seuls.isEmpty() || seuls.contains(t->text);
    };
    for (size_t i = 0; i < textes.size(); ++i) {
        const QRectF a = textes[i]->Place().adjusted(jeu, jeu, -jeu, -jeu);
        for (size_t j = i + 1; j < textes.size(); ++j)
            if ((regarde(textes[i]) || regarde(textes[j])) &&
                a.intersects(textes[j]->Place().adjusted(jeu, jeu, -jeu, -jeu)))
                croises << nom(textes[i]) + QStringLiteral(" sur ") + nom(textes[j]);
        if (!regarde(textes[i])) continue;
        for (const print::RecordedOp* l : lignes) {
            const QRectF b = l->Place();
            // A rule has no width of its own here: it crosses the text when its span enters it.
            const bool traverse = b.left() <= a.right() && b.right() >= a.left() && b.top() <= a.bottom() &&
                                  b.bottom() >= a.top();
            if (traverse) croises << QStringLiteral("ligne sur ") + nom(textes[i]);
        }
    }
    return croises;
}

} // namespace ui::test
