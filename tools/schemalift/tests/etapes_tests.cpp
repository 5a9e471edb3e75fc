// Each step on a database of the version before it, with the worked examples.
#include "tools/schemalift/tests/fixture.h"

#include "schema/labels.h"
#include "tools/schemalift/detection.h"
#include "tools/schemalift/steps/etiquettes.h"

using namespace schemalift;

// Upgrades small databases through steps 4.00 to 4.07 and compares the resulting rows, table
// structure and log lines with worked values. Tests build a file with base, fill it with execute,
// run etape, then read it back through liste, valeur, ouvre and textes. Where a test runs several
// steps, it takes them in ascending order on one file, because a step works on what the step
// before it left. The log is cleared with journal.Efface where a check must see a later run alone.
// The last test calls the label functions directly instead of going through etape.
TEST_F(LiftTest, Step400NumbersThreeAwardsWithoutGrades) {
    const QString path = base(306);
    // The stray spaces in codes and names must be trimmed. Mini and Maxi must play no part, since
    // no GererNote row is inserted: B covers 90 to 92 and still gives a single row.
    execute(path,
            "INSERT INTO Recompense (CodeRec, NomRec, Montant, Mini, Maxi, Ordre) VALUES "
            "(' B', 'Bien ', 2, 90, 92, 2), ('A', ' Excellent', 5, 95, 97, 1), ('C', 'Assez', 1, 0, 0, 3)");
    execute(path, "INSERT INTO Tables (Pos, Arg, Nbr, Txt, [ON]) VALUES ('CA', '2', 4, 'Note', -1)");
    // A failed step stops the test here and prints the whole log, as the checks below would only
    // report its consequences.
    ASSERT_TRUE(etape(path, 400)) << textes().join("\n").toStdString();
    // liste joins fields with "|" and rows with a space, and writes a database null as "null", so
    // a null and an empty string can be told apart. Each award starts a new hundred: 101, 201,
    // 301. The numbers do not follow Ordre, which is 2 for the award numbered 101.
    EXPECT_EQ(
        liste(path,
              "SELECT NRec, CodeRec, NomRec, Montant + 0, Ordre, ASupprimer FROM RecompenseV2 ORDER BY NRec"),
        "101|B|Bien|2|2|null 201|A|Excellent|5|1|null 301|C|Assez|1|3|null");
    EXPECT_FALSE(ouvre(path).HasTable("Recompense"));
    // The step overwrites Nbr (4 becomes 99) and switches ON off, but leaves Txt alone.
    EXPECT_EQ(liste(path, "SELECT Nbr, [ON], Txt FROM Tables WHERE Pos = 'CA' AND Arg = '2'"),
              "99|false|Note");
    EXPECT_EQ(textes().first(), "Début modification 4.00");
    EXPECT_EQ(textes().last(), "Fin modification 4.00");
}

