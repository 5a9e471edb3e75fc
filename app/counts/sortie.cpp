#include "app/counts/sortie.h"

#include "core/app/impression.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

namespace VolyraCounts {

namespace {

// What a cell leaves free before the next one, in twips.
constexpr double Jeu = 60;

// Print column n: n - 1 average character widths from the left edge.
double colonne(const print::Printer& p, int n) {
    return (n - 1) * p.TextWidth(QStringLiteral("x"));
}

// The cells of one line in 10 points, each at the left edge of its column from the left margin.
void ligne(print::Printer& p, const std::vector<double>& largeurs, const QStringList& cellules,
           double gauche) {
    double x = gauche;
    for (int c = 0; c < cellules.size(); ++c) {
        const double l = static_cast<size_t>(c) < largeurs.size() ? largeurs[static_cast<size_t>(c)] : 0;
        ModVOLYRA::ImprimeCellule(p, cellules[c], x, l, 10);
        x += l;
    }
}

double droite(const std::vector<double>& largeurs, double gauche) {
    double x = gauche;
    for (double l : largeurs) x += l;
    return x;
}

// A line from x to the printable edge, brought down to fit it.
void jusquAuBord(print::Printer& p, const QString& texte, double x) {
    ModVOLYRA::ImprimeCellule(p, texte, x, p.ScaleWidth() - x, p.FontSize());
    p.Print();
}

// The association in 18 points, then in 14 the title and the day (an empty line between them in
// the plain layout), then an empty line.
void teteDePage(print::Printer& p, const EnTete& e, const QString& titre, bool ligneVide) {
    p.SetFontName(e.police);
    p.Print();
    p.SetFontSize(18);
    jusquAuBord(p, e.association, colonne(p, 5));
    p.SetFontSize(14);
    if (ligneVide) p.Print();
    jusquAuBord(p, titre + QLocale().toString(e.jour, QLocale::ShortFormat), colonne(p, 20));
    p.Print();
}

} // namespace

void ImprimeTableau(print::Printer& p, const Tableau& t, const EnTete& e) {
    const ModVOLYRA::TravailImpression travail(p);
    const double gauche = e.margeGauche * print::TwipsParMillimetre;
    p.SetFontName(e.police);
    const std::vector<double> largeurs =
        ModVOLYRA::LargeursAuPapier({t.largeurs.begin(), t.largeurs.end()}, gauche, p.ScaleWidth());
    bool nouvellePage = true;
    for (const QStringList& cellules : t.lignes) {
        if (p.CurrentY() > p.Height() - 2000) {
            p.NewPage();
            nouvellePage = true;
        }
        if (nouvellePage) {
            nouvellePage = false;
            teteDePage(p, e, e.titre + QStringLiteral(" le : "), true);
            p.SetFontSize(10);
            ligne(p, largeurs, t.legendes, gauche);
            p.Print();
        }
        p.SetFontSize(10);
        const double haut = p.CurrentY();
        ligne(p, largeurs, cellules, gauche);
        p.SetForeColor(Qt::black);
        p.Line(gauche, haut, droite(largeurs, gauche), haut);
        p.SetCurrentY(haut);
        p.Print();
    }
    p.EndDoc();
}

void ImprimeJournal(print::Printer& p, const Tableau& t, const EnTete& e, bool valeurActive) {
    const ModVOLYRA::TravailImpression travail(p);
    const double mm = print::TwipsParMillimetre;
    const double gauche = e.margeGauche * mm;
    p.SetFontSize(8);
    const double w = std::round((p.ScaleWidth() - 100 * mm) / (valeurActive ? 8 : 7));
    const double f = valeurActive ? 10 : 8;
    const bool coupe = w < 800;
    // The amount columns printed, in order, and the right edge of each.
    std::vector<int> colonnes;
    for (int c = 1; c <= 8; ++c)
        if (c != 4 || valeurActive) colonnes.push_back(c);
    const auto bord = [&](size_t k) { return gauche + 50 * mm + w * static_cast<double>(k + 1); };
    const auto legende = [&](size_t k) {
        const QString texte = t.legendes.value(colonnes[k]).trimmed();
        return coupe ? texte.left(5) : texte;
    };
    // A caption wider than its column would run into the one before it ("VentesRécompense"):
    // the captions' line gets the size in which the widest of them fits its column.
    p.SetFontName(e.police);
    double taille = f;
    // A caption with no room even at the legible size is left out (and told) as it prints.
    for (size_t k = 0; k < colonnes.size(); ++k)
        if (const double s = ModVOLYRA::TailleAuLarge(p, legende(k), w - Jeu, f); s > 0)
            taille = std::min(taille, s);
    // Every cell within its column: the name before the first amount column, each amount ending
    // at its column's right edge, the text up to the printable edge; a longer one is brought down.
    const auto cellules = [&](const QStringList& l, bool entete) {
        p.SetFontSize(f);
        ModVOLYRA::ImprimeCellule(p, entete ? QStringLiteral("Nom") : l.value(0), gauche, 50 * mm - Jeu, f);
        const double t = entete ? taille : f;
        for (size_t k = 0; k < colonnes.size(); ++k) {
            const QString texte = entete ? legende(k) : l.value(colonnes[k]).trimmed();
            ModVOLYRA::ImprimeCelluleADroite(p, texte, bord(k), w - Jeu, t);
        }
        p.SetFontSize(entete ? taille : f - 2);
        // A blank's width and more after the last amount: "Soldes" and "Texte" read apart.
        const double x = bord(colonnes.size() - 1) + 120;
        ModVOLYRA::ImprimeCellule(p, l.value(9), x, p.ScaleWidth() - x, p.FontSize());
    };
    bool nouvellePage = true;
    for (const QStringList& l : t.lignes) {
        if (p.CurrentY() > p.Height() - 35 * mm) {
            p.NewPage();
            nouvellePage = true;
        }
        if (nouvellePage) {
            nouvellePage = false;
            teteDePage(p, e, QStringLiteral("Journal le : "), false);
            cellules(t.legendes, true);
            p.SetFontSize(f); // the captions' line is a line of the rows' size
            p.Print();
        }
        const double haut = p.CurrentY();
        cellules(l, false);
        p.SetFontSize(10);
        p.SetForeColor(Qt::black);
        p.Line(gauche, haut, p.Width() - gauche, haut);
        p.SetCurrentY(haut);
        p.Print();
    }
    p.EndDoc();
}

QString TexteCopie(const std::vector<QStringList>& lignes) {
    QString out;
    for (const QStringList& l : lignes) {
        for (const QString& c : l) out += c + QLatin1Char('\t');
        out += QStringLiteral("\r\n");
    }
    return out;
}

} // namespace VolyraCounts
