// The rules of the registration being edited, on a fresh show and the station's work database.
#include "app/registrations/inscription.h"
#include "app/registrations/tests/fixture.h"
#include "core/app/tables.h"
#include "core/app/travail.h"
#include "core/common/globals.h"

#include <QFile>
#include <QFileInfo>

#include <functional>
#include <sqlite3.h>

namespace {

using namespace VolyraRegistrations;

// Checks the rules of a registration being edited across two databases: the show, reached through
// db, and the station's work database. Rows are first put in the show; charge then copies one
// breeder's registration into the work tables, where the tests read it or change it line by line.
// SetUp has to open the work database and read the settings before any load, because charge passes
// on the fees and cage types held in p. Other tests query the show directly for searches, lists
// and line checks, or provoke a compaction or a failed action to see that the loaded registration
// survives.
class Regles : public InscriptionTest {
protected:
    // Filled once by SetUp. A test that changes Tables afterwards sees the change here only after
    // calling LitParametres again.
    Parametres p;
    void SetUp() override {
        InscriptionTest::SetUp();
        ouvreTravail();
        ASSERT_TRUE(LitParametres(db, p).isEmpty());
    }
    Chargement charge(int code) { return ChargeInscription(db, ModVOLYRA::DbTravail, code, p.tarif); }
};

TEST_F(Regles, SettingsAndListsAtStart) {
    EXPECT_EQ(p.tarif.reductionPct, 15);
    ASSERT_EQ(p.tarif.types.size(), 2u);
    // The second type has code 3, so a position in this list must not be taken for a type's code.
    EXPECT_EQ(p.tarif.types[1].code, "3");
    EXPECT_EQ(p.tarif.types[1].prix, dao::Currency::fromInt(4));
    EXPECT_EQ(p.tailles, QStringList({"A - Petite", "B - Grande"})); // a size being removed is listed too
    EXPECT_FALSE(p.gpeDiv10);
    EXPECT_TRUE(p.ctrlGPE);
    // The two rows with "ON" at 0 are listed and the one at -1 is not. Codes are fitted to two
    // characters: EUR is cut to EU, F is padded with a space.
    sql("INSERT INTO Tables (Pos, Arg, Txt, \"ON\") VALUES ('DV', 'EUR', 'Euros', 0), ('DV', 'F', 'Francs', "
        "0), "
        "('DV', 'CH', 'Suisse', -1)");
    // Inserted as 2 then 1, so the order checked below comes from the mode's number and not from
    // the order of insertion.
    sql("INSERT INTO Tables (Pos, Arg, Txt) VALUES ('ME', '2', 'Poste'), ('ME', '1', 'Transporteur')");
    ASSERT_TRUE(LitParametres(db, p).isEmpty());
    EXPECT_EQ(p.devises, QStringList({".. - Pas de devise", "EU - Euros", "F  - Francs"}));
    ASSERT_EQ(p.modes.size(), 2u);
    EXPECT_EQ(p.modes[0].nom, "Transporteur");
    EXPECT_EQ(p.modes[1].numero, 2);
    // A missing fee setting names itself, in the order FIXE, REDUC, REDUC2.
    for (const auto& [arg, texte] :
         {std::pair{"REDUC2", "Reduction Fixe Non Trouvé"}, std::pair{"REDUC", "Reduction en % Non Trouvé"},
          std::pair{"FIXE", "Fraix Fixe Non Trouvé\r\nF1 pour Aide"}}) {
        // Deleted rows are not put back, so the missing settings pile up. On the second pass REDUC
        // and REDUC2 are both gone and REDUC is named; on the third all are gone and FIXE is
        // named.
        sql("DELETE FROM Tables WHERE Pos = 'FR' AND Arg = ?", {arg});
        EXPECT_EQ(LitParametres(db, p), QString::fromUtf8(texte));
    }
}

TEST_F(Regles, ANewRegistrationIsOneEmptyHeader) {
    const Chargement c = charge(2);
    EXPECT_TRUE(c.creation);
    EXPECT_FALSE(c.raceInconnue);
    const std::optional<Entete> e = LitEntete(ModVOLYRA::DbTravail, 2);
    ASSERT_TRUE(e);
    EXPECT_TRUE(e->creation);
    // Despite its name this is the next temporary CageID to hand out: no line exists yet, and the
    // first one added will take 1000001.
    EXPECT_EQ(e->lastCageID, 1000001);
    EXPECT_EQ(e->txt.toString(), "");
    EXPECT_EQ(e->prp.toDouble(), 0);
    EXPECT_TRUE(LitLignes(ModVOLYRA::DbTravail, 2).empty());
    EXPECT_EQ(InscriptionEnCours(ModVOLYRA::DbTravail), 2);
}

TEST_F(Regles, LoadingCopiesTheLinesInSeqOrderWithRacesTypesPointsAndRings) {
    // p is not read again after this, so the division below comes only from the flag given to
    // PointsAffiches. The stored 25 must load as 25 even with the setting on.
    sql("UPDATE Tables SET \"ON\" = -1 WHERE Pos = 'PM' AND Arg = 'GPEDIV10'");
    inscription(1, "EU");
    // The cages are stored with Seq 3, 1, 2, so a load that followed insertion or CageID order
    // would fail the checks below.
    const int c3 = cage(1, 3, "110102", "3", false, 35);
    cage(1, 1, "110101", "1", true, 25);
    const int c2 = cage(1, 2, "999999", "2"); // no such race, no such type since type 2 was deleted
    bague(c3, "FR-1");
    bague(c3, "FR-2");
    // Another breeder's lines stay out, and whatever the work tables held is replaced.
    charge(2);
    cage(2, 1, "110101");
    const Chargement c = charge(1);
    EXPECT_FALSE(c.creation);
    EXPECT_TRUE(c.raceInconnue);
    EXPECT_EQ(c.typesInconnus, 1);
    const std::vector<LigneTravail> l = LitLignes(ModVOLYRA::DbTravail, 1);
    ASSERT_EQ(l.size(), 3u);
    EXPECT_EQ(l[0].codeAni, "110101");
    EXPECT_TRUE(l[0].gratuit);
    EXPECT_EQ(l[1].nomAni1, "Race non trouvé");
    EXPECT_EQ(l[1].nomAni2, "ERREUR");
    EXPECT_EQ(l[1].cageID.toInt(), c2);
    EXPECT_TRUE(l[1].typeNom.isEmpty());
    EXPECT_EQ(l[2].type, "3");
    EXPECT_EQ(l[2].typeNom, "Double"); // the type of code 3, though it is the second type of the show
    // DetailId rises with Seq.
    EXPECT_LT(l[0].detailId, l[1].detailId);
    EXPECT_LT(l[1].detailId, l[2].detailId);
    // Points stay as stored: shown divided by 10, never written back divided.
    EXPECT_EQ(l[0].nbrPoint.toInt(), 25);
    // Halves go to the even number: 25 gives 2.5, shown as 2, and 35 gives 3.5, shown as 4.
    // Cutting off decimals would show 3 for 35 and 0 for 7.
    EXPECT_EQ(PointsAffiches(l[0].nbrPoint, true).toInt(), 2);
    EXPECT_EQ(PointsAffiches(l[2].nbrPoint, true).toInt(), 4);
    EXPECT_EQ(PointsAffiches(7, true).toInt(), 1);
    EXPECT_EQ(PointsAffiches(7, false).toInt(), 7);
    EXPECT_EQ(travail("SELECT COUNT(*) FROM Bague WHERE CageID = ? AND \"Delete\" = 0", {c3}).toInt(), 2);
    EXPECT_EQ(travail("SELECT COUNT(*) FROM Detail WHERE CodeEle <> 1").toInt(), 0);
    const std::optional<Entete> e = LitEntete(ModVOLYRA::DbTravail, 1);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->cdv.toString(), "EU");
    EXPECT_EQ(e->prd.value<dao::Currency>(), dao::Currency::fromInt(99));
}

