/*
 * Runs the load, save and undo of the options against a show database and compares three places:
 * the rows of Tables, the ModVOLYRA globals and the message shown or returned. LitOptions fills an
 * Options from the rows, adding the two rows deleted beforehand; a test edits it and hands it to
 * EcritOptions, which writes the rows and sets the globals. RestaureOptionsGlobales goes the other
 * way, from rows to globals. Given the options as loaded too, EcritOptions leaves alone what the
 * user did not change.
 */
#include "app/tables/divers.h"
#include "app/tables/tests/fixture.h"
#include "core/app/tables.h"

#include <QFileInfo>

using namespace VolyraTables;

namespace {

class Divers : public ShowTest {};

TEST_F(Divers, ShowingTheOptionsCreatesTheTwoMissingRowsOnly) {
    supprimeLigne(path, "TX", "VALEUR");
    supprimeLigne(path, "N°", "RETENUE");
    // Counted after the two deletions, so avant + 2 below means those two rows came back and
    // nothing else was added.
    const int avant = compte("Tables");
    const Options o = LitOptions();
    EXPECT_EQ(compte("Tables"), avant + 2);
    EXPECT_TRUE(o.ValeurAjoute);
    EXPECT_FALSE(o.Retenue);
    EXPECT_EQ(ligne(path, "N°", "RETENUE", "Txt").toString(), "Autorise Retenue pour éleveur");
    EXPECT_EQ(o.Casse, 2);
    EXPECT_EQ(o.LenBague, 12);
    EXPECT_EQ(o.NbrLWord, 50);
    EXPECT_EQ(LitOptions().Casse, 2);
    EXPECT_EQ(compte("Tables"), avant + 2);
}

TEST_F(Divers, ALetterCaseOutOfRangeShowsNormal) {
    // 7 lies above and -1 below the indexes of the letter cases, and both read as 2, while the 0
    // stored further down is a valid index and must not be taken for a missing value.
    for (const double n : {7.0, -1.0}) {
        ModVOLYRA::EcritTables("PM", "Casse", "??", n, false);
        EXPECT_EQ(LitOptions().Casse, 2);
    }
    ModVOLYRA::EcritTables("PM", "Casse", "MA", 0, false);
    EXPECT_EQ(LitOptions().Casse, 0);
    EXPECT_EQ(ModeCasse(3), "Li");
    EXPECT_EQ(IndexCasse("mi"), 1);
    // An unknown text gives 3, unlike an unknown number, which LitOptions turns into 2.
    EXPECT_EQ(IndexCasse("xx"), 3);
}

TEST_F(Divers, BreederNumberParts) {
    struct Cas {
        std::array<bool, 5> utilisees;
        std::array<const char*, 5> longueurs;
        QString message;
    };
    // The lengths in use may add up to 10: 4 + 6 passes and 6 + 5 = 11 is refused. An empty length
    // is refused in a part that is used and ignored in one that is not, as the last case shows
    // with its third part.
    const Cas cas[] = {
        {{true, true, false, false, false}, {"4", "6", "0", "0", "0"}, ""},
        {{true, true, false, false, false},
         {"6", "5", "0", "0", "0"},
         "La longeur des champs ne peut etre supérieur à 10 (Eclatement N° Eleveur)"},
        {{false, true, false, false, false},
         {"1", "1", "0", "0", "0"},
         "Il ne peut pas y avoir de trou dans les champs (Eclatement N° Eleveur)"},
        {{true, false, false, false, false},
         {"", "1", "0", "0", "0"},
         "La longeur d'un champs n'est pas numérique (Eclatement N° Eleveur)"},
        {{true, false, false, false, false}, {"2", "1", "", "0", "0"}, ""},
    };
    for (const Cas& c : cas) {
        std::array<PartieNEleveur, 5> p;
        for (size_t i = 0; i < 5; ++i)
            p[i] = {c.utilisees[i], QString::fromLatin1(c.longueurs[i]), QString()};
        EXPECT_EQ(ControlePartiesNEleveur(p), c.message);
    }
}

TEST_F(Divers, TheMarginIsRoundedHalfToEvenAndAMarginOutOfRangeKeepsTheStoredOne) {
    struct Cas {
        QString saisie;
        int attendu;
        QString message;
    };
    // The order of the cases matters: 12,5 goes to the even 12 and 13,5 to the even 14, and the
    // two refused margins then keep that 14.
    const Cas cas[] = {{"12,5", 12, ""},
                       {"13,5", 14, ""},
                       {"25", 14, "La valeur de marge n'est pas valide (de 0 à 20)"},
                       {"", 14, "La valeur de marge n'est pas valide"}};
    for (const Cas& c : cas) {
        Options o = LitOptions();
        o.Marge = c.saisie;
        o.Retenue = true;
        EXPECT_TRUE(EcritOptions(o));
        EXPECT_EQ(ModVOLYRA::MargeGauche, c.attendu) << c.saisie.toStdString();
        EXPECT_EQ(ligne(path, "N°", "MargeLeft", "Nbr").toInt(), c.attendu);
        EXPECT_TRUE(ligne(path, "N°", "RETENUE", "ON").toBool()); // the rest of the save goes on
        // The first two cases ask nothing, so the list is still empty; afterwards its last entry
        // is the message of the current case.
        EXPECT_EQ(dialogs.Asked().empty() ? QString() : dialogs.Asked().back().text, c.message);
    }
}

TEST_F(Divers, TheSaveWritesEveryRowAndSetsTheGlobals) {
    Options o = LitOptions();
    o.Tag1 = "Club";
    o.Valeur = "Don";
    o.ValeurAjoute = false;
    o.NomVendeur = true;
    o.Vendeur = "  Vendu par ";
    o.Parties[0] = {true, "4", "Dép"};
    o.Parties[1] = {true, "6", "Num"};
    // An unused part may hold a length that is no number: it does not stop the save and its row
    // gets 0.
    o.Parties[2] = {false, "x", ""};
    o.GestionNEleveur = true;
    o.Casse = 0;
    o.NbrDecimal = 0;
    o.CtrlCol = false;
    o.LenBague = 15;
    ASSERT_TRUE(EcritOptions(o));
    EXPECT_EQ(ligne(path, "PM", "Tag1", "Txt").toString(), "Club");
    EXPECT_EQ(ligne(path, "PG", "FACT_VEND", "Txt").toString(), "Vendu par");
    // The row key is the index in Parties, counted from 0: key 1 holds the length 6 of Parties[1].
    EXPECT_EQ(ligne(path, "NE", "1", "Nbr").toInt(), 6);
    EXPECT_EQ(ligne(path, "NE", "2", "Nbr").toInt(), 0);
    EXPECT_EQ(ligne(path, "PM", "Casse", "Txt").toString(), "MA");
    EXPECT_EQ(ligne(path, "PM", "LenBague", "Nbr").toInt(), 15);
    EXPECT_TRUE(ligne(path, "PM", "LenBague", "ON").toBool());
    EXPECT_EQ(ligne(path, "N°", "DECIMAL", "Nbr").toInt(), 0);
    EXPECT_FALSE(ligne(path, "TX", "VALEUR", "ON").toBool());
    EXPECT_EQ(ModVOLYRA::ValeurTexte, "Don");
    EXPECT_TRUE(ModVOLYRA::ValeurActive);
    EXPECT_FALSE(ModVOLYRA::ValeurAjoute);
    EXPECT_FALSE(ModVOLYRA::CtrlCollec);
    EXPECT_TRUE(ModVOLYRA::GestionNEleveur);
    EXPECT_EQ(ModVOLYRA::ModeCasse, "MA");
    const Options relu = LitOptions();
    EXPECT_EQ(relu.Parties[1].Longueur, "6");
    EXPECT_EQ(relu.Vendeur, "Vendu par");
    EXPECT_FALSE(relu.CtrlCol);
}

TEST_F(Divers, TickingMultiUserCreatesTheLockDatabaseBesideTheShow) {
    const QString look = QFileInfo(path).absolutePath() + "/TestLook.Exp";
    ASSERT_FALSE(QFileInfo::exists(look));
    // The row already has a text, so the check below shows that the switch changes ON and keeps
    // Txt.
    ModVOLYRA::EcritTables("MP", "VOLYRA", "Club", 0, false);
    Options o = LitOptions();
    o.MultiUtilisateur = true;
    ASSERT_TRUE(EcritOptions(o));
    EXPECT_TRUE(QFileInfo::exists(look));
    EXPECT_TRUE(ModVOLYRA::MultiUtilisateur);
    EXPECT_TRUE(ModVOLYRA::DbLook.isOpen());
    EXPECT_TRUE(ligne(path, "MP", "VOLYRA", "ON").toBool());
    EXPECT_EQ(ligne(path, "MP", "VOLYRA", "Txt").toString(), "Club");
    o.MultiUtilisateur = false;
    ASSERT_TRUE(EcritOptions(o));
    EXPECT_FALSE(ligne(path, "MP", "VOLYRA", "ON").toBool());
    EXPECT_TRUE(ModVOLYRA::DbLook.isOpen()); // switching off closes nothing
}

TEST_F(Divers, DiscardedChangesPutTheGlobalsBackFromTheirRows) {
    ModVOLYRA::EcritTables("N°", "MasqueTel", "0# ## ## ## ##", 0, true);
    ModVOLYRA::EcritTables("N°", "DECIMAL", "Nombre de décimal", 1, false);
    ModVOLYRA::EcritTables("PM", "Casse", "mi", 1, false);
    // Each global gets a value other than its row's, as unsaved edits would leave it, so a restore
    // that did nothing would fail.
    ModVOLYRA::MasqueTel = "";
    ModVOLYRA::MasqueTelActif = false;
    ModVOLYRA::NbrDecimal = 0;
    ModVOLYRA::ModeCasse = "MA";
    RestaureOptionsGlobales();
    EXPECT_EQ(ModVOLYRA::MasqueTel, "0# ## ## ## ##");
    EXPECT_TRUE(ModVOLYRA::MasqueTelActif);
    EXPECT_EQ(ModVOLYRA::NbrDecimal, 1);
    EXPECT_EQ(ModVOLYRA::ModeCasse, "mi");
}

TEST_F(Divers, TheAccessOptionLiftsOrKeepsTheProtection) {
    ModVOLYRA::ProtectionGeneration = true;
    AccesNumerotation(true);
    EXPECT_FALSE(ModVOLYRA::ProtectionGeneration);
    AccesNumerotation(false);
    EXPECT_TRUE(ModVOLYRA::ProtectionGeneration);
    ModVOLYRA::NumerotationFaite = true;
    // With the numbering done and the stored option off, the option is shown unticked.
    ModVOLYRA::EcritTables("AV", "N°", "", 0, false);
    const Options o = LitOptions();
    EXPECT_TRUE(o.AccesVisible);
    EXPECT_FALSE(o.AccesOui);
    EXPECT_TRUE(ModVOLYRA::ProtectionGeneration); // showing the options changes nothing
}

} // namespace

