// A database created from the catalogue, read back through the layer's schema reading.
#include "schema/tests/fixture.h"
#include "schema/version.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <set>

using schema::OptionalTables;
using schema::SameName;
using schema::ShowDatabase;

namespace {

// Unlike a set, this keeps the order of the names, which matters for the columns of an index.
QStringList UpperNames(const QStringList& names) {
    QStringList out;
    for (const QString& n : names) out << n.toUpper();
    return out;
}

// Compares one table read back from the file with its catalogue entry. A failed ASSERT leaves only
// this helper, so the calling test goes on to the next table.
void ExpectTableMatches(const dao::TableDef& def, const schema::TableShape& t) {
    SCOPED_TRACE(t.name.toStdString());
    // The counts must agree before the loop, which uses one index for both field lists.
    ASSERT_EQ(def.Fields.size(), t.fields.size());
    for (size_t i = 0; i < t.fields.size(); ++i) {
        const dao::Field& want = t.fields[i].field;
        const dao::Field& got = def.Fields[i];
        SCOPED_TRACE(want.Name.toStdString());
        EXPECT_EQ(got.Name, want.Name) << "in the listed order, spelled as listed";
        EXPECT_EQ(got.Type, want.Type);
        EXPECT_EQ(got.Size, want.Size);
        EXPECT_EQ(got.AllowZeroLength, want.AllowZeroLength);
        EXPECT_FALSE(got.Required);
        EXPECT_EQ(got.isAutoIncrement(), want.isAutoIncrement());
        // Defaults and attributes are compared only where the catalogue fixes them; elsewhere the
        // created field may carry any value without failing.
        if (t.fields[i].defaultFixed) {
            EXPECT_EQ(got.DefaultValue, want.DefaultValue);
        }
        if (t.fields[i].attributesFixed) {
            EXPECT_EQ(got.Attributes, 49);
        }
    }
    ASSERT_EQ(def.Indexes.size(), t.indexes.size());
    for (const dao::Index& want : t.indexes) {
        SCOPED_TRACE(want.Name.toStdString());
        // Indexes are looked up by name, so the order in which the file returns them is free. The
        // equal counts checked above leave no room for an extra one.
        const dao::Index* got = def.index(want.Name);
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(got->Primary, want.Primary);
        EXPECT_EQ(got->Unique, want.Unique);
        EXPECT_EQ(got->Foreign, want.Foreign);
        // The columns must come in the same order, since Seek takes its values in that order; only
        // the case of the names is ignored.
        EXPECT_EQ(UpperNames(got->fieldNames()), UpperNames(want.fieldNames()));
    }
}

// Says whether a table should exist after creation: a required one in both modes, an optional one
// only with OptionalTables::Create.
bool IsMade(const schema::TableShape& t, OptionalTables optional) {
    return !t.optional || optional == OptionalTables::Create;
}

} // namespace

// Based on IsolatedTest rather than ShowDatabaseTest, because the latter creates its database in
// SetUp without passing the option that varies here.
class CreatedShape : public IsolatedTest, public ::testing::WithParamInterface<OptionalTables> {};

