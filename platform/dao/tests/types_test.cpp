/*
 * GoogleTest cases that pin down how the field types convert, keep, refuse and give back values.
 * The Currency tests work on the value class alone; the others use a table T that the fixture
 * creates in SetUp. A value goes in through a recordset or an SQL statement and comes out through
 * a recordset, a scalar query or the forward reader Lignes, and the tests compare these paths with
 * one another as well as with fixed results. errorOf turns a raised error into its number, with 0
 * for none. DatesTest runs the same table in a zone with clock changes and puts the process's zone
 * back afterwards.
 */
#include "platform/dao/tests/fixture.h"

#include <QLocale>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <sqlite3.h>
#include <vector>

using namespace dao;

// The raw value counts ten-thousandths, so 12.5 is 125000. A tie goes to the even neighbour:
// 0.00015 is 1.5 units and gives 2, and 0.00025 is 2.5 units and gives 2 as well. The sum 0.1 +
// 0.2 is slightly above 0.3 as a double and must still give 3000.
TEST(Currency, RoundsHalfToEvenAtFourDecimals) {
    struct Case {
        double in;
        qint64 raw;
    } cases[] = {
        {0.00005, 0},   {0.00015, 2},     {0.00025, 2},   {0.00035, 4},      {-0.00005, 0},
        {-0.00015, -2}, {1.23456, 12346}, {12.5, 125000}, {0.1 + 0.2, 3000},
    };
    for (const Case& c : cases) EXPECT_EQ(Currency::fromDouble(c.in).raw(), c.raw) << c.in;
}

// A double read back gives the amount of its shortest decimal form, rounded: the same as that form
// typed, whether the double holds four decimals or fewer, more, or comes near the largest amounts.
TEST(Currency, ADoubleGivesTheAmountOfItsShortestForm) {
    std::vector<double> values = {0.0,
                                  -0.0,
                                  0.5,
                                  12.25,
                                  -3.3,
                                  0.0001,
                                  -0.0001,
                                  0.00015,
                                  2.675,
                                  1.0 / 3.0,
                                  0.1 + 0.2,
                                  19.99,
                                  1234567.8901,
                                  99999999999.9999,
                                  1e11,
                                  1e11 + 0.0625,
                                  123456789012.3,
                                  123456789.1234};
    // A fixed seed repeats the same sequence with a given C library, so a failing value can be met
    // again.
    std::srand(46);
    for (int i = 0; i < 20000; ++i) {
        // A whole number from -1000000 to 999999; the two lines below derive a four-decimal amount
        // and an arbitrary quotient from it.
        const double units = std::rand() % 2000000 - 1000000;
        // With units 12 and a remainder of 3456 this is 123456 / 10000, that is 12.3456.
        values.push_back((units * 10000 + std::rand() % 10000) / 10000.0); // four decimals typed
        // The divisor runs from 1 to 999, so it cannot be zero.
        values.push_back(units / (1 + std::rand() % 999));                 // any double
    }
    // Beyond 1e11 doubles lie further apart than a ten-thousandth: two amounts share one double.
    for (int k = 0; k < 2000; ++k) values.push_back(600000000000.0 + k / 10000.0);
    for (double v : values) {
        Currency typed;
        // The format 'f' avoids an exponent, and the shortest precision gives the fewest digits
        // that read back as the same double. A text that fails to parse stops the test, since
        // typed would hold nothing to compare.
        ASSERT_TRUE(Currency::parse(QString::number(v, 'f', QLocale::FloatingPointShortest), typed)) << v;
        // Seventeen significant digits tell any two doubles apart, so the message identifies the
        // exact value that failed.
        EXPECT_EQ(Currency::fromDouble(v).raw(), typed.raw()) << QString::number(v, 'g', 17).toStdString();
    }
}

