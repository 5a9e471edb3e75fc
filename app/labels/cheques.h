#pragma once
// The return cheques: the exhibitors the show owes money to and what one cheque prints.
#include "core/app/solde.h"
#include "platform/dao/currency.h"
#include "platform/dao/dao.h"

#include <QDate>
#include <QString>
#include <vector>

namespace Liste_Etiq {

// One line of the cheque list. The amount is the balance rounded once to cents (ties to even);
// that one value is listed, tested against 0 and printed in figures and in words.
struct LigneCheque {
    QString Nom;
    dao::Currency Montant;
};

// The balance rounded to cents.
dao::Currency MontantCheque(const dao::Currency& solde);

// Every registered exhibitor with a breeder row whose amount is above 0, by name.
std::vector<LigneCheque> Charge_Cheque(dao::Database& db, const ModVOLYRA::Valeur& v);

// The list's "Montant" column: the amount as a number in the computer's format.
QString TexteMontant(const dao::Currency& montant);

} // namespace Liste_Etiq

namespace Voly_Eti {

// The values of fields 0 to 4 of a cheque: figures, words, payee, date, place.
struct ValeursCheque {
    QString valeur[5];
};
ValeursCheque ValeursDuCheque(const dao::Currency& montant, const QString& ordre, const QDate& jour,
                              const QString& lieu);

// What a field other than the words prints: a constant of more than one character, then the value.
QString TexteChamp(const QString& constante, const QString& valeur);

} // namespace Voly_Eti
