// The catalogue itself, before any database: what a slip in the transcription would break.
#include "schema/tests/fixture.h"
#include "schema/version.h"

#include <gtest/gtest.h>
#include <set>

using schema::SameName;
using schema::ShowDatabase;

namespace {

// Names go into a set in upper case, so two lists compare equal whatever their order or case.
// Names that differ only in case collapse into one entry.
std::set<QString> Upper(const QStringList& names) {
    std::set<QString> out;
    for (const QString& n : names) out.insert(n.toUpper());
    return out;
}

// Builds the "Table.Field" key that the sets of the defaults test are compared by. Nothing is
// folded here, so the expected names must be spelled exactly as in the catalogue.
QString Qualified(const schema::TableShape& t, const schema::FieldSpec& f) {
    return t.name + "." + f.field.Name;
}

} // namespace

TEST(Catalogue, TablesInOrderWithTheirFieldCounts) {
    const struct {
        const char* table;
        int fields;
    } expected[] = {
        {"Tables", 5}, {"Categorie", 10},     {"TypeCage", 6},   {"Cat_TypeCage", 4}, {"RecompenseV3", 6},
        {"PrixH", 4},  {"Emballage", 4},      {"ParamPoint", 4}, {"TriCage", 3},      {"TriByCat", 3},
        {"Etiq", 10},  {"Etiq2", 16},         {"SerVet", 13},    {"Societe", 2},      {"Eleveur", 28},
        {"Juge", 14},  {"Animaux", 9},        {"InsEnt", 18},    {"InsDet", 23},      {"Bague", 6},
        {"Ventes", 8}, {"VenteEmballage", 8}, {"GpeRes", 7},     {"Collections", 5},  {"QuiQuoi", 3},
    };
    const schema::Shape& s = ShowDatabase();
    // This has to stop the test: the loop indexes expected[] up to the catalogue's own size, so an
    // extra table would read past the end of the array.
    ASSERT_EQ(s.tables.size(), std::size(expected));
    for (size_t i = 0; i < s.tables.size(); ++i) {
        SCOPED_TRACE(expected[i].table);
        EXPECT_EQ(s.tables[i].name, QString::fromUtf8(expected[i].table));
        EXPECT_EQ(static_cast<int>(s.tables[i].fields.size()), expected[i].fields);
        // Checked in both directions: QuiQuoi must be optional and no other table may be. With 25
        // tables listed, that leaves the 24 required ones counted below.
        EXPECT_EQ(s.tables[i].optional, s.tables[i].name == "QuiQuoi");
    }
    EXPECT_EQ(s.requiredTableCount(), 24);
    EXPECT_EQ(Upper(s.forbiddenTables), Upper({"COMPTE", "ACHETEUR"}));
    EXPECT_TRUE(s.isForbidden("compte"));
    // Both lookups must return the same entry, which shows that a table is found whatever the case
    // of the name.
    EXPECT_EQ(s.table("insdet"), s.table("InsDet"));
    // A lookup needs the whole name. "Recompense" is only the start of RecompenseV3, so it must
    // give null.
    EXPECT_EQ(s.table("Recompense"), nullptr);
}

TEST(Catalogue, FieldsFollowTheCommonRules) {
    for (const schema::TableShape& t : ShowDatabase().tables) {
        std::set<QString> seen;
        for (const schema::FieldSpec& f : t.fields) {
            SCOPED_TRACE(Qualified(t, f).toStdString());
            // insert() reports false when the name is already in the set. Folding to upper case
            // makes "Nom" and "NOM" count as the same field.
            EXPECT_TRUE(seen.insert(f.field.Name.toUpper()).second) << "twice in the table";
            EXPECT_FALSE(f.field.Required);
            const bool text = f.field.Type == dao::dbText || f.field.Type == dao::dbMemo;
            if (f.field.Type == dao::dbText) {
                EXPECT_GE(f.field.Size, 1);
                EXPECT_LE(f.field.Size, 255);
            } else {
                // Memo fields come through here as well: only dbText carries a length of its own,
                // from 1 to 255.
                EXPECT_EQ(f.field.Size, dao::TypeSize(f.field.Type)) << "the size is the type's own";
            }
            // Memo counts as text here although its size is checked with the other types, so both
            // text and memo fields may allow an empty string.
            if (!text) {
                EXPECT_FALSE(f.field.AllowZeroLength);
            }
        }
    }
}