// With a GererNote row, an award that has a grade range becomes one row per grade, both ends
// included, numbered on from the start of its hundred.
TEST_F(LiftTest, Step400GivesOneAwardPerGrade) {
    // nbr is the GererNote setting and decides the spacing of the grades. For 95 to 97, 1 gives
    // half points, so five rows numbered 101 to 105, and 0 gives tenths, so 21 rows numbered 101
    // to 121.
    struct Cas {
        int nbr;
        int rows;
        const char* first;
        const char* last;
    } cas[] = {{1, 5, "101", "105"}, {0, 21, "101", "121"}};
    for (const Cas& c : cas) {
        // Both cases use the same file, so the one left by the previous case has to go before base
        // builds a new one.
        QFile::remove(dir + "Show.mdb");
        const QString path = base(306);
        execute(path, "INSERT INTO Tables (Pos, Arg, Nbr, Txt, [ON]) VALUES ('PM', 'GererNote', ?, '', -1)",
                {c.nbr});
        // The long name is exactly 30 characters, so nothing of the " / 96" suffix fits and the
        // converted name equals the one entered here.
        execute(path,
                "INSERT INTO Recompense (CodeRec, NomRec, Montant, Mini, Maxi, Ordre) VALUES "
                "('A', 'Un nom de récompense bien long', 5, 95, 97, 1), ('Z', 'Sans note', 1, 0, 0, 2)");
        execute(path,
                "INSERT INTO InsDet (CodeEle, CodeAni, Type, Seq, NCage, Rec, NoteRec) VALUES "
                "(1, 'P', 'A', 1, 1, 'A', 96), (1, 'P', 'A', 2, 2, 'Z', 0), (1, 'P', 'A', 3, 3, '', 0), "
                "(1, 'P', 'A', 4, 4, 'Z', NULL)");
        ASSERT_TRUE(etape(path, 400)) << textes().join("\n").toStdString();
        // The limit of 200 isolates the first award, because the second one takes 201 in both
        // cases.
        EXPECT_EQ(valeur(path, "SELECT count(*) FROM RecompenseV2 WHERE NRec < 200").toInt(), c.rows);
        EXPECT_EQ(valeur(path, "SELECT min(NRec) FROM RecompenseV2").toString(), c.first);
        EXPECT_EQ(valeur(path, "SELECT max(NRec) FROM RecompenseV2 WHERE NRec < 200").toString(), c.last);
        // The name, " / " and the grade, cut to the field's 30 characters.
        EXPECT_EQ(
            valeur(path, "SELECT NomRec FROM RecompenseV2 WHERE CodeRec = ?", {TexteNote(96)}).toString(),
            "Un nom de récompense bien long");
        // Mini and Maxi are both 0 for this award, so it has no grades: it keeps its own code and
        // its name gets no suffix.
        EXPECT_EQ(valeur(path, "SELECT NomRec FROM RecompenseV2 WHERE CodeRec = 'Z'").toString(),
                  "Sans note");
        EXPECT_EQ(valeur(path, "SELECT CodeRec FROM RecompenseV2 WHERE NRec = 201").toString(), "Z");
        // Cages: by grade, by code, none; a Null grade counts as no grade.
        EXPECT_EQ(liste(path, "SELECT NRec FROM InsDet ORDER BY NCage"),
                  QString("%1 201 null 201")
                      .arg(valeur(path, "SELECT NRec FROM RecompenseV2 WHERE CodeRec = ?", {TexteNote(96)})
                               .toInt()));
        // Once NRec links a cage to its award, the old Rec and NoteRec must be gone, or the table
        // would hold two answers to the same question.
        const dao::TableDef insdet = ouvre(path).GetTableDef("InsDet");
        EXPECT_EQ(insdet.field("Rec"), nullptr);
        EXPECT_EQ(insdet.field("NoteRec"), nullptr);
        EXPECT_EQ(ouvre(path).GetTableDef("Categorie").field("GestionRec"), nullptr);
        journal.Efface();
    }
    // This text becomes the CodeRec of the graded rows and is used above to find them, so a whole
    // grade must come out without decimals.
    EXPECT_EQ(TexteNote(96), "96");
}

