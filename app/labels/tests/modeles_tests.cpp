#include "app/labels/etiquettes.h"
#include "app/labels/modeles.h"
#include "app/labels/planche.h"
#include "core/common/gestionerr.h"

#include "core/app/etat.h"
#include "core/app/tables.h"
#include "core/testkit/fixture.h"
#include "schema/labels.h"

#include <QFontMetricsF>
#include <gtest/gtest.h>
#include <limits>

using namespace Voly_Eti;

namespace {

class Modeles : public testkit::ShowOuverte {
protected:
    dao::Recordset rs;
    void SetUp() override {
        ShowOuverte::SetUp();
        rs = db.OpenRecordset(QStringLiteral("Etiq2"), dao::dbOpenTable);
    }
    QVariant champ(const QString& codeEt, const QString& code, int seq, const QString& f) {
        return db.Scalar("SELECT " + f + " FROM Etiq2 WHERE CodeEt = ? AND Code = ? AND Seq = ?",
                         {codeEt, code, seq});
    }
};

TEST_F(Modeles, NewCageLayoutTakesTheDefaults) {
    Init_Titres(rs, "1", "NEUF");
    EXPECT_EQ(compte("Etiq2", "CodeEt = 'NEUF' AND Code = '1'"), 11);
    const auto l = LitLayout(db, "NEUF", "1");
    ASSERT_EQ(l.size(), 11u);
    EXPECT_EQ(l[0].Titre, "N° Cage");
    EXPECT_EQ(l[0].Size, 24);
    EXPECT_TRUE(l[0].Italic);
    EXPECT_TRUE(l[0].Under);
    EXPECT_FALSE(l[0].Bold);
    EXPECT_EQ(l[0].Police, "Arial");
    EXPECT_EQ(l[6].Size, 18);
    EXPECT_EQ(l[6].Color, 255);
    EXPECT_EQ(l[10].Titre, "N° Collec.");
    EXPECT_EQ(log().filter("Voly_Eti.InitEtiq2 1 - NEUF - ").size(), 11);
}

// A default layout prints no field over another: no two fields start at one place, and the
// printed fields of a cage label, with their sample values in their fonts, take no common space
// (the address and crate kinds stack their lines closer than a line's full height, by design).
TEST_F(Modeles, NoDefaultLayoutPrintsAFieldOverAnother) {
    constexpr double MmParPoint = 25.4 / 72;
    for (const char* type : {"1", "2", "3", "4", "5", "6"}) {
        SCOPED_TRACE(type);
        const std::vector<LigneDefaut> champs = LayoutDefaut(type);
        std::vector<QVariant> valeurs = ValeursExemple(type, {});
        if (QString(type) == "1") valeurs[3] = QStringLiteral("150,00 €");
        std::vector<std::pair<int, QRectF>> zones;
        for (const LigneDefaut& l : champs) {
            for (const LigneDefaut& autre : champs) {
                if (autre.seq < l.seq) {
                    EXPECT_FALSE(autre.posH == l.posH && autre.posL == l.posL)
                        << "fields " << autre.seq << " and " << l.seq;
                }
            }
            const QString valeur = valeurs[static_cast<size_t>(l.seq)].toString();
            if (QString(type) != "1" || !l.aff || valeur.isEmpty()) continue;
            QFont police(QStringLiteral("Arial"));
            police.setPointSize(l.size);
            police.setBold(l.bold);
            police.setItalic(l.italic);
            const QString constante = QString::fromUtf8(l.constante);
            const QFontMetricsF m(police);
            const QString texte = constante.isEmpty() ? valeur : constante + QLatin1Char(' ') + valeur;
            // Points to millimetres: the metrics are given at 72 points an inch on the offscreen screen.
            const double ppp = m.fontDpi() / 72.0;
            zones.push_back({l.seq, QRectF(l.posL, l.posH, m.horizontalAdvance(texte) / ppp * MmParPoint,
                                           m.height() / ppp * MmParPoint)});
        }
        for (size_t i = 0; i < zones.size(); ++i)
            for (size_t j = 0; j < i; ++j)
                EXPECT_FALSE(zones[i].second.intersects(zones[j].second))
                    << "fields " << zones[j].first << " and " << zones[i].first;
    }
}

TEST_F(Modeles, ChequeLayoutHasFiveFieldsAndTheWordsWidth) {
    Init_Titres(rs, "6", "CHEQU");
    const auto l = LitLayout(db, "CHEQU", "6");
    ASSERT_EQ(l.size(), 5u);
    EXPECT_EQ(l[1].Titre, "Val/Lettre");
    EXPECT_EQ(l[1].PosB, 100);
    EXPECT_EQ(l[0].PosL, 135);
}

TEST_F(Modeles, MissingRowTenIsAddedAndOthersStay) {
    // The first database's model holds rows 0 to 9 of type 1.
    sql("UPDATE Etiq2 SET PosL = 77 WHERE CodeEt = 'L7163' AND Code = '1' AND Seq = 2");
    const int avant = log().size();
    Init_Titres(rs, "1", "L7163");
    EXPECT_EQ(champ("L7163", "1", 10, "Titre").toString(), "N° Collec.");
    EXPECT_EQ(champ("L7163", "1", 2, "PosL").toInt(), 77);
    EXPECT_EQ(log().size() - avant, 1);
}

TEST_F(Modeles, OldTitleIsRenamedWithItsPositionsKept) {
    Init_Titres(rs, "1", "L7163");
    sql("UPDATE Etiq2 SET Titre = 'Prix Euro', PosH = 9, Constante = 'X', Size = 30 "
        "WHERE CodeEt = 'L7163' AND Code = '1' AND Seq = 7");
    Init_Titres(rs, "1", "L7163");
    EXPECT_EQ(champ("L7163", "1", 7, "Titre").toString(), "Jugement");
    EXPECT_EQ(champ("L7163", "1", 7, "PosH").toInt(), 9);
    EXPECT_EQ(champ("L7163", "1", 7, "Constante").toString(), "X");
    EXPECT_EQ(champ("L7163", "1", 7, "Size").toInt(), 30);
    EXPECT_EQ(log().filter("Voly_Eti.InitEtiq2 Change Titre 1 - L7163 - 7 - Jugement").size(), 1);
}

TEST_F(Modeles, UnknownTypeChangesNothing) {
    const int lignes = compte("Etiq2");
    const int avant = log().size();
    Init_Titres(rs, "7", "L7163");
    EXPECT_EQ(compte("Etiq2"), lignes);
    EXPECT_EQ(log().size(), avant);
}

TEST_F(Modeles, PaddedCodeFindsTheModelAndItsLayout) {
    sql("INSERT INTO Etiq (Code, Nom, Largeur, Hauteur, NbrLar, NbrHaut, EspLar, EspHaut, MarGauche, "
        "MarHaut) "
        "VALUES ('ABCD', 'Quatre lettres', 70, 37, 3, 8, 0, 0, 0, 7)");
    Init_Titres(rs, "2", "ABCD  ");
    EXPECT_EQ(compte("Etiq2", "CodeEt = 'ABCD'"), 6);
    const auto m = LitModele(db, "ABCD  ");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->NbrLar, 3);
    EXPECT_EQ(LitLayout(db, "ABCD  ", "2").size(), 6u);
}

