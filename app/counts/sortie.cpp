#include "app/counts/sortie.h"

#include <QLocale>

namespace VolyraCounts {

namespace {

// Print column n: n - 1 average character widths from the left edge.
double colonne(const print::Printer& p, int n) {
    return (n - 1) * p.TextWidth(QStringLiteral("x"));
}

// The cells of one line, each at the left edge of its column from the left margin.
void ligne(print::Printer& p, const Tableau& t, const QStringList& cellules, double gauche) {
    double x = gauche;
    for (int c = 0; c < cellules.size(); ++c) {
        p.SetCurrentX(x);
        p.Print(cellules[c], false);
        if (static_cast<size_t>(c) < t.largeurs.size()) x += t.largeurs[static_cast<size_t>(c)];
    }
}

double droite(const Tableau& t, double gauche) {
    double x = gauche;
    for (int l : t.largeurs) x += l;
    return x;
}

} // namespace

void ImprimeTableau(print::Printer& p, const Tableau& t, const EnTete& e) {
    const double gauche = e.margeGauche * print::TwipsParMillimetre;
    p.SetFontName(e.police);
    bool nouvellePage = true;
    for (const QStringList& cellules : t.lignes) {
        if (p.CurrentY() > p.Height() - 2000) {
            p.NewPage();
            nouvellePage = true;
        }
        if (nouvellePage) {
            nouvellePage = false;
            p.SetFontName(e.police);
            p.Print();
            p.SetFontSize(18);
            p.SetCurrentX(colonne(p, 5));
            p.Print(e.association);
            p.SetFontSize(14);
            p.Print();
            p.SetCurrentX(colonne(p, 20));
            p.Print(e.titre + QStringLiteral(" le : ") + QLocale().toString(e.jour, QLocale::ShortFormat));
            p.Print();
            p.SetFontSize(10);
            ligne(p, t, t.legendes, gauche);
            p.Print();
        }
        p.SetFontSize(10);
        const double haut = p.CurrentY();
        ligne(p, t, cellules, gauche);
        p.SetForeColor(Qt::black);
        p.Line(gauche, haut, droite(t, gauche), haut);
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