// Covers two limits of the numbering: an award with more grades than its hundred can hold, and
// numbers above 32767, the top of a signed 16-bit integer.
TEST_F(LiftTest, Step400HandsOutTheNextFreeNumbersAndLeavesOutThoseOutOfRange) {
    const QString path = base(306);
    execute(path, "INSERT INTO Tables (Pos, Arg, Nbr, Txt, [ON]) VALUES ('PM', 'GererNote', 0, '', -1)");
    // In tenths, 80 to 100 makes 201 grades, numbered 101 to 301. That runs past 201, where the
    // second award would otherwise start. The second award covers 100, 100.1 and 100.2.
    execute(path, "INSERT INTO Recompense (CodeRec, NomRec, Montant, Mini, Maxi, Ordre) VALUES "
                  "('A', 'Large', 5, 80, 100, 1), ('B', 'Suivante', 2, 100, 100.2, 2)");
    ASSERT_TRUE(etape(path, 400)) << textes().join("\n").toStdString();
    EXPECT_EQ(valeur(path, "SELECT max(NRec) FROM RecompenseV2 WHERE NomRec LIKE 'Large%'").toInt(), 301);
    // The grade 100 belongs to the first award; the next award's own grades follow 301.
    EXPECT_TRUE(textes().contains("Récompense en double : " + TexteNote(100)));
    // The refused duplicate uses up no number, so 100.1 and 100.2 take 302 and 303 without a gap.
    EXPECT_EQ(liste(path, "SELECT NRec FROM RecompenseV2 WHERE NomRec LIKE 'Suivante%' ORDER BY NRec"),
              "302 303");

    // The new database has no GererNote row, so each award gives one number again, and award i
    // gets 100 * i + 1.
    QFile::remove(path);
    base(306);
    dao::Database db = ouvre(path);
    // The count passes the limit by two awards: 327 gives 32701, which fits, while 328 and 329
    // give 32801 and 32901. The zero-padded codes sort as text in the same order as i, so number
    // and code agree whether rows are read by code or by insertion.
    for (int i = 1; i <= 329; ++i)
        db.Execute(
            "INSERT INTO Recompense (CodeRec, NomRec, Montant, Mini, Maxi, Ordre) VALUES (?, ?, 1, 0, 0, 1)",
            {QString::number(i).rightJustified(3, '0'), QString("R%1").arg(i)}, dao::dbFailOnError);
    // One cage on each side of the limit: award 327 is converted, award 328 is refused.
    db.Execute("INSERT INTO InsDet (CodeEle, CodeAni, Type, Seq, NCage, Rec, NoteRec) VALUES "
               "(1, 'P', 'A', 1, 1, '327', 0), (1, 'P', 'A', 2, 2, '328', 0)",
               {}, dao::dbFailOnError);
    db.Close();
    journal.Efface();
    // Reset so that the count checked below belongs to this run alone.
    bips = 0;
    // A show with more awards than the numbers hold is still upgraded: the awards past the range
    // are refused and named, the others converted.
    ASSERT_TRUE(etape(path, 400)) << textes().join("\n").toStdString();
    EXPECT_TRUE(
        textes().contains(QStringLiteral("Numéro de récompense 32801 hors limite (32767 au plus) pour la "
                                         "récompense 328 : non reprise")));
    EXPECT_TRUE(
        textes().contains(QStringLiteral("Numéro de récompense 32901 hors limite (32767 au plus) pour la "
                                         "récompense 329 : non reprise")));
    // Two refused awards, two beeps. Any further beep added to the step would break this count.
    EXPECT_EQ(bips, 2);
    EXPECT_EQ(liste(path, "SELECT count(*), max(NRec) FROM RecompenseV2"), "327|32701");
    EXPECT_FALSE(ouvre(path).HasTable("Recompense"));
    // The cage of a refused award keeps no number, and the log says so.
    EXPECT_EQ(liste(path, "SELECT NCage, NRec FROM InsDet ORDER BY NCage"), "1|32701 2|null");
    // One copy of the log, so that begin() and end() below belong to the same list.
    const QStringList lignes = textes();
    EXPECT_TRUE(std::any_of(lignes.begin(), lignes.end(), [](const QString& l) {
        return l.startsWith(QStringLiteral("Cage de l'éleveur 1")) &&
               l.contains(QStringLiteral("la récompense 328 n'existe pas"));
    })) << textes().join("\n").toStdString();
}

// The points per award move from packed Tables rows to ParamPoint, and the label rows get their
// new fields.
TEST_F(LiftTest, Step400ConvertsThePointsAndTheLabelFields) {
    const QString path = base(306);
    execute(path, "INSERT INTO Recompense (CodeRec, NomRec, Montant, Mini, Maxi, Ordre) VALUES ('EXC', "
                  "'Excellent', 5, 0, 0, 1)");
    // In an RP row, Arg packs award code, cage type and category: 'EXCA1' splits into EXC, A and
    // 1. 'EXCB' has no category, which is stored as a single space. XYZ matches no award, so its
    // row gives nothing in ParamPoint.
    execute(path, "INSERT INTO Tables (Pos, Arg, Nbr, Txt, [ON]) VALUES ('RP', 'EXCA1', 10, '', 0), ('RP', "
                  "'EXCB', 7, '', 0), "
                  "('RP', 'XYZA1', 3, '', 0)");
    ASSERT_TRUE(etape(path, 400)) << textes().join("\n").toStdString();
    EXPECT_EQ(liste(path, "SELECT NRec, TypeCage, Cat, Nbr FROM ParamPoint ORDER BY TypeCage"),
              "101|A|1|10 101|B| |7");
    // The RP rows are all removed, including the one for XYZ that could not be converted.
    EXPECT_EQ(valeur(path, "SELECT count(*) FROM Tables WHERE Pos = 'RP'").toInt(), 0);
    EXPECT_EQ(liste(path, "SELECT Seq, Titre FROM Etiq2 WHERE Code = '1' AND Seq >= 6 ORDER BY Seq"),
              "6|A Vendre 7|Jugement 8|Poids 9|N° Bague");
    EXPECT_EQ(valeur(path, "SELECT count(*) FROM Etiq2 WHERE Code = 'VT'").toInt(), 8);
    // A second run finds the database converted and leaves it.
    journal.Efface();
    ASSERT_TRUE(etape(path, 400));
    EXPECT_EQ(textes().at(1), "Version400 La base de Donnée à déja été modifiée");
    // Adding the label rows a second time would raise this count.
    EXPECT_EQ(valeur(path, "SELECT count(*) FROM Etiq2 WHERE Code = '1'").toInt(), 10);
}

