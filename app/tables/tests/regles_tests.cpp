/*
 * Exercises the rules that the reference tables keep when a row is listed, saved, renumbered or
 * deleted. A test adds rows through the ShowTest helpers, calls the function under test, compares
 * the returned text, where empty means done, and then looks at the stored rows to see what was
 * written or left. Some tests add a second station: a row is loaded, autrePoste saves it from a
 * child process, and the save here gets the loaded copy, so the function can tell which side
 * changed a field. casDeuxPostes holds those steps as closures, which one test runs tab by tab.
 */
#include "app/tables/annexes.h"
#include "app/tables/categories.h"
#include "app/tables/devises.h"
#include "app/tables/divers.h"
#include "app/tables/frais.h"
#include "app/tables/limites.h"
#include "app/tables/modes.h"
#include "app/tables/nombres.h"
#include "app/tables/prixhonneur.h"
#include "app/tables/recompenses.h"
#include "app/tables/tailles.h"
#include "app/tables/tests/fixture.h"
#include "app/tables/textes.h"
#include "app/tables/typescage.h"
#include "core/app/ecarts.h"
#include "core/app/formats.h"
#include "core/app/monnaie.h"
#include "core/app/tables.h"

#include "platform/dao/writeback.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

using namespace VolyraTables;

namespace {

QStringList codes(const std::vector<Categorie>& v) {
    QStringList out;
    for (const Categorie& c : v) out << c.CodeCat;
    return out;
}
QStringList args(const std::vector<LigneTables>& v) {
    QStringList out;
    for (const LigneTables& l : v) out << l.Arg;
    return out;
}

// ---- numbers as typed and shown

TEST(Nombres, TypedNumbersAndTheirTexts) {
    // Comma and point both serve as decimal sign. An empty text, a lone comma and a number
    // followed by a letter give no value instead of 0, which lets a save tell a bad entry from a
    // typed zero.
    EXPECT_EQ(LitNombre("1,2"), 1.2);
    EXPECT_EQ(LitNombre("1.2"), 1.2);
    EXPECT_FALSE(LitNombre(""));
    EXPECT_FALSE(LitNombre(","));
    EXPECT_FALSE(LitNombre("1a"));
    // The upper bound is included: with 1 to 100, 100 passes and 101 does not. A number with
    // decimals is no whole number and is not rounded.
    EXPECT_EQ(LitEntier("100", 1, 100), 100);
    EXPECT_FALSE(LitEntier("101", 1, 100));
    EXPECT_FALSE(LitEntier("2,5", 1, 100));
    // The float nearest to 1.15 is about 1.14999998; the text has to show the short 1,15 and not
    // those digits.
    EXPECT_EQ(TexteNombre(static_cast<float>(1.15)), "1,15");
    EXPECT_EQ(TexteNombre(12), "12");
    EXPECT_EQ(TexteMontant(dao::Currency::fromDouble(12.5)), "12,5");
    EXPECT_EQ(LitMonnaie("5,00 \u20AC"), dao::Currency::fromInt(5));
}

// The prize money is shown in the core's currency text (regional format, minus sign) and reads back.
TEST(Nombres, MoneyIsTheCoresCurrencyTextAndReadsBack) {
    // The default locale belongs to the whole process, so the one found here is put back at the
    // end; otherwise later tests would format and read numbers the French way.
    const QLocale avant;
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    for (const double v : {5.0, 12.5, -10.0, 0.0}) {
        const dao::Currency c = dao::Currency::fromDouble(v);
        EXPECT_EQ(TexteMonnaie(c), ModVOLYRA::TexteMonnaie(c, ModVOLYRA::DecimalesRegionales)) << v;
        EXPECT_EQ(LitMonnaie(TexteMonnaie(c)), c) << TexteMonnaie(c).toStdString();
    }
    EXPECT_TRUE(TexteMonnaie(dao::Currency::fromInt(-10)).startsWith(QLatin1Char('-')));
    QLocale::setDefault(avant);
}

// The cases of casDeuxPostes are plain lambdas that get a Regles& and are not members, so they
// could not call the protected helpers of ShowTest; the using-declarations make those public here.
class Regles : public ShowTest {
public:
    // For the tables of cases below.
    using ShowTest::cage;
    using ShowTest::compte;
    using ShowTest::db;
    using ShowTest::limite;
    using ShowTest::prix;
    using ShowTest::recompense;
    using ShowTest::sql;
};

// ---- fees

TEST_F(Regles, TheFeeSaveStoresTheFiveRowsWithAZeroMarginAsOne) {
    // In a fresh show the fixed fee has no value at all, which the optional tells apart from a
    // stored 0.
    EXPECT_FALSE(LitFrais().Fixe);
    EcritFrais({}, false);
    EXPECT_EQ(ligne(path, "FR", "FIXE", "Nbr").toDouble(), 0);
    EXPECT_EQ(ligne(path, "FR", "MARGE", "Nbr").toDouble(), 1);
    EXPECT_EQ(ligne(path, "FR", "MARGE2", "Nbr").toDouble(), 1);
    EXPECT_EQ(ligne(path, "FR", "REDUC", "Nbr").toDouble(), 0);
    EXPECT_EQ(ligne(path, "FR", "REDUC2", "Txt").toString(), "Réduction membre fixe");
    EXPECT_EQ(ligne(path, "FR", "MARGE", "Txt").toString(), "Marge vente");

    EcritFrais({5, 1.2, 1.1, 10, 2}, false); // member margin not apart: it follows the margin
    // The 1.1 typed for members is dropped because the flag is false, so Marge2 reads 1.2; the
    // same figures saved with true give 1.1 below.
    EXPECT_FLOAT_EQ(LitFrais().Marge2.value(), 1.2f);
    EcritFrais({5, 1.2, 1.1, 10, 2}, true);
    const FraisLus lus = LitFrais();
    EXPECT_FLOAT_EQ(lus.Marge2.value(), 1.1f);
    EXPECT_FLOAT_EQ(lus.Fixe.value(), 5);
    EXPECT_FLOAT_EQ(lus.Reduc.value(), 10);
    EXPECT_EQ(compte("Tables", "Pos = 'FR'"), 5);
}

// Another station in the middle of a write: the fee save, which reads the rows it then writes,
// waits for its turn instead of failing at once with "locked".
TEST_F(Regles, TheFeeSaveWaitsForAnotherStationsWrite) {
    EcritFrais({2, 1.5, 1.5, 5, 1}, false);
    // A file used as a signal between the two processes. The child creates it after its UPDATE,
    // with the transaction still open, and this side polls for it, so the save below does not
    // start before the other write has begun.
    const QString pret = QFileInfo(path).dir().filePath("ecrit.pret");
    const pid_t autre = enfant([&] {
        dao::Transaction t(ModVOLYRA::Db, true);
        ModVOLYRA::Db.Execute("UPDATE Tables SET Txt = 'Frais fixe' WHERE Pos = 'FR' AND Arg = 'FIXE'", {},
                              dao::dbFailOnError);
        QFile(pret).open(QIODevice::WriteOnly);
        QThread::msleep(800); // the write still open while the other station saves
        t.Commit();
    });
    while (!QFile::exists(pret)) QThread::msleep(5);
    EcritFrais({3, 1.5, 1.5, 5, 1}, false);
    attends(autre);
    EXPECT_EQ(ligne(path, "FR", "FIXE", "Nbr").toDouble(), 3);
}

// ---- printed texts

TEST_F(Regles, TextsAreStoredAsTypedAndTheSecondIsRequired) {
    // An empty first text stops the save before anything is written, whereas an empty second one
    // is reported after the first has been stored, as the checks below show.
    EXPECT_EQ(EcritTextes(0, "", "bas"), "Texte 1 Obligatoire");
    EXPECT_EQ(compte("Tables", "Pos IN ('F1', 'F2')"), 0);
    EXPECT_EQ(EcritTextes(0, "haut\r\nligne 2", ""), "Texte 2 Obligatoire");
    EXPECT_EQ(LitTexte(GroupeTexte(0).Cle1), "haut\r\nligne 2");
    EXPECT_EQ(compte("Tables", "Pos = 'F2'"), 0);
    EXPECT_EQ(EcritTextes(3, "titre", "ignoré"), "");
    EXPECT_EQ(compte("Tables", "Pos = 'LT'"), 1);
    // The veterinary window writes the same rows under "DEBUT".
    ModVOLYRA::EcritTables("SV", "DEBUT", "début vétérinaire", 0, false);
    EXPECT_EQ(LitTexte(GroupeTexte(4).Cle1), "début vétérinaire");
    EXPECT_EQ(EcritTextes(4, "début", "fin"), "");
    // Two rows and not three: the start text went into the row already there under "DEBUT".
    EXPECT_EQ(compte("Tables", "Pos = 'SV'"), 2);
}

// ---- categories

TEST_F(Regles, CategoriesComeInTextOrder) {
    // Added out of order. Codes compare as text, character by character, so 11 and 12 come before
    // 2.
    for (const char* c : {"2", "12", "1", "21", "11"}) categorie(c, QString("Cat ") + c);
    EXPECT_EQ(codes(ListeCategories(db)), QStringList({"1", "11", "12", "2", "21"}));
}

TEST_F(Regles, CategoryChecks) {
    categorie("4", "Quatre");
    struct Cas {
        QString code, nom;
        int gpe, jeunes;
        bool creation;
        QString message;
    };
    // The young must stay below the maximum: 4 of 4 is refused, and with 3 of 4 the check passes
    // on to the missing name. "3," is refused although it might read as the number 3, since a code
    // holds digits alone. The last case changes a category that is not stored.
    const Cas cas[] = {
        {"3", "Trois", 4, 4, true, "Nombre de jeune ne peut etre superieur ou egal au nombre maxi GPE"},
        {"3", "", 4, 3, true, "Nom Obligatoire"},
        {"", "Vide", 0, 0, true, "Code Obligatoire"},
        {"3,", "Virgule", 0, 0, true, "Le code ne peut contenir que des chiffres (1 ou 2)"},
        {"A", "Lettre", 0, 0, true, "Le code ne peut contenir que des chiffres (1 ou 2)"},
        {"4", "Double", 0, 0, true, "Ce Code Existe déja"},
        {"5", "Absente", 0, 0, false, "Erreur Indeterminé"},
    };
    for (const Cas& c : cas) {
        Categorie cat;
        cat.CodeCat = c.code;
        cat.NomCat = c.nom;
        cat.Nbr1 = c.gpe;
        cat.Nbr2 = c.jeunes;
        EXPECT_EQ(EnregistreCategorie(db, cat, c.creation), c.message) << c.code.toStdString();
    }
    EXPECT_EQ(compte("Categorie"), 1);

    Categorie trois;
    trois.CodeCat = "3";
    trois.NomCat = "Trois";
    trois.Nbr1 = 4;
    trois.Nbr2 = 3;
    EXPECT_EQ(EnregistreCategorie(db, trois, true), "");
    // With a maximum of 0 the comparison is skipped, so 9 young are accepted.
    Categorie gpeZero = trois;
    gpeZero.CodeCat = "6";
    gpeZero.Nbr1 = 0;
    gpeZero.Nbr2 = 9;
    EXPECT_EQ(EnregistreCategorie(db, gpeZero, true), "");

    // A race group stores no counts and the member reduction, whatever was typed.
    Categorie groupe = trois;
    // Two digits make a race group. The counts 7, 2 and 5 and the cleared reduction given below
    // are replaced on saving by zeros and a set reduction, without a message.
    groupe.CodeCat = "31";
    groupe.Nbr1 = 7;
    groupe.Nbr2 = 2;
    groupe.NbrByCol = groupe.NbrMini = groupe.PointMini = 5;
    groupe.ReducMbr = false;
    EXPECT_EQ(EnregistreCategorie(db, groupe, true), "");
    const Categorie lu = LitCategorie(db, "31").value();
    EXPECT_EQ(lu.Nbr1 + lu.Nbr2 + lu.NbrByCol + lu.NbrMini + lu.PointMini, 0);
    EXPECT_TRUE(lu.ReducMbr);
}

TEST_F(Regles, ACategoryWithRacesInItsRangeIsNotDeleted) {
    categorie("3", "Trois");
    categorie("31", "Groupe");
    // 312001 lies in the range of 3 and of 31, as its first digits show, so neither can be
    // deleted.
    race("312001");
    EXPECT_EQ(RacesDeCategorie(db, "3"), 1);
    EXPECT_EQ(SupprimeCategorie(db, "3", true), "Cette race est utilisé\nSuppression impossible");
    EXPECT_EQ(SupprimeCategorie(db, "31", true), "Cette race est utilisé\nSuppression impossible");
    sql("DELETE FROM Animaux");
    // 320001 still lies under 3 but no longer under 31, so the group can go and category 3
    // remains.
    race("320001");
    EXPECT_EQ(SupprimeCategorie(db, "31", true), "");
    EXPECT_EQ(compte("Categorie"), 1);
}

TEST_F(Regles, DeletingACategoryTakesItsLimitsOnlyWhenAsked) {
    categorie("3", "Trois");
    categorie("4", "Quatre");
    limite("3", "1", 1, 2);
    limite("4", "1", 1, 2);
    EXPECT_EQ(LimitesDeCategorie(db, "3"), 1);
    // The flag decides about the limits: false leaves the row of category 3 in Cat_TypeCage, true
    // removes the one of category 4 along with it.
    EXPECT_EQ(SupprimeCategorie(db, "3", false), "");
    EXPECT_EQ(compte("Cat_TypeCage", "Cat = '3'"), 1);
    EXPECT_EQ(SupprimeCategorie(db, "4", true), "");
    EXPECT_EQ(compte("Cat_TypeCage", "Cat = '4'"), 0);
    EXPECT_EQ(compte("Categorie"), 0);
}

// ---- cage types

TEST_F(Regles, TheNewCageTypeTakesTheFirstFreeCode) {
    struct Cas {
        QString existants, attendu;
    };
    // The search runs through the base 36 digits from 1 and takes the first gap, not the one after
    // the highest: 1, 2 and 4 give 3, and 12345678A gives 9. After 9 comes A.
    const Cas cas[] = {{"124", "3"},         {"23", "1"},        {"123456789", "A"},
                       {"123456789AC", "B"}, {"12345678A", "9"}, {"", "1"}};
    for (const Cas& c : cas) {
        sql("DELETE FROM TypeCage");
        for (const QChar ch : c.existants) typeCage(ch, "T");
        EXPECT_EQ(ProchainCodeTypeCage(db), c.attendu) << c.existants.toStdString();
    }
    sql("DELETE FROM TypeCage");
    // The 35 digits from 1 to Z are all taken, and 0 is not offered, so there is no code left and
    // the answer is empty.
    for (int i = 1; i <= 35; ++i) typeCage(ModVOLYRA::ChiffreBase36(i), "T");
    EXPECT_EQ(ProchainCodeTypeCage(db), "");
}

TEST_F(Regles, ACageTypeIsSavedWithItsNames) {
    TypeCage t{"1", "", "C", dao::Currency::fromDouble(12.5), 2, true};
    EXPECT_EQ(EnregistreTypeCage(db, t), "Nom  obligatoire");
    t.Nom = "Simple";
    t.NomCourt = "";
    EXPECT_EQ(EnregistreTypeCage(db, t), "Nom court obligatoire");
    EXPECT_EQ(compte("TypeCage"), 0);
    t.NomCourt = "S";
    EXPECT_EQ(EnregistreTypeCage(db, t), "");
    // The same code saved again changes the stored type. No flag says creation or change here; the
    // row count of 1 at the end shows that nothing was added.
    t.NbrA = 3;
    EXPECT_EQ(EnregistreTypeCage(db, t), "");
    const TypeCage lu = LitTypeCage(db, "1").value();
    EXPECT_EQ(lu.NbrA, 3);
    EXPECT_EQ(TexteMontant(lu.Prix), "12,5");
    EXPECT_TRUE(lu.VteM);
    EXPECT_EQ(compte("TypeCage"), 1);
}

// Another station (a child process) saves a cage type or a cage size between this station's load
// of it and its save: what only the other one changed stays, what only this one changed is
// written, and a field both changed keeps the other's value and is told.
TEST_F(Regles, AnotherStationsSaveOfTheSameTableRowBetweenLoadAndSaveStays) {
    EXPECT_EQ(EnregistreTypeCage(db, {"4", "Volière", "Vol", dao::Currency::fromInt(5), 2, false}), "");
    EXPECT_EQ(EnregistreTaille(db, {"A", "Grande", 1.5, false}, true), "");
    const TypeCage type = *LitTypeCage(db, "4");
    const LigneTables taille = *LitLigne(db, "TC", "A");
    autrePoste([&] {
        // The child edits price and short name, this station name and short name, so the short
        // name is the one field in conflict.
        TypeCage t = type;
        t.Prix = dao::Currency::fromInt(6);
        t.NomCourt = "VL";
        QString avis;
        EXPECT_EQ(EnregistreTypeCage(ModVOLYRA::Db, t, &type, &avis), "");
        LigneTables l = taille;
        l.Txt = "Très grande";
        EXPECT_EQ(EnregistreTaille(ModVOLYRA::Db, l, false, &taille, &avis), "");
        EXPECT_EQ(avis, "");
    });
    TypeCage t = type;
    t.Nom = "Grande volière";
    t.NomCourt = "GV";
    QString avis;
    EXPECT_EQ(EnregistreTypeCage(db, t, &type, &avis), "");
    // The notice names the short name alone. The price taken over from the other station, 6 in
    // place of 5, is not mentioned, since nothing typed here was lost by it.
    EXPECT_EQ(
        avis,
        "Modifié sur un autre poste depuis son chargement :\r\nGrande volière, Nom court : VL gardé, GV "
        "saisi ici non enregistré");
    const TypeCage relu = *LitTypeCage(db, "4");
    EXPECT_EQ(relu.Nom, "Grande volière");
    EXPECT_EQ(relu.Prix, dao::Currency::fromInt(6));
    EXPECT_EQ(relu.NomCourt, "VL");
    LigneTables l = taille;
    l.On = true;
    EXPECT_EQ(EnregistreTaille(db, l, false, &taille, &avis), "");
    // avis still held the notice of the cage type; the save has to empty it when there is nothing
    // to tell. The other station changed Txt and this one On, so both are kept.
    EXPECT_EQ(avis, "");
    const LigneTables lue = *LitLigne(db, "TC", "A");
    EXPECT_EQ(lue.Txt, "Très grande");
    EXPECT_TRUE(lue.On);
    EXPECT_DOUBLE_EQ(lue.Nbr.toDouble(), 1.5);
}

// One station alone: rows stored with Null counts, price or flags (as older shows and the tools
// leave them), which the frames show as 0 or unticked, are edited and saved. What the user typed is
// stored, what he left alone stays Null, and nothing speaks of another station.
TEST_F(Regles, RowsStoredWithNullsAreSavedOnOneStationAsTyped) {
    // The refusal and the notice of a save, empty when stored without a word.
    const auto sauveCategorie = [this](const std::function<void(Categorie&)>& ici) {
        // The edit is made on a copy, so chargee keeps the row as loaded for the comparison in the
        // save.
        const Categorie chargee = *LitCategorie(db, "3");
        Categorie c = chargee;
        ici(c);
        QString avis;
        const QString refus = EnregistreCategorie(db, c, false, &chargee, &avis);
        // Joined into one text: empty means neither a refusal nor a notice.
        return refus + avis;
    };
    const auto sauveType = [this](const std::function<void(TypeCage&)>& ici) {
        const TypeCage chargee = *LitTypeCage(db, "1");
        TypeCage c = chargee;
        ici(c);
        QString avis;
        const QString refus = EnregistreTypeCage(db, c, &chargee, &avis);
        return refus + avis;
    };
    const auto sauveLimite = [this](const std::function<void(Limite&)>& ici) {
        const Limite chargee = *LitLimite(db, "3", "1");
        Limite l = chargee;
        ici(l);
        QString avis;
        const QString refus = EnregistreLimite(db, l, false, &chargee, &avis);
        return refus + avis;
    };
    const struct Cas {
        const char* nom;
        const char* stocke; // an UPDATE of category 3, cage type 1 or their limits before the load
        // Held back as a function because the row it loads is put in place by the loop below,
        // after this table is built.
        std::function<QString()> sauve;
        const char* lecture; // the field read back
        // A ticked flag is stored as -1, hence the expected -1 in the cases that tick one.
        QVariant attendu;
        const char* garde = nullptr; // a field left alone, still Null
    } cas[] = {
        {"Null counts, a minimum of points typed",
         "UPDATE Categorie SET Nbr1 = NULL, Nbr2 = NULL, NbrByCol = NULL, NbrMini = NULL, PointMini = NULL",
         [&] { return sauveCategorie([](Categorie& c) { c.PointMini = 40; }); },
         "SELECT PointMini FROM Categorie WHERE CodeCat = '3'", 40,
         "SELECT NbrMini FROM Categorie WHERE CodeCat = '3'"},
        {"Null counts, a team size typed", "UPDATE Categorie SET Nbr1 = NULL, Nbr2 = NULL",
         [&] { return sauveCategorie([](Categorie& c) { c.Nbr1 = 4; }); },
         "SELECT Nbr1 FROM Categorie WHERE CodeCat = '3'", 4,
         "SELECT Nbr2 FROM Categorie WHERE CodeCat = '3'"},
        {"Null member reduction, ticked", "UPDATE Categorie SET ReducMbr = NULL",
         [&] { return sauveCategorie([](Categorie& c) { c.ReducMbr = true; }); },
         "SELECT ReducMbr FROM Categorie WHERE CodeCat = '3'", -1},
        {"Null price, a fee of 3 typed", "UPDATE TypeCage SET Prix = NULL, NbrA = NULL",
         [&] { return sauveType([](TypeCage& c) { c.Prix = dao::Currency::fromInt(3); }); },
         "SELECT Prix FROM TypeCage WHERE Type = '1'", 3, "SELECT NbrA FROM TypeCage WHERE Type = '1'"},
        {"Null animals, a count typed", "UPDATE TypeCage SET NbrA = NULL, Prix = NULL",
         [&] { return sauveType([](TypeCage& c) { c.NbrA = 2; }); },
         "SELECT NbrA FROM TypeCage WHERE Type = '1'", 2, "SELECT Prix FROM TypeCage WHERE Type = '1'"},
        {"Null several-sales flag, ticked", "UPDATE TypeCage SET VteM = NULL",
         [&] { return sauveType([](TypeCage& c) { c.VteM = true; }); },
         "SELECT VteM FROM TypeCage WHERE Type = '1'", -1},
        {"Null least number, a greatest typed", "UPDATE Cat_TypeCage SET Mini = NULL",
         [&] { return sauveLimite([](Limite& l) { l.Maxi = 12; }); }, "SELECT Maxi FROM Cat_TypeCage", 12,
         "SELECT Mini FROM Cat_TypeCage"},
        {"Null greatest number, typed", "UPDATE Cat_TypeCage SET Maxi = NULL",
         [&] { return sauveLimite([](Limite& l) { l.Maxi = 9; }); }, "SELECT Maxi FROM Cat_TypeCage", 9},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        // Built anew for each case, since the previous one left Nulls and typed values behind. The
        // limits start at 1 to 8 and the UPDATE then puts the Nulls in; a typed greatest number of
        // 12 or 9 stays valid against either least number, Null or 1.
        sql("DELETE FROM Categorie");
        sql("DELETE FROM TypeCage");
        categorie("3", "Trois");
        EXPECT_EQ(EnregistreTypeCage(db, {"1", "Simple", "S", dao::Currency::fromInt(5), 1, false}), "");
        sql("DELETE FROM Cat_TypeCage");
        EXPECT_EQ(EnregistreLimite(db, {"3", "1", 1, 8, {}, {}}, true), "");
        sql(QLatin1String(c.stocke));
        EXPECT_EQ(c.sauve(), "");
        const QVariant v = db.Scalar(QLatin1String(c.lecture));
        EXPECT_TRUE(dao::SameValue(v, c.attendu)) << v.toString().toStdString();
        if (c.garde) {
            // The field the user left alone must not be written back as the 0 the tab shows for
            // it.
            EXPECT_TRUE(db.Scalar(QLatin1String(c.garde)).isNull());
        }
    }
}

// A cage type another station deleted between this station's load and its save is not added again.
TEST_F(Regles, ACageTypeDeletedAtAnotherStationIsToldAndNotAddedAgain) {
    EXPECT_EQ(EnregistreTypeCage(db, {"4", "Volière", "Vol", dao::Currency::fromInt(5), 2, false}), "");
    const TypeCage chargee = *LitTypeCage(db, "4");
    autrePoste([] { EXPECT_EQ(SupprimeTypeCage(ModVOLYRA::Db, "4"), ""); });
    TypeCage t = chargee;
    t.Prix = dao::Currency::fromInt(6);
    QString avis;
    // With the loaded copy given, a missing row means it was deleted elsewhere. Without the copy
    // the same call creates the type, as the first save of this test does.
    EXPECT_EQ(EnregistreTypeCage(db, t, &chargee, &avis),
              "Supprimé sur un autre poste depuis son chargement :\r\nVolière\r\nRien n'a été enregistré.");
    EXPECT_EQ(compte("TypeCage"), 0);
}

TEST_F(Regles, ACageTypeInUseIsRefusedBeforeAnythingIsDeleted) {
    typeCage("1", "Simple");
    typeCage("2", "Double");
    limite("3", "1", 1, 2);
    points(1, "1", "3", 10);
    cage(1, "1");
    // One row of each kind points to type 1; the cage alone is what forbids the deletion, as the
    // next test deletes a type that has limits and points.
    const UsageTypeCage u = UsageDuTypeCage(db, "1");
    EXPECT_EQ(u.Limites, 1);
    EXPECT_EQ(u.Cages, 1);
    EXPECT_EQ(u.Points, 1);
    EXPECT_EQ(SupprimeTypeCage(db, "1"),
              "Ce type de cage est utilisé dans les inscriptions\nSuppression impossible");
    EXPECT_EQ(compte("Cat_TypeCage"), 1); // the limits stay with the type
    EXPECT_EQ(compte("ParamPoint"), 1);
    EXPECT_EQ(compte("TypeCage"), 2);
}

TEST_F(Regles, DeletingACageTypeTakesItsLimitsAndPoints) {
    typeCage("1", "Simple");
    typeCage("2", "Double");
    limite("3", "1", 1, 2);
    limite("3", "2", 1, 2);
    points(1, "1", "3", 10);
    points(1, "2", "3", 10);
    EXPECT_EQ(SupprimeTypeCage(db, "1"), "");
    EXPECT_EQ(compte("TypeCage"), 1);
    EXPECT_EQ(compte("Cat_TypeCage", "TypeCage = '1'"), 0);
    EXPECT_EQ(compte("ParamPoint", "TypeCage = '1'"), 0);
    EXPECT_EQ(compte("Cat_TypeCage") + compte("ParamPoint"), 2);
}

// ---- category and cage-type limits

TEST_F(Regles, LimitsAreCheckedAndFoundByTheirKey) {
    categorie("1", "Grands");
    categorie("11", "Groupe");
    typeCage("1", "Simple");
    // The two-digit group 11 is left out of the choice. Entries read as code, dash and name.
    EXPECT_EQ(ChoixCategoriesLimites(db), QStringList({"1 - Grands"}));
    EXPECT_EQ(ChoixTypesLimites(db), QStringList({"1 - Simple"}));
    struct Cas {
        int mini, maxi;
        QString message;
    };
    // 0 and 0 has a message of its own, ahead of the comparison. 12 against 9 is compared as
    // numbers; as text 12 would come first and pass. A least number of 0 is allowed once the
    // greatest is above it.
    const Cas cas[] = {{0, 0, "Mini et Maxi ne peuvent être à zéros"},
                       {5, 0, "Mini ne peux etre plus grand que Maxi"},
                       {12, 9, "Mini ne peux etre plus grand que Maxi"},
                       {0, 5, ""}};
    for (const Cas& c : cas)
        EXPECT_EQ(EnregistreLimite(db, {"1", "1", c.mini, c.maxi, {}, {}}, true), c.message);
    // 5 and 5 would be a valid range; the refusal comes from the pair 1/1 stored by the last case
    // above.
    EXPECT_EQ(EnregistreLimite(db, {"1", "1", 5, 5, {}, {}}, true),
              "Ce couple (Catégorie/Type de cage) existe déjà");
    EXPECT_EQ(EnregistreLimite(db, {"", "1", 1, 5, {}, {}}, true),
              "Choisissez une catégorie et un type de cage");
    // Neither category 2 nor type 9 exists. The pair can still be changed and listed, with "Non
    // trouvé" in place of the missing name.
    limite("2", "9", 1, 3);
    EXPECT_EQ(EnregistreLimite(db, {"2", "9", 2, 10, {}, {}}, false), "");
    EXPECT_EQ(EnregistreLimite(db, {"4", "1", 2, 10, {}, {}}, false), "Erreur Indeterminé");
    const std::vector<Limite> l = ListeLimites(db);
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[0].LibelleCat, "1 - Grands");
    EXPECT_EQ(l[0].Maxi, 5);
    EXPECT_EQ(l[1].LibelleCat, "2 - Non trouvé");
    EXPECT_EQ(l[1].LibelleType, "9 - Non trouvé");
    EXPECT_EQ(l[1].Mini, 2);
    EXPECT_EQ(l[1].Maxi, 10);
    SupprimeLimite(db, "2", "9");
    EXPECT_EQ(compte("Cat_TypeCage"), 1);
}

