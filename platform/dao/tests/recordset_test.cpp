#include "platform/dao/tests/fixture.h"

#include <QSet>
#include <string_view>

using namespace dao;

class RecordsetTest : public DaoTest {
protected:
    void SetUp() override {
        DaoTest::SetUp();
        // Cages: autonumber CageID (unique, not primary), key CodeEle + Seq, NCage not unique.
        TableDef t(QStringLiteral("InsDet"));
        Field id(QStringLiteral("CageID"), dbLong);
        id.Attributes = dbAutoIncrField;
        t.Fields = {Field(QStringLiteral("CodeEle"), dbInteger), Field(QStringLiteral("Seq"), dbInteger),
                    Field(QStringLiteral("NCage"), dbLong), text(QStringLiteral("CodeAni"), 6), id};
        t.Indexes = {Index(QStringLiteral("Clef"), {QStringLiteral("CodeEle"), QStringLiteral("Seq")}, true),
                     Index(QStringLiteral("NCage"), {QStringLiteral("NCage")}),
                     Index(QStringLiteral("CageId"), {QStringLiteral("CageID")}, false, true)};
        db.CreateTable(t);
        // (CodeEle, Seq, NCage): three breeders, NCage with a duplicate.
        int rows[][3] = {{2, 1, 30}, {1, 2, 20}, {1, 1, 10}, {3, 1, 20}, {2, 2, 40}};
        for (auto& r : rows)
            db.Execute(QStringLiteral(
                           "INSERT INTO InsDet (CodeEle, Seq, NCage, CodeAni) VALUES (?, ?, ?, '110101')"),
                       {r[0], r[1], r[2]});
    }
    static QString walk(Recordset& rs, bool forward = true) {
        QStringList out;
        if (forward)
            for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext())
                out << QStringLiteral("%1.%2").arg(rs.Value("CodeEle").toInt()).arg(rs.Value("Seq").toInt());
        else
            for (rs.MoveLast(); !rs.Bof(); rs.MovePrevious())
                out << QStringLiteral("%1.%2").arg(rs.Value("CodeEle").toInt()).arg(rs.Value("Seq").toInt());
        return out.join(' ');
    }
};

TEST_F(RecordsetTest, WalksInIndexOrderBothWays) {
    Recordset rs = db.OpenRecordset(QStringLiteral("InsDet"));
    EXPECT_EQ(rs.Type(), dbOpenTable);
    EXPECT_EQ(rs.RecordCount(), 5);
    rs.SetIndex(QStringLiteral("Clef"));
    EXPECT_EQ(walk(rs), QStringLiteral("1.1 1.2 2.1 2.2 3.1"));
    EXPECT_EQ(walk(rs, false), QStringLiteral("3.1 2.2 2.1 1.2 1.1"));
    rs.SetIndex(QStringLiteral("NCage")); // ties keep insertion order
    EXPECT_EQ(walk(rs), QStringLiteral("1.1 1.2 3.1 2.1 2.2"));
    EXPECT_EQ(walk(rs, false), QStringLiteral("2.2 2.1 3.1 1.2 1.1"));
    rs.MoveLast();
    rs.MoveNext();
    EXPECT_TRUE(rs.Eof());
    EXPECT_EQ(errorOf([&] { rs.MoveNext(); }), 3021);
    EXPECT_EQ(errorOf([&] { rs.Value("Seq"); }), 3021);
    rs.MovePrevious(); // from the end, back onto the last record
    EXPECT_EQ(rs.Value("NCage").toInt(), 40);
    EXPECT_EQ(errorOf([&] { rs.SetIndex(QStringLiteral("Absent")); }), 3800);
}