namespace {

// "Nom vendeur" unticked as stored: the tab shows the seller's label and details emptied in place
// of the stored ones. A save of another option leaves them as stored, also where another station
// changed the label meanwhile, and tells nothing; once the user ticks the box, the emptied label he
// sees is what is stored.
TEST_F(Divers, AnUntickedSellerKeepsItsStoredLabelAndDetails) {
    const struct Cas {
        const char* nom;
        bool coche;           // "Nom vendeur" ticked here before the save
        const char* ailleurs; // the label another station stores meanwhile, none when null
        const char* etiquette;
        bool adresse;
    } cas[] = {
        {"another option saved", false, nullptr, "Vendu par", true},
        {"the label changed there", false, "Vendeur :", "Vendeur :", true},
        {"the seller ticked here", true, nullptr, "", false},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        ModVOLYRA::EcritTables("PG", "FACT_VEND", "Vendu par", 0, false);
        ModVOLYRA::EcritTables("PG", "FACT_VADR", "Adresse complète du vendeur", 0, true);
        const Options lues = LitOptions();
        ASSERT_EQ(lues.Vendeur, "");
        Options o = lues;
        o.Tag1 = "Club";
        o.NomVendeur = c.coche;
        if (c.ailleurs)
            autrePoste([&c] {
                // Changes Txt alone and leaves ON as it was, after this station's load and before
                // its save.
                ModVOLYRA::Db.Execute("UPDATE Tables SET Txt = ? WHERE Pos = 'PG' AND Arg = 'FACT_VEND'",
                                      {QString::fromUtf8(c.ailleurs)}, dao::dbFailOnError);
            });
        // A text that no save gives, so the empty notice expected below must come from
        // EcritOptions clearing it.
        QString avis = "non lu";
        ASSERT_TRUE(EcritOptions(o, &lues, &avis));
        EXPECT_EQ(avis, "");
        // In the last case the label was loaded as empty and is still empty, yet it is written
        // over "Vendu par" because the tick changed.
        EXPECT_EQ(ligne(path, "PG", "FACT_VEND", "Txt").toString(), QString::fromUtf8(c.etiquette));
        EXPECT_EQ(ligne(path, "PG", "FACT_VEND", "ON").toBool(), c.coche);
        EXPECT_EQ(ligne(path, "PG", "FACT_VADR", "ON").toBool(), c.adresse);
        EXPECT_EQ(ligne(path, "PM", "Tag1", "Txt").toString(), "Club");
    }
}

} // namespace