TEST(Currency, ParsesAndPrintsAndRounds) {
    Currency c;
    // The comma is a decimal separator here, not a thousands mark: the result is 12.345, or 123450
    // ten-thousandths.
    ASSERT_TRUE(Currency::parse(QStringLiteral("12,345"), c));
    EXPECT_EQ(c.raw(), 123450);
    EXPECT_EQ(c.toString(), QStringLiteral("12.345"));
    EXPECT_FALSE(Currency::parse(QStringLiteral("12a"), c));
    // A null text is refused, not read as zero.
    EXPECT_FALSE(Currency::parse(QString(), c));
    // 0.625 and 0.875 are exact in binary, so these are true ties: 0.62 and 0.88 are the
    // neighbours ending in an even digit.
    EXPECT_EQ(Currency::fromDouble(0.625).rounded(2).toString(), QStringLiteral("0.62"));
    EXPECT_EQ(Currency::fromDouble(0.875).rounded(2).toString(), QStringLiteral("0.88"));
    EXPECT_EQ(Currency::fromDouble(2.5).rounded(0).toString(), QStringLiteral("2"));
    // The product is 11.5000 in ten-thousandths; the text drops the trailing zeros.
    EXPECT_EQ((Currency::fromDouble(10) * 1.15).toString(), QStringLiteral("11.5"));
    EXPECT_EQ((Currency::fromDouble(-3.3) + Currency::fromDouble(0.3)).toString(), QStringLiteral("-3"));
}

// Fixture with one field per type in table T, so that a test can pick the conversion it wants by
// the field's name.
class TypesTest : public DaoTest {
protected:
    // M accepts the empty text, which Tx refuses with 3315; the tests that set Null apart from ""
    // therefore write to M.
    static Field memo() {
        Field m(QStringLiteral("M"), dbMemo);
        m.AllowZeroLength = true;
        return m;
    }
    void SetUp() override {
        DaoTest::SetUp();
        TableDef t(QStringLiteral("T"));
        // The order counts: DirectReadingGivesWhatTheRecordsetGives fills these fields by
        // position, 0 for B up to 9 for M. Tx takes five characters, so the six of "sixsix" are
        // too many.
        t.Fields = {Field(QStringLiteral("B"), dbBoolean),  Field(QStringLiteral("Y"), dbByte),
                    Field(QStringLiteral("I"), dbInteger),  Field(QStringLiteral("L"), dbLong),
                    Field(QStringLiteral("C"), dbCurrency), Field(QStringLiteral("S"), dbSingle),
                    Field(QStringLiteral("D"), dbDouble),   Field(QStringLiteral("Dt"), dbDate),
                    text(QStringLiteral("Tx"), 5),          memo()};
        db.CreateTable(t);
    }
    // Writes one value through a recordset and reads it back through the same one. Fields other
    // than the given one are left unset, and an error raised by the write passes to the caller,
    // which lets errorOf wrap the whole call.
    QVariant roundTrip(const QString& field, const QVariant& v) {
        // With the table emptied first, MoveFirst below can land on no row but the new one.
        db.Execute(QStringLiteral("DELETE FROM T"));
        Recordset rs = db.OpenRecordset(QStringLiteral("T"));
        rs.AddNew();
        rs.SetValue(field, v);
        rs.Update();
        rs.MoveFirst();
        return rs.Value(field);
    }
};

TEST_F(TypesTest, ValuesComeBackAsTheFieldHoldsThem) {
    EXPECT_EQ(roundTrip("C", 0.00015).value<Currency>().raw(), 2);
    EXPECT_EQ(roundTrip("C", 0.00005).value<Currency>().raw(), 0);
    EXPECT_EQ(roundTrip("C", QStringLiteral("7,25")).value<Currency>().toString(), QStringLiteral("7.25"));
    // 0.1 has no exact binary form, and its float and double approximations differ: the value must
    // match 0.1f and, widened to double, must not match 0.1.
    EXPECT_EQ(roundTrip("S", 0.1).toFloat(), 0.1f);
    EXPECT_NE(roundTrip("S", 0.1).toDouble(), 0.1); // single precision, as Jet keeps it
    EXPECT_EQ(roundTrip("I", 32767).toInt(), 32767);
    // Integers round ties to even too: 2.5 gives 2, not 3.
    EXPECT_EQ(roundTrip("I", 2.5).toInt(), 2);
    // Written as a subtraction because 2147483648 does not fit an int, so its negated literal
    // would have a wider type.
    EXPECT_EQ(roundTrip("L", -2147483647 - 1).toInt(), std::numeric_limits<int>::min());
    // A number other than 0 counts as true; the field does not keep the 5.
    EXPECT_EQ(roundTrip("B", 5).toBool(), true);
    QDateTime when(QDate(2026, 11, 14), QTime(9, 30, 5));
    EXPECT_EQ(roundTrip("Dt", when).toDateTime(), when);
    EXPECT_EQ(roundTrip("Tx", QStringLiteral("Écu")).toString(), QStringLiteral("Écu"));
}