// A long walk reads ahead in growing batches: every row comes once and in order, over ties of a
// non-unique key and past batch ends, an edit in the middle is seen, a seek starts afresh.
TEST_F(RecordsetTest, ALongWalkSeesEveryRowOnceInOrder) {
    db.Execute(QStringLiteral("DELETE FROM InsDet"));
    constexpr int kRows = 3000;
    {
        Transaction t(db, true);
        for (int i = 0; i < kRows; ++i)
            db.Execute(QStringLiteral("INSERT INTO InsDet (CodeEle, Seq, NCage) VALUES (?, ?, ?)"),
                       {i / 100 + 1, i % 100, (kRows - i) / 7}); // NCage: ties of seven
        t.Commit();
    }
    Recordset rs = db.OpenRecordset(QStringLiteral("InsDet"));
    for (const char* index : {"Clef", "NCage", "CageId"}) {
        SCOPED_TRACE(index);
        rs.SetIndex(QString::fromLatin1(index));
        int n = 0;
        long long precedent = -1;
        QSet<int> vus;
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext(), ++n) {
            const int id = rs.Value("CageID").toInt();
            const long long cle = std::string_view(index) == "Clef"
                                      ? rs.Value("CodeEle").toInt() * 1000LL + rs.Value("Seq").toInt()
                                  : std::string_view(index) == "NCage"
                                      ? rs.Value("NCage").toLongLong() * 100000 + id
                                      : id;
            EXPECT_LT(precedent, cle) << n;
            precedent = cle;
            vus.insert(id);
            if (n == 1500) { // an edit mid-walk: the rows after it are read again
                rs.Edit();
                rs.SetValue("CodeAni", QStringLiteral("999999"));
                rs.Update();
                EXPECT_EQ(rs.Value("CodeAni").toString(), QStringLiteral("999999"));
            }
        }
        EXPECT_EQ(n, kRows);
        EXPECT_EQ(vus.size(), kRows);
    }
    EXPECT_GE(db.Scalar(QStringLiteral("SELECT Count(*) FROM InsDet WHERE CodeAni = '999999'")).toInt(), 1);
    rs.SetIndex(QStringLiteral("Clef"));
    rs.Seek(QStringLiteral("="), {20, 98});
    ASSERT_FALSE(rs.NoMatch());
    rs.MoveNext();
    rs.MoveNext();
    EXPECT_EQ(rs.Value("CodeEle").toInt(), 21);
    EXPECT_EQ(rs.Value("Seq").toInt(), 0);
}

TEST_F(RecordsetTest, NullKeysSortFirstAndAreWalkedOver) {
    db.Execute(QStringLiteral("INSERT INTO InsDet (CodeEle, Seq, NCage) VALUES (9, 9, NULL), (8, 8, NULL)"));
    Recordset rs = db.OpenRecordset(QStringLiteral("InsDet"));
    rs.SetIndex(QStringLiteral("NCage"));
    EXPECT_EQ(walk(rs), QStringLiteral("9.9 8.8 1.1 1.2 3.1 2.1 2.2"));
    EXPECT_EQ(walk(rs, false), QStringLiteral("2.2 2.1 3.1 1.2 1.1 8.8 9.9"));
}

TEST_F(RecordsetTest, SeekOperatorsOnFullKeyAndPrefix) {
    Recordset rs = db.OpenRecordset(QStringLiteral("InsDet"));
    rs.SetIndex(QStringLiteral("Clef"));
    struct Case {
        const char* op;
        QVariantList key;
        const char* found; // "" = NoMatch
    } cases[] = {
        {"=", {2, 2}, "2.2"},  {"=", {2, 3}, ""},  {"=", {2}, "2.1"},    {">=", {1, 3}, "2.1"},
        {">=", {2}, "2.1"},    {">", {2}, "3.1"},  {">", {1, 1}, "1.2"}, {"<=", {2}, "2.2"},
        {"<=", {1, 5}, "1.2"}, {"<", {2}, "1.2"},  {"<", {1, 1}, ""},    {">", {3}, ""},
        {">=", {0}, "1.1"},    {"<=", {9}, "3.1"},
    };
    for (const Case& c : cases) {
        rs.Seek(QString::fromLatin1(c.op), c.key);
        QString got =
            rs.NoMatch()
                ? QString()
                : QStringLiteral("%1.%2").arg(rs.Value("CodeEle").toInt()).arg(rs.Value("Seq").toInt());
        EXPECT_EQ(got, QString::fromLatin1(c.found)) << c.op << " " << c.key.size();
    }
    rs.Seek("=", 1, 2);
    rs.MoveNext(); // a move goes on from the record found
    EXPECT_EQ(rs.Value("CodeEle").toInt(), 2);
    rs.SetIndex(QStringLiteral("NCage"));
    rs.Seek("=", 20);
    EXPECT_EQ(rs.Value("CodeEle").toInt(), 1);
    rs.MoveNext();
    EXPECT_EQ(rs.Value("NCage").toInt(), 20);
    EXPECT_EQ(rs.Value("CodeEle").toInt(), 3);
}

