// The steps 2.04 to 3.06, each on a database of the version before it, with the worked examples
// and a second run over the finished step.
#include "tools/schemalift/tests/fixture.h"

using namespace schemalift;

namespace {

// Compares the start of a line only, for messages whose ending the test does not fix;
// QStringList::contains would need the whole line.
bool contient(const QStringList& lignes, const QString& debut) {
    for (const QString& l : lignes)
        if (l.startsWith(debut)) return true;
    return false;
}

} // namespace

// Each step runs twice: the first run must change the database, the second must succeed on the
// changed one. Step 2.07 is then run once more on a database that lacks one of its tables.
TEST_F(LiftTest, Steps204And207AddTheMemoAndAllowEmptyTexts) {
    const QString path = base(203);
    ASSERT_TRUE(etape(path, 204));
    EXPECT_EQ(textes(), (QStringList{"Début modification 2.04", "Ouverture table InsEnt",
                                     "Création champ Mémo", "Fin modification 2.04"}));
    // Emptied before each further run, so that textes() holds the lines of that run alone.
    journal.Efface();
    ASSERT_TRUE(etape(path, 204));
    // Index 3 is where the first run had its closing line; the second run puts the notice there
    // and still closes properly.
    EXPECT_EQ(textes().at(3), "Version204 La base de Donnée à déja été modifiée");
    EXPECT_EQ(textes().last(), "Fin modification 2.04");

    // Before 2.07 an empty text is refused; after it every field of the list takes one.
    EXPECT_THROW(execute(path, "INSERT INTO Juge (CodeJuge, Nom, Spe) VALUES (1, 'Leroy', '')"), dao::Error);
    journal.Efface();
    ASSERT_TRUE(etape(path, 207)) << textes().join("\n").toStdString();
    // Kept for the comparison below: step 2.07 writes the same lines on a second run, with no
    // notice that the work was done before.
    const QStringList premier = textes();
    EXPECT_EQ(premier.size(), 47);
    EXPECT_TRUE(premier.contains("Modifie Champs CdP"));
    // One empty text for each of several tables changed by the step; the same kind of insert into
    // Juge was refused just above.
    execute(path, "INSERT INTO Juge (CodeJuge, Nom, Spe, Cdp) VALUES (1, 'Leroy', '', '')");
    execute(path, "INSERT INTO Acheteur (CodeAch, Nom, Tel) VALUES (1, 'Durand', '')");
    execute(path, "INSERT INTO InsEnt (CodeEle, Txt, Memo) VALUES (1, '', '')");
    execute(path, "UPDATE Etiq2 SET Constante = '' WHERE Code = '1' AND Seq = 1");
    EXPECT_FALSE(ouvre(path).GetTableDef("InsEnt").field("Memo")->Required);
    journal.Efface();
    ASSERT_TRUE(etape(path, 207));
    EXPECT_EQ(textes(), premier);

    // Acheteur is gone after step 3.01: the other tables are still changed.
    QFile::remove(path);
    // The base is built again under the same file name, so path remains valid after the removal.
    base(204);
    ouvre(path).DeleteTable("Acheteur");
    journal.Efface();
    ASSERT_TRUE(etape(path, 207));
    EXPECT_TRUE(textes().contains("Table Acheteur absente : pas de modification"));
    EXPECT_EQ(textes().last(), "Fin modification 2.07");
    EXPECT_TRUE(ouvre(path).GetTableDef("Etiq2").field("Constante")->AllowZeroLength);
}