TEST_P(CreatedShape, MatchesTheCatalogue) {
    const schema::Shape& s = ShowDatabase();
    // The database is closed and opened again, so the checks below read what reached the file and
    // not what the creating connection still held.
    schema::CreateDatabase(path(), s, QString(), GetParam()).Close();
    dao::Database db = dao::DBEngine::OpenDatabase(path());

    std::set<QString> own, expected;
    // Only tables with no attribute set are compared; a table that the layer reports with
    // attributes is left out of the set.
    for (const dao::TableDef& def : db.TableDefs())
        if (def.Attributes == 0) own.insert(def.Name.toUpper());
    for (const schema::TableShape& t : s.tables)
        if (IsMade(t, GetParam())) expected.insert(t.name.toUpper());
    EXPECT_EQ(own, expected);
    // The plain numbers back up the set comparison: expected is built from the catalogue itself,
    // so a table lost from both sides would otherwise go unnoticed.
    EXPECT_EQ(own.size(), GetParam() == OptionalTables::Create ? 25u : 24u);
    for (const schema::TableShape& t : s.tables)
        if (IsMade(t, GetParam())) ExpectTableMatches(db.GetTableDef(t.name), t);
    for (const QString& name : s.forbiddenTables) {
        EXPECT_FALSE(db.HasTable(name)) << name.toStdString();
    }

    const std::vector<dao::Relation> relations = db.Relations();
    ASSERT_EQ(relations.size(), s.relations.size());
    for (const dao::Relation& want : s.relations) {
        SCOPED_TRACE(want.Name.toStdString());
        // Relations are searched by name, as their order in the file is not part of the check. The
        // end() test below must come before got is dereferenced.
        auto got = std::find_if(relations.begin(), relations.end(),
                                [&](const dao::Relation& r) { return SameName(r.Name, want.Name); });
        ASSERT_NE(got, relations.end());
        EXPECT_TRUE(SameName(got->Table, want.Table));
        EXPECT_TRUE(SameName(got->ForeignTable, want.ForeignTable));
        EXPECT_EQ(got->Attributes, 16781312);
        ASSERT_EQ(got->Fields.size(), 1u);
        EXPECT_TRUE(SameName(got->Fields[0].Name, want.Fields[0].Name));
        EXPECT_TRUE(SameName(got->Fields[0].ForeignName, want.Fields[0].ForeignName));
    }

    EXPECT_EQ(db.GetProperty("VersionVoly").toInt(), 47);
    const std::vector<dao::Property> properties = db.Properties();
    // GetProperty gives only the value, so the type has to be read from the property list.
    auto version = std::find_if(properties.begin(), properties.end(),
                                [](const dao::Property& p) { return p.Name == "VersionVoly"; });
    ASSERT_NE(version, properties.end());
    EXPECT_EQ(version->Type, dao::dbLong);
}

INSTANTIATE_TEST_SUITE_P(Optional, CreatedShape,
                         ::testing::Values(OptionalTables::Skip, OptionalTables::Create),
                         [](const auto& info) {
                             return std::string(info.param == OptionalTables::Create ? "WithQuiQuoi"
                                                                                     : "WithoutQuiQuoi");
                         });

// Walks each seeded table by its primary index next to the catalogue's seed rows. The seeds of one
// table must therefore be listed in key order, or the two walks fall out of step.
TEST_F(ShowDatabaseTest, SeedRowsAreWrittenExactly) {
    const schema::Shape& s = ShowDatabase();
    QStringList tables;
    for (const schema::SeedRow& row : s.seeds)
        if (!tables.contains(row.table)) tables << row.table;
    // Tables are collected at their first seed row, so this also fixes the order in which the
    // catalogue first names them.
    ASSERT_EQ(tables, QStringList({"Tables", "Societe", "TriCage", "Etiq", "Etiq2"}));
    for (const QString& table : tables) {
        SCOPED_TRACE(table.toStdString());
        const schema::TableShape* t = s.table(table);
        dao::Recordset rs = db.OpenRecordset(table, dao::dbOpenTable);
        // The index is chosen before MoveFirst, so the walk starts at the lowest key.
        rs.SetIndex(db.GetTableDef(table).primaryIndex()->Name);
        rs.MoveFirst();
        long rows = 0;
        for (const schema::SeedRow& row : s.seeds) {
            if (row.table != table) continue;
            ++rows;
            ASSERT_FALSE(rs.Eof());
            // The catalogue value is first converted to the type of its field, so that a plain
            // number or string in the seed compares equal to the typed value read back.
            for (const auto& [field, value] : row.values)
                EXPECT_EQ(rs.Value(field), dao::ToFieldValue(t->field(field)->field.Type, value))
                    << field.toStdString();
            rs.MoveNext();
        }
        // Being at the end after the last seed row shows that the table holds no further row.
        EXPECT_TRUE(rs.Eof());
        EXPECT_EQ(rs.RecordCount(), rows);
    }
}

TEST_F(ShowDatabaseTest, VersionRowIsFoundByItsKey) {
    dao::Recordset rs = db.OpenRecordset("Tables", dao::dbOpenTable);
    rs.SetIndex("Clef");
    // The stored row has "MP" and "VERSION"; finding it with lower-case values shows that the key
    // ignores case.
    rs.Seek("=", "mp", "version");
    ASSERT_FALSE(rs.NoMatch());
    EXPECT_EQ(rs.Value("Nbr").toInt(), schema::CurrentBaseVersion);
    EXPECT_EQ(rs.Value("Txt").toString(), "Version de la Base de Donnée");
    EXPECT_EQ(rs.Value("ON").toBool(), false);
    // The key is Pos + Arg, compared as Jet compares text.
    EXPECT_EQ(errorOf([&] { addRow(db, "Tables", {{"Pos", "Mp"}, {"Arg", "Version"}, {"Nbr", 1}}); }), 3022);
    // "MP" is already in use, but with another Arg, so the pair is new and the row is accepted.
    EXPECT_EQ(errorOf([&] { addRow(db, "Tables", {{"Pos", "MP"}, {"Arg", "VOLYRA"}, {"Nbr", 1}}); }), 0);
}

