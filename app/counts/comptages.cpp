#include "app/counts/comptages.h"

#include "core/app/monnaie.h"

#include <QHash>
#include <QLocale>
#include <functional>

namespace VolyraCounts {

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
    Parcourt(db,
             QStringLiteral(
                 "SELECT InsDet.Type, Count(InsDet.Type), TypeCage.Nom FROM InsDet LEFT JOIN TypeCage ON "
                 "InsDet.Type = TypeCage.Type GROUP BY InsDet.Type ORDER BY InsDet.Type"),
             [&](const dao::Recordset& rs) {
                 out.push_back({{texte(rs, 0), texte(rs, 2), texte(rs, 1)}});
             });
    return out;
}

Lignes CompteParTaille(dao::Database& db) {
    Lignes out;
    Parcourt(db,
             QStringLiteral(
                 "SELECT InsDet.Taille, Count(InsDet.Taille), Tables.Txt, Tables.Pos FROM InsDet LEFT JOIN "
                 "Tables ON Tables.Pos = 'TC' AND Tables.Arg = InsDet.Taille GROUP BY InsDet.Taille "
                 "ORDER BY InsDet.Taille"),
             [&](const dao::Recordset& rs) {
                 const bool trouve = !rs.Value(3).isNull();
                 out.push_back({{texte(rs, 0), trouve ? texte(rs, 2) : QStringLiteral("Taille non trouvé"),
                                 texte(rs, 1)},
                                trouve ? Couleur::Aucune : Couleur::Rouge});
             });
    return out;
}

Lignes CompteAdulteJeune(dao::Database& db) {
    Lignes out;
    // The stored true is -1: the young come first. An unset flag is an adult, as Jet's Yes/No
    // fields are never Null.
    Parcourt(
        db,
        QStringLiteral("SELECT coalesce(Jeune, 0) AS J, Count(*) FROM InsDet GROUP BY coalesce(Jeune, 0) "
                       "ORDER BY coalesce(Jeune, 0)"),
        [&](const dao::Recordset& rs) {
            out.push_back({{rs.Value(0).toBool() ? QStringLiteral("Jeunes") : QStringLiteral("Adultes"),
                            texte(rs, 1)}});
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
    Parcourt(db,
             QStringLiteral(
                 "SELECT InsDet.CodeAni, Count(InsDet.CodeAni), Animaux.Nom, Animaux.Nom2 FROM InsDet "
                 "LEFT JOIN Animaux ON InsDet.CodeAni = Animaux.CodeAni GROUP BY InsDet.CodeAni ORDER BY "
                 "InsDet.CodeAni"),
             [&](const dao::Recordset& rs) {
                 const bool inconnue = rs.Value(2).isNull() && rs.Value(3).isNull();
                 if (inconnue) ++inconnues;
                 out.push_back({{texte(rs, 0), NomRace(rs.Value(2), rs.Value(3)), texte(rs, 1)},
                                inconnue ? Couleur::Rouge : Couleur::Aucune});
             });
    return out;
}

Lignes ListeParCategorie(dao::Database& db) {
    // The category and race-group names, read once (a small table).
    QHash<QString, QString> noms;
    Parcourt(db, QStringLiteral("SELECT CodeCat, NomCat FROM Categorie"),
             [&](const dao::Recordset& rs) { noms.insert(texte(rs, 0).toUpper(), texte(rs, 1)); });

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
    Parcourt(
        db,
        QStringLiteral("SELECT substr(InsDet.CodeAni, 1, 2), Count(InsDet.CodeEle), InsDet.Taille, "
                       "Sum(InsDet.PrV), Tables.Txt, Tables.Pos FROM InsDet LEFT JOIN Tables ON Tables.Pos = "
                       "'TC' AND Tables.Arg = InsDet.Taille GROUP BY substr(InsDet.CodeAni, 1, 2), "
                       "InsDet.Taille ORDER BY substr(InsDet.CodeAni, 1, 2), InsDet.Taille"),
        [&](const dao::Recordset& rs) {
            const QString code = texte(rs, 0);
            if (code.left(1) != catCourante || !cat.existe) {
                catCourante = code.left(1);
                ouvre(cat, catCourante, Couleur::Bleu);
            }
            if (code != groupeCourant || !groupe.existe) {
                groupeCourant = code;
                ouvre(groupe, code, Couleur::Cyan);
            }
            const bool trouve = !rs.Value(5).isNull();
            const long n = rs.Value(1).toLongLong();
            const dao::Currency somme = dao::Currency::fromDouble(rs.Value(3).toDouble());
            out.push_back({{code,
                            trouve ? texte(rs, 4)
                                   : QStringLiteral("Taille ") + texte(rs, 2) + QStringLiteral(" non trouvé"),
                            QString::number(n), FormatMonnaie(somme)},
                           trouve ? Couleur::Aucune : Couleur::Rouge});
            for (Total* t : {&cat, &groupe}) {
                t->nombre += n;
                t->somme = t->somme + somme;
            }
        });
    ferme(cat);
    ferme(groupe);
    return out;
}

Lignes CompteParEleveur(dao::Database& db) {
    return NomEtNombre(
        db, QStringLiteral("SELECT Eleveur.Nom, Count(InsDet.CodeEle) FROM InsDet INNER JOIN Eleveur ON "
                           "InsDet.CodeEle = Eleveur.CodeEle GROUP BY Eleveur.Nom ORDER BY Eleveur.Nom"));
}

Lignes CompteParSociete(dao::Database& db) {
    return NomEtNombre(
        db, QStringLiteral("SELECT Societe.NomSoc, Count(InsDet.CodeEle) FROM (InsDet LEFT JOIN Eleveur "
                           "ON InsDet.CodeEle = Eleveur.CodeEle) LEFT JOIN Societe ON Eleveur.NSoc = "
                           "Societe.NSoc GROUP BY Societe.NomSoc ORDER BY Societe.NomSoc"));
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