TEST(Catalogue, FixedDefaultsAndAttributesAreTheListedOnes) {
    // The fields whose Default cell is filled ("0" or "no default") and the two checked autonumbers.
    const std::set<QString> zero = {"Animaux.Champion", "GpeRes.Nbr5",   "InsDet.Champion",
                                    "InsEnt.Achat",     "Bague.CodeAch", "Bague.NFacture"};
    const std::set<QString> empty = {"Ventes.BagueID", "Bague.CageID"};
    const std::set<QString> checked = {"InsDet.CageID", "Bague.BagueID"};
    // Societe.NSoc is an autonumber whose attributes are not fixed, so it appears here but not in
    // checked, and its attribute value is not compared.
    const std::set<QString> autoNumbers = {"InsDet.CageID", "Bague.BagueID", "Societe.NSoc"};
    std::set<QString> foundZero, foundEmpty, foundChecked, foundAuto;
    for (const schema::TableShape& t : ShowDatabase().tables) {
        for (const schema::FieldSpec& f : t.fields) {
            const QString name = Qualified(t, f);
            // A fixed default is sorted by its text: "0" goes to foundZero, anything else to
            // foundEmpty. Bague.CodeAch lands in the first set, Bague.CageID in the second.
            if (f.defaultFixed) (f.field.DefaultValue == "0" ? foundZero : foundEmpty).insert(name);
            if (!f.defaultFixed) {
                // A default that is not fixed must stay blank, because the creation test compares
                // defaults only where defaultFixed is set and would pass over a value left here.
                EXPECT_TRUE(f.field.DefaultValue.isEmpty()) << name.toStdString();
            }
            if (f.attributesFixed) {
                foundChecked.insert(name);
                EXPECT_EQ(f.field.Attributes, 49) << name.toStdString();
            }
            if (f.field.isAutoIncrement()) {
                foundAuto.insert(name);
                EXPECT_EQ(f.field.Type, dao::dbLong) << name.toStdString();
            }
        }
    }
    // Whole sets are compared after the loops, so a listed field that lost its mark fails just as
    // an unlisted field that gained one.
    EXPECT_EQ(foundZero, zero);
    EXPECT_EQ(foundEmpty, empty);
    EXPECT_EQ(foundChecked, checked);
    EXPECT_EQ(foundAuto, autoNumbers);
}

TEST(Catalogue, IndexesAndRelationsNameWhatExists) {
    const schema::Shape& s = ShowDatabase();
    for (const schema::TableShape& t : s.tables) {
        SCOPED_TRACE(t.name.toStdString());
        int primaries = 0;
        for (const dao::Index& i : t.indexes) {
            primaries += i.Primary ? 1 : 0;
            if (i.Primary) {
                EXPECT_TRUE(i.Unique) << i.Name.toStdString();
            }
            EXPECT_FALSE(i.Fields.empty()) << i.Name.toStdString();
            for (const dao::IndexField& f : i.Fields) {
                EXPECT_NE(t.field(f.Name), nullptr) << f.Name.toStdString();
            }
            // A foreign index bears the name of the relation that makes this table its foreign side.
            if (i.Foreign) {
                const dao::Relation* r = s.relation(i.Name);
                // The relation is dereferenced just below, so a missing one ends the whole test
                // here, leaving the later tables unchecked.
                ASSERT_NE(r, nullptr) << i.Name.toStdString();
                EXPECT_TRUE(SameName(r->ForeignTable, t.name));
                ASSERT_EQ(r->Fields.size(), i.Fields.size());
                // Fields are paired by position, so a relation over several fields would have to
                // list them in the order of the index.
                for (size_t k = 0; k < i.Fields.size(); ++k) {
                    EXPECT_TRUE(SameName(r->Fields[k].ForeignName, i.Fields[k].Name));
                }
            }
        }
        // Exactly one primary index per table. The seed test in create_test.cpp relies on it when
        // it takes primaryIndex()->Name without a null check.
        EXPECT_EQ(primaries, 1);
    }
    ASSERT_EQ(s.relations.size(), 2u);
    for (const dao::Relation& r : s.relations) {
        SCOPED_TRACE(r.Name.toStdString());
        EXPECT_EQ(r.Attributes, 16781312);
        const schema::TableShape* primary = s.table(r.Table);
        const schema::TableShape* foreign = s.table(r.ForeignTable);
        ASSERT_TRUE(primary && foreign);
        ASSERT_EQ(r.Fields.size(), 1u);
        EXPECT_NE(primary->field(r.Fields[0].Name), nullptr);
        EXPECT_NE(foreign->field(r.Fields[0].ForeignName), nullptr);
        // This is the reverse of the check in the table loop: there each foreign index needs a
        // relation, here each relation needs its foreign index, under the same name.
        const dao::Index* fi = foreign->index(r.Name);
        ASSERT_NE(fi, nullptr);
        EXPECT_TRUE(fi->Foreign);
    }
}

TEST(Catalogue, VersionPropertyAndRowCarryTheCurrentVersion) {
    const schema::Shape& s = ShowDatabase();
    ASSERT_EQ(s.properties.size(), 1u);
    EXPECT_EQ(s.properties[0].Name, "VersionVoly");
    EXPECT_EQ(s.properties[0].Type, dao::dbLong);
    // The property and the version row hold different numbers, 47 and 407. They are written out
    // here, so a change of version has to be made in this test too.
    EXPECT_EQ(s.properties[0].Value.toInt(), 47);
    EXPECT_EQ(schema::CurrentBaseVersion, 407);

    int versionRows = 0;
    for (const schema::SeedRow& row : s.seeds) {
        // Seed rows of Tables must list at least two values with Arg second, since at(1) throws on
        // a shorter row. The table name is tested first, so rows of other tables never reach
        // at(1).
        if (row.table != "Tables" || row.values.at(1).second.toString() != "VERSION") continue;
        ++versionRows;
        // The order of the pairs matters: they are compared with the seed row index by index,
        // names included.
        const Row expected = {{"Pos", "MP"},
                              {"Arg", "VERSION"},
                              {"Nbr", 407},
                              {"Txt", "Version de la Base de Donnée"},
                              {"ON", false}};
        ASSERT_EQ(row.values.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(row.values[i].first, expected[i].first);
            // Values are compared as text, so the integer type chosen for 407 does not matter, and
            // false compares as "false".
            EXPECT_EQ(row.values[i].second.toString(), expected[i].second.toString())
                << row.values[i].first.toStdString();
        }
    }
    // A count of 0 would mean that the comparison above never ran; 2 would mean a duplicate of the
    // version row.
    EXPECT_EQ(versionRows, 1);
}
