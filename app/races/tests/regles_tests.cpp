// The rules of races, cages and rings on a fresh show database, without a window.
#include "app/races/animaux.h"
#include "app/races/bagues.h"
#include "app/races/cages.h"
#include "app/races/recherche.h"
#include "app/races/tests/fixture.h"
#include "core/app/monnaie.h"
#include "core/app/travail.h"

#include <QDateTime>

using namespace VolyraRaces;

namespace {

class Races : public RacesTest {
protected:
    // Category codes are the first digits of race codes: 110101 falls under 1 and 11, 120201 under
    // 1 and 12. 310001 has category 3 but no category 31, which gives a group without a name. Two
    // races have order number 0 and two have 5; 110101 and 310001 carry the draw flag.
    void SetUp() override {
        RacesTest::SetUp();
        categorie("1", "Volailles");
        categorie("11", "Grandes races");
        categorie("12", "Naines");
        categorie("3", "Lapins");
        race("110101", "Coq Gaulois", "Doré", true);
        race("110102", "cygne", "", false);
        race("120201", "Coq Nain", "Argenté", false, 5);
        race("310001", "Lapin d'Alaska", "", true, 5);
    }
    // Keeps the order in which ListeRaces returns the races, so a comparison checks the order as
    // well as the content.
    QStringList codes(const Selection& sel) {
        QStringList out;
        for (const Race& r : ListeRaces(db, sel)) out << r.CodeAni;
        return out;
    }
    // The pointer leads into the vector passed in and is null when no node has the key, so it is
    // good only as long as that vector is alive and unchanged.
    const Noeud* noeud(const std::vector<Noeud>& a, const QString& cle) {
        for (const Noeud& n : a)
            if (n.cle == cle) return &n;
        return nullptr;
    }
};

TEST_F(Races, TheTreeHasItsFiveLevelsByCodeWithCategoryNamesAndDrawColours) {
    Selection sel;
    int nombre = 0;
    const std::vector<Noeud> a = ArbreRaces(db, sel, nombre);
    EXPECT_EQ(nombre, 4);
    struct Attendu {
        const char *cle, *parent, *texte;
    };
    // A key is built from the path to the node. For 110101 with order 0 it gives N0 for the order,
    // P01 for the order and first digit, P0111 for the order, first digit and first two digits,
    // then K110101 for the race. The order inside the P keys keeps category 1 under order 0 (P01)
    // apart from category 1 under order 5 (P51).
    const Attendu attendus[] = {
        {"R", "", "Animaux"},
        {"N0", "R", "Ordre : 0"},
        {"P01", "N0", "1 - Volailles"},
        {"P0111", "P01", "11 - Grandes races"},
        {"K110101", "P0111", "110101 - Coq Gaulois - Doré"},
        {"K110102", "P0111", "110102 - cygne"},
        {"N5", "R", "Ordre : 5"},
        {"P51", "N5", "1 - Volailles"},
        {"P5112", "P51", "12 - Naines"},
        {"P53", "N5", "3 - Lapins"},
        {"P5331", "P53", "31"}, // no race group 31
        {"K310001", "P5331", "310001 - Lapin d'Alaska"},
    };
    for (const Attendu& e : attendus) {
        const Noeud* n = noeud(a, e.cle);
        // Has to be an ASSERT: the next lines read through the pointer.
        ASSERT_NE(n, nullptr) << e.cle;
        EXPECT_EQ(n->parent, e.parent) << e.cle;
        EXPECT_EQ(n->texte, QString::fromUtf8(e.texte)) << e.cle;
    }
    // The table above names twelve nodes; the thirteenth is K120201, under P5112. An exact count
    // also shows that no group was created twice.
    EXPECT_EQ(a.size(), 13u);
    EXPECT_TRUE(noeud(a, "N0")->deplie);
    EXPECT_FALSE(noeud(a, "P01")->deplie);
    EXPECT_EQ(noeud(a, "K110101")->couleur, CouleurTri);
    EXPECT_EQ(noeud(a, "K110102")->couleur, CouleurSansTri);
}

TEST_F(Races, ByNameThePrefixesAreLettersSharedAcrossLetterCaseAndSizesNameTheirGroup) {
    race("110103", "Canard", "", false, 0, "Z"); // a size without its TC row
    Selection sel;
    sel.tri = Selection::ParNom;
    sel.groupe = Selection::ParTaille;
    int nombre = 0;
    const std::vector<Noeud> a = ArbreRaces(db, sel, nombre);
    EXPECT_EQ(noeud(a, "NA")->texte, "Taille : A Petite");
    EXPECT_EQ(noeud(a, "NZ")->texte, QString::fromUtf8("Taille : Z ERREUR Taille non trouvé"));
    EXPECT_EQ(noeud(a, "PAC")->texte, "C"); // letters only, no category name
    // "Coq", "cygne": one first prefix "C"; "Co" and "cy" two second ones.
    EXPECT_EQ(noeud(a, "K110102")->parent, "PACcy");
    // The second prefix keeps the letters as written while the first is shared: P, size A, "C" and
    // "cy" give PACcy for cygne, and "Co" gives PACCo for Coq Nain.
    EXPECT_EQ(noeud(a, "PACcy")->parent, "PAC");
    EXPECT_EQ(noeud(a, "K120201")->parent, "PACCo");
    // The callback stops the build after the race it was given.
    const std::vector<Noeud> arrete = ArbreRaces(db, sel, nombre, [](int lues, int) { return lues < 2; });
    // The callback answers true at one race and false at two, so the second race is still counted
    // and placed before the build ends.
    EXPECT_EQ(nombre, 2);
    EXPECT_EQ(
        std::count_if(arrete.begin(), arrete.end(), [](const Noeud& n) { return n.cle.startsWith('K'); }), 2);
}

TEST_F(Races, FiltersAndTheDrawOptionSelect) {
    struct Cas {
        Selection::Aleatoire ale;
        QString f1, f2, f3;
        QStringList attendus;
    };
    // Filters narrow one another from left to right: "coq" leaves 110101 and 120201, and "doré"
    // after it leaves 110101, whose second name is Doré. Letter case does not count.
    const Cas cas[] = {
        {Selection::AleTous, "", "", "", {"110101", "110102", "120201", "310001"}},
        {Selection::AleTous, "coq", "", "", {"110101", "120201"}},
        {Selection::AleTous,
         "",
         "coq",
         "",
         {"110101", "110102", "120201", "310001"}},                    // second alone: ignored
        {Selection::AleTous, "coq", "", "nain", {"110101", "120201"}}, // third without second
        {Selection::AleTous, "coq", "nain", "argent", {"120201"}},     // three, any name field
        {Selection::AleTous, "coq", "doré", "", {"110101"}},
        {Selection::AleTous, "d'a", "", "", {"310001"}},  // an apostrophe matches itself
        {Selection::AleTous, "l*ka", "", "", {"310001"}}, // the pattern character keeps its meaning
        {Selection::AleTous, "50%", "", "", {}},
        {Selection::AleOui, "", "", "", {"110101", "310001"}},
        {Selection::AleNon, "coq", "", "", {"120201"}},
    };
    for (const Cas& c : cas) {
        Selection sel;
        sel.aleatoire = c.ale;
        sel.filtres = {c.f1, c.f2, c.f3};
        EXPECT_EQ(codes(sel), c.attendus)
            << c.f1.toStdString() << "/" << c.f2.toStdString() << "/" << c.f3.toStdString();
    }
    Selection sel;
    // Without any restriction the text is empty, not a clause that is always true. When there is
    // one, it brings its own WHERE and the blanks around it.
    EXPECT_EQ(RequeteAnimaux(sel, true).sql, "");
    sel.aleatoire = Selection::AleNon;
    EXPECT_EQ(RequeteAnimaux(sel, true).sql, " WHERE Tri = 0 ");
}

TEST_F(Races, ARaceSaveChecksInOrderAndRefusesWithNothingWritten) {
    taille("S", "Supprimée", true);
    // A creation that passes as it stands. Each case alters a copy, and the unaltered record is
    // saved at the end, which shows that the refusals came from the alterations.
    Fiche base{"110199", {"Poule Soie", "", "", ""}, "A - Petite", "0", false, ""};
    struct Cas {
        std::function<void(Fiche&)> change;
        bool creation;
        const char* message;
    };
    // The first case breaks several rules at once, with five digits, no name, no size and no order
    // number, yet gets the message about the code: that check comes first. A size flagged as being
    // deleted has its own message, different from that of a size left empty.
    const Cas cas[] = {
        {[](Fiche& f) { f = Fiche{"11019", {}, "", "", false, ""}; }, true,
         "Le Code DOIT être de 6 chiffres"},
        {[](Fiche& f) { f.Noms[0] = "   "; }, true, "Nom Animal Obligatoire"},
        {[](Fiche& f) { f.Taille = ""; }, true, "Taille n'existe pas.\r\nVoir Maintenance Tables Taille"},
        {[](Fiche& f) { f.Taille = "S - Supprimée"; }, true,
         "Taille en cours de suppression.\r\nVoir Maintenance Tables Taille"},
        {[](Fiche& f) { f.Champion = ""; }, true, "Ordre n'est pas numérique"},
        {[](Fiche& f) {
             // Meets the stored "Coq Gaulois", "Doré" in spite of the blanks around it and the
             // different letter case, so the comparison ignores both.
             f.Noms = {" COQ gaulois ", "doré", "", ""};
         },
         true, "Ce Nom Existe Déja"},
        {[](Fiche& f) { f.CodeAni = "110101"; }, true, "Ce Code Existe Déja"},
        {[](Fiche& f) { f.CodeAni = "110177"; }, false, "Animal n'existe plus"},
    };
    for (const Cas& c : cas) {
        Fiche f = base;
        c.change(f);
        EXPECT_EQ(EnregistreRace(db, f, c.creation).message, QString::fromUtf8(c.message));
    }
    // Four is what SetUp stored, so none of the refused saves added a row.
    EXPECT_EQ(compte("Animaux"), 4);
    // The same names under the race's own code pass; the stored names lose their blanks.
    EXPECT_EQ(
        EnregistreRace(db, {"110101", {" Coq Gaulois ", "Doré", "", ""}, "A", "0", true, ""}, false).message,
        "");
    EXPECT_EQ(EnregistreRace(db, base, true).message, "");
    const auto r = LitRace(db, "110199");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Nom, "Poule Soie");
    // The size was handed over as "A - Petite", the form shown in the size box; only the code
    // before the dash is stored.
    EXPECT_EQ(r->Taille, "A");
}

