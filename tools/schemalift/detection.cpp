#include "tools/schemalift/detection.h"

#include <cmath>

namespace schemalift {

const std::array<int, NbrVersion + 1>& VersionsDesCases() {
    static const std::array<int, NbrVersion + 1> v = {204, 207, 222, 224, 226, 227, 229, 230, 301, 303, 304,
                                                      305, 306, 400, 401, 402, 403, 404, 405, 406, 407};
    return v;
}

QString LibelleCase(int index) {
    return QStringLiteral("Modification ") + AfficheVersion(VersionsDesCases().at(index));
}

int Seek_Version(dao::Database& db) {
    dao::Recordset rs = db.OpenRecordset(QStringLiteral("Tables"), dao::dbOpenTable);
    rs.SetIndex(QStringLiteral("Clef"));
    rs.Seek("=", QStringLiteral("MP"), QStringLiteral("VERSION"));
    if (rs.NoMatch()) return 0;
    const QVariant nbr = rs.Value(QStringLiteral("Nbr"));
    if (nbr.isNull()) throw dao::Error(94, QStringLiteral("Utilisation incorrecte de Null"));
    const double r = std::nearbyint(nbr.toDouble());
    if (r < -32768 || r > 32767) throw dao::Error(6, QStringLiteral("Dépassement de capacité"));
    return static_cast<int>(r);
}

QString AfficheVersion(int version) {
    const QString n = QString::number(version);
    return n.left(1) + QLatin1Char('.') + n.right(2);
}

int PremiereCase(int v) {
    struct Seuil {
        int jusqua, premiere;
    };
    static const Seuil seuils[] = {{203, 0},  {206, 1},  {221, 2},  {223, 3},  {225, 4},  {226, 5},
                                   {228, 6},  {229, 7},  {300, 8},  {301, 9},  {303, 10}, {304, 11},
                                   {305, 12}, {399, 13}, {400, 14}, {401, 15}, {402, 16}, {403, 17},
                                   {404, 18}, {405, 19}, {406, 20}};
    if (v == 0) return 0;
    for (const Seuil& s : seuils)
        if (v <= s.jusqua) return s.premiere;
    return -1;
}

bool TestChamp(dao::Database& db, const QString& table, const QString& champ) {
    if (!db.HasTable(table)) return false;
    return db.GetTableDef(table).field(champ) != nullptr;
}

bool TestTable(dao::Database& db, const QString& table) {
    try {
        return db.HasTable(table);
    } catch (const dao::Error&) {
        return false;
    }
}

bool Test303(dao::Database& db) {
    dao::Recordset rs = db.OpenRecordset(QStringLiteral("Tables"), dao::dbOpenTable);
    rs.SetIndex(QStringLiteral("Clef"));
    rs.Seek("=", QStringLiteral("LC"), QStringLiteral("0"));
    return rs.NoMatch();
}

namespace {

// The field probes of the old steps, in the order they run: a field missing ticks its box.
struct Sonde {
    const char *table, *champ;
    int box;
};
const Sonde Sondes[] = {
    {"Emballage", "CodeEmb", 8}, {"Eleveur", "Fax", 7},       {"Eleveur", "Pol", 6},
    {"Ventes", "NCage", 5},      {"Insent", "ModeExp", 4},    {"Insent", "ModeRet", 4},
    {"Eleveur", "DerPrt", 4},    {"InsEnt", "Recompense", 3}, {"InsDet", "CodeJuge", 3},
    {"Etiq2", "Color", 2},       {"Insent", "Memo", 0},
};

bool Champ(dao::Database& db, const char* table, const char* champ) {
    return TestChamp(db, QString::fromLatin1(table), QString::fromLatin1(champ));
}

// Whether the database holds what the step of `box` adds and no later step takes away.
bool TraceDe(dao::Database& db, int box) {
    auto table = [&](const char* t) { return TestTable(db, QString::fromLatin1(t)); };
    switch (box) {
    case 9:
        return !Test303(db);
    case 10:
        return Champ(db, "Eleveur", "NEleveur");
    case 11:
        return table("Categorie");
    case 12:
        return table("Bague");
    case 13:
        return table("ParamPoint");
    case 14:
        return table("Societe");
    case 15:
        return Champ(db, "Animaux", "Nom3");
    case 16:
        return table("TypeCage");
    case 17:
        return Champ(db, "Etiq2", "CodeEt");
    case 18: {
        // 4.05 widens the animals' names beyond 30 characters.
        if (!Champ(db, "Animaux", "Nom")) return false;
        return db.GetTableDef(QStringLiteral("Animaux")).field(QStringLiteral("Nom"))->Size > 30;
    }
    case 19:
        return Champ(db, "Categorie", "ReducMbr");
    case 20:
        return Champ(db, "Categorie", "NomSerVet");
    case 1:
    case 6:
        // 2.07 leaves nothing to probe, and 2.29 changes nothing: its field is older than it.
        return false;
    default: {
        bool sondee = false;
        for (const Sonde& s : Sondes) {
            if (s.box != box) continue;
            if (!Champ(db, s.table, s.champ)) return false;
            sondee = true;
        }
        return sondee;
    }
    }
}

} // namespace

int VersionSondee(dao::Database& db) {
    for (int box = NbrVersion; box >= 0; --box)
        if (TraceDe(db, box)) return VersionsDesCases()[box];
    return 0;
}

Detection Detecte(dao::Database& db) {
    Detection d;
    d.version = Seek_Version(db);
    if (d.version != 0) {
        const int first = PremiereCase(d.version);
        if (first >= 0)
            for (int i = first; i <= NbrVersion; ++i) d.cases[i] = true;
    } else {
        d.sondee = VersionSondee(db);
        const int apres = PremiereCase(d.sondee); // 0 when the probes find no trace at all
        bool coche = false;
        auto tick = [&](std::initializer_list<int> boxes) {
            for (int b : boxes)
                if (apres >= 0 && b >= apres) d.cases[b] = coche = true;
        };
        if (!Champ(db, "Eleveur", "NEleveur")) tick({10, 11, 12, 13, 14});
        if (Test303(db)) tick({9});
        for (const Sonde& s : Sondes)
            if (!Champ(db, s.table, s.champ)) tick({s.box});
        // The step after the last one whose traces are there is needed whether or not its own
        // can be probed (2.07 leaves none, and 2.24 fails on a database without it).
        if (coche)
            d.cases[apres] = true;
        else
            for (int i = apres >= 0 ? apres : NbrVersion; i <= NbrVersion; ++i) d.cases[i] = true;
    }
    d.afficheRec2 = d.version > 401 && TestTable(db, QStringLiteral("RecompenseV2"));
    return d;
}

Atteinte VersionAtteinte(const Detection& avant, const Cases& faites) {
    // Without a version row the probes tell where the database stands (older than 2.04 when they
    // find no trace), and their boxes where the steps it needs begin. The row is always written
    // then: a later test that probed a database left short of some step would be misled by the
    // traces of the steps after it.
    const int depart = avant.version != 0 ? avant.version : avant.sondee != 0 ? avant.sondee : 203;
    int premiere = PremiereCase(depart);
    if (avant.version == 0 && premiere >= 0)
        for (int i = premiere; i <= NbrVersion; ++i)
            if (avant.cases[i]) {
                premiere = i;
                break;
            }
    // A box the probes left unticked below the last one they ticked holds its step's traces.
    int derniere = -1;
    if (avant.version == 0)
        for (int i = 0; i <= NbrVersion; ++i)
            if (avant.cases[i]) derniere = i;
    Atteinte a{depart, 0};
    if (premiere < 0) return a;
    int i = premiere;
    for (; i <= NbrVersion && (faites[i] || (i < derniere && !avant.cases[i])); ++i)
        a.version = VersionsDesCases()[i];
    if (i <= NbrVersion) a.manquante = VersionsDesCases()[i];
    return a;
}

} // namespace schemalift