TEST_F(RecordsetTest, AddNewEditDeleteAndBookmarks) {
    Recordset rs = db.OpenRecordset(QStringLiteral("InsDet"));
    rs.SetIndex(QStringLiteral("Clef"));
    rs.Seek("=", 2, 1);
    Recordset::Bookmark before = rs.GetBookmark();
    rs.AddNew();
    int id = rs.Value("CageID").toInt(); // the autonumber, readable before Update
    EXPECT_EQ(id, 6);
    rs.SetValue("CodeEle", 4);
    rs.SetValue("Seq", 1);
    EXPECT_EQ(errorOf([&] { rs.SetValue("CageID", 99); }), 3164);
    rs.Update();
    EXPECT_EQ(rs.GetBookmark(), before); // the current record is the one before AddNew
    rs.SetBookmark(rs.LastModified());
    EXPECT_EQ(rs.Value("CageID").toInt(), id);
    EXPECT_EQ(rs.Value("CodeEle").toInt(), 4);

    rs.AddNew();
    rs.SetValue("CodeEle", 1);
    rs.SetValue("Seq", 1);
    EXPECT_EQ(errorOf([&] { rs.Update(); }), 3022);
    rs.CancelUpdate();
    EXPECT_EQ(errorOf([&] { rs.CancelUpdate(); }), 3020);
    EXPECT_EQ(errorOf([&] { rs.SetValue("Seq", 3); }), 3020);

    rs.Seek("=", 1, 2);
    rs.Edit();
    rs.SetValue("Seq", 7);
    rs.Update();
    EXPECT_EQ(rs.Value("Seq").toInt(), 7);
    rs.MoveNext(); // from its new place in the order
    EXPECT_EQ(rs.Value("CodeEle").toInt(), 2);

    rs.Seek("=", 2, 1);
    rs.Delete();
    EXPECT_EQ(errorOf([&] { rs.Value("Seq"); }), 3167);
    rs.MoveNext();
    EXPECT_EQ(rs.Value("Seq").toInt(), 2);
    EXPECT_EQ(rs.RecordCount(), 5);
    EXPECT_EQ(errorOf([&] { rs.SetBookmark(9999); }), 3159);

    // Numbers handed out are never reused, even after a cancel.
    rs.AddNew();
    int reserved = rs.Value("CageID").toInt();
    rs.CancelUpdate();
    db.Execute(QStringLiteral("INSERT INTO InsDet (CodeEle, Seq) VALUES (5, 1)"));
    EXPECT_GT(db.Scalar(QStringLiteral("SELECT CageID FROM InsDet WHERE CodeEle = 5")).toInt(), reserved);
}

TEST_F(RecordsetTest, QueriesBindParametersAndUpdateThroughDynasets) {
    Recordset dyn = db.OpenRecordset(QStringLiteral("SELECT * FROM InsDet WHERE CodeEle = ? ORDER BY Seq"),
                                     dbOpenDynaset, {2});
    EXPECT_EQ(dyn.RecordCount(), 2);
    EXPECT_EQ(dyn.Value("NCage").toInt(), 30);
    dyn.Edit();
    dyn.SetValue("NCage", 31);
    dyn.Update();
    dyn.MoveNext();
    dyn.Delete();
    dyn.AddNew();
    dyn.SetValue("CodeEle", 2);
    dyn.SetValue("Seq", 5);
    dyn.Update();
    EXPECT_EQ(
        db.Scalar(QStringLiteral(
                      "SELECT group_concat(Seq || ':' || ifnull(NCage, '-')) FROM InsDet WHERE CodeEle = 2"))
            .toString(),
        QStringLiteral("1:31,5:-"));
    dyn.MoveLast();
    EXPECT_EQ(dyn.Value("CageID").toInt(), 6); // read back with its autonumber

    // A value with a quote travels as a parameter, never as SQL text.
    Recordset snap = db.OpenRecordset(QStringLiteral("SELECT count(*) AS n FROM InsDet WHERE CodeAni = ?"),
                                      dbOpenSnapshot, {QStringLiteral("x' OR '1'='1")});
    EXPECT_EQ(snap.Value("n").toInt(), 0);
    EXPECT_EQ(errorOf([&] { snap.Edit(); }), 3027);
    EXPECT_EQ(errorOf([&] { snap.Seek("=", 1); }), 3251);
    EXPECT_EQ(errorOf([&] { db.OpenRecordset(QStringLiteral("Absente")); }), 3078);
    EXPECT_EQ(errorOf([&] { db.OpenRecordset(QStringLiteral("SELECT * FROM InsDet WHERE CodeEle = ?")); }),
              3061);
}