TEST_F(Races, AChangedOrderNumberReachesTheRaceCagesInTheSameSave) {
    const int c1 = cage("120201"), c2 = cage("110101");
    // Gives the cage the number its race already has, so the 12 read further down can only come
    // from the save.
    sql("UPDATE InsDet SET Champion = 5 WHERE CageID = ?", {c1});
    // "5" as stored: nothing to carry; "005" differs as text and is carried as 5.
    EXPECT_FALSE(
        EnregistreRace(db, {"120201", {"Coq Nain", "Argenté"}, "A", "5", false, ""}, false).championChange);
    EXPECT_TRUE(
        EnregistreRace(db, {"120201", {"Coq Nain", "Argenté"}, "A", "005", false, ""}, false).championChange);
    EXPECT_TRUE(
        EnregistreRace(db, {"120201", {"Coq Nain", "Argenté"}, "A", "12", false, ""}, false).championChange);
    // Each cage row holds its own copy of the order number. The save goes to the cages of the
    // saved race only: c1 follows to 12, while c2, of race 110101, stays at 0.
    EXPECT_EQ(valeur("SELECT Champion FROM InsDet WHERE CageID = ?", {c1}).toInt(), 12);
    EXPECT_EQ(valeur("SELECT Champion FROM InsDet WHERE CageID = ?", {c2}).toInt(), 0);
    EXPECT_EQ(LitRace(db, "120201")->Champion, 12);
    // Two of the three saves carried a number to the cages, "005" and "12", so at least two lines
    // are expected.
    EXPECT_TRUE(log().filter("Mise a jour champion 1 race Requete=").size() >= 2);
}

