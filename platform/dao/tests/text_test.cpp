/*
 * Checks the text order of the database layer from the bare comparison up to indexes, queries and
 * seeks. The fast comparisons, on QString and on UTF-8 bytes, are held against a slower one that
 * normalises both texts, over written cases, pairs of single letters, seeded random texts and
 * broken UTF-8. Pattern translation and matching are tested on their own. The last tests then
 * store names in a database and look for the same rules in uniqueness, sorting, LIKE, Seek, and
 * the text indexes after a database marked with the older order is reopened.
 */
#include "platform/dao/tests/fixture.h"
#include "platform/jettext/regle.h"

#include <random>

using namespace dao;

// "Œ" sorts as "OE" (after it, before what follows it), yet stays a letter of its own.
TEST(JetText, ComparesWithoutRegardToCase) {
    // Accents count once the letters tie: "eleve" comes before "élève", yet "élève" comes before
    // "elevf" because f beats e first.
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

namespace {

// A comparison result matters by its sign alone, so 7 and 1 both become 1 and results of different
// functions can be tested for equality.
int Signe(int r) {
    return (r > 0) - (r < 0);
}

// The comparison of the layer's collation, on the texts' UTF-8 bytes, beside the rule worked out
// by normalising both texts.
void CommeLaRegle(const QString& a, const QString& b) {
    const QByteArray ua = a.toUtf8(), ub = b.toUtf8();
    const int regle = Signe(jet::CompareTextByNormalisation(a, b));
    EXPECT_EQ(Signe(jet::CompareUtf8(int(ua.size()), ua.constData(), int(ub.size()), ub.constData())), regle)
        << a.toStdString() << " / " << b.toStdString();
    // The swapped call must give the opposite sign. A sorted index relies on that symmetry, since
    // a search may meet the two texts in either order.
    EXPECT_EQ(Signe(jet::CompareText(b, a)), -regle) << b.toStdString() << " / " << a.toStdString();
}

} // namespace

// Texts of Latin letters are compared by tables rather than normalised at each comparison: the
// order must stay the rule's, letter for letter, whatever else the text holds.
TEST(JetText, TheLatinLettersSortAsTheRuleSortsThem) {
    // The signs are written by hand. Among equal letters the first accent that differs decides:
    // "côte" follows "coté" because ô is met before é. Digits sort as characters, so "n°12" comes
    // before "n°2".
    struct Cas {
        const char* a;
        const char* b;
        int signe;
    } cas[] = {
        {"é", "E", 1},
        {"É", "e", 1},
        {"É", "é", 0},
        {"Ÿ", "ÿ", 0},
        {"ÿ", "y", 1},
        {"ß", "ss", 1},
        {"ß", "SS", 1},
        {"µ", "z", 1},
        {"æ", "ae", 1},
        {"Æ", "æ", 0},
        {"ŒUF", "oeuf", 1},
        {"Œ", "OE", 1},
        {"œa", "oez", -1},
        {"œ", "oe", 1},
        {"İ", "i", 1},
        {"ı", "I", 1},
        {"ſ", "s", 0},
        {"Ø", "o", 1},
        {"Đ", "d", 1},
        {"Ł", "l", 1},
        {"Ñandú", "ÑANDÚ", 0},
        {"côte", "coté", 1},
        {"cote", "côte", -1},
        {"Côte", "côté", -1},
        {"n°12", "n°2", -1},
        {"Club avicole n°12", "CLUB AVICOLE N°12", 0},
        {"\u00a0", " ", 1},
        {"×", "x", 1},
        {"ª", "a", 1},
        {"¹", "1", 1},
        {"Éleveur", "élevage", 1},
        {"Zoë", "Zoé", 1},
        {"", "é", -1},
        {"é", "é ", -1},
        // beyond the Latin letters: the rule itself decides
        {"e\u0301", "é", 0},
        {"A\u0308", "ä", 0},
        {"é\u0327", "ȩ\u0301", 0},
        {"Σοφία", "σοφια", -1},
        {"Ёлка", "ёлка", 0},
        {"Ĳssel", "ijssel", 1},
        {"ǅ", "ǆ", 0},
        {"Ꞵ", "ꞵ", 0},
        {"café 🐓", "CAFÉ 🐔", -1},
        {"한글", "한굴", 1},
    };
    for (const Cas& c : cas) {
        const QString a = QString::fromUtf8(c.a), b = QString::fromUtf8(c.b);
        // Pins the reference itself to the written sign; comparing the two implementations alone
        // would pass if both were wrong alike.
        EXPECT_EQ(Signe(jet::CompareTextByNormalisation(a, b)), c.signe) << c.a << " / " << c.b;
        CommeLaRegle(a, b);
    }
    // Every couple of single letters of Latin-1 and Latin Extended-A, and a few after them.
    std::vector<QString> lettres;
    // 512 code units, zero included, give 262,144 ordered pairs, each letter against itself among
    // them.
    for (char16_t c = 0; c < 0x200; ++c) lettres.emplace_back(QChar(c));
    for (const QString& a : lettres)
        for (const QString& b : lettres) {
            const int regle = Signe(jet::CompareTextByNormalisation(a, b));
            // Stops at the first mismatch and prints code numbers, as control characters would not
            // show in the message.
            ASSERT_EQ(Signe(jet::CompareText(a, b)), regle)
                << int(a[0].unicode()) << " / " << int(b[0].unicode());
        }
}

TEST(JetText, RandomTextsSortAsTheRuleSortsThem) {
    // Mostly Latin letters, with capitals, accents, ligatures, and now and then a combining accent,
    // a Greek, Cyrillic or Vietnamese letter, a character outside the first plane.
    const QString latines =
        QString::fromUtf8("aAbeEéÉèÈêÊëËiIîÏoOôÔœŒuUùÛüÜyYÿŸcCçÇnNñÑsSßzZæÆøØµ ' -°0129ıİſłŁđ×ª");
    // Kept as a list of strings because the character outside the first plane takes two UTF-16
    // units; drawing single units from one string could pick half of it.
    const QStringList autres = QString::fromUtf8("\u0301 \u0308 \u0327 Σ σ ς Ё ё ế ẞ 🐓 한").split(u' ');
    // The fixed seed gives the same texts on every run, so a failing pair comes back.
    std::mt19937 hasard(20261216);
    auto texte = [&](int longueur) {
        QString t;
        for (int i = 0; i < longueur; ++i)
            t += hasard() % 20 == 0 ? autres[hasard() % autres.size()]
                                    : QString(latines[hasard() % latines.size()]);
        return t;
    };
    // Near texts: the same text changed at one place (a letter, its case, an accent, its end).
    auto voisin = [&](QString t) {
        // An empty text has no place to change, and the modulo below would divide by zero.
        if (t.isEmpty()) return texte(1);
        const qsizetype i = hasard() % t.size();
        if (t[i].isSurrogate()) return t + latines[0]; // a half of a pair is no text
        switch (hasard() % 4) {
        case 0:
            t[i] = latines[hasard() % latines.size()];
            break;
        case 1:
            // A character without another case stays as it is, so some pairs are identical and
            // must compare as 0.
            t[i] = hasard() % 2 ? t[i].toUpper() : t[i].toLower();
            break;
        case 2:
            t.insert(i, latines[hasard() % latines.size()]);
            break;
        default:
            // Cutting at i leaves a prefix, empty when i is 0: "abc" cut at 1 gives "a". The cut
            // cannot split a pair, since the unit at i is no surrogate.
            t.truncate(i);
            break;
        }
        return t;
    };
    for (int n = 0; n < 100000; ++n) {
        const QString a = texte(int(hasard() % 12));
        // Odd rounds take a near text, even rounds an unrelated one. Unrelated texts mostly differ
        // at the first letters; near ones reach the later tie-breaks on accents and length.
        const QString b = n % 2 ? voisin(a) : texte(int(hasard() % 12));
        const int regle = Signe(jet::CompareTextByNormalisation(a, b));
        ASSERT_EQ(Signe(jet::CompareText(a, b)), regle) << a.toStdString() << " / " << b.toStdString();
    }
}

// Bytes that are not UTF-8 (cut, overlong, a lone continuation) compare as the rule compares
// what they decode to.
TEST(JetText, BytesThatAreNotUtf8SortAsTheirDecodedText) {
    const QByteArray textes[] = {"\xC3",     "\xC3(",           "\xC1\x81",    "\x80",         "\xC5\x93",
                                 "\xC5\x92", "caf\xC3\xA9\xC3", "caf\xC3\xA9", "\xED\xA0\x80", "oe"};
    for (const QByteArray& a : textes)
        for (const QByteArray& b : textes) {
            // The expected sign comes from Qt's decoding, which puts replacement characters for
            // invalid bytes, so the byte comparison must treat them the same way.
            const int regle =
                Signe(jet::CompareTextByNormalisation(QString::fromUtf8(a), QString::fromUtf8(b)));
            EXPECT_EQ(Signe(jet::CompareUtf8(int(a.size()), a.constData(), int(b.size()), b.constData())),
                      regle)
                << a.toHex().constData() << " / " << b.toHex().constData();
        }
}

TEST(JetText, LikePatterns) {
    // Signs that LIKE would read as wildcards are escaped, so "a_b*" becomes "a\_b%", while a
    // bracketed wildcard turns into the plain character. Digits, ranges and negations cannot be
    // said in LIKE.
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
        // The output is checked on success alone; what it holds after a refusal is left open.
        if (c.like) {
            EXPECT_EQ(out, QString::fromUtf8(c.like)) << c.jet;
        }
    }
    EXPECT_TRUE(JetLike(QStringLiteral("Élevage du Nord"), QStringLiteral("élevage*")));
    // B falls in a-c whatever its case, 1 answers the digit sign and 2 the single character.
    EXPECT_TRUE(JetLike(QStringLiteral("B12"), QStringLiteral("[a-c]#?")));
    EXPECT_FALSE(JetLike(QStringLiteral("B1"), QStringLiteral("[!a-c]*")));
    // The backslash is doubled too, or it would escape whatever follows it.
    EXPECT_EQ(LikeEscape(QStringLiteral("50%_\\")), QStringLiteral("50\\%\\_\\\\"));
}