// ---- cage sizes

TEST_F(Regles, ASizeInUseCannotBeDeletedAndOnlyOneUsedByCagesAloneIsMarked) {
    EXPECT_EQ(EnregistreTaille(db, {"A", "Grande", 0, false}, true), "");
    EXPECT_EQ(EnregistreTaille(db, {"a", "Autre", 0, false}, true), "Ce Code Existe déja");
    EXPECT_EQ(EnregistreTaille(db, {"B", "", 0, false}, true), "Nom Obligatoire");
    EXPECT_EQ(EnregistreTaille(db, {"", "Vide", 0, false}, true), "Code Obligatoire");
    // A change of a size that is not stored, with no loaded copy given, ends in the general
    // message.
    EXPECT_EQ(EnregistreTaille(db, {"C", "Absente", 0, false}, false), "Erreur Indeterminé");
    EXPECT_EQ(EnregistreTaille(db, {"B", "Moyenne", 3, false}, true), "");
    EXPECT_EQ(EnregistreTaille(db, {"C", "Petite", 0, false}, true), "");

    // A is used by 3 races and 5 cages, B by one cage, C by nothing. Only B can be marked: a race
    // rules the mark out for A, and C, unused, can be deleted at once.
    race("110001", "A");
    race("110002", "A");
    race("110003", "A");
    for (int i = 1; i <= 5; ++i) cage(i, "1", 0, 0, "A");
    cage(6, "1", 0, 0, "B");
    const UsageTaille a = UsageDeTaille(db, "A"), b = UsageDeTaille(db, "B"), c = UsageDeTaille(db, "C");
    EXPECT_FALSE(a.peutSupprimer());
    EXPECT_FALSE(a.peutMarquer());
    EXPECT_FALSE(b.peutSupprimer());
    EXPECT_TRUE(b.peutMarquer());
    EXPECT_TRUE(c.peutSupprimer());
    EXPECT_FALSE(c.peutMarquer());
    EXPECT_TRUE(log().contains("Taille de cage (A) utilisé par (3) races"));
    EXPECT_TRUE(log().contains("Taille de cage (A) utilisé par (5) inscriptions"));

    EXPECT_EQ(SupprimeTaille(db, "A"), "Cette taille est utilisée\nSuppression impossible");
    EXPECT_EQ(SupprimeTaille(db, "C"), "");
    EXPECT_EQ(args(ListeTailles(db)), QStringList({"A", "B"}));
    EXPECT_EQ(ListeTailles(db)[1].Nbr.toDouble(), 3);
}

