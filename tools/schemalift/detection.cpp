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

Detection Detecte(dao::Database& db) {
    Detection d;
    d.version = Seek_Version(db);
    if (d.version != 0) {
        const int first = PremiereCase(d.version);
        if (first >= 0)
            for (int i = first; i <= NbrVersion; ++i) d.cases[i] = true;
    } else {
        auto tick = [&](std::initializer_list<int> boxes) {
            for (int b : boxes) d.cases[b] = true;
        };
        if (!TestChamp(db, QStringLiteral("Eleveur"), QStringLiteral("NEleveur"))) tick({10, 11, 12, 13, 14});
        if (Test303(db)) tick({9});
        struct Sonde {
            const char *table, *champ;
            int box;
        };
        static const Sonde sondes[] = {
            {"Emballage", "CodeEmb", 8}, {"Eleveur", "Fax", 7},       {"Eleveur", "Pol", 6},
            {"Ventes", "NCage", 5},      {"Insent", "ModeExp", 4},    {"Insent", "ModeRet", 4},
            {"Eleveur", "DerPrt", 4},    {"InsEnt", "Recompense", 3}, {"InsDet", "CodeJuge", 3},
            {"Etiq2", "Color", 2},       {"Insent", "Memo", 0},
        };
        for (const Sonde& s : sondes)
            if (!TestChamp(db, QString::fromLatin1(s.table), QString::fromLatin1(s.champ))) tick({s.box});
    }
    d.afficheRec2 = d.version > 401 && TestTable(db, QStringLiteral("RecompenseV2"));
    return d;
}

Atteinte VersionAtteinte(const Detection& avant, const Cases& faites) {
    int premiere = -1;
    if (avant.version != 0) {
        premiere = PremiereCase(avant.version);
    } else {
        // Without a version row the probes name the first step missing; when they find every trace
        // they have told as far as 4.01, and the steps they cannot tell come next.
        premiere = PremiereCase(401);
        for (int i = 0; i <= NbrVersion; ++i)
            if (avant.cases[i]) {
                premiere = i;
                break;
            }
    }
    Atteinte a{avant.version, 0};
    if (premiere < 0) return a;
    int i = premiere;
    for (; i <= NbrVersion && faites[i]; ++i) a.version = VersionsDesCases()[i];
    if (i <= NbrVersion) a.manquante = VersionsDesCases()[i];
    return a;
}

} // namespace schemalift