TEST_F(RecordsetTest, ExecuteCountsAndFailOnError) {
    EXPECT_EQ(db.Execute(QStringLiteral("UPDATE InsDet SET NCage = NCage + 1 WHERE CodeEle = ?"), {1}), 2);
    EXPECT_EQ(db.RecordsAffected(), 2);
    // Without fail-on-error, rows that would break a key are skipped, as Jet does; with it nothing changes.
    EXPECT_EQ(errorOf([&] {
                  db.Execute(QStringLiteral("UPDATE InsDet SET Seq = 1 WHERE CodeEle = 1"), {},
                             dbFailOnError);
              }),
              3022);
    EXPECT_EQ(
        db
            .Scalar(QStringLiteral(
                "SELECT group_concat(Seq) FROM (SELECT Seq FROM InsDet WHERE CodeEle = 1 ORDER BY rowid)"))
            .toString(),
        QStringLiteral("2,1"));
    EXPECT_EQ(db.Execute(QStringLiteral("UPDATE InsDet SET Seq = 1 WHERE CodeEle = 1")),
              1); // only the row that fits
    EXPECT_EQ(errorOf([&] { db.Execute(QStringLiteral("CREATE TABLE X (A)")); }), 3219);
}

TEST_F(RecordsetTest, StructureChangesBehindCommentsAreSeenAsSuch) {
    // Comments in front of a statement hide nothing of what it does.
    for (const char* sql : {"-- x\nCREATE TABLE X (A)", "/* x */ ALTER TABLE InsDet ADD COLUMN B",
                            "  -- a\n\t/* b\n c */\n-- d\r\nCREATE INDEX I ON InsDet (Seq)"}) {
        SCOPED_TRACE(sql);
        EXPECT_EQ(errorOf([&] { db.Execute(QString::fromUtf8(sql)); }), 3219);
    }
    EXPECT_FALSE(db.HasTable(QStringLiteral("X")));
    EXPECT_TRUE(db.Scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = 'I'")).isNull());

    // A table dropped behind a comment goes through the layer, which forgets it in its catalogue too.
    db.Execute(QStringLiteral("-- x\nDROP TABLE InsDet"));
    EXPECT_FALSE(db.HasTable(QStringLiteral("InsDet")));
    EXPECT_EQ(db.Scalar(QStringLiteral("SELECT count(*) FROM MSysFields WHERE TableName = 'InsDet'")).toInt(),
              0);
    EXPECT_EQ(
        db.Scalar(QStringLiteral("SELECT count(*) FROM MSysIndexes WHERE TableName = 'InsDet'")).toInt(), 0);
}

TEST_F(RecordsetTest, TransactionsNestAndRollBack) {
    db.BeginTrans();
    db.Execute(QStringLiteral("DELETE FROM InsDet WHERE CodeEle = 1"));
    db.BeginTrans();
    db.Execute(QStringLiteral("DELETE FROM InsDet WHERE CodeEle = 2"));
    db.Rollback();
    EXPECT_EQ(db.Scalar(QStringLiteral("SELECT count(*) FROM InsDet")).toInt(), 3);
    db.CommitTrans();
    EXPECT_EQ(db.TransactionDepth(), 0);
    {
        Transaction t(db);
        db.Execute(QStringLiteral("DELETE FROM InsDet"));
    } // not committed: rolled back
    EXPECT_EQ(db.Scalar(QStringLiteral("SELECT count(*) FROM InsDet")).toInt(), 3);
    EXPECT_EQ(errorOf([&] { db.CommitTrans(); }), 3034);
}

TEST_F(RecordsetTest, ADynasetGivesTheAutonumberRightAfterAddNew) {
    Recordset dyn = db.OpenRecordset(
        QStringLiteral("SELECT CageID, CodeEle, Seq FROM InsDet ORDER BY CageID"), dbOpenDynaset);
    dyn.AddNew();
    const int id = dyn.Value("CageID").toInt();
    EXPECT_EQ(id, 6);
    // Reserved: a row written meanwhile by SQL takes the next number, not this one.
    db.Execute(QStringLiteral("INSERT INTO InsDet (CodeEle, Seq) VALUES (5, 1)"), {}, dbFailOnError);
    dyn.SetValue("CodeEle", 4);
    dyn.SetValue("Seq", 1);
    dyn.Update();
    EXPECT_EQ(db.Scalar(QStringLiteral("SELECT CageID FROM InsDet WHERE CodeEle = 4")).toInt(), id);
    EXPECT_EQ(db.Scalar(QStringLiteral("SELECT CageID FROM InsDet WHERE CodeEle = 5")).toInt(), id + 1);
    dyn.SetBookmark(dyn.LastModified());
    EXPECT_EQ(dyn.Value("CageID").toInt(), id);
}

// A query's rows repeating a name or a date in a column share the value read for the row before:
// each row must still read its own, through Nulls, near-equal texts, edits, deletions and Requery.
TEST_F(RecordsetTest, RepeatedTextsAndDatesOfAQueryStayEachRowsOwn) {
    TableDef t(QStringLiteral("Vente"));
    Field id(QStringLiteral("Id"), dbLong);
    id.Attributes = dbAutoIncrField;
    t.Fields = {id, text(QStringLiteral("Nom"), 30, true), Field(QStringLiteral("Dt"), dbDate)};
    t.Indexes = {Index(QStringLiteral("Id"), {QStringLiteral("Id")}, true)};
    db.CreateTable(t);
    const QDateTime d1(QDate(2026, 3, 14), QTime(9, 30, 0)), d2(QDate(2026, 3, 14), QTime(9, 30, 1));
    const QVariant null;
    // Each row after the one before it: the same text and date again, a Null between two equal
    // ones, the same length with other characters, a longer text with the same start, an empty
    // text, a text beyond Latin-1.
    const std::vector<std::pair<QVariant, QVariant>> rows = {{QStringLiteral("Dupont"), d1},
                                                             {QStringLiteral("Dupont"), d1},
                                                             {null, null},
                                                             {QStringLiteral("Dupont"), d1},
                                                             {QStringLiteral("Dupond"), d2},
                                                             {QStringLiteral("Dupond Père"), d1},
                                                             {QString(""), d2},
                                                             {QString(""), d2},
                                                             {QStringLiteral("Łukasz Żółw"), d2},
                                                             {QStringLiteral("Łukasz Żółw"), d2}};
    for (const auto& [nom, dt] : rows)
        db.Execute(QStringLiteral("INSERT INTO Vente (Nom, Dt) VALUES (?, ?)"), {nom, dt}, dbFailOnError);

    const auto expectRows = [&](Recordset& rs, const std::vector<std::pair<QVariant, QVariant>>& want) {
        size_t i = 0;
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext(), ++i) {
            ASSERT_LT(i, want.size());
            const QVariant nom = rs.Value("Nom"), dt = rs.Value("Dt");
            EXPECT_EQ(nom.isNull(), want[i].first.isNull()) << i;
            EXPECT_EQ(nom, want[i].first) << i;
            if (!nom.isNull()) {
                EXPECT_EQ(nom.typeId(), QMetaType::QString) << i;
            }
            EXPECT_EQ(dt.isNull(), want[i].second.isNull()) << i;
            if (!dt.isNull()) {
                EXPECT_EQ(dt.typeId(), QMetaType::QDateTime) << i;
                EXPECT_EQ(dt.toDateTime(), want[i].second.toDateTime()) << i;
            }
        }
        EXPECT_EQ(i, want.size());
    };
    Recordset dyn = db.OpenRecordset(QStringLiteral("SELECT Id, Nom, Dt FROM Vente ORDER BY Id"));
    expectRows(dyn, rows);

    // An edit of a row whose name came from the row before leaves both rows their own.
    std::vector<std::pair<QVariant, QVariant>> want = rows;
    dyn.MoveFirst();
    dyn.MoveNext();
    QString held = dyn.Value("Nom").toString();
    dyn.Edit();
    dyn.SetValue("Nom", QStringLiteral("Martin"));
    dyn.SetValue("Dt", d2);
    dyn.Update();
    want[1] = {QStringLiteral("Martin"), d2};
    EXPECT_EQ(held, QStringLiteral("Dupont"));
    expectRows(dyn, want);

    // A deletion and a new row: the count follows, and Requery reads the table again.
    dyn.MoveFirst();
    dyn.Delete();
    want.erase(want.begin());
    dyn.AddNew();
    dyn.SetValue("Nom", QStringLiteral("Łukasz Żółw"));
    dyn.SetValue("Dt", d2);
    dyn.Update();
    want.push_back({QStringLiteral("Łukasz Żółw"), d2});
    EXPECT_EQ(dyn.RecordCount(), static_cast<long>(want.size()));
    expectRows(dyn, want);
    dyn.Requery();
    EXPECT_EQ(dyn.RecordCount(), static_cast<long>(want.size()));
    expectRows(dyn, want);

    // The table-type walk reads the same way.
    Recordset table = db.OpenRecordset(QStringLiteral("Vente"));
    table.SetIndex(QStringLiteral("Id"));
    expectRows(table, want);
}
