/*
 * Letters made of a table of rows under a header are measured, split into pages and drawn on the
 * shared printer. DisposeLettre comes first: it measures the texts, spreads the rows over pages
 * and returns nothing when the page is too small. DessineLettre then takes that same content, form
 * and layout and draws page by page: header, column headings, rows, then the frame around them.
 * The caller's finDerniere runs under the last frame, before the closing memo and text.
 * DessineTotaux draws a boxed table of totals at the current height, and all drawing shares the
 * printer's font and cursor.
 */
#include "app/letters/dessin_lettre.h"

#include "core/app/fenetre.h"
#include "core/app/impression.h"
#include "core/common/chaines.h"
#include "core/common/gestionerr.h"
#include "platform/print/printer.h"

#include <QDate>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <numeric>

namespace VolyraLetters {

namespace {

// nearbyint follows the current rounding mode, by default ties to even: 2.5 gives 2 and 3.5 gives
// 4, where std::round would give 3 and 4.
double nearest(double x) {
    return std::nearbyint(x); // halves to even
}

// Ten significant digits at most, without trailing zeros. It serves the log lines only, never the
// printed letter.
QString nombre(double v) {
    return QString::number(v, 'g', 10);
}

using ModVOLYRA::Alignement;
using ModVOLYRA::ImprimeAjustee;
using ModVOLYRA::RegleCellule;

// The smallest sizes a cell is printed at to stay within its column: a text still read at arm's
// length (a race name, drawn smaller by its own rule, a little below), then cut; a number or an
// identifier rather small than gone or cut into another one.
constexpr double TailleTexte = 6;
constexpr double TailleRace = 4;
constexpr double TailleNombre = 2;
const RegleCellule Texte{Alignement::Gauche, TailleTexte, false};
const RegleCellule Nombre{Alignement::Gauche, TailleNombre, true};
const RegleCellule Montant{Alignement::Droite, TailleNombre, true};

// Each line of a text (cut at CR LF) at `gauche` and within `droite`, one under the other.
void lignes(print::Printer& p, const QString& texte, double gauche, double droite) {
    // Splitting an empty text would still yield one empty line and move the cursor down, so an
    // empty text leaves before that.
    if (texte.isEmpty()) return;
    for (const QString& l : texte.split(QStringLiteral("\r\n"))) {
        ImprimeAjustee(p, l, gauche, droite, Texte);
        p.Print();
    }
}

// The measuring in DisposeLettre and the drawing at the top or the bottom share this test, so that
// height is reserved for the memo exactly when it is to be printed.
bool aMemo(const ContenuLettre& c) {
    return c.positionMemo != PositionMemo::Non && !c.memo.isNull() && !c.memo.toString().isEmpty();
}

// Counts printed lines, not rows: rows of 1, 2 and 1 lines give 4. DisposeLettre paginates on this
// total.
int totalLignes(const ContenuLettre& c) {
    return std::accumulate(c.rangs.begin(), c.rangs.end(), 0,
                           [](int s, const RangLettre& r) { return s + r.lignes; });
}

// One letter being drawn: its columns' edges, its page state.
class Dessin {
public:
    // The content, form and layout are held by reference and must outlive the drawing.
    Dessin(const ContenuLettre& c, const FormeLettre& f, const Disposition& d)
        : c_(c), f_(f), d_(d), p_(print::printer()) {
        marge_ = nearest(c.margeGauche * PixelMM);
        x0_ = marge_ + 5;
        // The same accumulation, rounded at every step, gives the head, the rows, the rules and
        // the frame, so that they agree to the twip.
        double x = x0_;
        // A column that is not printed keeps its entry with equal left and right edges, so the
        // edge lists stay indexed like c.colonnes. With columns of 20 mm, 30 mm hidden and 10 mm,
        // the third starts where the first ends.
        for (const ColonneTableau& col : c.colonnes) {
            gauches_.push_back(x);
            if (col.imprime) x = nearest(col.mm * PixelMM + x);
            droites_.push_back(x);
        }
        xFin_ = x;
    }

