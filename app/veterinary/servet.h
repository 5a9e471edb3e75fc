#pragma once
// Table SerVet: the departmental veterinary services, one row per two-character département
// code. The list items, one service read and saved (every save stamps DtModif with the day), the
// phone rule and the creation of a missing table as the current schema has it.
#include "platform/dao/dao.h"
#include "platform/dao/writeback.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace VolyraVeterinary {

struct FicheSerVet {
    QString CodeDep, Nom, Adr1, Adr2, Adr3, CdP, Ville, Pays, Ind, Tel, Fax, Mail;
    QVariant DtModif;      // a date, or Null
    dao::StoredRow Stocke; // the row as stored when read
};

// "69 - Nom": the code in a two-character slot (padded with a blank, or cut), " - ", the name.
QString ItemService(const QString& code, const QString& nom);
// Every service as a list item, in code order.
QStringList ListeServices(dao::Database& db);
std::optional<FicheSerVet> LitService(dao::Database& db, const QString& code);

bool TableSerVetExiste(dao::Database& db);
// Creates SerVet with its thirteen fields and its primary index "CodeDep".
void CreeTableSerVet(dao::Database& db);

// Ind, Tel and Fax as stored: with the phone mask the number typed (digits, blanks skipped,
// leading zeros lost, "0" for none), without it the first `longueur` characters.
QString TelephoneStocke(const QString& saisie, bool masque, int longueur);

// Checks and writes one service (one transaction), DtModif = `jour`. The refusal, or "" once
// saved: "Le Code doit être sur 2 Chiffres", "Ce Code Existe Déja" (creation), "Ce Nom Existe
// Déja" (the key taken meanwhile by another station), "Le nom du service est obligatoire",
// "Ce service n'existe plus" (changed while another station deleted it). A service the window
// loaded (`chargee`: its boxes as they showed it, with the row then stored) gets only the fields
// changed since, through ModVOLYRA::EcritChangements: a field another station changed meanwhile
// keeps its value and is told in `avis`, a row deleted meanwhile is refused with the deletion.
QString EnregistreService(dao::Database& db, const FicheSerVet& f, bool creation, const QDate& jour,
                          const FicheSerVet* chargee = nullptr, QString* avis = nullptr);

} // namespace VolyraVeterinary