TEST_F(Races, ARaceWithCagesCannotBeDeletedAtTheMomentOfDeletion) {
    cage("110101");
    EXPECT_EQ(CagesDeRace(db, "110101"), 1);
    // SupprimeRace looks for cages itself. The count that the window took when it opened the
    // record may be out of date by the time the user confirms.
    EXPECT_FALSE(SupprimeRace(db, "110101").isEmpty());
    EXPECT_EQ(compte("Animaux", "CodeAni = '110101'"), 1);
    EXPECT_EQ(SupprimeRace(db, "110102"), "");
    EXPECT_EQ(compte("Animaux", "CodeAni = '110102'"), 0);
    // Deleting a race that is already gone is reported, not passed over as a success.
    EXPECT_EQ(SupprimeRace(db, "110102"), "Animal n'existe plus");
}

TEST_F(Races, ACodeChangeMovesEveryCageAndPointsRowOrNothing) {
    const int c1 = cage("110101", 7), c2 = cage("110101", 8, 2), autre = cage("120201");
    // NRec is read back after the change, to show that a cage row moves to the new code with its
    // other columns kept.
    sql("UPDATE InsDet SET PrV = 12.5, NRec = 3 WHERE CageID = ?", {c1});
    sql("INSERT INTO GpeRes (CodeEle, CodeAni, Nbr1, Nbr2, Nbr3, Nbr4) VALUES (1, '110101', 1, 2, 3, 4)");
    // A code change has to work without this table; the next test runs it with the table in place.
    ASSERT_FALSE(db.HasTable("QuiQuoi"));
    struct Cas {
        const char *nouveau, *message;
    };
    const Cas refus[] = {{"11010", "Code trop court. (6 chiffres minimum)"},
                         {"11a101", "Le Code DOIT être de 6 chiffres"},
                         {"120201", "Code animal existe déja\nCoq Nain - Argenté"}};
    // After each refusal both cages and the race must still stand under the old code, so a refused
    // change leaves no half-moved race behind.
    for (const Cas& c : refus) {
        EXPECT_EQ(ChangeCode(db, "110101", c.nouveau), QString::fromUtf8(c.message));
        EXPECT_EQ(compte("InsDet", "CodeAni = '110101'"), 2);
        EXPECT_EQ(compte("Animaux", "CodeAni = '110101'"), 1);
    }
    EXPECT_EQ(ChangeCode(db, "110101", "130101"), "");
    // Neither count can be negative, so a sum of zero means that both tables have no row left
    // under the old code.
    EXPECT_EQ(compte("InsDet", "CodeAni = '110101'") + compte("GpeRes", "CodeAni = '110101'"), 0);
    EXPECT_EQ(compte("InsDet", "CodeAni = '130101'"), 2);
    EXPECT_EQ(compte("GpeRes", "CodeAni = '130101'"), 1);
    EXPECT_EQ(valeur("SELECT NCage FROM InsDet WHERE CageID = ?", {c2}).toInt(), 8);
    EXPECT_EQ(valeur("SELECT NRec FROM InsDet WHERE CageID = ?", {c1}).toInt(), 3);
    // A cage of another race is not touched.
    EXPECT_EQ(valeur("SELECT CodeAni FROM InsDet WHERE CageID = ?", {autre}).toString(), "120201");
    EXPECT_EQ(LitRace(db, "130101")->Nom, "Coq Gaulois");
}