    void dessine(const std::function<void()>& finDerniere) {
        p_.SetDocumentName(c_.titre);
        p_.SetFontName(c_.police);
        p_.SetFontSize(12);
        p_.SetFontBold(false);
        const int nbrPages = static_cast<int>(d_.rangsParPage.size());
        // rang runs on across the pages while n restarts on each. The counts in rangsParPage must
        // therefore not add up to more than the rows of this same content.
        size_t rang = 0;
        for (int page = 0; page < nbrPages; ++page) {
            entete(page == 0, nbrPages);
            teteTableau();
            // Reset on each page, so the first row under the headings gets no separating rule
            // above it.
            bool ligneImprimee = false;
            for (int n = 0; n < d_.rangsParPage[static_cast<size_t>(page)]; ++n, ++rang) {
                const RangLettre& r = c_.rangs[rang];
                if (r.bague)
                    ligneBague(r);
                else
                    rangCage(r, ligneImprimee);
                // These blank lines follow the row even when ligneBague printed nothing.
                for (int b = 0; b < r.blancs; ++b) p_.Print();
                ligneImprimee = true;
            }
            finPage(page == nbrPages - 1, finDerniere);
        }
    }

private:
    void memo(const QString& texte) { PrtMemo::PrintMemo(texte, std::lround(marge_ + 60)); }

    void entete(bool premiere, int nbrPages) {
        p_.Print(QStringLiteral(" ")); // opens the page
        p_.SetCurrentY(0);
        p_.SetFontName(c_.police);
        p_.Print();
        p_.SetFontSize(18);
        // The name ends before the page label, which stands on its line.
        ImprimeAjustee(p_, c_.association, p_.TextWidth(QStringLiteral("     ")), marge_ + 129 * PixelMM,
                       Texte);
        p_.Print();
        p_.SetFontSize(12);
        memo(c_.texteLT);
        // From here on the header pieces are placed at absolute positions, so none depends on the
        // height the text above it reached.
        p_.SetCurrentY(p_.ScaleHeight() / 3); // fold mark
        p_.SetCurrentX(p_.ScaleWidth() - 100);
        p_.Print(QStringLiteral("-"));
        p_.SetCurrentY(1700);
        p_.SetCurrentX(marge_ + 140 * PixelMM);
        p_.Print(QLocale().toString(QDate::currentDate(), QLocale::ShortFormat));
        p_.SetCurrentY(254);
        p_.SetCurrentX(marge_ + 130 * PixelMM);
        p_.Print(ModChaines::Chaine(401) + print::NumberText(p_.Page()) + QLatin1Char('/') +
                 print::NumberText(nbrPages));
        if (!c_.nEleveur.isEmpty()) {
            p_.SetCurrentY(45 * PixelMM);
            p_.SetCurrentX(marge_ + 10 * PixelMM);
            p_.Print(c_.nEleveur);
        }
        // The breeder's address up to the printable edge, the group leader's before it.
        p_.SetCurrentY(50 * PixelMM);
        lignes(p_, c_.adresse, std::lround(marge_ + 105 * PixelMM), p_.ScaleWidth() - 57);
        // A group text of a single character counts as none. The block stops at 104 mm from the
        // margin, 1 mm before the address that starts at 105 mm at the same height.
        if (c_.groupage.size() > 1) {
            p_.SetCurrentY(50 * PixelMM);
            lignes(p_, c_.groupage, std::lround(marge_ + 10 * PixelMM), marge_ + 104 * PixelMM);
        }
        // The table height is set outright, whatever number of lines the addresses took. Only the
        // first page then moves lower, by its opening text and any memo at the top.
        p_.SetCurrentY(f_.yTableau);
        if (premiere) {
            memo(c_.texte1);
            p_.Print();
            if (aMemo(c_) && c_.positionMemo == PositionMemo::Haut) {
                p_.Print();
                memo(c_.memo.toString());
            }
            p_.Print();
        }
        // Kept for finPage, which draws the top of the frame from it once the rows are in place.
        yHaut_ = nearest(p_.CurrentY());
    }

    void teteTableau() {
        p_.SetFontSize(10);
        for (size_t i = 0; i < c_.colonnes.size(); ++i) {
            if (!c_.colonnes[i].imprime) continue;
            // A heading wider than its column ("Identification" at its default width) is
            // printed smaller, so that it ends before the next one.
            ImprimeAjustee(p_, c_.colonnes[i].titre, gauches_[i] + 57, droites_[i] - 30, Texte);
        }
        // Set again before the line advance, so that its height does not depend on the size a
        // heading was fitted at.
        p_.SetFontSize(10);
        p_.Print();
        const double y = p_.CurrentY() + 100;
        p_.SetDrawWidth(2);
        p_.Line(x0_, y, xFin_, y);
        // The rows start at a distance below the rule that the letter's form decides.
        p_.SetCurrentY(y + f_.apresEntete);
    }