TEST_F(Regles, NewLinesTakeTemporaryCagesAndADeletedLineTakesItsRings) {
    inscription(1);
    const int stockee = cage(1, 1, "110101");
    bague(stockee, "FR-9");
    charge(1);
    dao::Database& t = ModVOLYRA::DbTravail;
    const int32_t a = AjouteLigne(t, 1, 0);
    const int32_t b = AjouteLigne(t, 1, 121);
    EXPECT_EQ(LitLigne(t, 1, a)->cageID.toInt(), 1000001);
    EXPECT_EQ(LitLigne(t, 1, b)->cageID.toInt(), 1000002);
    EXPECT_EQ(LitLigne(t, 1, b)->ncage.toInt(), 121);
    // Two lines took 1000001 and 1000002, so the header has moved on to 1000003.
    EXPECT_EQ(LitEntete(t, 1)->lastCageID, 1000003);
    ValeursLigne v;
    v.codeAni = "110102";
    v.type = "3";
    v.prv = dao::Currency::fromInt(5);
    EXPECT_TRUE(EcritLigne(t, 1, a, v));
    EXPECT_EQ(LitLigne(t, 1, a)->type, "3");
    // The first line is the stored cage, the only one with a ring; the two new lines remain. Its
    // ring row must be gone, not just marked in "Delete".
    SupprimeLigne(t, 1, LitLignes(t, 1).front().detailId);
    EXPECT_EQ(LitLignes(t, 1).size(), 2u);
    EXPECT_EQ(travail("SELECT COUNT(*) FROM Bague").toInt(), 0);
    // An unknown DetailId is reported by false, and no line is created for it.
    EXPECT_FALSE(EcritLigne(t, 1, 999999, v));
}

