/*
 * Compares a database, opened read-only, with the shape given by schema::ShowDatabase() and writes
 * the differences as lines of a report. CmdOk_Click resets the state, opens the file and walks
 * through kOrder; for each table present, SetTable loads NameTable, RsTable and Moteur, which the
 * later checks read. ExisteChamp2, ExisteIndex and ExisteTable also note the names they are asked
 * about, and the EnTrop methods report what the database holds beyond those names. The EnTrop
 * methods must therefore run after the checks that fill their list, which they then empty.
 */
#include "tools/baseprobe/probe.h"

#include "core/common/fonction.h"
#include "schema/labels.h"
#include "schema/showdb.h"
#include "schema/version.h"

#include <QRegularExpression>

#include <algorithm>

namespace baseprobe {
namespace {

// The order of the tables in the report, with required, optional and forbidden names mixed. A
// table absent from this array is not examined, and TablesEnTrop reports it as surplus even if the
// shape knows it. A name that is not forbidden must have a shape, since TesteTable reads it as
// soon as the table exists.
const char* const kOrder[] = {
    "QuiQuoi",  "Tables",   "Animaux",  "Eleveur",     "Emballage",    "Etiq",        "Etiq2",
    "GpeRes",   "InsDet",   "InsEnt",   "Juge",        "RecompenseV3", "SerVet",      "VenteEmballage",
    "Ventes",   "Compte",   "Acheteur", "Bague",       "ParamPoint",   "Societe",     "Categorie",
    "TypeCage", "TriByCat", "TriCage",  "Collections", "PrixH",        "Cat_TypeCage"};

QString boolText(bool b) {
    return b ? QStringLiteral("True") : QStringLiteral("False");
}

bool inList(const QStringList& list, const QString& name) {
    // Case is ignored, so a table or field spelled "insdet" counts as "InsDet" and is not reported
    // as surplus.
    for (const QString& n : list)
        if (n.toUpper() == name.toUpper()) return true;
    return false;
}

} // namespace

QString NomTypeFrancais(int type) {
    switch (type) {
    case 1:
        return QStringLiteral("Boolean");
    case 2:
        return QStringLiteral("Byte");
    case 3:
        return QStringLiteral("Entier");
    case 4:
        return QStringLiteral("Long");
    case 5:
        return QStringLiteral("Monetaire");
    case 6:
        return QStringLiteral("Simple");
    case 7:
        return QStringLiteral("Double");
    case 8:
        return QStringLiteral("Date");
    case 9:
        return QStringLiteral("Binaire");
    case 10:
        return QStringLiteral("Texte");
    case 11:
        return QStringLiteral("Binaire Long");
    case 12:
        return QStringLiteral("Memo");
    case 15:
        return QStringLiteral("GUID");
    case 16:
        return QStringLiteral("Big Integer");
    case 17:
        return QStringLiteral("VarBinary");
    case 18:
        return QStringLiteral("Char");
    case 19:
        return QStringLiteral("Numerique");
    case 20:
        return QStringLiteral("Decimal");
    case 21:
        return QStringLiteral("Flottant");
    case 22:
        return QStringLiteral("Time");
    case 23:
        return QStringLiteral("TimeStamp");
    default:
        // Numbers without a case, such as 13 and 14, give an empty text, and the report line then
        // shows nothing after "Type : ".
        return {};
    }
}

QString TexteAttributs(long attributes) {
    // The names come out in the order of this array, not of the bits, and bit 1 stands twice, so
    // it yields two names. For 49 (32 + 16 + 1) the text is "49 = AutoIncrField Descending
    // FixedField UpdatableField ".
    static const std::pair<long, const char*> names[] = {
        {16, "AutoIncrField "},     {1, "Descending "},      {1, "FixedField "},
        {32768, "HyperlinkField "}, {32, "UpdatableField "}, {2, "VariableField "},
    };
    QString out = QString::number(attributes) + QStringLiteral(" = ");
    for (const auto& [bit, name] : names)
        if (attributes & bit) out += QString::fromLatin1(name);
    return out;
}

// Makes name the current table for the checks that follow. Moteur is refilled each time, so
// pointers got from IndexDuMoteur for the previous table are no longer valid.
void Probe::SetTable(const QString& name) {
    NameTable = name;
    RsTable = DbTest.GetTableDef(name);
    // The engine's own indexes, which an index dropped or made outside the program changes
    // without the layer's catalogue knowing.
    Moteur.clear();
    // SQLite keeps no text for the indexes it creates by itself for PRIMARY KEY and UNIQUE
    // constraints; these are left out, and Moteur holds only what a CREATE INDEX made. The table
    // name is matched without regard to case.
    dao::Recordset rs = DbTest.OpenRecordset(
        QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'index' AND tbl_name = ? "
                       "COLLATE NOCASE AND sql IS NOT NULL ORDER BY name"),
        dao::dbOpenSnapshot, {RsTable.Name});
    for (; !rs.Eof(); rs.MoveNext()) {
        IndexMoteur i;
        i.sqlName = rs.Value(0).toString();
        // Index names are unique in a whole SQLite database, not per table, hence the table name
        // as prefix: "InsDet.Seq" on InsDet becomes "Seq". A name without that prefix is kept
        // whole.
        i.Name = i.sqlName.startsWith(RsTable.Name + QLatin1Char('.'))
                     ? i.sqlName.mid(RsTable.Name.size() + 1)
                     : i.sqlName;
        LitDefinition(rs.Value(1).toString(), i);
        Moteur.push_back(i);
    }
    rs.Close();
}

