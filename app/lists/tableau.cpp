/*
 * Prints the award table, a ruled grid filled column by column with cage numbers and award codes,
 * and keeps its settings. LitReglagesTableau reads the margins and alignment from the settings
 * table and the font size from the INI file; EnregistreMarges and EnregistreTaille write them back
 * to the same places. DisposeTableau turns page size, margins and font size into a grid, which
 * ImprimeTableau fills with the cages from CagesTableau. Cells and rules share that one geometry.
 */
#include "app/lists/tableau.h"

#include "core/app/impression.h"
#include "core/app/sanserreur.h"
#include "core/app/tables.h"
#include "core/common/apiini.h"
#include "core/common/globals.h"
#include "platform/print/printer.h"

#include <algorithm>
#include <cmath>

namespace VolyraLists {

namespace {
const QString PM = QStringLiteral("PM");
const QString CleTaille = QStringLiteral("Police_Size_Recompense");

// The row's number wins, then the INI value, then defaut. An empty cle skips the INI file, and an
// INI text that is not a number counts as 0.
int marge(const QString& arg, const QString& cle, const QString& defaut) {
    const QVariant ini = cle.isEmpty() ? QVariant(defaut) : QVariant(APIINI::GetINIString(cle, defaut));
    return ModVOLYRA::LitTables(PM, arg, 1, ini.toString().trimmed().toInt()).toInt();
}
} // namespace

std::vector<CageTableau> CagesTableau(dao::Database& db) {
    std::vector<CageTableau> out;
    dao::LecteurCedant lecteur(db);
    dao::Recordset rs = db.OpenRecordset(
        QStringLiteral(
            "SELECT InsDet.NCage, InsDet.NRec, RecompenseV3.CodeRec FROM InsDet LEFT JOIN RecompenseV3 "
            "ON InsDet.NRec = RecompenseV3.NRec ORDER BY InsDet.NCage, InsDet.CageID"),
        dao::dbOpenSnapshot);
    // An award number that is null or 0 gives an empty code, and so does one without its row; the
    // cage still takes a cell.
    for (; !rs.Eof(); rs.MoveNext(), lecteur.Tick())
        out.push_back({rs.Value(0).toInt(), rs.Value(1).toInt() > 0 ? rs.Value(2).toString() : QString()});
    return out;
}

// A size without an option button, such as 7, becomes 8.
int TailleOption(int taille) {
    return taille == 4 || taille == 5 || taille == 6 || taille == 8 ? taille : 8;
}

ReglagesTableau LitReglagesTableau() {
    ReglagesTableau r;
    r.Haut =
        marge(QStringLiteral("MrgHautRec"), QStringLiteral("Marge_Haut_Recompense"), QStringLiteral("5"));
    r.Gauche =
        marge(QStringLiteral("MrgGauRec"), QStringLiteral("Marge_Gauche_Recompense"), QStringLiteral("10"));
    r.Droite = marge(QStringLiteral("MrgDroRec"), QString(), QStringLiteral("0"));
    // Second value of the row that also holds the right margin, which is why LignesMarges puts
    // both into one line; right alignment is the default.
    r.AligneDroite = ModVOLYRA::LitTables(PM, QStringLiteral("MrgDroRec"), 2, true).toBool();
    r.Taille = TailleOption(APIINI::GetINIString(CleTaille, QStringLiteral("8")).trimmed().toInt());
    return r;
}

std::vector<ModVOLYRA::ReglageTables> LignesMarges(const ReglagesTableau& r) {
    return {{PM, QStringLiteral("MrgHautRec"), QStringLiteral("Marge_Haut_Recompense"), double(r.Haut), false,
             QStringLiteral("Haut de Page")},
            {PM, QStringLiteral("MrgGauRec"), QStringLiteral("Marge_Gauche_Recompense"), double(r.Gauche),
             false, QStringLiteral("Marge Gauche")},
            {PM, QStringLiteral("MrgDroRec"), QStringLiteral("Marge_Droite_Recompense"), double(r.Droite),
             r.AligneDroite, QStringLiteral("Marge droite"), QString(),
             QStringLiteral("Aligne récompense à droite")}};
}

QStringList EnregistreMarges(ModVOLYRA::ReglagesCharges& charges, const ReglagesTableau& r) {
    return charges.Ecrit(QStringLiteral("Tableau"), LignesMarges(r));
}

void EnregistreTaille(int taille) {
    APIINI::WriteINIString(SectionIni, CleTaille, QString::number(taille), FichierIni);
}

DispositionTableau DisposeTableau(double largeur, double hauteur, int haut, int gauche, int droite,
                                  int taille) {
    DispositionTableau d;
    d.Taille = taille;
    d.Haut = haut;
    d.Gauche = gauche;
    d.Droite = droite;
    // In millimetres: size 8 gives 20 and an offset of 12 for the award; size 5 gives 12.5,
    // rounded to 12, and an offset of 7.
    d.LargeurBase = static_cast<int>(Arrondi(taille * 2.5));
    d.Decalage = d.LargeurBase - taille;
    // At least one column and one row, whatever the margins leave.
    d.Colonnes = std::max(
        1, static_cast<int>(Arrondi((largeur - (gauche + droite) * TwipsMm) / (d.LargeurBase * TwipsMm))));
    // The column count is rounded, possibly upwards, so the real width is worked out again. On 205
    // mm with a left margin of 10 and size 8, 195 / 20 rounds to 10 columns of 19 mm, and the
    // right edge falls at 200 mm.
    d.Largeur = static_cast<int>(std::trunc((largeur / TwipsMm - (gauche + droite)) / d.Colonnes));
    d.XDroite = std::lround(Arrondi((d.Largeur * d.Colonnes + gauche) * TwipsMm));
    int r = static_cast<int>(Arrondi((hauteur - haut * TwipsMm) / HauteurLigne));
    // Rounding can also give one row too many; it is dropped unless 56 twips remain below the last
    // one.
    if (static_cast<float>(hauteur) <
        static_cast<float>(haut * TwipsMm) + static_cast<float>(r * HauteurLigne) + 56.0f)
        --r;
    d.Lignes = std::max(1, r);
    d.YBas = std::lround(Arrondi(haut * TwipsMm + d.Lignes * HauteurLigne));
    return d;
}

namespace {
void traceGrille(print::Printer& p, const DispositionTableau& d) {
    const double haut = d.Haut * TwipsMm, gauche = d.Gauche * TwipsMm;
    for (int i = 0; i <= d.Lignes; ++i)
        p.Line(gauche, haut + i * HauteurLigne, d.XDroite, haut + i * HauteurLigne);
    for (int j = 0; j < d.Colonnes; ++j) {
        const double x = Arrondi(gauche + d.Largeur * TwipsMm * j);
        p.Line(x, haut, x, d.YBas);
    }
    // Drawn at XDroite, where the horizontal rules end, so that the corners meet despite the
    // rounding of the columns.
    p.Line(d.XDroite, haut, d.XDroite, d.YBas);
    p.SetCurrentY(haut + 56);
}
} // namespace

void ImprimeTableau(const std::vector<CageTableau>& cages, const DispositionTableau& d, bool aligneDroite,
                    const QString& police, const SuiviImpression& suivi) {
    // Left before the printer is touched, so no empty grid comes out.
    if (cages.empty()) return;
    const ModVOLYRA::TravailImpression travail;
    print::Printer& p = print::printer();
    // The grid of the last page, or of the page a cancel or an error stopped on, is drawn here;
    // full pages get theirs before NewPage.
    const auto fin = [&] {
        traceGrille(p, d);
        p.EndDoc();
    };
    try {
        ModVOLYRA::ChangePolice(police, d.Taille);
        p.SetDrawWidth(1);
        const double haut = d.Haut * TwipsMm, gauche = d.Gauche * TwipsMm, largeur = d.Largeur * TwipsMm;
        int colonne = 0, ligne = 0;
        const long total = static_cast<long>(cages.size());
        long fait = 0;
        for (const CageTableau& c : cages) {
            if (suivi.Avance) suivi.Avance(++fait, total);
            // Moves on only when another cage needs a cell, so an exactly full page is not
            // followed by an empty grid. With 10 columns of 20 rows, the 201st cage opens the
            // second page.
            if (ligne >= d.Lignes) {
                ++colonne;
                ligne = 0;
                if (colonne > d.Colonnes - 1) {
                    colonne = 0;
                    traceGrille(p, d);
                    p.NewPage();
                    ModVOLYRA::ChangePolice(police, d.Taille);
                }
            }
            p.SetCurrentY(haut + ligne * HauteurLigne + 56);
            // The number before the award's place, the award up to 50 twips before the cell's
            // rule: each brought down to fit its part of the cell.
            const double x = gauche + largeur * colonne, code = x + d.Decalage * TwipsMm,
                         droite = x + largeur - 50;
            ModVOLYRA::ImprimeCellule(p, QLatin1Char(' ') + QString::number(c.NCage), x + TwipsMm,
                                      code - 50 - (x + TwipsMm), p.FontSize());
            p.SetFontItalic(false);
            if (aligneDroite)
                ModVOLYRA::ImprimeCelluleADroite(p, c.Code, droite, droite - code, p.FontSize());
            else
                ModVOLYRA::ImprimeCellule(p, c.Code, code, droite - code, p.FontSize());
            p.Print();
            ++ligne;
            if (suivi.Annule && suivi.Annule()) break;
        }
    } catch (...) {
        ModVOLYRA::SansErreur(QStringLiteral("frmTableau.EndDoc"), fin);
        throw;
    }
    // Outside the try, so an error in the ending is not caught above and does not run the ending
    // twice.
    fin();
}

} // namespace VolyraLists
