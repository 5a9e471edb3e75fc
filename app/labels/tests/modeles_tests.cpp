#include "app/labels/modeles.h"

#include "core/testkit/fixture.h"

#include <gtest/gtest.h>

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

} // namespace