// "CREATE [UNIQUE] INDEX name ON table (a, b DESC)": the unique flag and "+a;-b".
void Probe::LitDefinition(const QString& sql, IndexMoteur& i) {
    static const QRegularExpression unique(QStringLiteral("^\\s*CREATE\\s+UNIQUE\\s"),
                                           QRegularExpression::CaseInsensitiveOption);
    i.Unique = unique.match(sql).hasMatch();
    // The column list lies between the first "(" and the last ")". Without such a pair the method
    // leaves Fields empty, though Unique is already set.
    const qsizetype open = sql.indexOf(QLatin1Char('('));
    const qsizetype close = sql.lastIndexOf(QLatin1Char(')'));
    if (open < 0 || close < open) return;
    for (QString col : sql.mid(open + 1, close - open - 1).split(QLatin1Char(','))) {
        static const QRegularExpression collate(QStringLiteral("\\s+COLLATE\\s+\\S+"),
                                                QRegularExpression::CaseInsensitiveOption);
        // Each part is peeled from the outside in. "Nom" COLLATE NOCASE DESC, its name in quotes,
        // loses the collation, then DESC, which sets desc, then the quotes, and is stored as -Nom.
        // A column without direction is ascending and gets "+".
        col = col.replace(collate, QString()).trimmed();
        bool desc = false;
        static const QRegularExpression order(QStringLiteral("\\s+(ASC|DESC)$"),
                                              QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = order.match(col);
        if (m.hasMatch()) {
            desc = m.captured(1).compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0;
            col.truncate(m.capturedStart());
        }
        // The enclosing quotes or brackets go first, then a doubled quote inside the name becomes
        // a single one again.
        if (col.size() >= 2 && (col.front() == QLatin1Char('"') || col.front() == QLatin1Char('[')))
            col = col.mid(1, col.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
        i.Fields << (desc ? QStringLiteral("-") : QStringLiteral("+")) + col;
    }
}

// Finds an index of the current table by its name without the table prefix, in any case; null when
// the engine has none. The pointer refers into Moteur and lasts until the next SetTable.
const Probe::IndexMoteur* Probe::IndexDuMoteur(const QString& name) const {
    for (const IndexMoteur& i : Moteur)
        if (i.Name.toUpper() == name.toUpper()) return &i;
    return nullptr;
}

void Probe::ExisteChamp2(const QString& NomChamp, int TypeF, int Size, bool Allow, bool TestDefaut,
                         const QString& Defot, long Attribut) {
    // Noted before the lookup: the list holds the names the shape expects, whether the table has
    // them or not, and ChampsEnTrop compares against it.
    ListeChamps << NomChamp;
    const dao::Field* f = RsTable.field(NomChamp);
    QString head = QStringLiteral("Table ") + NameTable + QStringLiteral(" champs  ") + NomChamp;
    if (!f) {
        Finding(head + QStringLiteral(" n'existe pas"));
        return;
    }
    if (f->Type != TypeF) Finding(head + QStringLiteral(" n'est pas du bon type"));
    // A field without a size of its own is measured by its type, the same rule TesteTable uses for
    // the expected size of fields other than text.
    int size = f->Size > 0 ? f->Size : dao::TypeSize(f->Type);
    if (size != Size)
        Finding(head +
                QStringLiteral(" n'est pas de la bonne taille (%1 a la place de %2)").arg(size).arg(Size));
    if (f->AllowZeroLength != Allow) Finding(head + QStringLiteral(" n'est pas allow"));
    if (TestDefaut && f->DefaultValue != Defot)
        Finding(head + QStringLiteral(" n'a pas la bonne valeur par defaut"));
    // A negative Attribut means that the shape does not fix the attributes. Otherwise the whole
    // value must be equal; a single extra bit is a difference.
    if (Attribut >= 0 && f->Attributes != Attribut)
        Finding(head + QStringLiteral(" n'a pas les bon attributs %1 à la place de %2")
                           .arg(f->Attributes)
                           .arg(Attribut));
}

void Probe::ExisteIndex(const QString& NomIndex, bool Primaire, bool Unique, const QString& Relation) {
    ListeIndex << NomIndex;
    const dao::Index* i = RsTable.index(NomIndex);
    // An index with fields is one of the engine's too: missing there, it is missing.
    const IndexMoteur* m = IndexDuMoteur(NomIndex);
    // The catalogue can still list an index that was dropped directly in the engine. Clearing i
    // makes it take the same path as an index missing from both.
    if (i && !i->Fields.empty() && !m) i = nullptr;
    if (!i) {
        Finding(QStringLiteral("Table ") + NameTable + QStringLiteral(" Index") + Relation +
                QStringLiteral(" ") + NomIndex + QStringLiteral(" n'existe pas"));
        return;
    }
    QString head = QStringLiteral("Table ") + NameTable + QStringLiteral(" Index  ") + NomIndex;
    if (i->Primary != Primaire) Finding(head + QStringLiteral(" n'est pas primaire"));
    // Catalogue and engine must both agree with the shape: an index rebuilt without UNIQUE behind
    // the catalogue's back is found through m.
    if (i->Unique != Unique || (m && m->Unique != Unique))
        Finding(head + QStringLiteral(" n'est pas Unique"));
    // Relation is either empty or " Relation ", so its length tells whether the shape expects a
    // foreign index.
    if (Relation.size() > 1 && !i->Foreign)
        Finding(QStringLiteral("Table ") + NameTable + QStringLiteral(" Index Relation  ") + NomIndex +
                QStringLiteral(" n'est pas Foreing"));
}

bool Probe::ExisteTable(const QString& NomTable) {
    // Noted even when the table is absent or forbidden, so that TablesEnTrop does not report a
    // second time a forbidden table that is still there.
    ListeTables << NomTable;
    try {
        return DbTest.HasTable(NomTable);
    } catch (const dao::Error&) {
        // A failed lookup counts as absence, and the caller reports the table as missing instead
        // of ending the run.
        return false;
    }
}

void Probe::CompteChamps(int expected) {
    // Only the totals are compared: with 12 fields expected, 14 give "a 2 champs en trop", but one
    // missing and one surplus field cancel out. ExisteChamp2 and ChampsEnTrop name the fields
    // themselves, which is why a surplus here is only a plain line.
    int n = static_cast<int>(RsTable.Fields.size());
    if (n > expected)
        List1AddItem(QStringLiteral("Table %1: a %2 champs en trop").arg(NameTable).arg(n - expected));
    else if (n < expected)
        Finding(QStringLiteral("Table %1: manque %2 champs").arg(NameTable).arg(expected - n));
}

void Probe::ChampsEnTrop() {
    // Needs ExisteChamp2 to have run for each field of the shape; a field not yet noted would be
    // taken for surplus.
    for (const dao::Field& f : RsTable.Fields)
        if (!inList(ListeChamps, f.Name))
            Finding(QStringLiteral("Table ") + NameTable + QStringLiteral(" champs en trop : ") + f.Name +
                    QStringLiteral(" Size : ") + QString::number(f.Size) + QStringLiteral(" Type : ") +
                    NomTypeFrancais(f.Type) + QStringLiteral(" Attributs : ") + TexteAttributs(f.Attributes));
    ListeChamps.clear();
}

void Probe::IndexEnTrop() {
    // First the indexes of the catalogue, written as "+a;-b" with "-" for a descending field, the
    // same form LitDefinition gives to those of the engine.
    for (const dao::Index& i : RsTable.Indexes) {
        if (inList(ListeIndex, i.Name)) continue;
        QStringList fields;
        for (const dao::IndexField& f : i.Fields)
            fields << (f.Descending ? QStringLiteral("-") : QStringLiteral("+")) + f.Name;
        Finding(QStringLiteral("Table ") + NameTable + QStringLiteral(" index en trop : ") + i.Name +
                QStringLiteral(" Fields : ") + fields.join(QLatin1Char(';')) + QStringLiteral(" Foreign : ") +
                boolText(i.Foreign) + QStringLiteral(" Unique : ") + boolText(i.Unique) +
                QStringLiteral(" Primary : ") + boolText(i.Primary));
    }
    // Indexes of the engine that the catalogue does not hold either.
    for (const IndexMoteur& m : Moteur) {
        // An index the catalogue also knows was already dealt with by the loop above. For the
        // others, Foreign and Primary are written as False because LitDefinition reads neither
        // from the SQL text.
        if (inList(ListeIndex, m.Name) || RsTable.index(m.Name)) continue;
        Finding(QStringLiteral("Table ") + NameTable + QStringLiteral(" index en trop : ") + m.Name +
                QStringLiteral(" Fields : ") + m.Fields.join(QLatin1Char(';')) +
                QStringLiteral(" Foreign : ") + boolText(false) + QStringLiteral(" Unique : ") +
                boolText(m.Unique) + QStringLiteral(" Primary : ") + boolText(false));
    }
    ListeIndex.clear();
}

void Probe::TablesEnTrop() {
    // Only tables with attributes 0 are looked at, the same ones CmdOk_Click counts. ListeTables
    // is filled table by table by ExisteTable, so this has to wait until the walk through kOrder
    // is over.
    for (const dao::TableDef& t : DbTest.TableDefs())
        if (t.Attributes == 0 && !inList(ListeTables, t.Name))
            Finding(QStringLiteral("Table en trop : ") + t.Name);
    ListeTables.clear();
}

void Probe::TestEtiq2(const QString& Poste, int Seq, const QString& Texte) {
    // Only a row that the seeded layouts hold can be missing: a layout complete as seeded gives
    // no finding (the sale-list layout ends at field 7).
    const auto& seeds = schema::DefaultLabelRows();
    if (std::none_of(seeds.begin(), seeds.end(), [&](const schema::LabelRow& r) {
            return QString::fromUtf8(r.code) == Poste.trimmed() && r.seq == Seq;
        }))
        return;
    // A layout row of that kind and field number, whatever model it belongs to; the kind is
    // passed with a trailing blank that the stored code does not carry.
    QVariant n = DbTest.Scalar(QStringLiteral("SELECT count(*) FROM Etiq2 WHERE Code = ? AND Seq = ?"),
                               {Poste.trimmed(), Seq});
    // Texte only completes the message: Poste "1 ", Seq 5 and " Juge" give "   Etiq2 ne contient
    // pas 1 -5 Juge".
    if (n.toInt() == 0)
        Finding(QStringLiteral("   Etiq2 ne contient pas ") + Poste + QStringLiteral("-") +
                QString::number(Seq) + Texte);
}

void Probe::TesteTable(const QString& name) {
    const schema::TableShape* shape = schema::ShowDatabase().table(name);
    if (!ExisteTable(name)) {
        // QuiQuoi is optional: its absence is no finding, and CmdOk_Click adds it to the expected
        // number of tables only when it is there.
        if (name != QLatin1String("QuiQuoi"))
            Finding(QStringLiteral("Table ") + name + QStringLiteral(" n'existe pas"));
        return;
    }
    SetTable(name);
    CompteChamps(static_cast<int>(shape->fields.size()));
    for (const schema::FieldSpec& fs : shape->fields) {
        const dao::Field& f = fs.field;
        // The size of a text field comes from the shape, that of other types from the type itself.
        // Where the shape fixes the attributes they must be exactly 49; -1 switches that
        // comparison off.
        ExisteChamp2(f.Name, f.Type, f.Type == dao::dbText ? f.Size : dao::TypeSize(f.Type),
                     f.AllowZeroLength, fs.defaultFixed, f.DefaultValue, fs.attributesFixed ? 49 : -1);
    }
    auto indexChecks = [&] {
        // A primary index is expected to be unique even where the shape marks it only as primary.
        for (const dao::Index& i : shape->indexes)
            ExisteIndex(i.Name, i.Primary, i.Unique || i.Primary,
                        i.Foreign ? QStringLiteral(" Relation ") : QString());
    };
    // The branch changes only the order of the report lines: the field check reads ListeChamps and
    // the index checks fill ListeIndex, so neither depends on the other.
    if (name == QLatin1String("Cat_TypeCage")) {
        indexChecks();
        ChampsEnTrop();
    } else {
        ChampsEnTrop();
        indexChecks();
    }
    if (name == QLatin1String("Tables")) {
        // Run under its own Controle, so that an error while reading the version costs one line
        // and IndexEnTrop still follows.
        Controle(name, [&] {
            QVariant v = DbTest.Scalar(QStringLiteral("SELECT Nbr FROM Tables WHERE Pos = ? AND Arg = ?"),
                                       {schema::VersionRowPos, schema::VersionRowArg});
            if (!v.isValid())
                Finding(QStringLiteral("Pas d'info de version"));
            else
                List1AddItem(QStringLiteral("N° de version BD = ") + QString::number(v.toDouble(), 'g', 7));
        });
    }
    // Must stay after indexChecks, which both branches above have run; before it, the expected
    // indexes would be listed as surplus.
    IndexEnTrop();
    if (name == QLatin1String("Etiq2")) {
        Controle(name, [&] {
            int count = DbTest.Scalar(QStringLiteral("SELECT count(*) FROM Etiq2")).toInt();
            // The four label fields are looked for only when the table has fewer than 50 rows;
            // from 50 on nothing is said about its content.
            if (count < 50) {
                List1AddItem(QStringLiteral("Table Etiq2 ne contient que %1 enregistrements").arg(count));
                TestEtiq2(QStringLiteral("1 "), 5, QStringLiteral(" Juge"));
                TestEtiq2(QStringLiteral("1 "), 6, QStringLiteral(" A Vendre"));
                TestEtiq2(QStringLiteral("1 "), 7, QStringLiteral(" Prix Euro"));
                TestEtiq2(QStringLiteral("VT"), 8, QStringLiteral(" Prix Euro"));
            }
        });
    }
}

// Turns a database error of one check into a finding. It is used at two levels: around a whole
// TesteTable, where the rest of that table is given up, and around single reads inside it, where
// the table's other checks go on. Other exceptions pass through.
void Probe::Controle(const QString& table, const std::function<void()>& controle) {
    try {
        controle();
    } catch (const dao::Error& e) {
        // A field the check reads is missing or the engine failed on this table: said, and the
        // run goes on with the next check.
        Finding(QStringLiteral("Table %1 : test impossible : Erreur N° %2 %3")
                    .arg(table)
                    .arg(e.Number())
                    .arg(e.Description()));
    }
}

// Returns false only when the file does not exist, and then leaves Erreur_ and the last report
// untouched apart from one added line. A test that started and failed still returns true.
bool Probe::CmdOk_Click(const QString& path) {
    if (!ModFonction::FichierExiste(path)) {
        List1AddItem(path + QStringLiteral(" ce fichier n'existe pas"));
        return false;
    }
    Erreur_ = false;
    // A run cut short by an error can leave names in these lists, and a leftover name would hide a
    // surplus table, field or index in this run.
    ListeChamps.clear();
    ListeIndex.clear();
    ListeTables.clear();
    List1.clear();
    List1AddItem(QStringLiteral("Test base de donnée ") + path);
    try {
        // Read-only: the test never changes the database it looks at.
        DbTest.Close();
        DbTest = dao::DBEngine::OpenDatabase(path, false, true);
        const schema::Shape& show = schema::ShowDatabase();
        int expected = show.requiredTableCount();
        // The optional table is expected only if present: with 20 required tables and QuiQuoi in
        // the file, 21 is the right number.
        if (DbTest.HasTable(QStringLiteral("QuiQuoi"))) ++expected;
        if (!DbTest.HasProperty(schema::VersionPropertyName))
            Finding(QStringLiteral("Propriétée VersionVoly n'existe pas"));
        int found = 0;
        for (const dao::TableDef& t : DbTest.TableDefs())
            if (t.Attributes == 0) ++found;
        // A difference of totals only, so a missing table and a foreign one cancel out here; the
        // walk below and TablesEnTrop name them.
        if (found < expected)
            Finding(QStringLiteral("Il manque %1 tables a cette base de donnée").arg(expected - found));
        else if (found > expected)
            Finding(QStringLiteral("Cette base de donnée à %1 tables en trop").arg(found - expected));
        for (const char* t : kOrder) {
            QString name = QString::fromLatin1(t);
            if (show.isForbidden(name)) {
                if (ExisteTable(name))
                    Finding(QStringLiteral("Table ") + name + QStringLiteral(" existe toujours"));
            } else {
                Controle(name, [&] { TesteTable(name); });
                // Emptied here as well, because an error inside TesteTable skips ChampsEnTrop or
                // IndexEnTrop, and the names left over would pass for expected ones in the next
                // table.
                ListeChamps.clear();
                ListeIndex.clear();
            }
        }
        TablesEnTrop();
    } catch (const dao::Error& e) {
        // Not a show database we can read, or the engine failed: say so, offer no mail.
        List1AddItem(
            QStringLiteral("Test impossible : Erreur N° %1 %2").arg(e.Number()).arg(e.Description()));
        // The findings made before the failure stay in the report, but the window asks Erreur()
        // before it offers the mail, so the flag is put back.
        Erreur_ = false;
    }
    return true;
}

} // namespace baseprobe