TEST_F(Regles, TheFiveChecksOfALineInTheirOrder) {
    struct Cas {
        std::optional<long> choisie;
        const char* code;
        const char* taille;
        const char* type;
        const char* message;
    };
    const Cas cas[] = {
        {std::nullopt, "", "A - Petite", "Simple", "Choisissez une race"},
        {std::nullopt, "999", "", "", "Animal Inconnu"},
        {std::nullopt, "110101", "", "", "Taille Non Trouvée"},
        {std::nullopt, "110101", "Z - Rien", "", "Taille Non TrouvéeZ - Rien"},
        {std::nullopt, "110101", "B - Grande", "", "Taille en cours de suppresionB - Grande"},
        {std::nullopt, "110101", "A - Petite", "", "Type de Cage Obligatoire"},
        {110102, "999", "A - Petite", "Simple", ""}, // the list's choice goes before the code box
        {std::nullopt, "110101", "A - Petite", "Simple", ""},
    };
    // Several rows fail more than one check, and only the first failure is reported: 999 with no
    // size and no type says just that the animal is unknown. A size being removed, though offered
    // in the list, is refused here.
    for (const Cas& c : cas) {
        const Verification v = VerifieLigne(db, {c.choisie, c.code, c.taille, c.type});
        EXPECT_EQ(v.message, QString::fromUtf8(c.message)) << c.code << " " << c.taille;
        if (v.message.isEmpty()) {
            EXPECT_EQ(v.race.champion, 7);
        }
    }
}