// ---- shipping modes

TEST_F(Regles, ShippingModesAreNumberedFromOneToAHundred) {
    struct Cas {
        QString code, nom, message;
    };
    // 101 has no name either, which shows that the limit is checked before the name. 002 is
    // accepted and stored as 2, so the plain 2 after it is a duplicate.
    const Cas cas[] = {
        {"101", "", "Code limité à 100"},
        {"0", "Zéro", "Le code doit être un nombre de 1 à 100"},
        {"", "Vide", "Le code doit être un nombre de 1 à 100"},
        {"7", "", "Nom Obligatoire"},
        {"100", "Cent", ""},
        {"1", "Eleveur", ""},
        {"002", "Transporteur", ""},
        {"2", "Double", "Ce Code Existe déja"},
        {"10", "Dix", ""},
    };
    for (const Cas& c : cas)
        EXPECT_EQ(EnregistreMode(db, {c.code, c.nom, {}, false}, true), c.message) << c.code.toStdString();
    EXPECT_EQ(args(ListeModes(db)), QStringList({"1", "10", "100", "2"}));
    EXPECT_EQ(EnregistreMode(db, {"2", "Transport", {}, true}, false), "");
    EXPECT_EQ(ListeModes(db)[3].Txt, "Transport");
    EXPECT_TRUE(ListeModes(db)[3].On);
    // The first free number, 3, and not one past the highest, since 100 is taken already.
    EXPECT_EQ(ProchainCodeMode(db), "3");
}