TEST_F(TypesTest, NullStaysApartFromEmptyTextAndZero) {
    EXPECT_TRUE(roundTrip("M", QVariant()).isNull());
    // QString("") is empty but not null, unlike the invalid QVariant of the line above.
    QVariant empty = roundTrip("M", QString(""));
    EXPECT_FALSE(empty.isNull());
    // QString equality treats null and empty as the same, so this checks the content alone; the
    // isNull test before it makes the distinction.
    EXPECT_EQ(empty.toString(), QString());
    QVariant zero = roundTrip("L", 0);
    EXPECT_FALSE(zero.isNull());
    EXPECT_EQ(zero.toInt(), 0);
    // The last roundTrip left one row with L = 0. Adding one with NULL gives one match for each
    // count below, as L = 0 does not match NULL in SQL.
    db.Execute(QStringLiteral("INSERT INTO T (L) VALUES (NULL)"));
    EXPECT_EQ(db.Scalar(QStringLiteral("SELECT count(*) FROM T WHERE L = 0")).toInt(), 1);
    EXPECT_EQ(db.Scalar(QStringLiteral("SELECT count(*) FROM T WHERE L IS NULL")).toInt(), 1);
}

// The expected numbers separate the causes: 3349 for a number out of the field's range, 3421 for a
// value of the wrong type, 3163 for a text too long and 3315 for an empty text where none is
// allowed.
TEST_F(TypesTest, OverflowAndBadTextAreErrorsNeverWraps) {
    Recordset rs = db.OpenRecordset(QStringLiteral("T"));
    rs.AddNew();
    struct Case {
        const char* field;
        QVariant value;
        int error;
    } cases[] = {
        {"I", 32768, 3349},
        {"I", -32769, 3349},
        {"Y", 256, 3349},
        {"Y", -1, 3349},
        {"L", 2147483648LL, 3349},
        {"I", QStringLiteral("abc"), 3421},
        {"Dt", QStringLiteral("pas une date"), 3421},
        {"Tx", QStringLiteral("sixsix"), 3163},
        {"Tx", QStringLiteral(""), 3315},
    };
    for (const Case& c : cases)
        EXPECT_EQ(errorOf([&] {
                      // The value may be refused here or at Update, so both calls stand inside
                      // errorOf.
                      rs.SetValue(QString::fromLatin1(c.field), c.value);
                      rs.Update();
                      // Reached only when the value was accepted: it opens another row, so that
                      // one failed case does not upset the next.
                      rs.AddNew();
                  }),
                  c.error)
            << c.field;
    // SQL statements obey the same rules.
    EXPECT_EQ(
        errorOf([&] { db.Execute(QStringLiteral("INSERT INTO T (I) VALUES (40000)"), {}, dbFailOnError); }),
        3349);
    EXPECT_EQ(errorOf([&] {
                  db.Execute(QStringLiteral("INSERT INTO T (Tx) VALUES ('abcdef')"), {}, dbFailOnError);
              }),
              3163);
    EXPECT_EQ(
        errorOf([&] { db.Execute(QStringLiteral("INSERT INTO T (Tx) VALUES ('')"), {}, dbFailOnError); }),
        3315);
    // A Yes/No field holds 0 or -1. The 1 that SQLite uses for true is refused as a wrong type,
    // not converted.
    EXPECT_EQ(errorOf([&] { db.Execute(QStringLiteral("INSERT INTO T (B) VALUES (1)"), {}, dbFailOnError); }),
              3421);
}