TEST_F(Modeles, ModelCodeIsBoundNotPasted) {
    const int lignes = compte("Etiq");
    EXPECT_FALSE(LitModele(db, "x' OR '1'='1"));
    EXPECT_TRUE(LitLayout(db, "x' OR '1'='1", "1").empty());
    EXPECT_EQ(compte("Etiq"), lignes);
}

TEST(IndexOption, ReadsTheIniText) {
    const std::pair<const char*, int> cas[] = {{"0", 0},   {"1", 1}, {"2", 2},  {"-3", 0},
                                               {"abc", 0}, {"", 0},  {" 1 ", 1}};
    for (const auto& [texte, attendu] : cas) EXPECT_EQ(IndexOption(texte), attendu) << texte;
}

// Two stations using the same layouts and label kinds for the first time at the same moment:
// neither fails on the row the other has just added, and each layout and setting ends once.
class DeuxPostes : public testkit::ShowOuverte {};

TEST_F(DeuxPostes, FirstUseAtTwoStationsAtOnceMakesEachRowOnce) {
    constexpr int Tours = 40;
    deuxPostes([](int) {
        for (int i = 0; i < Tours; ++i) {
            InitialiseTitres(ModVOLYRA::Db, "1", QStringLiteral("M%1").arg(i));
            ModVOLYRA::EcritTables("ZZ", QString::number(i), "premier", i, false);
        }
        for (const char* type : {"1", "2", "3", "4", "5", "6"}) EXPECT_FALSE(ModeleDuType(type).isEmpty());
        AssureModeleCheque(ModVOLYRA::Db);
    });
    for (int i = 0; i < Tours; ++i) {
        EXPECT_EQ(compte("Etiq2", QStringLiteral("CodeEt = 'M%1' AND Code = '1'").arg(i)), 11) << i;
        EXPECT_EQ(compte("Tables", QStringLiteral("Pos = 'ZZ' AND Arg = '%1'").arg(i)), 1) << i;
    }
    EXPECT_EQ(compte("Tables", "Pos = 'ET'"), 6);
    EXPECT_EQ(compte("Etiq", "Code = 'CHEQU'"), 1);
}

} // namespace

