#include "platform/dao/tests/fixture.h"

using namespace dao;

// "Œ" sorts as "OE" (after it, before what follows it), yet stays a letter of its own.
TEST(JetText, ComparesWithoutRegardToCase) {
    struct Case {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        {"ÉLEVAGE", "élevage", 0}, {"n°", "N°", 0},    {"Dupont", "DUPONT", 0}, {"eleve", "élève", -1},
        {"élève", "elevf", -1},    {"abc", "abd", -1}, {"b", "A", 1},           {"", "a", -1},
        {"Ça", "cb", -1},          {"Œuf", "œuf", 0},  {"Cœur", "Coeur", 1},    {"Cœur", "Coeurs", -1},
        {"Cœur", "Coz", -1},       {"Œuf", "oeuf", 1}, {"Cœur", "Cod", 1},
    };
    for (const Case& c : cases) {
        int r = CompareText(QString::fromUtf8(c.a), QString::fromUtf8(c.b));
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " / " << c.b;
    }
}

TEST(JetText, LikePatterns) {
    struct Case {
        const char* jet;
        const char* like; // nullptr: no LIKE form
    } cases[] = {
        {"Dup*", "Dup%"}, {"D?pont", "D_pont"}, {"100%*", "100\\%%"}, {"a_b*", "a\\_b%"},  {"[*]x", "*x"},
        {"[?]", "?"},     {"d'Arc*", "d'Arc%"}, {"#1", nullptr},      {"[a-c]*", nullptr}, {"[!x]", nullptr},
    };
    for (const Case& c : cases) {
        QString out;
        bool ok = LikeFromJet(QString::fromUtf8(c.jet), out);
        EXPECT_EQ(ok, c.like != nullptr) << c.jet;
        if (c.like) {
            EXPECT_EQ(out, QString::fromUtf8(c.like)) << c.jet;
        }
    }
    EXPECT_TRUE(JetLike(QStringLiteral("Élevage du Nord"), QStringLiteral("élevage*")));
    EXPECT_TRUE(JetLike(QStringLiteral("B12"), QStringLiteral("[a-c]#?")));
    EXPECT_FALSE(JetLike(QStringLiteral("B1"), QStringLiteral("[!a-c]*")));
    EXPECT_EQ(LikeEscape(QStringLiteral("50%_\\")), QStringLiteral("50\\%\\_\\\\"));
}

TEST_F(DaoTest, TextRulesHoldInIndexesQueriesAndSeek) {
    makeBreeders();
    addBreeder(1, QStringLiteral("élevage du Nord"), QStringLiteral("Lille"));
    addBreeder(2, QStringLiteral("Martin"), QStringLiteral("Brest"));
    addBreeder(3, QStringLiteral("d'Arc"), QStringLiteral("Rouen"));
    addBreeder(4, QStringLiteral("Eleveur"));
    EXPECT_EQ(errorOf([&] { addBreeder(5, QStringLiteral("ÉLEVAGE DU NORD")); }), 3022);
    EXPECT_EQ(errorOf([&] { addBreeder(6, QStringLiteral("MARTIN")); }), 3022);
    EXPECT_EQ(db.Scalar(QStringLiteral("SELECT CodeEle FROM Eleveur WHERE Nom = ?"),
                        {QStringLiteral("ÉLEVAGE DU NORD")})
                  .toInt(),
              1);
    EXPECT_EQ(db.Scalar(QStringLiteral(
                            "SELECT group_concat(CodeEle) FROM (SELECT CodeEle FROM Eleveur ORDER BY Nom)"))
                  .toString(),
              QStringLiteral("3,1,4,2")); // "élevage" sorts before "Eleveur": accents count last
    EXPECT_EQ(db.Scalar(QStringLiteral("SELECT CodeEle FROM Eleveur WHERE Nom LIKE ? ESCAPE '\\'"),
                        {LikeEscape(QStringLiteral("D'A")) + QStringLiteral("%")})
                  .toInt(),
              3);
    EXPECT_EQ(
        db.Scalar(QStringLiteral("SELECT count(*) FROM Eleveur WHERE Nom LIKE ?"), {QStringLiteral("ÉLEV%")})
            .toInt(),
        1);
    EXPECT_EQ(db.Scalar(QStringLiteral("SELECT CodeEle FROM Eleveur WHERE jetlike(Nom, ?)"),
                        {QStringLiteral("[l-n]art*")})
                  .toInt(),
              2);
    Recordset rs = db.OpenRecordset(QStringLiteral("Eleveur"));
    rs.SetIndex(QStringLiteral("Nom"));
    rs.Seek("=", QStringLiteral("ÉLEVAGE du nord"));
    ASSERT_FALSE(rs.NoMatch());
    EXPECT_EQ(rs.Value("CodeEle").toInt(), 1);
    rs.Seek(">=", QStringLiteral("E"));
    EXPECT_EQ(rs.Value("CodeEle").toInt(), 1);
    rs.MoveNext();
    EXPECT_EQ(rs.Value("CodeEle").toInt(), 4);
}

TEST_F(DaoTest, TheLigatureSortsBesideItsLettersButIsNoEqualOfThem) {
    makeBreeders();
    addBreeder(1, QStringLiteral("Zoé"));
    addBreeder(2, QStringLiteral("Cœur"));
    addBreeder(3, QStringLiteral("Coeur"));
    addBreeder(4, QStringLiteral("Cod"));
    EXPECT_EQ(db.Scalar(QStringLiteral(
                            "SELECT group_concat(CodeEle) FROM (SELECT CodeEle FROM Eleveur ORDER BY Nom)"))
                  .toString(),
              QStringLiteral("4,3,2,1"));
    EXPECT_EQ(
        db.Scalar(QStringLiteral("SELECT count(*) FROM Eleveur WHERE Nom = ?"), {QStringLiteral("COEUR")})
            .toInt(),
        1);
}

// Indexes made under the former text order are rebuilt once, at the first writable opening.
TEST_F(DaoTest, AWritableOpeningRebuildsTheTextIndexesOnce) {
    makeBreeders();
    addBreeder(1, QStringLiteral("Cœur"));
    db.Execute(QStringLiteral("PRAGMA user_version = 0"));
    db.Close();
    {
        dao::Database lecture = dao::DBEngine::OpenDatabase(path(), false, true);
        EXPECT_EQ(lecture.Scalar(QStringLiteral("PRAGMA user_version")).toInt(), 0);
    }
    db = dao::DBEngine::OpenDatabase(path());
    EXPECT_EQ(db.Scalar(QStringLiteral("PRAGMA user_version")).toInt(), 1);
    EXPECT_EQ(
        db.Scalar(QStringLiteral("SELECT count(*) FROM Eleveur WHERE Nom = ?"), {QStringLiteral("CŒUR")})
            .toInt(),
        1);
}
