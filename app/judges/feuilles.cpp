/*
 * Turns the cages given to judges into printed sheets: blocks of ruled rows set side by side on a
 * page. The cages are read from the database already sorted by judge, and the printing loop relies
 * on that order to see where one judge ends. The layout is worked out before printing from the
 * page size and the options, and its row height, row count and block width then place both the
 * rules and the text. Lengths are written in millimetres and converted to twips.
 */
#include "app/judges/feuilles.h"

#include "core/app/impression.h"
#include "core/common/fonction.h"

#include <QLocale>
#include <cmath>

namespace VolyraJudges {

namespace {
// With the default rounding mode, 2.5 gives 2 and 3.5 gives 4.
long arrondi(double v) {
    return static_cast<long>(std::nearbyint(v)); // to the nearest, a half to the even neighbour
}
double mm(double v) {
    return v * TwipsParMm;
}
// The five heading lines, at 2 to 22 mm, sit above this height, and the row count is worked out
// from what remains below it.
const double HautGrille = mm(35);

// A text at (x, y) ending 1 mm before `fin` (a rule of the grid, the next block), brought down to
// fit.
void texte(print::Printer& p, double x, double y, const QString& t, double fin) {
    p.SetCurrentY(y);
    // For a cage number, x is 2 mm and fin 20 mm into the block, which leaves 17 mm.
    ModVOLYRA::ImprimeCellule(p, t, x, fin - mm(1) - x, p.FontSize());
}

// The heading and the ruled grid of one block.
void enTete(print::Printer& p, const OptionsFeuilles& o, const Disposition& d, double gauche, int feuillet,
            const QString& nomJuge, const QString& nomAssociation) {
    const double bloc = gauche + d.LargeurBloc;
    texte(p, gauche, mm(2), QStringLiteral("Exposition : ") + nomAssociation, bloc);
    texte(p, gauche, mm(7), QStringLiteral("Date : "), bloc);
    texte(p, gauche, mm(12), QStringLiteral("Lieu : "), bloc);
    texte(p, gauche, mm(17), QStringLiteral("Feuillet : %1").arg(feuillet), bloc);
    texte(p, gauche, mm(22), QStringLiteral("Nom du Juge : ") + nomJuge, bloc);
    const double largeur = mm(LargeurGrilleMm(o));
    // Row 0 holds the column titles, so d.Lignes cage rows need d.Lignes + 2 rules.
    for (int i = 0; i <= d.Lignes + 1; ++i) {
        const long y = arrondi(HautGrille + i * d.HauteurLigne);
        p.Line(arrondi(gauche), y, arrondi(gauche + largeur), y);
    }
    texte(p, gauche + mm(2), HautGrille, QStringLiteral("N° Cage"), gauche + mm(20));
    std::vector<int> verticales;
    // The last vertical of each case must equal LargeurGrilleMm, which sets the length of the
    // horizontal rules.
    if (o.Poids) {
        texte(p, gauche + mm(22), HautGrille, QStringLiteral("Poids"), gauche + mm(40));
        texte(p, gauche + mm(42), HautGrille, QStringLiteral("Récompense"), gauche + mm(70));
        verticales = {0, 20, 40, 70};
    } else {
        texte(p, gauche + mm(22), HautGrille, QStringLiteral("Récompense"), gauche + mm(50));
        verticales = {0, 20, 50};
        if (o.EC) {
            texte(p, gauche + mm(52), HautGrille, QStringLiteral("Prix"), gauche + mm(65));
            texte(p, gauche + mm(67), HautGrille, QStringLiteral("EC"), gauche + mm(80));
            verticales = {0, 20, 50, 65, 80};
        }
    }
    // Same formula as the last horizontal rule, so the verticals end exactly on it.
    const long bas = arrondi(HautGrille + (d.Lignes + 1) * d.HauteurLigne);
    for (const int x : verticales)
        p.Line(arrondi(gauche + mm(x)), arrondi(HautGrille), arrondi(gauche + mm(x)), bas);
}
} // namespace

std::vector<CageFeuille> CagesAJuger(dao::Database& db, bool poidsPositif) {
    std::vector<CageFeuille> out;
    dao::LecteurCedant lecteur(db);
    // The weight is that of the cage's first ring, the one the sheet prints.
    const QString poids = QStringLiteral(
        "(SELECT Bague.Poids FROM Bague WHERE Bague.CageId = InsDet.CageID ORDER BY Bague.BagueId LIMIT 1)");
    // A cage without a ring has a null weight: it is kept normally, but dropped when poidsPositif
    // is set, since NULL > 0 is not true in SQL.
    dao::Recordset rs = db.OpenRecordset(
        QStringLiteral("SELECT InsDet.NCage, InsDet.CodeJuge, ") + poids +
            QStringLiteral(" AS Poids FROM InsDet WHERE InsDet.CodeJuge > 0") +
            (poidsPositif ? QStringLiteral(" AND ") + poids + QStringLiteral(" > 0") : QString()) +
            QStringLiteral(" ORDER BY InsDet.CodeJuge, InsDet.NCage"),
        dao::dbOpenSnapshot);
    for (; !rs.Eof(); rs.MoveNext(), lecteur.Tick())
        out.push_back({rs.Value(0).toInt(), rs.Value(1).toInt(), rs.Value(2)});
    return out;
}

// A code absent from this map gives an empty name on the sheet, through QMap::value.
QMap<int, QString> NomsJuges(dao::Database& db) {
    QMap<int, QString> out;
    for (dao::Recordset rs =
             db.OpenRecordset(QStringLiteral("SELECT CodeJuge, Nom FROM Juge"), dao::dbOpenSnapshot);
         !rs.Eof(); rs.MoveNext())
        out.insert(rs.Value(0).toInt(), rs.Value(1).toString());
    return out;
}

int LargeurGrilleMm(const OptionsFeuilles& o) {
    // The weight layout wins over EC when both are set, as in enTete.
    if (o.Poids) return 70;
    return o.EC ? 80 : 50;
}

std::optional<Disposition> Dispose(const OptionsFeuilles& o, double largeur, double hauteur,
                                   int margeGaucheMm) {
    Disposition d;
    d.Gauche = margeGaucheMm * TwipsParMm;
    const double utile = largeur - d.Gauche;
    // Refuses a page too narrow for the grids: three 80 mm grids need 240 mm and do not fit in
    // 200, while three of 50 mm do.
    if (utile < arrondi(o.Colonnes * mm(LargeurGrilleMm(o)))) return std::nullopt;
    d.LargeurBloc = arrondi(utile / o.Colonnes);
    d.HauteurLigne = static_cast<int>(arrondi(mm(5)));
    // The 2 taken off covers the title row and one spare row. On a height of 297 mm, 262 / 5 - 2
    // gives 50 rows.
    d.Lignes = static_cast<int>(arrondi((hauteur - HautGrille) / d.HauteurLigne - 2));
    // A request for fewer rows than fit stretches them over the height: 30 rows on 297 mm become
    // about 8.2 mm each. Zero or a larger request keeps the 5 mm rows.
    if (o.Lignes > 0 && o.Lignes < d.Lignes) {
        d.Lignes = o.Lignes;
        d.HauteurLigne = static_cast<int>(arrondi((hauteur - HautGrille) / (o.Lignes + 2)));
    }
    return d;
}

void ImprimeFeuilles(print::Printer& p, const std::vector<CageFeuille>& cages, const OptionsFeuilles& o,
                     const Disposition& d, const QMap<int, QString>& noms, const QString& nomAssociation,
                     const SuiviFeuilles& suivi) {
    // Must come before cages.front(), which is undefined on an empty vector.
    if (cages.empty()) return;
    const ModVOLYRA::TravailImpression travail(p);
    int colonne = 1, ligne = 1, feuillet = 1;
    int juge = cages.front().CodeJuge;
    const auto gauche = [&] {
        return static_cast<double>(arrondi(d.Gauche + (colonne - 1) * d.LargeurBloc));
    };
    enTete(p, o, d, gauche(), feuillet, noms.value(juge), nomAssociation);
    const int total = static_cast<int>(cages.size());
    for (int i = 0; i < total; ++i) {
        const CageFeuille& c = cages[static_cast<size_t>(i)];
        if (suivi.Avance) suivi.Avance(i + 1, total);
        // A full block or a change of judge opens the next block. With 2 columns of 50 rows, a
        // first judge with 120 cages gets sheets 1 and 2 on the first page and sheet 3 on the
        // second.
        if (ligne > d.Lignes || c.CodeJuge != juge) {
            const bool autreJuge = c.CodeJuge != juge;
            feuillet = autreJuge ? 1 : feuillet + 1;
            ++colonne;
            ligne = 1;
            // Without SautJuge, a new judge simply takes the next free column of the same page.
            if ((autreJuge && o.SautJuge) || colonne > o.Colonnes) {
                p.NewPage();
                colonne = 1;
            }
            // Updated before the heading, which prints this judge's name.
            juge = c.CodeJuge;
            enTete(p, o, d, gauche(), feuillet, noms.value(juge), nomAssociation);
        }
        // ligne starts at 1 because row 0 carries the titles.
        const double y = HautGrille + ligne * d.HauteurLigne;
        texte(p, gauche() + mm(2), y, QString::number(c.NCage), gauche() + mm(20));
        // A null weight leaves the cell blank instead of printing 0.
        if (o.Poids && !c.Poids.isNull())
            texte(p, gauche() + mm(22), y,
                  ModFonction::TexteSimple(c.Poids.toFloat(), QLocale(QLocale::French)), gauche() + mm(40));
        ++ligne;
        // Checked after the cage is drawn; leaving the loop still reaches EndDoc, so the document
        // is closed on cancel too.
        if (suivi.Annule && suivi.Annule()) break;
    }
    p.EndDoc();
}

} // namespace VolyraJudges
