#pragma once
// The judging sheets: per judge, blocks of ruled rows with the pre-printed cage numbers (and on
// request the weight of the cage's first ring), a page holding two to four blocks side by side.
#include "platform/dao/dao.h"
#include "platform/print/printer.h"

#include <QMap>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace VolyraJudges {

struct OptionsFeuilles {
    bool Poids = false;        // "Colonne Poids"
    bool EC = false;           // "Colonne EC/Prix"
    bool PoidsPositif = false; // "Uniquement poids > 0"
    int Colonnes = 3;
    int Lignes = 0;        // the typed line count, 0 with "Maximum de ligne"
    bool SautJuge = false; // "Saut de page par juge"
};

struct CageFeuille {
    qint32 NCage = 0;
    int CodeJuge = 0;
    QVariant Poids; // of the cage's first ring; Null without ring or weight
};
// Every cage that has a judge, by judge and cage number; with `poidsPositif` only those whose
// first ring weighs more than 0.
std::vector<CageFeuille> CagesAJuger(dao::Database& db, bool poidsPositif);
// Judges' names by code.
QMap<int, QString> NomsJuges(dao::Database& db);

inline constexpr double TwipsParMm = 56.68;

struct Disposition {
    double Gauche = 0;    // the left margin, twips
    long LargeurBloc = 0; // twips
    int Lignes = 0;       // cage rows per block
    int HauteurLigne = 283;
};
// The width a block's grid needs, in millimetres: 80 with EC/prize, 70 with the weight, else 50.
int LargeurGrilleMm(const OptionsFeuilles& o);
// The blocks on the printable area (twips) after the left margin (mm); none when they overlap.
std::optional<Disposition> Dispose(const OptionsFeuilles& o, double largeur, double hauteur,
                                   int margeGaucheMm);

struct SuiviFeuilles {
    std::function<void(int fait, int total)> Avance;
    std::function<bool()> Annule; // true stops after the current cage
};
// Prints the blocks, then ends the document (what was printed so far comes out after a cancel).
void ImprimeFeuilles(print::Printer& p, const std::vector<CageFeuille>& cages, const OptionsFeuilles& o,
                     const Disposition& d, const QMap<int, QString>& noms, const QString& nomAssociation,
                     const SuiviFeuilles& suivi = {});

} // namespace VolyraJudges
