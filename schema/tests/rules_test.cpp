// The rules of the show database that would hurt if they were wrong, tried on rows.
#include "schema/tests/fixture.h"

using schema::SameName;

namespace {

// A row that a table accepts, to which a case adds or changes one value.
Row BaseRow(const QString& table) {
    // NSoc 1 must name a stored club, or the row is refused with 3201. The row cases add no club,
    // so it has to come from the Societe seed rows.
    if (table == "Eleveur") return {{"CodeEle", 1}, {"Nom", "DUPONT"}, {"NSoc", 1}, {"Pol", "M."}};
    if (table == "Juge") return {{"CodeJuge", 1}, {"Nom", "MARTIN"}};
    if (table == "Animaux") return {{"CodeAni", "100101"}, {"Nom", "Brahma"}};
    // Breeder 1 and race 100101 need not exist: the two relations tie breeders to clubs and rings
    // to cages, so a cage row stands without them.
    if (table == "InsDet")
        return {{"CodeEle", 1}, {"CodeAni", "100101"}, {"Taille", "A"}, {"Type", "A"}, {"Seq", 1}};
    if (table == "InsEnt") return {{"CodeEle", 1}};
    if (table == "Etiq2") return {{"CodeEt", "A4"}, {"Code", "1"}, {"Seq", 1}, {"Police", "Arial"}};
    if (table == "Cat_TypeCage") return {{"Cat", "1"}, {"TypeCage", "A"}};
    if (table == "SerVet") return {{"CodeDep", "01"}, {"Nom", "DDPP de l'Ain"}};
    if (table == "TriByCat") return {{"CodeCat", "1"}, {"Ordre", 1}, {"Numero", 1}};
    if (table == "Categorie") return {{"CodeCat", "1"}, {"NomCat", "Grandes volailles"}};
    if (table == "PrixH") return {{"NumeroPH", 1}, {"CodePH", "PH"}};
    // The sale has a time of day as well as a date, which lets a case make a second line that
    // differs by minutes only.
    if (table == "Ventes")
        return {{"NCage", 12}, {"TypeVente", "Ve"}, {"Date", QDateTime(QDate(2024, 11, 9), QTime(10, 0))}};
    // The failure is recorded but the test goes on with an empty row, so a second error may follow
    // this one.
    ADD_FAILURE() << "no base row for " << table.toStdString();
    return {};
}

// Works on its own copy of the row and returns it. The Juge base row with {"CodeJuge", 2} gives
// CodeJuge 2 and Nom "MARTIN"; with {"Pol", ""} it keeps both values and gains Pol at the end.
Row With(Row row, const Row& changes) {
    for (const auto& [field, value] : changes) {
        auto it =
            std::find_if(row.begin(), row.end(), [&](const auto& p) { return SameName(p.first, field); });
        if (it == row.end())
            row.emplace_back(field, value);
        else
            it->second = value;
    }
    return row;
}

// Table and field names cannot be bound as parameters, so they are quoted into the text; the value
// is bound. The names must therefore be plain identifiers from the tests themselves.
long Count(dao::Database& db, const QString& table, const QString& field, const QVariant& value) {
    return db
        .Scalar(QStringLiteral("SELECT count(*) FROM \"%1\" WHERE \"%2\" = ?").arg(table, field), {value})
        .toLongLong();
}

} // namespace

// One value written into one field of a new row: accepted (0) or refused with Jet's number.
struct ValueCase {
    // Also used as the suffix of the test name, so it must be unique in its list and hold only
    // letters, digits and underscores.
    const char* name;
    const char* table;
    const char* field;
    // Takes the place of the base row's value for the field, or is added when the base row lacks
    // it.
    QVariant value;
    int error;
};
// GoogleTest finds this function by its name and signature and prints the case name instead of the
// raw bytes of the struct.
void PrintTo(const ValueCase& c, std::ostream* os) {
    *os << c.name;
}

class FieldValue : public ShowDatabaseTest, public ::testing::WithParamInterface<ValueCase> {};

