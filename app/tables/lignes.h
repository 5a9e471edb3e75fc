#pragma once
// The lists kept in table Tables under one Pos (cage sizes TC, shipping modes ME, currencies
// DV): one row per code in Arg, walked in key order; codes compare without regard to case.
#include "platform/dao/dao.h"

#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

namespace VolyraTables {

struct LigneTables {
    QString Arg;
    QString Txt;
    QVariant Nbr; // Null stays Null
    bool On = false;
};

std::vector<LigneTables> ListeLignes(dao::Database& db, const QString& pos);
std::optional<LigneTables> LitLigne(dao::Database& db, const QString& pos, const QString& arg);
// Adds the row, or overwrites the one of that key (its Arg keeps its stored spelling). With the row
// as the frame loaded it (`chargee`), an existing row gets only the fields changed since; the
// fields another station changed too keep its value and `avis` names them.
void EcritLigne(dao::Database& db, const QString& pos, const LigneTables& ligne,
                const LigneTables* chargee = nullptr, QString* avis = nullptr);
void SupprimeLigne(dao::Database& db, const QString& pos, const QString& arg);

// Rows of `table` whose `champ` holds the value: how the tabs see whether an entry is in use.
// Table and field are names of the schema, never typed text.
int CompteLignes(dao::Database& db, const char* table, const char* champ, const QVariant& valeur);

} // namespace VolyraTables
