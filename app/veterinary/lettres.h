#pragma once
// The letters to the veterinary services: the countries of the participating exhibitors, the
// selection of one letter (the exhibitors of a département range or of a country, one row per
// exhibitor and category with his number of cages), the address block of the service, and the
// printing of one letter on the program's printer. Every value is bound.
#include "platform/dao/dao.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

namespace VolyraVeterinary {

struct PaysParticipants {
    QVariant pays; // Null for exhibitors without a country
    int nombre = 0;
};
// The countries of the participating exhibitors with their number.
std::vector<PaysParticipants> PaysDesParticipants(dao::Database& db);
// "FRANCE" in any case and the empty text are ticked at first; a missing country is not.
bool CocheParDefaut(const QVariant& pays);

struct LigneLettre {
    QString Nom, NEleveur, CdP, Ville, Cat;
    int Nombre = 0;
};
// Grouped mode: the exhibitors whose postcode lies between the code + "000" and the code + "999"
// and whose country is one of `pays`; by postcode, name and category.
std::vector<LigneLettre> SelectionDepartement(dao::Database& db, const QString& code,
                                              const QStringList& pays);
// Per-country mode: the exhibitors of that country.
std::vector<LigneLettre> SelectionPays(dao::Database& db, const QString& pays);

// The address block of the département's service: "Service Vétérinaire" when it has no row,
// which is then added with that name; its Pays only when longer than one character.
QString AdresseDepartement(dao::Database& db, const QString& code);
// The address block of the first service (by code) of that country, always ending with its Pays;
// five empty lines and the country when there is none.
QString AdressePays(dao::Database& db, const QString& pays);
// The name each category takes in the letters: NomSerVet, else NomCat; by CodeCat.
QHash<QString, QString> NomsCategories(dao::Database& db);

struct Lettre {
    QString titre;   // the job's name: the département code or "00_" and the country
    QString adresse; // the service's address block
    std::vector<LigneLettre> lignes;
};

struct MiseEnPage {
    QString association, entete, haut, bas, police;
    int margeGauche = 0;          // millimetres
    bool numeros = false;         // breeder numbers before the names
    std::function<bool()> nombre; // print the cage count before each category (read at each row)
    QDate jour;
    QHash<QString, QString> categories;
};

// Prints one letter as one job; `avance` gets (rows done, rows) after each row and returns true
// to stop the letter there (it is then closed like any other). The reserve at the foot of each
// page is the bottom text's height in the font it is printed in, plus 1000 twips.
void ImprimeLettre(const Lettre& l, const MiseEnPage& m, const std::function<bool(int, int)>& avance = {});

} // namespace VolyraVeterinary