    // Fits one cell between its column's edges, inset on both sides. Only the number placements
    // record whether the cell was printed whole; texts and race names may be cut and are not
    // logged.
    void cellule(size_t i, const Cellule& cel) {
        if (cel.texte.isEmpty()) return;
        const double gauche = gauches_[i] + 57, fin = droites_[i] - 57;
        bool entiere = true;
        switch (cel.placement) {
        case Placement::Texte:
            ImprimeAjustee(p_, cel.texte, gauche, fin, Texte);
            break;
        case Placement::Numero:
            entiere = ImprimeAjustee(p_, cel.texte, gauche, fin, Nombre);
            break;
        case Placement::Drapeau:
            entiere = ImprimeAjustee(p_, cel.texte, gauches_[i] + 115, fin, Nombre);
            break;
        case Placement::Droite:
            entiere = ImprimeAjustee(p_, cel.texte, gauche, fin, Montant);
            break;
        case Placement::Race: {
            // A name wider than its column is printed smaller, 5 mm narrower than the column;
            // one that only misses the column's last millimetre, just as much smaller.
            const double largeur = c_.colonnes[i].mm * PixelMM;
            // For a 30 mm column, a name wider than 30 mm at the current font is fitted into 25 mm
            // from the left inset. In a 4 mm column this limit would fall left of the start, so
            // the ordinary right edge is kept.
            const double cinq = gauche + largeur - 5 * PixelMM;
            const double droite =
                p_.TextWidth(cel.texte) > largeur && cinq > gauche ? std::min(cinq, fin) : fin;
            ImprimeAjustee(p_, cel.texte, gauche, droite, {Alignement::Gauche, TailleRace, false});
            break;
        }
        }
        // A number that cannot print whole in so narrow a column is left out rather than cut.
        if (!entiere)
            ModGestionErr::EcritLog(QStringLiteral("Colonne trop étroite, non imprimé : ") +
                                    c_.colonnes[i].titre + QStringLiteral(" = ") + cel.texte.trimmed() +
                                    QStringLiteral(" (") + c_.titre + QLatin1Char(')'));
    }

    // The rule is drawn before a row rather than after it, so the last row of a page has none
    // beneath it and is closed by the frame alone. Lines drawn by ligneBague get no rule either.
    void rangCage(const RangLettre& r, bool ligneImprimee) {
        p_.SetFontSize(10);
        if (c_.ligne && ligneImprimee) {
            const double y = p_.CurrentY() + c_.plusHauteur;
            p_.SetDrawWidth(2);
            p_.Line(x0_, y, xFin_, y);
            p_.SetCurrentY(y + 20);
        }
        // A row with fewer cells than there are columns leaves the remaining columns blank.
        for (size_t i = 0; i < c_.colonnes.size() && i < r.cellules.size(); ++i)
            if (c_.colonnes[i].imprime) cellule(i, r.cellules[i]);
        p_.Print();
    }

    // A further ring of the cage: its number alone in its column, nothing when it has none.
    void ligneBague(const RangLettre& r) {
        p_.SetFontSize(10);
        // A negative column index becomes a huge unsigned value, so the bounds test below also
        // makes it print nothing. Leaving early skips the line advance, so an absent ring takes no
        // height of its own.
        const auto col = static_cast<size_t>(f_.colonneBague);
        if (col >= r.cellules.size() || !c_.colonnes[col].imprime || r.cellules[col].texte.isEmpty()) return;
        cellule(col, r.cellules[col]);
        p_.Print();
    }

