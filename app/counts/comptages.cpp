#include "app/counts/comptages.h"

#include "core/app/monnaie.h"

#include "platform/jettext/jettext.h"

#include <QHash>
#include <QLocale>
#include <algorithm>
#include <functional>
#include <map>

namespace VolyraCounts {

std::function<void()> PointLecture;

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

QString texte(const QVariant& v) {
    return v.toString();
}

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

// Texts by Jet's comparison (a text column, grouped, ordered and joined by its collation) or
// byte-wise (an expression).
enum class Ordre { Jet, Binaire };

int Compare(const QVariant& a, const QVariant& b, Ordre o) {
    const int ra = Rang(a), rb = Rang(b);
    if (ra != rb) return ra < rb ? -1 : 1;
    if (ra == 1) {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    if (ra == 2 || ra == 3)
        return o == Ordre::Jet ? jet::CompareText(a.toString(), b.toString())
                               : CompareBinaire(a.toString(), b.toString());
    return 0;
}

// min(... COLLATE BINARY): `v` kept in `moindre` when it is the lesser text (Null counts for none).
void Moindre(QVariant& moindre, const QVariant& v) {
    if (!v.isNull() && (moindre.isNull() || CompareBinaire(v.toString(), moindre.toString()) < 0))
        moindre = v;
}

// What one count prints, read in one statement: its read lock, taken at its first row and let go
// after its last, makes it one moment of the show by itself, however often the other stations
// commit, and a commit waits for it as for one statement of the catalogue, never for a count read
// again. `ligne` only keeps each row: the joining and counting are done once the lock is gone.
void UneLecture(dao::Database& db, const QString& sql, const std::function<void(const dao::Lignes&)>& ligne) {
    dao::Lignes rs(db, sql);
    while (rs.Suivante()) {
        ligne(rs);
        if (PointLecture) PointLecture();
    }
}

// The rows of a name table on the right of a LEFT JOIN on its text key, which `=` compares by
// Jet's rule: per key, how many rows it joins and each value's least text byte-wise.
class Noms {
public:
    struct Trouves {
        qint64 nombre = 0;
        QVariantList moindres;
    };
    void ajoute(const QVariant& cle, const QVariantList& valeurs) {
        if (!cle.isNull()) lignes_.push_back({cle, {1, valeurs}}); // `=` never holds on Null
    }
    // Once every row is in.
    void range() {
        std::stable_sort(lignes_.begin(), lignes_.end(), [](const auto& a, const auto& b) {
            return Compare(a.first, b.first, Ordre::Jet) < 0;
        });
        std::vector<std::pair<QVariant, Trouves>> unis;
        for (auto& l : lignes_) {
            if (unis.empty() || Compare(unis.back().first, l.first, Ordre::Jet) != 0) {
                unis.push_back(std::move(l));
                continue;
            }
            Trouves& t = unis.back().second;
            ++t.nombre;
            for (int i = 0; i < t.moindres.size(); ++i) Moindre(t.moindres[i], l.second.moindres[i]);
        }
        lignes_ = std::move(unis);
    }
    // The rows `cle` joins; null when it joins none.
    const Trouves* cherche(const QVariant& cle) const {
        if (cle.isNull()) return nullptr;
        const auto it =
            std::lower_bound(lignes_.begin(), lignes_.end(), cle, [](const auto& l, const QVariant& c) {
                return Compare(l.first, c, Ordre::Jet) < 0;
            });
        return it != lignes_.end() && Compare(it->first, cle, Ordre::Jet) == 0 ? &it->second : nullptr;
    }
    // How many rows of a LEFT JOIN one row of the left side gives.
    static qint64 Rangs(const Trouves* t) { return t ? t->nombre : 1; }

private:
    std::vector<std::pair<QVariant, Trouves>> lignes_;
};

// Rows grouped as GROUP BY key ORDER BY key gives them, the key a text compared by Jet's rule:
// one group per key, showing its least text byte-wise, `ajoute` adding a row's values to its
// group's.
template <class V, class F>
std::vector<std::pair<QVariant, V>> ParCle(std::vector<std::pair<QVariant, V>> lignes, F&& ajoute) {
    std::stable_sort(lignes.begin(), lignes.end(),
                     [](const auto& a, const auto& b) { return Compare(a.first, b.first, Ordre::Jet) < 0; });
    std::vector<std::pair<QVariant, V>> groupes;
    for (auto& l : lignes) {
        if (!groupes.empty() && Compare(groupes.back().first, l.first, Ordre::Jet) == 0) {
            Moindre(groupes.back().first, l.first);
            ajoute(groupes.back().second, l.second);
        } else {
            groupes.push_back(std::move(l));
        }
    }
    return groupes;
}

// A count of the cages per text column of InsDet with the names of the table it LEFT JOINs on
// that column: `noms` is the name table's arm of the statement, "SELECT 1, key, value, value".
// The engine groups the cages byte-wise, a sort far cheaper than by Jet's comparison, and the
// groups equal by Jet's rule are merged here; a column with an index (`indexee`) is grouped
// along it, by Jet's comparison, without a sort.
struct Compte {
    QVariant cle;
    qint64 nombre = 0; // Count(InsDet.<column>) over the joined rows
    QVariantList noms; // the values' least texts, Null where the key joins no row
};
std::vector<Compte> ParColonne(dao::Database& db, const QString& colonne, const QString& noms, bool indexee) {
    std::vector<std::pair<QVariant, qint64>> cages;
    Noms table;
    UneLecture(db,
               QStringLiteral("SELECT 0, min(InsDet.%1 COLLATE BINARY), Count(InsDet.%1), NULL FROM InsDet "
                              "GROUP BY InsDet.%1%2 UNION ALL ")
                       .arg(colonne, indexee ? QString() : QStringLiteral(" COLLATE BINARY")) +
                   noms,
               [&](const dao::Lignes& l) {
                   if (l.Entier(0) == 0)
                       cages.push_back({l.Valeur(1), l.Entier(2)});
                   else
                       table.ajoute(l.Valeur(1), {l.Valeur(2), l.Valeur(3)});
               });
    table.range();
    std::vector<Compte> out;
    for (auto& [cle, nombre] : ParCle(std::move(cages), [](qint64&groupe, qint64 n) { groupe += n; })) {
        const Noms::Trouves* t = table.cherche(cle);
        out.push_back({cle, nombre * Noms::Rangs(t), t ? t->moindres : QVariantList{QVariant(), QVariant()}});
    }
    return out;
}

// Names and their numbers of cages, grouped by name.
Lignes NomsEtNombres(std::vector<std::pair<QVariant, qint64>> noms) {
    Lignes out;
    for (const auto& [nom, nombre] : ParCle(std::move(noms), [](qint64&groupe, qint64 n) { groupe += n; }))
        out.push_back({{texte(nom), QString::number(nombre)}});
    return out;
}

// Two columns: a name and a count.
Lignes NomEtNombre(dao::Database& db, const QString& sql) {
    Lignes out;
    Parcourt(db, sql, [&](const dao::Recordset& rs) { out.push_back({{texte(rs, 0), texte(rs, 1)}}); });
    return out;
}

} // namespace

QString FormatMonnaie(const dao::Currency& montant) {
    return ModVOLYRA::TexteMonnaie(montant, ModVOLYRA::DecimalesRegionales);
}

Lignes CompteParType(dao::Database& db) {
    Lignes out;
    for (const Compte& c : ParColonne(db, QStringLiteral("Type"),
                                      QStringLiteral("SELECT 1, Type, Nom, NULL FROM TypeCage"), false))
        out.push_back({{texte(c.cle), texte(c.noms[0]), QString::number(c.nombre)}});
    return out;
}

Lignes CompteParTaille(dao::Database& db) {
    Lignes out;
    for (const Compte& c :
         ParColonne(db, QStringLiteral("Taille"),
                    QStringLiteral("SELECT 1, Arg, Txt, Pos FROM Tables WHERE Pos = 'TC'"), false)) {
        const bool trouve = !c.noms[1].isNull();
        out.push_back({{texte(c.cle), trouve ? texte(c.noms[0]) : QStringLiteral("Taille non trouvé"),
                        QString::number(c.nombre)},
                       trouve ? Couleur::Aucune : Couleur::Rouge});
    }
    return out;
}

Lignes CompteAdulteJeune(dao::Database& db) {
    Lignes out;
    // The stored true is -1: the young come first. An unset flag is an adult, as Jet's Yes/No
    // fields are never Null.
    UneLecture(db,
               QStringLiteral("SELECT coalesce(Jeune, 0), Count(*) FROM InsDet GROUP BY coalesce(Jeune, 0) "
                              "ORDER BY coalesce(Jeune, 0)"),
               [&](const dao::Lignes& l) {
                   out.push_back(
                       {{l.Valeur(0).toBool() ? QStringLiteral("Jeunes") : QStringLiteral("Adultes"),
                         QString::number(l.Entier(1))}});
               });
    return out;
}

QString NomRace(const QVariant& nom, const QVariant& nom2) {
    if (nom.isNull() && nom2.isNull()) return QStringLiteral("Code de race Inconnue");
    const QString n2 = nom2.toString();
    if (n2.trimmed().isEmpty()) return nom.toString();
    return nom.toString().trimmed() + QStringLiteral(" -/- ") + n2;
}

Lignes ListeParCode(dao::Database& db, long& inconnues) {
    Lignes out;
    inconnues = 0;
    // Grouped by the code alone: a race code has one Animaux row, whose names follow it.
    for (const Compte& c : ParColonne(db, QStringLiteral("CodeAni"),
                                      QStringLiteral("SELECT 1, CodeAni, Nom, Nom2 FROM Animaux"), true)) {
        const bool inconnue = c.noms[0].isNull() && c.noms[1].isNull();
        if (inconnue) ++inconnues;
        out.push_back({{texte(c.cle), NomRace(c.noms[0], c.noms[1]), QString::number(c.nombre)},
                       inconnue ? Couleur::Rouge : Couleur::Aucune});
    }
    return out;
}

Lignes ListeParCategorie(dao::Database& db) {
    // The cages per race group and size, the size names and the category and race-group names in
    // one statement. The race group is an expression, which the engine groups and orders
    // byte-wise; the sale prices are summed in ten-thousandths, exactly.
    struct Groupe {
        QVariant groupe, taille, nombre, somme;
    };
    std::vector<Groupe> groupes;
    Noms tailles;
    QHash<QString, QString> noms;
    UneLecture(
        db,
        QStringLiteral(
            "SELECT 0, substr(InsDet.CodeAni, 1, 2), min(InsDet.Taille COLLATE BINARY), "
            "Count(InsDet.CodeEle), "
            "Sum(CAST(round(InsDet.PrV * 10000) AS INTEGER)) FROM InsDet GROUP BY substr(InsDet.CodeAni, 1, "
            "2), "
            "InsDet.Taille COLLATE BINARY UNION ALL SELECT 1, Arg, Txt, Pos, NULL FROM Tables WHERE Pos = "
            "'TC' UNION ALL "
            "SELECT 2, CodeCat, NomCat, NULL, NULL FROM Categorie"),
        [&](const dao::Lignes& l) {
            switch (l.Entier(0)) {
            case 0:
                groupes.push_back({l.Valeur(1), l.Valeur(2), l.Valeur(3), l.Valeur(4)});
                break;
            case 1:
                tailles.ajoute(l.Valeur(1), {l.Valeur(2), l.Valeur(3)});
                break;
            default:
                noms.insert(texte(l.Valeur(1)).toUpper(), texte(l.Valeur(2)));
            }
        });
    tailles.range();
    // Grouped byte-wise by the engine (a cheaper sort): the sizes equal by Jet's rule merged here.
    const auto compare = [](const Groupe& a, const Groupe& b) {
        const int c = Compare(a.groupe, b.groupe, Ordre::Binaire);
        return c != 0 ? c : Compare(a.taille, b.taille, Ordre::Jet);
    };
    std::stable_sort(groupes.begin(), groupes.end(),
                     [&](const Groupe& a, const Groupe& b) { return compare(a, b) < 0; });
    std::vector<Groupe> unis;
    for (Groupe& g : groupes) {
        if (unis.empty() || compare(unis.back(), g) != 0) {
            unis.push_back(std::move(g));
            continue;
        }
        Groupe& u = unis.back();
        Moindre(u.taille, g.taille);
        u.nombre = u.nombre.toLongLong() + g.nombre.toLongLong();
        if (!g.somme.isNull())
            u.somme = u.somme.isNull() ? g.somme : QVariant(u.somme.toLongLong() + g.somme.toLongLong());
    }
    groupes = std::move(unis);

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
    for (const Groupe& g : groupes) {
        const QString code = texte(g.groupe);
        if (code.left(1) != catCourante || !cat.existe) {
            catCourante = code.left(1);
            ouvre(cat, catCourante, Couleur::Bleu);
        }
        if (code != groupeCourant || !groupe.existe) {
            groupeCourant = code;
            ouvre(groupe, code, Couleur::Cyan);
        }
        // Each cage counts once for every size row it joins (once when it joins none).
        const Noms::Trouves* t = tailles.cherche(g.taille);
        const long n = long(g.nombre.toLongLong() * Noms::Rangs(t));
        const dao::Currency somme = dao::Currency::fromRaw(g.somme.toLongLong() * Noms::Rangs(t));
        out.push_back({{code,
                        t ? texte(t->moindres[0])
                          : QStringLiteral("Taille ") + texte(g.taille) + QStringLiteral(" non trouvé"),
                        QString::number(n), FormatMonnaie(somme)},
                       t ? Couleur::Aucune : Couleur::Rouge});
        for (Total* total : {&cat, &groupe}) {
            total->nombre += n;
            total->somme = total->somme + somme;
        }
    }
    ferme(cat);
    ferme(groupe);
    return out;
}

Lignes CompteParEleveur(dao::Database& db) {
    // Each cage under the name of the breeder of its code (an inner join: no breeder, not counted).
    QHash<qint64, qint64> cages;
    std::vector<std::pair<qint64, QVariant>> eleveurs;
    UneLecture(
        db,
        QStringLiteral("SELECT 0, CodeEle, Count(CodeEle) FROM InsDet WHERE CodeEle IS NOT NULL GROUP BY "
                       "CodeEle UNION ALL SELECT 1, CodeEle, Nom FROM Eleveur WHERE CodeEle IS NOT NULL"),
        [&](const dao::Lignes& l) {
            if (l.Entier(0) == 0)
                cages.insert(l.Entier(1), l.Entier(2));
            else
                eleveurs.push_back({l.Entier(1), l.Valeur(2)});
        });
    std::vector<std::pair<QVariant, qint64>> noms;
    for (const auto& [code, nom] : eleveurs)
        if (const auto it = cages.constFind(code); it != cages.cend()) noms.push_back({nom, *it});
    return NomsEtNombres(std::move(noms));
}

Lignes CompteParSociete(dao::Database& db) {
    // Each cage under the club name of its breeder (left joins: a cage without its breeder, or whose
    // breeder has no club, counts on a Null name; a cage without a breeder code makes that group
    // and counts nothing, as Count(InsDet.CodeEle) does).
    std::vector<std::pair<QVariant, qint64>> cages;
    QHash<qint64, std::vector<QVariant>> clubsDe, nomsDe; // breeder -> club codes; club -> names
    UneLecture(
        db,
        QStringLiteral("SELECT 0, CodeEle, Count(CodeEle) FROM InsDet GROUP BY CodeEle UNION ALL SELECT 1, "
                       "CodeEle, NSoc FROM Eleveur UNION ALL SELECT 2, NSoc, NomSoc FROM Societe"),
        [&](const dao::Lignes& l) {
            const qint64 genre = l.Entier(0);
            if (genre == 0)
                cages.push_back({l.Valeur(1), l.Entier(2)});
            else if (!l.Nul(1))
                (genre == 1 ? clubsDe : nomsDe)[l.Entier(1)].push_back(l.Valeur(2));
        });
    std::vector<std::pair<QVariant, qint64>> noms;
    for (const auto& [code, nombre] : cages) {
        const auto eleveur = code.isNull() ? clubsDe.cend() : clubsDe.constFind(code.toLongLong());
        if (eleveur == clubsDe.cend()) {
            noms.push_back({QVariant(), nombre});
            continue;
        }
        for (const QVariant& club : *eleveur) {
            const auto nom = club.isNull() ? nomsDe.cend() : nomsDe.constFind(club.toLongLong());
            if (nom == nomsDe.cend())
                noms.push_back({QVariant(), nombre});
            else
                for (const QVariant& n : *nom) noms.push_back({n, nombre});
        }
    }
    return NomsEtNombres(std::move(noms));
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