TEST_F(Races, ACodeChangeCarriesTheLegacyTableWhenPresent) {
    // A fresh database does not have this table, so it is created here with the two columns that
    // the row below fills.
    dao::TableDef quiQuoi("QuiQuoi");
    quiQuoi.Fields = {dao::Field("CodeAni", dao::dbText, 6), dao::Field("CodeEle", dao::dbInteger)};
    db.CreateTable(quiQuoi);
    sql("INSERT INTO QuiQuoi VALUES ('110101', 1)");
    EXPECT_EQ(ChangeCode(db, "110101", "130101"), "");
    EXPECT_EQ(compte("QuiQuoi", "CodeAni = '130101'"), 1);
    // The typed digits replace as many at the start of the code: "4" turns 110101 into 410101 and
    // "45" turns it into 450101. With nothing typed the code comes back as it was.
    EXPECT_EQ(CodePropose("110101", ""), "110101");
    EXPECT_EQ(CodePropose("110101", "4"), "410101");
    EXPECT_EQ(CodePropose("110101", "45"), "450101");
}

TEST_F(Races, TheBulkOrderNumberAndDrawFlagReachTheSelectionOnly) {
    const int coq = cage("110101"), nain = cage("120201"), lapin = cage("310001");
    Selection sel;
    // Takes 110101, which has order 0, and 120201, which has order 5. Both must end at 9 whatever
    // they had before, and the rabbit must keep its cage number of 0.
    sel.filtres = {"coq", "", ""};
    EXPECT_EQ(DonneChampion(db, sel, 9), "");
    EXPECT_EQ(compte("Animaux", "Champion = 9"), 2);
    EXPECT_EQ(valeur("SELECT Champion FROM InsDet WHERE CageID = ?", {coq}).toInt(), 9);
    EXPECT_EQ(valeur("SELECT Champion FROM InsDet WHERE CageID = ?", {nain}).toInt(), 9);
    EXPECT_EQ(valeur("SELECT Champion FROM InsDet WHERE CageID = ?", {lapin}).toInt(), 0);
    // Every selected race already has 9: nothing qualifies while cages exist.
    EXPECT_TRUE(DonneChampion(db, sel, 9).startsWith("Aucune race dans cette selection\n"));

    sel.aleatoire = Selection::AleOui;
    sel.filtres = {};
    TrieAleatoire(db, sel, false); // "Effacer" on the races that had it
    EXPECT_EQ(compte("Animaux", "Tri <> 0"), 0);
    // The selection has to be widened again: once the flags are cleared, AleOui would find no race
    // to set.
    sel.aleatoire = Selection::AleTous;
    sel.filtres = {"lapin", "", ""};
    TrieAleatoire(db, sel, true);
    EXPECT_EQ(compte("Animaux", "Tri <> 0"), 1);
    // One line for each call, the clearing and the setting.
    EXPECT_EQ(log().filter("Change Aleatoire Requete=").size(), 2);
}

TEST_F(Races, WithoutCagesTheOrderNumberIsOneStatement) {
    Selection sel;
    EXPECT_EQ(DonneChampion(db, sel, 3), "");
    EXPECT_EQ(compte("Animaux", "Champion = 3"), 4);
    // A selection left at its defaults takes all four races. As there is no cage to bring into
    // line, the number is written and logged once, and the race by race update does not run.
    EXPECT_EQ(log().filter("Change Champion Requete=").size(), 1);
    EXPECT_EQ(log().filter("Mise a jour champion").size(), 0);
}

