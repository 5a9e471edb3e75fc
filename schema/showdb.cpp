/*
 * Holds the layout of the show database as constant arrays of columns and indexes, and builds from
 * them, once, the Shape handed out to callers. Each pair of arrays goes through MakeTable, which
 * converts it line by line with MakeField and MakeIndex; BuildShowDatabase then adds the
 * relations, the version property, the forbidden names and the seed rows. The seeds get their
 * final order last: the rows of `Tables` sorted by key, then the club, the sort criteria and the
 * labels. Since the same Shape serves creation and checking, an edited array line changes both.
 */
#include "schema/showdb.h"

#include "schema/labels.h"
#include "schema/work_lock.h"

#include "schema/version.h"

#include <algorithm>
#include <span>

namespace schema {

namespace {

// Types as the tables below name them.
constexpr int Boolean = dao::dbBoolean;
constexpr int Integer = dao::dbInteger;
constexpr int Long = dao::dbLong;
constexpr int Currency = dao::dbCurrency;
constexpr int Single = dao::dbSingle;
constexpr int Date = dao::dbDate;
constexpr int Text = dao::dbText;
constexpr int Memo = dao::dbMemo;

// Zero-length: may the field hold an empty string.
enum ZeroLength : bool { No = false, Yes = true };

// Default: Free leaves it open (none is set, none is compared); Zero is the text "0";
// None is an explicit empty default, compared as such.
enum class Default { Free, Zero, None };

// Autonumber: Jet reports an autonumber Long as fixed + auto-increment + updatable (49).
// Checked: those attributes are part of the shape.
enum class Auto { No, Counter, Checked };
// The sum is 1 + 16 + 32 = 49, the value an autonumber has to read back as where its attributes
// are compared.
constexpr long AutoNumberAttributes = dao::dbFixedField | dao::dbAutoIncrField | dao::dbUpdatableField;

// One column line. The last two members may be left out, which means an open default and no
// autonumber; a line that sets autoNumber has to write its default as well, hence the explicit
// Default::Free on the counters.
struct Col {
    const char* name;
    int type;
    // Characters for Text and bytes for the fixed types: Boolean 1, Integer 2, Long and Single 4,
    // Currency and Date 8. Memo has no set length and is given 0.
    int size;
    ZeroLength zeroLength;
    Default byDefault = Default::Free;
    Auto autoNumber = Auto::No;
};

struct Idx {
    const char* name;
    const char* fields; // ", " between the fields, in index order
    bool primary;
    bool unique;
    bool foreign = false; // the index Jet keeps on the foreign table of a relation
};

// Turns a column line into a FieldSpec: the dao field takes what a creation needs, the two flags
// say what a check may compare.
FieldSpec MakeField(const Col& c) {
    FieldSpec fieldSpec;
    fieldSpec.field = dao::Field(QString::fromUtf8(c.name), c.type, c.size);
    fieldSpec.field.AllowZeroLength = c.zeroLength;
    // No field is marked Required, so a row may leave a column null; Jet still refuses a null in a
    // primary key.
    fieldSpec.field.Required = false;
    if (c.byDefault == Default::Zero) fieldSpec.field.DefaultValue = QStringLiteral("0");
    // True for Zero and for None. With None no text is set above, so the field keeps the default
    // its constructor gave it, and that is what a check compares.
    fieldSpec.defaultFixed = c.byDefault != Default::Free;
    if (c.autoNumber != Auto::No) fieldSpec.field.Attributes = AutoNumberAttributes;
    // A Counter is created as an autonumber but a check passes over its attributes, as for
    // Societe.NSoc; InsDet.CageID and Bague.BagueID are Checked and must read 49.
    fieldSpec.attributesFixed = c.autoNumber == Auto::Checked;
    return fieldSpec;
}

dao::Index MakeIndex(const Idx& i) {
    dao::Index index;
    index.Name = QString::fromUtf8(i.name);
    // The separator is a comma and a blank: "Cat, TypeCage" gives two fields, while "Cat,TypeCage"
    // would stay one name that no column has. The order of the names is the order of the index.
    const QStringList names = QString::fromUtf8(i.fields).split(QStringLiteral(", "), Qt::SkipEmptyParts);
    for (const QString& n : names) index.Fields.push_back({n, false});
    index.Primary = i.primary;
    index.Unique = i.unique;
    index.Foreign = i.foreign;
    return index;
}

// Builds one table from its two arrays, keeping their order. The order of the columns counts:
// tableDef() numbers the fields by it, so moving a line moves the field in a newly created table.
TableShape MakeTable(const char* name, std::span<const Col> cols, std::span<const Idx> idxs,
                     bool optional = false) {
    TableShape t;
    t.name = QString::fromUtf8(name);
    for (const Col& c : cols) t.fields.push_back(MakeField(c));
    for (const Idx& i : idxs) t.indexes.push_back(MakeIndex(i));
    t.optional = optional;
    return t;
}

// clang-format off
// Settings, reference and label tables.

const Col TablesCols[] = {
    {"Pos", Text, 2, No},
    {"Arg", Text, 10, No},
    {"Nbr", Single, 4, No},
    {"Txt", Memo, 0, Yes},
    {"ON", Boolean, 1, No},
};
// A setting is addressed by the pair, such as Pos "LC" with Arg "0"; Arg is text even where it
// holds a number. The seed rows of this table are sorted by the same pair further down.
const Idx TablesIdx[] = {
    {"Clef", "Pos, Arg", true, true},
};

const Col CategorieCols[] = {
    {"CodeCat", Text, 2, No},
    {"NomCat", Text, 30, No},
    {"Nbr1", Integer, 2, No},
    {"Nbr2", Integer, 2, No},
    {"NbrByCol", Integer, 2, No},
    {"NumeroteNCol", Boolean, 1, No},
    {"NbrMini", Integer, 2, No},
    {"PointMini", Integer, 2, No},
    {"ReducMbr", Boolean, 1, No},
    {"NomSerVet", Text, 30, Yes},
};
const Idx CategorieIdx[] = {
    {"CodeCat", "CodeCat", true, true},
};

const Col TypeCageCols[] = {
    {"Type", Text, 1, No},
    {"Nom", Text, 20, No},
    {"Prix", Currency, 8, No},
    {"NbrA", Integer, 2, No},
    {"VteM", Boolean, 1, No},
    {"NomCourt", Text, 5, No},
};
const Idx TypeCageIdx[] = {
    {"Type", "Type", true, true},
};

// Both key fields accept an empty string, which is a key value like another and not the same as
// null.
const Col CatTypeCageCols[] = {
    {"Cat", Text, 1, Yes},
    {"TypeCage", Text, 1, Yes},
    {"Mini", Integer, 2, No},
    {"Maxi", Integer, 2, No},
};
const Idx CatTypeCageIdx[] = {
    {"Clef", "Cat, TypeCage", true, true},
};

const Col RecompenseV3Cols[] = {
    {"NRec", Integer, 2, No},
    {"CodeRec", Text, 10, No},
    {"NomRec", Text, 30, No},
    {"Montant", Currency, 8, No},
    {"ASupprimer", Boolean, 1, No},
    {"Ordre", Integer, 2, No},
};
// CodeRec is unique beside the primary key, so neither the number nor the code can occur twice.
const Idx RecompenseV3Idx[] = {
    {"NRec", "NRec", true, true},
    {"CodeRec", "CodeRec", false, true},
};

const Col PrixHCols[] = {
    {"NumeroPH", Integer, 2, No},
    {"CodePH", Text, 5, No},
    {"NomPH", Text, 50, No},
    {"Fait", Boolean, 1, No},
};
// CodePH is indexed for searching only: unlike CodeRec above, the same code may stand in several
// rows.
const Idx PrixHIdx[] = {
    {"NumeroPH", "NumeroPH", true, true},
    {"CodePH", "CodePH", false, false},
};

const Col EmballageCols[] = {
    {"CodeEmb", Integer, 2, No},
    {"NomEmb", Text, 30, No},
    {"Prix", Currency, 8, No},
    {"ASupprimer", Boolean, 1, No},
};
const Idx EmballageIdx[] = {
    {"CodeEmb", "CodeEmb", true, true},
};

const Col ParamPointCols[] = {
    {"NRec", Integer, 2, No},
    {"TypeCage", Text, 1, No},
    {"Cat", Text, 1, No},
    {"Nbr", Integer, 2, No},
};
const Idx ParamPointIdx[] = {
    {"Clef", "NRec, TypeCage, Cat", true, true},
};

const Col TriCageCols[] = {
    {"Numero", Integer, 2, No},
    {"Texte", Text, 20, No},
    {"Zone", Text, 20, No},
};
const Idx TriCageIdx[] = {
    {"Numero", "Numero", true, true},
};

const Col TriByCatCols[] = {
    {"CodeCat", Text, 1, No},
    {"Ordre", Integer, 2, No},
    {"Numero", Integer, 2, No},
};
// The key fixes one Numero for each place in a category's order. Numero itself is outside the key,
// so the engine does not stop the same number from standing at two places.
const Idx TriByCatIdx[] = {
    {"Clef", "CodeCat, Ordre", true, true},
};

const Col EtiqCols[] = {
    {"Code", Text, 6, No},
    {"Nom", Text, 30, No},
    {"Largeur", Single, 4, No},
    {"Hauteur", Single, 4, No},
    {"NbrLar", Integer, 2, No},
    {"NbrHaut", Integer, 2, No},
    {"EspLar", Single, 4, No},
    {"EspHaut", Single, 4, No},
    {"MarGauche", Single, 4, No},
    {"MarHaut", Single, 4, No},
};
const Idx EtiqIdx[] = {
    {"Code", "Code", true, true},
};

const Col Etiq2Cols[] = {
    {"Code", Text, 2, No},
    {"Seq", Integer, 2, No},
    {"Titre", Text, 10, No},
    {"Aff", Boolean, 1, No},
    {"Constante", Text, 20, Yes},
    {"PosH", Integer, 2, No},
    {"PosB", Integer, 2, No},
    {"PosL", Integer, 2, No},
    {"Police", Memo, 0, No},
    {"Bold", Boolean, 1, No},
    {"Italic", Boolean, 1, No},
    {"Under", Boolean, 1, No},
    {"Strike", Boolean, 1, No},
    {"Size", Integer, 2, No},
    {"Color", Long, 4, No},
    {"CodeEt", Text, 6, Yes},
};
// The layout is kept per model: CodeEt leads the key, so the rows of one kind exist once for each
// sheet model, for example under "L7163" with kind "1". The kinds "CA" and "VT" carry their own
// code in CodeEt instead of a model.
const Idx Etiq2Idx[] = {
    {"Clef", "CodeEt, Code, Seq", true, true},
};

const Col SerVetCols[] = {
    {"CodeDep", Text, 2, Yes},
    {"Nom", Text, 30, No},
    {"Adr1", Text, 30, Yes},
    {"Adr2", Text, 30, Yes},
    {"Ville", Text, 30, Yes},
    {"Pays", Text, 30, Yes},
    {"Cdp", Text, 5, Yes},
    {"Ind", Text, 4, Yes},
    {"Tel", Text, 10, Yes},
    {"Adr3", Text, 30, Yes},
    {"Fax", Text, 10, Yes},
    {"DtModif", Date, 8, No},
    {"Mail", Text, 100, Yes},
};
const Idx SerVetIdx[] = {
    {"CodeDep", "CodeDep", true, true},
};

const Col SocieteCols[] = {
    {"NSoc", Long, 4, No, Default::Free, Auto::Counter},
    {"NomSoc", Text, 50, No},
};
const Idx SocieteIdx[] = {
    {"NSoc", "NSoc", true, true},
    {"NomSoc", "NomSoc", false, true},
};

// Breeders, judges, races, registrations and rings.

const Col EleveurCols[] = {
    {"CodeEle", Integer, 2, No},
    {"Nom", Text, 30, No},
    {"Adr1", Text, 30, Yes},
    {"Adr2", Text, 30, Yes},
    {"Ville", Text, 30, Yes},
    {"Pays", Text, 30, Yes},
    {"CdP", Text, 5, Yes},
    {"Ind", Text, 4, Yes},
    {"Tel", Text, 10, Yes},
    {"Prt", Boolean, 1, No},
    {"Mbr", Boolean, 1, No},
    {"Grp", Integer, 2, No},
    {"DerPrt", Date, 8, No},
    {"Pol", Text, 3, No},
    {"Fax", Text, 10, Yes},
    {"Portable", Text, 10, Yes},
    {"Bureau", Text, 10, Yes},
    {"Tag1", Boolean, 1, No},
    {"Tag2", Boolean, 1, No},
    {"Memo", Memo, 0, Yes},
    {"Eleveur", Boolean, 1, No},
    {"Acheteur", Boolean, 1, No},
    {"Achat", Boolean, 1, No},
    {"DerAchat", Date, 8, No},
    {"NEleveur", Text, 10, Yes},
    {"Mail", Text, 255, Yes},
    {"NSoc", Long, 4, No},
    {"JouA", Text, 1, No},
};
// Nom is unique, so two breeders of the same name need some difference in it. The NSoc index bears
// the name of the relation to Societe declared below, and is not unique because many breeders
// share a club.
const Idx EleveurIdx[] = {
    {"CodeEle", "CodeEle", true, true},
    {"Nom", "Nom", false, true},
    {"Societe_Eleveur", "NSoc", false, false, true},
};

const Col JugeCols[] = {
    {"CodeJuge", Integer, 2, No},
    {"Nom", Text, 30, No},
    {"Pol", Text, 3, Yes},
    {"Spe", Text, 10, Yes},
    {"Nbr", Text, 50, Yes},
    {"Adr1", Text, 30, Yes},
    {"Adr2", Text, 30, Yes},
    {"Ville", Text, 30, Yes},
    {"Pays", Text, 30, Yes},
    {"CdP", Text, 5, Yes},
    {"Ind", Text, 4, Yes},
    {"Tel", Text, 10, Yes},
    {"Actif", Boolean, 1, No},
    {"Mail", Text, 255, Yes},
};
const Idx JugeIdx[] = {
    {"CodeJuge", "CodeJuge", true, true},
    {"Nom", "Nom", false, true},
};

const Col AnimauxCols[] = {
    {"CodeAni", Text, 6, No},
    {"Nom", Text, 40, Yes},
    {"Tri", Boolean, 1, No},
    {"Taille", Text, 1, No},
    {"Nom2", Text, 40, Yes},
    {"Champion", Integer, 2, No, Default::Zero},
    {"Image", Memo, 0, Yes},
    {"Nom3", Text, 40, Yes},
    {"Nom4", Text, 40, Yes},
};
// Uniqueness is on the two names together: Nom may repeat as long as Nom2 differs.
const Idx AnimauxIdx[] = {
    {"CodeAni", "CodeAni", true, true},
    {"Nom", "Nom, Nom2", false, true},
};

const Col InsEntCols[] = {
    {"CodeEle", Integer, 2, No},
    {"Grp", Integer, 2, No},
    {"Prp", Currency, 8, No},
    {"PrD", Currency, 8, No},
    {"Don", Currency, 8, No},
    {"Nbc", Integer, 2, No},
    {"CUV", Currency, 8, No},
    {"Txt", Text, 30, Yes},
    {"NbrPoint", Integer, 2, No},
    {"Memo", Memo, 0, Yes},
    {"Recompense", Currency, 8, No},
    {"ModeExp", Integer, 2, No},
    {"ModeRet", Integer, 2, No},
    {"Valeur", Currency, 8, No},
    {"CDV", Text, 3, Yes},
    {"CuVDev", Single, 4, No},
    {"Retour", Boolean, 1, No},
    {"Achat", Currency, 8, No, Default::Zero},
};
const Idx InsEntIdx[] = {
    {"CodeEle", "CodeEle", true, true},
};

const Col InsDetCols[] = {
    {"CodeEle", Integer, 2, No},
    {"CodeAni", Text, 6, No},
    {"Taille", Text, 1, No},
    {"Type", Text, 1, No},
    {"Seq", Integer, 2, No},
    {"Ale", Integer, 2, No},
    {"NCage", Long, 4, No},
    {"Jeune", Boolean, 1, No},
    {"Prv", Currency, 8, No},
    {"CDV", Text, 2, Yes},
    {"PrtGpe", Boolean, 1, No},
    {"Pve", Currency, 8, No},
    {"Vendu", Boolean, 1, No},
    {"NbrVente", Integer, 2, No},
    {"Gratuit", Boolean, 1, No},
    {"NbrPoint", Integer, 2, No},
    {"CodeJuge", Integer, 2, No},
    {"Champion", Integer, 2, No, Default::Zero},
    {"CageID", Long, 4, No, Default::Free, Auto::Checked},
    {"NRec", Integer, 2, No},
    {"NumeroPH", Integer, 2, No},
    {"ChampionEC", Text, 2, Yes},
    {"NCollec", Integer, 2, No},
};
// CodeEleSeq is stricter than the primary key: a Seq occurs once per breeder, whatever the animal
// or type. NCage is not unique, so rows may share a cage number. CageId must stay unique, because
// the relation RelBague refers to it and Jet enforces a relation only towards a uniquely indexed
// field. Its spelling differs from the column's CageID, which does no harm as names ignore letter
// case.
const Idx InsDetIdx[] = {
    {"CodeEleCodeAniTypSeq", "CodeEle, CodeAni, Type, Seq", true, true},
    {"CodeAni", "CodeAni", false, false},
    {"CodeEleSeq", "CodeEle, Seq", false, true},
    {"NCage", "NCage", false, false},
    {"CageId", "CageId", false, true},
};

// CageID is a plain Long here and has to be filled with the value of the InsDet row, where it is
// the autonumber; the counter of this table is BagueID.
const Col BagueCols[] = {
    {"CageID", Long, 4, No, Default::None},
    {"BagueID", Long, 4, No, Default::Free, Auto::Checked},
    {"NBague", Text, 20, No},
    {"Poids", Single, 4, No},
    {"CodeAch", Integer, 2, No, Default::Zero},
    {"NFacture", Integer, 2, No, Default::Zero},
};
// The key pairs the cage row with the ring's own number, so one InsDet row can have several rings;
// the foreign index is therefore not unique.
const Idx BagueIdx[] = {
    {"Clef", "CageId, BagueId", true, true},
    {"RelBague", "CageId", false, false, true},
};

// Sales, results and collections.

const Col VentesCols[] = {
    {"NCage", Long, 4, No},
    {"Date", Date, 8, No},
    {"TypeVente", Text, 2, No},
    {"Paiment", Text, 1, No},
    {"Pve", Currency, 8, No},
    {"CodeAch", Integer, 2, No},
    {"NFacture", Integer, 2, No},
    {"BagueID", Long, 4, No, Default::None},
};
// Two sales of the same cage and type must differ in Date, or the second is refused as a duplicate
// key.
const Idx VentesIdx[] = {
    {"Clef", "NCage, TypeVente, Date", true, true},
};

const Col VenteEmballageCols[] = {
    {"NFacture", Integer, 2, No},
    {"CodeAch", Integer, 2, No},
    {"CodeEmb", Integer, 2, No},
    {"NbrEmb", Integer, 2, No},
    {"TypeVente", Text, 2, No},
    {"Paiment", Text, 1, No},
    {"Valeur", Currency, 8, No},
    {"Date", Date, 8, No},
};
// Despite its name this index spans three fields: one invoice can list several packagings, and the
// same one again only with another Date.
const Idx VenteEmballageIdx[] = {
    {"NFacture", "NFacture, CodeEmb, Date", true, true},
};

const Col GpeResCols[] = {
    {"CodeEle", Integer, 2, No},
    {"CodeAni", Text, 6, No},
    {"Nbr1", Single, 4, No},
    {"Nbr2", Single, 4, No},
    {"Nbr3", Single, 4, No},
    {"Nbr4", Single, 4, No},
    {"Nbr5", Single, 4, No, Default::Zero},
};
const Idx GpeResIdx[] = {
    {"CodeEleCodeAni", "CodeEle, CodeAni", true, true},
};

const Col CollectionsCols[] = {
    {"CodeAni", Text, 6, No},
    {"CodeEle", Integer, 2, No},
    {"ChampionEM", Text, 4, Yes},
    {"NCollec", Integer, 2, No},
    {"Points", Long, 4, No},
};
const Idx CollectionsIdx[] = {
    {"Clef", "CodeAni, CodeEle, NCollec", true, true},
};

// The legacy table names no fields for its key; one row per race and breeder is its sense.
const Col QuiQuoiCols[] = {
    {"CodeAni", Text, 6, No},
    {"CodeEle", Integer, 2, No},
    {"DerPrt", Date, 8, No},
};
const Idx QuiQuoiIdx[] = {
    {"Clef", "CodeAni, CodeEle", true, true},
};
// clang-format on

constexpr long CascadeDeleteLeftJoin = dao::dbRelationDeleteCascade | dao::dbRelationLeft; // 16781312

// Makes a relation over a single pair of fields. `table` is the side referred to and
// `foreignTable` the side holding the reference; swapping them would turn the cascade round.
dao::Relation MakeRelation(const char* name, const char* table, const char* field, const char* foreignTable,
                           const char* foreignField) {
    dao::Relation r;
    r.Name = QString::fromUtf8(name);
    r.Table = QString::fromUtf8(table);
    r.ForeignTable = QString::fromUtf8(foreignTable);
    r.Fields.push_back({QString::fromUtf8(field), QString::fromUtf8(foreignField)});
    r.Attributes = CascadeDeleteLeftJoin;
    return r;
}

// The numbering's sort criteria: number, caption, sort expression.
struct SortCriterion {
    int numero;
    const char* texte;
    const char* zone;
};
// Jet stores True as -1 and False as 0, so "Jeune DESC" puts the unticked rows first and plain
// "Jeune" the ticked ones. Each text must fit its column in TriCage, 20 characters:
// "Insdet.CodeEle, Seq" already takes 19.
const SortCriterion TriCageRows[] = {
    {1, "1 - Animaux", "CodeAni"},
    {2, "2 - Type Cage", "Type"},
    {3, "3 - Animaux A/J", "Jeune DESC"},
    {4, "4 - Animaux J/A", "Jeune"},
    {5, "5 - N° Aléatoire", "ALE"},
    {6, "6 - Eleveur", "Insdet.CodeEle, Seq"},
    {7, "7 - Taille", "Taille"},
    {8, "8 - Ordre Animaux", "Champion"},
    {9, "9 - Eleveur A/J", "Eleveur.JouA"},
    {10, "10 - Eleveur J/A", "Eleveur.JouA DESC"},
    {11, "11 - N° Collection", "NCollec"},
};

// Assembles the whole shape. The seeds are gathered in several steps and rearranged at the end, so
// the order of the pushes below is not the final one, yet the last part relies on the version row
// being in place.
Shape BuildShowDatabase() {
    Shape s;
    s.name = QStringLiteral("Show");
    // The tables referred to stand before those that refer to them: Societe before Eleveur, InsDet
    // before Bague. QuiQuoi alone is optional, so requiredTableCount() gives 24 of the 25.
    s.tables = {
        MakeTable("Tables", TablesCols, TablesIdx),
        MakeTable("Categorie", CategorieCols, CategorieIdx),
        MakeTable("TypeCage", TypeCageCols, TypeCageIdx),
        MakeTable("Cat_TypeCage", CatTypeCageCols, CatTypeCageIdx),
        MakeTable("RecompenseV3", RecompenseV3Cols, RecompenseV3Idx),
        MakeTable("PrixH", PrixHCols, PrixHIdx),
        MakeTable("Emballage", EmballageCols, EmballageIdx),
        MakeTable("ParamPoint", ParamPointCols, ParamPointIdx),
        MakeTable("TriCage", TriCageCols, TriCageIdx),
        MakeTable("TriByCat", TriByCatCols, TriByCatIdx),
        MakeTable("Etiq", EtiqCols, EtiqIdx),
        MakeTable("Etiq2", Etiq2Cols, Etiq2Idx),
        MakeTable("SerVet", SerVetCols, SerVetIdx),
        MakeTable("Societe", SocieteCols, SocieteIdx),
        MakeTable("Eleveur", EleveurCols, EleveurIdx),
        MakeTable("Juge", JugeCols, JugeIdx),
        MakeTable("Animaux", AnimauxCols, AnimauxIdx),
        MakeTable("InsEnt", InsEntCols, InsEntIdx),
        MakeTable("InsDet", InsDetCols, InsDetIdx),
        MakeTable("Bague", BagueCols, BagueIdx),
        MakeTable("Ventes", VentesCols, VentesIdx),
        MakeTable("VenteEmballage", VenteEmballageCols, VenteEmballageIdx),
        MakeTable("GpeRes", GpeResCols, GpeResIdx),
        MakeTable("Collections", CollectionsCols, CollectionsIdx),
        MakeTable("QuiQuoi", QuiQuoiCols, QuiQuoiIdx, true),
    };
    // Both relations are enforced and cascade: deleting a club deletes its breeders, and deleting
    // an InsDet row deletes its rings. No other link between tables is declared, so for the rest,
    // such as CodeEle in InsDet, the engine neither checks the reference nor removes dependent
    // rows.
    s.relations = {
        MakeRelation("Societe_Eleveur", "Societe", "NSoc", "Eleveur", "NSoc"),
        MakeRelation("RelBague", "InsDet", "CageId", "Bague", "CageId"),
    };
    // The version is held in two places, as this database property and as the `Tables` row seeded
    // below, each from its own constant.
    s.properties = {{VersionPropertyName, dao::dbLong, QVariant(CurrentVolyVersion), false}};
    s.forbiddenTables = {QStringLiteral("Compte"), QStringLiteral("Acheteur")};

    // Must remain the first seed for `Tables` in s.seeds, as it is looked up by table name alone
    // further down.
    s.seeds.push_back({QStringLiteral("Tables"),
                       {{QStringLiteral("Pos"), VersionRowPos},
                        {QStringLiteral("Arg"), VersionRowArg},
                        {QStringLiteral("Nbr"), CurrentBaseVersion},
                        {QStringLiteral("Txt"), VersionRowText},
                        {QStringLiteral("ON"), false}}});
    // Club 1, which breeders without a club point to; the leading blank sorts it first.
    s.seeds.push_back(
        {QStringLiteral("Societe"),
         {{QStringLiteral("NSoc"), 1}, {QStringLiteral("NomSoc"), QStringLiteral(" Aucune société")}}});
    for (const SortCriterion& c : TriCageRows) {
        s.seeds.push_back({QStringLiteral("TriCage"),
                           {{QStringLiteral("Numero"), c.numero},
                            {QStringLiteral("Texte"), QString::fromUtf8(c.texte)},
                            {QStringLiteral("Zone"), QString::fromUtf8(c.zone)}}});
    }
    // The vector returned lives until the loop ends, so its rows can be moved out instead of
    // copied.
    for (SeedRow& r : LabelSeeds()) s.seeds.push_back(std::move(r));
    // The settings rows that the opening would otherwise create with their defaults.
    // In key order (Pos, Arg), as a walk of the table reads them.
    std::vector<SeedRow> settings = DefaultSettingSeeds();
    // The cage-table columns of the confirmation (LC) and return (LR) letters: heading, width in
    // millimetres, printed. The letters window only ever changes their width and tick.
    struct Colonne {
        const char* pos;
        int arg;
        const char* txt;
        int nbr;
        bool on;
    };
    // Arg counts from 0 within each letter, 8 columns for LC and 9 for LR, so no key repeats. The
    // ticked widths add up to 178 mm for LC (190 with the unticked column) and 196 mm for LR.
    static const Colonne colonnes[] = {
        {"LC", 0, "Cage", 10, true},  {"LC", 1, "Identification", 25, true}, {"LC", 2, "Lots", 30, true},
        {"LC", 3, "A/J", 8, true},    {"LC", 4, "Race - Variété", 70, true}, {"LC", 5, "Prix", 25, true},
        {"LC", 6, "GPE", 10, true},   {"LC", 7, "N° Col", 12, false},        {"LR", 0, "Cage", 10, true},
        {"LR", 1, "Vendu", 13, true}, {"LR", 2, "Identification", 20, true}, {"LR", 3, "Lots", 30, true},
        {"LR", 4, "A/J", 8, true},    {"LR", 5, "Race - Variété", 70, true}, {"LR", 6, "GPE", 10, true},
        {"LR", 7, "Réc", 10, true},   {"LR", 8, "Prix Vente", 25, true},
    };
    // Pos and Arg have to be the first two values, because the sort key below reads them by
    // position. The headings hold accented letters and are decoded as UTF-8; Arg becomes text to
    // suit its column.
    for (const Colonne& c : colonnes)
        settings.push_back({QStringLiteral("Tables"),
                            {{QStringLiteral("Pos"), QString::fromLatin1(c.pos)},
                             {QStringLiteral("Arg"), QString::number(c.arg)},
                             {QStringLiteral("Txt"), QString::fromUtf8(c.txt)},
                             {QStringLiteral("Nbr"), c.nbr},
                             {QStringLiteral("ON"), c.on}}});
    // Joins Pos and Arg with a character that ordinary text does not contain, so that "A" with
    // "BC" and "AB" with "C" give different strings. A row with fewer than two values would make
    // at() throw.
    auto key = [](const SeedRow& r) {
        return r.values.at(0).second.toString() + QChar(1) + r.values.at(1).second.toString();
    };
    // The version row goes into the same order (the letter columns sort before it).
    auto version = std::find_if(s.seeds.begin(), s.seeds.end(),
                                [](const SeedRow& r) { return r.table == QLatin1String("Tables"); });
    // The iterator can be dereferenced without a test because the version row was pushed above. It
    // is moved out first and its emptied place erased next; after the erase the iterator is no
    // longer valid.
    settings.push_back(std::move(*version));
    s.seeds.erase(version);
    // Arg is compared as text, not as a number; the letter columns stay at one digit, 0 to 8,
    // where both orders agree. Rows with equal keys would keep the order in which they were added.
    std::stable_sort(settings.begin(), settings.end(), [&](const SeedRow& a, const SeedRow& b) {
        return dao::CompareText(key(a), key(b)) < 0;
    });
    // Puts the sorted `Tables` rows ahead of the seeds already gathered, which keep their order:
    // Societe, TriCage, then the labels.
    s.seeds.insert(s.seeds.begin(), settings.begin(), settings.end());
    return s;
}

} // namespace

// Builds the shape at the first call and returns the same object from then on; the language makes
// that first call safe to run from several threads at once. The shape is const and lasts until the
// program ends, so pointers obtained from its lookups may be kept.
const Shape& ShowDatabase() {
    static const Shape shape = BuildShowDatabase();
    return shape;
}

} // namespace schema
