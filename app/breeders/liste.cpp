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

void ecrit(print::Printer& p, double x, double y, const QString& t) {
    p.SetCurrentX(x);
    p.SetCurrentY(y);
    p.Print(t, false);
}

void entete(print::Printer& p, double m, double c, const OptionsListe& o, double e) {
    p.SetFontName(ModVOLYRA::NomPolice.isEmpty() ? QStringLiteral("Arial") : ModVOLYRA::NomPolice);
    p.Print();
    p.SetFontSize(18);
    p.SetCurrentX(m + 568);
    p.Print(ModVOLYRA::NomAssociation);
    p.SetFontSize(14);
    p.SetCurrentX(m + 1988);
    p.Print(ModChaines::Chaine(601) + QLocale().toString(QDate::currentDate(), QLocale::ShortFormat));
    p.Print();
    p.SetFontSize(12);
    regle(p, m);
    p.SetCurrentY(p.CurrentY() + 60);
    const double y = p.CurrentY();
    if (ModVOLYRA::GestionNEleveur) ecrit(p, m + 60, y, QStringLiteral("N°"));
    ecrit(p, c + 60, y, ModChaines::Chaine(602));
    double x = c + 2551;
    ecrit(p, x, y, ModChaines::Chaine(603));
    const bool coches[] = {o.Bureau, o.Portable, o.Fax};
    for (int i = 0; i < 3; ++i)
        if (coches[i]) {
            x += 1134;
            ecrit(p, x, y, ModChaines::Chaine(604 + i));
        }
    ecrit(p, x + 1133.6 + e, y, ModChaines::Chaine(607));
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
    const bool coches[] = {o.Bureau, o.Portable, o.Fax};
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
        if (ModVOLYRA::GestionNEleveur) ecrit(p, m + 57, y, l.NEleveur);
        ecrit(p, c + 57, y, l.Pol + QLatin1Char(' ') + l.Nom);
        if (TelephoneImprime(l.Ind))
            ecrit(p, c + 1983.8, y, ModVOLYRA::FormatTelephone(l.Ind, QStringLiteral("## ##")));
        double x = c + 2494;
        if (TelephoneImprime(l.Tel)) ecrit(p, x, y, ModVOLYRA::FormatTelephone(l.Tel, ModVOLYRA::MasqueTel));
        const QString* autres[] = {&l.Bureau, &l.Portable, &l.Fax};
        for (int i = 0; i < 3; ++i)
            if (coches[i]) {
                x += 1134;
                if (TelephoneImprime(*autres[i]))
                    ecrit(p, x, y, ModVOLYRA::FormatTelephone(*autres[i], ModVOLYRA::MasqueTel));
            }
        QString adresse;
        for (const QString* part : {&l.Adr1, &l.Adr2, &l.CdP, &l.Ville})
            if (!part->isEmpty()) adresse += *part + QLatin1Char(' ');
        if (!l.Pays.isEmpty()) adresse += l.Pays;
        ecrit(p, x + 1133.6 + e, y, adresse);
        p.Print();
        if (continuer && !continuer()) break;
    }
    p.EndDoc();
}

} // namespace VolyraBreeders