// ---- awards

TEST_F(Regles, AwardChecks) {
    recompense(1, "TB");
    struct Cas {
        int n;
        QString code, nom;
        QString message;
    };
    // 32766 is the highest number accepted. The code tb is found equal to the stored TB, and
    // number 1 is refused though its code is new.
    const Cas cas[] = {
        {2, "B", "", "Nom Obligatoire"},
        {2, "", "Bien", "Code Obligatoire"},
        {0, "B", "Bien", "Numéro de récompense obligatoire"},
        {32767, "B", "Bien", "Numéro de récompense supérieur à la limite autorisé (32766)"},
        {2, "tb", "Bien", "Ce code de récompense Existe déja"},
        {1, "B", "Bien", "Ce numero de récompense Existe déja"},
        {32766, "B", "Bien", ""},
    };
    for (const Cas& c : cas) {
        Recompense r;
        r.NRec = c.n;
        r.CodeRec = c.code;
        r.NomRec = c.nom;
        // The third argument is the number the award was stored under; a creation has none and
        // passes 0.
        EXPECT_EQ(EnregistreRecompense(db, r, 0, true), c.message) << c.n;
    }
    // Its own code passes on a change.
    Recompense tb = LitRecompense(db, 1).value();
    tb.Montant = dao::Currency::fromInt(5);
    EXPECT_EQ(EnregistreRecompense(db, tb, 1, false), "");
    EXPECT_EQ(LitRecompense(db, 1)->Montant, dao::Currency::fromInt(5));
}

