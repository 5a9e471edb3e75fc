#pragma once
// The frame of an upgrade step: its start and end lines, and the handling of each action's
// error (logged, a beep, then the next action). An error that only says the change is there
// already (a field, table, index or relation that exists) is logged and does not fail the step;
// any other error does, and the run then keeps the original database as it was.
#include "core/common/gestionerr.h"
#include "platform/dao/dao.h"
#include "tools/schemalift/journal.h"

#include <functional>
#include <initializer_list>

namespace schemalift {

// 3010 table, 3012 relation, 3191 field, 3283 primary key, 3284 index: already there.
bool DejaFait(int number);

class Cadre {
public:
    // `numero` is the step's version number: 404 is "Version404" and "4.04".
    Cadre(dao::Database& db, Journal& journal, int numero);

    dao::Database& Db;
    Journal& journal;

    const QString& Nom() const { return nom_; }
    void Log(const QString& texte) { journal.Message(texte); }
    void Debut();
    void Fin();

    // One action: true when it succeeded. `tolere` are further numbers that are logged without
    // failing the step (a seed row that is there already).
    bool Essaie(const std::function<void()>& action, std::initializer_list<int> tolere = {});
    // Actions in order, stopping at the first failure (the copy-and-swap of a field: the old
    // field is never dropped once a copy failed).
    bool Suite(std::initializer_list<std::function<void()>> actions);
    // A refusal of the step's own rules: logged, the step failed.
    void Echec(const QString& raison);

    bool Reussi() const { return echecs_.isEmpty(); }
    const QStringList& Echecs() const { return echecs_; }

    // Logs "Ajout champs " + the name (or `libelle`) and appends the field: true when this run
    // created it, so that its initialising update runs only then.
    bool AjouteChamp(const QString& table, const dao::Field& field, const QString& libelle = QString());
    // Appends the table: true when this run created it.
    bool AjouteTable(const dao::TableDef& def);
    // Runs the statement, every row or none; with `requete` the statement is logged first
    // ("Requete de mise à jour : ").
    bool Execute(const QString& sql, const QVariantList& params = {}, bool requete = false);

    // A hook that may take an error over before the frame (step 4.00's duplicate awards):
    // true when it handled the error.
    std::function<bool(const ModGestionErr::InfoErreur&)> prioritaire;

private:
    QString nom_;
    QString texte_;
    QStringList echecs_;
};

// Values of a new row, by field name.
using Valeurs = std::vector<std::pair<QString, QVariant>>;
// Adds one row to a recordset; a row that the database refuses is dropped before the error goes
// on, so the recordset takes the next row.
void AjouteLigne(dao::Recordset& rs, const Valeurs& valeurs);

// A field of the given type and size, the zero-length rule set.
dao::Field Champ(const QString& name, int type, int size = 0, bool zeroLength = false);
// An index from "A;B" field names.
dao::Index Cle(const QString& name, const QString& fields, bool primary, bool unique);
// The statement as the log shows it: each bound "?" replaced by its value written as SQL.
QString TexteRequete(const QString& sql, const QVariantList& params);
// "4.04" for 404.
QString TexteVersion(int numero);

} // namespace schemalift
