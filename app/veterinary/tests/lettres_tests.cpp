// One letter to a veterinary service on the recording printer: the foot reserve follows the
// height of the bottom text, the first exhibitor of a page has no separator, the address block.
#include "app/veterinary/lettres.h"
#include "core/testkit/fixture.h"

using namespace VolyraVeterinary;

namespace {

// Prints letters built in memory and checks what the recording printer kept of them, then checks
// the address blocks read from SerVet. SetUp calls enregistreur before a test prints, and Last
// gives the most recent job, whose texts can be read whole or page by page.
class Lettres : public testkit::ShowOuverte {
protected:
    void SetUp() override {
        ShowOuverte::SetUp();
        enregistreur();
    }
    // Numbers are padded to three digits, from EXPOSANT 000 upwards. Each exhibitor has 2 entries
    // in category 1.
    static Lettre lettre(int exposants) {
        Lettre l{"01", "DDPP\r\n1 rue A\r\n01000 Bourg", {}};
        for (int i = 0; i < exposants; ++i)
            l.lignes.push_back({QStringLiteral("EXPOSANT %1").arg(i, 3, 10, QLatin1Char('0')), "", "01000",
                                "Bourg", "1", 2});
        return l;
    }
    // Only the bottom text varies between calls, so a difference in page count comes from it. The
    // nombre callback answers true, which has the counts printed.
    static MiseEnPage page(const QString& bas) {
        MiseEnPage m;
        m.association = "Club";
        m.police = "Arial";
        m.bas = bas;
        m.jour = QDate(2026, 12, 15);
        m.nombre = [] { return true; };
        return m;
    }
};

TEST_F(Lettres, ATallerBottomTextLeavesFewerRowsOnEachPage) {
    ImprimeLettre(lettre(120), page(""));
    // Kept as a copy, since the next letter changes what Last returns.
    const print::RecordedJob court = enregistreur().Last();
    QStringList lignes;
    for (int i = 0; i < 40; ++i) lignes << QStringLiteral("Ligne %1").arg(i);
    ImprimeLettre(lettre(120), page(lignes.join("\r\n")));
    const print::RecordedJob longue = enregistreur().Last();
    EXPECT_EQ(court.setup.title, "01");
    EXPECT_GT(longue.PageCount(), court.PageCount());
    // The association's name stands once on each page, while the address block is on the first
    // page only.
    EXPECT_EQ(longue.Texts().count("Club"), longue.PageCount());
    EXPECT_EQ(longue.Texts(1).count("DDPP"), 1);
    EXPECT_EQ(longue.Texts(2).count("DDPP"), 0);
    EXPECT_TRUE(longue.Texts().contains("Ligne 39"));
    EXPECT_TRUE(longue.Texts().contains("2 1")); // no category row: its digit
}

TEST_F(Lettres, AddressBlocksLeaveOutShortLinesAndCreateAMissingService) {
    sql("INSERT INTO SerVet (CodeDep, Nom, Adr1, Adr2, Adr3, CdP, Ville, Pays) VALUES ('01', 'DDPP', 'A', "
        "'B', "
        "'Bat C', '01000', 'Bourg', 'F'), ('BE', 'AFSCA', 'R', '', '', '1000', 'Bxl', 'BELGIQUE')");
    // The one-character Adr2 is left out and "Bat C" kept; the country is not printed.
    EXPECT_EQ(AdresseDepartement(db, "01"), "DDPP\r\nA\r\nBat C\r\n01000 Bourg");
    EXPECT_EQ(AdressePays(db, "BELGIQUE"), "AFSCA\r\nR\r\n1000 Bxl\r\nBELGIQUE");
    // Without a service for the country, five empty lines stand above its name.
    EXPECT_EQ(AdressePays(db, "ITALIE"), "\r\n\r\n\r\n\r\n\r\nITALIE");
    // Asking for the address of an unknown department also writes to the table: a row with the
    // default name is created.
    EXPECT_EQ(AdresseDepartement(db, "07"), "Service Vétérinaire");
    EXPECT_EQ(db.Scalar("SELECT Nom FROM SerVet WHERE CodeDep = '07'").toString(), "Service Vétérinaire");
}

} // namespace
