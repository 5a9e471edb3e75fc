/*
 * Checks the numbered texts of the program in three languages. French numbers stand as they are,
 * English ones 3000 higher and Spanish ones 6000 higher; LoadResString takes the full number,
 * while Chaine adds the global BaseLangue to it.
 */
#include "core/common/chaines.h"
#include "core/common/gestionerr.h"

#include <gtest/gtest.h>

namespace {

class Chaines : public ::testing::Test {
protected:
    // BaseLangue is global: left at 3000, it would make the tests that follow read English texts.
    void TearDown() override { BaseLangue = 0; }
};

TEST_F(Chaines, TheThreeBlocksHoldTheSameItems) {
    int items = 0;
    // Item 1, for example, is looked for as 1, 3001 and 6001; a gap must be a gap in all three
    // blocks.
    for (int item = 1; item < 800; ++item) {
        const bool fr = ModChaines::ExisteChaine(item);
        EXPECT_EQ(ModChaines::ExisteChaine(3000 + item), fr) << item;
        EXPECT_EQ(ModChaines::ExisteChaine(6000 + item), fr) << item;
        items += fr;
    }
    EXPECT_EQ(items, 87 + 30);
    // The number words are French only and loaded without the language offset.
    EXPECT_TRUE(ModChaines::ExisteChaine(899));
    EXPECT_FALSE(ModChaines::ExisteChaine(3899));
}

TEST_F(Chaines, TextsByLanguage) {
    struct Cas {
        int id;
        const char* texte;
    };
    for (const Cas& c : std::initializer_list<Cas>{
             {1, "&Fichier"},
             {3001, "&File"},
             {6001, "&Fichero"},
             {2, "Ouvre Base de Donnée"},
             {6002, "Ouvre Base de Donnée"}, // an empty Spanish cell repeats the French text
             {3009, "Espagnol"},
             {6009, "Espanol"},
             {75, "Saisie N° Bague"},
             {3075, "Saisie N° Bague"},
             {6075, "Saisie N° Bague"},
             {3094, "Password"},
             {3095, "New password"},
             {3096, "New password (confirmation)"},
             {303, "Juge "},
             {3706, "Price"},
             {801, "un"},
             {821, "vingt et un"},
             {871, "soixante et onze"},
             {877, "soixante-dix-sept"},
             {880, "quatre-vingts"},
             {881, "quatre-vingt-un"},
             {899, "quatre-vingt-dix-neuf"},
         })
        EXPECT_EQ(ModChaines::LoadResString(c.id), QString::fromUtf8(c.texte)) << c.id;
}

// With the offset at 3000, item 18 is read as 3018.
TEST_F(Chaines, ChaineFollowsTheLanguageAndAMissingNumberIsAnError) {
    BaseLangue = 3000;
    EXPECT_EQ(ModChaines::Chaine(18), "Exit");
    BaseLangue = 0;
    EXPECT_EQ(ModChaines::Chaine(18), "Quitter");
    try {
        ModChaines::LoadResString(5);
        // Reached only when nothing was thrown, so a silent empty text fails the test too.
        FAIL();
    } catch (const ModGestionErr::Erreur& e) {
        EXPECT_EQ(e.Number(), 326);
    }
}

TEST_F(Chaines, TheStoredLanguage) {
    EXPECT_EQ(ModChaines::LangueDeTexte("1"), 1);
    EXPECT_EQ(ModChaines::LangueDeTexte("2"), 2);
    EXPECT_EQ(ModChaines::LangueDeTexte(" 1 "), 1);
    // Surrounding spaces are accepted, but anything other than a whole 1 or 2 falls back to 0,
    // French.
    for (const char* t : {"", "abc", "1x", "3", "-1", "1.5"}) EXPECT_EQ(ModChaines::LangueDeTexte(t), 0) << t;
}

} // namespace