TEST_F(LiftTest, Step401PutsEveryBreederInClubOneAndCopiesTheAwards) {
    const QString path = base(400);
    execute(path, "INSERT INTO Eleveur (CodeEle, Nom) VALUES (1, 'Dupont'), (2, 'Martin')");
    // Numbers are copied as they stand: 202 stays 202 and does not open a new hundred. Only the
    // spaces around code and name are removed.
    execute(path, "INSERT INTO RecompenseV2 (NRec, CodeRec, NomRec, Montant, Ordre) VALUES "
                  "(101, ' A ', 'Excellent ', 5, 1), (201, 'B', 'Bien', 2, 2), (202, 'C', 'Assez', 1, 3)");
    ASSERT_TRUE(etape(path, 401)) << textes().join("\n").toStdString();
    EXPECT_EQ(liste(path, "SELECT NSoc FROM Eleveur"), "1 1");
    // The leading space belongs to the stored name.
    EXPECT_EQ(liste(path, "SELECT NSoc, NomSoc FROM Societe"), "1| Aucune société");
    EXPECT_EQ(liste(path, "SELECT NRec, CodeRec, NomRec, ASupprimer FROM RecompenseV3 ORDER BY NRec"),
              "101|A|Excellent|null 201|B|Bien|null 202|C|Assez|null");
    EXPECT_FALSE(ouvre(path).HasTable("RecompenseV2"));
    // Deleting the club takes its breeders with it, so both rows of Eleveur disappear. Anyone
    // removing club 1 after this step must expect that.
    execute(path, "DELETE FROM Societe WHERE NSoc = 1");
    EXPECT_EQ(valeur(path, "SELECT count(*) FROM Eleveur").toInt(), 0);
}

// An unusable award or an unknown code on a cage is logged and passed over, while the step still
// succeeds and removes the old fields.
TEST_F(LiftTest, Steps400And401GoPastAStaleAwardCodeAndAnAwardWithoutCodeOrName) {
    const QString path = base(306);
    // A refused award still uses up its hundred: the blank code comes first, so EXC gets 201 and
    // not 101.
    execute(path, "INSERT INTO Recompense (CodeRec, NomRec, Montant, Mini, Maxi, Ordre) VALUES "
                  "('  ', 'Vide', 1, 0, 0, 1), ('EXC', 'Excellent', 5, 0, 0, 2), ('V', '  ', 1, 0, 0, 3)");
    execute(path, "INSERT INTO InsDet (CodeEle, CodeAni, Type, Seq, NCage, Rec, NoteRec) VALUES "
                  "(7, 'P', 'A', 1, 0, 'EXC', 0), (7, 'P', 'A', 2, 0, 'ZZZ', 0)");
    // The database assigns CageID, and it must be read before the step runs, because Rec no longer
    // exists afterwards.
    const QString stale = valeur(path, "SELECT CageID FROM InsDet WHERE Rec = 'ZZZ'").toString();
    ASSERT_TRUE(etape(path, 400)) << textes().join("\n").toStdString();
    EXPECT_EQ(liste(path, "SELECT NRec, CodeRec FROM RecompenseV2"), "201|EXC");
    EXPECT_EQ(liste(path, "SELECT Seq, NRec FROM InsDet ORDER BY Seq"), "1|201 2|null");
    EXPECT_TRUE(
        textes().contains("Cage de l'éleveur 7 (CageID " + stale +
                          ", NCage 0) : la récompense ZZZ n'existe pas, la cage reste sans récompense"))
        << textes().join("\n").toStdString();
    // The message quotes the code as stored. A code of two spaces is therefore expected with both
    // spaces, although it counts as blank.
    const auto refus = [](const QString& code) {
        return "Récompense « " + code + " » sans code ou sans nom : non reprise";
    };
    EXPECT_TRUE(textes().contains(refus("  ")));
    EXPECT_TRUE(textes().contains(refus("V")));
    // Refusals are an expected outcome, so none of them may appear in the log as an error.
    for (const QString& l : textes()) EXPECT_FALSE(l.startsWith("Erreur")) << l.toStdString();
    EXPECT_EQ(ouvre(path).GetTableDef("InsDet").field("Rec"), nullptr);

    // 4.01 on awards numbered by 4.00: a blank code or name is left out, the others are copied.
    execute(path, "INSERT INTO RecompenseV2 (NRec, CodeRec, NomRec, Montant, Ordre) VALUES "
                  "(301, ' ', 'Blanc', 1, 3), (401, 'B', ' ', 1, 4), (501, 'C', 'Assez', 1, 5)");
    journal.Efface();
    ASSERT_TRUE(etape(path, 401)) << textes().join("\n").toStdString();
    EXPECT_EQ(liste(path, "SELECT NRec, CodeRec FROM RecompenseV3 ORDER BY NRec"), "201|EXC 501|C");
    EXPECT_TRUE(textes().contains(refus(" ")));
    EXPECT_TRUE(textes().contains(refus("B")));
    EXPECT_FALSE(ouvre(path).HasTable("RecompenseV2"));
}

