#pragma once
// Printing aids around the program's printer: the printer dialog before a job, multi-line texts
// at a left position, a change of font, the show's left margin and the colouring of grid cells.
#include "platform/print/printer.h"

#include <QColor>
#include <QString>
#include <QVariant>

#include <vector>

namespace ui {
class GrilleFlex;
}

namespace ModVOLYRA {

// The printer dialog (the set-up form when `configuration`); false when cancelled. On
// confirmation the printer takes the chosen device (a PDF file when one was chosen in place of a
// printer), orientation and copies, bold, italic and underline off.
bool LancePrint(bool configuration);

// The scope of one print job: on every way out (an error, an abandon, an exception) a job left
// open is abandoned, so nothing half-drawn is printed or written and the next job does not land
// in it, and the printer's job name is put back. A name given is the job's name for the scope.
// The values the job left out (SignaleNonImprime) are logged as it ends.
class TravailImpression {
public:
    // On the program's printer, or on the printer a printout is given.
    explicit TravailImpression(const QString& nom = QString());
    explicit TravailImpression(print::Printer& p, const QString& nom = QString());
    ~TravailImpression();
    TravailImpression(const TravailImpression&) = delete;
    TravailImpression& operator=(const TravailImpression&) = delete;

private:
    print::Printer& p_;
    QString nom_;
};

// A run of several print jobs (every letter, each judge's labels): printed to one chosen file, it
// keeps every job's pages there, written when the run ends. Termine ends it and lets a failure
// to write the file through; a run left on another way out is ended too, its failure logged.
class SerieImpression {
public:
    SerieImpression();
    ~SerieImpression();
    SerieImpression(const SerieImpression&) = delete;
    SerieImpression& operator=(const SerieImpression&) = delete;
    void Termine();

private:
    bool ouverte_ = true;
};
// The column widths of a list printed from a grid, from the left edge `gauche` (twips): the
// grid's own widths when they fit before the printable width `page`, else each narrowed in the
// same proportion so that the last column ends at the printable edge.
std::vector<double> LargeursAuPapier(const std::vector<double>& largeurs, double gauche, double page);
// How a cell of a printout stands in its room.
enum class Alignement { Gauche, Droite, Centre };
// The smallest size any cell is printed at. Five points (a body of 1.8 mm, capitals 1.3 mm high)
// is the small print of forms, still read on paper at arm's length; below it a figure or a ring
// number reads as a smear, or as another one, and a value told as left out serves the reader
// better than one printed so small.
inline constexpr double TailleLisible = 5;
// What a cell's text may become to stay within its room: shrunk, down to `tailleMin` points at
// most (a size not below the one given: never shrunk; never below TailleLisible), then a text cut
// to its longest beginning that fits. A number or an identifier (`entier`) is never cut, since
// its beginning reads as another one: it prints whole or not at all. A text stays a blank's width
// clear of the end of its room it is not aligned to (both ends when centred; a blank the text
// begins or ends with counts), so that it never touches the next cell and reads as one word with
// it; the end it is aligned to is the layout's, which leaves room after a right-aligned column.
struct RegleCellule {
    Alignement alignement = Alignement::Gauche;
    double tailleMin = 0;
    bool entier = false;
};
// A cell fitted into its room, from `gauche` to `droite` (twips).
struct CelluleAjustee {
    QString texte;       // what prints: the text, its beginning, or nothing
    double taille = 0;   // points
    double x = 0;        // where it starts
    bool entiere = true; // all of it prints
    double largeur = 0;  // the width of what prints, at that size
};
// The text in the font `police` fitted into its room by the rule, from one measure of it: at its
// size when it fits, else at the size that measure gives for the room (widths grow with the
// size), taken to a quarter point below and checked once.
CelluleAjustee AjusteCellule(const print::PrintFont& police, const QString& texte, double gauche,
                             double droite, const RegleCellule& regle);
// The cell so fitted on the current line in the printer's font, the line kept open and the size
// left as it was. False when not all of it printed; a value that printed not at all is told
// (SignaleNonImprime).
bool ImprimeAjustee(print::Printer& p, const QString& texte, double gauche, double droite,
                    const RegleCellule& regle);
// The same for a text whose width at the printer's size is known to be at most `auPlus` (a line
// laid out from one measure of each of its words): left-aligned and within its room by that bound,
// it is printed without being measured again; otherwise as above.
bool ImprimeAjustee(print::Printer& p, const QString& texte, double gauche, double droite,
                    const RegleCellule& regle, double auPlus);
// A value a printout leaves out, having no room to print it legibly: logged (at the end of the
// print job when one is open, TravailImpression, in one line for all of them) and counted for
// the printout to tell (ValeursNonImprimees).
void SignaleNonImprime(const QString& texte);
// The values left out since the current print job began (the last job's after it ended, until
// the next one begins).
QStringList ValeursNonImprimees();
// The size at which a text (its widest line) stands in `largeur` twips by that rule, whole and
// shrunk as far as TailleLisible: `taille` when it fits; 0 when it does not fit even then, so
// the text is not printed rather than leaving its place or printed unreadably. The printer's size
// is left at `taille`.
double TailleAuLarge(print::Printer& p, const QString& texte, double largeur, double taille);
// One cell of such a list at x in the size `taille`, brought down to fit its column when it is
// wider (TailleAuLarge), so it is printed whole within the column or not at all; the size is left
// at `taille`.
void ImprimeCellule(print::Printer& p, const QString& texte, double x, double largeur, double taille);
// The same cell ending at `droite` (an amount, a number aligned on its column's right edge): it
// never starts left of `droite - largeur` plus a blank.
void ImprimeCelluleADroite(print::Printer& p, const QString& texte, double droite, double largeur,
                           double taille);
// A cell of several lines (PrtMemo::PrintMemo at x), all in the one size at which its widest line
// fits `largeur` (TailleAuLarge), nothing (told, SignaleNonImprime) when none does; the y
// position after its last line, 0 when nothing was printed. The size is left at `taille`.
long ImprimeMemoCellule(print::Printer& p, const QString& texte, long x, double largeur, double taille);
// Each name of "a -/- b" on its own line at x, within `largeur` twips when it is above 0
// (ImprimeCellule); the y position after the last one.
long PrintNomAnimaux(const QString& texte, long x, long largeur = 0);
// Reprints nothing: a blank line in the size + 4 keeps the line height, then font and size change.
void ChangePolice(const QString& police, int taille);
// 0 to 20 millimetres, stored in N°/MargeLeft.
void SaisieMarge(const QVariant& valeur);
// Back and text colour of the cells of a block of the grid; the current cell is left on the
// block's first cell and the selection on the block.
void ColoreCellules(ui::GrilleFlex* grille, int ligne1, int ligne2, int colonne1, int colonne2,
                    const QColor& fond, const QColor& texte);

} // namespace ModVOLYRA

namespace PrtMemo {
// Each line of the text (cut at CR LF only, never wrapped) at x; the y position after the last
// line, 0 for an empty text.
long PrintMemo(const QString& texte, long x);
// A text of a box or a grid cell, whose lines may end in LF or CR alone, with every line break
// made CR LF: PrintMemo then starts each of its lines at x, where the printer would start a lone
// LF at the left edge.
QString LignesMemo(const QString& texte);
} // namespace PrtMemo