TEST_F(Regles, SearchesBindTheTypedTextAndListsKeepTheirFlags) {
    eleveur(3, "D'ARTOIS Luc", false, true);
    eleveur(4, "DxARTOIS Marc", false);
    sql("UPDATE Eleveur SET Eleveur = 0 WHERE CodeEle = 4");
    eleveur(5, "50%_RIRE", false);
    // DxARTOIS is there to catch a quote turned into a one-character wildcard, which would find
    // both names.
    EXPECT_EQ(ChercheEleveurs(db, "D'A", false), QStringList({"D'ARTOIS Luc"}));
    EXPECT_EQ(ChercheEleveurs(db, "Dx", true), QStringList());
    EXPECT_EQ(ChercheEleveurs(db, "Dx", false), QStringList({"DxARTOIS Marc"}));
    EXPECT_EQ(ChercheEleveurs(db, "50%_", false), QStringList({"50%_RIRE"}));
    // As a wildcard, the underscore would match the 0 of 50%_RIRE; typed text has to be matched
    // literally.
    EXPECT_EQ(ChercheEleveurs(db, "5_", false), QStringList());
    EXPECT_EQ(ListeInscrits(db), QStringList({"D'ARTOIS Luc"}));
    // Breeders 1, 2, 3 and 5; number 4, whose Eleveur flag was cleared, is left out.
    EXPECT_EQ(ListeEleveurs(db).size(), 4);
    const std::vector<ItemRace> r = ChercheRaces(db, "co");
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].libelle, "Coq -/- Gaulois");
    EXPECT_EQ(r[0].code, 110101);
    EXPECT_EQ(ListeRaces(db).back().libelle, "Lapin");
    EXPECT_EQ(NomsCategorie(db, "110101"), "Volailles/Grandes races");
    bool trouvee = true;
    // The category is the first digit of the race code. When it is missing the error text comes
    // back as the name, so a caller needs the flag to tell the two apart.
    EXPECT_EQ(NomsCategorie(db, "910101", &trouvee), "Catégorie 9 non trouvé");
    EXPECT_FALSE(trouvee);
}

TEST_F(Regles, TheStartOfANameChoosesTheOneBreederItBegins) {
    eleveur(3, "MARTINEZ Luc", false);
    eleveur(4, "MARCEAU Léa", false);
    sql("UPDATE Eleveur SET Eleveur = 0 WHERE CodeEle = 4"); // a buyer only
    struct {
        const char* tape;
        int code; // 0: none chosen
        // Filled only when several breeders match. It stays empty when one is chosen, and also
        // when none is, as for an empty text or a name held only by a buyer.
        QStringList candidats;
    } cas[] = {
        {"Dup", 1, {}},
        {"martin paul", 2, {}},
        {"MARTIN", 0, {"MARTIN Paul", "MARTINEZ Luc"}},
        {"Mart", 0, {"MARTIN Paul", "MARTINEZ Luc"}},
        {"MARTINE", 3, {}},
        {"Marc", 0, {}},
        {"", 0, {}},
    };
    for (const auto& c : cas) {
        const ChoixEleveur choix = ChoisitEleveur(db, QString::fromUtf8(c.tape));
        EXPECT_EQ(choix.eleveur ? choix.eleveur->code : 0, c.code) << c.tape;
        EXPECT_EQ(choix.candidats, c.candidats) << c.tape;
    }
}

TEST_F(Regles, TextsOfRacesAndAmounts) {
    EXPECT_EQ(NomComplet(" Coq ", ""), " Coq ");
    EXPECT_EQ(NomComplet(" Coq ", " Nain "), "Coq -/- Nain");
    // Blanks count as a second name here, so the separator stays with nothing after it; only an
    // empty one leaves the first name untouched.
    EXPECT_EQ(NomComplet("Coq", "   "), "Coq -/- ");
    // A half goes up here, 2.125 to 2,13, unlike displayed points, which go to the even number.
    EXPECT_EQ(FormatMontant(dao::Currency::fromDouble(2.125)), "2,13");
    EXPECT_EQ(FormatMontant(dao::Currency::fromDouble(-3)), "-3,00");
    // The thousands separator may be either kind of no-break space, so both are removed before
    // comparing.
    EXPECT_EQ(FormatMontant(dao::Currency::fromDouble(1234.5)).remove(QChar(0x202F)).remove(QChar(0xA0)),
              "1234,50");
}

TEST_F(Regles, DefaultsOfNewLines) {
    Defauts d = LitDefauts();
    EXPECT_FALSE(d.gratuit);
    EXPECT_TRUE(d.jeune);
    EXPECT_FALSE(d.gpe);
    // Each flag is the reverse of its starting value, so a flag that was not stored would show up.
    EcritDefauts({true, false, true});
    d = LitDefauts();
    EXPECT_TRUE(d.gratuit);
    EXPECT_FALSE(d.jeune);
    EXPECT_TRUE(d.gpe);
    EXPECT_EQ(ligne(path, "DF", "JEUNE", "Txt").toString(), "Valeur par defaut (Inscription)");
}

