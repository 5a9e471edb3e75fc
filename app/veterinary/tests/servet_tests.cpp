// The table of veterinary services: its list items, one service saved with its refusals and its
// date, the phone rule and the table created again as the schema has it.
#include "app/veterinary/servet.h"
#include "core/testkit/fixture.h"

using namespace VolyraVeterinary;

namespace {

// Checks the functions that list, save and read single rows of SerVet, and those that create the
// table. EnregistreService returns its refusal as text, and an empty string means the row was
// saved; its flag chooses between creating a service and changing an existing one. LitService then
// reads the row back, or gives nothing when the code is unknown.
class Services : public testkit::ShowOuverte {
protected:
    FicheSerVet fiche(const QString& code, const QString& nom) {
        FicheSerVet f;
        f.CodeDep = code;
        f.Nom = nom;
        return f;
    }
};

TEST_F(Services, ItemsPutTheCodeInTwoCharactersInCodeOrder) {
    // The code is padded or cut to two characters: "6" gains a space and "690" loses its 0.
    EXPECT_EQ(ItemService("6", "Rhône"), "6  - Rhône");
    EXPECT_EQ(ItemService("690", ""), "69 - ");
    const QDate jour(2026, 3, 4);
    EXPECT_EQ(EnregistreService(db, fiche("69", "DDPP du Rhône"), true, jour), "");
    EXPECT_EQ(EnregistreService(db, fiche("2A", "DDPP Corse"), true, jour), "");
    EXPECT_EQ(EnregistreService(db, fiche("01", "DDPP Ain"), true, jour), "");
    // Codes sort as text, so 2A falls between 01 and 69 although it was saved second.
    EXPECT_EQ(ListeServices(db), (QStringList{"01 - DDPP Ain", "2A - DDPP Corse", "69 - DDPP du Rhône"}));
}

TEST_F(Services, ASaveIsRefusedForABadOrTakenCodeAndStampsTheDay) {
    struct Cas {
        FicheSerVet f;
        bool creation;
        QString refus;
    };
    // This row must exist first: it makes 69 a taken code below, and it is the one changed at the
    // end.
    EXPECT_EQ(EnregistreService(db, fiche("69", "Rhône"), true, QDate(2020, 1, 1)), "");
    const Cas cas[] = {
        {fiche("6", "x"), true, "Le Code doit être sur 2 Chiffres"},
        {fiche("69", "Autre"), true, "Ce Code Existe Déja"},
        {fiche("69", ""), false, "Le nom du service est obligatoire"},
        {fiche("70", "Gone"), false, "Ce service n'existe plus"},
    };
    for (const Cas& c : cas)
        EXPECT_EQ(EnregistreService(db, c.f, c.creation, QDate(2026, 1, 1)), c.refus)
            << c.f.CodeDep.toStdString();
    FicheSerVet f = fiche("69", "Rhône nouveau");
    f.Tel = "123456789";
    EXPECT_EQ(EnregistreService(db, f, false, QDate(2026, 5, 6)), "");
    const auto lu = LitService(db, "69");
    ASSERT_TRUE(lu);
    EXPECT_EQ(lu->Nom, "Rhône nouveau");
    EXPECT_EQ(lu->Tel, "123456789");
    EXPECT_EQ(lu->DtModif.toDate(), QDate(2026, 5, 6));
    EXPECT_FALSE(LitService(db, "70"));
}

TEST_F(Services, PhonesAreStoredByTheMaskRule) {
    // With the mask on, the separators go and the digits are stored as a number, so leading zeros
    // are lost and an empty phone becomes 0.
    EXPECT_EQ(TelephoneStocke("01 23 45 67 89", true, 10), "123456789");
    EXPECT_EQ(TelephoneStocke("0033", true, 4), "33");
    EXPECT_EQ(TelephoneStocke("", true, 10), "0");
    // Without the mask the text is kept as typed and cut to the length given, here 10 characters.
    EXPECT_EQ(TelephoneStocke("01.23.45.67.89", false, 10), "01.23.45.6");
}

TEST_F(Services, AMissingTableIsCreatedAsTheSchemaHasIt) {
    // Must be read before the table is deleted, as it is the model for the comparison.
    const dao::TableDef attendu = db.GetTableDef("SerVet");
    db.DeleteTable("SerVet");
    EXPECT_FALSE(TableSerVetExiste(db));
    CreeTableSerVet(db);
    ASSERT_TRUE(TableSerVetExiste(db));
    const dao::TableDef cree = db.GetTableDef("SerVet");
    // Stops the test on a different count, because the loop uses one index for both lists.
    ASSERT_EQ(cree.Fields.size(), attendu.Fields.size());
    for (size_t i = 0; i < cree.Fields.size(); ++i) {
        EXPECT_EQ(cree.Fields[i].Name.toLower(), attendu.Fields[i].Name.toLower()) << i;
        EXPECT_EQ(cree.Fields[i].Type, attendu.Fields[i].Type) << i;
        EXPECT_EQ(cree.Fields[i].Size, attendu.Fields[i].Size) << i;
        EXPECT_EQ(cree.Fields[i].AllowZeroLength, attendu.Fields[i].AllowZeroLength) << i;
    }
    ASSERT_TRUE(cree.primaryIndex());
    EXPECT_EQ(cree.primaryIndex()->Name, "CodeDep");
    EXPECT_EQ(EnregistreService(db, fiche("05", "Alpes"), true, QDate(2026, 1, 1)), "");
}

} // namespace
