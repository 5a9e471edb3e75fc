// The judges' rules on a fresh show: the judges file, the runs, the moves and their counters, the
// control view and the list by judge.
#include "app/judges/juges.h"
#include "app/judges/plages.h"
#include "app/judges/tests/fixture.h"
#include "core/app/ecritsici.h"

#include <functional>

using namespace VolyraJudges;

namespace {

// Renders runs as "first-last race", so one comparison checks bounds, names and order together.
QStringList textes(const std::vector<Plage>& v) {
    QStringList out;
    for (const Plage& p : v) out << p.Texte();
    return out;
}

// Gives the tests two races in category 1 and one in category 2: the first digit of a race code is
// its category, the number passed to ChargePlages and DonnePlages.
class Regles : public JugesTest {
protected:
    void SetUp() override {
        // The base SetUp has to come first: it opens the show that race() then writes to.
        JugesTest::SetUp();
        race("110101", "Race A");
        race("110102", "Race B");
        race("210101", "Lapin");
    }
};

// ---- judges file

TEST(Compteurs, AreFiveCharactersLeftJustifiedAndReadBack) {
    // Nbr is one text of ten counters, five characters per category, so the counter of category i
    // starts at character 5 * i.
    QString n = CompteursVides();
    ASSERT_EQ(n.size(), 50);
    // Counter 2 lies at characters 10 to 14: 8 is written there as one digit and four spaces,
    // while the ten characters before it and the 35 after it stay "0".
    n = AvecCompteur(n, 2, 8);
    EXPECT_EQ(n.mid(10, 5), "8    ");
    EXPECT_EQ(n.left(10), "0000000000");
    EXPECT_EQ(n.mid(15), QString(35, QLatin1Char('0')));
    EXPECT_EQ(Compteur(n, 2), 8);
    // A counter put back to zero is written "0" and four spaces, not "00000"; both forms read as
    // 0.
    EXPECT_EQ(Compteur(AvecCompteur(n, 2, 0), 2), 0);
    EXPECT_EQ(AvecCompteur(n, 2, 0).mid(10, 5), "0    ");
    // The last counter starts at character 45, and a five-digit number fills its field with no
    // space left.
    EXPECT_EQ(AvecCompteur(n, 9, 12345).right(5), "12345");
    // A short field is padded first; the other counters keep their characters.
    EXPECT_EQ(AvecCompteur("00003", 1, 4), "000034    " + QString(40, QLatin1Char(' ')));
    // Here the text is 25 characters long and counter 4 is its last field, characters 20 to 24;
    // leading zeros do not matter, "00003" reads as 3.
    EXPECT_EQ(Compteur(QString(20, QLatin1Char('0')) + "00003", 4), 3);
}

TEST(Specialites, OnlyACapitalOCounts) {
    EXPECT_TRUE(ASpecialite("NNONNNNNNN", 2));
    EXPECT_FALSE(ASpecialite("NNoNNNNNNN", 2));
    EXPECT_FALSE(ASpecialite("OO", 5)); // missing characters read "N"
    // b starts all false, so the two entries set give "OO" and the other eight give "N".
    std::array<bool, 10> b{};
    b[0] = b[1] = true;
    EXPECT_EQ(Specialites(b), "OONNNNNNNN");
}

TEST_F(Regles, ACreatedJudgeHasEmptyCountersAndEditingKeepsThem) {
    FicheJuge f;
    // No judge is stored yet, so DernierCode gives 0 and the new judge takes code 1, the code read
    // back below.
    f.CodeJuge = DernierCode(db) + 1;
    f.Nom = "DURAND";
    f.Spe[0] = f.Spe[1] = true;
    EXPECT_EQ(EnregistreJuge(db, f, true), "");
    EXPECT_EQ(nbr(1), QString(50, QLatin1Char('0')));
    EXPECT_EQ(valeur("SELECT Spe FROM Juge WHERE CodeJuge = 1").toString(), "OONNNNNNNN");
    // The counter is changed in the table while f, which carries no counters, is still in hand:
    // the edit that follows must leave Nbr as it finds it, or the 4 would be lost.
    sql("UPDATE Juge SET Nbr = ? WHERE CodeJuge = 1", {AvecCompteur(CompteursVides(), 3, 4)});
    f.Ville = "Lyon";
    f.Spe[1] = false;
    EXPECT_EQ(EnregistreJuge(db, f, false), "");
    EXPECT_EQ(Compteur(nbr(1), 3), 4);
    const auto relu = LitJuge(db, 1);
    ASSERT_TRUE(relu);
    EXPECT_EQ(relu->Ville, "Lyon");
    EXPECT_TRUE(relu->Spe[0]);
    EXPECT_FALSE(relu->Spe[1]);
}

// Another station (a child process) saves the judge between this station's load of his record and
// its save: its record window with one field changed, the switch of every judge's "Actif", or the
// assignment recounting his counters. This save writes only what its user changed; a field both
// changed keeps the other station's value and is told.
TEST_F(Regles, AnotherStationsSaveOfTheSameJudgeBetweenLoadAndSaveStays) {
    // Builds a complete load, change and save for the other station. It passes its own loaded copy
    // f as the base, and avis must stay empty since nobody writes between its two steps. The town
    // is captured by value because the inner function runs after autreFiche has returned.
    const auto autreFiche = [](const QString& ville) {
        return [ville](dao::Database& d) {
            const FicheJuge f = *LitJuge(d, 1);
            FicheJuge g = f;
            g.Ville = ville;
            QString avis;
            ASSERT_EQ(EnregistreJuge(d, g, false, &f, &avis), "");
            EXPECT_EQ(avis, "");
        };
    };
    // For each case, autre is what the other station does, ici is what this user changes in his
    // copy, and the remaining members are what the table and the notice must hold afterwards.
    const struct Cas {
        const char* nom;
        std::function<void(dao::Database&)> autre;
        std::function<void(FicheJuge&)> ici;
        QString ville, mail;
        bool actif;
        int compteur; // speciality 3's
        QString avis;
    } cas[] = {
        {"town there, mail here", autreFiche("Lyon"), [](FicheJuge& f) { f.Mail = "durand@exemple.fr"; },
         "Lyon", "durand@exemple.fr", true, 0, ""},
        {"town on both sides", autreFiche("Lyon"), [](FicheJuge& f) { f.Ville = "Dijon"; }, "Lyon", "", true,
         0,
         "Modifié sur un autre poste depuis son chargement :\r\nDURAND, Ville : Lyon gardé, Dijon saisi ici "
         "non enregistré"},
        {"every judge made inactive", [](dao::Database& d) { ChangeActif(d, false, {}); },
         [](FicheJuge& f) { f.Ville = "Dijon"; }, "Dijon", "", false, 0, ""},
        {"counter recounted",
         [](dao::Database& d) {
             d.Execute("UPDATE Juge SET Nbr = ? WHERE CodeJuge = 1", {AvecCompteur(CompteursVides(), 3, 4)},
                       dao::dbFailOnError);
         },
         [](FicheJuge& f) { f.Spe[1] = false; }, "", "", true, 4, ""},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        // Every case starts again from one untouched judge: ten "O", active, counters at zero, no
        // town and no mail.
        sql("DELETE FROM Juge");
        juge(1, "DURAND");
        // chargee stays as it was loaded and serves as the base of the comparison; the edits go to
        // the copy f. With a single record, the save could not tell a field changed here from one
        // changed at the other station.
        const FicheJuge chargee = *LitJuge(db, 1);
        FicheJuge f = chargee;
        autrePoste([&] { c.autre(ModVOLYRA::Db); });
        c.ici(f);
        QString avis;
        // A field changed on both sides is not a refusal: the save still returns an empty text,
        // and the value that was not stored is told through avis.
        ASSERT_EQ(EnregistreJuge(db, f, false, &chargee, &avis), "");
        EXPECT_EQ(avis, c.avis);
        const FicheJuge relu = *LitJuge(db, 1);
        EXPECT_EQ(relu.Ville, c.ville);
        EXPECT_EQ(relu.Mail, c.mail);
        EXPECT_EQ(relu.Actif, c.actif);
        // In the counter case this is the user's own change, speciality 1 switched off, which must
        // be stored next to the counter of 4 written elsewhere.
        EXPECT_EQ(relu.Spe[1], f.Spe[1]);
        EXPECT_EQ(Compteur(nbr(1), 3), c.compteur);
    }
}

// The assignment shows a category's free runs; another station (a child process) gives some of
// their cages to another judge and takes one back before this one gives the runs: only the cages
// still free go to this judge, the other's stay his, and both counters count what each holds.
TEST_F(Regles, RunsGivenAfterAnotherStationGaveSomeOfTheirCagesLeaveThoseWithIt) {
    juge(1, "A");
    juge(2, "B");
    // Cages 30 to 38 are free and 39 is with judge 2, so the load below gives the single run
    // 30-38.
    for (int n = 30; n <= 39; ++n) cage(n, "210101", n == 39 ? 2 : 0);
    const std::vector<Plage> libres = ChargePlages(db, 2, 0);
    ASSERT_EQ(libres.size(), 1u);
    // Leaves judge 2 with 31 and 32, and 39 free again, while libres still says 30-38.
    autrePoste([&] {
        DonneCages(ModVOLYRA::Db, 2, 2, {31, 32});
        ReprendPlages(ModVOLYRA::Db, 2, 2, {{39, 39, "210101", "Lapin"}});
    });
    const Mouvement m = DonnePlages(db, 2, 1, libres);
    // Nine cages in the run loaded, less the two given away meanwhile, leaves seven.
    EXPECT_EQ(m.Cages, 7);
    EXPECT_EQ(m.Compteur, 7);
    EXPECT_EQ(compte("InsDet", "CodeJuge = 2"), 2);
    EXPECT_EQ(compte("InsDet", "NCage IN (31, 32) AND CodeJuge = 2"), 2);
    // 39 is free by now but lies outside the run that was loaded, so it must not be given along
    // with it.
    EXPECT_EQ(compte("InsDet", "NCage = 39 AND CodeJuge = 0"), 1);
    EXPECT_EQ(Compteur(nbr(2), 2), 2);
}

// A move that finds cages of its runs with another judge than it takes them from: another
// station is named when one wrote that judge since the runs were read, even over a judge this
// program wrote there before; this program's own moves are not another station.
TEST_F(Regles, CagesLeftByAMoveNameAnotherStationOnlyForItsJudges) {
    juge(1, "A");
    juge(2, "B");
    // tous is the whole run of three cages, milieu the single cage 31 that changes hands between
    // the two moves.
    const Plage tous{30, 32, "210101", "Lapin"}, milieu{31, 31, "210101", "Lapin"};
    const struct {
        const char* cas;
        std::function<void()> entreTemps;
        QString ou;
    } cas[] = {
        {"taken back here", [&] { ReprendPlages(db, 2, 1, {milieu}); }, ""},
        {"taken back at another station",
         [&] { autrePoste([&] { ReprendPlages(ModVOLYRA::Db, 2, 1, {milieu}); }); }, " à un autre poste"},
        {"taken back here, then given to B at another station",
         [&] {
             ReprendPlages(db, 2, 1, {milieu});
             autrePoste([&] { DonneCages(ModVOLYRA::Db, 2, 2, {31}); });
         },
         " à un autre poste"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.cas);
        // The cages are rebuilt for each case, but the two judges and what earlier cases wrote to
        // them stay.
        sql("DELETE FROM InsDet");
        for (int n = 30; n <= 32; ++n) cage(n, "210101");
        // The moment is taken before the runs are read, so a write made after that reading cannot
        // be older than it.
        const quint64 lu = ModVOLYRA::MomentIci();
        ASSERT_EQ(textes(ChargePlages(db, 2, 0)), QStringList{tous.Texte()});
        ASSERT_EQ(DonnePlages(db, 2, 1, {tous}).Cages, 3); // this program's move: its list holds it
        c.entreTemps();
        // Judge 1 no longer holds 31: 30 and 32 are taken back, which makes two cages, and 31
        // comes back as the one entry of Laissees. OuChangees then decides from that entry and the
        // moment lu whether another station is named.
        const Mouvement m = ReprendPlages(db, 2, 1, {tous});
        EXPECT_EQ(m.Cages, 2);
        ASSERT_EQ(m.Laissees.size(), 1u);
        EXPECT_EQ(OuChangees(db, m, lu), c.ou);
    }
}

TEST_F(Regles, CodesProposedFollowTheHighestAndRefusalsSayWhy) {
    EXPECT_EQ(DernierCode(db), 0);
    juge(1, "A");
    juge(2, "B");
    juge(7, "C");
    // The highest code counts, not the number of judges: with 1, 2 and 7 stored the answer is 7.
    EXPECT_EQ(DernierCode(db), 7);
    FicheJuge f;
    // Each step mends the fault just refused and brings in the next one, so one message is tested
    // at a time: code 7 is taken, "b" equals the stored "B", then the name is empty, then the mail
    // is wrong.
    f.CodeJuge = 7;
    f.Nom = "D";
    EXPECT_EQ(EnregistreJuge(db, f, true), "Ce Code Existe Déja");
    f.CodeJuge = 8;
    f.Nom = "b"; // names compare without regard to case
    EXPECT_EQ(EnregistreJuge(db, f, true), "Ce Nom Existe Déja");
    f.Nom = "";
    EXPECT_EQ(EnregistreJuge(db, f, true), "Nom Obligatoire");
    f.Nom = "D";
    f.Mail = "xy";
    EXPECT_EQ(EnregistreJuge(db, f, true), "Adresse mail invalide");
    // A one-character mail passes where "xy" was refused: the last creation below, with code 8, is
    // accepted with it.
    f.Mail = "x";
    f.CodeJuge = 40000;
    EXPECT_EQ(EnregistreJuge(db, f, true), "Code juge invalide");
    f.CodeJuge = 8;
    EXPECT_EQ(EnregistreJuge(db, f, true), "");
    // Three judges from the start and one created: the refused attempts stored nothing.
    EXPECT_EQ(compte("Juge"), 4);
    // An edit needs an existing record; code 99 has none and no judge is created for it.
    f.CodeJuge = 99;
    EXPECT_EQ(EnregistreJuge(db, f, false), "Erreur Indeterminé");
}

TEST_F(Regles, AJudgeWithCagesIsNotDeletedAndTheCountIsNamed) {
    juge(1, "A");
    // The two cages are of different categories, so the count in the message covers all of them.
    cage(10, "110101", 1);
    cage(11, "210101", 1);
    EXPECT_EQ(SupprimeJuge(db, 1), "Ce juge a 2 cage(s) affectée(s) : reprenez-les avant de le supprimer");
    EXPECT_EQ(compte("Juge"), 1);
    sql("UPDATE InsDet SET CodeJuge = 0");
    EXPECT_EQ(SupprimeJuge(db, 1), "");
    EXPECT_EQ(SupprimeJuge(db, 1), "Juge introuvable");
}

TEST_F(Regles, ChangeActifWritesOnlyTheJudgesThatDiffer) {
    juge(1, "A", "N", true);
    juge(2, "B", "N", false);
    std::vector<int> avance;
    ChangeActif(db, false, [&](int f, int n) { avance.push_back(100 * f / n); });
    EXPECT_EQ(compte("Juge", "Actif <> 0"), 0);
    // Judge 2 is inactive already, yet the progress goes 1 of 2, then 2 of 2: it follows the
    // judges gone through, not the records changed.
    EXPECT_EQ(avance, (std::vector<int>{50, 100}));
    ChangeActif(db, true);
    EXPECT_EQ(compte("Juge", "Actif <> 0"), 2);
}

TEST_F(Regles, PhonesAreStoredAsDigitsWithTheMaskAndCutWithout) {
    // With the mask the spaces go and the number is kept without its leading zero; an empty field
    // gives "0". Without the mask the text is stored as typed, cut at the length given, and may be
    // empty.
    EXPECT_EQ(TelephoneStocke("01 23 45 67 89", true, 10), "123456789");
    EXPECT_EQ(TelephoneStocke("", true, 10), "0");
    EXPECT_EQ(TelephoneStocke("0123456789012", false, 10), "0123456789");
    EXPECT_EQ(TelephoneStocke("", false, 4), "");
}

TEST_F(Regles, SpecialityCaptionsNameTheCategoryOrTheDigit) {
    testkit::AjouteCategorie(db, {.code = "3", .nom = "Lapins"});
    EXPECT_EQ(LegendeSpecialite(db, 3), "3 Lapins");
    // No category has code 7 here, so the caption falls back on the digit.
    EXPECT_EQ(LegendeSpecialite(db, 7), "Spécialité 7");
}

// ---- runs

TEST_F(Regles, RunsEndAtAChangeOfRaceOrAGap) {
    for (int n : {10, 11, 12}) cage(n, "110101");
    // Cages are added out of number order, 16 before 15, so the order of the runs comes from
    // ChargePlages.
    cage(13, "110102");
    cage(14, "110101", 0, true);
    cage(16, "110101");
    cage(15, "110101", 3); // held by a judge: a gap for the runs without judge
    cage(17, "210101");    // another category
    const auto runs = ChargePlages(db, 1, 0);
    // 12 to 13 changes race; 14 and 16 are the same race but 15, held by judge 3, parts them. The
    // young cage 14 still reads as plain "Race A".
    EXPECT_EQ(textes(runs), (QStringList{"10-12 Race A", "13-13 Race B", "14-14 Race A", "16-16 Race A"}));
    int total = 0;
    for (const Plage& p : runs) total += p.Cages();
    // Both bounds belong to a run: 10-12 counts 3 cages and the three others 1 each, 6 in all.
    EXPECT_EQ(total, 6);
    EXPECT_EQ(textes(ChargePlages(db, 1, 3)), QStringList{"15-15 Race A"});
}

TEST(Decoupe, ReadsBothBoundsAndZeroForAMissingOne) {
    struct Cas {
        const char* texte;
        qint32 debut, fin;
    } cas[] = {{"10-12 Race A", 10, 12},
               {"17-17 X", 17, 17},
               {"Race", 0, 0},
               {"70000-70004 R", 70000, 70004},
               {"5-", 5, 0}};
    // The bounds are read from the front of the caption: no number at all gives 0 and 0, "5-"
    // gives 5 and 0, and numbers above 65535 come through whole.
    for (const Cas& c : cas) {
        const Plage p = DecoupePlage(QString::fromUtf8(c.texte));
        EXPECT_EQ(p.Debut, c.debut) << c.texte;
        EXPECT_EQ(p.Fin, c.fin) << c.texte;
    }
}

TEST_F(Regles, CagesOfARunTakenApartAndRegrouped) {
    testkit::AjouteTypeCage(db, {.code = "1", .nom = "Simple"});
    cage(20, "110101", 0, true);
    cage(21, "110101");
    testkit::AjouteCage(db, {.race = "110101", .type = "9", .ncage = 22});
    QStringList t;
    for (const CageSeule& c : CagesDePlage(db, {20, 22, "110101", "Race A"})) t << c.Texte;
    EXPECT_EQ(t, (QStringList{"20 - Jeune Simple", "21 - Adulte Simple", "22 - Adulte ??????"}));
    // A new run starts wherever the next number is not the previous one plus 1: 20, 22, 24, 25
    // gives two single cages and 24-25.
    EXPECT_EQ(textes(Regroupe({20, 22, 24, 25}, "110101", "Race A")),
              (QStringList{"20-20 Race A", "22-22 Race A", "24-25 Race A"}));
    EXPECT_EQ(NomRace(db, "110101"), "Race A");
    // An unknown race gives a null text, not merely an empty one.
    EXPECT_TRUE(NomRace(db, "999999").isNull());
}

TEST_F(Regles, GivingRunsTouchesOnlyUnassignedCagesOfTheCategoryAndRecountsTheCounter) {
    juge(1, "A");
    juge(2, "B");
    for (int n = 30; n <= 34; ++n) cage(n, "210101");
    for (int n = 40; n <= 42; ++n) cage(n, "210101");
    cage(43, "210101", 2); // another station gave it meanwhile
    cage(41, "110101");    // another category, same number
    // The second run says 40-43 as if 43 were still free: 5 cages from the first and 3 from the
    // second make 8, and 43 stays with judge 2.
    const Mouvement m = DonnePlages(db, 2, 1, {{30, 34, "210101", "Lapin"}, {40, 43, "210101", "Lapin"}});
    EXPECT_EQ(m.Cages, 8);
    EXPECT_EQ(m.Compteur, 8);
    EXPECT_EQ(nbr(1).mid(10, 5), "8    ");
    // The nine other counters keep their characters: only the field of category 2 is rewritten.
    EXPECT_EQ(nbr(1).left(10) + nbr(1).mid(15), QString(45, QLatin1Char('0')));
    EXPECT_EQ(compte("InsDet", "NCage = 43 AND CodeJuge = 2"), 1);
    EXPECT_EQ(compte("InsDet", "NCage = 41 AND CodeAni = '110101' AND CodeJuge = 0"), 1);
    // Taking back the three: only his, and the counter says 5.
    EXPECT_EQ(ReprendPlages(db, 2, 1, {{40, 43, "210101", "Lapin"}}).Compteur, 5);
    // Taking back 40-43 frees 40, 41 and 42, so 8 becomes 5.
    EXPECT_EQ(nbr(1).mid(10, 5), "5    ");
    EXPECT_EQ(compte("InsDet", "NCage = 43 AND CodeJuge = 2"), 1);
    EXPECT_EQ(compte("InsDet", "CodeJuge = 1"), 5);
}

TEST_F(Regles, SingleCagesGiveTheFirstRowOfTheNumberAndCageNumbersAre32Bit) {
    juge(1, "A");
    // Two rows carry number 5. DonneCages gives one row per number, the one added first, and the
    // second stays without a judge.
    const qlonglong premier = cage(5, "110101");
    cage(5, "110101");
    cage(70000, "110101");
    const Mouvement m = DonneCages(db, 1, 1, {5, 70000});
    EXPECT_EQ(m.Cages, 2);
    EXPECT_EQ(valeur("SELECT CodeJuge FROM InsDet WHERE CageID = ?", {premier}).toInt(), 1);
    EXPECT_EQ(compte("InsDet", "NCage = 5 AND CodeJuge = 0"), 1);
    EXPECT_EQ(Compteur(nbr(1), 1), 2);
    EXPECT_EQ(textes(ChargePlages(db, 1, 1)), (QStringList{"5-5 Race A", "70000-70000 Race A"}));
}

// ---- control view and list by judge

TEST_F(Regles, ControlRowsShowCountersBlanksAndDashes) {
    juge(2, "Zoe", "NONONNNNNN");
    juge(1, "Albert", "NNNNNNNNNN", true, AvecCompteur(AvecCompteur(CompteursVides(), 2, 8), 7, 5));
    // Left out of the view because he is inactive, though his counter 1 holds 3.
    juge(3, "Inactif", "OOOOOOOOOO", false, AvecCompteur(CompteursVides(), 1, 3));
    const auto v = Controle(db);
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[0].Nom, "Albert");
    // The total adds the counters, 8 and 5. Albert has no speciality at all, and still a counter
    // above zero shows its number.
    EXPECT_EQ(v[0].Total, 13);
    EXPECT_EQ(v[0].Cellules[2], "8");
    EXPECT_EQ(v[0].Cellules[7], "5");
    EXPECT_EQ(v[0].Cellules[0], "----");
    EXPECT_EQ(v[1].Total, 0);
    // Zoe's counters are all zero: a speciality she has, 1 or 3, shows blank, and one she lacks
    // shows dashes.
    EXPECT_EQ(v[1].Cellules,
              (QStringList{"----", "", "----", "", "----", "----", "----", "----", "----", "----"}));
}