TEST_F(Races, TheSearchFindsByNamesWithinACategory) {
    // Gives cygne a third name of one letter and a fourth of two, to see which of them the result
    // shows.
    sql("UPDATE Animaux SET Nom3 = 'X', Nom4 = 'Rx' WHERE CodeAni = '110102'");
    // Only categories of one digit are offered, after the entry that stands for all of them; 11
    // and 12 stay out.
    EXPECT_EQ(ChoixCategories(db), (QStringList{"* - Toutes", "1 - Volailles", "3 - Lapins"}));
    // Joins code and names in one text, so a single comparison checks which races were found,
    // their order and how their names are put together.
    auto trouve = [&](const QString& cat, const QString& f1, const QString& f2 = "", const QString& f3 = "") {
        QStringList out;
        for (const RaceTrouvee& t : RechercheRaces(db, cat, {f1, f2, f3})) out << t.CodeAni + ":" + t.Noms;
        return out;
    };
    EXPECT_EQ(trouve("", "COQ"), (QStringList{"110101:Coq Gaulois-/-Doré", "120201:Coq Nain-/-Argenté"}));
    EXPECT_EQ(trouve("3", "a"), (QStringList{"310001:Lapin d'Alaska"}));
    // The name matches 310001, but that race belongs to category 3, so the category limits the
    // search before a name can count.
    EXPECT_EQ(trouve("1", "d'a"), QStringList{});
    EXPECT_EQ(trouve("", "cygne"), (QStringList{"110102:cygne-/-Rx"})); // a one-letter name is left out
    // As in the race list, a third filter without a second has no effect.
    EXPECT_EQ(trouve("", "coq", "", "nain"), trouve("", "coq"));
}

class Cages : public RacesTest {
protected:
    void SetUp() override {
        RacesTest::SetUp();
        categorie("1", "Volailles");
        race("110101", "Coq Gaulois", "Doré");
        eleveur(1, "DUPONT Jean");
        eleveur(2, "MARTIN Paul");
        sql("UPDATE Eleveur SET Adr1 = '3 rue Haute', CdP = '67000', Ville = 'Strasbourg' WHERE CodeEle = 2");
        sql("INSERT INTO TypeCage (Type, Nom, Prix) VALUES ('1', 'Simple', 3)");
        sql("INSERT INTO Tables (Pos, Arg, Txt, Nbr, \"ON\") VALUES ('DV', 'CH', 'Francs suisses', 1.1, 0)");
        id = cage("110101", 15);
        // Sold three times at 1234.5 in currency CH, with 25 points and order number 4: values
        // that the expected texts below can each be traced back to.
        sql("UPDATE InsDet SET Vendu = -1, NbrVente = 3, PrV = 1234.5, CDV = 'CH', NbrPoint = 25, PrtGpe = "
            "-1, "
            "Champion = 4 WHERE CageID = ?",
            {id});
    }
    // The CageID of the row, not the number 15 of the cage. The SQL and the ring helper take the
    // CageID, while LitInfoCage, HistoriqueVentes and CagesDeBague work with the cage number.
    int id = 0;
};

TEST_F(Cages, TheInformationOfACageSoldThreeTimesInAForeignCurrency) {
    const auto info = LitInfoCage(db, 15, true);
    ASSERT_TRUE(info);
    const auto& it = info->Items;
    EXPECT_EQ(it[0], QStringList{"DUPONT Jean"});
    EXPECT_EQ(it[1], (QStringList{"Volailles", "", "Coq Gaulois", "Doré"})); // no race group 11
    EXPECT_EQ(it[2], QStringList{"Simple"});
    EXPECT_EQ(it[3], QStringList{"Petite"});
    EXPECT_EQ(it[4], QStringList{""});
    EXPECT_EQ(it[5], QStringList{""});
    EXPECT_EQ(it[6], QStringList{QLocale().toString(1234.5, 'f', 2) + " Francs suisses"});
    // The character that French formatting puts between 1 and 234 depends on the locale data of
    // Qt, so this check looks at the two ends only.
    EXPECT_TRUE(it[6][0].startsWith("1") && it[6][0].endsWith("234,50 Francs suisses"))
        << it[6][0].toStdString();
    EXPECT_EQ(it[8], QStringList{"Oui 3 fois"});
    EXPECT_EQ(it[9], QStringList{"Non"});
    // Points are stored in tenths: 25 is shown as 2,5.
    EXPECT_EQ(it[11], QStringList{"2,5"});
    EXPECT_EQ(it[12], QStringList{"Oui "});
    EXPECT_EQ(it[13], QStringList{"4"});
    // No cage has number 16, and the answer is then an empty result, not a record of blanks.
    EXPECT_FALSE(LitInfoCage(db, 16, false));
    // Unknown currency: two decimals; none: no decimals.
    EXPECT_EQ(TextePrixVente(db, 3, "XX"), ModVOLYRA::TexteMonnaie(dao::Currency::fromDouble(3.0), 2));
    EXPECT_EQ(TextePrixVente(db, 3, ""), ModVOLYRA::TexteMonnaie(dao::Currency::fromDouble(3.0), 0));

    // The boxes use the same positions as Items: 1 holds the category and race names, 13 the order
    // number.
    std::array<bool, 14> coches{};
    // With no box ticked the line still has the cage number and its tab.
    EXPECT_EQ(LigneCopie("15", *info, coches), "15\t");
    // Each text of a ticked item becomes a field of its own, the empty ones too. Item 1 holds four
    // texts, the second empty because race group 11 has no name, hence the two tabs after
    // Volailles.
    coches[1] = coches[13] = true;
    EXPECT_EQ(LigneCopie("15", *info, coches), "15\tVolailles\t\tCoq Gaulois\tDoré\t4");
}