// Runs 4.02 and 4.03 in turn on one file, then 4.02 again on the result.
TEST_F(LiftTest, Steps402And403AddNamesWidenRingsAndMakeCageTypes) {
    const QString path = base(401);
    execute(path, "INSERT INTO Animaux (CodeAni, Nom, Nom2) VALUES ('P1', 'Poule', '')");
    execute(path, "INSERT INTO InsDet (CodeEle, CodeAni, Type, Seq, NCage) VALUES (1, 'P1', 'A', 1, 1)");
    execute(path, "INSERT INTO Bague (CageID, NBague, Poids) VALUES (1, 'FR12345678', 1)");
    // Each TA row becomes a cage type: Arg gives Type, Txt gives Nom, Nbr gives Prix and ON gives
    // VteM, with -1 read as true. NbrA is set to 1. Type C has a null name, so its code serves as
    // the name.
    execute(path, "INSERT INTO Tables (Pos, Arg, Nbr, Txt, [ON]) VALUES ('TA', 'A', 4.5, 'Simple', -1), "
                  "('TA', 'B', 8, 'Double', 0), ('TA', 'C', 2, NULL, 0)");
    ASSERT_TRUE(etape(path, 402));
    // The new names are empty strings; nulls would print as "null|null".
    EXPECT_EQ(liste(path, "SELECT Nom3, Nom4 FROM Animaux"), "|");
    ASSERT_TRUE(etape(path, 403)) << textes().join("\n").toStdString();
    EXPECT_EQ(liste(path, "SELECT Type, Nom, Prix + 0, NbrA, VteM FROM TypeCage ORDER BY Type"),
              "A|Simple|4.5|1|true B|Double|8|1|false C|C|2|1|false");
    EXPECT_TRUE(textes().contains("Type de cage C sans nom : nommé C"));
    EXPECT_EQ(valeur(path, "SELECT count(*) FROM Tables WHERE Pos = 'TA'").toInt(), 0);
    EXPECT_EQ(ouvre(path).GetTableDef("Bague").field("NBague")->Size, 20);
    // The 18 characters use the new width of 20, and the count after it shows that the existing
    // ring row is still there.
    execute(path, "UPDATE Bague SET NBague = 'FR1234567890123456'");
    EXPECT_EQ(valeur(path, "SELECT count(*) FROM Bague").toInt(), 1);
    // Re-run: the names are there already, the update does not run again.
    execute(path, "UPDATE Animaux SET Nom3 = 'Hen'");
    journal.Efface();
    ASSERT_TRUE(etape(path, 402));
    EXPECT_TRUE(textes().contains("Version402 La base de Donnée à déja été modifiée"));
    EXPECT_EQ(valeur(path, "SELECT Nom3 FROM Animaux").toString(), "Hen");
}