TEST_F(Regles, AWorkDatabaseAboveFiveHundredKilobytesIsCompactedAtStartKeepingItsRegistration) {
    inscription(1);
    cage(1, 1, "110101");
    charge(1);
    const QString chemin = ModVOLYRA::CheminTravail();
    // A small file is only opened.
    ASSERT_TRUE(PrepareTravail());
    EXPECT_FALSE(log().join('\n').contains("Taille base de travail"));
    // Scratch rows written and removed leave the file large until it is compacted.
    ModVOLYRA::DbTravail.Execute("INSERT INTO EnvoiMail (Adresse, Fichier, Texte) VALUES ('a', 'b', ?)",
                                 {QString(700000, 'x')}, dao::dbFailOnError);
    ModVOLYRA::DbTravail.Execute("DELETE FROM EnvoiMail", {}, dao::dbFailOnError);
    // Deleting rows frees pages inside the file without shrinking it. If the file were not above
    // the limit here, the compaction would not be tested.
    ASSERT_GT(QFileInfo(chemin).size(), 500000);
    ASSERT_TRUE(PrepareTravail());
    EXPECT_TRUE(ModVOLYRA::TravailOuvert);
    EXPECT_LT(QFileInfo(chemin).size(), 500000);
    EXPECT_FALSE(QFileInfo::exists(MonDossierJob + "WorkInscription.BAK"));
    QStringList etapes;
    for (const QString& l : log())
        for (const char* debut :
             {"Taille base de travail superieur & 500Ko ", "CompactDatabase ", "Suppression ", "Renome "})
            if (l.contains(QString::fromLatin1(debut))) etapes << QString::fromLatin1(debut).trimmed();
    // The order matters: the old file may go only once its compacted copy exists, and the rename
    // needs the name to be free.
    EXPECT_EQ(etapes, QStringList({"Taille base de travail superieur & 500Ko", "CompactDatabase",
                                   "Suppression", "Renome"}));
    EXPECT_EQ(InscriptionEnCours(ModVOLYRA::DbTravail), 1);
    EXPECT_EQ(LitLignes(ModVOLYRA::DbTravail, 1).size(), 1u);
}

// Each action on the work tables is one commit: one that fails part way (here the rings refuse
// to go) leaves the registration as it was, header, lines and rings.
TEST_F(Regles, AnActionOnTheWorkTablesIsAllOrNothing) {
    inscription(1);
    // The trigger fires per deleted ring, so without this ring nothing would refuse and the
    // actions would succeed.
    bague(cage(1, 1, "110101"), "FR-1");
    cage(1, 2, "110102");
    const std::pair<const char*, std::function<void()>> actions[] = {
        {"vider", [] { VideTravail(ModVOLYRA::DbTravail); }},
        {"charger un autre", [this] { charge(2); }},
    };
    for (const auto& [nom, action] : actions) {
        SCOPED_TRACE(nom);
        // Loaded before the trigger exists, since a load clears the rings too and would itself be
        // refused.
        charge(1);
        // ABORT undoes only the statement that failed. Whatever the action deleted before it comes
        // back only if the action rolls back its own transaction.
        ASSERT_EQ(sqlite3_exec(
                      ModVOLYRA::DbTravail.handle(),
                      "CREATE TRIGGER Refus BEFORE DELETE ON Bague BEGIN SELECT RAISE(ABORT, 'refus'); END",
                      nullptr, nullptr, nullptr),
                  SQLITE_OK);
        EXPECT_ANY_THROW(action());
        // Dropped on every pass, or the next load would be refused.
        sqlite3_exec(ModVOLYRA::DbTravail.handle(), "DROP TRIGGER Refus", nullptr, nullptr, nullptr);
        EXPECT_EQ(InscriptionEnCours(ModVOLYRA::DbTravail), 1);
        EXPECT_EQ(LitLignes(ModVOLYRA::DbTravail, 1).size(), 2u);
        EXPECT_EQ(travail("SELECT COUNT(*) FROM Bague").toInt(), 1);
    }
}

} // namespace