    // The frame comes after the rows because its bottom edge is known only then. It needs yHaut_
    // as entete left it for this page.
    void finPage(bool derniere, const std::function<void()>& finDerniere) {
        const double yBas = nearest(p_.CurrentY() + 100), yH = yHaut_ - 50;
        p_.SetDrawWidth(5);
        p_.Line(x0_, yH, xFin_, yH);
        p_.Line(x0_, yBas, xFin_, yBas);
        p_.Line(x0_, yH, x0_, yBas);
        p_.Line(xFin_, yH, xFin_, yBas);
        p_.SetDrawWidth(2);
        for (size_t i = 0; i < c_.colonnes.size(); ++i)
            if (c_.colonnes[i].imprime) p_.Line(droites_[i], yH, droites_[i], yBas);
        // What follows on the last page continues from the bottom of the frame.
        p_.SetCurrentY(yBas);
        if (derniere) {
            p_.SetFontSize(12);
            // The callback starts at size 12 just under the frame. It must leave the cursor below
            // what it drew, since the memo and the closing text carry on from there.
            if (finDerniere) finDerniere();
            if (aMemo(c_) && c_.positionMemo == PositionMemo::Bas) {
                p_.Print();
                memo(c_.memo.toString());
            }
            p_.Print();
            memo(c_.texte2);
        }
        const double y = p_.CurrentY();
        const QChar tab(QLatin1Char('\t'));
        // Logs the row count, the page, the height reached, the height planned and the difference.
        // The plan covers the whole letter, so the difference is telling only for a letter of one
        // page; a negative one means the drawing went lower than planned.
        ModGestionErr::EcritLog(tab + QString::number(c_.rangs.size()) + tab + QString::number(p_.Page()) +
                                tab + nombre(y) + tab + nombre(d_.hauteurLettre) + tab +
                                nombre(d_.hauteurLettre - y));
        // Done after the last page too, so whatever is printed next starts on a fresh page.
        p_.NewPage();
    }

