// The catalogue's rules without a window: the column table, the rules between the "Inclure"
// boxes, the reading run and the text file in both forms.
#include "app/catalogue/colonnes.h"
#include "app/catalogue/production.h"
#include "app/catalogue/tests/fixture.h"
#include "core/app/monnaie.h"
#include "core/app/tables.h"
#include "core/app/travail.h"
#include "platform/crypto/ansi.h"
#include "platform/sidefile/tests/replaced.h"

#include <QFileInfo>
#include <QRegularExpression>

using namespace VolyraCatalogue;

namespace {

// Turns the order list into its displayed lines, so that one comparison checks rank, column and
// title together: "1 - C4" is column C4 printed first.
QStringList textesOrdre(const Positions& pos, const Titres& t, bool collec = false) {
    QStringList l;
    for (const LigneOrdre& o : LignesOrdre(pos, t, collec)) l << o.texte;
    return l;
}

class Colonnes : public CatalogueTest {
protected:
    int lignesCA() { return db.Scalar("SELECT COUNT(*) FROM Tables WHERE Pos = 'CA'").toInt(); }
    // Arg holds the column number as text, hence the conversion of the bound value.
    QString ligneTitre(int arg) {
        return db.Scalar("SELECT Txt FROM Tables WHERE Pos = 'CA' AND Arg = ?", {QString::number(arg)})
            .toString();
    }
};

// The window's options read back as they were saved; a fresh show gives the defaults.
TEST_F(Colonnes, TheOptionsReadBackAsSaved) {
    // An invalid variant means that nothing was stored, which a stored 0 would not show. Box 3 and
    // the three name boxes are ticked by default, so false defaults throughout would fail here.
    const OptionsLues vide = LitOptions();
    EXPECT_FALSE(vide.derniereCage.isValid());
    EXPECT_FALSE(vide.nbrColonne.isValid());
    EXPECT_FALSE(vide.margeBas.isValid());
    EXPECT_TRUE(vide.chk3);
    EXPECT_FALSE(vide.chk4);
    EXPECT_EQ(vide.NomRace, (std::array<bool, 3>{true, true, true}));
    // The last cage number does not go through SauveOptions: it is written to its own row, as the
    // numbering fixture does, and LitOptions has to gather both sources.
    ModVOLYRA::EcritTables("N°", "CAGE", "DERNIER N° CAGE", 120, false);
    OptionsStockees o;
    o.NbrColonne = 3;
    o.Trais = true;
    o.MargeHaut = 1.5;
    // The three margins differ from one another, and the name boxes are not all alike, so two
    // values swapped between saving and reading would show.
    o.MargeBas = 2;
    o.MargeGauche = 0.5;
    o.Chk3 = false;
    o.Chk4 = true;
    o.Chk5 = true;
    o.ChkNom = true;
    o.NomRace = {1, 0, 1};
    OptionsChargees charges;
    SauveOptions(charges, o, false);
    const OptionsLues l = LitOptions();
    EXPECT_EQ(l.derniereCage.toInt(), 120);
    EXPECT_EQ(l.nbrColonne.toInt(), 3);
    EXPECT_TRUE(l.trais);
    EXPECT_EQ(l.margeHaut.toDouble(), 1.5);
    EXPECT_EQ(l.margeBas.toDouble(), 2);
    EXPECT_EQ(l.margeGauche.toDouble(), 0.5);
    EXPECT_FALSE(l.chk3);
    EXPECT_TRUE(l.chk4);
    EXPECT_TRUE(l.chk5);
    EXPECT_TRUE(l.chkNom);
    EXPECT_EQ(l.NomRace, (std::array<bool, 3>{true, false, true}));
}

TEST_F(Colonnes, AnEmptyTableIsSeededWithElevenRowsAndSixPrinted) {
    PrepareTableColonnes(db);
    // Eleven rows exist although six are printed: a column that is not printed keeps its row, with
    // its position at NonImprimee.
    EXPECT_EQ(lignesCA(), 11);
    const TableColonnes t = LitColonnes(db, false);
    EXPECT_EQ(textesOrdre(t.PosColonne, t.TitreColonne),
              QStringList({"1 - Récompense", "2 - N° Cage", "3 - Nom Eleveur", "4 - Type Cage",
                           "5 - Adulte/Jeune", "6 - Prix"}));
    // The honour prize: out of the order, its box unticked and its row not printed.
    EXPECT_FALSE(t.Coche[1]);
    // Positions are indexed by column number less one: this is column 2, the one whose row has Arg
    // '2' below.
    EXPECT_EQ(t.PosColonne[1], NonImprimee);
    EXPECT_FALSE(db.Scalar("SELECT \"On\" FROM Tables WHERE Pos = 'CA' AND Arg = '2'").toBool());
    EXPECT_FALSE(t.Coche[7]);
}

TEST_F(Colonnes, ShorterTablesReachElevenWithTheNewColumnsNotPrinted) {
    struct Cas {
        int garder;           // rows 1 to garder kept of a seeded table
        QList<int> aDeplacer; // columns moved to the position the upgrade frees
    };
    // Tables of 7, 9 and 10 rows stand for the shorter forms to be completed. In the first, column
    // 7 is also moved to position 9, to see that the upgrade takes it out of the order.
    for (const Cas& c : {Cas{7, {7}}, Cas{9, {}}, Cas{10, {}}}) {
        sql("DELETE FROM Tables WHERE Pos = 'CA'");
        PrepareTableColonnes(db);
        // The cast makes the comparison numeric. Compared as text, '10' and '11' sort before '7'
        // and those rows would stay.
        sql("DELETE FROM Tables WHERE Pos = 'CA' AND CAST(Arg AS INTEGER) > ?", {c.garder});
        for (int col : c.aDeplacer)
            sql("UPDATE Tables SET Nbr = 9 WHERE Pos = 'CA' AND Arg = ?", {QString::number(col)});
        // The first call seeded the full table; this one finds it cut short and has to add the
        // rows from garder + 1 to 11.
        PrepareTableColonnes(db);
        EXPECT_EQ(lignesCA(), 11) << c.garder;
        // Read with collections managed, since column 10 is hidden without them and its absence
        // would then prove nothing about the upgrade.
        const TableColonnes t = LitColonnes(db, true);
        for (int col = c.garder + 1; col <= 11; ++col) EXPECT_EQ(t.PosColonne[col - 1], NonImprimee) << col;
        if (!c.aDeplacer.isEmpty()) {
            EXPECT_EQ(t.PosColonne[6], NonImprimee); // the price stood at 9
        }
        PrepareTableColonnes(db); // the next opening changes nothing
        EXPECT_EQ(lignesCA(), 11);
    }
    // These titles are read from the table left by the last case, where ten rows were kept: row 8
    // comes from the seeding and row 11 from the completion.
    EXPECT_EQ(ligneTitre(8), "N° Bague");
    EXPECT_EQ(ligneTitre(11), "Titre EC");
}

TEST_F(Colonnes, StoredPositionsCloseTheirGapsAndCollectionsHideColumnTen) {
    // The columns start unprinted at 99, then 4, 3 and 10 are placed at 1, 4 and 7. Reading closes
    // the gaps to 1, 2 and 3; without collections column 10 drops out and the order ends at 2.
    for (int a = 1; a <= 11; ++a) InitTableCat(db, a, 99, QString("C%1").arg(a), false);
    sql("UPDATE Tables SET Nbr = 1, \"On\" = -1 WHERE Pos = 'CA' AND Arg = '4'");
    sql("UPDATE Tables SET Nbr = 4, \"On\" = -1 WHERE Pos = 'CA' AND Arg = '3'");
    sql("UPDATE Tables SET Nbr = 7, \"On\" = -1 WHERE Pos = 'CA' AND Arg = '10'");
    const TableColonnes sans = LitColonnes(db, false);
    EXPECT_EQ(textesOrdre(sans.PosColonne, sans.TitreColonne), QStringList({"1 - C4", "2 - C3"}));
    const TableColonnes avec = LitColonnes(db, true);
    EXPECT_EQ(textesOrdre(avec.PosColonne, avec.TitreColonne, true),
              QStringList({"1 - C4", "2 - C3", "3 - C10"}));
}

TEST(OrdreColonnes, MovesSwapNeighboursAndRemovalsCloseTheOrder) {
    Positions p;
    p.fill(NonImprimee);
    Titres t;
    // Eleven columns in natural order give two-digit positions, the case where a sort by text
    // would go wrong.
    for (int c = 1; c <= 11; ++c) {
        p[c - 1] = c;
        t[c - 1] = QString("C%1").arg(c);
    }
    auto lignes = LignesOrdre(p, t, true);
    EXPECT_EQ(lignes[9].texte, "10 - C10");        // after position 9, not after 1
    // The third argument is a line index from 0, so 8 is position 9. Moving it down exchanges
    // columns 9 and 10: column 9 gets position 10 and column 10 gets position 9.
    EXPECT_TRUE(DeplaceColonne(p, lignes, 8, +1)); // "Descendre" on position 9
    EXPECT_EQ(p[8], 10);
    EXPECT_EQ(p[9], 9);
    // Taken again because the move changed the positions; the two refusals below are asked of the
    // current first and last lines.
    lignes = LignesOrdre(p, t, true);
    EXPECT_FALSE(DeplaceColonne(p, lignes, 0, -1));  // the first line cannot go up
    EXPECT_FALSE(DeplaceColonne(p, lignes, 10, +1)); // nor the last go down

    Positions q;
    q.fill(NonImprimee);
    for (int c = 1; c <= 5; ++c) q[c - 1] = c;
    // The argument is a column number, not a position. Column 2 goes to 99 and those after it move
    // up: 3, 4 and 5 now stand at 2, 3 and 4.
    RetireColonne(q, 2);
    EXPECT_EQ((std::array<int, 5>{q[0], q[1], q[2], q[3], q[4]}), (std::array<int, 5>{1, 99, 2, 3, 4}));
    // A column put back goes to the end, after position 4, and does not regain its former place.
    AjouteColonne(q, 2);
    EXPECT_EQ(q[1], 5);
}

TEST(CasesInclure, TickingCascadesThroughTheRulesOfTheChangedBoxes) {
    struct Cas {
        const char* nom;
        std::vector<int> avant; // boxes ticked before
        int coche;
        std::vector<int> apres; // boxes ticked after
        const char* message;
    };
    // The numbers are CaseInclure values: 1 and 6 are the adult/young and type columns, 3 and 5
    // the type and adult/young headings. In the first case ticking 5 ends with 3 ticked and both
    // columns gone, so a box changed by a rule applies its own rule in turn. `apres` must be in
    // ascending order, as the boxes are collected that way.
    const Cas cas[] = {
        {"adult/young heading over the cage-type column", {1, 6}, 5, {3, 5}, "Type de Cage"},
        {"adult/young column unticks its heading", {5}, 1, {1}, ""},
        {"cage-type column with the age heading ticks the age column", {5, 3}, 6, {1, 6}, ""},
        {"cage-type heading unticks its column", {6}, 3, {3}, "Type de Cage"},
    };
    for (const Cas& c : cas) {
        EtatInclure e;
        for (int i : c.avant) e.Chk[i] = true;
        e.ListeActive = true;
        // The printing order is built from the boxes ticked beforehand, so the state is consistent
        // before the click. ColonneDeCase gives 0 for a box without a column.
        for (int i = 0; i < 13; ++i)
            if (e.Chk[i] && ColonneDeCase(i)) AjouteColonne(e.PosColonne, ColonneDeCase(i));
        CocheCase(e, c.coche, true);
        std::vector<int> coches;
        for (int i = 0; i < 13; ++i)
            if (e.Chk[i]) coches.push_back(i);
        EXPECT_EQ(coches, c.apres) << c.nom;
        if (*c.message)
            EXPECT_TRUE(e.Message.endsWith(QString::fromUtf8(c.message))) << c.nom;
        else
            EXPECT_TRUE(e.Message.isEmpty()) << c.nom;
        for (int i = 0; i < 13; ++i)
            if (ColonneDeCase(i)) {
                // Whatever the cascade did, a box with a column is ticked exactly when that column
                // has a printing position; a rule that changed one without the other would fail
                // here.
                EXPECT_EQ(e.PosColonne[ColonneDeCase(i) - 1] < NonImprimee, e.Chk[i])
                    << c.nom << " box " << i;
            }
        EXPECT_EQ(e.ChkPrm3, e.Chk[3]) << c.nom;
    }
}

// A small show: two race groups (one without its Categorie row), a judge, two cage types.
class Catalogue : public CatalogueTest {
protected:
    // Shared by the tests, which adjust it before calling lignes(); the output and the walk are
    // given the same options.
    Options o;
    // The blanks at the end of "Brahma   ", "LEROY Marc  " and 'TB ' are there to be trimmed by
    // the run. Group 12 gets no Categorie row, and cage 13 lies just past the range 10 to 12, so
    // it must stay out.
    void SetUp() override {
        CatalogueTest::SetUp();
        categorie("11", "Grandes races");
        race("110101", "Brahma   ", "Fauve");
        race("120202", "Lapin");
        typeCage("1", "Simple", "S");
        typeCage("2", "Double", "D");
        juge(5, "M.", "LEROY Marc  ");
        eleveur(1, "DUPONT Jean");
        eleveur(2, "Émile");
        sql("INSERT INTO RecompenseV3 (NRec, CodeRec, NomRec, Montant, ASupprimer, Ordre) VALUES (1, 'TB ', "
            "'x', 0, 0, "
            "0)");
        cage({10, 1, "110101", "1", false, 5, 12.5, 1});
        cage({11, 2, "110101", "2", true, 5});
        cage({12, 1, "120202", "1", false, 0});
        cage({13, 1, "120202", "1", false, 0});
        PrepareTableColonnes(db);
        // The seeded order prints six columns: award, cage number, breeder, type, adult/young and
        // price.
        o.PosColonne = LitColonnes(db, false).PosColonne;
        for (int i : {0, 12, 1, 2, 3, 4}) o.Chk[i] = true;
        o.Premiere = 10;
        o.Derniere = 12;
    }
    QString fichier() const { return shows + "Catalog.TXT"; }
    // Runs the walk into the text file and returns its lines. Fin() has to come before the
    // reading, as it writes the end marker and closes the file. A default Suivi has no functions
    // set, and the run goes to its end.
    QStringList lignes(bool identifier, const Suivi& suivi = {}) {
        {
            SortieTexte s(fichier(), identifier, o);
            Parcours(db, o, s, suivi);
            s.Fin();
        }
        const QByteArray b = contenu(fichier());
        EXPECT_TRUE(b.isEmpty() || b.endsWith("\r\n"));
        QStringList l = ansi::ToUnicode(b).split("\r\n");
        // The text after the last CR LF is an empty piece: "TF" and its line end split into "TF"
        // and "". An empty file also splits into one empty piece, so it gives an empty list.
        l.removeLast();
        return l;
    }
};

TEST_F(Catalogue, TheTextFileInBothFormsCarriesItsMarkersOrIndents) {
    const QString prix = ModVOLYRA::TexteMonnaie(dao::Currency::fromDouble(12.5), 2);
    // Cage 12 has judge 0 and gets no T3 line. Cage 11 has no award and no price, so its line
    // starts and ends with an empty cell; the tabs stay, which keeps the columns aligned. The type
    // stands in the T4 lines and its own cell is empty.
    EXPECT_EQ(lignes(true), QStringList({"T1Grandes races", "T2Brahma", "T3Juge M. LEROY Marc", "T4Simple",
                                         "T5TB\t10\tDUPONT Jean\t\tA\t" + prix, "T4Double",
                                         "T5\t11\tÉmile\t\tJ\t", "T1Catégorie non trouvé CR12", "T2Lapin",
                                         "T4Simple", "T5\t12\tDUPONT Jean\t\tA\t", "TF"}));
    EXPECT_EQ(lignes(false),
              QStringList({"               Grandes races", "     Brahma", "     Juge M. LEROY Marc", "Simple",
                           "TB\t10\tDUPONT Jean\t\tA\t" + prix, "Double", "\t11\tÉmile\t\tJ\t",
                           "               Catégorie non trouvé CR12", "     Lapin", "Simple",
                           "\t12\tDUPONT Jean\t\tA\t"}));
    // Windows-1252, one byte per character.
    const QByteArray b = contenu(fichier());
    // The file read here is the one from the unmarked run, which replaced the marked one. In UTF-8
    // these letters would take two bytes each.
    EXPECT_TRUE(b.contains("\t\xC9mile\t"));
    EXPECT_TRUE(b.contains("Cat\xE9gorie"));
}

TEST_F(Catalogue, RaceLinesApartAndHeadingsFollowTheirBoxes) {
    // This race has no cage and must not appear. The next one loses its row while its cages
    // remain, which calls for the replacement text.
    race("110202", "Orpington");
    sql("DELETE FROM Animaux WHERE CodeAni = '120202'");
    o.ChkNom = true;
    o.NomRace[2] = true;
    o.Chk[ChkNomJuge] = false;
    o.Chk[ChkRuptureType] = false;
    o.Derniere = 13;
    const QStringList l = lignes(true);
    EXPECT_EQ(l.filter(QRegularExpression("^T[234]")),
              QStringList({"T2Brahma", "T2Fauve", "T2Race non trouvé 120202"}));
    o.ChkNom = false;
    // With the names on one line, a missing race shows its bare code: "T2120202" is the marker T2
    // followed by 120202. Cages 12 and 13 share that race and give one heading.
    EXPECT_EQ(lignes(true).filter(QRegularExpression("^T2")), QStringList({"T2Brahma Fauve", "T2120202"}));
}

TEST_F(Catalogue, AnEmptyRangeGivesTheEndMarkerOrAnEmptyFile) {
    o.Premiere = 500;
    o.Derniere = 600;
    // The end marker comes from Fin() and not from the walk, so it is there even when no cage is
    // read.
    EXPECT_EQ(lignes(true), QStringList({"TF"}));
    EXPECT_EQ(lignes(false), QStringList());
}

TEST_F(Catalogue, ACancelledRunStillEndsTheFileWithTF) {
    int vues = 0;
    Suivi suivi;
    // Asked after each cage, it answers true the first time: cage 10 is written, then the walk
    // ends before cage 11 and its heading.
    suivi.Annule = [&] { return ++vues == 1; };
    EXPECT_EQ(lignes(true, suivi),
              QStringList({"T1Grandes races", "T2Brahma", "T3Juge M. LEROY Marc", "T4Simple",
                           "T5TB\t10\tDUPONT Jean\t\tA\t" +
                               ModVOLYRA::TexteMonnaie(dao::Currency::fromDouble(12.5), 2),
                           "TF"}));
}

TEST_F(Catalogue, TheCageThatCompletesACollectionShowsItsTotalAndMark) {
    // Removes the cages of SetUp, so that the four below are the whole show.
    sql("DELETE FROM InsDet");
    categorie("1", "Volailles", 4);
    // The four cages belong to collection 1 and hold 92, 93, 94 and 95 points, 374 together. The
    // total waits for the fourth cage, which completes the size of 4 given to the category above.
    for (int i = 0; i < 4; ++i) cage({101 + i, 1, "110101", "1", false, 0, 0, 0, 1, 92 + i});
    sql("INSERT INTO Collections (CodeAni, CodeEle, NCollec, ChampionEM) VALUES ('110101', 1, 1, 'EM')");
    // A new Options puts the columns back to NonImprimee and clears the boxes of SetUp; cage
    // number, breeder and collection points are then placed at 1 to 3.
    o = Options();
    o.CtrlCollec = true;
    o.PosColonne[2] = 1;
    o.PosColonne[3] = 2;
    o.PosColonne[9] = 3;
    o.Chk[ChkEleveur] = o.Chk[ChkPointsCollection] = true;
    o.Premiere = 0;
    o.Derniere = 999;
    // GpeDiv10 divides the displayed total by ten, 374 becoming 37,4; the number of cages counted
    // does not depend on it.
    for (const bool div10 : {false, true}) {
        o.GpeDiv10 = div10;
        ComptesCollections comptes;
        SortieTexte s(fichier(), true, o);
        Parcours(db, o, s, {}, &comptes);
        s.Fin();
        const QStringList l =
            ansi::ToUnicode(contenu(fichier())).split("\r\n").filter(QRegularExpression("^T5"));
        EXPECT_EQ(l, QStringList(
                         {"T5101\tDUPONT Jean (1)\t", "T5102\tDUPONT Jean (1)\t", "T5103\tDUPONT Jean (1)\t",
                          div10 ? "T5104\tDUPONT Jean (1)\t37,4/EM" : "T5104\tDUPONT Jean (1)\t374/EM"}));
        ASSERT_EQ(comptes.size(), 1u);
        EXPECT_EQ(comptes.begin()->second.Nbr, 4);
    }
}

// Ring and weight come from the cage's first ring; a weight reads as typed ("2500", "2,5").
TEST_F(Catalogue, RingAndWeightColumnsShowTheFirstRing) {
    sql("DELETE FROM InsDet");
    // The ids are kept because rings are attached by CageID. Cage 101 has two rings and shows FR-1
    // with its 2500; cage 103 has none and gives two empty cells.
    const qlonglong lourde = cage({101, 1, "110101"}), legere = cage({102, 1, "110101"});
    cage({103, 1, "110101"});
    bague(lourde, "FR-1", 2500);
    bague(lourde, "FR-2", 1800);
    bague(legere, "FR-3", 2.5);
    o = Options();
    o.PosColonne[2] = 1;
    o.PosColonne[7] = 2;
    o.PosColonne[8] = 3;
    o.Chk[ChkBague] = o.Chk[ChkPoids] = true;
    o.Premiere = 0;
    o.Derniere = 999;
    SortieTexte s(fichier(), true, o);
    Parcours(db, o, s, {});
    s.Fin();
    EXPECT_EQ(ansi::ToUnicode(contenu(fichier())).split("\r\n").filter(QRegularExpression("^T5")),
              QStringList({"T5101\tFR-1\t2500", "T5102\tFR-3\t2,5", "T5103\t\t"}));
}

// The documents folder is shared: what another program left under "Catalog.TXT" (a link to a
// file, a link to nothing, a pipe) is replaced by the catalogue, never followed nor written through.
TEST_F(Catalogue, TheTextFileReplacesWhatStandsUnderItsNameAndFollowsNoLink) {
    int n = 0;
    for (const planted::Case& c : planted::Replaced()) {
        SCOPED_TRACE(c.label);
        // A new outside name for each case, so that nothing left by one case is met by the next.
        const QString outside = shows + QStringLiteral("dehors%1").arg(n++);
        QStringList l;
        ASSERT_EQ(planted::Replacing(c.kind, fichier(), outside, [&] { l = lignes(true); }), QString());
        // value() gives an empty text when the list is empty, so a run that wrote nothing fails
        // the comparison instead of reading out of bounds.
        EXPECT_EQ(l.value(0), "T1Grandes races");
        EXPECT_EQ(l.value(l.size() - 1), "TF");
        // Clears the name, so that the next case can plant its own object there.
        ASSERT_TRUE(QFile::remove(fichier()));
    }
}

TEST_F(Catalogue, TheWorkTableReceivesTheCountsOfTheRun) {
    ASSERT_TRUE(ModVOLYRA::OuvreFichierTravail());
    ComptesCollections c;
    // The key is breeder, race and collection number; the value is 3 cages and 279 points. Written
    // twice, it would give two rows if the table were not emptied.
    c[{1, "110101", 1}] = {3, 279};
    EcritTableTravail(ModVOLYRA::DbTravail, c);
    EcritTableTravail(ModVOLYRA::DbTravail, c); // emptied first
    EXPECT_EQ(ModVOLYRA::DbTravail.Scalar("SELECT COUNT(*) FROM Catalogue").toInt(), 1);
    EXPECT_EQ(ModVOLYRA::DbTravail.Scalar("SELECT Total FROM Catalogue").toDouble(), 279);
}

TEST(ControleCollections, CollectionsManagedNeedTheirNumberingAndPoints) {
    // Numbering and points are both undone here, yet the run may go, since collections are not
    // managed.
    EXPECT_TRUE(ControleCollections(false, false, false).isEmpty());
    EXPECT_TRUE(ControleCollections(true, false, true).startsWith("La Numérotation des collections"));
    EXPECT_TRUE(ControleCollections(true, true, false).startsWith("Le calcul des points"));
    EXPECT_TRUE(ControleCollections(true, true, true).isEmpty());
}

} // namespace
