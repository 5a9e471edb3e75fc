#pragma once
// The consistency test of a show database: compares it with the show database's shape and
// writes one report line for every missing, extra or differing table, field, index, property
// and label row. It never changes the database (it is opened read-only).
#include "platform/dao/dao.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace baseprobe {

// DAO's French name of a field type ("Entier", "Texte"…); "" for an unknown code.
QString NomTypeFrancais(int type);
// "34 = UpdatableField VariableField ": the value, " = ", then each attribute bit's name.
QString TexteAttributs(long attributes);

class Probe {
public:
    // The report, line by line, in the order written.
    const QStringList& Report() const { return List1; }
    // True when a line of the report is a difference (the report is then offered by mail).
    bool Erreur() const { return Erreur_; }

    // Runs the test on the database at `path`. A missing file only adds its line to the last
    // report and returns false (no test ran, nothing to offer); a file that cannot be opened or
    // read gives a line and no difference flag.
    bool CmdOk_Click(const QString& path);

    // The primitives, public for the window and the tests.
    void List1AddItem(const QString& line) { List1 << line; }
    void ExisteChamp2(const QString& NomChamp, int TypeF, int Size, bool Allow, bool TestDefaut,
                      const QString& Defot, long Attribut);
    void ExisteIndex(const QString& NomIndex, bool Primaire, bool Unique, const QString& Relation);
    bool ExisteTable(const QString& NomTable);
    void CompteChamps(int expected);
    void ChampsEnTrop();
    void IndexEnTrop();
    void TablesEnTrop();
    void TestEtiq2(const QString& Poste, int Seq, const QString& Texte);

    // For tests of the primitives: the table they work on.
    void Ouvre(dao::Database&& db) { DbTest = std::move(db); }
    void SetTable(const QString& name);

private:
    // An index as the engine holds it: its own name, and the name the catalogue knows it by.
    struct IndexMoteur {
        QString Name, sqlName;
        bool Unique = false;
        QStringList Fields; // "+Field" or "-Field"
    };
    const IndexMoteur* IndexDuMoteur(const QString& name) const;
    static void LitDefinition(const QString& sql, IndexMoteur& i);
    void TesteTable(const QString& name);
    // Runs one check of a table; a database error becomes a finding and the run goes on.
    void Controle(const QString& table, const std::function<void()>& controle);
    void Finding(const QString& line) {
        List1AddItem(line);
        Erreur_ = true;
    }

    dao::Database DbTest;
    dao::TableDef RsTable;           // the fields and indexes of the table under comparison
    std::vector<IndexMoteur> Moteur; // the engine's indexes of that table
    QString NameTable;
    QStringList ListeChamps, ListeIndex, ListeTables;
    QStringList List1;
    bool Erreur_ = false;
};

} // namespace baseprobe