// True is stored as -1 and so comes before 0: the row with L = 2 is first, and the sum over one
// false and one true is -1.
TEST_F(TypesTest, BooleanIsMinusOneAndSortsFirst) {
    db.Execute(QStringLiteral("INSERT INTO T (B, L) VALUES (?, 1), (?, 2)"), {false, true});
    EXPECT_EQ(db.Scalar(QStringLiteral("SELECT L FROM T ORDER BY B LIMIT 1")).toInt(), 2);
    EXPECT_EQ(db.Scalar(QStringLiteral("SELECT sum(B) FROM T")).toInt(), -1);
    // The bound true has to reach SQLite as -1; bound as 1 it would match no row.
    EXPECT_EQ(db.Scalar(QStringLiteral("SELECT count(*) FROM T WHERE B = ?"), {true}).toInt(), 1);
}

TEST_F(TypesTest, RequiredFieldRefusesNull) {
    db.SetFieldRequired(QStringLiteral("T"), QStringLiteral("L"), true);
    // The statement does not name L, which would leave it Null: a required field refuses that as
    // it would an explicit NULL.
    EXPECT_EQ(errorOf([&] { db.Execute(QStringLiteral("INSERT INTO T (I) VALUES (1)"), {}, dbFailOnError); }),
              3314);
    EXPECT_TRUE(db.GetTableDef(QStringLiteral("T")).field(QStringLiteral("L"))->Required);
}

// Each case writes a value by SQL and, where it has a counterpart, by recordset. Both must keep
// the same value or fail with the same number.
TEST_F(TypesTest, AnSqlWriteEqualsARecordsetWrite) {
    // Four characters with U+0000 in third place. The check in jetvalue compares strlen, here 2,
    // with the byte count, here 4, and refuses the text with 3421.
    const QString nul = QStringLiteral("ab") + QChar(0) + QStringLiteral("c");
    const struct Case {
        const char* field;
        const char* sql; // the value as written in SQL, `?` binding `bound`
        QVariant bound;  // also what the recordset is given, when `byRecordset` is invalid
        // Needed where the SQL is an expression with nothing bound: jetnot(0) gives -1, whose
        // recordset form is true. When this and `bound` are both invalid, as for NOT 0, the SQL
        // side alone is tested.
        QVariant byRecordset;
        int error; // 0 when both keep the value
    } cases[] = {
        {"B", "jetnot(0)", {}, true, 0},
        {"B", "jetnot(-1)", {}, false, 0},
        {"B", "NOT 0", {}, {}, 3421}, // SQLite's NOT gives 1: refused, never stored
        {"Y", "?", 200, {}, 0},
        {"I", "?", QStringLiteral("x"), {}, 3421},
        {"L", "?", 123456, {}, 0},
        {"C", "?", 4.12345, {}, 0},
        {"C", "?", 1e12, {}, 3349},
        {"S", "?", 1.1, {}, 0},
        {"D", "?", 0.1, {}, 0},
        {"Dt", "'2000-01-01 00:00:00'", {}, QDateTime(QDate(2000, 1, 1), QTime(0, 0)), 0},
        {"Dt", "'01/01/2000'", {}, {}, 3421},
        {"Dt", "'pas une date'", {}, QStringLiteral("pas une date"), 3421},
        {"Dt", "36526", {}, {}, 3421},
        {"Tx", "?", QStringLiteral("abc"), {}, 0},
        {"Tx", "?", nul, {}, 3421},
        {"M", "'ab' || char(0) || 'c'", {}, nul, 3421},
    };
    for (const Case& c : cases) {
        const QString field = QString::fromLatin1(c.field);
        SCOPED_TRACE(QStringLiteral("%1 = %2").arg(field, QString::fromLatin1(c.sql)).toStdString());
        db.Execute(QStringLiteral("DELETE FROM T"));
        // Without a bound value the SQL holds no placeholder, so the parameter list must be empty.
        const QVariantList params = c.bound.isValid() ? QVariantList{c.bound} : QVariantList{};
        // Without dbFailOnError too: a value of the wrong type is an error, never a skipped row.
        const int sqlError = errorOf([&] {
            db.Execute(
                QStringLiteral("INSERT INTO T (%1) VALUES (%2)").arg(field, QString::fromLatin1(c.sql)),
                params);
        });
        EXPECT_EQ(sqlError, c.error);
        if (c.error) {
            // A refused statement must leave no row behind.
            EXPECT_EQ(db.Scalar(QStringLiteral("SELECT count(*) FROM T")).toInt(), 0);
            const QVariant given = c.byRecordset.isValid() ? c.byRecordset : c.bound;
            if (given.isValid()) {
                // roundTrip is expected to raise the error before it returns, so its result is of
                // no interest.
                EXPECT_EQ(errorOf([&] { roundTrip(field, given); }), c.error);
            }
            continue;
        }
        // Both reads of the row written by SQL must come before roundTrip, which empties the table
        // and puts the recordset's row in its place.
        const QVariant bySql = db.Scalar(QStringLiteral("SELECT %1 FROM T").arg(field));
        Recordset rs = db.OpenRecordset(QStringLiteral("T"));
        const QVariant read = rs.Value(field);
        const QVariant byRs = roundTrip(field, c.byRecordset.isValid() ? c.byRecordset : c.bound);
        EXPECT_EQ(read, byRs);
        // The same query now reads the row written by roundTrip, so the two writes are compared
        // outside the recordset as well.
        EXPECT_EQ(bySql.toString(), db.Scalar(QStringLiteral("SELECT %1 FROM T").arg(field)).toString());
    }
    // The Jet idiom for toggling a Yes/No field.
    db.Execute(QStringLiteral("DELETE FROM T"));
    // The values -1, 0, 0 become 0, -1, -1: three rows changed and a sum of -2.
    db.Execute(QStringLiteral("INSERT INTO T (B) VALUES (-1), (0), (0)"));
    EXPECT_EQ(db.Execute(QStringLiteral("UPDATE T SET B = jetnot(B)")), 3);
    EXPECT_EQ(db.Scalar(QStringLiteral("SELECT sum(B) FROM T")).toInt(), -2);
    // SQLite's NOT turns the 0 into 1, which the field refuses; the sum below is still -2, as it
    // was before the failed statement.
    EXPECT_EQ(errorOf([&] { db.Execute(QStringLiteral("UPDATE T SET B = NOT B")); }), 3421);
    EXPECT_EQ(db.Scalar(QStringLiteral("SELECT sum(B) FROM T")).toInt(), -2);
    // SQLite stops reading a statement at U+0000 and would run the first part by itself. The whole
    // text must be refused with 3000 instead.
    EXPECT_EQ(errorOf([&] {
                  db.Execute(QStringLiteral("SELECT 1") + QChar(0) + QStringLiteral("; DELETE FROM T"));
              }),
              3000);
}

