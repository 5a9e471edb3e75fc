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

TableShape& T(Shape& s, const char* name) {
    for (TableShape& t : s.tables)
        if (schema::SameName(t.name, QString::fromLatin1(name))) return t;
    throw std::logic_error(name);
}

void DropField(Shape& s, const char* table, const char* field) {
    std::erase_if(T(s, table).fields, [&](const FieldSpec& f) {
        return schema::SameName(f.field.Name, QString::fromLatin1(field));
    });
}

void SetField(Shape& s, const char* table, const char* field, int type, int size) {
    for (FieldSpec& f : T(s, table).fields)
        if (schema::SameName(f.field.Name, QString::fromLatin1(field))) {
            f.field.Type = type;
            f.field.Size = size;
        }
}

void AddField(Shape& s, const char* table, const char* field, int type, int size, bool zeroLength) {
    FieldSpec f;
    f.field = dao::Field(QString::fromLatin1(field), type, size);
    f.field.AllowZeroLength = zeroLength;
    T(s, table).fields.push_back(f);
}

void DropIndex(Shape& s, const char* table, const char* index) {
    std::erase_if(T(s, table).indexes,
                  [&](const dao::Index& i) { return schema::SameName(i.Name, QString::fromLatin1(index)); });
}

void DropTable(Shape& s, const char* table) {
    std::erase_if(s.tables,
                  [&](const TableShape& t) { return schema::SameName(t.name, QString::fromLatin1(table)); });
    std::erase_if(s.seeds,
                  [&](const SeedRow& r) { return schema::SameName(r.table, QString::fromLatin1(table)); });
}

// The shape before `version`'s step ran, from the shape after it.
void Defait(Shape& s, int version) {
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
        for (const char* f : {"Nom", "Nom2", "Nom3", "Nom4"}) SetField(s, "Animaux", f, dao::dbText, 30);
        break;
    case 404: {
        for (const char* t : {"Cat_TypeCage", "Collections", "PrixH", "TriByCat", "TriCage"}) DropTable(s, t);
        DropField(s, "Etiq2", "CodeEt");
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
        DropIndex(s, "Eleveur", "Societe_Eleveur");
        std::erase_if(s.relations,
                      [](const dao::Relation& r) { return r.Name == QLatin1String("Societe_Eleveur"); });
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
        AddField(s, "Recompense", "CodeRec", dao::dbText, 5, false);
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
        for (SeedRow& r : s.seeds) {
            if (!schema::SameName(r.table, QStringLiteral("Etiq2"))) continue;
            QString code;
            for (const auto& [k, v] : r.values)
                if (k == QLatin1String("Code")) code = v.toString();
            for (auto& [k, v] : r.values)
                if (k == QLatin1String("Seq") && code == QLatin1String("1") && v.toInt() >= 7)
                    v = v.toInt() + 1;
        }
        for (const auto& [code, size, under] : {std::tuple{"1", 12, false}, std::tuple{"VT", 24, true}}) {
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
    default:
        break;
    }
}

void Marque(Shape& s, int version) {
    for (dao::Property& p : s.properties)
        if (p.Name == schema::VersionPropertyName) p.Value = version / 100 * 10 + version % 100;
    for (SeedRow& r : s.seeds) {
        if (!schema::SameName(r.table, QStringLiteral("Tables"))) continue;
        if (r.values.at(0).second == schema::VersionRowPos && r.values.at(1).second == schema::VersionRowArg)
            for (auto& [k, v] : r.values)
                if (k == QLatin1String("Nbr")) v = version;
    }
    s.name = QStringLiteral("Show %1").arg(version);
}

} // namespace

const std::vector<int>& VersionsAnciennes() {
    static const std::vector<int> v = {306, 400, 401, 402, 403, 404, 405, 406};
    return v;
}

const Shape& FormeVersion(int version) {
    static const std::map<int, Shape> shapes = [] {
        std::map<int, Shape> m;
        Shape s = schema::ShowDatabase();
        m[407] = s;
        for (int v = 407; v > 400; --v) {
            Defait(s, v);
            Marque(s, v - 1);
            m[v - 1] = s;
        }
        Defait(s, 400);
        Marque(s, 306);
        m[306] = s;
        return m;
    }();
    auto it = shapes.find(version);
    if (it == shapes.end()) throw std::out_of_range("version");
    return it->second;
}

} // namespace schemalift