TEST_F(IsolatedTest, AProtectedBaseOpensOnlyWithItsPassword) {
    schema::CreateDatabase(path(), ShowDatabase(), "MS Access;pwd=Clé secrète").Close();
    // Without the password the open must fail with 3031. The accented password also checks that
    // non-ASCII characters work the same way in creating and opening.
    EXPECT_EQ(errorOf([&] { dao::DBEngine::OpenDatabase(path()); }), 3031);
    dao::Database db = dao::DBEngine::OpenDatabase(path(), false, false, "MS Access;pwd=Clé secrète");
    EXPECT_EQ(db.GetProperty("VersionVoly").toInt(), schema::CurrentVolyVersion);
}

TEST_F(IsolatedTest, AnExistingFileIsLeftWhole) {
    {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("une autre base");
    }
    // 3204 is the number that creator.cpp turns into exit code 3. The bytes are read back
    // afterwards, because an error alone would not show that the file was left untouched.
    EXPECT_EQ(errorOf([&] { schema::CreateDatabase(path(), ShowDatabase()); }), 3204);
    QFile f(path());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("une autre base"));
}

TEST_F(IsolatedTest, AFailedCreationLeavesNoFile) {
    // Both shapes are copies, so spoiling them does not touch the shared catalogue that
    // ShowDatabase() returns by reference.
    schema::Shape badRelation = ShowDatabase();
    badRelation.relations[1].Fields[0].ForeignName = "PasDeChamp";
    schema::Shape badSeed = ShowDatabase();
    auto triCage = std::find_if(badSeed.seeds.begin(), badSeed.seeds.end(),
                                [](const schema::SeedRow& r) { return r.table == QLatin1String("TriCage"); });
    ASSERT_NE(triCage, badSeed.seeds.end());
    // The change goes to the last value of the first TriCage seed row, so Zone must stay last in
    // that row: 21 characters against 20 give error 3163.
    triCage->values.back().second = QString(21, QLatin1Char('x')); // TriCage.Zone holds 20
    const struct {
        const char* what;
        const schema::Shape* shape;
        int error;
    } cases[] = {{"relation on a missing field", &badRelation, 3265}, {"seed row too long", &badSeed, 3163}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(errorOf([&] { schema::CreateDatabase(path(), *c.shape); }), c.error);
        // Both cases share one path, so a file left by the first would make the second fail with
        // 3204 instead of its own error.
        EXPECT_FALSE(QFile::exists(path()));
        EXPECT_FALSE(QFile::exists(path() + "-journal"));
    }
}

TEST_F(IsolatedTest, MakeEmptyBaseReplacesTheShippedBase) {
    // MAKE_EMPTY_BASE must be defined by the build as a string literal holding the path of the
    // program.
    const QString program = QStringLiteral(MAKE_EMPTY_BASE);
    ASSERT_TRUE(QFile::exists(program)) << program.toStdString();
    {
        // The inner block closes the old file before the program runs. Its content is no database,
        // so the later open succeeds only if the file was really replaced.
        QFile old(path("Volyra_Version_4_70.Mdb"));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("ancienne base");
    }
    QProcess run;
    run.start(program, {path("Volyra_Version_4_70.Mdb")});
    ASSERT_TRUE(run.waitForFinished(60000));
    EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
    // Hidden entries are listed too, so a journal or temporary file left beside the base fails
    // here. HOME points to this folder as well, so settings written there would also show.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"Volyra_Version_4_70.Mdb"});

    dao::Database db = dao::DBEngine::OpenDatabase(path("Volyra_Version_4_70.Mdb"));
    EXPECT_EQ(db.GetProperty("VersionVoly").toInt(), schema::CurrentVolyVersion);
    EXPECT_EQ(db.Scalar("SELECT Nbr FROM Tables WHERE Pos = ? AND Arg = ?", {"MP", "VERSION"}).toInt(),
              schema::CurrentBaseVersion);
    EXPECT_FALSE(db.HasTable("QuiQuoi"));

    // Without a target path the program must report failure through its exit code.
    run.start(program, {});
    ASSERT_TRUE(run.waitForFinished(60000));
    EXPECT_NE(run.exitCode(), 0);
}