TEST_F(Cages, ARingOnTwoCagesAndTheSaleHistory) {
    const int autre = cage("110101", 9, 2);
    bague(id, "FR-7");
    bague(autre, "FR-7");
    bague(id, "FR'8");
    // The numbers come back in ascending order: 9 stands before 15 although the ring was first put
    // in cage 15. The apostrophe in FR'8 must not disturb the search either.
    EXPECT_EQ(CagesDeBague(db, "FR-7"), (std::vector<long>{9, 15}));
    EXPECT_EQ(CagesDeBague(db, "FR'8"), (std::vector<long>{15}));
    EXPECT_TRUE(CagesDeBague(db, "FR-9").empty());

    const char* vente =
        "INSERT INTO Ventes (NCage, Date, TypeVente, Paiment, Pve, CodeAch, NFacture, BagueID) "
        "VALUES (15, ?, ?, 'E', 10, ?, 1, 0)";
    // Three lines in one minute: the general date format tells them apart by their seconds.
    const QDateTime t0(QDate(2026, 11, 7), QTime(10, 0, 5));
    // The three rows go in out of time order, last one first, so the expected text shows that the
    // history is sorted by date.
    sql(vente, {t0.addSecs(40), "Ve", 2});
    sql(vente, {t0, "VA", 2});
    sql(vente, {t0.addSecs(20), "AV", 44});
    const QStringList h = HistoriqueVentes(db, 15);
    const QString jour = QLocale().toString(t0.date(), QLocale::ShortFormat);
    // The type of each row decides its heading: VA is a sale that was cancelled, AV the
    // cancellation and Ve a sale that stands. Breeder 44 does not exist, so a sentence and a blank
    // line take the place of the name and address.
    const QStringList attendu{"Vente du " + jour + " 10:00:05 annulée",
                              "Acheteur",
                              "MARTIN Paul",
                              "3 rue Haute",
                              "67000 Strasbourg",
                              "",
                              "Annulation vente le " + jour + " 10:00:25",
                              "Acheteur",
                              "Il manque le nom de l'acheteur N° 44",
                              " ",
                              "",
                              "Vente du " + jour + " 10:00:45",
                              "Bague N° FR-7",
                              "Acheteur",
                              "MARTIN Paul",
                              "3 rue Haute",
                              "67000 Strasbourg",
                              ""};
    EXPECT_EQ(h, attendu);
}

class Bagues : public RacesTest {
protected:
    void SetUp() override {
        RacesTest::SetUp();
        race("110101", "Coq Gaulois");
        eleveur(1, "DUPONT Jean");
        eleveur(2, "MARTIN Paul");
        id = cage("110101", 1);
        // Registration mode keeps its rings in this working file. A failed ASSERT in SetUp also
        // keeps the test body from running without it.
        ASSERT_TRUE(ModVOLYRA::OuvreFichierTravail());
    }
    int id = 0;
    // A line typed for a ring that is not stored yet. Only number and weight are set, and
    // nouvelle() stays true for it until a save succeeds.
    static LigneSaisie nouvelle(const QString& n, const QString& p) {
        LigneSaisie l;
        l.NBague = n;
        l.Poids = p;
        return l;
    }
};

TEST_F(Bagues, ShowModeAddsUpdatesDeletesAndKeepsASoldRing) {
    // One free ring, one with a buyer but no invoice, and one with an invoice but no buyer: either
    // mark alone must be enough to make a ring count as sold.
    const int libre = bague(id, "FR-1"), vendue = bague(id, "FR-2", 2, 2, 0),
              facturee = bague(id, "FR-3", 2, 0, 5);
    std::vector<LigneSaisie> l;
    ASSERT_TRUE(ChargeSaisie(l, id, false));
    ASSERT_EQ(l.size(), 3u);
    EXPECT_EQ(l[1].Acheteur, "MARTIN Paul");
    EXPECT_TRUE(l[1].Vendue);
    EXPECT_TRUE(l[2].Vendue); // an invoice without a buyer's name still protects it
    EXPECT_FALSE(l[0].Vendue);
    l[0].Supprimer = true;
    l[1].Supprimer = true; // sold: stays
    l[2].NBague = "FR-33";
    l.push_back(nouvelle("", "2,5"));
    l.push_back(nouvelle("FR-4", "abc"));
    // The result names the rings that were to be deleted but stay because they are sold; an empty
    // list means that every deletion was carried out.
    EXPECT_EQ(EnregistreBagues(db, id, l, false), QStringList{"FR-2"});
    EXPECT_EQ(compte("Bague", "BagueID = ?", {libre}), 0);
    EXPECT_EQ(compte("Bague", "BagueID = ?", {vendue}), 1);
    // A sale protects a ring from being deleted, not from having its number corrected.
    EXPECT_EQ(valeur("SELECT NBague FROM Bague WHERE BagueID = ?", {facturee}).toString(), "FR-33");
    // A ring without a number is stored with a single blank as its number, and its weight is kept.
    EXPECT_DOUBLE_EQ(valeur("SELECT Poids FROM Bague WHERE NBague = ' '").toDouble(), 2.5);
    // A weight that cannot be read as a number is stored as 0, and the ring is still added.
    EXPECT_DOUBLE_EQ(valeur("SELECT Poids FROM Bague WHERE NBague = 'FR-4'").toDouble(), 0);
    // Three loaded lines, less the deleted one, plus two new ones. The new lines now stand at
    // positions 2 and 3.
    ASSERT_EQ(l.size(), 4u); // the deleted ring left the list, the new ones hold their numbers
    EXPECT_FALSE(l[2].nouvelle());
    EXPECT_EQ(l[3].Poids, "0");
}

