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

// At character column n of the current font (columns from 1).
void colonne(print::Printer& p, int n) {
    p.SetCurrentX((n - 1) * p.TextWidth(QStringLiteral("x")));
}

double entete(print::Printer& p) {
    p.SetFontName(ModVOLYRA::NomPolice);
    p.Print();
    p.SetFontSize(18);
    colonne(p, 5);
    p.Print(ModVOLYRA::NomAssociation);
    p.SetFontSize(14);
    colonne(p, 20);
    p.Print(ModChaines::Chaine(202) + QLocale().toString(QDate::currentDate(), QLocale::ShortFormat));
    p.Print();
    p.SetFontSize(10);
    const std::pair<double, int> tetes[] = {{100, 203}, {950, 204}, {5780, 203}, {6630, 204}};
    for (const auto& [x, item] : tetes) {
        p.SetCurrentX(x);
        p.Print(ModChaines::Chaine(item), false);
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
        p.SetCurrentX(decalage + 100);
        p.Print(r.CodeAni, false);
        p.SetCurrentX(decalage + 950);
        p.Print(r.Nom);
        if (!r.Nom2.isEmpty()) {
            p.SetCurrentX(decalage + 950);
            p.SetFontUnderline(true);
            p.Print(r.Nom2);
            p.SetFontUnderline(false);
        }
        if (apres && !apres(i)) break;
    }
    p.EndDoc();
}

} // namespace VolyraRaces