TEST_F(Regles, ListByJudgeGroupsOnRaceAndJudge) {
    juge(1, "J");
    juge(2, "K");
    for (int n : {10, 11, 12, 15}) cage(n, "110101", 1);
    cage(13, "110102", 2);
    // Cage 14 has no judge: it is absent from the list and, with 13, parts 10-12 from 15.
    cage(14, "110101");
    const auto v = ListeParJuge(db);
    ASSERT_EQ(v.size(), 3u);
    EXPECT_EQ(v[0].Juge + " " + v[0].Cages + " " + v[0].CodeAni, "J 10-12 110101");
    EXPECT_EQ(v[1].Juge + " " + v[1].Cages + " " + v[1].NomRace, "K 13-13 Race B");
    EXPECT_EQ(v[2].Cages, "15-15");
    // After both updates cages 10 to 15 share one judge and one race, so the three lines become
    // one.
    sql("UPDATE InsDet SET CodeJuge = 1 WHERE NCage IN (13, 14)");
    sql("UPDATE InsDet SET CodeAni = '110101' WHERE NCage = 13");
    ASSERT_EQ(ListeParJuge(db).size(), 1u);
    EXPECT_EQ(ListeParJuge(db)[0].Cages, "10-15");
}

TEST_F(Regles, OnlyActiveQualifiedJudgesAreOffered) {
    EXPECT_TRUE(JugesDeCategorie(db, 1).AucunActif);
    // Only the character at index 1 matters for category 1: Alain has a small "o" there, Claude is
    // inactive, and Arthur qualifies although his text has just two characters.
    juge(1, "Bruno", "NONNNNNNNN");
    juge(2, "Alain", "NoNNNNNNNN");
    juge(3, "Claude", "NONNNNNNNN", false);
    juge(4, "Arthur", "OO");
    const auto j = JugesDeCategorie(db, 1);
    EXPECT_FALSE(j.AucunActif);
    ASSERT_EQ(j.Juges.size(), 2u);
    // The order is by name, not by code: Arthur is 4 and Bruno is 1.
    EXPECT_EQ(j.Juges[0].Nom, "Arthur");
    EXPECT_EQ(j.Juges[1].Nom, "Bruno");
}

} // namespace