// The longest step: it touches cage numbers, sort tables, label models, indexes and several new
// fields, so the data below gives each of these something to work on.
TEST_F(LiftTest, Step404WidensCageNumbersAndSeedsTheNumberingTables) {
    const QString path = base(403);
    // Two more label models with different fates: CHEQU takes over the label rows of Code 6, while
    // Enve receives a copy of the other rows.
    execute(path, "INSERT INTO Etiq (Code, Nom) VALUES ('CHEQU', 'Chèques'), ('Enve', 'Enveloppes')");
    execute(path, "INSERT INTO Etiq2 (Code, Seq, Titre, Aff, Police, Size, Color) VALUES ('6', 0, 'Montant', "
                  "-1, 'Arial', 10, 0)");
    // 32000 still fits a signed 16-bit field, whose top is 32767. The later updates to 40000
    // succeed only if both InsDet and Ventes were widened.
    execute(path, "INSERT INTO InsDet (CodeEle, CodeAni, Type, Seq, NCage) VALUES (1, 'P', 'A', 1, 32000)");
    execute(
        path,
        "INSERT INTO Ventes (NCage, Date, TypeVente, Pve) VALUES (32000, '2024-11-01 10:00:00', 'V', 10)");
    execute(path, "INSERT INTO Tables (Pos, Arg, Nbr, Txt, [ON]) VALUES ('N°', 'ORDRENUMER', 0, "
                  "'3470000012568000', 0), "
                  "('CA', '2', 3, 'Note', -1)");
    execute(path, "INSERT INTO TypeCage (Type, Nom, Prix, NbrA, VteM) VALUES ('A', 'Simple', 4, 1, 0)");
    execute(path, "INSERT INTO Eleveur (CodeEle, Nom, NSoc) VALUES (1, 'Dupont', 1)");
    execute(path, "INSERT INTO Bague (CageID, NBague, Poids) VALUES (1, 'FR1', 1)");
    ASSERT_TRUE(etape(path, 404)) << textes().join("\n").toStdString();
    for (const QString& l : textes()) EXPECT_FALSE(l.startsWith("Erreur")) << l.toStdString();
    // The lines with their accents as written, none read back as Latin-1 ("CrÃ©ation").
    EXPECT_EQ(textes().count(QStringLiteral("Création Index Clef")), 5) << textes().join("\n").toStdString();
    EXPECT_EQ(textes().first(), "Début modification 4.04");
    // Unlike 4.00, the log ends here with an update query, so a new action placed after it in the
    // step changes this line.
    EXPECT_EQ(textes().last(), "Requete de mise à jour : UPDATE Eleveur SET JouA = 'A'");
    execute(path, "UPDATE InsDet SET NCage = 40000");
    execute(path, "UPDATE Ventes SET NCage = 40000");
    EXPECT_EQ(valeur(path, "SELECT NCage FROM InsDet").toInt(), 40000);
    // The ring refers to the cage by CageID and must survive the change made to InsDet.
    EXPECT_EQ(valeur(path, "SELECT count(*) FROM Bague").toInt(), 1);
    EXPECT_EQ(valeur(path, "SELECT count(*) FROM TriCage").toInt(), 11);
    // The expected numbers 1, 2, 5, 6, 8 stand in this order in the ORDRENUMER text inserted
    // above, followed there only by zeros.
    EXPECT_EQ(liste(path, "SELECT CodeCat, Ordre, Numero FROM TriByCat ORDER BY Ordre"),
              "A|1|1 A|2|2 A|3|5 A|4|6 A|5|8");
    EXPECT_EQ(valeur(path, "SELECT Txt FROM Tables WHERE Pos = 'CA' AND Arg = '2'").toString(),
              "Prix Honneur");
    EXPECT_EQ(liste(path, "SELECT Nbr, Txt, [ON] FROM Tables WHERE Pos = 'LC' AND Arg = '7'"),
              "12|N° Col|false");
    EXPECT_EQ(liste(path, "SELECT DISTINCT CodeEt FROM Etiq2 WHERE Code = '6'"), "CHEQU");
    // Rows outside Code 6 go to L7163 and are then duplicated for Enve, so both models must end
    // with the same 38 rows.
    EXPECT_EQ(valeur(path, "SELECT count(*) FROM Etiq2 WHERE CodeEt = 'L7163'").toInt(), 38);
    EXPECT_EQ(valeur(path, "SELECT count(*) FROM Etiq2 WHERE CodeEt = 'Enve'").toInt(), 38);
    EXPECT_TRUE(textes().contains("Duplication Etiq2 pour le CodeEt=Enve"));
    // The log names the model, not the statement's placeholder.
    EXPECT_TRUE(textes().contains("Requete de mise à jour : UPDATE Etiq2 SET CodeEt = 'L7163' WHERE Code "
                                  "<> '6' AND CodeEt IS NULL"))
        << textes().join("\n").toStdString();
    for (const QString& l : textes()) EXPECT_FALSE(l.contains("?")) << l.toStdString();
    EXPECT_EQ(liste(path, "SELECT JouA FROM Eleveur"), "A");
    // The short name comes from the name 'Simple', not from the type code A.
    EXPECT_EQ(liste(path, "SELECT NomCourt FROM TypeCage"), "S");
    // On existing cages the new number fields start at 0 and the new text field at an empty
    // string, not null.
    EXPECT_EQ(liste(path, "SELECT NumeroPH, ChampionEC, NCollec FROM InsDet"), "0||0");
    const dao::TableDef etiq2 = ouvre(path).GetTableDef("Etiq2");
    // The same Code and Seq now occur once per label model, as with L7163 and Enve, so an index
    // unique on those two alone could not hold the copies. The primary key Clef takes its place.
    EXPECT_EQ(etiq2.index("CodeSeq"), nullptr);
    ASSERT_NE(etiq2.index("Clef"), nullptr);
    EXPECT_TRUE(etiq2.index("Clef")->Primary);
    EXPECT_FALSE(ouvre(path).GetTableDef("PrixH").index("CodePH")->Unique);
}