TEST_F(DaoTest, TextRulesHoldInIndexesQueriesAndSeek) {
    makeBreeders();
    addBreeder(1, QStringLiteral("élevage du Nord"), QStringLiteral("Lille"));
    addBreeder(2, QStringLiteral("Martin"), QStringLiteral("Brest"));
    addBreeder(3, QStringLiteral("d'Arc"), QStringLiteral("Rouen"));
    addBreeder(4, QStringLiteral("Eleveur"));
    // Differs from breeder 1 in case alone, so the unique index must refuse it as a duplicate,
    // error 3022.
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
    // "Eleveur" is not counted: LIKE sets case aside here but keeps the accent.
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
    // No name equals "E", so the seek lands on the first one after it, passing "d'Arc"; MoveNext
    // then follows the index order to "Eleveur".
    rs.Seek(">=", QStringLiteral("E"));
    EXPECT_EQ(rs.Value("CodeEle").toInt(), 1);
    rs.MoveNext();
    EXPECT_EQ(rs.Value("CodeEle").toInt(), 4);
}

TEST_F(DaoTest, TheLigatureSortsBesideItsLettersButIsNoEqualOfThem) {
    makeBreeders();
    addBreeder(1, QStringLiteral("Zoé"));
    addBreeder(2, QStringLiteral("Cœur"));
    // This insert must succeed beside "Cœur": were the two equal, the unique index would refuse
    // it.
    addBreeder(3, QStringLiteral("Coeur"));
    addBreeder(4, QStringLiteral("Cod"));
    EXPECT_EQ(db.Scalar(QStringLiteral(
                            "SELECT group_concat(CodeEle) FROM (SELECT CodeEle FROM Eleveur ORDER BY Nom)"))
                  .toString(),
              QStringLiteral("4,3,2,1"));
    // A count of 2 would mean that the ligature had matched its two letters.
    EXPECT_EQ(
        db.Scalar(QStringLiteral("SELECT count(*) FROM Eleveur WHERE Nom = ?"), {QStringLiteral("COEUR")})
            .toInt(),
        1);
}

// Indexes made under the former text order are rebuilt once, at the first writable opening.
TEST_F(DaoTest, AWritableOpeningRebuildsTheTextIndexesOnce) {
    makeBreeders();
    addBreeder(1, QStringLiteral("Cœur"));
    // Marks the database as holding indexes in the former order; the mark is what the next
    // openings look at.
    db.Execute(QStringLiteral("PRAGMA user_version = 0"));
    db.Close();
    {
        // A read-only opening must leave the mark at 0. The block closes this reader before the
        // writable opening.
        dao::Database lecture = dao::DBEngine::OpenDatabase(path(), false, true);
        EXPECT_EQ(lecture.Scalar(QStringLiteral("PRAGMA user_version")).toInt(), 0);
    }
    db = dao::DBEngine::OpenDatabase(path());
    EXPECT_EQ(db.Scalar(QStringLiteral("PRAGMA user_version")).toInt(), 1);
    // The search in capitals must still find the row after the rebuild.
    EXPECT_EQ(
        db.Scalar(QStringLiteral("SELECT count(*) FROM Eleveur WHERE Nom = ?"), {QStringLiteral("CŒUR")})
            .toInt(),
        1);
}
