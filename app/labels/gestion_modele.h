#pragma once
// The rules of the sheet model editor, without widgets: the boxes read as numbers, the live page
// figures (totals and what remains of the page), the sketch of the sheet at scale, the check of
// a sheet against the printer's page and the writing of the model into Etiq.
#include "app/labels/modeles.h"

#include <QLineF>
#include <QString>
#include <optional>
#include <vector>

namespace Voly_Eti {

// The boxes of the editor as typed (the user's decimal separator).
struct SaisieModele {
    QString Code, Nom, Hauteur, Largeur, NbrLar, NbrHaut, EspLar, EspHaut, MarGauche, MarHaut;
};

// A size box as a number: digits with one decimal separator ("," or "."); none when it is empty,
// holds two separators or anything else.
std::optional<double> NombreSaisi(const QString& texte);
// The model of the boxes, or the French message naming the first box that holds no number, or a
// number no sheet has: a label's height or width of 0 or less, a count that is not a whole number
// of 1 to 99 (of 0 to 99 on the cheque form, whose counts are fixed), a gap or margin below 0.
// Code and name are taken as typed.
struct LectureModele {
    std::optional<Modele> modele;
    QString refus;
};
LectureModele LitSaisie(const SaisieModele& s);
// The same for the live figures: a box without a number counts as 0, so they never stop.
Modele SaisieApproximative(const SaisieModele& s);
// A model's sizes in the boxes, written with the user's decimal separator.
SaisieModele SaisieDe(const Modele& m);

// A number in the user's decimal separator: as short as it is (single precision), or with a
// fixed count of decimals.
QString TexteNombre(double v);
QString TexteNombre(double v, int decimales);

// The printer's page in whole millimetres as the sketch takes it: twips ÷ 568 × 10, rounded
// (halves to even); the line above the boxes.
int PageMm(double twips);
QString TextePage(int pageLarg, int pageHaut);

// The total lines beside the height and width boxes: the sheet's total (one gap fewer than
// labels) and what remains of the page.
QString TexteHauteur(const Modele& m, int pageHaut);
QString TexteLargeur(const Modele& m, int pageLarg);

// The scale of the sketch (twips a millimetre) for the room left on the screen, 35 when the page
// size is not known.
inline constexpr int EchelleDefaut = 35;
int Echelle(double placeHaut, double placeLarg, int pageHaut, int pageLarg);
// The lines of the sketch, in the sketch box's twips: each label a rectangle, each gap a pair of
// lines.
std::vector<QLineF> Esquisse(const Modele& m, int echelle);

// Why the sheet does not fit the printer's page (its size in twips), for the status bar; empty
// when it fits. The sheet takes its margin, its labels and the gaps between them, in whole
// millimetres; it fits a page that the printer gives rounded to its unit (595 pt for A4's 210 mm),
// and a refusal gives the page in millimetres with at most one decimal.
QString RefusPage(const Modele& m, double largeurTwips, double hauteurTwips);

// A model as the editor loaded it: its values and the row as stored then.
struct ModeleCharge {
    Modele modele;
    dao::StoredRow stocke;
};
// The model of the code as stored now, none when missing.
std::optional<ModeleCharge> ChargeModele(dao::Database& db, const QString& code);

struct EnregistrementModele {
    QString refus; // why nothing was written ("Code Existe déja"), empty when written
    QString avis;  // the values typed here that another station changed too, kept (AvisEcarts)
    std::optional<ModeleCharge> charge; // the model as stored after the write, for the next one
};
// Writes the model in one transaction. A new model is refused when its code is in use (letter case
// and trailing blanks aside), with "Code Existe déja"; its code is stored without trailing blanks.
// A change writes back over the row as `charge` loaded it only the values typed since (compared in
// the editor's own form of the loaded row), a value another station changed since kept and told
// (ModVOLYRA::EcritChangements); without `charge`, over the row as stored now. A model deleted
// meanwhile is added again whole.
EnregistrementModele EnregistreModele(dao::Database& db, const Modele& m, bool nouveau,
                                      const std::optional<ModeleCharge>& charge = std::nullopt);

} // namespace Voly_Eti