TEST_F(LiftTest, Step404WithoutLabelModelGivesTheRowsTheModelItCreates) {
    const QString path = base(403);
    // With no model left, the step has nothing to assign to the existing label rows and must first
    // create one.
    execute(path, "DELETE FROM Etiq");
    ASSERT_TRUE(etape(path, 404)) << textes().join("\n").toStdString();
    // A row left with a null CodeEt would belong to no model.
    EXPECT_EQ(valeur(path, "SELECT count(*) FROM Etiq2 WHERE CodeEt IS NULL").toInt(), 0);
    EXPECT_EQ(valeur(path, "SELECT count(*) FROM Etiq WHERE Code = 'L7163'").toInt(), 1);
    EXPECT_TRUE(textes().contains("Aucun modèle d'étiquette : création du modèle L7163"));
}

// Runs 4.05 to 4.07 in turn on one file and repeats each of them to show that later entries
// survive.
TEST_F(LiftTest, Steps405To407WidenNamesAndMail) {
    const QString path = base(404);
    execute(path, "INSERT INTO Animaux (CodeAni, Nom, Nom2, Nom3, Nom4) VALUES ('P1', 'Poule', 'Hen', "
                  "'Gallina', 'Huhn')");
    execute(path, "INSERT INTO Categorie (CodeCat, NomCat) VALUES ('1', 'Grandes')");
    execute(path, "INSERT INTO SerVet (CodeDep, Nom, Mail) VALUES ('29', 'DDPP 29', NULL), ('56', 'DDPP 56', "
                  "'a@b.fr')");
    ASSERT_TRUE(etape(path, 405)) << textes().join("\n").toStdString();
    EXPECT_EQ(liste(path, "SELECT Nom, Nom2, Nom3, Nom4 FROM Animaux"), "Poule|Hen|Gallina|Huhn");
    // Exactly 40 characters, the full new width. The second run of 4.05 must not shorten it.
    execute(path, "UPDATE Animaux SET Nom = ?", {QString(40, 'x')});
    const dao::TableDef animaux = ouvre(path).GetTableDef("Animaux");
    // Widening the field must not lose the unique index on it.
    EXPECT_TRUE(animaux.index("Nom")->Unique);
    EXPECT_EQ(animaux.field("Nom4")->Size, 40);
    ASSERT_TRUE(etape(path, 405));
    EXPECT_EQ(valeur(path, "SELECT Nom FROM Animaux").toString(), QString(40, 'x'));
    ASSERT_TRUE(etape(path, 406));
    // Categories that already exist get the reduction switched on.
    EXPECT_EQ(liste(path, "SELECT ReducMbr FROM Categorie"), "true");
    ASSERT_TRUE(etape(path, 407)) << textes().join("\n").toStdString();
    EXPECT_EQ(liste(path, "SELECT NomSerVet FROM Categorie"), "");
    // The null address comes back as an empty string, the entered one is kept, and both rows get
    // the same starting date.
    EXPECT_EQ(liste(path, "SELECT Mail, substr(DtModif, 1, 10) FROM SerVet ORDER BY CodeDep"),
              "|2000-01-01 a@b.fr|2000-01-01");
    const dao::TableDef servet = ouvre(path).GetTableDef("SerVet");
    // Mail is now the last field of the table, so code that reached the fields of SerVet by
    // position would be affected.
    EXPECT_EQ(servet.Fields.back().Name, "Mail");
    EXPECT_EQ(servet.Fields.back().Size, 100);
    // A second run of 4.06 or 4.07 keeps what was entered since.
    execute(path, "UPDATE Categorie SET ReducMbr = 0, NomSerVet = 'DDPP'");
    journal.Efface();
    ASSERT_TRUE(etape(path, 406));
    ASSERT_TRUE(etape(path, 407));
    EXPECT_TRUE(textes().contains("Version406 La base de Donnée à déja été modifiée"));
    EXPECT_EQ(liste(path, "SELECT ReducMbr, NomSerVet FROM Categorie"), "false|DDPP");
}