// Step 2.22 adds the label colours; step 2.24 copies each race's judge from Compte to its cages
// and drops Compte.
TEST_F(LiftTest, Steps222And224GiveColoursAndMoveTheJudgesIntoTheCages) {
    const QString path = base(207);
    ASSERT_TRUE(etape(path, 222));
    // The two counts are equal only if no row was left with a null colour.
    EXPECT_EQ(valeur(path, "SELECT count(*) FROM Etiq2 WHERE Color = 0").toInt(),
              valeur(path, "SELECT count(*) FROM Etiq2").toInt());
    // A value other than the starting 0, so that a second run that filled the field again would
    // show.
    execute(path, "UPDATE Etiq2 SET Color = 255 WHERE Code = 'VT'");
    journal.Efface();
    ASSERT_TRUE(etape(path, 222));
    EXPECT_EQ(textes(), (QStringList{"Début modification 2.22", "Ouverture Table Etiq2", "Ajout champs Color",
                                     "Version222 La base de Donnée à déja été modifiée"}));
    EXPECT_EQ(valeur(path, "SELECT min(Color) FROM Etiq2 WHERE Code = 'VT'").toInt(), 255);

    // Race A has judge 3, race B judge 7, and race C a row without a judge.
    execute(path, "INSERT INTO Compte (CodeJuge, CodeAni) VALUES (3, 'A'), (7, 'B'), (NULL, 'C')");
    execute(path, "INSERT INTO InsDet (CodeEle, CodeAni, Type, Seq, NCage) VALUES (1, 'A', 'A', 1, 1), "
                  "(1, 'A', 'A', 2, 2), (1, 'B', 'A', 3, 3), (1, 'C', 'A', 4, 4)");
    execute(path, "INSERT INTO InsEnt (CodeEle) VALUES (1)");
    journal.Efface();
    ASSERT_TRUE(etape(path, 224)) << textes().join("\n").toStdString();
    // Cages 1 and 2 are of race A, cage 3 of B and cage 4 of C, hence 3 3 7 0: a missing judge
    // becomes 0, not null.
    EXPECT_EQ(liste(path, "SELECT CodeJuge FROM InsDet ORDER BY NCage"), "3 3 7 0");
    EXPECT_TRUE(textes().contains("Ajoute juge 3 pour race A"));
    EXPECT_TRUE(textes().contains("Race C sans code juge : ses cages gardent 0"));
    EXPECT_FALSE(ouvre(path).HasTable("Compte"));
    // Null + 0 stays null in SQL, so a result of 0 shows that the field was really filled.
    EXPECT_EQ(liste(path, "SELECT Recompense + 0 FROM InsEnt"), "0");
    // Nothing between the two bars means that Constante is an empty text; liste writes a null as
    // the word null.
    EXPECT_EQ(liste(path, "SELECT Titre, Constante, Size, Color FROM Etiq2 WHERE Code = '1' AND Seq = 5"),
              "Juge||16|255");
    EXPECT_EQ(textes().last(), "Fin modification 2.24");

    // A second run keeps prize money and judges, adds no label row.
    execute(path, "UPDATE InsEnt SET Recompense = 12");
    journal.Efface();
    ASSERT_TRUE(etape(path, 224));
    EXPECT_EQ(liste(path, "SELECT Recompense + 0 FROM InsEnt"), "12");
    EXPECT_EQ(liste(path, "SELECT CodeJuge FROM InsDet ORDER BY NCage"), "3 3 7 0");
    EXPECT_EQ(valeur(path, "SELECT count(*) FROM Etiq2 WHERE Code = '1' AND Seq = 5").toInt(), 1);
    EXPECT_TRUE(textes().contains("Version224 La base de Donnée à déja été modifiée"));

    // An empty Compte is dropped all the same (it must not stay in a later database).
    QFile::remove(path);
    base(222);
    ASSERT_TRUE(etape(path, 224));
    EXPECT_FALSE(ouvre(path).HasTable("Compte"));
}

// Step 2.26 adds the two shipping modes and their fields; step 2.27 turns the sale count of a cage
// into separate lines in Ventes.
TEST_F(LiftTest, Steps226And227SeedTheModesAndMakeOneSaleLinePerSale) {
    const QString path = base(224);
    // One breeder and one registration: the query further down crosses both tables without a join
    // and so gives exactly one line.
    execute(path, "INSERT INTO Eleveur (CodeEle, Nom) VALUES (1, 'Dupont')");
    execute(path, "INSERT INTO InsEnt (CodeEle) VALUES (1)");
    ASSERT_TRUE(etape(path, 226)) << textes().join("\n").toStdString();
    EXPECT_EQ(liste(path, "SELECT Arg, Txt, Nbr, [ON] FROM Tables WHERE Pos = 'ME' ORDER BY Arg"),
              "1|Eleveur|0|false 2|Transporteur|0|false");
    // Both modes start at 0 and the last print date at 1900-01-01, not null.
    EXPECT_EQ(liste(path, "SELECT ModeExp, ModeRet, substr(DerPrt, 1, 10) FROM InsEnt, Eleveur"),
              "0|0|1900-01-01");
    // Constante is a single blank here, not an empty text.
    EXPECT_EQ(liste(path, "SELECT Titre, Constante, PosH, Size FROM Etiq2 WHERE Code = '1' AND Seq = 6"),
              "A Vendre| |15|18");
    // A second run keeps the modes chosen since and adds nothing twice.
    execute(path, "UPDATE InsEnt SET ModeExp = 2");
    // One of the two modes is removed, so the count of 2 after the second run shows both that it
    // was put back and that the other was not doubled.
    execute(path, "DELETE FROM Tables WHERE Pos = 'ME' AND Arg = '2'");
    ASSERT_TRUE(etape(path, 226));
    EXPECT_EQ(liste(path, "SELECT ModeExp FROM InsEnt"), "2");
    EXPECT_EQ(valeur(path, "SELECT count(*) FROM Tables WHERE Pos = 'ME'").toInt(), 2);
    EXPECT_EQ(valeur(path, "SELECT count(*) FROM Etiq2 WHERE Code = '1' AND Seq = 6").toInt(), 1);

    QFile::remove(path);
    base(226);
    // Sold 3 times, sold with no count, sold 0 times, 3 sales but not sold.
    execute(path,
            "INSERT INTO InsDet (CodeEle, CodeAni, Type, Seq, NCage, Vendu, NbrVente, Pve, CodeAch) VALUES "
            "(1, 'P', 'A', 1, 10, -1, 3, 15, 4), (1, 'P', 'A', 2, 11, -1, NULL, 8, 5), "
            "(1, 'P', 'A', 3, 12, -1, 0, 8, 5), (1, 'P', 'A', 4, 13, 0, 3, 8, 5)");
    journal.Efface();
    ASSERT_TRUE(etape(path, 227)) << textes().join("\n").toStdString();
    // Cage 10 with a count of 3 gives three lines. Cage 11, sold without a count, gives one. Cage
    // 12 with a count of 0 and cage 13, not sold, give none. Price and buyer are repeated on each
    // line.
    EXPECT_EQ(
        liste(path, "SELECT NCage, TypeVente, Paiment, Pve + 0, CodeAch FROM Ventes ORDER BY NCage, Date"),
        "10|Ve|C|15|4 10|Ve|C|15|4 10|Ve|C|15|4 11|Ve|C|8|5");
    // The three sales of cage 10 agree in all the columns listed above, so the date has to tell
    // them apart.
    EXPECT_EQ(valeur(path, "SELECT count(DISTINCT Date) FROM Ventes WHERE NCage = 10").toInt(), 3);
    // field returns a null pointer for a missing field: the buyer is now held by the sale lines
    // only.
    EXPECT_EQ(ouvre(path).GetTableDef("InsDet").field("CodeAch"), nullptr);
    // A second run does not count the sales twice.
    journal.Efface();
    ASSERT_TRUE(etape(path, 227));
    // Still 3 + 1 lines, as the count was converted only once.
    EXPECT_EQ(valeur(path, "SELECT count(*) FROM Ventes").toInt(), 4);
    EXPECT_TRUE(textes().contains("Ventes déjà initialisées : pas de conversion"));
}