TEST_F(Regles, ARenumberedAwardCarriesItsPointsAndCages) {
    recompense(10, "TB");
    recompense(30, "B");
    points(10, "1", "1", 90);
    points(10, "2", "1", 80);
    cage(1, "1", 10);
    cage(2, "1", 10);
    cage(3, "1", 30);
    Recompense r = LitRecompense(db, 10).value();
    // 30 belongs to another award, so the move is refused; 20 is free. The third argument stays
    // 10, the number under which the row is found.
    r.NRec = 30;
    EXPECT_EQ(EnregistreRecompense(db, r, 10, false), "Ce numero de récompense Existe déja");
    r.NRec = 20;
    EXPECT_EQ(EnregistreRecompense(db, r, 10, false), "");
    EXPECT_FALSE(LitRecompense(db, 10));
    EXPECT_EQ(LitRecompense(db, 20)->CodeRec, "TB");
    // The two lines of points and the two cages of award 10 went along; the cage of award 30 was
    // not touched.
    EXPECT_EQ(compte("ParamPoint", "NRec = 20"), 2);
    EXPECT_EQ(compte("InsDet", "NRec = 20"), 2);
    EXPECT_EQ(compte("InsDet", "NRec = 30"), 1);
    EXPECT_EQ(compte("ParamPoint", "NRec = 10") + compte("InsDet", "NRec = 10"), 0);
}

TEST_F(Regles, ARenumberingThatCannotBeCarriedWholeChangesNothing) {
    recompense(10, "TB");
    points(10, "1", "1", 90);
    points(20, "1", "1", 5); // points left behind by an award deleted at a new show
    cage(1, "1", 10);
    Recompense r = LitRecompense(db, 10).value();
    r.NRec = 20;
    // Moving the points of 10 to 20 for cage type 1 and category 1 runs into the line already
    // stored there. The save throws, and award, cage and points must all still be under 10
    // afterwards, so the move has to be one transaction.
    EXPECT_THROW(EnregistreRecompense(db, r, 10, false), dao::Error);
    EXPECT_TRUE(LitRecompense(db, 10));
    EXPECT_EQ(compte("InsDet", "NRec = 10"), 1);
    EXPECT_EQ(compte("ParamPoint", "NRec = 10"), 1);
}

TEST_F(Regles, AnAwardOnACageIsNotDeletedAndAFreeOneTakesItsPoints) {
    recompense(1, "TB");
    recompense(2, "B");
    points(1, "1", "1", 9);
    points(2, "1", "1", 8);
    cage(1, "1", 1);
    // Award 1 is held by a cage, so it stays with its points; award 2 is not, and its points do
    // not prevent the deletion but go with it.
    EXPECT_EQ(CagesDeRecompense(db, 1), 1);
    EXPECT_EQ(SupprimeRecompense(db, 1),
              "Cette récompense est attribuée à des cages\nSuppression impossible");
    EXPECT_EQ(compte("ParamPoint", "NRec = 1"), 1);
    EXPECT_EQ(PointsDeRecompense(db, 2), 1);
    EXPECT_EQ(SupprimeRecompense(db, 2), "");
    EXPECT_EQ(compte("RecompenseV3"), 1);
    EXPECT_EQ(compte("ParamPoint", "NRec = 2"), 0);
}

// ---- honour prizes

TEST_F(Regles, HonourPrizeChecks) {
    prix(1, "PH");
    struct Cas {
        QString numero, code, nom;
        QString message;
    };
    // The number arrives as typed. No number at all and 0 count as missing, above 32766 has its
    // own message, and a negative or a decimal number gets a third one.
    const Cas cas[] = {
        {"abc", "X", "N", "Numéro de prix honneur obligatoire"},
        {"0", "X", "N", "Numéro de prix honneur obligatoire"},
        {"32767", "X", "N", "Numéro de prix honneur supérieur à la limite autorisé (32766)"},
        {"-12", "X", "N", "Le numéro de prix honneur doit être un nombre entier de 1 à 32766"},
        {"2,5", "X", "N", "Le numéro de prix honneur doit être un nombre entier de 1 à 32766"},
        {"2", "X", "", "Nom Obligatoire"},
        {"2", "", "N", "Code Obligatoire"},
        {"2", "ph", "N", "Ce code de prix honneur Existe déja"},
        {"1", "Y", "N", "Ce numero de prix honneur Existe déja"},
        {"32766", "X", "N", ""},
    };
    for (const Cas& c : cas)
        EXPECT_EQ(EnregistrePrixHonneur(db, c.numero, c.code, c.nom, true), c.message)
            << c.numero.toStdString();
    EXPECT_EQ(EnregistrePrixHonneur(db, "5", "X", "N", false), "Erreur Indeterminé");
}