// SQLite's Sum gives a plain number; ScalarCurrency must turn it back into a Currency. The four
// amounts make 1235.1678, or 12351678 ten-thousandths. A sum over no rows is NULL in SQL and must
// stay Null, not become 0.
TEST_F(TypesTest, CurrencySumsReadBackAsCurrency) {
    db.Execute(QStringLiteral("DELETE FROM T"));
    for (double v : {0.1, 0.2, 0.3, 1234.5678})
        db.Execute(QStringLiteral("INSERT INTO T (C) VALUES (?)"), {v});
    const QVariant sum = db.ScalarCurrency(QStringLiteral("SELECT Sum(C) FROM T"));
    ASSERT_EQ(sum.typeId(), qMetaTypeId<Currency>());
    EXPECT_EQ(sum.value<Currency>().raw(), 12351678);
    EXPECT_TRUE(db.ScalarCurrency(QStringLiteral("SELECT Sum(C) FROM T WHERE C > 1e6")).isNull());
}

// Rows read straight from the statement give, on every type, what the recordset gives for the
// same row, Null kept apart from the empty text and from 0, repeated texts and dates included.
TEST_F(TypesTest, DirectReadingGivesWhatTheRecordsetGives) {
    db.Execute(QStringLiteral("DELETE FROM T"));
    const QDateTime quand(QDate(2026, 11, 14), QTime(9, 30, 5));
    const QVariant nul;
    // The members follow the field order of T, which the positional SetValue loop below depends
    // on.
    const struct Ligne {
        QVariant b, y, i, l, c, s, d, dt, tx, m;
    } lignes[] = {
        {true, 255, -32768, std::numeric_limits<int>::min(), 0.00015, 0.1, 1.0 / 3, quand,
         QStringLiteral("Écu"), QStringLiteral("")},
        {false, 0, 0, 0, 0.0, 0.0, 0.0, quand, QStringLiteral("Écu"),
         QStringLiteral("")}, // repeats the row above
        {nul, nul, nul, nul, nul, nul, nul, nul, nul, nul},
        {true, 7, 32767, 2147483647, 123456789.1234, -2.5, -1e300, quand.addDays(1), QStringLiteral("Écu"),
         QStringLiteral("long\r\ntexte")},
    };
    {
        // The block closes the writing recordset before the readers below are opened.
        Recordset rs = db.OpenRecordset(QStringLiteral("T"));
        for (const Ligne& l : lignes) {
            rs.AddNew();
            const QVariant v[] = {l.b, l.y, l.i, l.l, l.c, l.s, l.d, l.dt, l.tx, l.m};
            for (int k = 0; k < 10; ++k) rs.SetValue(k, v[k]);
            rs.Update();
        }
    }
    // A stored date that names none and an expression column come back as the recordset gives them.
    ASSERT_EQ(sqlite3_exec(db.handle(), "PRAGMA ignore_check_constraints = ON", nullptr, nullptr, nullptr),
              SQLITE_OK);
    // The text has the shape of a date, but February has no 30th day.
    db.Execute(QStringLiteral("INSERT INTO T (L, Dt) VALUES (9, '2026-02-30 10:00:00')"));
    const QString sql = QStringLiteral(
        "SELECT B, Y, I, L, C, S, D, Dt, Tx, M, L * 2 AS X, C + 0 AS Cx FROM T ORDER BY rowid");
    Recordset rs = db.OpenRecordset(sql, dbOpenSnapshot);
    Lignes lu(db, sql);
    ASSERT_EQ(lu.Colonnes(), 12);
    EXPECT_EQ(lu.Type(4), dbCurrency);
    EXPECT_EQ(lu.Type(7), dbDate);
    // X is computed, with no field behind it to supply a type, so the reader reports 0.
    EXPECT_EQ(lu.Type(10), 0);
    int rang = 0;
    // The recordset opens on its first row while Lignes stands before it, so Suivante is called
    // once before the first read and then once per MoveNext.
    for (; !rs.Eof(); rs.MoveNext(), ++rang) {
        ASSERT_TRUE(lu.Suivante()) << rang;
        for (int k = 0; k < 12; ++k) {
            const QVariant attendu = rs.Value(k);
            SCOPED_TRACE(testing::Message() << "row " << rang << ", column " << k);
            EXPECT_EQ(lu.Valeur(k), attendu);
            EXPECT_EQ(lu.Nul(k), attendu.isNull());
            // A null text stands for Null alone; an empty stored text must come back empty but not
            // null.
            EXPECT_EQ(lu.Texte(k).isNull(), attendu.isNull());
            // On Null the typed readers give a neutral value, 0, false or an invalid date. A
            // caller that must tell Null from 0 has to ask Nul.
            if (attendu.isNull()) {
                EXPECT_EQ(lu.Entier(k), 0);
                EXPECT_EQ(lu.Reel(k), 0.0);
                EXPECT_EQ(lu.Monnaie(k).raw(), 0);
                EXPECT_FALSE(lu.Oui(k));
                EXPECT_FALSE(lu.Date(k).isValid());
                continue;
            }
            EXPECT_EQ(lu.Texte(k),
                      lu.Type(k) == dbCurrency ? attendu.value<Currency>().toString() : attendu.toString());
            // The typed readers are compared where the column's type calls for them. Text, memo
            // and the untyped expressions fall to the default, having been compared through Valeur
            // and Texte above.
            switch (lu.Type(k)) {
            case dbBoolean:
                EXPECT_EQ(lu.Oui(k), attendu.toBool());
                break;
            case dbByte:
            case dbInteger:
            case dbLong:
                EXPECT_EQ(lu.Entier(k), attendu.toLongLong());
                break;
            case dbCurrency:
                EXPECT_EQ(lu.Monnaie(k).raw(), attendu.value<Currency>().raw());
                break;
            case dbSingle:
            case dbDouble:
                EXPECT_EQ(lu.Reel(k), attendu.toDouble());
                break;
            case dbDate:
                // For the 30th of February the recordset gives the text itself, and Date must then
                // be invalid.
                EXPECT_EQ(lu.Date(k),
                          attendu.typeId() == QMetaType::QDateTime ? attendu.toDateTime() : QDateTime());
                break;
            default:
                break;
            }
        }
    }
    // Four rows from the recordset and one from SQL; a lower count would mean the loop ended
    // early.
    EXPECT_EQ(rang, 5);
    EXPECT_FALSE(lu.Suivante());
    // sqlite3_step called again after SQLITE_DONE starts the statement over, so the end has to
    // hold across repeated calls.
    EXPECT_FALSE(lu.Suivante()); // not the first row again
}

