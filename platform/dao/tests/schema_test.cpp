/*
 * Runs the schema side of the database layer against the fixture's `db`: tables, indexes,
 * relations, properties and defaults, then the changes that rebuild a table already holding rows.
 * Most tests start from makeClubs, which links a parent table of clubs to a child table of
 * breeders, then make a change, read the definition back and write rows to see whether the rules
 * still hold. Refusals are checked by their DAO error number, where 0 stands for no error. The
 * steps within a test depend on each other, since later counts and autonumbers follow from the
 * rows inserted and deleted before.
 */
#include "platform/dao/tests/fixture.h"

using namespace dao;

class SchemaTest : public DaoTest {
protected:
    // Builds the parent Societe, then the child Eleveur through makeBreeders, then the relation
    // that joins them on NSoc. Both tables must exist before CreateRelation names them.
    void makeClubs() {
        TableDef s(QStringLiteral("Societe"));
        Field id(QStringLiteral("NSoc"), dbLong);
        // The number is given by the engine, so the tests insert names alone and count on the
        // first club being 1, the second 2.
        id.Attributes = dbAutoIncrField;
        s.Fields = {id, text(QStringLiteral("NomSoc"), 50)};
        s.Indexes = {Index(QStringLiteral("NSoc"), {QStringLiteral("NSoc")}, true)};
        db.CreateTable(s);
        makeBreeders();
        Relation r;
        r.Name = QStringLiteral("Societe_Eleveur");
        r.Table = QStringLiteral("Societe");
        r.ForeignTable = QStringLiteral("Eleveur");
        r.Fields = {{QStringLiteral("NSoc"), QStringLiteral("NSoc")}};
        // Deletes cascade but changes of the key do not: deleting a club takes its breeders with
        // it, while renumbering a club that has breeders is refused.
        r.Attributes = dbRelationDeleteCascade | dbRelationLeft;
        db.CreateRelation(r);
    }
};

TEST_F(SchemaTest, TableDefsCarryJetAttributes) {
    makeClubs();
    // Asked for in lower case, the table is found all the same, and the definition returned
    // carries the name as it was declared.
    TableDef t = db.GetTableDef(QStringLiteral("societe"));
    EXPECT_EQ(t.Name, QStringLiteral("Societe"));
    ASSERT_EQ(t.Fields.size(), 2u);
    // 49 is the sum of three DAO flags: fixed size (1), autonumber (16) and updatable (32). Only
    // the 16 was asked for; the layer adds the others.
    EXPECT_EQ(t.Fields[0].Attributes, 49);
    EXPECT_EQ(t.Fields[1].Type, dbText);
    EXPECT_EQ(t.Fields[1].Size, 50);
    EXPECT_FALSE(t.Fields[1].AllowZeroLength);
    TableDef e = db.GetTableDef(QStringLiteral("Eleveur"));
    // For a number the size is in bytes, 2 being that of a 16-bit integer.
    EXPECT_EQ(e.field(QStringLiteral("codeele"))->Size, 2);
    EXPECT_TRUE(e.field(QStringLiteral("Ville"))->AllowZeroLength);
    // makeClubs declares no such index: creating the relation puts one on the child table, under
    // the relation's own name and marked Foreign.
    ASSERT_NE(e.index(QStringLiteral("Societe_Eleveur")), nullptr);
    EXPECT_TRUE(e.index(QStringLiteral("Societe_Eleveur"))->Foreign);
    EXPECT_TRUE(e.primaryIndex() && e.primaryIndex()->Name == QStringLiteral("CodeEle"));
    EXPECT_TRUE(e.index(QStringLiteral("Nom"))->Unique);
    EXPECT_FALSE(e.index(QStringLiteral("Nom"))->Primary);

    auto rels = db.Relations();
    ASSERT_EQ(rels.size(), 1u);
    // 4096 for the cascading delete plus 16777216 for the left join gives 16781312, the two flags
    // set in makeClubs.
    EXPECT_EQ(rels[0].Attributes, 16781312);
    EXPECT_EQ(rels[0].ForeignTable, QStringLiteral("Eleveur"));

    int user = 0, system = 0;
    // Attributes at 0 marks a user's table; the two expected are Societe and Eleveur.
    for (const TableDef& d : db.TableDefs()) (d.Attributes == 0 ? user : system)++;
    EXPECT_EQ(user, 2);
    EXPECT_GT(system, 0); // the layer's own catalogue shows as system tables
    EXPECT_EQ(errorOf([&] { db.GetTableDef(QStringLiteral("Absente")); }), 3265);
    // `e` is the definition just read from the database, so its name is already taken.
    EXPECT_EQ(errorOf([&] { db.CreateTable(e); }), 3010);
}