// The RC rows of Tables move to Recompense. The step ends with (2) when there were rows to convert
// and with (1) when there were none.
TEST_F(LiftTest, Step230TurnsTheSettingsRowsRCIntoAwards) {
    const QString path = base(229);
    // One complete row, and one with no amount, to show what a null turns into.
    execute(path, "INSERT INTO Tables (Pos, Arg, Nbr, Txt, [ON]) VALUES ('RC', 'EX', 5, 'Excellent', -1), "
                  "('RC', 'B', NULL, 'Bien', 0)");
    execute(path, "INSERT INTO Eleveur (CodeEle, Nom, Pol, Pays) VALUES (1, 'Dupont', 'Mme', 'France'), "
                  "(2, 'Martin', NULL, NULL)");
    execute(path, "INSERT INTO InsDet (CodeEle, CodeAni, Type, Seq, NCage) VALUES (1, 'P', 'A', 1, 1)");
    ASSERT_TRUE(etape(path, 230)) << textes().join("\n").toStdString();
    // The ON value becomes ASupprimer, -1 reading as true. The missing amount of B becomes 0, and
    // the limits Mini and Maxi start at 0.
    EXPECT_EQ(
        liste(path,
              "SELECT CodeRec, NomRec, Montant + 0, Mini, Maxi, ASupprimer FROM Recompense ORDER BY CodeRec"),
        "B|Bien|0|0|0|false EX|Excellent|5|0|0|true");
    EXPECT_EQ(valeur(path, "SELECT count(*) FROM Tables WHERE Pos = 'RC'").toInt(), 0);
    EXPECT_EQ(textes().last(), "Fin modification 2.30 (2)");
    // Only nulls are filled: Dupont keeps Mme and France, while Martin gets M. and an empty
    // country.
    EXPECT_EQ(liste(path, "SELECT Pol, Pays FROM Eleveur ORDER BY CodeEle"), "Mme|France M.|");
    EXPECT_EQ(liste(path, "SELECT NoteRec FROM InsDet"), "0");
    EXPECT_EQ(
        liste(path, "SELECT Titre FROM Etiq2 WHERE (Code = '1' AND Seq = 7) OR (Code = 'VT' AND Seq = 8)"),
        "Prix 2 Prix 2");
    // A second run: grades given since stay, no RC row: the first ending.
    execute(path, "UPDATE InsDet SET NoteRec = 95");
    journal.Efface();
    ASSERT_TRUE(etape(path, 230));
    EXPECT_EQ(liste(path, "SELECT NoteRec FROM InsDet"), "95");
    EXPECT_EQ(textes().last(), "Fin modification 2.30 (1)");
    // A code too long for the award table fails the step and keeps the row.
    execute(path, "INSERT INTO Tables (Pos, Arg, Nbr, Txt, [ON]) VALUES ('RC', 'LONG', 1, 'Trop long', 0)");
    journal.Efface();
    // Failing the step and keeping the row go together: the setting is not lost, and the count of
    // 1 below proves it.
    EXPECT_FALSE(etape(path, 230));
    EXPECT_EQ(valeur(path, "SELECT count(*) FROM Tables WHERE Pos = 'RC'").toInt(), 1);
}

