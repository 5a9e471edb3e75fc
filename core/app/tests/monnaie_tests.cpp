/*
 * Checks rounding of amounts, currency rows, amounts as figures and as words, and the counters
 * that hand out breeder and invoice numbers. Tests that need rows run on a fixture that opens a
 * new show through the globals Db and RsTables; the formatting tests need no database. NbrDecimal
 * is a global shared by rounding and formatting, so tests that change it put it back to 0. The
 * counter tests edit rows, ask for a number, then read the row back, and the last one does so from
 * two processes at once.
 */
#include "core/app/compteurs.h"
#include "core/app/monnaie.h"
#include "core/app/tables.h"
#include "core/app/tests/fixture.h"

#include <QLocale>
#include <QTextStream>
#include <cmath>
#include <set>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace ModVOLYRA;

namespace {

// A show database open as the main program holds it: Db and RsTables on its key.
class BaseOuverteTest : public AppTest {
protected:
    // Kept because several helpers work on the file by its path rather than through Db.
    QString path;
    void SetUp() override {
        AppTest::SetUp();
        path = nouvelleBase();
        ouvreBase();
    }
    // Separate from SetUp so that the two-process test can open a fresh connection in each process
    // after the fork.
    void ouvreBase() {
        Db = dao::DBEngine::OpenDatabase(path);
        RsTables = Db.OpenRecordset("Tables", dao::dbOpenTable);
        RsTables.SetIndex("Clef");
    }
    void eleveur(int code, const QString& nom) {
        // dbFailOnError makes a refused insert raise an error instead of passing unnoticed.
        Db.Execute("INSERT INTO Eleveur (CodeEle, Nom) VALUES (?, ?)", {code, nom}, dao::dbFailOnError);
    }
};

using Monnaie = BaseOuverteTest;

// The expected value is montant × facteur × taux, rounded to the given decimals.
struct CasArrondi {
    int decimales;
    double montant;
    float facteur;
    float taux;
    double attendu;
};

TEST_F(Monnaie, AmountsRoundToTheShowsDecimalsWithTiesToEven) {
    const CasArrondi cas[] = {
        {0, 7.50, 1, 1, 8.00},    {0, 6.50, 1, 1, 6.00},
        {0, 6.51, 1, 1, 7.00},    {0, 2.5, 1, 1, 2},
        {0, 3.5, 1, 1, 4},        {1, 2.25, 1, 1, 2.20},
        {1, 2.75, 1, 1, 2.80},    {2, 1.25, 0.5f, 1, 0.62},
        {2, 1.75, 0.5f, 1, 0.88}, {2, 100.00, 1.1f, 6.55957f, 721.55},
        {3, 7.5, 1, 1, 8},        {3, 2.26, 1, 1, 2},
    };
    for (const CasArrondi& c : cas) {
        NbrDecimal = c.decimales;
        const dao::Currency r = ArrondiMontant(dao::Currency::fromDouble(c.montant), c.facteur, c.taux);
        EXPECT_EQ(r, dao::Currency::fromDouble(c.attendu))
            << c.decimales << " " << c.montant << " × " << c.facteur;
    }
    // The setting is a global and would otherwise carry over into later tests.
    NbrDecimal = 0;
}

TEST_F(Monnaie, AScaledProductBeyondThe32BitRangeOverflows) {
    NbrDecimal = 2;
    // With two decimals the amount is scaled by 100: 21474836.47 becomes 2147483647, the largest
    // signed 32-bit value. One cent more no longer fits.
    EXPECT_NO_THROW(ArrondiMontant(dao::Currency::fromDouble(21474836.47), 1, 1));
    try {
        ArrondiMontant(dao::Currency::fromDouble(21474836.48), 1, 1);
        // Reached when nothing was thrown. The try block is written out because the error number
        // is checked too.
        FAIL();
    } catch (const ModGestionErr::Erreur& e) {
        EXPECT_EQ(e.Number(), 6);
    }
    NbrDecimal = 0;
}

TEST_F(Monnaie, CurrenciesComeFromTheirRowsElseEurosAtRateOne) {
    EcritTables("DV", "CHF", "Francs suisses", 1.5, false);
    EXPECT_FLOAT_EQ(TauxDevise("CHF"), 1.5f);
    EXPECT_EQ(NomDevise("CHF"), "Francs suisses");
    EXPECT_FLOAT_EQ(TauxDevise(""), 1.0f);
    EXPECT_EQ(NomDevise(""), "Euros");
    // An unknown code falls back to euros at rate 1, just as no code does.
    EXPECT_FLOAT_EQ(TauxDevise("XYZ"), 1.0f);
    EXPECT_EQ(NomDevise("XYZ"), "Euros");
    Db.Execute("UPDATE Tables SET Nbr = NULL WHERE Pos = 'DV'");
    // The fallback covers a missing row, not a row whose rate is Null: that raises an error
    // instead of passing for rate 1.
    EXPECT_THROW(TauxDevise("CHF"), ModGestionErr::Erreur);
}

// The regional settings of a French station for the length of a test.
class EnFrancais {
    // Built before the constructor body runs, so it holds the default locale in force before the
    // switch to French; the destructor restores it.
    QLocale avant_;

public:
    EnFrancais() { QLocale::setDefault(QLocale(QLocale::French, QLocale::France)); }
    ~EnFrancais() { QLocale::setDefault(avant_); }
};

TEST(TexteMonnaie, TheRegionalCurrencyFormatWithAMinusSignAndTheGivenDecimals) {
    const EnFrancais fr;
    // The symbol is preceded by a no-break space. The thousands separator is asked of the locale,
    // which must already be French here, hence the order after fr.
    const QString espace(QChar(0x00A0)), millier(QLocale().groupSeparator());
    // Halves move away from zero here, unlike in ArrondiMontant: 2.5 gives 3 and -12.5 gives -13.
    // An amount that rounds to zero loses its minus sign, as -0.004 does. 1.005 must give 1,01
    // although the nearest double lies just below it.
    const struct {
        double montant;
        int decimales;
        QString attendu;
    } cas[] = {
        {12.5, 2, "12,50" + espace + "€"},
        {-10, 2, "-10,00" + espace + "€"},
        {-1234.5, 2, "-1" + millier + "234,50" + espace + "€"},
        {0, 2, "0,00" + espace + "€"},
        {0, 0, "0" + espace + "€"},
        {12.5, 0, "13" + espace + "€"},
        {-12.5, 0, "-13" + espace + "€"},
        {2.5, 0, "3" + espace + "€"},
        {1.005, 2, "1,01" + espace + "€"},
        {-1.005, 2, "-1,01" + espace + "€"},
        {0.125, 2, "0,13" + espace + "€"},
        {-0.004, 2, "0,00" + espace + "€"},
        {-0.4, 0, "0" + espace + "€"},
        {7.25, 1, "7,3" + espace + "€"},
    };
    for (const auto& c : cas)
        EXPECT_EQ(TexteMonnaie(dao::Currency::fromDouble(c.montant), c.decimales), c.attendu)
            << c.montant << " " << c.decimales;
    // DecimalesRegionales takes the number of decimals from the locale, two for this one.
    EXPECT_EQ(TexteMonnaie(dao::Currency::fromDouble(-10), DecimalesRegionales), "-10,00" + espace + "€");
    EXPECT_EQ(TexteMonnaie(dao::Currency::fromDouble(-0.001), DecimalesRegionales), "0,00" + espace + "€");
}

TEST(TexteMonnaie, WithoutDecimalsGivenTheShowsSettingHolds) {
    const EnFrancais fr;
    const dao::Currency montant = dao::Currency::fromDouble(-12.25);
    // A setting of 3 formats like 0, in line with ArrondiMontant. With one decimal, -12.25 is a
    // half and moves away from zero to -12,3.
    for (const auto& [nbrDecimal, attendu] :
         std::vector<std::pair<int, QString>>{{0, "-12"}, {1, "-12,3"}, {2, "-12,25"}, {3, "-12"}}) {
        NbrDecimal = nbrDecimal;
        EXPECT_EQ(TexteMonnaie(montant), attendu + QChar(0x00A0) + "€") << nbrDecimal;
    }
    NbrDecimal = 0;
}

// The currency word never changes and stands even without units, as in "Euros cinquante centimes".
// "Cents" keeps its s before a following number, while "quatre-vingts" loses it in 81. "Mille"
// takes no "un" in front. 4.125 is exactly 12.5 cents and gives twelve, the even neighbour.
TEST(MontantEnLettres, WordsFollowTheTraditionalFrenchForm) {
    const std::pair<double, const char*> cas[] = {
        {1, "Un Euros"},
        {21, "Vingt et un Euros"},
        {71, "Soixante et onze Euros"},
        {77, "Soixante-dix-sept Euros"},
        {80, "Quatre-vingts Euros"},
        {81, "Quatre-vingt-un Euros"},
        {91, "Quatre-vingt-onze Euros"},
        {100, "Cent Euros"},
        {200, "Deux cents Euros"},
        {203, "Deux cents trois Euros"},
        {215.50, "Deux cents quinze Euros cinquante centimes"},
        {1000, "Mille Euros"},
        {2000, "Deux mille Euros"},
        {80000, "Quatre-vingts mille Euros"},
        {1981.05, "Mille neuf cents quatre-vingt-un Euros cinq centimes"},
        {71071, "Soixante et onze mille soixante et onze Euros"},
        {100000, "Cent mille Euros"},
        {101000, "Cent un mille Euros"},
        {1000000, "Un million Euros"},
        {3000000, "Trois millions Euros"},
        {2500000, "Deux millions cinq cents mille Euros"},
        {12345678, "Douze millions trois cents quarante-cinq mille six cents soixante-dix-huit Euros"},
        {3.07, "Trois Euros sept centimes"},
        {4.125, "Quatre Euros douze centimes"},
        {0.50, "Euros cinquante centimes"},
        {0.01, "Euros un centimes"},
        {0, "Euros"},
    };
    for (const auto& [montant, texte] : cas)
        EXPECT_EQ(MontantEnLettres(montant), QString::fromUtf8(texte)) << montant;
}

// Cents are rounded before the units are split off: 12.996 is 1299.6 cents, becomes 1300 and reads
// as thirteen units with no cents.
TEST(MontantEnLettres, CentsRoundingToAWholeUnitCarryAndAmountsOutOfRangeAreRefused) {
    EXPECT_EQ(MontantEnLettres(12.996), "Treize Euros");
    EXPECT_EQ(MontantEnLettres(0.999), "Un Euros");
    EXPECT_EQ(
        MontantEnLettres(999999999.99),
        QString::fromUtf8("Neuf cents quatre-vingt-dix-neuf millions neuf cents quatre-vingt-dix-neuf "
                          "mille neuf cents quatre-vingt-dix-neuf Euros quatre-vingt-dix-neuf centimes"));
    // The limit applies after rounding: 999999999.99 is accepted above, but 999999999.996 rounds
    // up to 1e9 and is refused. NaN needs its own case because comparisons with it are false.
    for (double montant : {-21.5, -0.01, 1e9, 999999999.996, 1e12, std::nan("")})
        EXPECT_THROW(MontantEnLettres(montant), ModGestionErr::Erreur) << montant;
}

using Compteurs = BaseOuverteTest;

TEST_F(Compteurs, AMissingCounterStartsAfterTheHighestCodeInUse) {
    supprimeLigne(path, "N°", "ELEVEUR");
    EXPECT_EQ(NouveauNumEleveur(), 1);
    EXPECT_EQ(LitTables("N°", "ELEVEUR", 0, "").toString(), "Dernier N° Eleveur");
    EXPECT_EQ(LitTables("N°", "ELEVEUR", 1, 0).toInt(), 1);

    supprimeLigne(path, "N°", "ELEVEUR");
    // Codes with gaps show that the restart is the highest plus one, 57 + 1 = 58, and neither the
    // first free code nor the row count plus one.
    for (int code : {3, 20, 57}) eleveur(code, QString("E%1").arg(code));
    EXPECT_EQ(NouveauNumEleveur(), 58);
}

// The counter stands at 10, and 11 and 12 are taken: each is logged and skipped, and 13 is
// returned. The row stores 13, so the next call goes straight to 14.
TEST_F(Compteurs, CodesInUseAreSkippedAndLogged) {
    EcritTables("N°", "ELEVEUR", "Dernier N° Eleveur", 10, false);
    eleveur(11, "Martin");
    eleveur(12, "Durand");
    EXPECT_EQ(NouveauNumEleveur(), 13);
    EXPECT_EQ(LitTables("N°", "ELEVEUR", 1, 0).toInt(), 13);
    EXPECT_EQ(log().filter("N° Eleveur existe déja essaye le suivant").size(), 2);
    EXPECT_TRUE(log().contains("N° Eleveur existe déja essaye le suivant 11 Martin"));
    EXPECT_EQ(NouveauNumEleveur(), 14);
}

TEST_F(Compteurs, ACounterBeyond16BitsFailsAndKeepsTheRow) {
    // 32767 is the largest signed 16-bit value, so the next number cannot be held.
    EcritTables("N°", "ELEVEUR", "Dernier N° Eleveur", 32767, false);
    EXPECT_THROW(NouveauNumEleveur(), ModGestionErr::Erreur);
    EXPECT_EQ(LitTables("N°", "ELEVEUR", 1, 0).toInt(), 32767);
    // The failed call must not leave its transaction open, or later writes would sit inside it.
    EXPECT_EQ(Db.TransactionDepth(), 0);
    EcritTables("N°", "ELEVEUR", "Dernier N° Eleveur", 5, false); // the store is usable again
    EXPECT_EQ(NouveauNumEleveur(), 6);
}

TEST_F(Compteurs, TheInvoiceCounterIsAddedOnceWithItsText) {
    supprimeLigne(path, "N°", "FACTURE");
    CreeNumFacture(0);
    // The default of -1 tells a stored 0 from a missing row.
    EXPECT_EQ(LitTables("N°", "FACTURE", 1, -1).toInt(), 0);
    EXPECT_EQ(LitTables("N°", "FACTURE", 0, "").toString(), "Dernier N° de facture pour vente cages");
    try {
        // A second call fails with a duplicate key error even though the number differs; the
        // counter is not overwritten.
        CreeNumFacture(1);
        FAIL();
    } catch (const dao::Error& e) {
        EXPECT_EQ(e.Number(), 3022);
    }
}

// A child and the parent each draw 25 codes from one file. Every code is used for a breeder at
// once, so a code given out twice would be caught both by the key and by the set below.
TEST_F(Compteurs, TwoStationsAtOnceNeverGetTheSameCode) {
    EcritTables("N°", "ELEVEUR", "Dernier N° Eleveur", 0, false);
    FermeBase();
    dao::DBEngine::SetBusyTimeout(20000);
    constexpr int parStation = 25;
    // The child's memory is not visible to the parent, so its codes come back through this file.
    const QString sortie = home.folder("out") + "fils.txt";
    const pid_t fils = ::fork();
    ASSERT_GE(fils, 0);
    auto station = [&](QStringList& numeros) {
        ouvreBase();
        for (int i = 0; i < parStation; ++i) {
            const int code = NouveauNumEleveur();
            eleveur(code, QString("Station %1").arg(code));
            numeros << QString::number(code);
        }
        FermeBase();
    };
    if (fils == 0) {
        int rc = 0;
        try {
            QStringList numeros;
            station(numeros);
            QFile f(sortie);
            if (!f.open(QIODevice::WriteOnly)) rc = 2;
            f.write(numeros.join('\n').toUtf8());
        } catch (...) {
            rc = 1;
        }
        ::_exit(rc);
    }
    QStringList numeros;
    // An exception is recorded here rather than let out, so that the parent still goes on to wait
    // for its child.
    EXPECT_NO_THROW(station(numeros));
    int etat = 0;
    ::waitpid(fils, &etat, 0);
    ASSERT_TRUE(WIFEXITED(etat));
    ASSERT_EQ(WEXITSTATUS(etat), 0);
    QFile f(sortie);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    numeros << QString::fromUtf8(f.readAll()).split('\n');
    std::set<int> distincts;
    for (const QString& n : numeros) distincts.insert(n.toInt());
    EXPECT_EQ(distincts.size(), 2u * parStation);
    // Fifty different codes with a highest of 50 means that none was skipped either.
    EXPECT_EQ(*distincts.rbegin(), 2 * parStation);
    // Read by path, because station closed the global database.
    EXPECT_EQ(ligne(path, "N°", "ELEVEUR", "Nbr").toInt(), 2 * parStation);
}

} // namespace