TEST_F(SchemaTest, RelationsCascadeAndRefuse) {
    makeClubs();
    db.Execute(QStringLiteral("INSERT INTO Societe (NomSoc) VALUES (' Aucune société'), ('Club')"));
    db.Execute(QStringLiteral(
        "INSERT INTO Eleveur (CodeEle, Nom, NSoc) VALUES (1, 'A', 1), (2, 'B', 2), (3, 'C', 2)"));
    // Clubs 1 and 2 exist and 9 does not: the child row has no parent, which is 3201.
    EXPECT_EQ(errorOf([&] {
                  db.Execute(QStringLiteral("INSERT INTO Eleveur (CodeEle, Nom, NSoc) VALUES (4, 'D', 9)"),
                             {}, dbFailOnError);
              }),
              3201);
    // The opposite side of the relation: club 2 still has breeders 2 and 3, so its number cannot
    // change, which is 3200.
    EXPECT_EQ(errorOf([&] {
                  db.Execute(QStringLiteral("UPDATE Societe SET NSoc = 7 WHERE NSoc = 2"), {}, dbFailOnError);
              }),
              3200);
    // The same missing parent, this time through a recordset: Edit and SetValue accept 42, and the
    // refusal comes at Update.
    Recordset rs = db.OpenRecordset(QStringLiteral("Eleveur"));
    rs.SetIndex(QStringLiteral("CodeEle"));
    rs.Seek("=", 1);
    rs.Edit();
    rs.SetValue("NSoc", 42);
    EXPECT_EQ(errorOf([&] { rs.Update(); }), 3201);
    // Breeders 2 and 3 go with their club. Breeder 1 remains, still in club 1 because the edit
    // above was refused.
    db.Execute(QStringLiteral("DELETE FROM Societe WHERE NSoc = 2"));
    EXPECT_EQ(db.Scalar(QStringLiteral("SELECT count(*) FROM Eleveur")).toInt(), 1);
    // The table still has a part in a relation, and this alone forbids dropping it.
    EXPECT_EQ(errorOf([&] { db.DeleteTable(QStringLiteral("Societe")); }), 3303);
}

// SQLite reports a broken foreign key without saying which one. For a table with relations on both
// sides, the layer has to find out whether a parent is missing (3201) or children remain (3200),
// and name the right table.
TEST_F(SchemaTest, AnUpdateOfATableBothChildAndParentNamesTheMissingParent) {
    // Societe <- Eleveur <- Cage: Eleveur is a child and a parent.
    makeClubs();
    TableDef c(QStringLiteral("Cage"));
    c.Fields = {Field(QStringLiteral("NCage"), dbLong), Field(QStringLiteral("CodeEle"), dbInteger)};
    c.Indexes = {Index(QStringLiteral("NCage"), {QStringLiteral("NCage")}, true)};
    db.CreateTable(c);
    relate(QStringLiteral("Eleveur_Cage"), QStringLiteral("Eleveur"), QStringLiteral("Cage"),
           QStringLiteral("CodeEle"));
    db.Execute(QStringLiteral("INSERT INTO Societe (NomSoc) VALUES ('Club')"));
    db.Execute(QStringLiteral("INSERT INTO Eleveur (CodeEle, Nom, NSoc) VALUES (1, 'A', 1)"));
    db.Execute(QStringLiteral("INSERT INTO Cage (NCage, CodeEle) VALUES (10, 1)"));

    // Gives the description as well as the number, since the table named is part of what is
    // checked; a statement that succeeds gives 0.
    auto failure = [&](const QString& sql) -> std::pair<int, QString> {
        try {
            db.Execute(sql, {}, dbFailOnError);
        } catch (const Error& e) {
            return {e.Number(), e.Description()};
        }
        return {0, QString()};
    };
    // The first two give breeder 1 a club that does not exist, the second with quoted names,
    // another column and no WHERE. The third changes the key that cage 10 refers to.
    const struct {
        const char* sql;
        int number;
        const char* named;
    } cases[] = {
        {"UPDATE Eleveur SET NSoc = 42 WHERE CodeEle = 1", 3201, "Societe"},
        {"UPDATE \"Eleveur\" SET \"Ville\" = 'Metz', \"NSoc\" = 42", 3201, "Societe"},
        {"UPDATE Eleveur SET CodeEle = 5 WHERE CodeEle = 1", 3200, "Cage"},
    };
    for (const auto& k : cases) {
        auto [number, text] = failure(QString::fromUtf8(k.sql));
        EXPECT_EQ(number, k.number) << k.sql;
        EXPECT_TRUE(text.contains(QString::fromUtf8(k.named))) << k.sql << " " << text.toStdString();
    }
    // Eleveur has a single row and the recordset opens on it, so no Seek is needed before Edit.
    Recordset rs = db.OpenRecordset(QStringLiteral("Eleveur"));
    rs.Edit();
    rs.SetValue("NSoc", 42);
    EXPECT_EQ(errorOf([&] { rs.Update(); }), 3201);
}