TEST_F(Regles, AnHonourPrizeKeepsASharedCodeButTakesNoOtherPrizesCode) {
    prix(1, "A");
    // The false flag leaves the code without a number, so the prizes 10, 11 and 12 all share the
    // code PH, which a single entry would be refused.
    ASSERT_EQ(GenereSeriePrix(db, {"10", "12", "PH", "1", false, "Série"}), "");
    // A prize of the series saved with its own code, in any case, passes.
    EXPECT_EQ(EnregistrePrixHonneur(db, "11", "ph", "Renommé", false), "");
    EXPECT_EQ(db.Scalar("SELECT NomPH FROM PrixH WHERE NumeroPH = 11").toString(), "Renommé");
    // A changed code that another prize has is refused.
    EXPECT_EQ(EnregistrePrixHonneur(db, "11", "A", "N", false), "Ce code de prix honneur Existe déja");
    EXPECT_EQ(EnregistrePrixHonneur(db, "1", "Z", "N", false), "");
}

TEST_F(Regles, AnHonourPrizeHeldByACageIsNotDeleted) {
    prix(1, "A");
    prix(2, "B", true);
    prix(3, "C");
    cage(412, "1", 0, 1); // given after the grid was read: Fait not set yet
    // Found through the cage row, not through the mark Fait, which this prize does not have yet.
    EXPECT_EQ(CageDuPrix(db, 1), 412);
    EXPECT_EQ(SupprimePrixHonneur(db, 1),
              "Ce prix d'honneur est attribué à la cage N° 412\nSuppression impossible");
    // Here the mark alone is set and no cage holds the prize, so the message can give no cage
    // number.
    EXPECT_EQ(SupprimePrixHonneur(db, 2), "Ce prix d'honneur est déjà attribué\nSuppression impossible");
    // Gives the refusal without deleting: prize 3 is still there for the deletion that follows.
    EXPECT_EQ(RefusSuppressionPrix(db, 3), "");
    EXPECT_EQ(SupprimePrixHonneur(db, 3), "");
    EXPECT_EQ(compte("PrixH"), 2);
}

TEST_F(Regles, HonourPrizeSeries) {
    struct Cas {
        SeriePrix s;
        QString message;
    };
    const QString n47(47, 'n'), n48(48, 'n');
    // The number is part of the length when it is added: ABCD10 has 6 characters and is refused,
    // ABCD9 has 5 and passes. Likewise the name: 48 letters, a space and 10 make 51, while 47
    // letters, a space and 9 make 49.
    const Cas cas[] = {
        {{"8", "5", "PH", "1", true, "N"}, "Le numéro de début doit etre inférieur au numéro de fin"},
        {{"1", "10", "ABCD", "1", true, "N"}, "La longueur du code doit etre entre 1 et 5"},
        {{"1", "10", "", "1", false, "N"}, "La longueur du code doit etre entre 1 et 5"},
        {{"1", "10", "P", "1", false, n48}, "La longueur du nom doit etre entre 1 et 50"},
        {{"0", "3", "P", "1", false, "N"}, "Les numéros de la série doivent être des nombres de 1 à 32766"},
        {{"", "3", "P", "1", false, "N"}, "Les numéros de la série doivent être des nombres de 1 à 32766"},
        {{"1", "9", "ABCD", "1", true, n47}, ""},
    };
    for (const Cas& c : cas) EXPECT_EQ(GenereSeriePrix(db, c.s), c.message) << c.s.Code.toStdString();
    EXPECT_EQ(compte("PrixH"), 9);
    // Number 9 alone is taken, yet the whole series is refused and 10 to 12 are not created
    // either.
    EXPECT_EQ(GenereSeriePrix(db, {"9", "12", "X", "1", false, "N"}),
              "Au moins 1 prix existe avec un numéro de cette série");
    EXPECT_EQ(compte("PrixH"), 9);

    std::vector<PrixHonneur> crees;
    // The spaces around code and name are removed. The added number counts from the fourth value,
    // 1, and not from the prize number: prize 100 is PH1 and prize 102 is PH3.
    EXPECT_EQ(GenereSeriePrix(db, {"100", "102", " PH ", "1", true, " N "}, &crees), "");
    ASSERT_EQ(crees.size(), 3u);
    EXPECT_EQ(crees[0].NumeroPH, 100);
    EXPECT_EQ(crees[0].CodePH, "PH1");
    EXPECT_EQ(crees[2].CodePH, "PH3");
    EXPECT_EQ(crees[2].NomPH, "N 3");
    EXPECT_EQ(db.Scalar("SELECT NomPH FROM PrixH WHERE NumeroPH = 101").toString(), "N 2");
    EXPECT_EQ(compte("PrixH", "Fait <> 0"), 0);
}

// ---- currencies

TEST_F(Regles, CurrencyChecks) {
    struct Cas {
        QString code, nom, taux;
        QString message;
    };
    // An empty rate and a lone comma are no numbers, which is told apart from a rate that is zero,
    // however many decimals it is written with. Comma and point are both taken.
    const Cas cas[] = {
        {"CH", "", "1", "Nom Obligatoire"},
        {"CH", "Francs", "", "Le taux de devise n'est pas numerique"},
        {"CH", "Francs", ",", "Le taux de devise n'est pas numerique"},
        {"CH", "Francs", "0", "Le taux de devise ne peut être zéro"},
        {"CH", "Francs", "0,000", "Le taux de devise ne peut être zéro"},
        {"", "Francs", "1", "Code Obligatoire"},
        {"CH", "Francs", "0,95", ""},
        {"ch", "Autres", "1", "Ce Code Existe déja"},
        {"GB", "Livres", "1.1", ""},
    };
    for (const Cas& c : cas) EXPECT_EQ(EnregistreDevise(db, c.code, c.nom, c.taux, false, true), c.message);
    // The code ch finds the stored CH, and the change keeps the stored spelling, as checked below.
    EXPECT_EQ(EnregistreDevise(db, "ch", "Francs suisses", "0,96", true, false), "");
    const std::vector<LigneTables> d = ListeDevises(db);
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[0].Arg, "CH");
    EXPECT_EQ(d[0].Txt, "Francs suisses");
    EXPECT_TRUE(d[0].On);
    EXPECT_FLOAT_EQ(d[0].Nbr.toFloat(), 0.96f);
    EXPECT_EQ(EnregistreDevise(db, "US", "Dollars", "1", false, false), "Erreur Indeterminé");
}

// ---- annex sale items

