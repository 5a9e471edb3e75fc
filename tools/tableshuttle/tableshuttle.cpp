/*
 * Builds the exchange file, fills it from one show and takes its rows into another. On export,
 * CopieBase creates the empty tables; Exporte then runs the queries made by the SQL functions and
 * passes each recordset to ChargeTable. On import, Importe clears the chosen tables, adds the rows
 * that the show does not hold yet and gives breeders and judges new codes. Both directions pair
 * fields by name through Correspond, and a refused table comes back as a message while the other
 * tables go on. Exporte and Importe each use one transaction, committed after the last copy.
 */
#include "tools/tableshuttle/tableshuttle.h"

#include "core/common/apiini.h"
#include "core/common/fonction.h"
#include "core/common/gestionerr.h"
#include "platform/shell/shell.h"
#include "schema/version.h"

#include <QDateTime>
#include <QDir>

#include <optional>

namespace ModTableShuttle {

namespace {

using ModGestionErr::EcritLog;

// Quotes a table or field name for SQL, doubling an inner quote so that it can't end the name
// early: a"b becomes "a""b".
QString Nomme(const QString& name) {
    QString q = name;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// Reports a percentage: 3 rows of 4 give 75. An empty callback is skipped, and a total of zero
// reports 0 instead of dividing by it.
void Avance(const Progression& progression, const QString& statut, long fait, long total) {
    if (progression)
        progression(statut, total > 0 ? static_cast<float>(fait) / static_cast<float>(total) * 100.0f : 0.0f);
}

QString NumeroTexte(long n) {
    return QString::number(n);
}

// Where each field of a source table lands in the table of that name in the target: found by
// name, without regard to case as Jet names fields, whatever the order. Two shows of the same
// version hold the same tables, but an upgrade adds its fields at the end where a new show has
// them in the schema's order. A target field that the source lacks keeps its default; a source
// field that the target lacks, or holds with another type, refuses the copy, named in `refus`.
struct Correspondance {
    std::vector<int> cible; // for each source field, its position in the target
    QString refus;
};

// With source fields (Nom, CodeEle) and target fields (CodeEle, Nom), `cible` becomes {1, 0}.
// CopieTable and CopieCat write through these positions, while ChargeTable and the clearing check
// in Importe use just `refus`. An empty `refus` means the positions are complete.
Correspondance Correspond(const QString& table, const std::vector<dao::Field>& source,
                          const std::vector<dao::Field>& cible, const QString& conseil) {
    Correspondance c;
    for (const dao::Field& f : source) {
        const auto trouve = std::find_if(cible.begin(), cible.end(), [&](const dao::Field& g) {
            return g.Name.compare(f.Name, Qt::CaseInsensitive) == 0;
        });
        // A type of 0 on either side counts as unknown and matches whatever the other side holds;
        // the types must be equal only when both are known.
        QString motif;
        if (trouve == cible.end())
            motif = QStringLiteral("' n'existe pas dans la base de destination");
        else if (f.Type != 0 && trouve->Type != 0 && f.Type != trouve->Type)
            motif = QStringLiteral("' n'a pas le même type dans les deux bases de donnée");
        if (!motif.isEmpty()) {
            c.refus = QStringLiteral("ATTENTION dans la table ") + table + QStringLiteral("\r\nle champ '") +
                      f.Name + motif;
            if (!conseil.isEmpty()) c.refus += QStringLiteral("\r\n\r\nCONSEIL :\r\n") + conseil;
            // The first bad field ends the search. The partial positions are dropped so that a
            // refused result can't be used as a shorter mapping.
            c.cible.clear();
            return c;
        }
        c.cible.push_back(static_cast<int>(trouve - cible.begin()));
    }
    return c;
}

} // namespace

QString MotPasseEchange() {
    return APIINI::GetINIString(CleMotPasse, QStringLiteral("PACKETVitrum"));
}

// The returned text holds the password in clear, so it must stay out of the log like the password
// itself.
QString Connexion(const QString& motPasse) {
    return QStringLiteral("MS Access;pwd=") + motPasse;
}

// Joins the digits of major and minor into one number: version 3.2 gives 32. CopieBase stamps this
// number in the exchange file and TestVersionFichier compares it, so both must keep using the same
// form.
int VersionPgm() {
    const shell::Version v = shell::ProgramVersion();
    return (QString::number(v.Major) + QString::number(v.Minor)).toInt();
}

// An empty result means that the file has the program's version. A file without the property gets
// its own message, since GetProperty would have nothing to read. The comparison is made on
// integers, but the message shows the property as it was stored.
QString TestVersionFichier(dao::Database& db, const QString& chemin) {
    if (!db.HasProperty(schema::VersionPropertyName))
        return QStringLiteral("ATTENTION ce fichier n'a pas d'indication de version\r\n") + chemin;
    const QVariant v = db.GetProperty(schema::VersionPropertyName);
    if (v.toInt() == VersionPgm()) return {};
    return QStringLiteral("Ce fichier est à la version ") + v.toString() +
           QStringLiteral("\r\nLe programme à la version ") + QString::number(VersionPgm());
}

// Serves as a filter in CopieBase, so the order here decides nothing; the tables are created in
// the order in which the source lists them. The names are compared with their case.
const QStringList& TablesEchange() {
    static const QStringList tables{"Eleveur", "Animaux", "Categorie", "Societe", "Juge"};
    return tables;
}

// The time is read at each call, so two calls can return two paths: a caller that needs the same
// file again must keep the result.
QString CheminLog() {
    return ModFonction::AjouteBackslash(QDir::tempPath()) + QStringLiteral("Volyra_Shuttle_") +
           QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss")) + QStringLiteral(".Txt");
}

// Copies the structure of the exchange tables, not their rows: ChargeTable adds those later and
// relies on the field names made here.
void CopieBase(const QString& nomBase, const QString& fichier, const QString& motPasse) {
    dao::Database source = dao::DBEngine::OpenDatabase(nomBase, false, true);
    dao::NewDatabase nouvelle(fichier, Connexion(motPasse));
    dao::Database& db = nouvelle.Db();
    db.BeginTrans();
    for (const dao::TableDef& def : source.TableDefs()) {
        // Tables with an attribute set, such as system or linked ones, are left out even if their
        // name is on the list.
        if (def.Attributes != 0 || !TablesEchange().contains(def.Name, Qt::CaseSensitive)) continue;
        EcritLog(QStringLiteral("Création table ") + def.Name);
        dao::TableDef copie(def.Name);
        for (const dao::Field& f : def.Fields) {
            EcritLog(QStringLiteral("Création champs ") + f.Name);
            dao::Field champ(f.Name, f.Type, f.Size);
            // The zero-length flag has a meaning for text and memo fields alone, so other types
            // keep the default.
            if (f.Type == dao::dbText || f.Type == dao::dbMemo) champ.AllowZeroLength = f.AllowZeroLength;
            champ.Required = f.Required;
            champ.DefaultValue = f.DefaultValue;
            copie.Fields.push_back(champ);
        }
        for (const dao::Index& i : def.Indexes) {
            EcritLog(QStringLiteral("Création Index ") + i.Name);
            dao::Index index(i.Name, i.fieldNames(), i.Primary, i.Unique);
            copie.Indexes.push_back(index);
        }
        db.CreateTable(copie);
    }
    // The stamp is written in the same transaction as the tables, so that tables and version are
    // committed together. ConseilVersion reads it again on import.
    db.CreateProperty(schema::VersionPropertyName, dao::dbLong, VersionPgm());
    db.CommitTrans();
    source.Close();
    // Place comes after the commit: an exception in the steps above leaves it uncalled.
    nouvelle.Place().Close();
}

// Returns an empty text when all rows were copied, else the reason for the refusal, found before
// the first insert. The recordset must hold rows, since the loop starts with MoveFirst; Exporte
// turns empty ones away beforehand.
QString ChargeTable(dao::Recordset& source, dao::Database& echange, const QString& table,
                    const Progression& progression) {
    EcritLog(QStringLiteral("ChargeTable ") + table);
    const long total = source.RecordCount();
    const QString statut = QStringLiteral("Table ") + table + QLatin1Char(' ') + NumeroTexte(total);
    Avance(progression, statut, 0, total);
    const std::vector<dao::Field> champsSource = source.Fields();
    const Correspondance correspondance =
        Correspond(table, champsSource, echange.GetTableDef(table).Fields,
                   QStringLiteral("Supprimer la base de destination OU \r\n"
                                  "utiliser un nom de base qui n'existe pas"));
    if (!correspondance.refus.isEmpty()) {
        EcritLog(correspondance.refus);
        return correspondance.refus;
    }
    // Names and question marks are built from the same field list, so the value at position i goes
    // to column i. The columns are named in the INSERT, which is why the target's field order
    // doesn't matter here.
    QStringList noms, marques;
    for (const dao::Field& f : champsSource) noms << Nomme(f.Name), marques << QStringLiteral("?");
    // The three texts go in through a single arg call, which replaces the markers in one pass: a
    // field name containing %1 would not be expanded again.
    const QString sql =
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(Nomme(table), noms.join(QStringLiteral(", ")), marques.join(QStringLiteral(", ")));
    long k = 0;
    for (source.MoveFirst(); !source.Eof(); source.MoveNext()) {
        ++k;
        QVariantList valeurs;
        for (int i = 0; i < static_cast<int>(champsSource.size()); ++i) {
            // Breeder and judge codes are replaced by the row's rank, so a selection holding codes
            // 12, 40 and 41 leaves as 1, 2 and 3. The name is put in upper case because field
            // names are matched without regard to case.
            const QString nom = champsSource[i].Name.toUpper();
            valeurs << (nom == QLatin1String("CODEELE") || nom == QLatin1String("CODEJUGE")
                            ? QVariant(int(k))
                            : source.Value(i));
        }
        echange.Execute(sql, valeurs, dao::dbFailOnError);
        Avance(progression, statut, k, total);
    }
    EcritLog(NumeroTexte(k) + QStringLiteral(" enregistrements lus"));
    return {};
}

// --- export ---

Requete SQLEleveur(const FiltresEleveur& filtres) {
    // The order must match the six positions of FiltresEleveur, since the index of a filter picks
    // the field it tests.
    static const char* const champs[6] = {"Acheteur", "Eleveur", "Mbr", "Prt", "Tag1", "Tag2"};
    Requete r{
        QStringLiteral("SELECT Eleveur.* FROM Eleveur"), QStringLiteral("SELECT Eleveur.* FROM Eleveur"), {}};
    QStringList textes, conditions;
    for (int i = 0; i < 6; ++i) {
        // 0 asks for No and 1 for Yes; another value, such as the 2 that the export window starts
        // with, adds no condition.
        if (filtres[i] != 0 && filtres[i] != 1) continue;
        const QString champ = QStringLiteral("Eleveur.") + QLatin1String(champs[i]);
        textes << QLatin1Char('(') + champ + (filtres[i] ? QStringLiteral("=Yes)") : QStringLiteral("=No)"));
        conditions << QLatin1Char('(') + champ + QStringLiteral(" = ?)");
        // Yes is passed as -1, the value Jet gives to True; passing 1 would not match such rows.
        // Filters {1, 2, 0, 2, 2, 2} test Acheteur and Mbr with the parameters -1 and 0, while
        // `Texte` reads ((Eleveur.Acheteur=Yes) And (Eleveur.Mbr=No)).
        r.Params << (filtres[i] ? -1 : 0);
    }
    if (!textes.isEmpty()) {
        r.Texte += QStringLiteral(" WHERE (") + textes.join(QStringLiteral(" And ")) + QLatin1Char(')');
        r.Sql += QStringLiteral(" WHERE (") + conditions.join(QStringLiteral(" AND ")) + QLatin1Char(')');
    }
    r.Texte += QLatin1Char(';');
    return r;
}

// Each request exists twice: `Texte` in Jet's syntax with Yes, and `Sql`, the one that Exporte
// runs. A change to one condition has to be made in both.
Requete SQLJuge(bool actifs) {
    if (actifs)
        return {QStringLiteral("SELECT Juge.* FROM Juge WHERE (Actif=Yes);"),
                QStringLiteral("SELECT Juge.* FROM Juge WHERE Actif = -1"),
                {}};
    return {QStringLiteral("SELECT Juge.* FROM Juge;"), QStringLiteral("SELECT Juge.* FROM Juge"), {}};
}

// A category code is the first character of the race codes it covers: category A selects from
// A00000 to A99999. An empty category list adds no WHERE and so selects the whole table, just as
// `tous` does.
Requete SQLAnimaux(bool tous, const QStringList& categories) {
    Requete r{
        QStringLiteral("SELECT Animaux.* FROM Animaux"), QStringLiteral("SELECT Animaux.* FROM Animaux"), {}};
    if (!tous && !categories.isEmpty()) {
        QStringList textes, conditions;
        for (const QString& c : categories) {
            textes << QStringLiteral("(Animaux.CodeAni Between '") + c + QStringLiteral("00000' And '") + c +
                          QStringLiteral("99999')");
            conditions << QStringLiteral("(Animaux.CodeAni BETWEEN ? AND ?)");
            // Two parameters per category, pushed in the order of the two question marks of its
            // BETWEEN; the conditions and the parameters must grow together.
            r.Params << c + QStringLiteral("00000") << c + QStringLiteral("99999");
        }
        r.Texte += QStringLiteral(" WHERE (") + textes.join(QStringLiteral(" Or ")) + QLatin1Char(')');
        r.Sql += QStringLiteral(" WHERE (") + conditions.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    }
    r.Texte += QLatin1Char(';');
    return r;
}

std::vector<CategorieExport> CategoriesExport(dao::Database& volyra) {
    std::vector<CategorieExport> v;
    for (dao::Recordset rs = volyra.OpenRecordset(QStringLiteral("Categorie"), dao::dbOpenTable); !rs.Eof();
         rs.MoveNext()) {
        const QString code = rs.Value(QStringLiteral("CodeCat")).toString();
        // Codes of another length are left out, because SQLAnimaux adds five digits to the code to
        // build its bounds, which suits one-character codes.
        if (code.size() == 1) v.push_back({code, rs.Value(QStringLiteral("NomCat")).toString()});
    }
    return v;
}

// Returns one message per refused table. A refusal doesn't undo the tables already copied, since
// the commit is still reached; an exception leaves before it.
QStringList Exporte(dao::Database& volyra, dao::Database& echange, const ChoixExport& choix,
                    const Progression& progression) {
    QStringList messages;
    // True only if the query found rows and ChargeTable took them. An empty selection returns
    // false without a message, as it isn't an error.
    const auto copie = [&](const Requete& requete, const QString& table) {
        dao::Recordset source = volyra.OpenRecordset(requete.Sql, dao::dbOpenSnapshot, requete.Params);
        if (source.RecordCount() == 0) return false;
        const QString message = ChargeTable(source, echange, table, progression);
        if (!message.isEmpty()) messages << message;
        return message.isEmpty();
    };
    // `Texte` stays empty because these whole-table copies are run, and `copie` reads just `Sql`
    // and `Params`.
    const auto toute = [](const QString& table) {
        return Requete{{}, QStringLiteral("SELECT * FROM ") + table, {}};
    };
    EcritLog(QStringLiteral("Debut exportation"));
    dao::Transaction transaction(echange);
    // Clubs follow the breeders: if no breeder was selected or their copy was refused, Societe
    // isn't copied either.
    if (choix.Eleveurs && copie(SQLEleveur(choix.Filtres), QStringLiteral("Eleveur")))
        copie(toute(QStringLiteral("Societe")), QStringLiteral("Societe"));
    if (choix.Juges) copie(SQLJuge(choix.JugesActifs), QStringLiteral("Juge"));
    if (choix.Animaux) {
        copie(SQLAnimaux(choix.TousAnimaux, choix.Categories), QStringLiteral("Animaux"));
        // Categories go with the races whatever the result of the race copy, and all of them go,
        // not just the selected ones.
        copie(toute(QStringLiteral("Categorie")), QStringLiteral("Categorie"));
    }
    transaction.Commit();
    EcritLog(QStringLiteral("Fin exportation"));
    return messages;
}

// --- import ---

QString TexteEffacement(int table) {
    switch (table) {
    case ImpEleveur:
        return QStringLiteral("DELETE * FROM Eleveur;");
    case ImpJuge:
        return QStringLiteral("DELETE * FROM Juge;");
    default:
        return QStringLiteral("DELETE * FROM Animaux WHERE (CodeAni Between '000000' And '999999');");
    }
}

// One row in InsEnt is enough to forbid clearing a table in Importe.
bool ExisteInscription(dao::Database& volyra) {
    return volyra.Scalar(QStringLiteral("SELECT COUNT(*) FROM InsEnt")).toLongLong() > 0;
}

// A table is offered if it exists and holds at least one row. HasTable is tested first so that the
// count never runs on a missing table. The order is that of the import's table indexes: breeders,
// judges, races.
std::array<bool, 3> TablesOffertes(dao::Database& echange) {
    std::array<bool, 3> offertes{false, false, false};
    const QStringList tables{"Eleveur", "Juge", "Animaux"};
    for (int i = 0; i < 3; ++i)
        offertes[i] =
            echange.HasTable(tables[i]) &&
            echange.Scalar(QStringLiteral("SELECT COUNT(*) FROM ") + Nomme(tables[i])).toLongLong() > 0;
    return offertes;
}

namespace {

const QString ConseilImport =
    QStringLiteral("Importer un fichier exporté d'une base de donnée de la même version, "
                   "ou mettre à niveau cette base de donnée avec SchemaLift");

// A counter row of Tables (N°/ELEVEUR, N°/JUGE): its Nbr, or nothing when the row is missing.
std::optional<int> LitCompteur(dao::Database& db, const QString& arg) {
    const QVariant nbr = db.Scalar(QStringLiteral("SELECT Nbr FROM Tables WHERE Pos = ? AND Arg = ?"),
                                   {QStringLiteral("N°"), arg});
    // The count separates a missing row from a row whose Nbr is null: the first returns nothing,
    // the second returns 0.
    const bool existe = db.Scalar(QStringLiteral("SELECT COUNT(*) FROM Tables WHERE Pos = ? AND Arg = ?"),
                                  {QStringLiteral("N°"), arg})
                            .toInt() > 0;
    if (!existe) return std::nullopt;
    return static_cast<int>(nbr.toDouble());
}

// Updates the row and inserts it when the update touched none. `texte` is used for the insertion
// alone, so an existing label is kept. On is quoted because it is an SQL keyword.
void EcritCompteur(dao::Database& db, const QString& arg, const QString& texte, int valeur) {
    if (db.Execute(QStringLiteral("UPDATE Tables SET Nbr = ? WHERE Pos = ? AND Arg = ?"),
                   {valeur, QStringLiteral("N°"), arg}, dao::dbFailOnError) == 0)
        db.Execute(QStringLiteral("INSERT INTO Tables (Pos, Arg, Txt, Nbr, \"On\") VALUES (?, ?, ?, ?, 0)"),
                   {QStringLiteral("N°"), arg, texte, valeur}, dao::dbFailOnError);
}

// The advice of a refused copy: only a file of another version than the show's has one.
QString ConseilVersion(dao::Database& volyra, dao::Database& echange) {
    // A database without the property counts as -1. Two databases that both lack it are therefore
    // taken as equal and give no advice.
    const auto version = [](dao::Database& db) {
        return db.HasProperty(schema::VersionPropertyName)
                   ? db.GetProperty(schema::VersionPropertyName).toInt()
                   : -1;
    };
    return version(volyra) == version(echange) ? QString() : ConseilImport;
}

// Copies the new rows of the exchange table T into the show table; returns the message of a stop.
QString CopieTable(dao::Database& volyra, dao::Database& echange, const QString& table, int& numero,
                   const QString& conseil, const Progression& progression) {
    EcritLog(QStringLiteral("CopieTable ") + table);
    const bool races = table == QLatin1String("Animaux");
    const QString cle = races                               ? QStringLiteral("CodeAni")
                        : table == QLatin1String("Eleveur") ? QStringLiteral("CodeEle")
                                                            : QStringLiteral("CodeJuge");
    // Two recordsets on the same table, because each holds one current index: `cible` searches and
    // adds by code, `cibleNom` searches by name.
    dao::Recordset cible = volyra.OpenRecordset(table, dao::dbOpenTable);
    cible.SetIndex(cle);
    dao::Recordset cibleNom = volyra.OpenRecordset(table, dao::dbOpenTable);
    cibleNom.SetIndex(QStringLiteral("Nom"));
    // Numbering resumes after the larger of the counter and the last code in key order: counter 12
    // and last code 15 make the next code 16. An empty table restarts at 1 whatever the counter
    // said. Races skip this step, since they keep the code they come with.
    if (!races) {
        if (cible.RecordCount() == 0) {
            numero = 0;
        } else {
            cible.MoveLast();
            numero = std::max(numero, cible.Value(cle).toInt());
        }
    }
    dao::Recordset source =
        echange.OpenRecordset(QStringLiteral("SELECT * FROM ") + Nomme(table), dao::dbOpenSnapshot);
    const std::vector<dao::Field> champsSource = source.Fields();
    const std::vector<dao::Field> champsCible = cible.Fields();
    const Correspondance correspondance = Correspond(table, champsSource, champsCible, conseil);
    // A refusal is the initial stop reason, so the loop below doesn't run and no row is added.
    QString arret = correspondance.refus;
    const long total = source.RecordCount();
    long n = 0;
    for (; !source.Eof() && arret.isEmpty(); source.MoveNext()) {
        Avance(progression, QStringLiteral("Table ") + table, ++n, total);
        const QString nom = source.Value(QStringLiteral("Nom")).toString();
        bool present;
        // A race is already present if its pair Nom and Nom2 is found or if its code is taken,
        // since that code is kept. Breeders and judges are compared by name alone, as they get a
        // new code. A row found here is left as it is, not updated.
        if (races) {
            cibleNom.Seek(QStringLiteral("="), source.Value(QStringLiteral("Nom")),
                          source.Value(QStringLiteral("Nom2")));
            present = !cibleNom.NoMatch();
            if (!present) {
                cible.Seek(QStringLiteral("="), source.Value(cle));
                present = !cible.NoMatch();
            }
        } else {
            cibleNom.Seek(QStringLiteral("="), source.Value(QStringLiteral("Nom")));
            present = !cibleNom.NoMatch();
        }
        if (present) {
            EcritLog(QStringLiteral("Existe déja ") + nom);
            continue;
        }
        // Tested before the increment, so CodeMaximum itself can still be given. The rows added
        // before the stop remain, and the message names the first one left out.
        if (!races && numero >= CodeMaximum) {
            arret = QStringLiteral("ATTENTION dans la table ") + table + QStringLiteral("\r\nle code ") +
                    QString::number(CodeMaximum) + QStringLiteral(" est atteint : ") + nom +
                    QStringLiteral(" et les suivants ne sont pas importés");
            break;
        }
        ++numero;
        cible.AddNew();
        // Every field by its name; a breeder or a judge takes the next code, a breeder the
        // no-club row (the club step sets his club afterwards).
        for (size_t i = 0; i < champsSource.size(); ++i) {
            const QString& champ = champsCible[correspondance.cible[i]].Name;
            QVariant valeur = source.Value(static_cast<int>(i));
            if (!races && champ.compare(cle, Qt::CaseInsensitive) == 0)
                valeur = numero;
            else if (table == QLatin1String("Eleveur") &&
                     champ.compare(QLatin1String("NSoc"), Qt::CaseInsensitive) == 0)
                valeur = 1;
            // `i` is the position in the source and `correspondance.cible[i]` the one in the
            // target; using `i` on both sides would mix up fields when the two orders differ.
            // Target fields absent from the source are not set.
            cible.SetValue(correspondance.cible[i], valeur);
        }
        cible.Update();
    }
    if (!arret.isEmpty()) EcritLog(arret);
    EcritLog(QString::number(n) + QStringLiteral(" enregistrements lus, dernier Numero=") +
             QString::number(numero));
    return arret;
}

QString CopieCat(dao::Database& volyra, dao::Database& echange, bool effacer, const QString& conseil,
                 const Progression& progression) {
    EcritLog(QStringLiteral("CopieCat"));
    dao::Recordset source =
        echange.OpenRecordset(QStringLiteral("SELECT * FROM Categorie"), dao::dbOpenSnapshot);
    const long total = source.RecordCount();
    long n = 0;
    QString arret;
    // An empty source skips the whole block, including the deletion: a file without categories
    // leaves those of the show in place even when clearing was asked.
    if (total > 0) {
        dao::Recordset cible = volyra.OpenRecordset(QStringLiteral("Categorie"), dao::dbOpenTable);
        cible.SetIndex(QStringLiteral("CodeCat"));
        const std::vector<dao::Field> champsSource = source.Fields();
        const Correspondance correspondance =
            Correspond(QStringLiteral("Categorie"), champsSource, cible.Fields(), conseil);
        arret = correspondance.refus;
        // A refused copy empties nothing.
        if (effacer && arret.isEmpty())
            volyra.Execute(QStringLiteral("DELETE FROM Categorie"), {}, dao::dbFailOnError);
        for (; !source.Eof() && arret.isEmpty(); source.MoveNext()) {
            Avance(progression, QStringLiteral("Table Categorie"), ++n, total);
            cible.Seek(QStringLiteral("="), source.Value(QStringLiteral("CodeCat")));
            // A category whose code the show already has keeps its own row; the imported one is
            // passed over.
            if (!cible.NoMatch()) continue;
            cible.AddNew();
            for (size_t i = 0; i < champsSource.size(); ++i)
                cible.SetValue(correspondance.cible[i], source.Value(static_cast<int>(i)));
            cible.Update();
        }
    }
    if (!arret.isEmpty()) EcritLog(arret);
    EcritLog(QString::number(n) + QStringLiteral(" enregistrements lus"));
    return arret;
}

// Gives breeders their club by name, since club numbers differ from one show to the other. It must
// run after the breeders are copied, because it looks them up in the show table.
void MajSociete(dao::Database& volyra, dao::Database& echange) {
    EcritLog(QStringLiteral("MajSociete"));
    // The WHERE drops club 1, which stands for no club, and also the clubs without a breeder,
    // whose NSoc is null after the LEFT JOIN.
    dao::Recordset source = echange.OpenRecordset(
        QStringLiteral("SELECT Eleveur.Nom, Societe.NomSoc FROM Societe LEFT JOIN Eleveur ON Societe.NSoc = "
                       "Eleveur.NSoc WHERE Eleveur.NSoc > 1 ORDER BY Eleveur.NSoc"),
        dao::dbOpenSnapshot);
    if (source.Eof()) {
        EcritLog(QStringLiteral("Aucune Société"));
        return;
    }
    dao::Recordset eleveurs = volyra.OpenRecordset(QStringLiteral("Eleveur"), dao::dbOpenTable);
    eleveurs.SetIndex(QStringLiteral("Nom"));
    dao::Recordset societes = volyra.OpenRecordset(QStringLiteral("Societe"), dao::dbOpenTable);
    societes.SetIndex(QStringLiteral("NomSoc"));
    for (; !source.Eof(); source.MoveNext()) {
        const QString club = source.Value(1).toString();
        eleveurs.Seek(QStringLiteral("="), source.Value(0));
        if (eleveurs.NoMatch()) {
            EcritLog(QStringLiteral("Société existe déja ") + club);
            continue;
        }
        // A breeder who already has a club in the show keeps it. The test isn't limited to newly
        // imported breeders: one who was there before with NSoc 1 receives the club from the file
        // too.
        if (eleveurs.Value(QStringLiteral("NSoc")).toInt() != 1) {
            EcritLog(QStringLiteral("tCible!NSoc=1 tEleSource!NomSoc=") + club);
            continue;
        }
        // Clubs are matched by name, without regard to case; a missing one is made once.
        societes.Seek(QStringLiteral("="), club);
        QVariant nsoc;
        if (societes.NoMatch()) {
            societes.AddNew();
            societes.SetValue(QStringLiteral("NomSoc"), club);
            // The number is read while the new row is still being added, so that it can be given
            // to the breeder below once the club is saved.
            nsoc = societes.Value(QStringLiteral("NSoc"));
            societes.Update();
        } else {
            nsoc = societes.Value(QStringLiteral("NSoc"));
        }
        eleveurs.Edit();
        eleveurs.SetValue(QStringLiteral("NSoc"), nsoc);
        eleveurs.Update();
    }
}

} // namespace

// `numero` is shared with the caller and changes during the import. The result holds the messages
// of refused or stopped copies; the commit still takes place with them, whereas an exception
// leaves before it.
QStringList Importe(dao::Database& volyra, dao::Database& echange, const ChoixImport& choix, int& numero,
                    const Progression& progression) {
    QStringList messages;
    const auto note = [&](const QString& m) {
        if (!m.isEmpty()) messages << m;
    };
    EcritLog(QStringLiteral("Début importation"));
    dao::Transaction transaction(volyra, true);
    const bool inscriptions = ExisteInscription(volyra);
    const QString conseil = ConseilVersion(volyra, echange);
    // A table whose copy will be refused is not cleared either: nothing is lost for it.
    static const QString tables[3] = {QStringLiteral("Eleveur"), QStringLiteral("Juge"),
                                      QStringLiteral("Animaux")};
    // Records which tables were really cleared, not which ones were ticked: the counters and the
    // category copy below depend on it.
    std::array<bool, 3> effacer{false, false, false};
    for (int i = 0; i < 3; ++i) {
        if (!choix.Tables[i] || !choix.Effacer[i]) continue;
        // Compares the fields ahead of the copy, because the deletion has to be decided before
        // CopieTable makes the same check.
        effacer[i] = Correspond(tables[i],
                                echange
                                    .OpenRecordset(QStringLiteral("SELECT * FROM ") + Nomme(tables[i]),
                                                   dao::dbOpenSnapshot)
                                    .Fields(),
                                volyra.OpenRecordset(tables[i], dao::dbOpenTable).Fields(), conseil)
                         .refus.isEmpty();
        if (!effacer[i]) continue;
        // The test comes before the deletion and gives the same answer for each table, so with
        // entries present the import stops before a first table is cleared.
        if (inscriptions)
            throw ModGestionErr::Erreur(
                5, QStringLiteral("ATTENTION il existe des inscriptions dans cette base de "
                                  "donnée\r\nImpossible d'effacer les tables"));
        static const QString effacements[3] = {
            QStringLiteral("DELETE FROM Eleveur"), QStringLiteral("DELETE FROM Juge"),
            QStringLiteral("DELETE FROM Animaux WHERE CodeAni BETWEEN '000000' AND '999999'")};
        volyra.Execute(effacements[i], {}, dao::dbFailOnError);
        EcritLog(QStringLiteral("dbVolyra.Execute=") + TexteEffacement(i));
    }
    // Starts from the stored counter, or from 0 if the table was cleared or the row is missing,
    // lets CopieTable advance `numero`, then stores it. With a counter of 20, a last code of 18
    // and three new breeders, codes 21 to 23 are given and 23 is written.
    const auto compteur = [&](int table, const QString& arg, const QString& texte, const QString& nom) {
        const std::optional<int> valeur = LitCompteur(volyra, arg);
        numero = valeur && !effacer[table] ? *valeur : 0;
        note(CopieTable(volyra, echange, nom, numero, conseil, progression));
        EcritCompteur(volyra, arg, texte, numero);
    };
    if (choix.Tables[ImpEleveur]) {
        compteur(ImpEleveur, QStringLiteral("ELEVEUR"), QStringLiteral("Numérotation Eleveur"),
                 QStringLiteral("Eleveur"));
        MajSociete(volyra, echange);
    }
    if (choix.Tables[ImpJuge])
        compteur(ImpJuge, QStringLiteral("JUGE"), QStringLiteral("Numérotation Juge"),
                 QStringLiteral("Juge"));
    if (choix.Tables[ImpAnimaux]) {
        const QString refusRaces =
            CopieTable(volyra, echange, QStringLiteral("Animaux"), numero, conseil, progression);
        note(refusRaces);
        // Runs even when the races were refused. The categories are cleared only if the races
        // were, and CopieCat makes its own field check first.
        note(CopieCat(volyra, echange, effacer[ImpAnimaux], conseil, progression));
        // The date tells the main program that this race file was taken: not after a refused copy.
        if (refusRaces.isEmpty()) {
            const QString maintenant = ModFonction::CStr(QDateTime::currentDateTime());
            // Same pattern as EcritCompteur: the row is updated, and created when no row was
            // touched.
            if (volyra.Execute(
                    QStringLiteral("UPDATE Tables SET Txt = ? WHERE Pos = 'PM' AND Arg = 'ImpAnimaux'"),
                    {maintenant}, dao::dbFailOnError) == 0)
                volyra.Execute(QStringLiteral("INSERT INTO Tables (Pos, Arg, Txt, Nbr, \"On\") VALUES ('PM', "
                                              "'ImpAnimaux', ?, 0, 0)"),
                               {maintenant}, dao::dbFailOnError);
        }
    }
    transaction.Commit();
    EcritLog(QStringLiteral("Fin importation"));
    return messages;
}

} // namespace ModTableShuttle
