#include "app/races/liste.h"

#include "core/app/etat.h"
#include "core/app/impression.h"
#include "core/common/chaines.h"
#include "platform/print/printer.h"

#include <QDate>
#include <QLocale>

namespace VolyraRaces {

namespace {
constexpr double DecalageColonne = 5680;

// At character column n of the current font (columns from 1), up to the printable edge; the line
// ends.
void ligne(print::Printer& p, int n, const QString& t) {
    const double x = (n - 1) * p.TextWidth(QStringLiteral("x"));
    ModVOLYRA::ImprimeCellule(p, t, x, p.ScaleWidth() - x, p.FontSize());
    p.Print();
}

// A cell of the list from x to a little before `fin` (the next cell), brought down to fit.
void cellule(print::Printer& p, double x, double fin, const QString& t) {
    ModVOLYRA::ImprimeCellule(p, t, x, fin - 60 - x, p.FontSize());
}

// The start of the code, the name and the end of a half page: the right half ends at the
// printable edge.
struct Bords {
    double code, nom, fin;
};
Bords bords(const print::Printer& p, double decalage) {
    return {decalage + 100, decalage + 950, decalage == 0 ? DecalageColonne + 100 : p.ScaleWidth() + 60};
}

double entete(print::Printer& p) {
    p.SetFontName(ModVOLYRA::NomPolice);
    p.Print();
    p.SetFontSize(18);
    ligne(p, 5, ModVOLYRA::NomAssociation);
    p.SetFontSize(14);
    ligne(p, 20, ModChaines::Chaine(202) + QLocale().toString(QDate::currentDate(), QLocale::ShortFormat));
    p.Print();
    p.SetFontSize(10);
    for (const double decalage : {0.0, DecalageColonne}) {
        const Bords b = bords(p, decalage);
        cellule(p, b.code, b.nom, ModChaines::Chaine(203));
        cellule(p, b.nom, b.fin, ModChaines::Chaine(204));
    }
    p.Print();
    return p.CurrentY();
}
} // namespace

void ImprimeListe(const std::vector<Race>& races, const std::function<bool(int)>& apres) {
    const ModVOLYRA::TravailImpression travail;
    print::Printer& p = print::printer();
    p.SetFontSize(8);
    bool teteDue = true;
    double y0 = 0;
    double decalage = 0;
    int i = 0;
    for (const Race& r : races) {
        ++i;
        if (p.CurrentY() > p.Height() - 2500) {
            if (decalage == 0) {
                decalage = DecalageColonne;
                p.SetCurrentY(y0);
            } else {
                decalage = 0;
                p.NewPage();
                teteDue = true;
            }
        }
        if (teteDue) {
            y0 = entete(p);
            teteDue = false;
        }
        const Bords b = bords(p, decalage);
        cellule(p, b.code, b.nom, r.CodeAni);
        cellule(p, b.nom, b.fin, r.Nom);
        p.Print();
        if (!r.Nom2.isEmpty()) {
            p.SetFontUnderline(true);
            cellule(p, b.nom, b.fin, r.Nom2);
            p.Print();
            p.SetFontUnderline(false);
        }
        if (apres && !apres(i)) break;
    }
    p.EndDoc();
}

} // namespace VolyraRaces