TEST_F(SchemaTest, RebuildsKeepRowsOrderIndexesAndRelations) {
    makeClubs();
    db.Execute(QStringLiteral("INSERT INTO Societe (NomSoc) VALUES ('S1'), ('S2')"));
    // Takes away the highest number before the rebuilds. A counter worked out again from the
    // remaining rows would give 2 a second time; the next club must get 3.
    db.Execute(QStringLiteral("DELETE FROM Societe WHERE NSoc = 2"));
    db.Execute(QStringLiteral("INSERT INTO Eleveur (CodeEle, Nom, Ville, NSoc) VALUES (1, 'Dupont', '12', "
                              "1), (2, 'Martin', '7', 1)"));

    db.RenameField(QStringLiteral("Eleveur"), QStringLiteral("Nom"), QStringLiteral("NomEle"));
    db.AlterField(QStringLiteral("Eleveur"), QStringLiteral("Ville"), dbText, 40);
    db.AppendField(QStringLiteral("Eleveur"), text(QStringLiteral("Mail"), 100, true));
    db.AlterField(QStringLiteral("Societe"), QStringLiteral("NomSoc"), dbText, 60);
    // The index keeps its name Nom although its field has become NomEle, and it is deleted by the
    // index name.
    db.DeleteIndex(QStringLiteral("Eleveur"), QStringLiteral("Nom"));

    TableDef e = db.GetTableDef(QStringLiteral("Eleveur"));
    QStringList names;
    for (const Field& f : e.Fields) names << f.Name;
    // A rebuilt field keeps its place, Ville staying third, and an appended one goes last.
    EXPECT_EQ(names.join(','), QStringLiteral("CodeEle,NomEle,Ville,Mbr,NSoc,Mail"));
    EXPECT_EQ(e.field(QStringLiteral("Ville"))->Size, 40);
    EXPECT_EQ(e.index(QStringLiteral("Nom")), nullptr);
    EXPECT_NE(e.index(QStringLiteral("Societe_Eleveur")), nullptr);
    EXPECT_EQ(db.Scalar(QStringLiteral("SELECT group_concat(NomEle) FROM Eleveur")).toString(),
              QStringLiteral("Dupont,Martin"));
    // The relation still holds and still cascades after both sides were rebuilt.
    EXPECT_EQ(errorOf([&] {
                  db.Execute(QStringLiteral("INSERT INTO Eleveur (CodeEle, NomEle, NSoc) VALUES (3, 'X', 5)"),
                             {}, dbFailOnError);
              }),
              3201);
    EXPECT_EQ(errorOf([&] {
                  db.Execute(QStringLiteral("INSERT INTO Eleveur (CodeEle, NomEle, NSoc) VALUES (1, 'Y', 1)"),
                             {}, dbFailOnError);
              }),
              3022);
    // An autonumber is never handed out twice, even when the last row was deleted before the rebuild.
    db.Execute(QStringLiteral("INSERT INTO Societe (NomSoc) VALUES ('S3')"));
    EXPECT_EQ(db.Scalar(QStringLiteral("SELECT max(NSoc) FROM Societe")).toInt(), 3);
    // Both breeders belong to club 1, so the cascade empties the table.
    db.Execute(QStringLiteral("DELETE FROM Societe WHERE NSoc = 1"));
    EXPECT_EQ(db.Scalar(QStringLiteral("SELECT count(*) FROM Eleveur")).toInt(), 0);

    // Integer to text and back carries the values.
    db.Execute(QStringLiteral("INSERT INTO Societe (NomSoc) VALUES ('S4')"));
    // S3 took number 3 and S4 took 4, the club this breeder refers to. It is the only row, so the
    // reading below needs no WHERE.
    db.Execute(QStringLiteral("INSERT INTO Eleveur (CodeEle, NomEle, Ville, NSoc) VALUES (5, 'Z', '31', 4)"));
    db.AlterField(QStringLiteral("Eleveur"), QStringLiteral("Ville"), dbLong);
    EXPECT_EQ(db.Scalar(QStringLiteral("SELECT Ville FROM Eleveur")).toInt(), 31);
    db.DeleteField(QStringLiteral("Eleveur"), QStringLiteral("Mail"));
    EXPECT_EQ(db.GetTableDef(QStringLiteral("Eleveur")).field(QStringLiteral("Mail")), nullptr);
}