// The buyers of Acheteur become breeders with the Acheteur flag, the sales follow them to their
// new codes, and the sales are given invoice numbers.
TEST_F(LiftTest, Step301MergesTheBuyersAndNumbersTheInvoices) {
    const QString path = base(230);
    execute(path, "INSERT INTO Eleveur (CodeEle, Nom) VALUES (40, 'Martin'), (7, 'Dupont')");
    // The counter stands at 90, so the first buyer without a matching breeder gets 91, although
    // the highest breeder code is 40.
    execute(path, "INSERT INTO Tables (Pos, Arg, Nbr, Txt, [ON]) VALUES ('N°', 'ELEVEUR', 90, 'Dernier', 0), "
                  "('DV', 'CH', 2, 'Franc suisse', 0)");
    // A matches breeder 40; B (old code 40) becomes 101; C twice under one name: one new breeder.
    execute(path, "INSERT INTO Acheteur (CodeAch, Nom, Pol, Achat, DerPrt) VALUES "
                  "(3, 'MARTIN', 'M.', -1, '2003-05-01 00:00:00'), (40, 'Bernard', 'Mme', -1, NULL), "
                  "(5, 'Leroy', 'M.', 0, NULL), (6, 'leroy', 'M.', -1, '2003-06-01 00:00:00')");
    execute(path,
            "INSERT INTO Ventes (NCage, Date, TypeVente, Paiment, Pve, CodeAch) VALUES "
            "(1, '2003-01-01 10:00:00', 'Ve', 'C', 5, 3), (2, '2003-01-01 10:00:00', 'Ve', 'C', 5, 40), "
            "(3, '2003-01-01 10:00:00', 'Ve', 'C', 5, 5), (4, '2003-01-01 10:00:00', 'Ve', 'C', 5, 6), "
            "(5, '2003-01-01 10:00:00', 'Ve', 'C', 5, NULL)");
    execute(path, "INSERT INTO InsEnt (CodeEle, CUV) VALUES (7, 50), (40, 10)");
    execute(path,
            "INSERT INTO InsDet (CodeEle, CodeAni, Type, Seq, NCage, CDV) VALUES (7, 'P', 'A', 1, 1, 'CH')");
    ASSERT_TRUE(etape(path, 301)) << textes().join("\n").toStdString();
    // MARTIN matches breeder 40 whatever the case. Bernard cannot keep his old code 40, which is
    // Martin's, and gets 91. The two Leroy rows become the single breeder 92, whose Achat is true
    // because one of them had it set.
    EXPECT_EQ(liste(path, "SELECT CodeEle, Nom, Eleveur, Acheteur, Achat FROM Eleveur ORDER BY CodeEle"),
              "7|Dupont|true|false|false 40|Martin|true|true|true 91|Bernard|false|true|true "
              "92|Leroy|false|true|true");
    // Of the two Leroy rows only the second has a date, and that one is kept.
    EXPECT_EQ(liste(path, "SELECT substr(DerAchat, 1, 10) FROM Eleveur WHERE CodeEle = 92"), "2003-06-01");
    // The sale without a buyer takes invoice 1, then each buyer gets one number: 40 has 2, 91 has
    // 3 and 92 has 4. Both cages of buyer 92 share invoice 4.
    EXPECT_EQ(liste(path, "SELECT NCage, CodeAch, NFacture FROM Ventes ORDER BY NCage"),
              "1|40|2 2|91|3 3|92|4 4|92|4 5|null|1");
    // Both counters end on the last number given out, 92 for breeders and 4 for invoices; the
    // existing breeder row keeps its text.
    EXPECT_EQ(
        liste(path,
              "SELECT Nbr, Txt FROM Tables WHERE Pos = 'N°' AND Arg IN ('ELEVEUR', 'FACTURE') ORDER BY Arg"),
        "92|Dernier 4|Dernier N° de facture pour vente cages");
    EXPECT_FALSE(ouvre(path).HasTable("Acheteur"));
    // Breeder 7 takes the currency CH from his cage, and his CUV of 50 at the rate of 2 gives 25.
    // Breeder 40 has no cage, so his currency stays null and CuVDev is 0.
    EXPECT_EQ(liste(path, "SELECT CodeEle, CDV, Valeur + 0, CuVDev, Retour FROM InsEnt ORDER BY CodeEle"),
              "7|CH|0|25|false 40|null|0|0|false");
    EXPECT_EQ(liste(path, "SELECT Txt, Nbr, [ON] FROM Tables WHERE Pos = 'TX' AND Arg = 'VALEUR'"),
              "|0|true");
    EXPECT_TRUE(ouvre(path).HasTable("Emballage"));
    EXPECT_TRUE(ouvre(path).HasTable("VenteEmballage"));

    // A second run keeps the flags, the invoice numbers and their counter, the registration values.
    execute(path, "UPDATE InsEnt SET Valeur = 3, Retour = -1");
    execute(path, "UPDATE Tables SET Txt = 'Frais' WHERE Pos = 'TX'");
    journal.Efface();
    ASSERT_TRUE(etape(path, 301)) << textes().join("\n").toStdString();
    // Acheteur no longer exists on this run, so the flag could not be worked out again and must be
    // left alone.
    EXPECT_EQ(liste(path, "SELECT Acheteur FROM Eleveur WHERE CodeEle = 91"), "true");
    EXPECT_EQ(liste(path, "SELECT NFacture FROM Ventes ORDER BY NCage"), "2 3 4 4 1");
    EXPECT_EQ(valeur(path, "SELECT Nbr FROM Tables WHERE Pos = 'N°' AND Arg = 'FACTURE'").toInt(), 4);
    EXPECT_EQ(liste(path, "SELECT Valeur + 0, Retour FROM InsEnt WHERE CodeEle = 7"), "3|true");
    EXPECT_EQ(valeur(path, "SELECT Txt FROM Tables WHERE Pos = 'TX'").toString(), "Frais");
}

