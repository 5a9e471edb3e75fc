#pragma once
// The words of a PDF file and their boxes as poppler reads them (`pdftotext -bbox`), in points
// from the top-left corner of the sheet, and the entries of `pdfinfo`. Tests skip themselves
// where poppler-utils is missing (PdfToolsAvailable).
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QSizeF>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <vector>

namespace pdfwords {

struct Word {
    QString text;
    QRectF box;   // points
    int page = 0; // from 1
};

inline bool PdfToolsAvailable() {
    return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty();
}

inline QString Run(const QString& tool, const QStringList& arguments) {
    QProcess p;
    p.start(QStandardPaths::findExecutable(tool), arguments);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

inline std::vector<Word> Words(const QString& path) {
    const QString html =
        Run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    static const QRegularExpression tag(
        QStringLiteral("<page |<word xMin=\"(-?[0-9.]+)\" yMin=\"(-?[0-9.]+)\" xMax=\"(-?[0-9.]+)\" "
                       "yMax=\"(-?[0-9.]+)\">([^<]*)</word>"));
    std::vector<Word> words;
    int page = 0;
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(0) == QLatin1String("<page ")) {
            ++page;
            continue;
        }
        Word w;
        w.box = QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                       QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()));
        w.text = m.captured(5)
                     .replace(QStringLiteral("&lt;"), QStringLiteral("<"))
                     .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
                     .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
                     .replace(QStringLiteral("&apos;"), QStringLiteral("'"))
                     .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        w.page = page;
        words.push_back(w);
    }
    return words;
}

// Not on a temporary: the word found would point into freed memory.
const Word* Find(std::vector<Word>&& words, const QString& text) = delete;
// The first word of that text; null when there is none.
inline const Word* Find(const std::vector<Word>& words, const QString& text) {
    for (const Word& w : words)
        if (w.text == text) return &w;
    return nullptr;
}

// One entry of pdfinfo ("Title", "Pages"), trimmed; empty when it is missing.
inline QString Info(const QString& path, const QString& key) {
    for (const QString& line : Run(QStringLiteral("pdfinfo"), {path}).split(QLatin1Char('\n')))
        if (line.startsWith(key + QLatin1Char(':'))) return line.mid(key.size() + 1).trimmed();
    return {};
}

// Each pair of words on one page whose boxes cross, as "a / b (page n)", the rounding of a box
// (`jeu` points on each side) left out; and each word that leaves its page, as "a (page n)".
// A page's size is in points, as pdfinfo gives it for the first page.
inline QStringList Overlapping(const std::vector<Word>& words, double jeu = 0.15) {
    QStringList pairs;
    for (size_t i = 0; i < words.size(); ++i) {
        const QRectF a = words[i].box.adjusted(jeu, jeu, -jeu, -jeu);
        for (size_t j = i + 1; j < words.size(); ++j)
            if (words[j].page == words[i].page && a.intersects(words[j].box.adjusted(jeu, jeu, -jeu, -jeu)))
                pairs << QStringLiteral("%1 / %2 (page %3)")
                             .arg(words[i].text, words[j].text)
                             .arg(words[i].page);
    }
    return pairs;
}

// Each pair of words side by side on one line of a page closer than a blank: the gap between
// them under `blanc` times the smaller one's height (a blank is a quarter of a word's height in
// the fonts of the layouts, a fifth when kerned before a capital, so one blank passes), as
// "a / b (page n)": two cells that touch, which read as one word. The groups of a number's
// digits ("99 999,99", a narrow blank between them) are one value. Words that cross are
// Overlapping's.
inline QStringList TooClose(const std::vector<Word>& words, double blanc = 0.15) {
    static const QRegularExpression chiffres(QStringLiteral("^[0-9]+$")),
        groupe(QStringLiteral("^[0-9]{3}([.,][0-9]+)?( ?[^0-9 ]+)?$"));
    QStringList pairs;
    for (size_t i = 0; i < words.size(); ++i)
        for (size_t j = 0; j < words.size(); ++j) {
            const Word &a = words[i], &b = words[j];
            if (i == j || a.page != b.page) continue;
            if (chiffres.match(a.text).hasMatch() && groupe.match(b.text).hasMatch()) continue;
            const double h = std::min(a.box.height(), b.box.height());
            const double commun =
                std::min(a.box.bottom(), b.box.bottom()) - std::max(a.box.top(), b.box.top());
            const double ecart = b.box.left() - a.box.right();
            if (commun > h / 2 && ecart >= -0.15 && ecart < blanc * h)
                pairs << QStringLiteral("%1 / %2 (page %3)").arg(a.text, b.text).arg(a.page);
        }
    return pairs;
}

// Each word printed smaller than `points` (its box is about 1.1 times its size high in the fonts
// of the layouts), as "a (page n, 3.2 pt)".
inline QStringList Smaller(const std::vector<Word>& words, double points) {
    QStringList small;
    for (const Word& w : words)
        if (w.box.height() / 1.1 < points - 0.01)
            small << QStringLiteral("%1 (page %2, %3 pt)")
                         .arg(w.text)
                         .arg(w.page)
                         .arg(w.box.height() / 1.1, 0, 'f', 1);
    return small;
}

// Each word that begins as one of `entiers` (its first three characters) without being one of
// them: a number or an identifier cut, which reads as another one.
inline QStringList Cut(const std::vector<Word>& words, const QStringList& entiers) {
    QStringList cut;
    for (const Word& w : words)
        for (const QString& e : entiers)
            if (w.text.startsWith(e.left(3)) && !entiers.contains(w.text)) {
                cut << QStringLiteral("%1 (page %2)").arg(w.text).arg(w.page);
                break;
            }
    return cut;
}

// The first page's size in points ("Page size: 595.276 x 841.89 pts"); empty when unknown.
inline QSizeF PageSize(const QString& path) {
    static const QRegularExpression size(QStringLiteral("([0-9.]+) x ([0-9.]+)"));
    const QRegularExpressionMatch m = size.match(Info(path, QStringLiteral("Page size")));
    if (!m.hasMatch()) return {};
    return {m.captured(1).toDouble(), m.captured(2).toDouble()};
}

inline QStringList OffThePage(const std::vector<Word>& words, const QSizeF& page) {
    QStringList off;
    const QRectF sheet(QPointF(0, 0), page);
    for (const Word& w : words)
        if (!sheet.adjusted(-0.1, -0.1, 0.1, 0.1).contains(w.box))
            off << QStringLiteral("%1 (page %2)").arg(w.text).arg(w.page);
    return off;
}

} // namespace pdfwords
