#include "app/labels/cages.h"

#include "app/labels/modeles.h"
#include "app/sales/ventes.h"
#include "core/app/recherches.h"

#include <algorithm>

namespace Voly_Eti {

namespace {

constexpr int Colonnes = 14;

} // namespace

Requete RequeteCages(const SelectionCages& s) {
    Requete r;
    // The columns the list shows, the cage type's and the judge's names joined (both keys are
    // unique): a run of 20,000 cages is held whole while it is read.
    r.sql = QStringLiteral(
        "SELECT DISTINCT InsDet.CageID, InsDet.NCage, InsDet.PVe, InsDet.Jeune, InsDet.CodeJuge, "
        "InsDet.NCollec, "
        "Animaux.Nom, Animaux.Nom2, Animaux.Nom3, Animaux.Nom4, TypeCage.Nom AS NomType, Juge.CodeJuge AS "
        "JugeTrouve, Juge.Nom AS NomJuge FROM ((InsDet INNER JOIN Animaux ON InsDet.CodeAni = "
        "Animaux.CodeAni) "
        "LEFT JOIN TypeCage ON TypeCage.Type = InsDet.Type) LEFT JOIN Juge ON Juge.CodeJuge = "
        "InsDet.CodeJuge ");
    if (s.codeEle != 0) {
        r.sql += QStringLiteral("WHERE InsDet.CodeEle = ? ");
        r.params = {s.codeEle};
    } else {
        r.sql += QStringLiteral("WHERE InsDet.NCage BETWEEN ? AND ? ");
        r.params = {qlonglong(s.premiere), qlonglong(s.derniere)};
        if (s.codeJuge) {
            r.sql += QStringLiteral("AND InsDet.CodeJuge = ? ");
            r.params << *s.codeJuge;
        }
        if (s.ventes) r.sql += QStringLiteral("AND InsDet.PVe > 0 ");
    }
    r.sql += QStringLiteral("ORDER BY InsDet.NCage");
    return r;
}

QStringList TitresCages(dao::Database& db, const QString& codeEti) {
    QStringList t(Colonnes);
    int i = 0;
    for (const Champ& c : LitLayout(db, codeEti.trimmed(), QStringLiteral("1")))
        if (i < 11) t[i++] = c.Titre;
    t[11] = QStringLiteral("Nom 2");
    t[12] = QStringLiteral("Nom 3");
    t[13] = QStringLiteral("Nom 4");
    return t;
}

namespace {
// A range of cage numbers read by slices of this many numbers, each by a statement of its own.
constexpr long NumerosParTranche = 500;

// The list rows of the cages `rs` read, added to `out`.
void LignesDe(dao::Recordset& rs, const QString& aVendre, const QString& jugement,
              std::vector<QStringList>& out, dao::LecteurCedant& lecteur) {
    const auto texte = [](const QVariant& v) { return v.isNull() ? QString() : v.toString(); };
    for (; !rs.Eof(); rs.MoveNext(), lecteur.Tick()) {
        QStringList l(Colonnes);
        const dao::Currency pve = VolyraSales::MontantDe(rs.Value(QStringLiteral("PVe")));
        const bool enVente = pve > dao::Currency{};
        const int juge = rs.Value(QStringLiteral("CodeJuge")).toInt();
        l[0] = QString::number(rs.Value(QStringLiteral("NCage")).toLongLong());
        l[1] = texte(rs.Value(QStringLiteral("NomType")));
        l[2] = texte(rs.Value(QStringLiteral("Nom")));
        if (enVente) l[3] = VolyraSales::TexteMonnaie(pve);
        l[4] =
            rs.Value(QStringLiteral("Jeune")).toBool() ? QStringLiteral("Jeune") : QStringLiteral("Adulte");
        // A code that names no judge is shown as it is.
        if (juge != 0)
            l[5] = rs.Value(QStringLiteral("JugeTrouve")).isNull()
                       ? QString::number(juge)
                       : texte(rs.Value(QStringLiteral("NomJuge")));
        if (enVente) l[6] = aVendre;
        l[7] = jugement;
        ModVOLYRA::Charge_Poids_NBague(rs.Value(QStringLiteral("CageID")).toInt());
        l[8] = ModVOLYRA::ListePoids;
        l[9] = ModVOLYRA::ListeNBague;
        l[10] = texte(rs.Value(QStringLiteral("NCollec")));
        l[11] = texte(rs.Value(QStringLiteral("Nom2")));
        l[12] = texte(rs.Value(QStringLiteral("Nom3")));
        l[13] = texte(rs.Value(QStringLiteral("Nom4")));
        out.push_back(l);
    }
}
} // namespace

std::vector<QStringList> LignesCages(dao::Database& db, const SelectionCages& s, const QString& aVendre,
                                     const QString& jugement) {
    // One statement over the whole show held its read lock, and so every other station's commit,
    // for as long as it ran; the slices follow one another in cage-number order inside the yielding
    // reader, whose transaction the ring lookups of each cage share.
    dao::LecteurCedant lecteur(db);
    std::vector<SelectionCages> tranches{s};
    if (s.codeEle == 0) {
        tranches.clear();
        dao::Recordset bornes = db.OpenRecordset(
            QStringLiteral("SELECT min(NCage), max(NCage) FROM InsDet WHERE NCage BETWEEN ? AND ?"),
            dao::dbOpenSnapshot, {qlonglong(s.premiere), qlonglong(s.derniere)});
        if (!bornes.Eof() && !bornes.Value(0).isNull()) {
            const long fin = static_cast<long>(bornes.Value(1).toLongLong());
            for (long debut = static_cast<long>(bornes.Value(0).toLongLong()); debut <= fin;
                 debut += NumerosParTranche) {
                SelectionCages t = s;
                t.premiere = debut;
                t.derniere = std::min(fin, debut + NumerosParTranche - 1);
                tranches.push_back(t);
            }
        }
    }
    std::vector<QStringList> out;
    for (const SelectionCages& t : tranches) {
        const Requete q = RequeteCages(t);
        dao::Recordset rs = db.OpenRecordset(q.sql, dao::dbOpenSnapshot, q.params);
        LignesDe(rs, aVendre, jugement, out, lecteur);
    }
    return out;
}

namespace {
// The work table's fields after Numero, one per list column.
const QString ChampsTravail = QStringLiteral(
    "NCage, TypeCage, Nom, PVE, AJ, Juge, AVendre, Jugement, Poids, NBague, NCollec, Nom2, Nom3, Nom4");
} // namespace

void CopieListe(dao::Database& travail, const std::vector<QStringList>& lignes) {
    dao::Transaction t(travail);
    travail.Execute(QStringLiteral("DELETE FROM EtiquetteCage"), {}, dao::dbFailOnError);
    const QString sql = QStringLiteral("INSERT INTO EtiquetteCage (") + ChampsTravail +
                        QStringLiteral(") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    for (const QStringList& l : lignes) {
        QVariantList v;
        for (int c = 0; c < Colonnes; ++c) {
            const QString cell = c < l.size() ? l[c] : QString();
            if (c != 0 && c != 10) {
                v << cell;
                continue;
            }
            // A number column: letters typed into the list stay text, which the table refuses.
            bool ok = false;
            const qlonglong n = cell.trimmed().toLongLong(&ok);
            v << (cell.trimmed().isEmpty() ? QVariant() : ok ? QVariant(n) : QVariant(cell));
        }
        travail.Execute(sql, v, dao::dbFailOnError);
    }
    t.Commit();
}

std::vector<QStringList> LitListe(dao::Database& travail) {
    dao::Recordset rs = travail.OpenRecordset(QStringLiteral("SELECT ") + ChampsTravail +
                                                  QStringLiteral(" FROM EtiquetteCage ORDER BY Numero"),
                                              dao::dbOpenSnapshot);
    std::vector<QStringList> out;
    for (; !rs.Eof(); rs.MoveNext()) {
        QStringList l;
        for (int c = 0; c < Colonnes; ++c) l << (rs.Value(c).isNull() ? QString() : rs.Value(c).toString());
        out.push_back(l);
    }
    return out;
}

} // namespace Voly_Eti
