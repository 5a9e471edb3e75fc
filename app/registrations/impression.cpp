/*
 * Prints registrations on the shared printer object in two forms: one registration from the texts
 * of its grid, and a running list of many breeders read from the show database. Both place cells
 * at fixed x positions, check the height before each row, and use a flag to put the heading on a
 * page only when a row is about to follow. The single registration passes each drawing step to a
 * callback that can stop it, which drops the document; the list runs straight to its end. The
 * remaining functions read the address, the memo and the participants.
 */
#include "app/registrations/impression.h"

#include "core/app/etat.h"
#include "core/app/formats.h"
#include "core/app/impression.h"
#include "core/common/fonction.h"
#include "platform/print/printer.h"

#include <QDate>
#include <QLocale>
#include <cmath>

namespace VolyraRegistrations {

namespace {

constexpr double Mm = print::TwipsParMillimetre;
constexpr double PageBasse = 500; // a line starts a new page below the printable height less this
const QString kTitre = QStringLiteral("Edition Inscription le : ");

long Twips(double millimetres) {
    return std::lround(millimetres * Mm);
}

QString DateDuJour() {
    return QLocale().toString(QDate::currentDate(), QLocale::ShortFormat);
}

// A row with fewer cells than the column asked for gives an empty text. The row itself must exist.
QString Cellule(const TextesGrille& g, size_t ligne, int colonne) {
    const QStringList& l = g[ligne];
    return colonne < l.size() ? l[colonne] : QString();
}

constexpr int ColonneAnimal = 3;
constexpr double Jeu = 60; // what a cell leaves free before the next column

// The room of printed column k, from x to a little before the next column (the printable edge
// for the last one).
double Place(const print::Printer& p, size_t k, double x) {
    // The race column runs from 45 mm to the next column at 150 mm, so its room is 105 mm less the
    // 60 twips of Jeu. A caption starts further along by its offset and loses that much room,
    // which keeps the same right edge.
    const auto& colonnes = ColonnesImprimees();
    return (k + 1 < colonnes.size() ? colonnes[k + 1].x - Jeu : p.ScaleWidth()) - x;
}

} // namespace

// Each entry pairs a grid column with its x in twips; grid columns 5 and 7 are not printed. The
// entries must stay in order from left to right, since Place takes the x of the next one as the
// limit.
const std::array<ColonneImprimee, 7>& ColonnesImprimees() {
    // Type name, free, young, race, price, points competition, cage size.
    static const std::array<ColonneImprimee, 7> colonnes = {{{0, 5},
                                                             {1, Twips(15)},
                                                             {2, Twips(30)},
                                                             {ColonneAnimal, Twips(45)},
                                                             {4, Twips(150)},
                                                             {6, Twips(170)},
                                                             {8, Twips(190)}}};
    return colonnes;
}

std::optional<Adresse> LitAdresse(dao::Database& show, int32_t codeEle) {
    // The order of the selected columns is that of the fields of Adresse, filled by position
    // below; change both together.
    dao::Recordset rs = show.OpenRecordset(
        QStringLiteral("SELECT Nom, Adr1, Adr2, CdP, Ville, Pays FROM Eleveur WHERE CodeEle = ?"),
        dao::dbOpenSnapshot, {codeEle});
    if (rs.Eof()) return std::nullopt;
    const auto t = [&](int i) { return rs.Value(i).toString(); };
    return Adresse{t(0), t(1), t(2), t(3), t(4), t(5)};
}

QString TexteAdresse(const Adresse& a) {
    const QString crlf = QStringLiteral("\r\n");
    // Empty parts keep their place, so the text has five lines even without a second address line.
    return a.nom + crlf + a.adr1 + crlf + a.adr2 + crlf + a.cdp + QLatin1Char(' ') + a.ville + crlf + a.pays;
}

QString LitMemoTravail(dao::Database& travail, int32_t codeEle) {
    return travail.Scalar(QStringLiteral("SELECT Memo FROM Entete WHERE CodeEle = ?"), {codeEle}).toString();
}

bool ImprimeInscription(const TextesGrille& grille, const QString& adresse, const QString& memo,
                        const EtapeImpression& etape, const std::function<void(int)>& apresLigne) {
    const ModVOLYRA::TravailImpression travail;
    print::Printer& p = print::printer();
    const QString police = ModVOLYRA::NomPolice;
    // Shared exit for a refused step: the document is dropped and the caller gets false.
    const auto abandon = [&p] {
        p.KillDoc();
        return false;
    };
    // The heading of every page: date, address, memo and the captions of the printed columns.
    const auto entete = [&] {
        // t is the height of the captions, moved down by what is above them. If the title ends at
        // 1500, t is 1500; an address call returning 2600 makes it 3100, and a memo call returning
        // 3400 makes it 3900. Without a memo it stays at 3100.
        long t = 0;
        const std::vector<std::function<void()>> etapes = {
            [&] {
                p.SetFontName(police);
                p.SetFontSize(12);
                p.SetCurrentY(500);
                p.SetCurrentX(500);
                p.Print(kTitre + DateDuJour());
                p.Print();
                p.Print();
            },
            [&] { t = std::lround(p.CurrentY()); },
            [&] {
                const long y =
                    ModVOLYRA::ImprimeMemoCellule(p, adresse, 2800, p.ScaleWidth() - 2800, p.FontSize());
                if (y > 0) t = y + 500;
            },
            [&] { p.Print(); },
            [&] {
                // The memo window keeps lone line feeds; each memo line starts at x 50 all the same.
                const long y = ModVOLYRA::ImprimeMemoCellule(p, PrtMemo::LignesMemo(memo), 50,
                                                             p.ScaleWidth() - 50, p.FontSize());
                if (!memo.isEmpty()) t = y + 500;
            },
        };
        // The order matters: the step that reads the height after the title must run before the
        // address and the memo, which replace it.
        for (const auto& e : etapes)
            if (!etape(e)) return false;
        for (size_t k = 0; k < ColonnesImprimees().size(); ++k)
            if (!etape([&] {
                    const ColonneImprimee& c = ColonnesImprimees()[k];
                    const long x = c.x + DecalageLegende;
                    // Set again for each caption, so that one that moves the print position down
                    // does not shift the next.
                    p.SetCurrentY(t);
                    ModVOLYRA::ImprimeMemoCellule(p, Cellule(grille, 0, c.colonne), x, Place(p, k, x),
                                                  p.FontSize());
                }))
                return false;
        return etape([&] { p.Print(); });
    };

    if (!etape([&] {
            p.SetFontName(police);
            p.SetFontSize(8);
            p.Print();
            p.SetCurrentY(0);
            p.SetCurrentX(0);
            p.SetFontSize(12);
        }))
        return abandon();
    // Raised at the start and at each page change, and acted on only inside the row loop, so a
    // grid with no row after its captions prints no heading.
    bool enteteDue = true;
    // Row 0 of the grid holds the captions, which the heading prints; the data starts at row 1.
    for (size_t r = 1; r < grille.size(); ++r) {
        if (!etape([&] {
                // With a printable height of 15000, a row starting at 14500 still goes on this
                // page and one at 14501 opens the next.
                if (p.CurrentY() <= p.ScaleHeight() - PageBasse) return;
                p.NewPage();
                p.Print(QStringLiteral(" "));
                p.SetCurrentY(0);
                enteteDue = true;
            }))
            return abandon();
        if (enteteDue) {
            enteteDue = false;
            if (!entete()) return abandon();
        }
        long depart = 0;
        // Every cell of the line on the same whole twip.
        if (!etape([&] {
                depart = std::lround(p.CurrentY());
                p.SetCurrentY(depart);
            }))
            return abandon();
        for (size_t k = 0; k < ColonnesImprimees().size(); ++k)
            if (!etape([&] {
                    const ColonneImprimee& c = ColonnesImprimees()[k];
                    const QString texte = Cellule(grille, r, c.colonne);
                    // Each cell within its column, a longer one brought down to fit.
                    if (c.colonne == ColonneAnimal) {
                        // The race code and first name, then the second name on a line of its own.
                        ModVOLYRA::PrintNomAnimaux(texte, c.x, std::lround(Place(p, k, c.x)));
                        // The race cell may take two lines; the height is put back so that the
                        // price and the cells after it stay on the row's first line.
                        p.SetCurrentY(depart);
                        return;
                    }
                    ModVOLYRA::ImprimeCellule(p, texte, c.x, Place(p, k, c.x), p.FontSize());
                }))
                return abandon();
        // Two lines a row, room for a race shown with its second name.
        if (!etape([&] {
                // Counted from the row's start, whatever the cells did to the height. With a text
                // height of 240, a row at 3000 moves to 3240, and the empty Print then ends that
                // second line.
                p.SetCurrentY(depart + p.TextHeight(QStringLiteral("A")));
                p.Print();
            }))
            return abandon();
        // Reached once all the steps of the row were accepted; the number is the grid row, so the
        // first call gives 1.
        if (apresLigne) apresLigne(static_cast<int>(r));
    }
    // Ending the document is a step too: a refusal here still drops it.
    if (!etape([&] { p.EndDoc(); })) return abandon();
    return true;
}

std::vector<Participant> LitParticipants(dao::Database& show) {
    std::vector<Participant> out;
    for (dao::Recordset rs = show.OpenRecordset(
             QStringLiteral("SELECT CodeEle, Nom FROM Eleveur WHERE Prt = -1 AND Eleveur = -1 ORDER BY Nom"),
             dao::dbOpenSnapshot);
         !rs.Eof(); rs.MoveNext())
        out.push_back({rs.Value(0).toInt(), rs.Value(1).toString()});
    return out;
}

void ImprimeListeInscriptions(dao::Database& show, const std::vector<Participant>& participants,
                              int margeGauche, const std::function<void(int)>& apresEleveur) {
    const ModVOLYRA::TravailImpression travail;
    print::Printer& p = print::printer();
    const QString police = ModVOLYRA::NomPolice;
    p.SetFontName(police);
    p.SetFontSize(12);
    const double marge = margeGauche * Mm;
    // With a left margin of 10, the price column is at 110 mm, GPE at 130 mm and the size at 145
    // mm.
    const double prix = static_cast<double>(Twips(margeGauche + 100));
    const double gpe = prix + 20 * Mm, taille = prix + 35 * Mm;
    // The cells of a line from column `premiere` on, each within its column; the line ends.
    const auto ligne = [&](const QStringList& cellules, int premiere) {
        const double bords[] = {marge, prix, gpe, taille, p.ScaleWidth() + Jeu};
        for (int k = 0; k < cellules.size(); ++k) {
            const double x = bords[premiere + k];
            ModVOLYRA::ImprimeCellule(p, cellules[k], x, bords[premiere + k + 1] - Jeu - x, p.FontSize());
        }
        p.Print();
    };
    // Declared outside the breeder loop: breeders follow one another on a page, and the heading
    // comes once per page.
    bool enteteDue = true;
    int rang = 0;
    for (const Participant& e : participants) {
        if (apresEleveur) apresEleveur(++rang);
        // In the order of the registration; a cage whose race is missing is left out.
        dao::Recordset rs = show.OpenRecordset(
            QStringLiteral("SELECT InsDet.CodeAni, InsDet.PrV, InsDet.PrtGPE, InsDet.Taille, Animaux.Nom "
                           "FROM InsDet INNER JOIN Animaux ON InsDet.CodeAni = Animaux.CodeAni "
                           "WHERE InsDet.CodeEle = ? ORDER BY InsDet.Seq"),
            dao::dbOpenSnapshot, {e.code});
        // The name waits for the first cage, so a breeder whose query returns no row leaves no
        // trace on paper. It is not repeated when his cages run on to a new page.
        bool nomDu = true;
        for (; !rs.Eof(); rs.MoveNext()) {
            // Tested before the name is printed and not again after it, so a name stays on the
            // same page as its first cage.
            if (p.CurrentY() > p.ScaleHeight() - PageBasse) {
                p.NewPage();
                enteteDue = true;
            }
            if (enteteDue) {
                enteteDue = false;
                p.SetFontName(police);
                p.SetFontSize(14);
                p.SetFontBold(true);
                p.SetCurrentY(500);
                p.SetCurrentX(500);
                p.Print(kTitre + DateDuJour());
                // Back to 12 for the captions and the rows, as ligne prints in the current size;
                // bold lasts until the captions are done.
                p.SetFontSize(12);
                ligne({QStringLiteral("Prix"), QStringLiteral("GPE"), QStringLiteral("Taille")}, 1);
                p.SetFontBold(false);
            }
            if (nomDu) {
                nomDu = false;
                const double x = (margeGauche + 10) * Mm;
                ModVOLYRA::ImprimeCellule(p, e.nom, x, p.ScaleWidth() - x, p.FontSize());
                p.Print();
            }
            // Four cells from the left margin on, in the order of the edges: the race code and
            // name joined by a hyphen, then price, GPE and size. The name is field 4, selected
            // last.
            ligne({rs.Value(0).toString() + QLatin1Char('-') + rs.Value(4).toString(),
                   ModFonction::CStr(rs.Value(1)), ModFonction::TexteOuiNon(rs.Value(2).toBool()),
                   rs.Value(3).toString()},
                  0);
        }
    }
    p.EndDoc();
}

} // namespace VolyraRegistrations