// Both label functions find rows by their key: a missing row is added, and a row that is present
// is not added twice.
TEST_F(LiftTest, LabelRowsAddedByKeyOnly) {
    const QString path = base(306);
    {
        // The inner block destroys db before liste reads the file again.
        dao::Database db = ouvre(path);
        db.Execute("UPDATE Etiq2 SET Titre = 'Prix Euro' WHERE Code = '1' AND Seq = 7");
        db.Execute("DELETE FROM Etiq2 WHERE Code = 'VT' AND Seq = 8");
        AjoutEuro_Etiq2(db, journal);
    }
    // Comparing the whole list checks the order too, and that nothing else was logged. Row 1/7
    // exists under its old title and is only renamed; row VT/8 is missing and is added.
    EXPECT_EQ(textes(), (QStringList{"Ouverture table Etiq2", "Test CodeSeq 1/7 pour Prix 2",
                                     "Change Prix Euro => Prix 2", "Test CodeSeq VT/8 pour Prix 2",
                                     "Ajout CodeSeq VT/8"}));
    EXPECT_EQ(liste(path, "SELECT Titre, Size, Under FROM Etiq2 WHERE Code = 'VT' AND Seq = 8"),
              "Prix 2|24|true");

    // A second file name keeps this database apart from the 3.06 one above.
    const QString actuelle = base(407, "Actuelle.mdb");
    execute(actuelle, "DELETE FROM Etiq2 WHERE CodeEt = 'L7163' AND Code = '2' AND Seq = 5");
    // This key is present and only its title differs, so the check must leave the row alone.
    execute(actuelle, "UPDATE Etiq2 SET Titre = 'Autre' WHERE CodeEt = 'L7163' AND Code = '1' AND Seq = 3");
    journal.Efface();
    // The callback returns vbIgnore whatever it is asked, so the run needs no user.
    VerifieEtiquettes(actuelle, home.folder("job") + "Log.TXT", journal,
                      [](const auto&) { return ui::vbIgnore; }, {});
    EXPECT_EQ(textes(), (QStringList{"Ouvre Base de donnée", "Ouvre Table Etiq", "Ouvre Table Etiq2",
                                     "Debut Test", "Ajout Enregistrement Cd_Et:L7163 Code:2 Seq:5 Titre:Pays",
                                     "Fin Test fermeture Table, Bd et Log"}));
    // The row comes back with its layout values as well as its title.
    EXPECT_EQ(liste(actuelle, "SELECT Aff, PosH, PosL, Size FROM Etiq2 WHERE Code = '2' AND Seq = 5"),
              "false|26|5|12");
    EXPECT_EQ(liste(actuelle, "SELECT Titre FROM Etiq2 WHERE Code = '1' AND Seq = 3"), "Autre");
}
