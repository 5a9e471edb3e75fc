/*
 * Tests of writing an edited row back when another station may have changed it since it was
 * loaded. StoredValues keeps the row as loaded, ChangeOf joins a field's loaded value to the forms
 * shown and entered, and WriteBack applies the changes to the row with the given key. A field
 * counts as edited when the entered form differs from the shown one, and as changed elsewhere when
 * the stored value differs from the loaded one.
 */
#include "platform/dao/tests/fixture.h"
#include "platform/dao/writeback.h"

using namespace dao;

class WriteBackTest : public DaoTest {
protected:
    void SetUp() override {
        DaoTest::SetUp();
        makeBreeders();
    }
    // Reads the field afresh from the table; a column name cannot be a bound parameter, so it is
    // put into the SQL text.
    QVariant stored(const char* field) {
        return db.Scalar(
            QStringLiteral("SELECT %1 FROM Eleveur WHERE CodeEle = 1").arg(QLatin1String(field)));
    }
    StoredRow load() {
        Recordset rs =
            db.OpenRecordset(QStringLiteral("SELECT * FROM Eleveur WHERE CodeEle = 1"), dbOpenSnapshot);
        return StoredValues(rs);
    }
};

// One field of a row loaded earlier, as the window shows it, as it writes it, and what another
// station stored meanwhile: the stored value after the write and whether the user is told.
TEST_F(WriteBackTest, ComparesTheWindowsFormWithItsOwnAndTheStoredValueWithTheStoredOne) {
    // In the first case " Lyon " is shown and entered as "Lyon": nothing was edited, so the blanks
    // stay. With "Dijon" entered and "Paris" stored meanwhile, "Paris" stays and one conflict is
    // reported.
    const struct Cas {
        const char* nom;
        const char* champ;
        QVariant aLaCharge, montre, saisi;
        QVariant ailleurs; // invalid: nobody else wrote
        QVariant attendu;
        bool conflit;
    } cas[] = {
        {"untrimmed text left alone stays as stored", "Ville", " Lyon ", "Lyon", "Lyon", {}, " Lyon ", false},
        {"untrimmed text typed over on one station", "Ville", " Lyon ", "Lyon", "Dijon", {}, "Dijon", false},
        {"Null shown as 0, a number typed", "NSoc", QVariant(), 0, 5, {}, 5, false},
        {"Null shown as 0, left alone", "NSoc", QVariant(), 0, 0, {}, QVariant(), false},
        {"Null flag shown as No, ticked", "Mbr", QVariant(), false, true, {}, true, false},
        {"changed elsewhere only", "Ville", "Lyon", "Lyon", "Lyon", "Paris", "Paris", false},
        {"changed elsewhere, untouched here in another form", "Ville", " Lyon", "Lyon", "Lyon", "Paris",
         "Paris", false},
        {"changed on both sides", "Ville", " Lyon", "Lyon", "Dijon", "Paris", "Paris", true},
        {"changed on both sides to the same value", "Ville", "Lyon", "Lyon", "Dijon", "Dijon", "Dijon",
         false},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        db.Execute(QStringLiteral("DELETE FROM Eleveur"));
        addBreeder(1, QStringLiteral("DUPONT"));
        const QString champ = QLatin1String(c.champ);
        db.Execute(QStringLiteral("UPDATE Eleveur SET %1 = ? WHERE CodeEle = 1").arg(champ), {c.aLaCharge},
                   dbFailOnError);
        // The load must come before the other station's write below, or there would be no
        // difference to detect.
        const StoredRow charge = load();
        if (c.ailleurs.isValid())
            db.Execute(QStringLiteral("UPDATE Eleveur SET %1 = ? WHERE CodeEle = 1").arg(champ), {c.ailleurs},
                       dbFailOnError);
        // The field's name in another letter case: the row's keys are the schema's.
        const WriteBackResult r = WriteBack(db, QStringLiteral("Eleveur"), {{QStringLiteral("CodeEle"), 1}},
                                            {ChangeOf(charge, champ.toLower(), c.montre, c.saisi)});
        // The row counts as found even when the field needed no write.
        EXPECT_TRUE(r.found);
        EXPECT_EQ(r.conflicts.size(), c.conflit ? 1u : 0u);
        const QVariant apres = stored(c.champ);
        // Null is checked separately, so that a 0 written over an untouched Null is caught.
        EXPECT_EQ(apres.isNull(), c.attendu.isNull());
        EXPECT_TRUE(SameValue(apres, c.attendu)) << apres.toString().toStdString();
    }
}

// The edit has no row to go to: the result says so, lists nothing as written, and no new row is
// inserted.
TEST_F(WriteBackTest, ARowDeletedSinceTheLoadIsNotBroughtBack) {
    addBreeder(1, QStringLiteral("DUPONT"), QStringLiteral("Lyon"));
    const StoredRow charge = load();
    db.Execute(QStringLiteral("DELETE FROM Eleveur WHERE CodeEle = 1"));
    const WriteBackResult r = WriteBack(
        db, QStringLiteral("Eleveur"), {{QStringLiteral("CodeEle"), 1}},
        {ChangeOf(charge, QStringLiteral("Ville"), QStringLiteral("Lyon"), QStringLiteral("Dijon"))});
    EXPECT_FALSE(r.found);
    EXPECT_TRUE(r.written.isEmpty());
    EXPECT_EQ(db.Scalar(QStringLiteral("SELECT COUNT(*) FROM Eleveur")).toInt(), 0);
    EXPECT_FALSE(
        ReadRow(db, QStringLiteral("Eleveur"), {{QStringLiteral("CodeEle"), 1}}, {QStringLiteral("Nom")}));
}

// Taking the absent field for Null would compare the edit with a value that was not read, so
// ChangeOf raises 3265.
TEST_F(WriteBackTest, AFieldTheLoadDidNotReadIsAFaultNotANull) {
    addBreeder(1, QStringLiteral("DUPONT"));
    const StoredRow partielle{{QStringLiteral("Nom"), QStringLiteral("DUPONT")}};
    EXPECT_EQ(
        errorOf([&] { ChangeOf(partielle, QStringLiteral("Ville"), QString(), QStringLiteral("Lyon")); }),
        3265);
}
