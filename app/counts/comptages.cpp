#include "app/counts/comptages.h"

#include "core/app/monnaie.h"

#include "platform/jettext/jettext.h"

#include <QHash>
#include <QLocale>
#include <algorithm>
#include <functional>
#include <map>

namespace VolyraCounts {

std::function<void()> PointTranche;

namespace {

// The rows of a read-only query, each handed to `ligne`, through the yielding reader.
void Parcourt(dao::Database& db, const QString& sql,
              const std::function<void(const dao::Recordset&)>& ligne) {
    dao::LecteurCedant lecteur(db);
    dao::Recordset rs = db.OpenRecordset(sql, dao::dbOpenSnapshot);
    for (; !rs.Eof(); rs.MoveNext(), lecteur.Tick()) ligne(rs);
}

QString texte(const dao::Recordset& rs, int i) {
    return rs.Value(i).toString();
}

// How a column of a slice's groups joins the same group of the other slices.
enum class Fusion {
    CleJet,     // grouped and ordered by Jet's text comparison; shows its least text byte-wise
    CleBinaire, // grouped and ordered byte-wise
    Somme,      // a Count or an integer Sum: added (Null while every slice gives Null)
    Min,        // min(... COLLATE BINARY): the least text of the slices
};

// The engine's order of values: Null, numbers, texts (by Jet's comparison or byte-wise), the rest.
int Rang(const QVariant& v) {
    if (v.isNull()) return 0;
    switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return 1;
    case QMetaType::QString:
        return 2;
    default:
        return 3;
    }
}

int CompareBinaire(const QString& a, const QString& b) {
    // The engine's BINARY collation compares the UTF-8 bytes.
    const QByteArray x = a.toUtf8(), y = b.toUtf8();
    return x < y ? -1 : (y < x ? 1 : 0);
}

int Compare(const QVariant& a, const QVariant& b, Fusion f) {
    const int ra = Rang(a), rb = Rang(b);
    if (ra != rb) return ra < rb ? -1 : 1;
    if (ra == 1) {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    if (ra == 2 || ra == 3)
        return f == Fusion::CleJet ? jet::CompareText(a.toString(), b.toString())
                                   : CompareBinaire(a.toString(), b.toString());
    return 0;
}

// How many times a count is read by short reads before it is read in one read transaction: a show
// whose stations commit more often than a count lasts still gets its count.
constexpr int LecturesCourtes = 4;

// The show's content as this connection sees it: another connection's commit changes the number.
qlonglong VersionDonnees(dao::Database& db) {
    return db.Scalar(QStringLiteral("PRAGMA data_version")).toLongLong();
}

// Runs `lecture`, which reads what one count prints and fills its results afresh at each call, so
// that all of it is one moment of the show without holding the show between its statements: each
// statement is a short read of its own, and the whole is read again when another station committed
// between the first and the last (a commit waiting for a count waits for one statement, and the reads
// of the other stations do not queue behind it). After `LecturesCourtes` such reads it reads in one
// read transaction; `tenue` says which.
void UnMoment(dao::Database& db, const std::function<void(bool tenue)>& lecture) {
    for (int essai = 0; essai < LecturesCourtes; ++essai) {
        const qlonglong avant = VersionDonnees(db);
        lecture(false);
        if (VersionDonnees(db) == avant) return;
    }
    dao::LecteurCedant unInstant(db); // never ticked: one moment
    lecture(true);
}

// The groups of a GROUP BY over InsDet, read a slice of cages at a time. Each slice of `tranche`
// cage rows is a short statement of its own; the caller makes them one moment (`UnMoment`):
// a registration saved between two slices would be counted in neither or in both. `tenue` says
// whether they are read in one read transaction (else `PointTranche` runs between two slices). In
// `sql` the WHERE holds "%1" for the slice's condition, GROUP BY and ORDER BY name the same keys,
// and the columns are described by `colonnes` (the keys first, in that order). It names InsDet NOT
// INDEXED, and InsDet first of an inner join (CROSS JOIN), else the engine walks an index in group
// order, reads the whole show for every slice and keeps the rowid range only as a filter. Each slice
// comes sorted as the whole show would, so the slices merge in one pass each; the groups come as the
// one statement over the show gives them. A group whose key texts differ only by case or accents
// shows its least text byte-wise, so that the text shown does not depend on where the slices fall.
std::vector<QVariantList> LitTranches(dao::Database& db, const QString& sql,
                                      const std::vector<Fusion>& colonnes, long tranche, bool tenue) {
    const int n = int(colonnes.size());
    const auto compare = [&](const QVariantList& a, const QVariantList& b) {
        for (int i = 0;
             i < n && (colonnes[size_t(i)] == Fusion::CleJet || colonnes[size_t(i)] == Fusion::CleBinaire);
             ++i)
            if (const int c = Compare(a[i], b[i], colonnes[size_t(i)])) return c;
        return 0;
    };
    const auto ajoute = [&](QVariantList& g, const QVariantList& ligne) {
        for (int i = 0; i < n; ++i) {
            const QVariant& v = ligne[i];
            switch (colonnes[size_t(i)]) {
            case Fusion::CleBinaire:
                break;
            case Fusion::Somme:
                if (!v.isNull()) g[i] = g[i].isNull() ? v : QVariant(g[i].toLongLong() + v.toLongLong());
                break;
            case Fusion::CleJet:
            case Fusion::Min:
                if (!v.isNull() && (g[i].isNull() || CompareBinaire(v.toString(), g[i].toString()) < 0))
                    g[i] = v;
                break;
            }
        }
    };

    std::vector<QVariantList> groupes;
    dao::Recordset bornes =
        db.OpenRecordset(QStringLiteral("SELECT min(rowid), max(rowid) FROM InsDet"), dao::dbOpenSnapshot);
    if (bornes.Eof() || bornes.Value(0).isNull()) return groupes;
    const qlonglong premiere = bornes.Value(0).toLongLong(), derniere = bornes.Value(1).toLongLong();
    bornes.Close();
    const QString requete = sql.arg(QStringLiteral("InsDet.rowid BETWEEN ? AND ?"));
    tranche = std::max(1L, tranche);
    for (qlonglong debut = premiere; debut <= derniere; debut += tranche) {
        if (!tenue && debut != premiere && PointTranche) PointTranche();
        std::vector<QVariantList> lues;
        {
            dao::Lignes rs(db, requete, {debut, std::min(derniere, debut + tranche - 1)});
            while (rs.Suivante()) {
                QVariantList ligne;
                ligne.reserve(n);
                for (int i = 0; i < n; ++i) ligne << rs.Valeur(i);
                lues.push_back(std::move(ligne));
            }
        }
        std::vector<QVariantList> fusion;
        fusion.reserve(groupes.size() + lues.size());
        auto g = groupes.begin(), l = lues.begin();
        while (g != groupes.end() || l != lues.end()) {
            const int c = g == groupes.end() ? 1 : l == lues.end() ? -1 : compare(*g, *l);
            if (c < 0) {
                fusion.push_back(std::move(*g++));
            } else if (c > 0) {
                fusion.push_back(std::move(*l++));
            } else {
                ajoute(*g, *l++);
                fusion.push_back(std::move(*g++));
            }
        }
        groupes = std::move(fusion);
    }
    return groupes;
}

// The groups of a GROUP BY over InsDet by slices (`LitTranches`), at one moment of the show.
std::vector<QVariantList> ParTranches(dao::Database& db, const QString& sql,
                                      const std::vector<Fusion>& colonnes, long tranche) {
    std::vector<QVariantList> groupes;
    UnMoment(db, [&](bool tenue) { groupes = LitTranches(db, sql, colonnes, tranche, tenue); });
    return groupes;
}

QString texte(const QVariant& v) {
    return v.toString();
}

// Two columns: a name and a count.
Lignes NomEtNombre(dao::Database& db, const QString& sql) {
    Lignes out;
    Parcourt(db, sql, [&](const dao::Recordset& rs) { out.push_back({{texte(rs, 0), texte(rs, 1)}}); });
    return out;
}

// A name grouped by Jet's comparison and its number of cages, by slices.
Lignes NomEtNombreParTranches(dao::Database& db, const QString& sql, long tranche) {
    Lignes out;
    for (const QVariantList& g : ParTranches(db, sql, {Fusion::CleJet, Fusion::Somme}, tranche))
        out.push_back({{texte(g[0]), texte(g[1])}});
    return out;
}

} // namespace

QString FormatMonnaie(const dao::Currency& montant) {
    return ModVOLYRA::TexteMonnaie(montant, ModVOLYRA::DecimalesRegionales);
}

Lignes CompteParType(dao::Database& db, long tranche) {
    Lignes out;
    for (const QVariantList& g : ParTranches(
             db,
             QStringLiteral(
                 "SELECT min(InsDet.Type COLLATE BINARY), Count(InsDet.Type), min(TypeCage.Nom "
                 "COLLATE BINARY) FROM InsDet NOT INDEXED LEFT JOIN TypeCage ON InsDet.Type = TypeCage.Type "
                 "WHERE %1 GROUP BY InsDet.Type ORDER BY InsDet.Type"),
             {Fusion::CleJet, Fusion::Somme, Fusion::Min}, tranche))
        out.push_back({{texte(g[0]), texte(g[2]), texte(g[1])}});
    return out;
}

Lignes CompteParTaille(dao::Database& db, long tranche) {
    Lignes out;
    for (const QVariantList& g : ParTranches(
             db,
             QStringLiteral(
                 "SELECT min(InsDet.Taille COLLATE BINARY), Count(InsDet.Taille), min(Tables.Txt COLLATE "
                 "BINARY), min(Tables.Pos COLLATE BINARY) FROM InsDet NOT INDEXED LEFT JOIN Tables ON "
                 "Tables.Pos = "
                 "'TC' AND Tables.Arg = InsDet.Taille WHERE %1 GROUP BY InsDet.Taille ORDER BY "
                 "InsDet.Taille"),
             {Fusion::CleJet, Fusion::Somme, Fusion::Min, Fusion::Min}, tranche)) {
        const bool trouve = !g[3].isNull();
        out.push_back({{texte(g[0]), trouve ? texte(g[2]) : QStringLiteral("Taille non trouvé"), texte(g[1])},
                       trouve ? Couleur::Aucune : Couleur::Rouge});
    }
    return out;
}

Lignes CompteAdulteJeune(dao::Database& db, long tranche) {
    Lignes out;
    // The stored true is -1: the young come first. An unset flag is an adult, as Jet's Yes/No
    // fields are never Null.
    for (const QVariantList& g : ParTranches(
             db,
             QStringLiteral("SELECT coalesce(Jeune, 0), Count(*) FROM InsDet NOT INDEXED WHERE %1 GROUP BY "
                            "coalesce(Jeune, 0) ORDER BY coalesce(Jeune, 0)"),
             {Fusion::CleBinaire, Fusion::Somme}, tranche))
        out.push_back({{g[0].toBool() ? QStringLiteral("Jeunes") : QStringLiteral("Adultes"), texte(g[1])}});
    return out;
}

QString NomRace(const QVariant& nom, const QVariant& nom2) {
    if (nom.isNull() && nom2.isNull()) return QStringLiteral("Code de race Inconnue");
    const QString n2 = nom2.toString();
    if (n2.trimmed().isEmpty()) return nom.toString();
    return nom.toString().trimmed() + QStringLiteral(" -/- ") + n2;
}

Lignes ListeParCode(dao::Database& db, long& inconnues, long tranche) {
    Lignes out;
    inconnues = 0;
    // Grouped by the code alone: a race code has one Animaux row, whose names follow it.
    for (const QVariantList& g : ParTranches(
             db,
             QStringLiteral(
                 "SELECT min(InsDet.CodeAni COLLATE BINARY), Count(InsDet.CodeAni), "
                 "min(Animaux.Nom COLLATE BINARY), min(Animaux.Nom2 COLLATE BINARY) FROM InsDet "
                 "NOT INDEXED LEFT JOIN Animaux ON InsDet.CodeAni = Animaux.CodeAni WHERE %1 GROUP BY "
                 "InsDet.CodeAni ORDER BY InsDet.CodeAni"),
             {Fusion::CleJet, Fusion::Somme, Fusion::Min, Fusion::Min}, tranche)) {
        const bool inconnue = g[2].isNull() && g[3].isNull();
        if (inconnue) ++inconnues;
        out.push_back(
            {{texte(g[0]), NomRace(g[2], g[3]), texte(g[1])}, inconnue ? Couleur::Rouge : Couleur::Aucune});
    }
    return out;
}

Lignes ListeParCategorie(dao::Database& db, long tranche) {
    // The race group is an expression, which the engine groups and orders byte-wise; the sale
    // prices are summed in ten-thousandths, so that the slices add up exactly.
    const QString sql = QStringLiteral(
        "SELECT substr(InsDet.CodeAni, 1, 2), min(InsDet.Taille COLLATE BINARY), "
        "Count(InsDet.CodeEle), Sum(CAST(round(InsDet.PrV * 10000) AS INTEGER)), min(Tables.Txt "
        "COLLATE BINARY), min(Tables.Pos COLLATE BINARY) FROM InsDet NOT INDEXED LEFT JOIN Tables "
        "ON "
        "Tables.Pos = 'TC' AND Tables.Arg = InsDet.Taille WHERE %1 GROUP BY "
        "substr(InsDet.CodeAni, 1, 2), InsDet.Taille ORDER BY substr(InsDet.CodeAni, 1, 2), "
        "InsDet.Taille");
    // The names and the counts are printed together: one moment. The category and race-group
    // names are read once (a small table).
    QHash<QString, QString> noms;
    std::vector<QVariantList> groupes;
    UnMoment(db, [&](bool tenue) {
        noms.clear();
        Parcourt(db, QStringLiteral("SELECT CodeCat, NomCat FROM Categorie"),
                 [&](const dao::Recordset& rs) { noms.insert(texte(rs, 0).toUpper(), texte(rs, 1)); });
        groupes = LitTranches(
            db, sql,
            {Fusion::CleBinaire, Fusion::CleJet, Fusion::Somme, Fusion::Somme, Fusion::Min, Fusion::Min},
            tranche, tenue);
    });

    struct Total {
        size_t ligne = 0;
        bool existe = false;
        long nombre = 0;
        dao::Currency somme;
    };
    Lignes out;
    Total cat, groupe;
    QString catCourante, groupeCourant;
    const auto ferme = [&](Total& t) {
        if (!t.existe) return;
        QStringList& c = out[t.ligne].cellules;
        while (c.size() < 4) c << QString();
        c[2] = QString::number(t.nombre);
        c[3] = FormatMonnaie(t.somme);
    };
    const auto ouvre = [&](Total& t, const QString& code, Couleur couleur) {
        ferme(t);
        const auto it = noms.constFind(code.toUpper());
        out.push_back({{code, it == noms.cend() ? QString() : *it}, couleur});
        t = {out.size() - 1, true, 0, {}};
    };
    for (const QVariantList& g : groupes) {
        const QString code = texte(g[0]);
        if (code.left(1) != catCourante || !cat.existe) {
            catCourante = code.left(1);
            ouvre(cat, catCourante, Couleur::Bleu);
        }
        if (code != groupeCourant || !groupe.existe) {
            groupeCourant = code;
            ouvre(groupe, code, Couleur::Cyan);
        }
        const bool trouve = !g[5].isNull();
        const long n = g[2].toLongLong();
        const dao::Currency somme = dao::Currency::fromRaw(g[3].toLongLong());
        out.push_back(
            {{code,
              trouve ? texte(g[4]) : QStringLiteral("Taille ") + texte(g[1]) + QStringLiteral(" non trouvé"),
              QString::number(n), FormatMonnaie(somme)},
             trouve ? Couleur::Aucune : Couleur::Rouge});
        for (Total* t : {&cat, &groupe}) {
            t->nombre += n;
            t->somme = t->somme + somme;
        }
    }
    ferme(cat);
    ferme(groupe);
    return out;
}

Lignes CompteParEleveur(dao::Database& db, long tranche) {
    return NomEtNombreParTranches(
        db,
        QStringLiteral(
            "SELECT min(Eleveur.Nom COLLATE BINARY), Count(InsDet.CodeEle) FROM InsDet NOT "
            "INDEXED CROSS JOIN "
            "Eleveur ON InsDet.CodeEle = Eleveur.CodeEle WHERE %1 GROUP BY Eleveur.Nom ORDER BY Eleveur.Nom"),
        tranche);
}

Lignes CompteParSociete(dao::Database& db, long tranche) {
    return NomEtNombreParTranches(
        db,
        QStringLiteral("SELECT min(Societe.NomSoc COLLATE BINARY), Count(InsDet.CodeEle) FROM (InsDet NOT "
                       "INDEXED LEFT JOIN "
                       "Eleveur ON InsDet.CodeEle = Eleveur.CodeEle) LEFT JOIN Societe ON Eleveur.NSoc = "
                       "Societe.NSoc WHERE %1 GROUP BY Societe.NomSoc ORDER BY Societe.NomSoc"),
        tranche);
}

Lignes CompteEleveurSociete(dao::Database& db) {
    return NomEtNombre(
        db, QStringLiteral("SELECT Societe.NomSoc, Count(Eleveur.CodeEle) FROM Societe INNER JOIN "
                           "Eleveur ON Societe.NSoc = Eleveur.NSoc WHERE Eleveur.Prt <> 0 GROUP BY "
                           "Societe.NomSoc ORDER BY Count(Eleveur.CodeEle) DESC, Societe.NomSoc"));
}

Lignes ListeParMode(dao::Database& db, bool retour) {
    const QString mode = retour ? QStringLiteral("InsEnt.ModeRet") : QStringLiteral("InsEnt.ModeExp");
    Lignes out;
    // A partner code of 0, negative or naming no breeder gives no partner.
    Parcourt(db,
             QStringLiteral("SELECT ") + mode +
                 QStringLiteral(
                     ", Eleveur.Pol, Eleveur.Nom, Eleveur.CdP, Eleveur.Ville, InsEnt.Nbc, G.Nom FROM "
                     "InsEnt INNER JOIN Eleveur ON InsEnt.CodeEle = Eleveur.CodeEle LEFT JOIN Eleveur AS "
                     "G ON InsEnt.Grp > 0 AND G.CodeEle = InsEnt.Grp ORDER BY ") +
                 mode + QStringLiteral(", Eleveur.CdP, Eleveur.Nom"),
             [&](const dao::Recordset& rs) {
                 QStringList c{texte(rs, 0), texte(rs, 1) + QLatin1Char(' ') + texte(rs, 2), texte(rs, 3),
                               texte(rs, 4), texte(rs, 5)};
                 if (!rs.Value(6).isNull()) c << texte(rs, 6);
                 out.push_back({c});
             });
    return out;
}

} // namespace VolyraCounts