TEST_F(SchemaTest, TypeChangesCarryTheValuesOfATableWithRows) {
    // The changes the upgrade steps and the table tools make, each on a column holding a value and a
    // Null: the value read back after the change.
    struct Case {
        int from;
        QVariant value;
        int to;
        // The width of a text result; 0 for the types that take none.
        int size;
        // Some conversions have a fixed form: True becomes Vrai, decimals keep a point, and 2.75
        // is rounded to 3 rather than cut to 2.
        QVariant expected;
    } cases[] = {
        {dbByte, 7, dbText, 3, QStringLiteral("7")},
        {dbInteger, -5, dbText, 2, QStringLiteral("-5")},
        {dbLong, 123456, dbText, 10, QStringLiteral("123456")},
        {dbBoolean, true, dbText, 5, QStringLiteral("Vrai")},
        {dbCurrency, QVariant::fromValue(Currency::fromDouble(12.5)), dbText, 10, QStringLiteral("12.5")},
        {dbSingle, 2.5f, dbText, 10, QStringLiteral("2.5")},
        {dbDouble, 0.1, dbText, 10, QStringLiteral("0.1")},
        {dbDate, QDateTime(QDate(2026, 3, 15), QTime(14, 25, 30)), dbText, 19,
         QStringLiteral("2026-03-15 14:25:30")},
        {dbLong, 42, dbMemo, 0, QStringLiteral("42")},
        {dbText, QStringLiteral("31"), dbInteger, 0, 31},
        {dbText, QStringLiteral("9.5"), dbSingle, 0, 9.5f},
        {dbText, QStringLiteral("12.25"), dbCurrency, 0, QVariant::fromValue(Currency::fromDouble(12.25))},
        {dbInteger, 32000, dbLong, 0, 32000},
        {dbLong, 300, dbInteger, 0, 300},
        {dbInteger, 95, dbSingle, 0, 95.0f},
        {dbSingle, 96.5f, dbDouble, 0, 96.5},
        {dbDouble, 2.75, dbInteger, 0, 3},
        {dbInteger, 1, dbBoolean, 0, true},
        {dbText, QStringLiteral("FR12"), dbText, 20, QStringLiteral("FR12")},
        {dbText, QStringLiteral("Long"), dbMemo, 0, QStringLiteral("Long")},
        {dbMemo, QStringLiteral("Court"), dbText, 10, QStringLiteral("Court")},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each case has its own table, T1, T2 and so on, so none starts from a column another has
        // changed.
        const QString table = QStringLiteral("T%1").arg(++n);
        TableDef t(table);
        t.Fields = {Field(QStringLiteral("Id"), dbLong),
                    Field(QStringLiteral("V"), c.from, c.from == dbText ? 20 : 0)};
        db.CreateTable(t);
        db.Execute(QStringLiteral("INSERT INTO %1 (Id, V) VALUES (1, ?), (2, NULL)").arg(table), {c.value},
                   dbFailOnError);
        const std::string what = QStringLiteral("%1 -> %2").arg(c.from).arg(c.to).toStdString();
        // Stops the test at a refused change, as the readings below would then be made on the old
        // type.
        ASSERT_EQ(errorOf([&] { db.AlterField(table, QStringLiteral("V"), c.to, c.size); }), 0) << what;
        EXPECT_EQ(db.GetTableDef(table).field(QStringLiteral("V"))->Type, c.to) << what;
        Recordset rs = db.OpenRecordset(QStringLiteral("SELECT V FROM %1 ORDER BY Id").arg(table));
        EXPECT_EQ(rs.Value(0), c.expected) << what << " " << rs.Value(0).toString().toStdString();
        rs.MoveNext();
        EXPECT_TRUE(rs.Value(0).isNull()) << what;
    }
    // A text that is too long for the new size still fails the change, and leaves the table.
    TableDef t(QStringLiteral("Trop"));
    t.Fields = {Field(QStringLiteral("V"), dbLong)};
    db.CreateTable(t);
    db.Execute(QStringLiteral("INSERT INTO Trop (V) VALUES (123456)"));
    // 123456 needs six characters and the new size allows three.
    EXPECT_EQ(errorOf([&] { db.AlterField(QStringLiteral("Trop"), QStringLiteral("V"), dbText, 3); }), 3163);
    EXPECT_EQ(db.GetTableDef(QStringLiteral("Trop")).field(QStringLiteral("V"))->Type, dbLong);
}