TEST_F(Regles, AnnexItems) {
    // The flag sets the sign and the amount stays. A text whose sign has to change is written
    // anew, 2,50 giving -2,5; one that already has the right sign comes back as typed, and 0 gets
    // no minus.
    EXPECT_EQ(PrixSigne("2,50", true), "-2,5");
    EXPECT_EQ(PrixSigne("-2,5", false), "2,5");
    EXPECT_EQ(PrixSigne("0", true), "0");
    EXPECT_EQ(PrixSigne("2,50", false), "2,50");
    EXPECT_EQ(EnregistreAnnexe(db, "1a", "Sac", "1", false, false, true), "Code n'est pas un nombre");
    EXPECT_EQ(EnregistreAnnexe(db, "", "Sac", "1", false, false, true), "Code n'est pas un nombre");
    EXPECT_EQ(EnregistreAnnexe(db, "1", "", "1", false, false, true), "Nom Obligatoire");
    EXPECT_EQ(EnregistreAnnexe(db, "1", "Sac", ",", false, false, true), "Le prix n'est pas un nombre");
    EXPECT_EQ(EnregistreAnnexe(db, "1", "Sac", "2,5", false, true, true), "");
    EXPECT_FALSE(LitAnnexe(db, 1)->ASupprimer); // created without the mark
    EXPECT_EQ(EnregistreAnnexe(db, "1", "Sac", "2", false, false, true), "Ce Code Existe déja");
    // The fifth argument makes it a deduction: 3 is typed and -3 is stored.
    EXPECT_EQ(EnregistreAnnexe(db, "2", "Remise", "3", true, false, true), "");
    EXPECT_EQ(LitAnnexe(db, 2)->Prix, dao::Currency::fromInt(-3));
    const std::vector<Annexe> liste = ListeAnnexes(db);
    ASSERT_EQ(liste.size(), 2u);
    EXPECT_EQ(TexteMontant(liste[1].Prix), "-3");

    sql("INSERT INTO VenteEmballage (NFacture, CodeAch, CodeEmb, NbrEmb, TypeVente, Paiment, Valeur, Date) "
        "VALUES (1, 1, 1, 2, 'Ve', 'C', 5, '2026-01-01 00:00:00')");
    // One sale line counts as 1, although its NbrEmb is 2.
    EXPECT_EQ(VentesDeAnnexe(db, 1), 1);
    EXPECT_EQ(SupprimeAnnexe(db, 1), "Cette vente annexe a été vendue\nSuppression impossible");
    EXPECT_EQ(EnregistreAnnexe(db, "1", "Sac", "2,5", false, true, false), "");
    EXPECT_TRUE(LitAnnexe(db, 1)->ASupprimer);
    EXPECT_EQ(SupprimeAnnexe(db, 2), "");
    EXPECT_EQ(compte("Emballage"), 1);
}

// ---- two stations on one row

// One tab's row saved by another station (a child process) between this station's load and its
// save. `charge` loads the row as the tab does, on this station (`ici`) or the other, and returns
// the save of that side's edits: each side changes a field of its own and one field both change.
struct DeuxPostes {
    const char* onglet;
    std::function<void(Regles&)> cree;
    // The returned save owns copies of the loaded row and of the edits, so it can be run later,
    // after the other station has written.
    std::function<std::function<QString(QString*)>(Regles&, bool ici)> charge;
    QString refus; // this station's save: empty, or the refusal
    QString avis;  // what this station is told after its save
    std::function<void(Regles&)> verifie;
};

const QString Entete = "Modifié sur un autre poste depuis son chargement :\r\n";
QString montant(int euros) {
    // Formatted by the program's own function, so the expected notices follow the regional
    // settings of the machine.
    return ModVOLYRA::TexteValeur(QVariant::fromValue(dao::Currency::fromInt(euros)));
}

