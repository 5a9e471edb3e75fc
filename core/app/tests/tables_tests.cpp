/*
 * Exercises LitTables and EcritTables on a new database that the fixture opens into the shared Db
 * and RsTables. Rows are written by EcritTables or plain SQL, then read back by kind: 0 gives Txt,
 * 1 gives Nbr, 2 gives ON. SQL counts show whether a call added a row.
 */
#include "core/app/tables.h"
#include "core/app/tests/fixture.h"

using namespace ModVOLYRA;

namespace {

class Tables : public AppTest {
protected:
    QString path;
    void SetUp() override {
        AppTest::SetUp();
        path = nouvelleBase();
        Db = dao::DBEngine::OpenDatabase(path);
        // A DAO Seek needs a table-type recordset with its index set, so both come before the
        // first lookup.
        RsTables = Db.OpenRecordset("Tables", dao::dbOpenTable);
        RsTables.SetIndex("Clef");
    }
    long lignes() { return Db.Scalar("SELECT COUNT(*) FROM Tables").toLongLong(); }
};

TEST_F(Tables, AMissingRowGivesTheDefaultAndWritesNothing) {
    const long avant = lignes();
    EXPECT_EQ(LitTables("PM", "Casse", 0, "No"), QVariant("No"));
    EXPECT_EQ(LitTables("PM", "Casse", 0, "No"), QVariant("No"));
    EXPECT_EQ(lignes(), avant);
    EXPECT_TRUE(RsTables.NoMatch());
}

TEST_F(Tables, AnExistingRowGivesItsStoredValueNullAndEmptyIncluded) {
    Db.Execute("INSERT INTO Tables (Pos, Arg, Txt, Nbr, \"ON\") VALUES ('PM', 'Vide', '', NULL, -1)");
    EXPECT_EQ(LitTables("PM", "Vide", 0, "défaut"), QVariant(QString("")));
    // The default 42 stands in for a missing row only; a stored NULL comes back as null.
    EXPECT_TRUE(LitTables("PM", "Vide", 1, 42).isNull());
    EXPECT_EQ(LitTables("PM", "Vide", 2, false).toBool(), true);
    EXPECT_EQ(LitTables("PM", "Vide", 5, false).toBool(), true); // any other kind reads On
    EXPECT_FALSE(RsTables.NoMatch());
    EXPECT_EQ(RsTables.Value("Arg").toString(), "Vide");
}

TEST_F(Tables, WritingTwiceKeepsOneRow) {
    EcritTables("N°", "CAGE", "DERNIER N° CAGE", 125, false);
    EcritTables("N°", "CAGE", "DERNIER N° CAGE", 126, false);
    EXPECT_EQ(Db.Scalar("SELECT COUNT(*) FROM Tables WHERE Pos = 'N°' AND Arg = 'CAGE'").toInt(), 1);
    EXPECT_EQ(LitTables("N°", "CAGE", 1, 0).toDouble(), 126.0);
    EXPECT_EQ(LitTables("N°", "CAGE", 0, "").toString(), "DERNIER N° CAGE");
}

TEST_F(Tables, NbrIsSinglePrecision) {
    EcritTables("FR", "REDUC", "Réduction membre en %", 0.1, false);
    // 0.1 is narrowed to a 32-bit float and comes back as about 0.10000000149, so it no longer
    // equals the double 0.1.
    EXPECT_EQ(LitTables("FR", "REDUC", 1, 0).toDouble(), static_cast<double>(0.1f));
    EXPECT_NE(LitTables("FR", "REDUC", 1, 0).toDouble(), 0.1);
}

TEST_F(Tables, LookupsIgnoreCaseAndTakeNumbersAsText) {
    EcritTables("N°", "CAGE", "DERNIER N° CAGE", 7, false);
    EXPECT_EQ(LitTables("n°", "cage", 1, 0).toDouble(), 7.0);
    EcritTables("NE", 5, "", 0, true);
    EXPECT_EQ(Db.Scalar("SELECT Arg FROM Tables WHERE Pos = 'NE'").toString(), "5");
    EXPECT_TRUE(LitTables("NE", 5, 2, false).toBool());
    // This key differs from the CAGE row only in case, so the write must land on that row and not
    // add another.
    EcritTables("n°", "Cage", "autre", 8, true);
    EXPECT_EQ(Db.Scalar("SELECT COUNT(*) FROM Tables WHERE Pos = 'N°' AND Arg = 'CAGE'").toInt(), 1);
}

} // namespace