// When the ELEVEUR counter row is missing, numbering goes on from the highest breeder code, or
// from 0 when there are no breeders.
TEST_F(LiftTest, Step301WithoutCounterStartsAfterTheLastCode) {
    // eleveurs is the VALUES part of an INSERT, premier the code expected for the one new buyer,
    // ligne the journal line that names the case. In the second case 12 is listed first, so 13
    // shows that the highest code counts, not the last row.
    struct Cas {
        const char* eleveurs;
        int premier;
        const char* ligne;
    } cas[] = {{"", 1, "Initialisation N° eleveur à 0 (cas 3)"},
               {"(12, 'Dupont'), (3, 'Martin')", 13, "Initialisation N° eleveur à 12 (cas 2)"}};
    for (const Cas& k : cas) {
        // Each case starts from a fresh file; breeders and counter of the case before would change
        // the number.
        QFile::remove(dir + "Show.mdb");
        const QString path = base(230);
        // An empty list is skipped, since an INSERT with nothing after VALUES is not valid SQL.
        if (*k.eleveurs) execute(path, QString("INSERT INTO Eleveur (CodeEle, Nom) VALUES ") + k.eleveurs);
        execute(path, "INSERT INTO Acheteur (CodeAch, Nom, Achat) VALUES (1, 'Durand', -1)");
        journal.Efface();
        ASSERT_TRUE(etape(path, 301)) << textes().join("\n").toStdString();
        EXPECT_TRUE(textes().contains(k.ligne)) << k.ligne;
        EXPECT_EQ(valeur(path, "SELECT CodeEle FROM Eleveur WHERE Nom = 'Durand'").toInt(), k.premier);
        // A single buyer is added, so the counter ends on the very code he received.
        EXPECT_EQ(valeur(path, "SELECT Nbr FROM Tables WHERE Pos = 'N°' AND Arg = 'ELEVEUR'").toInt(),
                  k.premier);
        // No sale line: no invoice counter.
        EXPECT_EQ(valeur(path, "SELECT count(*) FROM Tables WHERE Pos = 'N°' AND Arg = 'FACTURE'").toInt(),
                  0);
    }
}

// Covers rows that exist before the step, the renaming of a label title, and a second run on data
// changed since.
TEST_F(LiftTest, Step303SeedsTheLetterColumnsAndKeepsRingNumbersOnASecondRun) {
    const QString path = base(301);
    // LC/3 is present beforehand with its own text, number and flag; the step must seed the other
    // columns around it.
    execute(path, "INSERT INTO Tables (Pos, Arg, Nbr, Txt, [ON]) VALUES ('LC', '3', 9, 'Age', 0)");
    execute(path, "INSERT INTO InsDet (CodeEle, CodeAni, Type, Seq, NCage) VALUES (1, 'P', 'A', 1, 1)");
    execute(path, "UPDATE Etiq2 SET Titre = 'Prix Euro' WHERE Code = 'VT' AND Seq = 8");
    ASSERT_TRUE(etape(path, 303)) << textes().join("\n").toStdString();
    // The row put in beforehand keeps 9 and false, while the other six columns have their seeded
    // values.
    EXPECT_EQ(liste(path, "SELECT Arg, Txt, Nbr, [ON] FROM Tables WHERE Pos = 'LC' ORDER BY Arg"),
              "0|Cage|10|true 1|Identification|25|true 2|Lots|30|true 3|Age|9|false 4|Race - Variété|70|true "
              "5|Prix|25|true 6|GPE|10|true");
    EXPECT_EQ(
        liste(path,
              "SELECT Arg, Txt, Nbr FROM Tables WHERE Pos = 'LR' AND Arg IN ('1', '7', '8') ORDER BY Arg"),
        "1|Vendu|13 7|Réc|10 8|Prix Vente|25");
    // The existing LC/3 row causes a duplicate key error, which is written to the journal without
    // failing the step.
    EXPECT_TRUE(contient(textes(), "Erreur 3022"));
    // An empty text, not a null, which liste would write as null.
    EXPECT_EQ(liste(path, "SELECT NBague FROM InsDet"), "");
    EXPECT_EQ(liste(path, "SELECT Titre FROM Etiq2 WHERE Code = 'VT' AND Seq = 8"), "Prix 2");
    execute(path, "UPDATE InsDet SET NBague = 'FR12'");
    // With this label row gone, the second run has nothing to rename: it must warn and still
    // succeed.
    execute(path, "DELETE FROM Etiq2 WHERE Code = 'VT' AND Seq = 8");
    journal.Efface();
    ASSERT_TRUE(etape(path, 303));
    EXPECT_EQ(liste(path, "SELECT NBague FROM InsDet"), "FR12");
    EXPECT_TRUE(textes().contains("Le code erreur n'est pas à zeros, pas d'initialisation"));
    EXPECT_TRUE(textes().contains("ATTENTION Modification impossible ce poste n'existe pas ?"));
    // Seven LC rows, 0 to 6, and nine LR rows; the second run has added none.
    EXPECT_EQ(valeur(path, "SELECT count(*) FROM Tables WHERE Pos IN ('LC', 'LR')").toInt(), 16);
}

