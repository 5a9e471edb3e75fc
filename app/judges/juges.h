#pragma once
// Table Juge: the judges of the show, their specialities (one "O" or "N" per category digit in
// Spe) and their ten five-character counters of assigned cages (Nbr), kept by the assignment.
#include "platform/dao/dao.h"
#include "platform/dao/writeback.h"

#include <QString>
#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace VolyraJudges {

inline constexpr int NbrCategories = 10;
inline constexpr int LongueurCompteur = 5;
// A new judge, or every judge after the cage numbering: ten counters reading "00000".
QString CompteursVides();

// Whether the judge judges category digit c: character c + 1 of Spe is exactly "O" (a lower-case
// o is not a speciality; a missing character reads "N").
bool ASpecialite(const QString& spe, int c);
// The ten characters from the ticked boxes: "O" for a ticked one, "N" otherwise.
QString Specialites(const std::array<bool, NbrCategories>& cochees);
// The counter of digit c read as a number (blanks ignored; 0 when the field holds no digit).
int Compteur(const QString& nbr, int c);
// Nbr with the counter of digit c rewritten: the number left-justified, padded with blanks to
// five characters; the other counters are kept as they are.
QString AvecCompteur(QString nbr, int c, int valeur);

struct LigneJuge {
    int CodeJuge = 0;
    QString Nom;
};
// Every judge, active or not, in name order.
std::vector<LigneJuge> ListeJuges(dao::Database& db);
// The highest code stored, 0 for an empty table.
int DernierCode(dao::Database& db);

struct FicheJuge {
    int CodeJuge = 0;
    QString Pol, Nom, Adr1, Adr2, CdP, Ville, Pays, Mail, Ind, Tel;
    bool Actif = true;
    std::array<bool, NbrCategories> Spe{};
    QString Nbr; // read only: written on creation, kept by the assignment afterwards
    // The row as stored when it was read: a save compares with it what is stored then.
    dao::StoredRow Stocke = {};
};
std::optional<FicheJuge> LitJuge(dao::Database& db, int code);

// The caption of speciality box c: the digit, a blank and the category's name, or "Spécialité "
// and the digit when the category has no row.
QString LegendeSpecialite(dao::Database& db, int c);

// Phone fields as stored: with the mask on the number read from the box (digits, blanks between
// them skipped, "0" when none); with it off the box's first `longueur` characters.
QString TelephoneStocke(const QString& saisie, bool masque, int longueur);
// The prefix (`indicatif`) or the number as the record frame shows the stored text, and as it
// stores the text of its box, with the show's phone mask as it is now.
QString TelephoneAffiche(const QString& stocke, bool indicatif);
QString TelephoneSaisi(const QString& texte, bool indicatif);

// Checks and writes the judge (a creation gets fifty "0" counters). The refusal, or empty once
// written: "Adresse mail invalide", "Ce Code Existe Déja", "Ce Nom Existe Déja", "Erreur
// Indeterminé" (an edited row gone, not loaded here), "Nom Obligatoire", "Code juge invalide".
// With the judge as loaded (`chargee`, its phones as stored), an edit writes only the fields whose
// value in the frame differs from the frame's form of the row loaded (a Spe kept as "ONO" or Null
// is not rewritten while no box changes); the fields that another station changed too keep its
// value and `avis` says which. A judge another station deleted since is not stored again: the
// refusal says so.
QString EnregistreJuge(dao::Database& db, const FicheJuge& f, bool creation,
                       const FicheJuge* chargee = nullptr, QString* avis = nullptr);

// Cages whose judge is `code`.
int CagesDuJuge(dao::Database& db, int code);
// Deletes the judge unless cages are still his (counted on InsDet, not on his counters): the
// refusal names the count; "Juge introuvable" when the row is gone.
QString SupprimeJuge(dao::Database& db, int code);

// Sets the active flag of every judge to `valeur`, writing only those that differ; `avance`
// receives (judges done, judges) after each. One transaction.
void ChangeActif(dao::Database& db, bool valeur, const std::function<void(int, int)>& avance = {});

} // namespace VolyraJudges
