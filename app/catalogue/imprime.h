#pragma once
// The printed catalogue: one to three columns per page, each level in its own font, spacing,
// left offset and constant; the cage line as fixed-width cells measured on sample texts, the price
// ending one blank before its cell's edge; every text brought down to fit its cell and column; a column ends
// when the next line would come too close to the bottom margin, and separator lines may stand between the
// columns.
#include "app/catalogue/production.h"
#include "platform/print/printer.h"

#include <functional>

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

// The width in millimetres left free in a column for the chosen cells; negative when they do
// not fit.
int CalculLargeur(print::Printer& p, const MiseEnPage& m, const Options& o);

class SortieImprimante : public Sortie {
public:
    SortieImprimante(print::Printer& p, const MiseEnPage& m, const Options& o,
                     std::function<void(const QString&)> policeAbsente = {});
    // Page set-up: starts the document at the top margin and measures the cells.
    void Debut();
    void Titre(const Entete& entete) override;
    void Cage(const Cellules& cellules) override;
    // The separator lines of the last page, then the job is sent.
    void Fin();

    int ColonneCourante() const { return colonne_; }

private:
    void police(int niveau);
    void sautColonne(double limite);
    void traitColonnes();
    double gauche(int niveau) const;
    // The right edge of the current column.
    double droite() const;
    // One line of a heading at x, within the column.
    void ligneTitre(const QString& texte, double x);

    print::Printer& p_;
    MiseEnPage m_;
    Options o_;
    std::function<void(const QString&)> absente_;
    int colonne_ = 0;
    double margeHaut_ = 0, margeGauche_ = 0, largeurColonne_ = 0, limiteBas_ = 0;
    double yMaxiPage_ = 0; // lowest position reached on the current page
    std::array<double, NbrColonnes> largeurPos_{};
};

} // namespace VolyraCatalogue