#include <algorithm>

namespace {

// Two stations give the same cages to two judges at once, each from the runs it loaded: every
// cage ends with one judge and each counter equals the cages that judge holds.
TEST_F(Regles, TwoStationsGivingRunsAtOnceLeaveNoCounterWrong) {
    juge(1, "A");
    juge(2, "B");
    // Every seventh cage is of the other race, which cuts the 300 cages into 85 short runs: 1-6,
    // 7-7, 8-13 and so on.
    for (int n = 1; n <= 300; ++n) cage(n, n % 7 == 0 ? "110102" : "110101");
    const auto runs = ChargePlages(db, 1, 0);
    deuxPostes([&](int juge) {
        std::vector<Plage> ordre = runs;
        // The second station goes from the last run to the first, so the two work from opposite
        // ends and cross on the way.
        if (juge == 2) std::reverse(ordre.begin(), ordre.end());
        for (const Plage& p : ordre) {
            DonnePlages(ModVOLYRA::Db, 1, juge, {p});
            // Runs starting at a multiple of 3, such as 15-20, are taken back at once, so the
            // counters go down as well as up while the other station writes.
            if (p.Debut % 3 == 0) ReprendPlages(ModVOLYRA::Db, 1, juge, {p});
        }
    });
    const int j1 = compte("InsDet", "CodeJuge = 1"), j2 = compte("InsDet", "CodeJuge = 2");
    // Without this, the counter checks would also hold if no cage had been given at all.
    EXPECT_GT(j1 + j2, 0);
    EXPECT_EQ(j1 + j2 + compte("InsDet", "CodeJuge = 0"), 300);
    EXPECT_EQ(Compteur(nbr(1), 1), j1);
    EXPECT_EQ(Compteur(nbr(2), 1), j2);
}

} // namespace