TEST_F(TypesTest, DirectReadingKeepsNullEmptyAndZeroApartAndRoundsCurrency) {
    db.Execute(QStringLiteral("DELETE FROM T"));
    // Currency written by SQL is rounded on read, half to even at four decimals.
    db.Execute(
        QStringLiteral("INSERT INTO T (L, C, Tx, M) VALUES (0, 0.00025, NULL, ''), (NULL, 2.5, 'a', NULL)"));
    // Ordered by C, the row with 0.00025 comes first and the one with 2.5 second. Null and
    // non-null values swap places between them in L, Tx and M, so a value left over from the
    // previous row would show.
    Lignes lu(db, QStringLiteral("SELECT L, C, Tx, M FROM T WHERE C > ? ORDER BY C"), {0});
    ASSERT_TRUE(lu.Suivante());
    EXPECT_FALSE(lu.Nul(0));
    EXPECT_EQ(lu.Texte(0), QStringLiteral("0"));
    // 0.00025 is 2.5 ten-thousandths, a tie that goes to the even 2.
    EXPECT_EQ(lu.Monnaie(1).raw(), 2);
    EXPECT_TRUE(lu.Nul(2));
    EXPECT_TRUE(lu.Texte(2).isNull());
    EXPECT_FALSE(lu.Nul(3));
    EXPECT_FALSE(lu.Texte(3).isNull());
    EXPECT_TRUE(lu.Texte(3).isEmpty());
    ASSERT_TRUE(lu.Suivante());
    EXPECT_TRUE(lu.Nul(0));
    EXPECT_EQ(lu.Monnaie(1).raw(), 25000);
    EXPECT_EQ(lu.Texte(2), QStringLiteral("a"));
    EXPECT_TRUE(lu.Texte(3).isNull());
    EXPECT_FALSE(lu.Suivante());
    // The statement is done with: a write goes through at once.
    EXPECT_EQ(db.Execute(QStringLiteral("DELETE FROM T")), 2);
    // An unknown column is reported while the reader is constructed, before a call to Suivante.
    EXPECT_NE(errorOf([&] { Lignes(db, QStringLiteral("SELECT Nope FROM T")); }), 0);
}