    const ContenuLettre& c_;
    const FormeLettre& f_;
    const Disposition& d_;
    print::Printer& p_;
    double marge_ = 0, x0_ = 0, xFin_ = 0, yHaut_ = 0;
    std::vector<double> gauches_, droites_;
};

} // namespace

// Prints nothing itself, but leaves the printer on the letter's font at size 12. The font is set
// first because the text heights are measured in it.
std::optional<Disposition> DisposeLettre(const ContenuLettre& c, const FormeLettre& f) {
    print::Printer& p = print::printer();
    p.SetFontName(c.police);
    p.SetFontSize(12);
    p.SetFontBold(false);
    Mesures m;
    m.scaleHeight = p.ScaleHeight();
    m.hauteurTexte1 = p.TextHeight(c.texte1);
    m.hauteurTexte2 = p.TextHeight(c.texte2);
    m.hauteurMemo = aMemo(c) ? nearest(p.TextHeight(c.memo.toString())) : 0;
    // Measured at size 12 although the rows are drawn at 10. The extra height counts only when
    // rules separate the rows, as in rangCage.
    m.hauteurLigne = nearest(p.TextHeight(QStringLiteral("A"))) + (c.ligne ? c.plusHauteur : 0);
    m.mrgSecu = c.mrgSecu;
    m.memo = c.positionMemo;
    m.reserveFin = f.reserveFin;
    Disposition d;
    d.capacites = CalculeCapacites(m);
    const int lignes = totalLignes(c);
    // The constant part is in millimetres: a margin of 10 and a reserve of 20 give 10 + 96 + 20 =
    // 126 mm, to which the texts, the lines and the memo are added. The result only feeds the log;
    // the pages are decided by the capacities.
    d.hauteurLettre = nearest(m.hauteurTexte1 + (c.mrgSecu + 96 + f.reserveFin) * PixelMM + m.hauteurTexte2 +
                              lignes * m.hauteurLigne + m.hauteurMemo);
    // A non-empty trace title turns these log lines on. They come before the size check, so a
    // refused letter leaves its figures too.
    if (!f.trace.isEmpty()) {
        const Capacites& k = d.capacites;
        for (const QString& l :
             {f.trace, QStringLiteral("Printer.ScaleHeight=") + nombre(m.scaleHeight),
              QStringLiteral("Printer.TextHeight(Texte1)=") + nombre(m.hauteurTexte1),
              QStringLiteral("MrgSecu=") + QString::number(c.mrgSecu),
              QStringLiteral("PixelMM=") + nombre(PixelMM), QString(),
              QStringLiteral("PageComplete%=%1 PagePremiere%=%2 PageSuivante%=%3 PageDerniere%=%4")
                  .arg(k.complete)
                  .arg(k.premiere)
                  .arg(k.suivante)
                  .arg(k.derniere),
              QStringLiteral("Printer.TextHeight(Texte1)=") + nombre(m.hauteurTexte1) +
                  QStringLiteral(" Printer.TextHeight(Texte2)=") + nombre(m.hauteurTexte2),
              QStringLiteral("HauteurLigne=") + nombre(m.hauteurLigne) + QStringLiteral(" ALire=") +
                  QString::number(c.rangs.size()) + QStringLiteral(" AImprimer=") + QString::number(lignes),
              QStringLiteral("Printer.ScaleHeight=") + nombre(m.scaleHeight)})
            ModGestionErr::EcritLog(l);
    }
    // The user has already been told when nothing is returned, so the caller only has to give up
    // the drawing.
    if (!d.capacites.suffisantes()) {
        ModVOLYRA::Message(QStringLiteral("Taille de la page trop petite"), 0, c.titre);
        return std::nullopt;
    }
    // The balance is worked out in printed lines, then turned into rows per page, which is what
    // the drawing loop counts. Rows of 1, 2 and 1 lines fill 4 lines but count as 3 rows.
    d.pagination = Equilibre(lignes, d.capacites, f.reliquat);
    std::vector<int> parRang;
    parRang.reserve(c.rangs.size());
    for (const RangLettre& r : c.rangs) parRang.push_back(r.lignes);
    d.rangsParPage = RangsParPage(parRang, d.pagination);
    return d;
}

// The layout must come from DisposeLettre for this same content. One without pages draws nothing
// and never calls finDerniere.
void DessineLettre(const ContenuLettre& c, const FormeLettre& f, const Disposition& d,
                   const std::function<void()>& finDerniere) {
    Dessin(c, f, d).dessine(finDerniere);
}

void DessineTotaux(const Totaux& t, bool avecDevise, const QString& libelleDevise) {
    print::Printer& p = print::printer();
    p.SetFontSize(12);
    p.Print();
    p.Print();
    const double yHaut = nearest(p.CurrentY());
    // Right edge of the box. The currency column adds 1290, so its left rule at 7690 - 1290 = 6400
    // falls where the narrower box ends, and the main amounts keep the same place in both.
    const double R = avecDevise ? 7690 : 6400;
    // Each text within its column of the box: the labels before the first rule, each amount
    // after the rule on its left, printed smaller when it is wider, never cut.
    for (const LigneTotal& l : t.lignes) {
        ImprimeAjustee(p, l.libelle, 3120, 5110 - 57, Texte);
        // A line without a currency amount leaves that cell blank. Otherwise the amount is set to
        // the right between 6457 and 7540.
        if (avecDevise && l.devise)
            ImprimeAjustee(p, FormatMontant(*l.devise), R - 1290 + 57, R - 150, Montant);
        ImprimeAjustee(p, FormatMontant(l.montant.toDouble()), 5110 + 57, 6250, Montant);
        p.Print();
    }
    // The box is drawn last because its height follows from the number of lines.
    const double yBas = nearest(p.CurrentY() + 100);
    p.SetDrawWidth(5);
    p.Line(2840, yHaut, 2840, yBas);
    p.Line(2840, yHaut, R, yHaut);
    p.Line(R, yHaut, R, yBas);
    p.Line(2840, yBas, R, yBas);
    p.SetDrawWidth(2);
    p.Line(5110, yHaut, 5110, yBas);
    if (avecDevise) {
        p.Line(R - 1290, yHaut, R - 1290, yBas);
        // The currency label stands above the box, so the cursor has to be brought back to the
        // bottom afterwards for what is printed next.
        p.SetCurrentY(yHaut - 6 * PixelMM);
        p.SetCurrentX(R - 1090);
        p.Print(libelleDevise);
    }
    p.SetCurrentY(yBas);
}

// Names 3 and 4 are preferred unless nomRace12 asks for the first pair, and the first pair also
// serves when both are blank.
QString NomRace(const QVariant& nom, const QVariant& nom2, const QVariant& nom3, const QVariant& nom4,
                bool nomRace12) {
    const auto joint = [](const QVariant& a, const QVariant& b) {
        return a.toString().trimmed() + QLatin1Char(' ') + b.toString().trimmed();
    };
    if (!nomRace12) {
        const QString n34 = joint(nom3, nom4);
        // Two empty names still join into a single space, hence the trim in the test. The returned
        // text is not trimmed: "A" with an empty second name gives "A ".
        if (!n34.trimmed().isEmpty()) return n34;
    }
    return joint(nom, nom2);
}

} // namespace VolyraLetters