namespace {

// A new model's layout takes the places made for its label: the first model's on a label as big
// as the first model's, the small label's below it. A model made by an earlier version on a small
// label, whose cage layout still holds the first model's places, is brought to the small label's
// places (a field the user moved stays), and so is a layout whose model was changed to another
// size; a second pass changes nothing.
TEST_F(Modeles, ALayoutTakesThePlacesMadeForItsLabelsSize) {
    const std::vector<LigneDefaut> grand = LayoutDefaut("1"), petit = LayoutDefaut("1", 70, 37);
    ASSERT_EQ(grand.size(), 11u);
    ASSERT_EQ(petit.size(), 11u);
    EXPECT_EQ(LayoutDefaut("1", 99.1, 38.1)[3].posL, grand[3].posL);
    EXPECT_NE(petit[3].posL, grand[3].posL);
    for (size_t i = 0; i < petit.size(); ++i) EXPECT_STREQ(petit[i].titre, grand[i].titre);
    Init_Titres(rs, "1", "P70", 70, 37);
    EXPECT_EQ(champ("P70", "1", 3, "PosL").toInt(), petit[3].posL);

    for (const char* ajout :
         {"INSERT INTO Etiq (Code, Nom, Largeur, Hauteur, NbrLar, NbrHaut, EspLar, EspHaut, MarGauche, "
          "MarHaut) VALUES ('VIEUX', 'Planche 3 x 8', 70, 37, 3, 8, 0, 0, 0, 0)",
          "INSERT INTO Etiq (Code, Nom, Largeur, Hauteur, NbrLar, NbrHaut, EspLar, EspHaut, MarGauche, "
          "MarHaut) VALUES ('CHANGE', 'Planche 2 x 7', 99.1, 38.1, 2, 7, 2.5, 0, 4.65, 15.15)"})
        sql(ajout);
    Init_Titres(rs, "1", "VIEUX"); // as an earlier version made it: the first model's places
    Init_Titres(rs, "1", "CHANGE", 99.1, 38.1);
    Init_Titres(rs, "1", "L7163");
    sql("UPDATE Etiq2 SET PosL = 30 WHERE CodeEt = 'VIEUX' AND Code = '1' AND Seq = 5");
    sql("UPDATE Etiq SET Largeur = 70, Hauteur = 37 WHERE Code = 'CHANGE'");
    rs.Close();
    EXPECT_GT(schema::UpgradeSeededLabelRows(db), 0);
    for (const char* modele : {"VIEUX", "CHANGE"})
        for (const LigneDefaut& l : petit) {
            if (QString(modele) == "VIEUX" && l.seq == 5) continue;
            EXPECT_EQ(champ(modele, "1", l.seq, "PosH").toInt(), l.posH) << modele << " " << l.seq;
            EXPECT_EQ(champ(modele, "1", l.seq, "PosL").toInt(), l.posL) << modele << " " << l.seq;
            EXPECT_EQ(champ(modele, "1", l.seq, "Size").toInt(), l.size) << modele << " " << l.seq;
        }
    EXPECT_EQ(champ("VIEUX", "1", 5, "PosL").toInt(), 30);
    for (const LigneDefaut& l : grand) EXPECT_EQ(champ("L7163", "1", l.seq, "PosL").toInt(), l.posL) << l.seq;
    EXPECT_EQ(schema::UpgradeSeededLabelRows(db), 0);
}

// The cage layout seeded for a small label is laid out again for each size: the places scale to
// the label (the judging, last on a 70 × 37 mm label, stays last and inside a 33,9 mm one) and the
// fonts with it; a model resized has its rows still as seeded for its former size laid out for its
// new one, the rows the user moved left alone, and back at 70 × 37 it has the 70 × 37 rows again.
TEST_F(Modeles, AResizedModelsSeededCageRowsFollowItsSize) {
    const std::vector<LigneDefaut> petit = LayoutDefaut("1", 70, 37), reduit = LayoutDefaut("1", 63.5, 33.9);
    ASSERT_EQ(reduit.size(), petit.size());
    for (size_t i = 0; i < petit.size(); ++i) {
        if (petit[i].seq == 10) continue; // the window's own row, at the corner
        EXPECT_LE(reduit[i].posH, petit[i].posH) << petit[i].seq;
        EXPECT_LE(reduit[i].size, petit[i].size) << petit[i].seq;
        EXPECT_GE(reduit[i].size, 6) << petit[i].seq;
        // Nearer the top than on the 70 × 37 label, by the ratio of the heights give or take the
        // millimetres a line is pushed down below the one above.
        EXPECT_NEAR(reduit[i].posH, petit[i].posH * 33.9 / 37, 1.5) << petit[i].seq;
        EXPECT_NEAR(reduit[i].posL, petit[i].posL * 63.5 / 70, 0.5) << petit[i].seq;
    }
    EXPECT_LE(reduit[7].posH, 30) << "the judging's line within the label";

    sql("INSERT INTO Etiq (Code, Nom, Largeur, Hauteur, NbrLar, NbrHaut, EspLar, EspHaut, MarGauche, "
        "MarHaut) "
        "VALUES ('P3X8', 'Planche 3 x 8', 70, 37, 3, 8, 0, 0, 0, 0)");
    Init_Titres(rs, "1", "P3X8", 70, 37);
    sql("UPDATE Etiq2 SET PosL = 30 WHERE CodeEt = 'P3X8' AND Code = '1' AND Seq = 5");
    rs.Close();
    const auto tient = [&](const std::vector<LigneDefaut>& attendu) {
        for (const LigneDefaut& l : attendu) {
            if (l.seq == 5) continue;
            EXPECT_EQ(champ("P3X8", "1", l.seq, "PosH").toInt(), l.posH) << l.seq;
            EXPECT_EQ(champ("P3X8", "1", l.seq, "PosL").toInt(), l.posL) << l.seq;
            EXPECT_EQ(champ("P3X8", "1", l.seq, "Size").toInt(), l.size) << l.seq;
        }
        EXPECT_EQ(champ("P3X8", "1", 5, "PosL").toInt(), 30) << "moved by the user";
    };
    sql("UPDATE Etiq SET Largeur = 63.5, Hauteur = 33.9 WHERE Code = 'P3X8'");
    EXPECT_GT(schema::UpgradeSeededLabelRows(db, "P3X8", 70, 37), 0);
    tient(reduit);
    sql("UPDATE Etiq SET Largeur = 70, Hauteur = 37 WHERE Code = 'P3X8'");
    // At an opening the rows of another size than the fixed ones are not known as seeded.
    EXPECT_EQ(schema::UpgradeSeededLabelRows(db), 0);
    EXPECT_GT(schema::UpgradeSeededLabelRows(db, "P3X8 ", 63.5, 33.9), 0);
    tient(petit);
    EXPECT_EQ(schema::UpgradeSeededLabelRows(db, "P3X8", 63.5, 33.9), 0);
}

} // namespace