TEST_F(SchemaTest, FailedRebuildLeavesTheTableAsItWas) {
    makeBreeders();
    addBreeder(1, QStringLiteral("Dupont"), QStringLiteral("Quimper"));
    // Quimper has seven characters, too many for a size of 3, and below it is no number either.
    // Nom cannot be deleted because an index uses it.
    EXPECT_EQ(errorOf([&] { db.AlterField(QStringLiteral("Eleveur"), QStringLiteral("Ville"), dbText, 3); }),
              3163);
    EXPECT_EQ(errorOf([&] { db.AlterField(QStringLiteral("Eleveur"), QStringLiteral("Ville"), dbInteger); }),
              3421);
    EXPECT_EQ(errorOf([&] { db.DeleteField(QStringLiteral("Eleveur"), QStringLiteral("Nom")); }), 3280);
    TableDef e = db.GetTableDef(QStringLiteral("Eleveur"));
    EXPECT_EQ(e.field(QStringLiteral("Ville"))->Size, 30);
    // The two are CodeEle and Nom; makeBreeders alone sets up no relation, hence no third index.
    EXPECT_EQ(e.Indexes.size(), 2u);
    EXPECT_EQ(db.Scalar(QStringLiteral("SELECT Ville FROM Eleveur")).toString(), QStringLiteral("Quimper"));
    // The name of the index is what clashes, even though it would cover another field.
    EXPECT_EQ(errorOf([&] {
                  db.CreateIndex(QStringLiteral("Eleveur"),
                                 Index(QStringLiteral("Nom"), {QStringLiteral("Ville")}));
              }),
              3284);
}

TEST_F(SchemaTest, PropertiesUserAndBuiltIn) {
    EXPECT_EQ(db.GetProperty(QStringLiteral("Version")).toString(), QStringLiteral("4.0"));
    EXPECT_EQ(errorOf([&] { db.GetProperty(QStringLiteral("VersionVoly")); }), 3270);
    // SetProperty changes a property that exists and does not create one: CreateProperty has to
    // come first.
    EXPECT_EQ(errorOf([&] { db.SetProperty(QStringLiteral("VersionVoly"), 47); }), 3270);
    db.CreateProperty(QStringLiteral("VersionVoly"), dbLong, 46);
    // Property names are compared without regard to case.
    EXPECT_EQ(errorOf([&] { db.CreateProperty(QStringLiteral("versionvoly"), dbLong, 1); }), 3367);
    db.SetProperty(QStringLiteral("VersionVoly"), 47);
    // Closing and opening again shows that the value is read from the file, with its type kept: an
    // integer, not a text.
    db.Close();
    db = DBEngine::OpenDatabase(path());
    QVariant v = db.GetProperty(QStringLiteral("versionVoly"));
    EXPECT_EQ(v.typeId(), QMetaType::Int);
    EXPECT_EQ(v.toInt(), 47);
    bool listed = false;
    for (const Property& p : db.Properties())
        if (p.Name == QStringLiteral("VersionVoly")) listed = p.Type == dbLong;
    EXPECT_TRUE(listed);
}

