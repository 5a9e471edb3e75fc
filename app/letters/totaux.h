#pragma once
// The money summary of the cage-return letter: its lines, in the show's currency and in the
// exhibitor's own, and the balance through the core's one balance rule; the prize-money check.
#include "core/app/solde.h"
#include "platform/dao/currency.h"
#include "platform/dao/dao.h"

#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

namespace VolyraLetters {

// What the summary reads of a registration.
struct Inscription {
    ModVOLYRA::Montants montants;   // an empty amount counts as 0
    QVariant recompenseEnregistree; // as stored: an empty one never differs from the computed
    float cuvDev = 0;               // sales credit in his own currency
};
std::optional<Inscription> LitInscription(dao::Database& db, int codeEle);

struct Devise {
    bool avec = false;
    float taux = 1; // show's currency per unit of his; 0 is taken as 1
};

struct LigneTotal {
    QString libelle;
    dao::Currency montant;
    std::optional<float> devise; // with a currency of his own
};

struct Totaux {
    std::vector<LigneTotal> lignes;
    dao::Currency solde;
    float soldeDevise = 0;
};

// The lines of the box in their order (balance line only when the balance is not 0).
Totaux CalculeTotaux(const Inscription& ins, const ModVOLYRA::Valeur& valeur, const QString& valeurTexte,
                     Devise devise);

// The prize money of the exhibitor's awarded cages: each cage counted once, awards not found
// and empty amounts adding nothing. Without a category digit, over all his cages, which is what
// the recorded prize money of the registration is compared with on every letter of his.
dao::Currency RecompenseCalculee(dao::Database& db, int codeEle);

// The recorded prize money differs from the computed one (an empty record never does).
bool RecompenseDiffere(const QVariant& enregistree, dao::Currency calculee);
// The question asked when it differs.
QString QuestionRecompense(dao::Currency enregistree, dao::Currency calculee);
// Keeps the computed prize money on the registration over the amount recorded when the letter
// read it (`enregistree`): written only while that amount is still stored, so that an amount the
// award desk of another station recorded since is kept and told. `montant` is then the amount
// the registration holds; none when another station deleted it (`avis` tells it, nothing written).
struct Retenue {
    std::optional<dao::Currency> montant;
    QString avis; // what the user is told, empty when nothing is to be told
};
Retenue RetientRecompense(dao::Database& db, int codeEle, const QVariant& enregistree, dao::Currency montant,
                          const QString& ou);

// An amount as the letters print it: "###,##0.00" with the locale's separators.
QString FormatMontant(double montant);

} // namespace VolyraLetters
