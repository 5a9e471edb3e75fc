/*
 * Describes in memory the tables of the work and lock databases and the default settings rows;
 * nothing here opens or writes a database. Table turns compact literal lists into table shapes,
 * which BuildWork and BuildLock gather with the version properties. The public accessors build
 * their object on the first call and then hand out the same constant one, so callers share it and
 * must not expect a fresh copy. DefaultSettingSeeds is the exception: it derives a new list from
 * the shared settings rows at each call.
 */
#include "schema/work_lock.h"

namespace schema {

namespace {

// A field: name, Jet type, size (Text only), empty text allowed, attributes (16 = autonumber).
struct F {
    const char* name;
    int type;
    // The members are filled by position, and the defaults let a plain field stop after its type.
    // A later member needs the earlier ones written out: a Memo that takes empty text is {name,
    // Memo, 0, Zl}, and an autonumber is {name, Long, 0, false, Auto}.
    int size = 0;
    bool zeroLength = false;
    long attributes = 0;
};

constexpr int Boolean = dao::dbBoolean;
constexpr int Integer = dao::dbInteger;
constexpr int Long = dao::dbLong;
constexpr int Currency = dao::dbCurrency;
constexpr int Single = dao::dbSingle;
constexpr int Double = dao::dbDouble;
constexpr int Date = dao::dbDate;
constexpr int Text = dao::dbText;
constexpr int Memo = dao::dbMemo;
constexpr bool Zl = true;
constexpr long Auto = dao::dbAutoIncrField;

// A table with its one index, primary and unique, as every table of these two databases has.
TableShape Table(const char* name, std::initializer_list<F> fields, const char* index,
                 QStringList indexFields) {
    TableShape t;
    t.name = QString::fromUtf8(name);
    for (const F& f : fields) {
        FieldSpec fieldSpec;
        fieldSpec.field = dao::Field(QString::fromUtf8(f.name), f.type, f.size);
        fieldSpec.field.AllowZeroLength = f.zeroLength;
        fieldSpec.field.Attributes = f.attributes;
        // True only for a field given attributes here: DetailId with Auto gets true, CodeEle with
        // 0 gets false and so makes no demand on its attributes.
        fieldSpec.attributesFixed = f.attributes != 0;
        t.fields.push_back(fieldSpec);
    }
    // The index names its fields by text and nothing here checks them against the list above, so
    // renaming a field means changing both.
    t.indexes.push_back(dao::Index(QString::fromUtf8(index), indexFields, true, true));
    return t;
}

// clang-format off
Shape BuildWork() {
    Shape s;
    s.name = QStringLiteral("Work");
    // Text sizes count characters: {"Txt", Text, 30, Zl} holds up to 30 and may be empty, while
    // NBague in Bague has no Zl and does not accept empty text. Since each index is primary and
    // unique, its columns set what may repeat: Detail allows many rows for one CodeEle as long as
    // DetailId differs, and EnvoiMail holds one row for a given pair of Adresse and Fichier.
    s.tables = {
        Table("Entete", {
            {"Creation", Boolean}, {"CodeEle", Integer}, {"Grp", Integer}, {"Prp", Currency},
            {"PrD", Currency}, {"Don", Currency}, {"Nbc", Integer}, {"CuV", Currency},
            {"Txt", Text, 30, Zl}, {"NbrPoint", Integer}, {"Memo", Memo, 0, Zl}, {"Recompense", Currency},
            {"ModeExp", Integer}, {"ModeRet", Integer}, {"Valeur", Currency},
            // Three characters, as the currency code of the show database.
            {"CdV", Text, 3, Zl},
            {"CuVDev", Single}, {"Retour", Boolean}, {"Achat", Currency}, {"LastCageID", Long},
        }, "CodeEle", {"CodeEle"}),
        Table("Detail", {
            {"CodeEle", Integer}, {"DetailId", Long, 0, false, Auto}, {"CodeAni", Text, 6, Zl},
            {"NomAni1", Text, 40, Zl}, {"NomAni2", Text, 40, Zl}, {"Taille", Text, 1, Zl}, {"Type", Text, 1, Zl},
            {"TypeNom", Text, 20, Zl}, {"Ale", Integer}, {"NCage", Long}, {"Jeune", Boolean}, {"PrV", Currency},
            {"PrtGPE", Boolean}, {"PVe", Currency}, {"Vendu", Boolean}, {"NbrVente", Integer},
            {"Gratuit", Boolean}, {"NbrPoint", Integer}, {"CodeJuge", Integer}, {"Champion", Integer},
            {"CageID", Long}, {"NREC", Integer}, {"NCollec", Integer}, {"NumeroPH", Integer},
        }, "Clef", {"CodeEle", "DetailId"}),
        Table("Bague", {
            {"CageID", Long}, {"BagueID", Long}, {"NBague", Text, 20}, {"Poids", Single},
            {"CodeAch", Integer}, {"Delete", Boolean},
        }, "Clef", {"CageId", "BagueId"}),
        Table("EtiquetteCage", {
            {"Numero", Long, 0, false, Auto}, {"NCage", Long}, {"TypeCage", Text, 20, Zl}, {"Nom", Text, 40, Zl},
            {"PVE", Text, 20, Zl}, {"AJ", Text, 20, Zl}, {"Juge", Text, 30, Zl}, {"AVendre", Text, 20, Zl},
            {"Jugement", Text, 20, Zl}, {"Poids", Memo, 0, Zl}, {"NBague", Memo, 0, Zl}, {"NCollec", Integer},
            {"Nom2", Text, 40, Zl}, {"Nom3", Text, 40, Zl}, {"Nom4", Text, 40, Zl},
        }, "Numero", {"Numero"}),
        Table("Catalogue", {
            {"CodeEle", Integer}, {"CodeAni", Text, 6, Zl}, {"NCollec", Integer}, {"Nbr", Integer},
            {"Total", Double},
        }, "Clef", {"CodeEle", "CodeAni", "NCollec"}),
        Table("EnvoiMail", {
            {"Dt", Date}, {"Adresse", Text, 255, Zl}, {"Fichier", Text, 255, Zl}, {"Objet", Memo, 0, Zl},
            {"Texte", Memo, 0, Zl}, {"Ordre", Text, 255, Zl},
        }, "Clef", {"Adresse", "Fichier"}),
    };
    // The value comes from the constant in the header, so raising WorkVersion changes what this
    // shape carries too.
    s.properties = {{QStringLiteral("VersionBd"), dao::dbLong, QVariant(WorkVersion), false}};
    return s;
}

Shape BuildLock() {
    Shape s;
    s.name = QStringLiteral("Lock");
    // NCage alone is the key, so a cage number has at most one row, whichever station wrote it.
    s.tables = {
        Table("Look", {
            {"NCage", Long}, {"Look", Boolean}, {"TypeLook", Text, 10, Zl}, {"Texte", Text, 255, Zl},
            {"DateLook", Date},
        }, "NCage", {"NCage"}),
    };
    s.properties = {
        {QStringLiteral("VersionBD"), dao::dbLong, QVariant(LockVersion), false},
        {QStringLiteral("TypeBd"), dao::dbText, QVariant(QStringLiteral("TestLook")), false},
    };
    return s;
}

// The last three values of a row go together: INI key, its default, and the column it feeds.
// N°/DECIMAL feeds Nbr and keeps its label in Txt, whereas N°/MasqueTel feeds Txt. PG/01 has no
// key and so C::None, and it is the one row with ON set.
std::vector<SettingRow> BuildSettingRows() {
    using C = SettingRow::Column;
    const QString n = QStringLiteral("N°");
    return {
        {n, "DECIMAL", "Nombre de décimal", 0, false, "NbrDecimalVente", "0", C::Nbr},
        {n, "MasqueTel", "0# ## ## ## ##", 0, false, "MasqueTel", "0# ## ## ## ##", C::Txt},
        {n, "MargeLeft", "Marge Gauche", 0, false, "Marge Gauche", "0", C::Nbr},
        {"PG", "01", "Corrige NELeveur Null", 0, true, "", "", C::None},
        // Nbr is also the breeder window's stored choice for the tag: 2, "Tous", lists every
        // breeder of a new show (1 would list only the tagged ones, none yet).
        {"PM", "Tag1", "Tag 1", 2, false, "EleveurTag1", "Tag 1", C::Txt},
        {"PM", "Tag2", "Tag 2", 2, false, "EleveurTag2", "Tag 2", C::Txt},
    };
}
// clang-format on

} // namespace

const Shape& WorkDatabase() {
    // A local static is initialised once, even when several threads make the first call, and the
    // reference stays valid until the program ends.
    static const Shape shape = BuildWork();
    return shape;
}

const Shape& LockDatabase() {
    static const Shape shape = BuildLock();
    return shape;
}

const std::vector<SettingRow>& DefaultSettingRows() {
    static const std::vector<SettingRow> rows = BuildSettingRows();
    return rows;
}

std::vector<SeedRow> DefaultSettingSeeds() {
    std::vector<SeedRow> out;
    // The INI members are left out, since a seed holds only real columns. The first row becomes
    // Pos "N°", Arg "DECIMAL", Txt "Nombre de décimal", Nbr 0 and ON false.
    for (const SettingRow& r : DefaultSettingRows())
        out.push_back({QStringLiteral("Tables"),
                       {{QStringLiteral("Pos"), r.pos},
                        {QStringLiteral("Arg"), r.arg},
                        {QStringLiteral("Txt"), r.txt},
                        {QStringLiteral("Nbr"), r.nbr},
                        {QStringLiteral("ON"), r.on}}});
    return out;
}

} // namespace schema