// A model row beyond the ranges its fields hold (a show of another program, or damaged, written
// without the file's checks) is refused as an overflow: the sheet's sums would overflow with it
// (65536 labels across and down make no labels a sheet at all).
TEST_F(Modeles, AModelRowBeyondItsFieldsRangesIsRefused) {
    struct Cas {
        const char* nom;
        const char* champ;
        QVariant valeur;
    };
    const Cas cas[] = {{"labels across beyond 16 bits", "NbrLar", 65536},
                       {"labels down beyond 16 bits", "NbrHaut", 65536},
                       {"labels across below 16 bits", "NbrLar", -40000},
                       {"a width beyond a Single", "Largeur", 1e300},
                       {"a gap beyond a Single", "EspHaut", -1e300},
                       {"a margin that is no number", "MarGauche", std::numeric_limits<double>::infinity()}};
    db.Execute("PRAGMA ignore_check_constraints = ON");
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        db.Execute("DELETE FROM Etiq WHERE Code = 'DEBORD'");
        db.Execute(
            "INSERT INTO Etiq (Code, Nom, Largeur, Hauteur, NbrLar, NbrHaut, EspLar, EspHaut, MarGauche, "
            "MarHaut) VALUES ('DEBORD', 'Planche abimee', 70, 37, 3, 8, 0, 0, 0, 0)");
        db.Execute(QStringLiteral("UPDATE Etiq SET %1 = ? WHERE Code = 'DEBORD'").arg(c.champ), {c.valeur});
        try {
            LitModele(db, "DEBORD");
            ADD_FAILURE() << "read";
        } catch (const ModGestionErr::Erreur& e) {
            EXPECT_EQ(e.Info().Number, 6);
            EXPECT_EQ(e.Info().Description, "Dépassement de capacité");
        }
    }
    db.Execute("UPDATE Etiq SET Largeur = 70, EspHaut = 0, MarGauche = 0, NbrLar = 32767, NbrHaut = 32767 "
               "WHERE Code = 'DEBORD'");
    const std::optional<Modele> m = LitModele(db, "DEBORD");
    ASSERT_TRUE(m) << "the largest counts the fields hold";
    EXPECT_EQ(ParPlanche(m->NbrLar, m->NbrHaut), 32767 * 32767);
}