// Every case gets a fresh database from SetUp, so the base row never meets a row from another case
// and an error can only come from the value tried.
TEST_P(FieldValue, IsAcceptedOrRefusedAsTheSchemaSays) {
    const ValueCase& c = GetParam();
    const QString table = QString::fromUtf8(c.table);
    EXPECT_EQ(errorOf([&] { addRow(db, table, With(BaseRow(table), {{c.field, c.value}})); }), c.error);
}

// 3315 is expected for a refused empty string and 3163 for a text that is too long. Fields of the
// same name differ between tables: CDV takes two characters in InsDet but three in InsEnt, and Pol
// may be empty in Juge but not in Eleveur. The 300 characters for Police exceed the 255 of a text
// field, so only a memo can accept them.
INSTANTIATE_TEST_SUITE_P(
    ShowDatabase, FieldValue,
    ::testing::Values(ValueCase{"BreederPrefixRefusesEmpty", "Eleveur", "Pol", "", 3315},
                      ValueCase{"BreederPrefix", "Eleveur", "Pol", "Mme", 0},
                      ValueCase{"JudgePrefixAcceptsEmpty", "Juge", "Pol", "", 0},
                      ValueCase{"BreederNameRefusesEmpty", "Eleveur", "Nom", "", 3315},
                      ValueCase{"JudgeNameRefusesEmpty", "Juge", "Nom", "", 3315},
                      ValueCase{"RaceNameAcceptsEmpty", "Animaux", "Nom", "", 0},
                      ValueCase{"CageCurrencyTwoChars", "InsDet", "CDV", "EU", 0},
                      ValueCase{"CageCurrencyNotThree", "InsDet", "CDV", "EUR", 3163},
                      ValueCase{"RegistrationCurrencyThreeChars", "InsEnt", "CDV", "EUR", 0},
                      ValueCase{"RegistrationCurrencyNotFour", "InsEnt", "CDV", "EURO", 3163},
                      ValueCase{"LabelFontRefusesEmpty", "Etiq2", "Police", "", 3315},
                      ValueCase{"LabelFontIsMemo", "Etiq2", "Police", QString(300, QLatin1Char('A')), 0},
                      ValueCase{"LimitKeyAcceptsEmptyCategory", "Cat_TypeCage", "Cat", "", 0},
                      ValueCase{"VetKeyAcceptsEmptyCode", "SerVet", "CodeDep", "", 0},
                      ValueCase{"NumberingOrderCodeOneChar", "TriByCat", "CodeCat", "12", 3163},
                      ValueCase{"CategoryCodeTwoChars", "Categorie", "CodeCat", "12", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Two rows of one table: the second accepted (0) or refused by a unique index.
struct PairCase {
    const char* name;
    const char* table;
    // Changes made to the base row; an empty list inserts the base row as it is.
    Row first;
    // Also applied to the base row, not to the first row, so a value set in first must be repeated
    // here if both rows are to share it.
    Row second;
    int error;
};
void PrintTo(const PairCase& c, std::ostream* os) {
    *os << c.name;
}

class RowPair : public ShowDatabaseTest, public ::testing::WithParamInterface<PairCase> {};

TEST_P(RowPair, IsKeptOrRefusedByTheIndexes) {
    const PairCase& c = GetParam();
    const QString table = QString::fromUtf8(c.table);
    // The first row has to be stored, or the result of the second would say nothing about the
    // indexes.
    ASSERT_EQ(errorOf([&] { addRow(db, table, With(BaseRow(table), c.first)); }), 0);
    EXPECT_EQ(errorOf([&] { addRow(db, table, With(BaseRow(table), c.second)); }), c.error);
}

// 3022 stands for a duplicate in a unique index. Two empty lists insert the same row twice. In
// CageLineUniquePerBreeder the race changes but breeder 1 and Seq 1 stay, so the row is refused;
// with Seq 2 it is accepted. Sales at 10:00 and 10:05 are two lines, while "ve" against "Ve" is
// the same key.
INSTANTIATE_TEST_SUITE_P(
    ShowDatabase, RowPair,
    ::testing::Values(
        PairCase{"BreederNameUniqueWithoutCase",
                 "Eleveur",
                 {{"Nom", "DUPONT"}},
                 {{"CodeEle", 2}, {"Nom", "dupont"}},
                 3022},
        PairCase{"BreederNameUniqueWithoutAccentCase",
                 "Eleveur",
                 {{"Nom", "BÉNÉ"}},
                 {{"CodeEle", 2}, {"Nom", "béné"}},
                 3022},
        PairCase{"TwoBreeders", "Eleveur", {{"Nom", "DUPONT"}}, {{"CodeEle", 2}, {"Nom", "DURAND"}}, 0},
        PairCase{"BreederCodeIsTheKey", "Eleveur", {{"Nom", "DUPONT"}}, {{"Nom", "DURAND"}}, 3022},
        PairCase{"JudgeNameUnique", "Juge", {}, {{"CodeJuge", 2}, {"Nom", "Martin"}}, 3022},
        PairCase{"RaceNamePairUnique",
                 "Animaux",
                 {{"Nom2", "Fauve"}},
                 {{"CodeAni", "100102"}, {"Nom2", "fauve"}},
                 3022},
        PairCase{"RacesShareAFirstLine",
                 "Animaux",
                 {{"Nom2", "Fauve"}},
                 {{"CodeAni", "100102"}, {"Nom2", "Noir"}},
                 0},
        PairCase{"HonourPrizesShareACode", "PrixH", {}, {{"NumeroPH", 2}}, 0},
        PairCase{"OneRegistrationPerBreeder", "InsEnt", {}, {}, 3022},
        PairCase{"CageLineUniquePerBreeder", "InsDet", {}, {{"CodeAni", "100102"}}, 3022},
        PairCase{"TwoCageLines", "InsDet", {}, {{"CodeAni", "100102"}, {"Seq", 2}}, 0},
        PairCase{"SaleAndCounterEntryOfOneCage", "Ventes", {}, {{"TypeVente", "AV"}}, 0},
        PairCase{"SaleLinesDifferByTime",
                 "Ventes",
                 {},
                 {{"Date", QDateTime(QDate(2024, 11, 9), QTime(10, 5))}},
                 0},
        PairCase{"SaleLineKey", "Ventes", {}, {{"TypeVente", "ve"}}, 3022}),
    [](const auto& info) { return std::string(info.param.name); });

// CageID identifies a cage row through a unique index of its own, while the primary key is made of
// other fields. Rings refer to the cage by this number.
TEST_F(ShowDatabaseTest, CageRowNumberIsAnAutonumberButNotTheKey) {
    const dao::TableDef cages = db.GetTableDef("InsDet");
    ASSERT_NE(cages.primaryIndex(), nullptr);
    EXPECT_EQ(cages.primaryIndex()->Name, "CodeEleCodeAniTypSeq");
    const dao::Index* byId = cages.index("CageID");
    ASSERT_NE(byId, nullptr);
    EXPECT_TRUE(byId->Unique);
    EXPECT_FALSE(byId->Primary);
    EXPECT_EQ(cages.field("CageID")->Attributes, 49);

    // addRow reads CageID right after AddNew, so the number is known before the row is saved.
    const QVariant first = addRow(db, "InsDet", BaseRow("InsDet"), "CageID");
    // Seq is raised to 2 because a second copy of the base row would be refused as a duplicate.
    const QVariant second = addRow(db, "InsDet", With(BaseRow("InsDet"), {{"Seq", 2}}), "CageID");
    EXPECT_GT(first.toLongLong(), 0);
    EXPECT_GT(second.toLongLong(), first.toLongLong());
    // Shows that the number read before Update is the one stored, and that just one row carries
    // it.
    EXPECT_EQ(Count(db, "InsDet", "CageID", second), 1);

    const dao::TableDef rings = db.GetTableDef("Bague");
    ASSERT_NE(rings.primaryIndex(), nullptr);
    EXPECT_EQ(rings.primaryIndex()->Name, "Clef");
    // The order matters: with CageID first, the rings of one cage lie together in the key.
    EXPECT_EQ(rings.primaryIndex()->fieldNames().join(",").toUpper(), "CAGEID,BAGUEID");
    EXPECT_EQ(rings.field("BagueID")->Attributes, 49);
}

// Deleting a parent row deletes its children and only those.
struct CascadeCase {
    const char* name;
    const char* parent;
    const char* key; // the parent's autonumber, the index that finds it, the child's field that names it
    // A plain function pointer, so the lambdas given for it must not capture anything. n makes the
    // rows of one test differ.
    Row (*parentRow)(int n);
    const char* child;
    // Receives the parent's number as read by addRow, and must put it in the field that refers to
    // the parent.
    Row (*childRow)(const QVariant& key, int n);
};
void PrintTo(const CascadeCase& c, std::ostream* os) {
    *os << c.name;
}

class Cascade : public ShowDatabaseTest, public ::testing::WithParamInterface<CascadeCase> {};

// Two parents are stored, with two children for the first and one for the second. After the first
// is deleted, its count must be 0 and the other's still 1, so a delete that clears too much fails
// as well.
TEST_P(Cascade, DeletingTheParentDeletesItsChildren) {
    const CascadeCase& c = GetParam();
    const QString parent = QString::fromUtf8(c.parent), child = QString::fromUtf8(c.child);
    const QString key = QString::fromUtf8(c.key);
    const QVariant doomed = addRow(db, parent, c.parentRow(1), key);
    const QVariant kept = addRow(db, parent, c.parentRow(2), key);
    addRow(db, child, c.childRow(doomed, 1));
    addRow(db, child, c.childRow(doomed, 2));
    addRow(db, child, c.childRow(kept, 3));

    dao::Recordset rs = db.OpenRecordset(parent, dao::dbOpenTable);
    // This works because the index bears the same name as the autonumber field, NSoc or CageID.
    rs.SetIndex(key);
    rs.Seek("=", doomed);
    // Without a match there is no current row to delete, so the test must stop here.
    ASSERT_FALSE(rs.NoMatch());
    rs.Delete();

    EXPECT_EQ(Count(db, child, key, doomed), 0);
    EXPECT_EQ(Count(db, child, key, kept), 1);
    // A child that names no parent cannot be stored.
    EXPECT_EQ(errorOf([&] { addRow(db, child, c.childRow(doomed, 4)); }), 3201);
}

// Children are numbered 1 to 4 across both parents, so their codes and names never clash. Child 4
// is thus refused with 3201 for its missing parent and not with 3022 as a duplicate.
INSTANTIATE_TEST_SUITE_P(
    ShowDatabase, Cascade,
    ::testing::Values(
        CascadeCase{
            "ClubAndBreeders", "Societe", "NSoc",
            [](int n) {
                // NSoc is left out, as the table numbers the club itself and addRow reads that
                // number back.
                return Row{{"NomSoc", QStringLiteral("Club %1").arg(n)}};
            },
            "Eleveur",
            [](const QVariant& k, int n) {
                return Row{{"CodeEle", n}, {"Nom", QStringLiteral("E%1").arg(n)}, {"NSoc", k}, {"Pol", "M."}};
            }},
        CascadeCase{"CageAndRings", "InsDet", "CageID",
                    [](int n) {
                        // Seq takes n because both cages share the breeder of the base row and
                        // would otherwise collide in the unique index.
                        return With(BaseRow("InsDet"), {{"Seq", n}});
                    },
                    "Bague",
                    [](const QVariant& k, int n) {
                        // BagueID is an autonumber and is left to the table; the ring needs only
                        // its cage and a label.
                        return Row{{"CageID", k}, {"NBague", QStringLiteral("R%1").arg(n)}};
                    }}),
    [](const auto& info) { return std::string(info.param.name); });
