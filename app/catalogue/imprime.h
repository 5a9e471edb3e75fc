#pragma once
// The printed catalogue: one to three columns per page, each level in its own font, spacing,
// left offset and constant; the cage line as fixed-width cells measured on sample texts (brought
// into the column in proportion when the row is wider), the price ending one blank before its
// cell's edge; every text fitted to its cell by the one cell rule, a blank clear of the next, and
// never below a legible size: what cannot print so is counted (Omissions); a column ends when the
// next line would come too close to the bottom margin, and separator lines may stand between the
// columns.
#include "app/catalogue/production.h"
#include "core/app/impression.h"
#include "platform/print/printer.h"

#include <QHash>

#include <functional>
#include <optional>

namespace VolyraCatalogue {

// The printer panel: the five levels and the page.
struct MiseEnPage {
    TableNiveaux Niveaux;
    int NbrColonne = 1;
    bool Trais = false;
    int MargeHaut = 0, MargeBas = 0, MargeGauche = 0; // millimetres
};

// Reserve kept above the bottom limit before each level, in twips.
int Reserve(int niveau);
// A font name that this system can print with (its own or one of the installed substitutes).
bool PoliceExiste(const QString& nom);
// The level's font on the printer; a font that does not exist is reported through `absente` and
// the printer keeps the font it had.
void PrinterFont(print::Printer& p, const PoliceNiveau& police,
                 const std::function<void(const QString&)>& absente);

// The cells of a cage line on the page, by printing position: each one's width (its sample's in
// the cage-line font, all brought into a column's room in the same proportion when the row is
// wider), in twips.
struct Rangee {
    std::array<double, NbrColonnes> Largeur{};
    double Place = 0; // a column's room for the cells, after the line's left offset
    double Total = 0; // the cells' own width, before any narrowing
    // The width the row lacks on the page, all columns together (0 when it fits).
    double Manque = 0;
};
// By printing position, twips.
using Largeurs = std::array<double, NbrColonnes>;
// The row on the printer as it stands (its size and the cage line's font, which it leaves set).
// Given the widest value of each position in that font, a row that leaves room in its column
// widens the cells whose values need it, from that room (in proportion to their needs when it
// is short).
Rangee RangeeCage(print::Printer& p, const MiseEnPage& m, const Options& o,
                  const Largeurs* valeurs = nullptr);

// The width in millimetres left free on the page for the chosen cells; negative when they do not
// fit.
int CalculLargeur(print::Printer& p, const MiseEnPage& m, const Options& o);
// The millimetres the cells lack on the page, rounded up: 0 when they fit.
int MillimetresManquants(const Rangee& r);

// What a printout leaves out, by column (cage lines) and by heading level: the cells printed in
// part (a name's beginning) and those not printed at all.
struct Omissions {
    int Lignes = 0;                                                     // cage lines
    std::array<int, 4> Entetes{};                                       // headings of levels 0 to 3
    std::array<int, NbrColonnes> CellulesCoupees{}, CellulesAbsentes{}; // by column (1 to 11)
    std::array<int, 4> TitresCoupes{}, TitresAbsents{};
    bool Vide() const;
    // Nothing left out here that `autre` does not leave out as often.
    bool ComprisDans(const Omissions& autre) const;
    bool operator==(const Omissions&) const = default;
    // "Coupés : Nom Eleveur (3 sur 128).", "Rien d'imprimé : Prix (128 sur 128), ...", a line each;
    // empty when nothing is left out. `titres`: the columns' captions.
    QString Texte(const Titres& titres) const;
};
// The cage lines and headings of that catalogue fitted as the printout fits them on the printer
// as it stands, nothing drawn: what it would leave out, and the widest value of each position
// in the cage line's font, which the printout's row is then given.
struct Comptage {
    Omissions Omis;
    Largeurs PlusLarges{};
};
Comptage CompteOmissions(dao::Database& db, print::Printer& p, const MiseEnPage& m, const Options& o);
// The width question, when the cells lack room on the page: the shortfall, then what will not
// print whole; empty when they fit.
QString QuestionLargeur(const Rangee& r, const Omissions& omis, const Titres& titres);

class SortieImprimante : public Sortie {
public:
    SortieImprimante(print::Printer& p, const MiseEnPage& m, const Options& o,
                     std::function<void(const QString&)> policeAbsente = {});
    // Reads every line, draws nothing, opens no job: the count alone (Termine gives it).
    static SortieImprimante Compte(print::Printer& p, const MiseEnPage& m, const Options& o);
    // The count's lines fitted as the printout fits them.
    Comptage Termine();
    // The widest value of each position, before Debut: the row's cells take room for them.
    void ValeursLesPlusLarges(const Largeurs& l) { plusLarges_ = l; }
    // Page set-up: starts the document at the top margin and measures the cells.
    void Debut();
    void Titre(const Entete& entete) override;
    void Cage(const Cellules& cellules) override;
    // The separator lines of the last page, then the job is sent.
    void Fin();

    int ColonneCourante() const { return colonne_; }
    // What the lines so far left out.
    const Omissions& Omis() const { return omis_; }

private:
    void police(int niveau);
    void sautColonne(double limite);
    void traitColonnes();
    double gauche(int niveau) const;
    // The right edge of the current column.
    double droite() const;
    enum class Tenue { Entiere, Coupee, Absente };
    // One line of a heading at x, within the column.
    Tenue ligneTitre(const QString& texte, double x);

    print::Printer& p_;
    MiseEnPage m_;
    Options o_;
    std::function<void(const QString&)> absente_;
    int colonne_ = 0;
    double margeHaut_ = 0, margeGauche_ = 0, largeurColonne_ = 0, limiteBas_ = 0;
    double yMaxiPage_ = 0; // lowest position reached on the current page
    Rangee rangee_;
    double blanc_ = 0; // a blank of the cage line, kept clear after the price
    int nbrPositions_ = 0;
    std::array<int, NbrColonnes> colonneA_{}; // the column printed at each position
    bool dessine_ = true;
    QHash<QString, bool> polices_; // the levels' fonts: whether each exists
    // The cells fitted so far by position, from their cell's left edge.
    std::array<QHash<QString, ModVOLYRA::CelluleAjustee>, NbrColonnes> ajustees_;
    print::PrintFont policeAjustees_;
    Omissions omis_;
    std::optional<Largeurs> plusLarges_;
    // The count: each value of the cage lines by position, with the lines it stands on.
    std::array<QHash<QString, int>, NbrColonnes> valeurs_;
};

} // namespace VolyraCatalogue
