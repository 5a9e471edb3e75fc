#pragma once
// The lists kept in table Tables under one Pos (cage sizes TC, shipping modes ME, currencies
// DV): one row per code in Arg, walked in key order; codes compare without regard to case.
#include "platform/dao/dao.h"
#include "platform/dao/writeback.h"

#include <QString>
#include <QVariant>
#include <map>
#include <optional>
#include <vector>

namespace VolyraTables {

struct LigneTables {
    QString Arg;
    QString Txt;
    QVariant Nbr; // Null stays Null
    bool On = false;
    dao::StoredRow Stocke = {}; // the row as stored when read
};

std::vector<LigneTables> ListeLignes(dao::Database& db, const QString& pos);
std::optional<LigneTables> LitLigne(dao::Database& db, const QString& pos, const QString& arg);
// Adds the row, or overwrites the one of that key (its Arg keeps its stored spelling). With the row
// as the frame loaded it (`chargee`), the row gets only the fields changed since (ReecritLigne);
// `avis` names the fields another station changed too. The refusal when another station deleted
// the loaded row (it is not added again), else empty.
QString EcritLigne(dao::Database& db, const QString& pos, const LigneTables& ligne,
                   const LigneTables* chargee = nullptr, QString* avis = nullptr);
void SupprimeLigne(dao::Database& db, const QString& pos, const QString& arg);

// Rows of `table` whose `champ` holds the value: how the tabs see whether an entry is in use.
// Table and field are names of the schema, never typed text.
int CompteLignes(dao::Database& db, const char* table, const char* champ, const QVariant& valeur);

// A tab's save of a row its frame loaded (ModVOLYRA::EcritChangements): in `avis` (when given) the
// fields another station changed too, named "<ou>, <caption>". The refusal when another station
// deleted the row meanwhile (nothing written), else empty.
QString ReecritLigne(dao::Database& db, const QString& table, const dao::RowKey& cle,
                     const std::vector<dao::FieldChange>& champs, const QString& ou,
                     const std::map<QString, QString>& libelles, QString* avis);

// The refusal of the save of a row that is no longer stored: with the row as the frame loaded it,
// another station deleted it since (ModVOLYRA::AvisSupprime of `ou`, the row named as the save's
// other messages name it); without, the row was never there.
QString RefusAbsente(bool chargee, const QString& ou);

// The refusal of a save whose fields, merged with another station's change since the load, would
// break a rule of the row (`motif`): nothing is written.
QString RefusAutrePoste(const QString& motif);

} // namespace VolyraTables