TEST_F(SchemaTest, DefaultsFillNewRows) {
    TableDef t(QStringLiteral("D"));
    Field n(QStringLiteral("N"), dbInteger);
    n.DefaultValue = QStringLiteral("0");
    Field s = text(QStringLiteral("S"), 1);
    // A text default is written with its quotes, and the row receives the bare N.
    s.DefaultValue = QStringLiteral("\"N\"");
    t.Fields = {n, s, Field(QStringLiteral("X"), dbLong)};
    db.CreateTable(t);
    db.Execute(QStringLiteral("INSERT INTO D (X) VALUES (1)"));
    EXPECT_EQ(db.Scalar(QStringLiteral("SELECT N || S FROM D")).toString(), QStringLiteral("0N"));
    Recordset rs = db.OpenRecordset(QStringLiteral("D"));
    rs.AddNew();
    EXPECT_EQ(rs.Value("S").toString(), QStringLiteral("N")); // shown before the row is written, as in Jet
    // A field without a default stays Null in the new row.
    EXPECT_TRUE(rs.Value("X").isNull());
    EXPECT_EQ(db.GetTableDef(QStringLiteral("D")).field(QStringLiteral("N"))->DefaultValue,
              QStringLiteral("0"));
}

// An upgrade step changes a parent table inside its own transaction: the rebuild must neither
// cascade into the children nor lose the relation, and a rollback undoes all of it.
TEST_F(SchemaTest, ParentTableRebuildsInsideATransaction) {
    makeClubs();
    db.Execute(QStringLiteral("INSERT INTO Societe (NomSoc) VALUES ('S1'), ('S2')"));
    db.Execute(QStringLiteral("INSERT INTO Eleveur (CodeEle, Nom, NSoc) VALUES (1, 'A', 1), (2, 'B', 2)"));
    {
        Transaction t(db);
        // SQLite ignores a change of its foreign_keys setting inside a transaction, and dropping a
        // parent table while keys are enforced deletes its rows first. A careless rebuild here
        // would therefore empty Eleveur; the count of 2 below rules that out.
        db.AlterField(QStringLiteral("Societe"), QStringLiteral("NomSoc"), dbText, 60);
        db.AppendField(QStringLiteral("Societe"), text(QStringLiteral("Ville"), 30, true));
        db.DeleteField(QStringLiteral("Societe"), QStringLiteral("Ville"));
        db.RenameTable(QStringLiteral("Societe"), QStringLiteral("Club"));
        t.Commit();
    }
    EXPECT_EQ(db.Scalar(QStringLiteral("SELECT count(*) FROM Eleveur")).toInt(), 2);
    EXPECT_EQ(db.GetTableDef(QStringLiteral("Club")).field(QStringLiteral("NomSoc"))->Size, 60);
    ASSERT_EQ(db.Relations().size(), 1u);
    EXPECT_EQ(db.Relations()[0].Table, QStringLiteral("Club"));
    EXPECT_EQ(errorOf([&] {
                  db.Execute(QStringLiteral("INSERT INTO Eleveur (CodeEle, Nom, NSoc) VALUES (3, 'C', 9)"),
                             {}, dbFailOnError);
              }),
              3201);
    // The cascade works through the new name: breeder 2 goes, breeder 1 stays.
    db.Execute(QStringLiteral("DELETE FROM Club WHERE NSoc = 2"));
    EXPECT_EQ(db.Scalar(QStringLiteral("SELECT count(*) FROM Eleveur")).toInt(), 1);

    {
        // Left without Commit, the transaction is rolled back at the end of the block, so the size
        // returns to 60 and the child row is still there.
        Transaction t(db);
        db.AlterField(QStringLiteral("Club"), QStringLiteral("NomSoc"), dbText, 70);
    }
    EXPECT_EQ(db.GetTableDef(QStringLiteral("Club")).field(QStringLiteral("NomSoc"))->Size, 60);
    EXPECT_EQ(db.Scalar(QStringLiteral("SELECT count(*) FROM Eleveur")).toInt(), 1);
}

// Outside a transaction a parent table can be renamed too; its children follow it.
TEST_F(SchemaTest, ParentTableRenames) {
    makeClubs();
    db.Execute(QStringLiteral("INSERT INTO Societe (NomSoc) VALUES ('S1')"));
    db.Execute(QStringLiteral("INSERT INTO Eleveur (CodeEle, Nom, NSoc) VALUES (1, 'A', 1)"));
    db.RenameTable(QStringLiteral("Societe"), QStringLiteral("Club"));
    EXPECT_EQ(db.Relations()[0].Table, QStringLiteral("Club"));
    // Emptying the renamed table must remove the breeder too, which shows that the enforced key
    // follows the rename and not just the relation's listing.
    db.Execute(QStringLiteral("DELETE FROM Club"));
    EXPECT_EQ(db.Scalar(QStringLiteral("SELECT count(*) FROM Eleveur")).toInt(), 0);
}