// The unique index on the race name is widened to Nom and Nom2. The second half of the test gives
// the step data that this index could not accept.
TEST_F(LiftTest, Step304LetsTwoRacesShareAFirstNameAndRefusesDuplicates) {
    const QString path = base(303);
    execute(path, "INSERT INTO Animaux (CodeAni, Nom) VALUES ('C1', 'Coq')");
    execute(path, "INSERT INTO Eleveur (CodeEle, Nom) VALUES (1, 'Dupont')");
    // NEleveur there already: Nom2 is still given its starting value.
    ouvre(path).AppendField("Eleveur", dao::Field("NEleveur", dao::dbText, 10));
    ASSERT_TRUE(etape(path, 304)) << textes().join("\n").toStdString();
    EXPECT_EQ(liste(path, "SELECT Nom2 FROM Animaux"), "");
    // The field was there before the step, so it is not initialised and keeps its null.
    EXPECT_EQ(liste(path, "SELECT NEleveur FROM Eleveur"), "null");
    EXPECT_TRUE(textes().contains("Version304 La base de Donnée à déja été modifiée"));
    execute(path, "INSERT INTO Animaux (CodeAni, Nom, Nom2) VALUES ('C2', 'Coq', 'Nain')");
    // Refused although written differently: the index ignores case, so COQ nain equals Coq Nain.
    EXPECT_THROW(execute(path, "INSERT INTO Animaux (CodeAni, Nom, Nom2) VALUES ('C3', 'COQ', 'nain')"),
                 dao::Error);
    EXPECT_EQ(ouvre(path).GetTableDef("Animaux").index("Nom")->fieldNames(), (QStringList{"Nom", "Nom2"}));

    // Two races that the new index would refuse are named, and the old index stays.
    QFile::remove(path);
    base(303);
    {
        // The index on Nom is replaced by one that is not unique, since Coq and coq could not both
        // be inserted otherwise. The inner block ends the use of db before the step opens the
        // file.
        dao::Database db = ouvre(path);
        db.DeleteIndex("Animaux", "Nom");
        db.CreateIndex("Animaux", dao::Index("Nom", {"Nom"}, false, false));
        db.Execute("INSERT INTO Animaux (CodeAni, Nom) VALUES ('C1', 'Coq'), ('C2', 'coq')");
    }
    journal.Efface();
    EXPECT_FALSE(etape(path, 304));
    // Exactly one line names the pair, with both codes, so that the user can find the races to
    // correct.
    EXPECT_EQ(textes().filter("(codes C1, C2) : l'index Nom est conservé").size(), 1)
        << textes().join("\n").toStdString();
    const dao::TableDef t = ouvre(path).GetTableDef("Animaux");
    // The index is still the one made above and Nom2 has not been added: the step stopped before
    // changing the table.
    EXPECT_FALSE(t.index("Nom")->Unique);
    EXPECT_EQ(t.field("Nom2"), nullptr);
}

