/*
 * Checks the text side of data entry: numbers, names, dates and times turned into text, search
 * patterns, key filters, and the checks made when a field is entered or left. The plain formatters
 * are called directly with a value and an expected string. The pattern test runs against a real
 * database, because only the query shows what a pattern matches. The field tests share a fixture
 * that counts beeps and starts with the phone mask off, since the same functions act differently
 * once it is on.
 */
#include "core/app/formats.h"
#include "core/app/saisie.h"
#include "core/app/tests/fixture.h"

#include <QLineEdit>

using namespace ModVOLYRA;

namespace {

TEST(Formats, CodesAndFixedWidthFields) {
    EXPECT_EQ(FormatNumero(7, 3, 0), "007");
    // The last argument is the number of decimals kept, without a separator: 1.25 times 10 is
    // 12.5, rounded up to 13, then padded to four digits.
    EXPECT_EQ(FormatNumero(1.25f, 4, 1), "0013");
    // A number too wide for its field loses its leading digits, whereas FormatLongueur below cuts
    // a text at its end.
    EXPECT_EQ(FormatNumero(123456, 4, 0), "3456");
    EXPECT_EQ(FormatNumero(1234, 4, 0), "1234");
    EXPECT_EQ(ChiffreBase36(0), "0");
    EXPECT_EQ(ChiffreBase36(9), "9");
    EXPECT_EQ(ChiffreBase36(10), "A");
    EXPECT_EQ(ChiffreBase36(35), "Z");
    EXPECT_EQ(FormatLongueur("", 3), "   ");
    EXPECT_EQ(FormatLongueur("abc", 3), "abc");
    EXPECT_EQ(FormatLongueur("abcdef", 3), "abc");
    EXPECT_EQ(ModFonction::TexteOuiNon(true), "Oui");
    EXPECT_EQ(ModFonction::TexteOuiNon(false), "Non");
}

// In mode "No" a capital follows a space, a hyphen or either form of apostrophe, the remaining
// letters become small, and leading spaces are kept. Mode codes are case-sensitive: "MA" gives
// capitals, but "ma", like the unknown "Li", returns the text untouched.
TEST(Formats, LetterCaseModes) {
    EXPECT_EQ(AppliqueCasse("  DUPONT jean", "No"), "  Dupont Jean");
    EXPECT_EQ(AppliqueCasse("jean-pierre d'arc", "No"), "Jean-Pierre D'Arc");
    EXPECT_EQ(AppliqueCasse("LEFÈVRE-MÜLLER l’épine", "No"), "Lefèvre-Müller L’Épine");
    EXPECT_EQ(AppliqueCasse("élodie ÉTANG", "No"), "Élodie Étang");
    EXPECT_EQ(AppliqueCasse("", "No"), "");
    EXPECT_EQ(AppliqueCasse("Dupont é", "MA"), "DUPONT É");
    EXPECT_EQ(AppliqueCasse("Dupont É", "mi"), "dupont é");
    EXPECT_EQ(AppliqueCasse("Dupont", "ma"), "Dupont");
    EXPECT_EQ(AppliqueCasse("Dupont", "Li"), "Dupont");
}

// The month comes first, without leading zeros, whatever the system's settings, and the time of
// day is dropped.
TEST(Formats, DatesAndQuotes) {
    const QDateTime d(QDate(2024, 3, 7), QTime(14, 30));
    EXPECT_EQ(DateSQL(d), "#3/7/2024#");
    EXPECT_EQ(DateTexte(d), "3/7/2024");
    EXPECT_EQ(SansQuotes("l'Étang \"x\""), "l?Étang ?x?");
    EXPECT_EQ(SansQuotes("Dupont"), "Dupont");
}

// A typed name goes into the query as a bound pattern: an apostrophe is found as typed, and
// "%" or "_" typed by the user match only themselves.
class Motifs : public AppTest {};
TEST_F(Motifs, ATypedNameIsBoundAndFoundWithItsApostrophe) {
    const QString path = nouvelleBase();
    dao::Database db = dao::DBEngine::OpenDatabase(path);
    int code = 1;
    // "Letang" and "50 Volaille" are decoys: they would turn up if the apostrophe were ignored or
    // if a typed "%" acted as a wildcard.
    for (const char* nom : {"l'Étang", "L'ÉTANG Fils", "Letang", "50% Volaille", "50 Volaille"})
        db.Execute("INSERT INTO Eleveur (CodeEle, Nom) VALUES (?, ?)", {code++, QString::fromUtf8(nom)},
                   dao::dbFailOnError);
    // The query names the backslash as its escape character, so MotifDebut must escape with that
    // same character. The results follow CodeEle, the order of insertion, which lets whole lists
    // be compared.
    auto trouve = [&](const QString& saisie) {
        QStringList noms;
        dao::Recordset rs =
            db.OpenRecordset("SELECT Nom FROM Eleveur WHERE Nom LIKE ? ESCAPE '\\' ORDER BY CodeEle",
                             dao::dbOpenSnapshot, {MotifDebut(saisie)});
        for (; !rs.Eof(); rs.MoveNext()) noms << rs.Value("Nom").toString();
        return noms;
    };
    // The match ignores case even for the accented letter, and it is made on the start of the
    // name, so the longer "L'ÉTANG Fils" is found too.
    EXPECT_EQ(trouve("l'étang"), (QStringList{"l'Étang", "L'ÉTANG Fils"}));
    EXPECT_EQ(trouve("50%"), QStringList{"50% Volaille"});
    // Quotes inside a bound value stay text: no name starts this way, so nothing is found.
    EXPECT_EQ(trouve("x' OR '1'='1"), QStringList{});
    db.Close();
}

class Saisie : public AppTest {
protected:
    int bips = 0;
    void SetUp() override {
        AppTest::SetUp();
        // Installed after the base set-up, so that the counter is the one in place when the test
        // runs.
        Bip = [this] { ++bips; };
        MasqueTel = "0# ## ## ## ##";
        MasqueTelActif = false;
    }
    void TearDown() override {
        // The mask switch is global; left on, it would change the results of later tests.
        MasqueTelActif = false;
        AppTest::TearDown();
    }
};

TEST_F(Saisie, KeyFilters) {
    for (int k : {int('0'), int('5'), int('9'), 8}) {
        int t = k;
        EXPECT_EQ(FiltreChiffre(t), k);
    }
    EXPECT_EQ(bips, 0);
    for (int k : {13, int('-'), 3, 22, 24, int(','), int('a')}) {
        // The filters take the key by reference and may change it, so a copy is passed and the
        // failure message keeps the original key.
        int t = k;
        EXPECT_EQ(FiltreChiffre(t), 0) << k;
    }
    // One beep for each of the seven refused keys; the accepted ones above made none.
    EXPECT_EQ(bips, 7);
    int point = '.';
    EXPECT_EQ(FiltreNumDecimal(point), ',');
    EXPECT_EQ(point, ',');
    int virgule = ',';
    EXPECT_EQ(FiltreNumDecimal(virgule), ',');
    int t = '.';
    // The first flag admits the decimal comma, and the second turns a point into a comma. The
    // second has no effect without the first: with false and true, both keys are refused.
    EXPECT_EQ(ModFonction::FiltreDecimal(t, false, true), 0);
    t = ',';
    EXPECT_EQ(ModFonction::FiltreDecimal(t, false, true), 0);
    t = ',';
    EXPECT_EQ(ModFonction::FiltreDecimal(t, true, false), ',');
    t = '.';
    EXPECT_EQ(ModFonction::FiltreDecimal(t, true, false), 0);
    t = '.';
    EXPECT_EQ(ModFonction::FiltreDecimal(t, true, true), ',');
    EXPECT_EQ(t, ',');
}

// A comma decimal passes without a question and leaves Reponse at vbNo. An empty field counts as
// not numeric, and only a yes replaces the content with "0".
TEST_F(Saisie, ANonNumericFieldIsResetOnlyWhenTheUserAgrees) {
    EXPECT_EQ(ControleNumerique("12,5"), "12,5");
    EXPECT_EQ(Reponse, ui::vbNo);
    EXPECT_TRUE(dialogs.Asked().empty());
    dialogs.Answer(ui::vbNo).Answer(ui::vbYes);
    EXPECT_EQ(ControleNumerique("abc"), "abc");
    EXPECT_EQ(Reponse, ui::vbNo);
    EXPECT_EQ(ControleNumerique(""), "0");
    EXPECT_EQ(Reponse, ui::vbYes);
    ASSERT_EQ(dialogs.Asked().size(), 2u);
    EXPECT_EQ(dialogs.Asked()[0].text, "Le champs n'est pas numérique\nVoulez vous le remettre à zéro");
    EXPECT_EQ(dialogs.Asked()[0].title, "Controle Numérique");
}

TEST_F(Saisie, PhoneMask) {
    EXPECT_EQ(FormatTelephone("0123456789", MasqueTel), "0123456789"); // management off
    MasqueTelActif = true;
    EXPECT_EQ(FormatTelephone("0123456789", MasqueTel), "01 23 45 67 89");
    EXPECT_EQ(FormatTelephone("01 23 45 67 89", MasqueTel), "01 23 45 67 89");
    // The mask is filled from the right, so surplus digits gather in the first group: 12, 90, 78,
    // 56, then 1234.
    EXPECT_EQ(FormatTelephone("123456789012", MasqueTel), "1234 56 78 90 12");
    EXPECT_EQ(FormatTelephone("pas un numéro", MasqueTel), "pas un numéro");
}

// With the mask off, a text too long brings a message; with it on, a beep. In neither case is a
// character removed.
TEST_F(Saisie, LeavingAPhoneField) {
    QLineEdit zone;
    zone.setText("01234567890");
    ControleLongueur(&zone, 10);
    ASSERT_EQ(dialogs.Asked().size(), 1u);
    EXPECT_EQ(dialogs.Asked()[0].text, "ATTENTION 10 caractères maximum");
    EXPECT_EQ(zone.text(), "01234567890");

    MasqueTelActif = true;
    zone.setText("123456789012");
    ControleLongueur(&zone, 10);
    EXPECT_EQ(bips, 1);
    EXPECT_EQ(zone.text(), "1234 56 78 90 12");
    zone.setText("0123456789");
    ControleLongueur(&zone, 10);
    EXPECT_EQ(zone.text(), "01 23 45 67 89");
    // The masked text has 14 characters, yet it raises no beep against the limit of 10, as the
    // final count of 1 confirms.
    ControleLongueur(&zone, 10);
    EXPECT_EQ(zone.text(), "01 23 45 67 89"); // leaving again gives the same text

    // One or two digits are left as typed; from three on, the mask applies. For 593 it places 93,
    // then 5; the empty groups keep only their spaces, and the mask's 0 still shows.
    for (const auto& [code, attendu] : {std::pair{"5", "5"}, {"59", "59"}, {"593", "0   5 93"}}) {
        zone.setText(code);
        ControleLongueur(&zone, 4);
        EXPECT_EQ(zone.text(), attendu);
    }
    EXPECT_EQ(bips, 1);
}

TEST_F(Saisie, SelectionOnFocus) {
    QLineEdit zone;
    zone.setText("012345678901");
    // With the mask off, only what exceeds the limit is selected, here the last two of 12
    // characters; with it on, the whole text is.
    SelectionTexteMasque(&zone, 10);
    EXPECT_EQ(zone.selectionStart(), 10);
    EXPECT_EQ(zone.selectedText(), "01");
    MasqueTelActif = true;
    SelectionTexteMasque(&zone, 10);
    EXPECT_EQ(zone.selectedText(), "012345678901");
    ModFonction::SelectionneTexte(&zone);
    EXPECT_EQ(zone.selectedText(), "012345678901");
}

// The part just after the @ needs more than one letter: "ab.fr" passes and "a.fr" does not.
TEST(ControleMail, Addresses) {
    const std::pair<const char*, bool> cas[] = {
        {"jean@ab.fr", true},        {"jean@a.fr", false},           {"jean.dupont", false},
        {"jean+expo@club.fr", true}, {"jean dupont@club.fr", false}, {"rené@club.fr", false},
        {"RENÉ@club.fr", true},      {"a&b@club.fr", false},         {"@@club.fr", true},
    };
    for (const auto& [adresse, ok] : cas) EXPECT_EQ(ControleMail(QString::fromUtf8(adresse)), ok) << adresse;
}

} // namespace

TEST(Formats, TimesInTheSystemsFormatWithoutTheZone) {
    const QTime t(10, 30, 5);
    const struct {
        QLocale locale;
        const char* attendu;
    } cas[] = {{QLocale(QLocale::French, QLocale::France), "10:30:05"},
               {QLocale(QLocale::English, QLocale::UnitedStates), "10:30:05 AM"},
               {QLocale(QLocale::German, QLocale::Germany), "10:30:05"}};
    // The locale is passed in, so the result does not depend on the machine running the test. The
    // trailing space is checked because removing a zone name could leave behind the space that
    // preceded it.
    for (const auto& c : cas) {
        const QString texte = HeureTexte(t, c.locale);
        EXPECT_EQ(texte, QString::fromUtf8(c.attendu)) << c.locale.name().toStdString();
        EXPECT_FALSE(texte.contains(QLatin1String("UTC")) || texte.contains(QLatin1String("GMT")) ||
                     texte.endsWith(QLatin1Char(' ')));
    }
}
