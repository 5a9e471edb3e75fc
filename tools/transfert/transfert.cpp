/*
 * Copies a database into another of the same structure, translating category and race codes on the
 * way. CopieBase makes an empty target from the source's tables and relations, and Etape5 fills it
 * from one snapshot of the source. Apart from Tables, which CopieTables handles, rows go through
 * ChargeTable, where a function chosen per table translates the values before Insertion writes
 * them. The codes come from the caller's map or, when sorting by name, from Renumerotation. Avance
 * reports progress and throws Annulation when the caller wants to stop, which leaves Etape5 before
 * its Commit.
 */
#include "tools/transfert/transfert.h"

#include "core/common/fonction.h"
#include "core/common/gestionerr.h"
#include "platform/shell/shell.h"
#include "schema/version.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <sys/stat.h>

namespace ModTransfert {

namespace {

// Quotes an SQL name and doubles the quotes inside it, so a"b becomes "a""b". Names need this
// because they cannot be passed as ? parameters.
QString Nomme(const QString& name) {
    QString q = name;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// Joins the two numbers directly: version 3.5 gives 35, where VersionPgm gives 305. The two forms
// are not interchangeable, since this one goes into the database property and the other is
// compared with a row of Tables.
int VersionVolyPgm() {
    const shell::Version v = shell::ProgramVersion();
    return (QString::number(v.Major) + QString::number(v.Minor)).toInt();
}

// A total of zero gives 0 percent instead of a division by zero; 1 row of 4 gives 25. Without a
// callback nothing is reported and the copy cannot be cancelled from here.
void Avance(const Progression& progression, const QString& statut, long fait, long total) {
    const float pourcent = total > 0 ? static_cast<float>(fait) / static_cast<float>(total) * 100.0f : 0.0f;
    if (progression && !progression(statut, pourcent)) throw Annulation{};
}

// One row added through SQL, so that autonumbers keep their values (a recordset refuses them).
class Insertion {
public:
    // The statement is built once and used again for each row. Ecrit expects one value per field,
    // in the order of champs, and db must outlive this object because it is held by reference.
    Insertion(dao::Database& db, const QString& table, const std::vector<dao::Field>& champs) : db_(db) {
        QStringList noms, marques;
        for (const dao::Field& f : champs) noms << Nomme(f.Name), marques << QStringLiteral("?");
        sql_ = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                   .arg(Nomme(table), noms.join(QStringLiteral(", ")), marques.join(QStringLiteral(", ")));
    }
    void Ecrit(const QVariantList& valeurs) { db_.Execute(sql_, valeurs, dao::dbFailOnError); }

private:
    dao::Database& db_;
    QString sql_;
};

} // namespace

// Puts a 0 between major and minor: 3.5 gives 305 and 3.12 gives 3012.
int VersionPgm() {
    const shell::Version v = shell::ProgramVersion();
    return (QString::number(v.Major) + QLatin1Char('0') + QString::number(v.Minor)).toInt();
}

int VersionBase(dao::Database& db) {
    const QVariant nbr = db.Scalar(QStringLiteral("SELECT Nbr FROM Tables WHERE Pos = ? AND Arg = ?"),
                                   {schema::VersionRowPos, schema::VersionRowArg});
    return nbr.isNull() ? 0 : static_cast<int>(std::lround(nbr.toDouble()));
}

bool MemeFichier(const QString& a, const QString& b) {
    struct stat sa {
    }, sb{};
    const QByteArray fa = QFile::encodeName(a), fb = QFile::encodeName(b);
    const bool ea = ::stat(fa.constData(), &sa) == 0, eb = ::stat(fb.constData(), &sb) == 0;
    // Two existing files are the same when device and inode agree, which also recognises links and
    // different spellings of one path. If just one exists they differ. If neither does, the
    // cleaned absolute paths are compared without regard to case.
    if (ea && eb) return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    if (ea != eb) return false;
    const QString ca = QDir::cleanPath(QFileInfo(shell::ResolveCase(a)).absoluteFilePath());
    const QString cb = QDir::cleanPath(QFileInfo(shell::ResolveCase(b)).absoluteFilePath());
    return ca.compare(cb, Qt::CaseInsensitive) == 0;
}

// An empty text means that the versions are equal. A database newer than the program is refused
// like an older one.
QString MessageVersion(int versionBase, const QString& chemin) {
    if (versionBase == VersionPgm()) return {};
    return QStringLiteral("Cette base de donnée est à la version ") + QString::number(versionBase) +
           QStringLiteral(" le programme est à la version ") + QString::number(VersionPgm()) +
           QStringLiteral(
               "\n\nExecuter le programme SchemaLift pour mettre à niveau votre base de donnée\n\n") +
           chemin;
}

// Creates the structure without rows. Tables come before relations, since a relation needs both of
// its tables, and Place is called after the commit, when the structure is complete.
void CopieBase(const QString& source, const QString& cible) {
    dao::Database src = dao::DBEngine::OpenDatabase(source, false, true);
    dao::NewDatabase nouvelle(cible);
    dao::Database& db = nouvelle.Db();
    db.BeginTrans();
    // The target takes over the source's version property. A source without one gives the
    // program's version in the short form of VersionVolyPgm.
    const QVariant version = src.HasProperty(schema::VersionPropertyName)
                                 ? src.GetProperty(schema::VersionPropertyName)
                                 : QVariant(VersionVolyPgm());
    db.CreateProperty(schema::VersionPropertyName, dao::dbLong, version.toInt());
    for (dao::TableDef def : src.TableDefs()) {
        if (def.Attributes != 0) continue;
        // The foreign index of a relation is the engine's, made with the relation.
        std::erase_if(def.Indexes, [](const dao::Index& i) { return i.Foreign; });
        db.CreateTable(def);
    }
    for (dao::Relation r : src.Relations()) {
        if (r.Fields.size() > 1) r.Fields.resize(1);
        db.CreateRelation(r);
    }
    db.CommitTrans();
    src.Close();
    nouvelle.Place().Close();
}

QString CheminBdCodeAni() {
    return ModFonction::AjouteBackslash(QDir::tempPath()) + QStringLiteral("CopieAnimauxVolyra.Mdb");
}

void CreationBdCodeAni(const QString& chemin) {
    // An old file is removed so that the code table starts empty. A missing file has size 0 and
    // skips the removal; one that cannot be deleted raises an error before anything is created.
    if (QFileInfo(chemin).size() > 0 && !QFile::remove(chemin)) dao::Raise(3045, {chemin});
    dao::NewDatabase nouvelle(chemin);
    dao::TableDef code(QStringLiteral("Code"));
    code.Fields = {dao::Field(QStringLiteral("Avant"), dao::dbText, 6),
                   dao::Field(QStringLiteral("Apres"), dao::dbText, 6)};
    code.Indexes = {dao::Index(QStringLiteral("Avant"), {QStringLiteral("Avant")}, true, true)};
    nouvelle.Db().CreateTable(code);
    nouvelle.Place().Close();
}

// Gives the digits without a decimal point, filled with zeros on the left: 7 in width 4 without
// decimals gives 0007, and 1.5 with one decimal gives 0015. A longer number keeps its last digits,
// so 12345 in width 4 gives 2345, and callers must stay within the width to keep numbers distinct.
QString FormatNumero(double valeur, int largeur, int decimales) {
    const QString texte = QString::number(std::llround(valeur * std::pow(10.0, decimales)));
    if (texte.size() > largeur) return texte.right(largeur);
    return texte.rightJustified(largeur, QLatin1Char('0'));
}

// Spreads n races over about a thousand numbers: 3 races give a step of 333, 400 give 2.5, rounded
// to 2, and 3000 give 0, raised to the minimum of 1.
int PasRenumerotation(int n) {
    if (n <= 0) return 1000;
    const int pas = static_cast<int>(std::nearbyint(1000.0 / n)); // half to even
    return pas < 1 ? 1 : pas;
}

QString AvertissementChamp(const QString& table, int position, const QString& source, const QString& cible) {
    // A field missing in the target is said so, rather than compared with an empty name.
    const QString ecart = cible.isEmpty()
                              ? QStringLiteral("' n'existe pas dans la base de destination")
                              : QStringLiteral("' ne correspond pas à '") + cible + QLatin1Char('\'');
    return QStringLiteral("ATTENTION dans la table ") + table + QStringLiteral("\r\nle champ N° ") +
           QString::number(position) + QStringLiteral("\r\n'") + source + ecart +
           QStringLiteral("\r\n\r\nCONSEIL :\r\nSupprimer la base de destination OU \r\n"
                          "utiliser un nom de base qui n'existe pas");
}

// Returns an empty text when the table was copied and a warning when the fields do not match.
// Database errors and a cancellation leave as exceptions instead.
QString ChargeTable(dao::Database& source, dao::Database& cible, const QString& table,
                    const Traduction& traduit, const Progression& progression) {
    const std::vector<dao::Field> champsSource = source.GetTableDef(table).Fields;
    const std::vector<dao::Field> champsCible = cible.GetTableDef(table).Fields;
    cible.Execute(QStringLiteral("DELETE FROM ") + Nomme(table), {}, dao::dbFailOnError);
    const QString statut = QStringLiteral("Table ") + table;
    // Names are compared position by position over the source's fields. Extra fields at the end of
    // the target raise no warning and are not named in the INSERT.
    for (size_t i = 0; i < champsSource.size(); ++i) {
        const QString nomCible = i < champsCible.size() ? champsCible[i].Name : QString();
        if (champsSource[i].Name != nomCible)
            return AvertissementChamp(table, static_cast<int>(i), champsSource[i].Name, nomCible);
    }
    QStringList majuscules;
    for (const dao::Field& f : champsSource) majuscules << f.Name.toUpper();
    dao::Recordset rs =
        source.OpenRecordset(QStringLiteral("SELECT * FROM ") + Nomme(table), dao::dbOpenSnapshot);
    const long total = rs.RecordCount();
    // Reported once before the rows, so that an empty table also shows its name and gives the user
    // a chance to cancel.
    Avance(progression, statut, 0, 0);
    Insertion insertion(cible, table, champsSource);
    long fait = 0;
    for (; !rs.Eof(); rs.MoveNext()) {
        QVariantList valeurs;
        for (int i = 0; i < majuscules.size(); ++i) {
            const QVariant v = rs.Value(i);
            valeurs << (traduit ? traduit(majuscules[i], v) : v);
        }
        insertion.Ecrit(valeurs);
        Avance(progression, statut, ++fait, total);
    }
    return {};
}

// Maps old race codes to new ones, group by group. The two leading digits stay and the last four
// are numbered anew in the order of Nom, Nom2: three races in group 05 become 050000, 050333 and
// 050666.
QHash<QString, QString> Renumerotation(dao::Database& source) {
    QHash<QString, QString> codes;
    for (int g = 0; g <= 99; ++g) {
        const QString p = FormatNumero(g, 2, 0);
        dao::Recordset rs = source.OpenRecordset(
            QStringLiteral("SELECT CodeAni FROM Animaux WHERE CodeAni BETWEEN ? AND ? ORDER BY Nom, Nom2"),
            dao::dbOpenSnapshot, {p + QStringLiteral("0000"), p + QStringLiteral("9999")});
        const long n = rs.RecordCount();
        if (n == 0) continue;
        // The new numbers have four digits, and FormatNumero would cut longer ones and so produce
        // duplicates. A group over the limit therefore stops the whole copy.
        if (n > MaxRacesGroupe)
            throw ModGestionErr::Erreur(
                6, QStringLiteral("Le groupe de races ") + p + QStringLiteral(" compte ") +
                       QString::number(n) + QStringLiteral(" races, plus de ") +
                       QString::number(MaxRacesGroupe) + QStringLiteral(" : il ne peut pas être renuméroté"));
        const int pas = PasRenumerotation(static_cast<int>(n));
        long numero = 0;
        for (; !rs.Eof(); rs.MoveNext(), numero += pas) {
            // More races than the step leaves room for: one number each from where they stand.
            codes.insert(rs.Value(0).toString(), p + FormatNumero(static_cast<double>(numero), 4, 0));
        }
    }
    return codes;
}

namespace {

// The tables copied whole after Categorie and Animaux, a club before its breeders and a cage
// before its rings.
const QStringList AutresTables{
    "Societe",        "Etiq",      "Etiq2",    "Eleveur", "Juge",         "SerVet",      "RecompenseV3",
    "VenteEmballage", "Emballage", "InsEnt",   "InsDet",  "Bague",        "Ventes",      "GpeRes",
    "ParamPoint",     "TypeCage",  "TriByCat", "TriCage", "Cat_TypeCage", "Collections", "PrixH"};

// Tables is copied apart from the others, with Txt trimmed and no code translated. The row that
// VersionBase reads comes over with the rest. On is quoted because it is an SQL keyword.
void CopieTables(dao::Database& source, dao::Database& cible, const Progression& progression) {
    const QString statut = QStringLiteral("Table des Tables");
    cible.Execute(QStringLiteral("DELETE FROM Tables"), {}, dao::dbFailOnError);
    dao::Recordset rs = source.OpenRecordset(QStringLiteral("SELECT Pos, Arg, Txt, Nbr, \"On\" FROM Tables"),
                                             dao::dbOpenSnapshot);
    const long total = rs.RecordCount();
    long fait = 0;
    for (; !rs.Eof(); rs.MoveNext()) {
        cible.Execute(
            QStringLiteral("INSERT INTO Tables (Pos, Arg, Txt, Nbr, \"On\") VALUES (?, ?, ?, ?, ?)"),
            {rs.Value(0), rs.Value(1), rs.Value(2).toString().trimmed(), rs.Value(3), rs.Value(4)},
            dao::dbFailOnError);
        Avance(progression, statut, ++fait, total);
    }
}

// Keeps the old and new codes in a database of their own. It is opened again by path because
// CreationBdCodeAni closes what it creates.
void EcritCodes(const QString& chemin, const QHash<QString, QString>& codes) {
    CreationBdCodeAni(chemin);
    dao::Database db = dao::DBEngine::OpenDatabase(chemin);
    dao::Transaction t(db);
    for (auto it = codes.cbegin(); it != codes.cend(); ++it)
        db.Execute(QStringLiteral("INSERT INTO Code (Avant, Apres) VALUES (?, ?)"), {it.key(), it.value()},
                   dao::dbFailOnError);
    t.Commit();
}

} // namespace

// Fills cible from courante and returns the warnings to show. The target is changed in one
// transaction, committed after the last table, so an error or an Annulation leaves before that
// Commit.
QStringList Etape5(dao::Database& courante, dao::Database& cible, const Options& options,
                   const Progression& progression) {
    // Every table is read from one moment of the current show, which the stations go on writing
    // meanwhile: a breeder registered between two tables would otherwise leave a registration
    // without its breeder in the copy.
    const dao::Snapshot moment(courante, cible.Name());
    dao::Database source = moment.Open();
    QHash<QString, QString> renumeros;
    if (options.TrieParNom) {
        // Done before the transaction on the target begins, so a group too large to renumber stops
        // the work while the target's rows are untouched.
        renumeros = Renumerotation(source);
        EcritCodes(options.CheminCodes.isEmpty() ? CheminBdCodeAni() : options.CheminCodes, renumeros);
    }
    const ModRecodage::Carte& carte = options.Carte;
    const auto nouveauCode = [&](const QString& code) {
        // The second argument is the fallback: a code that was not renumbered keeps its value.
        if (options.TrieParNom) return renumeros.value(code, code);
        return ModRecodage::NouveauCode(carte, code);
    };
    // The category codes go by the map wherever they stand; with the races renumbered by name the
    // categories keep theirs.
    const auto traduit = [&](const QString& table) -> Traduction {
        return [&, table](const QString& champ, const QVariant& v) -> QVariant {
            // Null is passed on as it is, since toString would turn it into an empty text.
            if (v.isNull()) return v;
            // Race codes are translated in whichever table they stand, so a race and the rows that
            // refer to it change alike. This test has to come before the one on TrieParNom, which
            // lets the remaining columns through unchanged.
            if (champ == QLatin1String("CODEANI")) return nouveauCode(v.toString());
            if (options.TrieParNom) return v;
            if ((champ == QLatin1String("CODECAT") &&
                 (table == QLatin1String("Categorie") || table == QLatin1String("TriByCat"))) ||
                (champ == QLatin1String("CAT") &&
                 (table == QLatin1String("Cat_TypeCage") || table == QLatin1String("ParamPoint"))))
                return ModRecodage::NouveauCode(carte, v.toString());
            if (champ == QLatin1String("SPE") && table == QLatin1String("Juge"))
                return ModRecodage::NouvellesSpecialites(carte, v.toString());
            return v;
        };
    };

    QStringList avertissements;
    const auto copie = [&](const QString& table) {
        const QString avertissement = ChargeTable(source, cible, table, traduit(table), progression);
        // A warning does not stop the copy: it is kept with the table's name, and the next table
        // follows.
        if (!avertissement.isEmpty())
            avertissements << avertissement << QStringLiteral("Erreur copie table : ") + table;
    };

    dao::Transaction transaction(cible);
    CopieTables(source, cible, progression);
    for (const QString& table : {QStringLiteral("Categorie"), QStringLiteral("Animaux")}) copie(table);
    for (const QString& table : AutresTables) copie(table);
    // QuiQuoi may be absent from either database, so it is looked for first; ChargeTable asks both
    // sides for the table's fields.
    if (source.HasTable(QStringLiteral("QuiQuoi")) && cible.HasTable(QStringLiteral("QuiQuoi")))
        copie(QStringLiteral("QuiQuoi"));
    transaction.Commit();
    return avertissements;
}

} // namespace ModTransfert
