/*
 * Rebuilds the shape of each earlier show database by starting from the current one and undoing
 * the upgrade steps, newest first. FormeVersion does the whole walk on its first call and keeps a
 * copy of the shape after each step. Defait holds the undoing of one step, made of small edits by
 * name, and Marque then writes the version reached into the shape. Each step works on what the
 * newer ones left behind, so the cases cannot be run out of order: undoing 401 renames
 * RecompenseV3 to RecompenseV2, which undoing 400 then drops.
 */
#include "tools/schemalift/anciennes.h"

#include "schema/showdb.h"
#include "schema/version.h"

#include <map>

namespace schemalift {

namespace {

using schema::FieldSpec;
using schema::SeedRow;
using schema::Shape;
using schema::TableShape;

// The reference points into s.tables, so adding or dropping a table can invalidate it; look the
// table up again afterwards. A table that is absent throws, which stops a step that runs on the
// wrong shape instead of letting it pass unnoticed.
TableShape& T(Shape& s, const char* name) {
    for (TableShape& t : s.tables)
        if (schema::SameName(t.name, QString::fromLatin1(name))) return t;
    throw std::logic_error(name);
}

// A missing table throws through T, but a missing field is passed over in silence, so a misspelt
// field name leaves the shape unchanged.
void DropField(Shape& s, const char* table, const char* field) {
    std::erase_if(T(s, table).fields, [&](const FieldSpec& f) {
        return schema::SameName(f.field.Name, QString::fromLatin1(field));
    });
}

// Changes the type and size only. The field keeps its place, its default and its zero-length flag,
// and an unknown field name does nothing.
void SetField(Shape& s, const char* table, const char* field, int type, int size) {
    for (FieldSpec& f : T(s, table).fields)
        if (schema::SameName(f.field.Name, QString::fromLatin1(field))) {
            f.field.Type = type;
            f.field.Size = size;
        }
}

// The field goes to the end of the table, whatever its place in the old database. Without defaut
// the field keeps the default value it is constructed with.
void AddField(Shape& s, const char* table, const char* field, int type, int size, bool zeroLength,
              const char* defaut = nullptr) {
    FieldSpec f;
    f.field = dao::Field(QString::fromLatin1(field), type, size);
    f.field.AllowZeroLength = zeroLength;
    if (defaut) f.field.DefaultValue = QString::fromLatin1(defaut);
    T(s, table).fields.push_back(f);
}

// Touches the field's flag only; seed rows that already hold an empty text have to be changed by
// the caller, as the undoing of 207 does.
void SetZeroLength(Shape& s, const char* table, const char* field, bool allow) {
    for (FieldSpec& f : T(s, table).fields)
        if (schema::SameName(f.field.Name, QString::fromLatin1(field))) f.field.AllowZeroLength = allow;
}

// The table starts without fields or indexes. Its name also leaves the forbidden list, or the
// shape would hold a table and forbid it at once.
void AddTable(Shape& s, const char* name) {
    TableShape t;
    t.name = QString::fromLatin1(name);
    s.tables.push_back(t);
    s.forbiddenTables.removeIf([&](const QString& n) { return schema::SameName(n, t.name); });
}

// The value of a seed row's field, null when the row has none.
QVariant SeedValue(const SeedRow& r, const char* field) {
    // A field the row lacks and a field that holds Null give the same empty variant, which reads
    // as an empty text or as 0.
    for (const auto& [k, v] : r.values)
        if (schema::SameName(k, QString::fromLatin1(field))) return v;
    return {};
}

// Drops the layout rows of one kind whose field number is in `seqs`.
void DropLabelRows(Shape& s, const char* code, std::initializer_list<int> seqs) {
    // Both the kind and the number must match: code "1" with {8, 9, 10} leaves the rows of code VT
    // alone, whatever their numbers. Codes are compared exactly, while table and field names go
    // through SameName.
    std::erase_if(s.seeds, [&](const SeedRow& r) {
        if (!schema::SameName(r.table, QStringLiteral("Etiq2"))) return false;
        if (SeedValue(r, "Code").toString() != QLatin1String(code)) return false;
        const int seq = SeedValue(r, "Seq").toInt();
        return std::find(seqs.begin(), seqs.end(), seq) != seqs.end();
    });
}

// Drops the settings rows of `pos` (only the one of `arg` when given).
void DropSettingRows(Shape& s, const char* pos, const char* arg = nullptr) {
    // Without arg each row of the group goes, as for LC and LR in step 303; step 404 passes "7"
    // and takes out that single LC row.
    std::erase_if(s.seeds, [&](const SeedRow& r) {
        if (!schema::SameName(r.table, QStringLiteral("Tables"))) return false;
        if (SeedValue(r, "Pos").toString() != QLatin1String(pos)) return false;
        return !arg || SeedValue(r, "Arg").toString() == QLatin1String(arg);
    });
}

// The fields in which step 2.07 allowed the empty string.
struct ChampsVides {
    const char* table;
    // The list does not own its names. Its backing array lives as long as the entry it belongs to,
    // so these entries have to stay static.
    std::initializer_list<const char*> fields;
};
// Each table named here must exist when step 207 is undone, because T throws otherwise. Acheteur
// does so because undoing 301 has put it back by then.
const ChampsVides kChampsVides[] = {
    {"Eleveur", {"Adr1", "Adr2", "Ville", "Pays", "Cdp", "Ind", "Tel"}},
    {"Juge", {"Pol", "Spe", "Nbr", "Adr1", "Adr2", "Ville", "Pays", "Cdp", "Ind", "Tel"}},
    {"SerVet", {"Adr1", "Adr2", "Ville", "Pays", "Cdp", "Ind", "Tel"}},
    {"InsDet", {"CDV", "Rec"}},
    {"InsEnt", {"Txt", "Memo"}},
    {"Tables", {"Txt"}},
    {"Etiq2", {"Constante"}},
    {"Acheteur", {"Adr1", "Adr2", "Ville", "Pays", "Cdp", "Ind", "Tel"}},
};

void DropIndex(Shape& s, const char* table, const char* index) {
    std::erase_if(T(s, table).indexes,
                  [&](const dao::Index& i) { return schema::SameName(i.Name, QString::fromLatin1(index)); });
}

// Takes the seed rows along, since they would have no table to go into. Relations are left alone,
// so a step that drops a related table removes the relation itself. An absent table is no error
// here.
void DropTable(Shape& s, const char* table) {
    std::erase_if(s.tables,
                  [&](const TableShape& t) { return schema::SameName(t.name, QString::fromLatin1(table)); });
    std::erase_if(s.seeds,
                  [&](const SeedRow& r) { return schema::SameName(r.table, QString::fromLatin1(table)); });
}

// The shape before `version`'s step ran, from the shape after it.
void Defait(Shape& s, int version) {
    // A step that changed nothing in the shape needs no case: 229 falls to the default, and only
    // its version mark differs.
    switch (version) {
    case 407:
        DropField(s, "Categorie", "NomSerVet");
        DropField(s, "SerVet", "DtModif");
        SetField(s, "SerVet", "Mail", dao::dbText, 50);
        break;
    case 406:
        DropField(s, "Categorie", "ReducMbr");
        break;
    case 405:
        // The four names are shortened while they all still exist; Nom3 and Nom4 go when 402 is
        // undone, Nom2 with 304.
        for (const char* f : {"Nom", "Nom2", "Nom3", "Nom4"}) SetField(s, "Animaux", f, dao::dbText, 30);
        break;
    case 404: {
        for (const char* t : {"Cat_TypeCage", "Collections", "PrixH", "TriByCat", "TriCage"}) DropTable(s, t);
        DropField(s, "Etiq2", "CodeEt");
        // From this step down to the oldest version, Etiq2 has the index CodeSeq on Code and Seq
        // in place of Clef.
        DropIndex(s, "Etiq2", "Clef");
        T(s, "Etiq2")
            .indexes.push_back(dao::Index(QStringLiteral("CodeSeq"),
                                          {QStringLiteral("Code"), QStringLiteral("Seq")}, true, true));
        DropField(s, "Juge", "Mail");
        for (const char* f : {"NumeroteNCol", "NbrByCol", "NbrMini", "PointMini"})
            DropField(s, "Categorie", f);
        SetField(s, "Ventes", "NCage", dao::dbInteger, 2);
        SetField(s, "InsDet", "NCage", dao::dbInteger, 2);
        for (const char* f : {"NumeroPH", "ChampionEC", "NCollec"}) DropField(s, "InsDet", f);
        DropField(s, "TypeCage", "NomCourt");
        DropField(s, "Eleveur", "JouA");
        DropSettingRows(s, "LC", "7");
        // The field has just left Etiq2, so its value must leave the seed rows too, or they would
        // fill a field that the table does not have.
        for (SeedRow& r : s.seeds)
            if (schema::SameName(r.table, QStringLiteral("Etiq2")))
                std::erase_if(r.values, [](const auto& v) { return v.first == QLatin1String("CodeEt"); });
        break;
    }
    case 403:
        DropTable(s, "TypeCage");
        SetField(s, "Bague", "NBague", dao::dbText, 10);
        break;
    case 402:
        DropField(s, "Animaux", "Nom3");
        DropField(s, "Animaux", "Nom4");
        break;
    case 401: {
        DropTable(s, "Societe");
        DropField(s, "Eleveur", "NSoc");
        // The index on Eleveur and the relation share this name but are kept in separate lists, so
        // each is removed on its own.
        DropIndex(s, "Eleveur", "Societe_Eleveur");
        std::erase_if(s.relations,
                      [](const dao::Relation& r) { return r.Name == QLatin1String("Societe_Eleveur"); });
        // Renaming through the reference moves nothing, so it stays valid. The SetField call after
        // it looks the table up again and must already use the new name.
        TableShape& r = T(s, "RecompenseV3");
        r.name = QStringLiteral("RecompenseV2");
        SetField(s, "RecompenseV2", "CodeRec", dao::dbText, 5);
        break;
    }
    case 400: {
        DropTable(s, "RecompenseV2");
        DropTable(s, "ParamPoint");
        TableShape rec;
        rec.name = QStringLiteral("Recompense");
        s.tables.push_back(rec);
        // The empty table has to be in the shape first, since AddField finds it by name.
        AddField(s, "Recompense", "CodeRec", dao::dbText, 3, false);
        AddField(s, "Recompense", "NomRec", dao::dbText, 30, false);
        AddField(s, "Recompense", "Montant", dao::dbCurrency, 8, false);
        AddField(s, "Recompense", "Mini", dao::dbSingle, 4, false);
        AddField(s, "Recompense", "Maxi", dao::dbSingle, 4, false);
        AddField(s, "Recompense", "ASupprimer", dao::dbBoolean, 1, false);
        AddField(s, "Recompense", "Ordre", dao::dbInteger, 2, false);
        T(s, "Recompense")
            .indexes.push_back(
                dao::Index(QStringLiteral("CodeRec"), {QStringLiteral("CodeRec")}, true, true));
        DropField(s, "InsDet", "NRec");
        AddField(s, "InsDet", "Rec", dao::dbText, 5, true);
        AddField(s, "InsDet", "NoteRec", dao::dbSingle, 4, false);
        AddField(s, "Categorie", "GestionRec", dao::dbBoolean, 1, false);
        // The label field "Prix 2" of the cage labels (1/7, the later fields one further) and of
        // the page of cages for sale (VT/8).
        std::vector<SeedRow> etiq2;
        // Makes room for number 7 among the rows of code "1": 7 becomes 8, 8 becomes 9 and so on.
        // The rows of VT keep their numbers.
        for (SeedRow& r : s.seeds) {
            if (!schema::SameName(r.table, QStringLiteral("Etiq2"))) continue;
            QString code;
            // The code is found in a pass of its own, because nothing here requires it to stand
            // before Seq among the row's values.
            for (const auto& [k, v] : r.values)
                if (k == QLatin1String("Code")) code = v.toString();
            for (auto& [k, v] : r.values)
                if (k == QLatin1String("Seq") && code == QLatin1String("1") && v.toInt() >= 7)
                    v = v.toInt() + 1;
        }
        // These rows come after the renumbering; added earlier, the new row 7 would itself have
        // been moved to 8. They carry no CodeEt, which undoing 404 has already removed. Undoing
        // 230 takes both out again.
        for (const auto& [code, size, under] : {std::tuple{"1", 12, false}, std::tuple{"VT", 24, true}}) {
            // The two rows differ in number, underlining, size and colour: code "1" gets 7, not
            // underlined, 12 and 255, while VT gets 8, underlined, 24 and 0. The other values are
            // shared.
            s.seeds.push_back(
                {QStringLiteral("Etiq2"),
                 {{QStringLiteral("Code"), QString::fromLatin1(code)},
                  {QStringLiteral("Seq"), QString::fromLatin1(code) == QLatin1String("1") ? 7 : 8},
                  {QStringLiteral("Titre"), QStringLiteral("Prix 2")},
                  {QStringLiteral("Aff"), true},
                  {QStringLiteral("Constante"), QStringLiteral("Prix/2")},
                  {QStringLiteral("PosH"), 53},
                  {QStringLiteral("PosB"), 0},
                  {QStringLiteral("PosL"), 61},
                  {QStringLiteral("Police"), QStringLiteral("Arial")},
                  {QStringLiteral("Bold"), true},
                  {QStringLiteral("Italic"), false},
                  {QStringLiteral("Under"), under},
                  {QStringLiteral("Strike"), false},
                  {QStringLiteral("Size"), size},
                  {QStringLiteral("Color"), QString::fromLatin1(code) == QLatin1String("1") ? 255 : 0}}});
        }
        break;
    }
    case 306:
        for (const char* f : {"Adr3", "Fax", "Mail"}) DropField(s, "SerVet", f);
        SetField(s, "SerVet", "CodeDep", dao::dbInteger, 2);
        // SetField leaves the zero-length flag as it was, so it is cleared separately now that
        // CodeDep holds a number.
        SetZeroLength(s, "SerVet", "CodeDep", false);
        DropField(s, "Eleveur", "Mail");
        SetField(s, "Recompense", "Mini", dao::dbInteger, 2);
        SetField(s, "Recompense", "Maxi", dao::dbInteger, 2);
        DropTable(s, "Bague");
        // DropTable does not look at relations, so the one named RelBague is removed here.
        std::erase_if(s.relations,
                      [](const dao::Relation& r) { return r.Name == QLatin1String("RelBague"); });
        DropField(s, "Ventes", "BagueID");
        SetField(s, "InsDet", "NoteRec", dao::dbInteger, 2);
        DropField(s, "InsDet", "CageID");
        DropIndex(s, "InsDet", "CageId");
        // NBague and Poids return to InsDet only for the versions in between: undoing 305 drops
        // Poids again and undoing 303 drops NBague.
        AddField(s, "InsDet", "NBague", dao::dbText, 10, true);
        AddField(s, "InsDet", "Poids", dao::dbSingle, 4, false, "0");
        // From version 305 down the number stands only in the Tables row, and Marque finds no
        // property to change.
        std::erase_if(s.properties,
                      [](const dao::Property& p) { return p.Name == schema::VersionPropertyName; });
        break;
    case 305:
        // The newer steps edit fields of Categorie, so they must all be undone before the table
        // goes; T would throw afterwards.
        DropTable(s, "Categorie");
        // These numbers count the move by one made when 400 was undone: a row numbered 7 in the
        // current shape is 8 here.
        DropLabelRows(s, "1", {8, 9, 10});
        DropField(s, "InsDet", "Poids");
        DropField(s, "InsDet", "Champion");
        DropField(s, "InsEnt", "Achat");
        DropField(s, "Animaux", "Champion");
        DropField(s, "Animaux", "Image");
        DropField(s, "GpeRes", "Nbr5");
        DropField(s, "Recompense", "Ordre");
        break;
    case 304:
        DropField(s, "Eleveur", "NEleveur");
        DropField(s, "Animaux", "Nom2");
        // The new index has the same name, so the old one goes first; dropping by name afterwards
        // would remove both.
        DropIndex(s, "Animaux", "Nom");
        T(s, "Animaux")
            .indexes.push_back(dao::Index(QStringLiteral("Nom"), {QStringLiteral("Nom")}, false, true));
        break;
    case 303:
        DropField(s, "InsDet", "NBague");
        DropSettingRows(s, "LC");
        DropSettingRows(s, "LR");
        break;
    case 301:
        // The buyers get their own table back, and the matching fields leave Eleveur below. Later
        // cases rely on this table, 226 for its DerPrt and 207 for its address fields.
        AddTable(s, "Acheteur");
        AddField(s, "Acheteur", "CodeAch", dao::dbInteger, 2, false);
        AddField(s, "Acheteur", "Nom", dao::dbText, 30, false);
        for (const char* f : {"Adr1", "Adr2", "Ville", "Pays"})
            AddField(s, "Acheteur", f, dao::dbText, 30, true);
        AddField(s, "Acheteur", "CdP", dao::dbText, 5, true);
        AddField(s, "Acheteur", "Ind", dao::dbText, 4, true);
        AddField(s, "Acheteur", "Tel", dao::dbText, 10, true);
        AddField(s, "Acheteur", "Pol", dao::dbText, 3, false);
        AddField(s, "Acheteur", "Achat", dao::dbBoolean, 1, false);
        AddField(s, "Acheteur", "DerPrt", dao::dbDate, 8, false);
        T(s, "Acheteur")
            .indexes.push_back(
                dao::Index(QStringLiteral("CodeAch"), {QStringLiteral("CodeAch")}, true, true));
        for (const char* f : {"Eleveur", "Acheteur", "Achat", "DerAchat"}) DropField(s, "Eleveur", f);
        DropField(s, "Ventes", "NFacture");
        DropTable(s, "Emballage");
        DropTable(s, "VenteEmballage");
        for (const char* f : {"Valeur", "CDV", "CuVDev", "Retour"}) DropField(s, "InsEnt", f);
        break;
    case 230:
        DropField(s, "InsDet", "NoteRec");
        for (const char* f : {"Fax", "Portable", "Bureau", "Tag1", "Tag2", "Memo"})
            DropField(s, "Eleveur", f);
        DropTable(s, "Recompense");
        // Takes out the two "Prix 2" rows that undoing 400 put in, number 7 of the labels and
        // number 8 of the sale page.
        DropLabelRows(s, "1", {7});
        DropLabelRows(s, "VT", {8});
        break;
    case 227:
        DropTable(s, "Ventes");
        AddField(s, "InsDet", "CodeAch", dao::dbInteger, 2, false);
        break;
    case 226:
        DropField(s, "InsEnt", "ModeExp");
        DropField(s, "InsEnt", "ModeRet");
        DropField(s, "Eleveur", "DerPrt");
        DropField(s, "Acheteur", "DerPrt");
        DropLabelRows(s, "1", {6});
        break;
    case 224:
        DropLabelRows(s, "1", {5});
        DropField(s, "InsEnt", "Recompense");
        DropField(s, "InsDet", "CodeJuge");
        // The judge's code moves from InsDet to this table, where it stands beside the animal's
        // code.
        AddTable(s, "Compte");
        AddField(s, "Compte", "CodeJuge", dao::dbInteger, 2, false);
        AddField(s, "Compte", "CodeAni", dao::dbText, 6, false);
        break;
    case 222:
        DropField(s, "Etiq2", "Color");
        // As with CodeEt, the value leaves the seed rows together with the field.
        for (SeedRow& r : s.seeds)
            if (schema::SameName(r.table, QStringLiteral("Etiq2")))
                std::erase_if(r.values, [](const auto& v) { return v.first == QLatin1String("Color"); });
        break;
    case 207:
        // Before this step no empty text could be stored: the rows held Null.
        for (const ChampsVides& t : kChampsVides)
            for (const char* f : t.fields) {
                // Forbidding the empty text is half of the work: seed rows holding "" would then
                // break the rule, so the loop below turns those into Null. Its type test leaves
                // numbers and values that are already Null as they are.
                SetZeroLength(s, t.table, f, false);
                for (SeedRow& r : s.seeds) {
                    if (!schema::SameName(r.table, QString::fromLatin1(t.table))) continue;
                    for (auto& [k, v] : r.values)
                        if (schema::SameName(k, QString::fromLatin1(f)) && v.typeId() == QMetaType::QString &&
                            v.toString().isEmpty())
                            v = QVariant();
                }
            }
        break;
    case 204:
        DropField(s, "InsEnt", "Memo");
        break;
    default:
        break;
    }
}

void Marque(Shape& s, int version) {
    // The property holds the major number times ten plus the minor one: 406 gives 4 * 10 + 6 = 46
    // and 306 gives 36. A two-digit minor number does not reach it, as the property is gone from
    // 305 down.
    for (dao::Property& p : s.properties)
        if (p.Name == schema::VersionPropertyName) p.Value = version / 100 * 10 + version % 100;
    for (SeedRow& r : s.seeds) {
        if (!schema::SameName(r.table, QStringLiteral("Tables"))) continue;
        // The version row is known by its first two values, so a Tables seed row must list Pos
        // first and Arg second; at() throws on a row with fewer than two values. Its Nbr takes the
        // full number, such as 406.
        if (r.values.at(0).second == schema::VersionRowPos && r.values.at(1).second == schema::VersionRowArg)
            for (auto& [k, v] : r.values)
                if (k == QLatin1String("Nbr")) v = version;
    }
    s.name = QStringLiteral("Show %1").arg(version);
}

} // namespace

const std::vector<int>& VersionsAnciennes() {
    // Oldest first, without 407, which is the current shape. The list must agree with the steps in
    // FormeVersion: a number without a shape there makes that function throw.
    static const std::vector<int> v = {203, 204, 207, 222, 224, 226, 227, 229, 230, 301, 303,
                                       304, 305, 306, 400, 401, 402, 403, 404, 405, 406};
    return v;
}

const Shape& FormeVersion(int version) {
    // Built once, on the first call, and kept until the program ends, so the references handed out
    // stay valid.
    static const std::map<int, Shape> shapes = [] {
        std::map<int, Shape> m;
        // Each step, newest first; undoing one gives the version of the step after it here.
        static const int etapes[] = {407, 406, 405, 404, 403, 402, 401, 400, 306, 305, 304,
                                     303, 301, 230, 229, 227, 226, 224, 222, 207, 204};
        Shape s = schema::ShowDatabase();
        m[407] = s;
        for (size_t k = 0; k < std::size(etapes); ++k) {
            // A step's number is the version it leads to, so undoing it gives the next number in
            // the list: undoing 407 gives 406, undoing 400 gives 306, and undoing the last one,
            // 204, gives 203.
            const int avant = k + 1 < std::size(etapes) ? etapes[k + 1] : 203;
            // s carries the changes from one step to the next and the map takes a copy. The mark
            // comes after the undoing, so it is written into the shape as that version has it.
            Defait(s, etapes[k]);
            Marque(s, avant);
            m[avant] = s;
        }
        return m;
    }();
    auto it = shapes.find(version);
    // 407 is accepted as well, but a number between two steps, such as 302 or 228, throws instead
    // of giving the nearest shape.
    if (it == shapes.end()) throw std::out_of_range("version");
    return it->second;
}

} // namespace schemalift