std::vector<DeuxPostes> casDeuxPostes() {
    return {
        {"catégorie",
         [](Regles& t) {
             EXPECT_EQ(EnregistreCategorie(t.db, {"1", "Grands", "G", 10, 5}, true), "");
         },
         [](Regles& t, bool ici) {
             // lue stays as loaded and is what the save compares with; c takes the edits. NomCat
             // is changed on both sides, NomSerVet here and Nbr1 there.
             const Categorie lue = *LitCategorie(t.db, "1");
             Categorie c = lue;
             (ici ? c.NomSerVet : c.NomCat) = ici ? "Grands sujets" : "Grandes races";
             if (ici)
                 c.NomCat = "Gros";
             else
                 c.Nbr1 = 12;
             return [&t, lue, c](QString* avis) { return EnregistreCategorie(t.db, c, false, &lue, avis); };
         },
         "", Entete + "Grands, Nom1 : Grandes races gardé, Gros saisi ici non enregistré",
         [](Regles& t) {
             const Categorie c = *LitCategorie(t.db, "1");
             EXPECT_EQ(c.NomCat, "Grandes races");
             EXPECT_EQ(c.NomSerVet, "Grands sujets");
             EXPECT_EQ(c.Nbr1, 12);
             EXPECT_EQ(c.Nbr2, 5);
         }},
        // Each side keeps the young under the maximum; together they would not: nothing of this
        // side is written.
        {"catégorie, comptes incompatibles",
         [](Regles& t) {
             EXPECT_EQ(EnregistreCategorie(t.db, {"1", "Grands", "G", 10, 5}, true), "");
         },
         [](Regles& t, bool ici) {
             const Categorie lue = *LitCategorie(t.db, "1");
             // The row starts at 10 and 5. Here 8 young stay under 10 and there a maximum of 6
             // stays above 5, but put together they would be 8 of 6.
             Categorie c = lue;
             if (ici)
                 c.Nbr2 = 8, c.NomSerVet = "Grands sujets";
             else
                 c.Nbr1 = 6;
             return [&t, lue, c](QString* avis) { return EnregistreCategorie(t.db, c, false, &lue, avis); };
         },
         RefusAutrePoste("Nombre de jeune ne peut etre superieur ou egal au nombre maxi GPE"), "",
         [](Regles& t) {
             const Categorie c = *LitCategorie(t.db, "1");
             EXPECT_EQ(c.Nbr1, 6);
             EXPECT_EQ(c.Nbr2, 5);
             // The new text typed here was no conflict of its own, yet it is not stored either:
             // the save is refused whole.
             EXPECT_EQ(c.NomSerVet, "G");
         }},
        {"limite", [](Regles& t) { t.limite("1", "2", 1, 5); },
         [](Regles& t, bool ici) {
             const Limite lue = *LitLimite(t.db, "1", "2");
             Limite l = lue;
             // Both sides change the greatest number, 6 here and 7 there, and the 7 stored first
             // wins; the least number 2 comes from the other side alone.
             l.Maxi = ici ? 6 : 7;
             if (!ici) l.Mini = 2;
             return [&t, lue, l](QString* avis) { return EnregistreLimite(t.db, l, false, &lue, avis); };
         },
         "", Entete + "1/2, Nbr Maxi : 7 gardé, 6 saisi ici non enregistré",
         [](Regles& t) {
             EXPECT_EQ(LitLimite(t.db, "1", "2")->Mini, 2);
             EXPECT_EQ(LitLimite(t.db, "1", "2")->Maxi, 7);
         }},
        {"limite, mini au-dessus du maxi", [](Regles& t) { t.limite("1", "2", 1, 5); },
         [](Regles& t, bool ici) {
             const Limite lue = *LitLimite(t.db, "1", "2");
             Limite l = lue;
             (ici ? l.Mini : l.Maxi) = ici ? 4 : 3;
             return [&t, lue, l](QString* avis) { return EnregistreLimite(t.db, l, false, &lue, avis); };
         },
         RefusAutrePoste("Mini ne peux etre plus grand que Maxi"), "",
         [](Regles& t) {
             // Here 4 to 5 and there 1 to 3 are both valid, but merged they would be 4 to 3, so
             // the other station's row stays.
             EXPECT_EQ(LitLimite(t.db, "1", "2")->Mini, 1);
             EXPECT_EQ(LitLimite(t.db, "1", "2")->Maxi, 3);
         }},
        // This side renumbers the award (its cages follow) while the other renames it.
        {"récompense renumérotée",
         [](Regles& t) {
             t.recompense(3, "PR", 10);
             t.cage(1, "1", 3);
         },
         [](Regles& t, bool ici) {
             const Recompense lue = *LitRecompense(t.db, 3);
             Recompense r = lue;
             r.Montant = dao::Currency::fromInt(ici ? 12 : 15);
             if (ici)
                 r.NRec = 7, r.Ordre = 2;
             else
                 r.NomRec = "Premier prix";
             // The 3 is the number the award is still stored under, needed to find the row and
             // what hangs on it while NRec already says 7.
             return
                 [&t, lue, r](QString* avis) { return EnregistreRecompense(t.db, r, 3, false, &lue, avis); };
         },
         "",
         Entete + "Nom PR, Montant Prix : " + montant(15) + " gardé, " + montant(12) +
             " saisi ici non enregistré",
         [](Regles& t) {
             EXPECT_FALSE(LitRecompense(t.db, 3));
             const Recompense r = *LitRecompense(t.db, 7);
             EXPECT_EQ(r.NomRec, "Premier prix");
             EXPECT_EQ(r.Montant, dao::Currency::fromInt(15));
             EXPECT_EQ(r.Ordre, 2);
             EXPECT_EQ(t.compte("InsDet", "NRec = 7"), 1);
         }},
        // The award entry's mark Fait is no field of this tab: it stays as the other station set it.
        {"prix d'honneur", [](Regles& t) { t.prix(4, "PH4"); },
         [](Regles& t, bool ici) {
             const PrixHonneur lu = *LitPrixHonneur(t.db, 4);
             if (!ici) t.sql("UPDATE PrixH SET Fait = -1 WHERE NumeroPH = 4");
             // The code PH4 is what was loaded, so this side did not change it and the other's GP
             // stays; the name was changed on both sides.
             const QString code = ici ? "PH4" : "GP", nom = ici ? "Grand prix" : "Prix du club";
             return [&t, lu, code, nom](QString* avis) {
                 return EnregistrePrixHonneur(t.db, "4", code, nom, false, &lu, avis);
             };
         },
         "", Entete + "Prix 4, Nom : Prix du club gardé, Grand prix saisi ici non enregistré",
         [](Regles& t) {
             const PrixHonneur p = *LitPrixHonneur(t.db, 4);
             EXPECT_EQ(p.CodePH, "GP");
             EXPECT_EQ(p.NomPH, "Prix du club");
             EXPECT_TRUE(p.Fait);
         }},
        {"vente annexe",
         [](Regles& t) { EXPECT_EQ(EnregistreAnnexe(t.db, "2", "Carton", "3", false, false, true), ""); },
         [](Regles& t, bool ici) {
             const Annexe lue = *LitAnnexe(t.db, 2);
             const QString nom = ici ? "Carton" : "Grand carton", prix = ici ? "4" : "5";
             return [&t, lue, nom, prix, ici](QString* avis) {
                 return EnregistreAnnexe(t.db, "2", nom, prix, false, ici, false, &lue, avis);
             };
         },
         "", Entete + "Carton, Prix : " + montant(5) + " gardé, " + montant(4) + " saisi ici non enregistré",
         [](Regles& t) {
             const Annexe a = *LitAnnexe(t.db, 2);
             EXPECT_EQ(a.NomEmb, "Grand carton");
             EXPECT_EQ(a.Prix, dao::Currency::fromInt(5));
             EXPECT_TRUE(a.ASupprimer);
         }},
        // The settings store: the fees, rows FR.
        {"frais",
         [](Regles&) {
             EcritFrais({2, 1.5, 1.5, 5, 1}, false);
         },
         [](Regles&, bool ici) {
             const FraisLus lus = LitFrais();
             // Each optional is read without a test, which relies on the rows stored by the step
             // before.
             Frais f{*lus.Fixe, *lus.Marge, *lus.Marge2, *lus.Reduc, *lus.Reduc2};
             (ici ? f.Marge : f.Fixe) = ici ? 1.25 : 3;
             f.Reduc = ici ? 8 : 7;
             return [lus, f](QString* avis) {
                 // The second argument keeps the member margin apart: with false it would follow
                 // the margin to 1.25 instead of staying at 1.5.
                 EcritFrais(f, true, &lus, avis);
                 return QString();
             };
         },
         "", Entete + "Frais, Réduction membre en % : 7 gardé, 8 saisi ici non enregistré",
         [](Regles&) {
             const FraisLus f = LitFrais();
             EXPECT_EQ(f.Fixe, 3);
             EXPECT_EQ(f.Marge, 1.25);
             EXPECT_EQ(f.Marge2, 1.5);
             EXPECT_EQ(f.Reduc, 7);
         }},
        // The veterinary texts, whose first row the veterinary window wrote under "DEBUT".
        {"textes",
         [](Regles&) {
             ModVOLYRA::EcritTables("SV", "DEBUT", "début", 0, false);
             ModVOLYRA::EcritTables("SV", "Fin", "fin", 0, false);
         },
         [](Regles&, bool ici) {
             const TextesCharges lus = ChargeTextes(4);
             // The first text differs on both sides and is the conflict; the second is changed
             // here alone, and the other side passes it as loaded.
             const QString debut = ici ? "début ici" : "début là-bas", fin = ici ? "fin ici" : "fin";
             return [lus, debut, fin](QString* avis) { return EcritTextes(4, debut, fin, &lus, avis); };
         },
         "",
         Entete + "Service Vétérinaire, Texte Haut Lettre : début là-bas gardé, début ici saisi ici non "
                  "enregistré",
         [](Regles& t) {
             EXPECT_EQ(LitTexte(GroupeTexte(4).Cle1), "début là-bas");
             EXPECT_EQ(LitTexte(GroupeTexte(4).Cle2), "fin ici");
             EXPECT_EQ(t.compte("Tables", "Pos = 'SV'"), 2);
         }},
        // The options: the other station's switch, which this one left alone, stays in force here.
        {"options",
         [](Regles&) {
             Options o = LitOptions();
             EXPECT_TRUE(EcritOptions(o));
         },
         [](Regles&, bool ici) {
             const Options lues = LitOptions();
             Options o = lues;
             o.LenBague = ici ? 10 : 14;
             if (ici)
                 o.CtrlGPE = false;
             else
                 o.Tag1 = "Club", o.GestionNEleveur = true;
             return [lues, o](QString* avis) {
                 // The captured o is const inside the lambda, so a copy that can be modified is
                 // passed.
                 Options e = o;
                 return EcritOptions(e, &lues, avis) ? QString() : QString("arrêté");
             };
         },
         "",
         Entete + "Options, Gestion longueur N° de bague (nombre) : 14 gardé, 10 saisi ici non enregistré",
         [](Regles&) {
             const Options o = LitOptions();
             EXPECT_EQ(o.Tag1, "Club");
             EXPECT_FALSE(o.CtrlGPE);
             EXPECT_EQ(o.LenBague, 14);
             EXPECT_TRUE(o.GestionNEleveur);
             // The switch was set in another process, so the global here can only come from the
             // save taking over the stored value.
             EXPECT_TRUE(ModVOLYRA::GestionNEleveur);
         }},
    };
}

TEST_F(Regles, AnotherStationsSaveOfTheSameRowOfATabBetweenLoadAndSaveStays) {
    for (const DeuxPostes& c : casDeuxPostes()) {
        SCOPED_TRACE(c.onglet);
        // The cases use the same keys again, so these tables are emptied between them. Tables is
        // not: the cree steps for fees, texts and options write their own rows anew.
        sql("DELETE FROM Categorie");
        sql("DELETE FROM Cat_TypeCage");
        sql("DELETE FROM RecompenseV3");
        sql("DELETE FROM InsDet");
        sql("DELETE FROM PrixH");
        sql("DELETE FROM Emballage");
        c.cree(*this);
        // Loaded here first; the other station then loads and saves, and only after that does this
        // save run. Any other order would leave no conflict to find.
        const std::function<QString(QString*)> sauve = c.charge(*this, true);
        autrePoste([&] {
            QString avis;
            EXPECT_EQ(c.charge(*this, false)(&avis), "");
            EXPECT_EQ(avis, "");
        });
        QString avis = "non lu";
        EXPECT_EQ(sauve(&avis), c.refus);
        EXPECT_EQ(avis, c.avis);
        c.verifie(*this);
    }
}

} // namespace