// Stored dates read in a zone with daylight-saving changes, through a table and through a query,
// give what the general format reading gives (the hour skipped in spring and the hour met twice
// in autumn included), and Null, a bare day and a text that names no date stay as they were.
class DatesTest : public TypesTest {
protected:
    // The zone is switched before the base SetUp, so the database is opened and used entirely
    // under Europe/Paris.
    void SetUp() override {
        const QByteArray before = qgetenv("TZ");
        // qgetenv gives an empty array both for an unset variable and for an empty one; the flag
        // keeps them apart for TearDown.
        hadZone_ = qEnvironmentVariableIsSet("TZ");
        zone_ = before;
        qputenv("TZ", "Europe/Paris");
        // The C library keeps its own copy of the zone rules and rereads TZ here.
        tzset();
        TypesTest::SetUp();
    }
    // The environment belongs to the whole process: without this, tests run later would inherit
    // the Paris zone.
    void TearDown() override {
        if (hadZone_)
            qputenv("TZ", zone_);
        else
            qunsetenv("TZ");
        tzset();
        TypesTest::TearDown();
    }
    // The reference the three readers are held to. It tries the full format, then the first ten
    // characters as a day at midnight, and otherwise returns the text unchanged: "2026-06-01"
    // becomes that day at 00:00, while "2026-02-30 10:00:00" fails both and stays text.
    static QVariant general(const QVariant& stored) {
        if (stored.isNull()) return QVariant();
        const QString t = stored.toString();
        QDateTime dt = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!dt.isValid())
            dt = QDateTime(QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
        return dt.isValid() ? QVariant(dt) : QVariant(t);
    }

private:
    bool hadZone_ = false;
    QByteArray zone_;
};