// The CR rows become categories, and the numbering order grows from two halves of 7 places to two
// of 8, with criterion 8 added to the second.
TEST_F(LiftTest, Step305MakesCategoriesAndWidensTheNumberingOrderOnce) {
    const QString path = base(304);
    // Blanks around code and name, a missing number and a fraction, to show how each is cleaned on
    // the way to Categorie.
    execute(path, "INSERT INTO Tables (Pos, Arg, Nbr, Txt, [ON]) VALUES ('CR', ' 2 ', NULL, ' Naines ', -1), "
                  "('CR', '1', 3.6, 'Grandes', 0), ('N°', 'ORDRENUMER', 0, '34700001256000', 0)");
    execute(path, "INSERT INTO InsDet (CodeEle, CodeAni, Type, Seq, NCage) VALUES (1, 'P', 'A', 1, 1)");
    execute(path, "INSERT INTO Animaux (CodeAni, Nom) VALUES ('P', 'Poule')");
    ASSERT_TRUE(etape(path, 305)) << textes().join("\n").toStdString();
    // Blanks are trimmed, 3.6 is rounded to 4, the null becomes 0, and ON is carried over as
    // GestionRec.
    EXPECT_EQ(liste(path, "SELECT CodeCat, NomCat, Nbr1, Nbr2, GestionRec FROM Categorie ORDER BY CodeCat"),
              "1|Grandes|4|0|false 2|Naines|0|0|true");
    EXPECT_EQ(valeur(path, "SELECT count(*) FROM Tables WHERE Pos = 'CR'").toInt(), 0);
    // The halves 3470000 and 1256000 each gain a 0, giving 34700000 and 12560000; then 8 takes the
    // first 0 of the second half, giving 12568000.
    EXPECT_EQ(valeur(path, "SELECT Txt FROM Tables WHERE Arg = 'ORDRENUMER'").toString(), "3470000012568000");
    EXPECT_EQ(liste(path, "SELECT i.Poids, i.Champion, a.Image FROM InsDet i, Animaux a"), "0|0|");
    EXPECT_EQ(
        liste(path, "SELECT Seq, Titre, Constante FROM Etiq2 WHERE Code = '1' AND Seq >= 8 ORDER BY Seq"),
        "8|Jugement|Jugement 01/01/2004 9|Poids|Poids 10|N° Bague|N° Bague");
    EXPECT_EQ(ouvre(path).GetTableDef("Animaux").field("Champion")->DefaultValue, "0");

    // A second run: criterion 8 is not placed twice, values entered since stay, a CR row whose
    // category exists stays in Tables.
    execute(path, "UPDATE Tables SET Txt = '3470000012508000' WHERE Arg = 'ORDRENUMER'");
    execute(path, "UPDATE InsDet SET Poids = 1.5");
    execute(path, "INSERT INTO Tables (Pos, Arg, Nbr, Txt, [ON]) VALUES ('CR', '1', 1, 'Autre', 0)");
    journal.Efface();
    ASSERT_TRUE(etape(path, 305)) << textes().join("\n").toStdString();
    EXPECT_EQ(valeur(path, "SELECT Txt FROM Tables WHERE Arg = 'ORDRENUMER'").toString(), "3470000012508000");
    EXPECT_EQ(liste(path, "SELECT Poids FROM InsDet"), "1.5");
    EXPECT_EQ(liste(path, "SELECT NomCat FROM Categorie WHERE CodeCat = '1'"), "Grandes");
    // The code is taken, so the existing category keeps its name and the CR row is not deleted.
    EXPECT_TRUE(textes().contains("Catégorie 1 déjà présente : la ligne CR est conservée"));
    EXPECT_EQ(valeur(path, "SELECT count(*) FROM Tables WHERE Pos = 'CR'").toInt(), 1);

    // Texts before and after the step. In the first, the second half 23456700 gets its 8 at the
    // first 0. Eight characters have no second half and stay as they are. In the 13 characters of
    // the third, the closing 0 becomes 8 and the length is kept. The empty text stays empty.
    struct Ordre {
        const char* avant;
        const char* apres;
    } ordres[] = {{"3470000123456700", "3470000123456780"},
                  {"12345678", "12345678"},
                  {"1234000012340", "1234000012348"},
                  {"", ""}};
    for (const Ordre& o : ordres) {
        execute(path, "UPDATE Tables SET Txt = ? WHERE Arg = 'ORDRENUMER'", {QString::fromLatin1(o.avant)});
        ASSERT_TRUE(etape(path, 305));
        EXPECT_EQ(valeur(path, "SELECT Txt FROM Tables WHERE Arg = 'ORDRENUMER'").toString(), o.apres)
            << o.avant;
    }
}