// A weight is shown as the user types it: a French grouping blank in "2 500" would not read back,
// and saving the ring again would refuse its own weight.
TEST_F(Bagues, AWeightLoadedIsSavedAgainUnchanged) {
    bague(id, "FR-1", 2500);
    bague(id, "FR-2", 2.5);
    std::vector<LigneSaisie> l;
    ASSERT_TRUE(ChargeSaisie(l, id, false));
    ASSERT_EQ(l.size(), 2u);
    EXPECT_EQ(l[0].Poids, "2500");
    EXPECT_EQ(l[1].Poids, "2,5");
    EXPECT_TRUE(EnregistreBagues(db, id, l, false).isEmpty());
    EXPECT_DOUBLE_EQ(valeur("SELECT Poids FROM Bague WHERE NBague = 'FR-1'").toDouble(), 2500);
    EXPECT_DOUBLE_EQ(valeur("SELECT Poids FROM Bague WHERE NBague = 'FR-2'").toDouble(), 2.5);
}

// Another station (a child process) saves the cage's rings between this station's load of them and
// its save: a number or a weight typed there stays unless typed here too, where the other's value
// is kept, told and shown.
TEST_F(Bagues, AnotherStationsRingsSavedBetweenLoadAndSaveStay) {
    const struct Cas {
        const char* nom;
        QString nbagueAutre, poidsAutre; // typed there, "" for untouched
        QString nbagueIci, poidsIci;     // typed here
        QString nbague;
        double poids;
        QString avis;
    } cas[] = {
        {"weight there, number here", "", "2,5", "FR-10", "", "FR-10", 2.5, ""},
        {"number there, weight here", "FR-20", "", "", "3", "FR-20", 3, ""},
        {"weight on both sides", "", "2,5", "", "3", "FR-1", 2.5,
         "Modifié sur un autre poste depuis son chargement :\r\nBague FR-1, Poids : 2,5 gardé, 3 saisi ici "
         "non "
         "enregistré"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        // Each case starts again from one ring FR-1 of weight 1.5, the values against which the
        // changes of both stations are measured.
        sql("DELETE FROM Bague");
        bague(id, "FR-1");
        std::vector<LigneSaisie> l;
        ASSERT_TRUE(ChargeSaisie(l, id, false));
        // The other station loads and saves while l still holds the values read before, which is
        // the situation the save below has to recognise.
        autrePoste([&] {
            std::vector<LigneSaisie> a;
            ASSERT_TRUE(ChargeSaisie(a, id, false));
            if (!c.nbagueAutre.isEmpty()) a[0].NBague = c.nbagueAutre;
            if (!c.poidsAutre.isEmpty()) a[0].Poids = c.poidsAutre;
            QString avis;
            EXPECT_TRUE(EnregistreBagues(ModVOLYRA::Db, id, a, false, &avis).isEmpty());
            // Nobody saved between the load and the save of that station, so it has nothing to be
            // told.
            EXPECT_TRUE(avis.isEmpty()) << avis.toStdString();
        });
        if (!c.nbagueIci.isEmpty()) l[0].NBague = c.nbagueIci;
        if (!c.poidsIci.isEmpty()) l[0].Poids = c.poidsIci;
        QString avis;
        EXPECT_TRUE(EnregistreBagues(db, id, l, false, &avis).isEmpty());
        // In the last case both stations replaced the loaded 1.5, one with 2,5 and the other with
        // 3. The 2,5 saved first is kept and the notice names both. In the other two cases the
        // changes concern different fields, so both go in and the notice is empty.
        EXPECT_EQ(avis, c.avis);
        EXPECT_EQ(valeur("SELECT NBague FROM Bague WHERE CageID = ?", {id}).toString(), c.nbague);
        EXPECT_FLOAT_EQ(valeur("SELECT Poids FROM Bague WHERE CageID = ?", {id}).toFloat(),
                        static_cast<float>(c.poids));
        // The list in memory is brought up to date as well: in the second case it was loaded with
        // FR-1 and holds FR-20 after the save.
        EXPECT_EQ(l[0].NBague, c.nbague);
    }
}

// A ring added at the ring entry to a cage sold whole takes the buyer and invoice of its standing
// sale; once that sale is cancelled, or for a cage sold ring by ring, a new ring is free.
TEST_F(Bagues, ARingAddedToACageSoldWholeTakesTheBuyerAndInvoiceOfItsStandingSale) {
    sql("INSERT INTO TypeCage (Type, Nom, Prix, VteM) VALUES ('1', 'Simple', 3, 0)");
    sql("UPDATE InsDet SET Vendu = -1 WHERE CageID = ?", {id});
    // The cancelled sale has buyer 1 and invoice 3, the standing one buyer 2 and invoice 4, so the
    // numbers found on the new ring tell which sale was read.
    sql("INSERT INTO Ventes (NCage, TypeVente, Date, Paiment, Pve, CodeAch, NFacture) VALUES (1, 'VA', "
        "'2024-05-01 09:00:00', 'E', 10, 1, 3)");
    sql("INSERT INTO Ventes (NCage, TypeVente, Date, Paiment, Pve, CodeAch, NFacture) VALUES (1, 'Ve', "
        "'2024-05-01 10:00:00', 'E', 10, 2, 4)");
    const struct Cas {
        const char* nom;
        const char* avant;
        int codeAch, facture;
    } cas[] = {
        {"standing sale", "", 2, 4},
        {"sold ring by ring", "UPDATE TypeCage SET VteM = -1", 0, 0},
        {"sale cancelled", "UPDATE Ventes SET TypeVente = 'VA' WHERE TypeVente = 'Ve'", 0, 0},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        // A statement run here stays in force for the cases after it, so the order of the table
        // counts.
        if (*c.avant) sql(c.avant);
        if (QString(c.nom) == "sale cancelled") sql("UPDATE InsDet SET Vendu = 0");
        // The name of the case serves as the ring number, which lets each case read back its own
        // row. It has to fit in the 20 characters of NBague.
        std::vector<LigneSaisie> l{nouvelle(c.nom, "1")};
        EnregistreBagues(db, id, l, false);
        EXPECT_EQ(valeur("SELECT CodeAch FROM Bague WHERE NBague = ?", {c.nom}).toInt(), c.codeAch);
        EXPECT_EQ(valeur("SELECT NFacture FROM Bague WHERE NBague = ?", {c.nom}).toInt(), c.facture);
        // The line in memory must agree with the stored row: a ring that took over a buyer is
        // protected at once.
        EXPECT_EQ(l[0].Vendue, c.codeAch != 0);
    }
}

TEST_F(Bagues, AFailedSaveWritesNothingAndLeavesTheListAsItWas) {
    std::vector<LigneSaisie> l{nouvelle("FR-1", "1"), nouvelle(QString(21, 'X'), "1")}; // NBague holds 20
    EXPECT_THROW(EnregistreBagues(db, id, l, false), dao::Error);
    // The first ring is valid by itself. That it is missing too shows that the rings of one save
    // are written all together or not at all.
    EXPECT_EQ(compte("Bague"), 0);
    // If the line had kept a number from the failed save, the next try would take it for a stored
    // ring and update a row that does not exist.
    EXPECT_TRUE(l[0].nouvelle());
}

TEST_F(Bagues, RegistrationModeGivesTemporaryNumbersThatNeverCollideAndOnlyFlagsDeletions) {
    dao::Database& travail = ModVOLYRA::DbTravail;
    std::vector<LigneSaisie> l{nouvelle("A", "1"), nouvelle("B", "1")};
    EnregistreBagues(travail, id, l, true);
    ASSERT_TRUE(ChargeSaisie(l, id, true));
    ASSERT_EQ(l.size(), 2u);
    // Temporary numbers start at 1000001 and follow the order of the lines.
    EXPECT_EQ(l[0].BagueID, "1000001");
    EXPECT_EQ(l[1].BagueID, "1000002");
    // A second save of the same cage goes on after them.
    l.push_back(nouvelle("C", "1"));
    l[0].Supprimer = true;
    EnregistreBagues(travail, id, l, true);
    ASSERT_TRUE(ChargeSaisie(l, id, true));
    // The line flagged for deletion is loaded again with the others and comes back marked, so the
    // row stays in the working file.
    ASSERT_EQ(l.size(), 3u);
    EXPECT_EQ(l[2].BagueID, "1000003");
    EXPECT_TRUE(l[0].Marquee);
    EXPECT_EQ(travail.Scalar("SELECT COUNT(*) FROM Bague WHERE CageID = ? AND \"Delete\" <> 0", {id}).toInt(),
              1);
    // Another cage numbers its own rings from the start.
    std::vector<LigneSaisie> autre{nouvelle("D", "1")};
    EnregistreBagues(travail, id + 1, autre, true);
    // The same number now stands under two cages, so in the working file a ring is identified by
    // its cage and its number together.
    EXPECT_EQ(autre[0].BagueID, "1000001");
}

} // namespace
