#include "app/breeders/liste.h"

#include "core/app/etat.h"
#include "core/app/impression.h"
#include "core/app/saisie.h"
#include "core/common/chaines.h"
#include "platform/jettext/jettext.h"
#include "platform/print/printer.h"

#include <QDate>
#include <QLocale>
#include <cmath>

namespace VolyraBreeders {

namespace {

// The rule under the header and between two initials.
void regle(print::Printer& p, double m) {
    p.Line(m + 10, p.CurrentY(), p.ScaleWidth(), p.CurrentY());
}

// A cell at (x, y) ending a little before `fin`, the next column's start (the printable edge for
// the last one): a longer text is brought down to fit.
void ecrit(print::Printer& p, double x, double y, const QString& t, double fin) {
    p.SetCurrentY(y);
    ModVOLYRA::ImprimeCellule(p, t, x, fin - 60 - x, p.FontSize());
}

// A line of the page head from x to the printable edge.
void ligneEntete(print::Printer& p, double x, const QString& t) {
    ModVOLYRA::ImprimeCellule(p, t, x, p.ScaleWidth() - x, p.FontSize());
    p.Print();
}

void entete(print::Printer& p, double m, double c, const OptionsListe& o, double e) {
    p.SetFontName(ModVOLYRA::NomPolice.isEmpty() ? QStringLiteral("Arial") : ModVOLYRA::NomPolice);
    p.Print();
    p.SetFontSize(18);
    ligneEntete(p, m + 568, ModVOLYRA::NomAssociation);
    p.SetFontSize(14);
    ligneEntete(p, m + 1988,
                ModChaines::Chaine(601) + QLocale().toString(QDate::currentDate(), QLocale::ShortFormat));
    p.Print();
    p.SetFontSize(12);
    regle(p, m);
    p.SetCurrentY(p.CurrentY() + 60);
    const double y = p.CurrentY();
    if (ModVOLYRA::GestionNEleveur) ecrit(p, m + 60, y, QStringLiteral("N°"), c);
    ecrit(p, c + 60, y, ModChaines::Chaine(602), c + 2494);
    double x = c + 2551;
    const bool coches[] = {o.Bureau, o.Portable, o.Fax};
    // Each phone caption within its column, up to the next one's.
    QString t = ModChaines::Chaine(603);
    for (int i = 0; i < 3; ++i)
        if (coches[i]) {
            ecrit(p, x, y, t, x + 1134 - 57);
            x += 1134;
            t = ModChaines::Chaine(604 + i);
        }
    ecrit(p, x, y, t, x + 1133.6 + e - 57);
    ecrit(p, x + 1133.6 + e, y, ModChaines::Chaine(607), p.ScaleWidth() + 60);
    p.Print();
    regle(p, m);
    p.SetFontSize(8);
    p.Print();
}

} // namespace

long MillimetresEnTwips(const QString& texte) {
    if (!ModVOLYRA::EstNumerique(texte)) return 0;
    QString t = texte.trimmed();
    t.remove(QLatin1Char(' '));
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    return static_cast<long>(std::nearbyint(t.toDouble() * print::TwipsParMillimetre));
}

bool TelephoneImprime(const QString& valeur) {
    if (valeur.isNull() || valeur.isEmpty()) return false;
    if (!ModVOLYRA::EstNumerique(valeur)) return true;
    QString t = valeur.trimmed();
    t.remove(QLatin1Char(' '));
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    return t.toDouble() > 0;
}

void ImprimeListe(const std::vector<LigneEleveur>& lignes, const OptionsListe& o,
                  const std::function<bool()>& continuer) {
    const ModVOLYRA::TravailImpression travail;
    print::Printer& p = print::printer();
    p.SetFontSize(8);
    const double m = MillimetresEnTwips(o.Marge);
    const double e = MillimetresEnTwips(o.Espace);
    const double c = ModVOLYRA::GestionNEleveur ? m + 950 : m;
    bool nouvellePage = true;
    bool premier = true;
    QString initiale;
    for (const LigneEleveur& l : lignes) {
        // A club without breeders gives an empty row under the club sort: nothing to print.
        if (l.Nom.isNull()) continue;
        if (premier) initiale = l.Nom.left(1);
        premier = false;
        if (p.CurrentY() > p.Height() - 2500) {
            p.NewPage();
            nouvellePage = true;
        }
        if (nouvellePage) {
            nouvellePage = false;
            entete(p, m, c, o, e);
        }
        if (jet::CompareText(l.Nom.left(1), initiale) != 0) {
            regle(p, m);
            initiale = l.Nom.left(1);
            p.Print();
        }
        p.SetFontSize(8);
        const double y = p.CurrentY();
        if (ModVOLYRA::GestionNEleveur) ecrit(p, m + 57, y, l.NEleveur, c);
        ecrit(p, c + 57, y, l.Pol + QLatin1Char(' ') + l.Nom, c + 1983.8);
        if (TelephoneImprime(l.Ind))
            ecrit(p, c + 1983.8, y, ModVOLYRA::FormatTelephone(l.Ind, QStringLiteral("## ##")), c + 2494);
        // Each number within its column: the next one starts 1134 twips on, the address after the
        // last one and the chosen space.
        double x = c + 2494;
        const QString* numeros[] = {&l.Tel, &l.Bureau, &l.Portable, &l.Fax};
        const bool imprimes[] = {true, o.Bureau, o.Portable, o.Fax};
        const double dernier = [&] {
            double d = x;
            for (int i = 1; i < 4; ++i)
                if (imprimes[i]) d += 1134;
            return d;
        }();
        for (int i = 0; i < 4; ++i) {
            if (!imprimes[i]) continue;
            if (i > 0) x += 1134;
            const double fin = x == dernier ? x + 1133.6 + e : x + 1134;
            if (TelephoneImprime(*numeros[i]))
                ecrit(p, x, y, ModVOLYRA::FormatTelephone(*numeros[i], ModVOLYRA::MasqueTel), fin);
        }
        QString adresse;
        for (const QString* part : {&l.Adr1, &l.Adr2, &l.CdP, &l.Ville})
            if (!part->isEmpty()) adresse += *part + QLatin1Char(' ');
        if (!l.Pays.isEmpty()) adresse += l.Pays;
        ecrit(p, x + 1133.6 + e, y, adresse, p.ScaleWidth() + 60);
        p.Print();
        if (continuer && !continuer()) break;
    }
    p.EndDoc();
}

} // namespace VolyraBreeders