// Ring number and weight leave InsDet for the new table Bague, tied to the cage by CageId, with
// buyer and invoice taken from the sales.
TEST_F(LiftTest, Step306MovesRingsIntoBagueWithBuyersAndInvoices) {
    const QString path = base(305);
    // The first category has a null in Nbr2, the second has both numbers; only the first is
    // expected to change.
    execute(path, "INSERT INTO Categorie (CodeCat, NomCat, Nbr1, Nbr2) VALUES ('1', 'Grandes', 4, NULL), "
                  "('2', 'Naines', 3, 2)");
    execute(path, "INSERT INTO SerVet (CodeDep, Nom) VALUES (5, 'DDPP 05'), (13, 'DDPP 13')");
    execute(path, "INSERT INTO Recompense (CodeRec, NomRec, Montant, Mini, Maxi, Ordre) VALUES "
                  "('EXC', 'Excellent', 5, 2, 10, 1)");
    execute(path,
            "INSERT INTO InsDet (CodeEle, CodeAni, Type, Seq, NCage, NBague, Poids, Vendu, NoteRec) VALUES "
            "(1, 'P', 'A', 1, 1, 'A', 0, 0, 95), (1, 'P', 'A', 2, 2, '12', NULL, -1, 0), "
            "(1, 'P', 'A', 3, 3, NULL, 1.5, 0, 0), (1, 'P', 'A', 4, 4, '', 2.5, 0, 0), "
            "(1, 'P', 'A', 5, 5, 'FR5', 1, 0, 0)");
    execute(
        path,
        "INSERT INTO Ventes (NCage, Date, TypeVente, Paiment, Pve, CodeAch, NFacture) VALUES "
        "(2, '2004-01-01 10:00:00', 'Ve', 'C', 5, 14, 6), (2, '2004-01-01 11:00:00', 'Ve', 'C', 5, 15, 7), "
        "(5, '2004-01-01 10:00:00', 'Ve', 'C', 5, 16, 8)");
    ASSERT_TRUE(etape(path, 306)) << textes().join("\n").toStdString();
    // Cage 1 is left out. Cage 2 has two sales and takes buyer and invoice of the earlier one.
    // Cages 3 and 4 have no ring number but a weight, which is enough for a row. Cage 5 is not
    // marked as sold, so its sale line is ignored and both values are 0.
    EXPECT_EQ(liste(path, "SELECT i.NCage, b.NBague, b.Poids, b.CodeAch, b.NFacture FROM Bague b "
                          "JOIN InsDet i ON i.CageId = b.CageId ORDER BY i.NCage"),
              "2|12|null|14|6 3|null|1.5|0|0 4|null|2.5|0|0 5|FR5|1|0|0");
    EXPECT_TRUE(textes().contains("Cage 1 : numéro de bague « A » d'un caractère sans poids, non repris"));
    // The number 5 becomes the two-character text 05, so the codes sort properly as text.
    EXPECT_EQ(liste(path, "SELECT CodeDep FROM SerVet ORDER BY CodeDep"), "05 13");
    // The category with a null in Nbr2 ends with 0 in both numbers, losing its 4; the complete one
    // keeps 3 and 2.
    EXPECT_EQ(liste(path, "SELECT Nbr1, Nbr2 FROM Categorie ORDER BY CodeCat"), "0|0 3|2");
    // Mini and Maxi change type to Single, checked below, and must keep their values through it.
    EXPECT_EQ(liste(path, "SELECT Mini, Maxi FROM Recompense"), "2|10");
    EXPECT_EQ(liste(path, "SELECT DISTINCT BagueID FROM Ventes"), "0");
    EXPECT_EQ(liste(path, "SELECT NoteRec FROM InsDet WHERE NCage = 1"), "95");
    EXPECT_EQ(ouvre(path).GetProperty("VersionVoly").toInt(), 0);
    const dao::TableDef insdet = ouvre(path).GetTableDef("InsDet");
    EXPECT_EQ(insdet.field("NBague"), nullptr);
    EXPECT_EQ(insdet.field("Poids"), nullptr);
    EXPECT_EQ(insdet.field("NoteRec")->Type, dao::dbSingle);
    EXPECT_EQ(ouvre(path).GetTableDef("Recompense").field("Mini")->Type, dao::dbSingle);
    EXPECT_EQ(ouvre(path).GetTableDef("SerVet").index("CodeDep")->fieldNames(), QStringList{"CodeDep"});
    // A ring names an existing cage and goes with it.
    EXPECT_THROW(execute(path, "INSERT INTO Bague (CageId, NBague) VALUES (999, 'X1')"), dao::Error);
    // The ring row of cage 2 goes with its cage, which leaves three of the four.
    execute(path, "DELETE FROM InsDet WHERE NCage = 2");
    EXPECT_EQ(valeur(path, "SELECT count(*) FROM Bague").toInt(), 3);

    // A second run leaves the rings, codes, sale links and the property as they are.
    execute(path, "UPDATE Ventes SET BagueID = 1 WHERE NCage = 5");
    // Set to something other than the starting 0, so that a second run that created the property
    // again would show.
    ouvre(path).SetProperty("VersionVoly", 36);
    journal.Efface();
    ASSERT_TRUE(etape(path, 306)) << textes().join("\n").toStdString();
    EXPECT_EQ(valeur(path, "SELECT count(*) FROM Bague").toInt(), 3);
    EXPECT_EQ(liste(path, "SELECT CodeDep FROM SerVet ORDER BY CodeDep"), "05 13");
    EXPECT_EQ(liste(path, "SELECT BagueID FROM Ventes WHERE NCage = 5"), "1");
    EXPECT_EQ(ouvre(path).GetProperty("VersionVoly").toInt(), 36);
    EXPECT_EQ(textes().last(), "Fin modification 3.06");
}

// The codes are checked before anything is changed: one code of three digits fails the step,
// leaves CodeDep a number and creates no Bague table.
TEST_F(LiftTest, Step306RefusesADepartmentCodeThatDoesNotFitAndChangesNothing) {
    const QString path = base(305);
    execute(path, "INSERT INTO SerVet (CodeDep, Nom) VALUES (971, 'DAAF Guadeloupe')");
    EXPECT_FALSE(etape(path, 306));
    EXPECT_TRUE(textes().contains(
        "Service vétérinaire « DAAF Guadeloupe » : le code département 971 ne tient pas en deux caractères"));
    EXPECT_EQ(ouvre(path).GetTableDef("SerVet").field("CodeDep")->Type, dao::dbInteger);
    EXPECT_FALSE(ouvre(path).HasTable("Bague"));
}
