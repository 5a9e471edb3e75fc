#include "app/judges/plages.h"

#include "app/judges/juges.h"

namespace VolyraJudges {

namespace {
// The race codes of a category: its digit followed by anything, as the designs bound it.
QVariantList bornes(int categorie) {
    const QString d = QString::number(categorie);
    return {d + QStringLiteral("00000"), d + QStringLiteral("99999")};
}
const QString DansCategorie = QStringLiteral("InsDet.CodeAni BETWEEN ? AND ?");

qint32 nombreEnTete(const QString& t, qsizetype& i) {
    qint64 n = 0;
    for (; i < t.size() && t[i].isDigit(); ++i) {
        n = n * 10 + t[i].digitValue();
        if (n > std::numeric_limits<qint32>::max()) n = std::numeric_limits<qint32>::max();
    }
    return static_cast<qint32>(n);
}

// Runs a move and the counter's recount in one immediate transaction.
template <class F> Mouvement mouvement(dao::Database& db, int categorie, int codeJuge, F&& f) {
    Mouvement m;
    dao::Transaction t(db, true);
    m.Cages = f();
    m.Compteur = RecompteCompteur(db, categorie, codeJuge);
    t.Commit();
    return m;
}

int changePlages(dao::Database& db, int categorie, int ancien, int nouveau,
                 const std::vector<Plage>& plages) {
    int n = 0;
    for (const Plage& p : plages) {
        QVariantList v{nouveau, p.Debut, p.Fin, ancien};
        v << bornes(categorie);
        n += db.Execute(
            QStringLiteral("UPDATE InsDet SET CodeJuge = ? WHERE NCage BETWEEN ? AND ? AND CodeJuge = ? "
                           "AND ") +
                DansCategorie,
            v, dao::dbFailOnError);
    }
    return n;
}
} // namespace

QString Plage::Texte() const {
    return QStringLiteral("%1-%2 %3").arg(Debut).arg(Fin).arg(NomRace);
}

Plage DecoupePlage(const QString& texte) {
    Plage p;
    qsizetype i = 0;
    p.Debut = nombreEnTete(texte, i);
    ++i;
    p.Fin = nombreEnTete(texte, i);
    return p;
}

JugesCategorie JugesDeCategorie(dao::Database& db, int categorie) {
    JugesCategorie out;
    dao::Recordset rs =
        db.OpenRecordset(QStringLiteral("SELECT CodeJuge, Nom, Spe FROM Juge WHERE Actif <> 0 ORDER BY Nom"),
                         dao::dbOpenSnapshot);
    out.AucunActif = rs.Eof();
    for (; !rs.Eof(); rs.MoveNext())
        if (ASpecialite(rs.Value(2).toString(), categorie))
            out.Juges.push_back({rs.Value(0).toInt(), rs.Value(1).toString()});
    return out;
}

QStringList Categories(dao::Database& db) {
    QStringList out;
    for (dao::Recordset rs = db.OpenRecordset(
             QStringLiteral(
                 "SELECT CodeCat, NomCat FROM Categorie WHERE length(CodeCat) = 1 ORDER BY CodeCat"),
             dao::dbOpenSnapshot);
         !rs.Eof(); rs.MoveNext())
        out << rs.Value(0).toString() + QStringLiteral(" - ") + rs.Value(1).toString();
    return out;
}

std::vector<Plage> ChargePlages(dao::Database& db, int categorie, int codeJuge) {
    std::vector<Plage> out;
    dao::LecteurCedant lecteur(db);
    QVariantList v = bornes(categorie);
    v << codeJuge;
    dao::Recordset rs = db.OpenRecordset(
        QStringLiteral("SELECT InsDet.NCage, InsDet.CodeAni, Animaux.Nom FROM InsDet INNER JOIN Animaux ON "
                       "InsDet.CodeAni = Animaux.CodeAni WHERE ") +
            DansCategorie + QStringLiteral(" AND InsDet.CodeJuge = ? ORDER BY InsDet.NCage"),
        dao::dbOpenSnapshot, v);
    for (; !rs.Eof(); rs.MoveNext(), lecteur.Tick()) {
        const qint32 n = rs.Value(0).toInt();
        const QString race = rs.Value(1).toString();
        if (out.empty() || race != out.back().CodeAni || static_cast<qint64>(n) != out.back().Fin + qint64(1))
            out.push_back({n, n, race, rs.Value(2).toString()});
        else
            out.back().Fin = n;
    }
    return out;
}

std::vector<CageSeule> CagesDePlage(dao::Database& db, const Plage& p) {
    std::vector<CageSeule> out;
    dao::LecteurCedant lecteur(db);
    dao::Recordset rs = db.OpenRecordset(
        QStringLiteral(
            "SELECT InsDet.NCage, InsDet.Jeune, TypeCage.Nom FROM InsDet LEFT JOIN TypeCage ON "
            "InsDet.Type = TypeCage.Type WHERE InsDet.NCage BETWEEN ? AND ? ORDER BY InsDet.NCage"),
        dao::dbOpenSnapshot, {p.Debut, p.Fin});
    for (; !rs.Eof(); rs.MoveNext(), lecteur.Tick()) {
        const QString type = rs.Value(2).isNull() ? QStringLiteral("??????") : rs.Value(2).toString();
        out.push_back(
            {rs.Value(0).toInt(),
             QStringLiteral("%1 - %2 %3")
                 .arg(rs.Value(0).toInt())
                 .arg(rs.Value(1).toBool() ? QStringLiteral("Jeune") : QStringLiteral("Adulte"), type)});
    }
    return out;
}

std::vector<Plage> Regroupe(const std::vector<qint32>& cages, const QString& codeAni,
                            const QString& nomRace) {
    std::vector<Plage> out;
    for (const qint32 n : cages) {
        if (out.empty() || static_cast<qint64>(n) != out.back().Fin + qint64(1))
            out.push_back({n, n, codeAni, nomRace});
        else
            out.back().Fin = n;
    }
    return out;
}

QString NomRace(dao::Database& db, const QString& codeAni) {
    dao::Recordset rs = db.OpenRecordset(QStringLiteral("SELECT Nom FROM Animaux WHERE CodeAni = ?"),
                                         dao::dbOpenSnapshot, {codeAni});
    if (rs.Eof()) return QString();
    return rs.Value(0).toString().isNull() ? QStringLiteral("") : rs.Value(0).toString();
}

Mouvement DonnePlages(dao::Database& db, int categorie, int codeJuge, const std::vector<Plage>& plages) {
    return mouvement(db, categorie, codeJuge,
                     [&] { return changePlages(db, categorie, 0, codeJuge, plages); });
}

Mouvement ReprendPlages(dao::Database& db, int categorie, int codeJuge, const std::vector<Plage>& plages) {
    return mouvement(db, categorie, codeJuge,
                     [&] { return changePlages(db, categorie, codeJuge, 0, plages); });
}

Mouvement DonneCages(dao::Database& db, int categorie, int codeJuge, const std::vector<qint32>& cages) {
    return mouvement(db, categorie, codeJuge, [&] {
        int n = 0;
        for (const qint32 c : cages) {
            QVariantList v{codeJuge, c};
            v << bornes(categorie);
            n += db.Execute(
                QStringLiteral("UPDATE InsDet SET CodeJuge = ? WHERE CageID = (SELECT CageID FROM InsDet "
                               "WHERE NCage = ? AND CodeJuge = 0 AND ") +
                    DansCategorie + QStringLiteral(" ORDER BY CageID LIMIT 1)"),
                v, dao::dbFailOnError);
        }
        return n;
    });
}

int RecompteCompteur(dao::Database& db, int categorie, int codeJuge) {
    QVariantList v{codeJuge};
    v << bornes(categorie);
    const int n =
        db.Scalar(QStringLiteral("SELECT COUNT(*) FROM InsDet WHERE CodeJuge = ? AND ") + DansCategorie, v)
            .toInt();
    dao::Recordset rs = db.OpenRecordset(QStringLiteral("SELECT Nbr FROM Juge WHERE CodeJuge = ?"),
                                         dao::dbOpenSnapshot, {codeJuge});
    if (rs.Eof()) return n;
    const QString nbr = AvecCompteur(rs.Value(0).toString(), categorie, n);
    rs.Close();
    db.Execute(QStringLiteral("UPDATE Juge SET Nbr = ? WHERE CodeJuge = ?"), {nbr, codeJuge},
               dao::dbFailOnError);
    return n;
}

std::vector<LigneControle> Controle(dao::Database& db) {
    std::vector<LigneControle> out;
    for (dao::Recordset rs =
             db.OpenRecordset(QStringLiteral("SELECT Nom, Nbr, Spe FROM Juge WHERE Actif <> 0 ORDER BY Nom"),
                              dao::dbOpenSnapshot);
         !rs.Eof(); rs.MoveNext()) {
        LigneControle l;
        l.Nom = rs.Value(0).toString();
        const QString nbr = rs.Value(1).toString(), spe = rs.Value(2).toString();
        for (int c = 0; c < NbrCategories; ++c) {
            const int v = Compteur(nbr, c);
            l.Total += v;
            l.Cellules << (v != 0                ? QString::number(v)
                           : ASpecialite(spe, c) ? QString()
                                                 : QStringLiteral("----"));
        }
        out.push_back(std::move(l));
    }
    return out;
}

std::vector<LigneParJuge> ListeParJuge(dao::Database& db) {
    std::vector<LigneParJuge> out;
    dao::LecteurCedant lecteur(db);
    dao::Recordset rs = db.OpenRecordset(
        QStringLiteral(
            "SELECT InsDet.CodeAni, Animaux.Nom, InsDet.NCage, Juge.Nom FROM (InsDet INNER JOIN Animaux "
            "ON InsDet.CodeAni = Animaux.CodeAni) INNER JOIN Juge ON InsDet.CodeJuge = Juge.CodeJuge "
            "ORDER BY InsDet.NCage"),
        dao::dbOpenSnapshot);
    QString premiere, derniere;
    for (; !rs.Eof(); rs.MoveNext(), lecteur.Tick()) {
        const QString race = rs.Value(0).toString(), juge = rs.Value(3).toString();
        const QString n = QString::number(rs.Value(2).toInt());
        if (out.empty() || race != out.back().CodeAni || juge != out.back().Juge) {
            premiere = n;
            out.push_back({juge, n + QLatin1Char('-') + n, race, rs.Value(1).toString()});
        } else {
            out.back().Cages = premiere + QLatin1Char('-') + n;
        }
    }
    return out;
}

} // namespace VolyraJudges
