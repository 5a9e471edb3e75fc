#pragma once
// The captions check of printouts: on a page of a recorded job, the texts that a line runs
// through or that run into another text (a heading crossed by the frame, a date past its column
// rule, two captions printed into each other or side by side with less than a blank between
// them). For the printout tests, beside the windows' check.
#include "platform/print/printer.h"
#include "platform/print/recording.h"

#include <QStringList>

#include <vector>

namespace ui::test {

// "« a » sur « b »" for two texts drawn over each other, "« a » contre « b »" for two texts of one
// line that are read as one (less than a blank of the first one's font between them), "ligne sur
// « a »" for a line through a text. A line along a text's top or bottom edge (the rule between two
// rows) touches it only.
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
        for (size_t j = i + 1; j < textes.size(); ++j) {
            if (!regarde(textes[i]) && !regarde(textes[j])) continue;
            const QRectF b = textes[j]->Place().adjusted(jeu, jeu, -jeu, -jeu);
            if (a.intersects(b)) {
                croises << nom(textes[i]) + QStringLiteral(" sur ") + nom(textes[j]);
                continue;
            }
            // Side by side on one line: the blank that a reader needs between two words.
            if (a.top() >= b.bottom() || b.top() >= a.bottom()) continue;
            const print::RecordedOp* gauche = a.left() <= b.left() ? textes[i] : textes[j];
            const print::RecordedOp* droite = gauche == textes[i] ? textes[j] : textes[i];
            // The ink of each text: its leading and trailing blanks are part of the gap.
            const auto encre = [](const print::RecordedOp* t, bool finale) {
                qsizetype n = finale ? t->text.size() : 0;
                if (finale)
                    while (n > 0 && t->text[n - 1] == QLatin1Char(' ')) --n;
                else
                    while (n < t->text.size() && t->text[n] == QLatin1Char(' ')) ++n;
                return t->from.x() + print::MeasureLine(t->font, t->text.left(n));
            };
            const double ecart = encre(droite, false) - encre(gauche, true);
            if (ecart < print::MeasureLine(gauche->font, QStringLiteral(" ")))
                croises << nom(gauche) + QStringLiteral(" contre ") + nom(droite);
        }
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