TEST_F(DatesTest, ReadAsTheGeneralFormatReadsThemAroundTheChanges) {
    QVariantList stored;
    // The clocks go forward on the first day and back on the second; the third has no change.
    for (const QDate day : {QDate(2026, 3, 29), QDate(2026, 10, 25), QDate(1999, 12, 31)})
        for (int minutes = 0; minutes < 24 * 60; minutes += 10)
            stored << QDateTime(day, QTime(0, 0)).addSecs(minutes * 60).toString("yyyy-MM-dd HH:mm:ss");
    stored << QStringLiteral("2026-03-29 02:30:00") << QStringLiteral("2026-10-25 02:30:00")
           << QStringLiteral("2026-02-30 10:00:00") << QStringLiteral("2026-06-01")
           << QStringLiteral("pas une date") << QVariant();
    // Texts of older files that the type check now refuses are stored as they were.
    ASSERT_EQ(sqlite3_exec(db.handle(), "PRAGMA ignore_check_constraints = ON", nullptr, nullptr, nullptr),
              SQLITE_OK);
    for (const QVariant& s : stored)
        db.Execute(QStringLiteral("INSERT INTO T (Dt) VALUES (?)"), {s}, dbFailOnError);

    // The three readers advance together, and the row number also indexes `stored`, so they must
    // return the rows in the order of insertion.
    Recordset table = db.OpenRecordset(QStringLiteral("T"));
    Recordset query = db.OpenRecordset(QStringLiteral("SELECT Dt FROM T ORDER BY rowid"), dbOpenSnapshot);
    Lignes direct(db, QStringLiteral("SELECT Dt FROM T ORDER BY rowid"));
    int row = 0;
    for (; !table.Eof() && !query.Eof(); table.MoveNext(), query.MoveNext(), ++row) {
        const QVariant expected = general(stored.value(row));
        ASSERT_TRUE(direct.Suivante());
        EXPECT_EQ(direct.Date(0),
                  expected.typeId() == QMetaType::QDateTime ? expected.toDateTime() : QDateTime());
        for (const QVariant& got : {table.Value(QStringLiteral("Dt")), query.Value(0), direct.Valeur(0)}) {
            EXPECT_EQ(got.isNull(), expected.isNull()) << row;
            // The type is compared too, so that a date given back as text does not pass for a
            // date.
            EXPECT_EQ(got.typeId(), expected.typeId()) << stored.value(row).toString().toStdString();
            EXPECT_EQ(got, expected) << stored.value(row).toString().toStdString();
            if (got.typeId() == QMetaType::QDateTime) {
                // In the autumn hour one clock time names two instants an hour apart; the
                // milliseconds show that both readings chose the same one.
                EXPECT_EQ(got.toDateTime().toMSecsSinceEpoch(), expected.toDateTime().toMSecsSinceEpoch());
            }
        }
    }
    // Three days of 144 times and six extra values make 438 rows; the loop would stop early if one
    // recordset came up short.
    EXPECT_EQ(row, stored.size());
    // The zone matters here: winter and summer read an hour apart in UTC.
    EXPECT_EQ(general(QStringLiteral("2026-03-29 01:00:00")).toDateTime().offsetFromUtc(), 3600);
    EXPECT_EQ(general(QStringLiteral("2026-03-29 04:00:00")).toDateTime().offsetFromUtc(), 7200);
}
