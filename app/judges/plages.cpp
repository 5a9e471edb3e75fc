/*
 * Groups the cages of a category into runs of consecutive numbers and moves them to or from a
 * judge by writing InsDet.CodeJuge, where 0 means no judge. DonnePlages, ReprendPlages and
 * DonneCages all go through mouvement, which makes the change, recounts the judge's counter,
 * commits and then notes the cages written. A move only takes cages that still have the expected
 * judge; those it had to leave come back in the Mouvement, and OuChangees looks among them for a
 * change made at another station. The other functions read the lists, the runs and the totals
 * without writing.
 */
#include "app/judges/plages.h"

#include "app/judges/juges.h"
#include "core/app/ecritsici.h"

namespace VolyraJudges {

namespace {
// The race codes of a category: its digit followed by anything, as the designs bound it.
QVariantList bornes(int categorie) {
    // Category 3 gives "300000" and "399999". They fill the two markers of DansCategorie, so they
    // must stay together, in this order, where that text stands in the statement.
    const QString d = QString::number(categorie);
    return {d + QStringLiteral("00000"), d + QStringLiteral("99999")};
}
// The table name is needed because some queries join Animaux, which has a CodeAni too.
const QString DansCategorie = QStringLiteral("InsDet.CodeAni BETWEEN ? AND ?");

// Reads the digits from place i and leaves i on the first character that is not one; without a
// digit the result is 0.
qint32 nombreEnTete(const QString& t, qsizetype& i) {
    qint64 n = 0;
    for (; i < t.size() && t[i].isDigit(); ++i) {
        n = n * 10 + t[i].digitValue();
        // Capped at every step, so that n * 10 cannot overflow however many digits follow:
        // "2147483648" gives 2147483647, and the remaining digits are still passed over.
        if (n > std::numeric_limits<qint32>::max()) n = std::numeric_limits<qint32>::max();
    }
    return static_cast<qint32>(n);
}

// What a move changes: the cages given or taken back, and those it left.
struct Changees {
    std::vector<QVariant> ids;
    std::vector<CageLaissee> laissees;
};

// The cages of the category numbered `debut` to `fin` read for a move from judge `ancien`: those
// still his, and those another judge holds.
void classe(dao::Database& db, int categorie, int ancien, qint32 debut, qint32 fin,
            std::vector<QVariant>& siens, std::vector<CageLaissee>& autres) {
    QVariantList v{debut, fin};
    v << bornes(categorie);
    for (dao::Recordset rs = db.OpenRecordset(
             QStringLiteral("SELECT CageID, CodeJuge FROM InsDet WHERE NCage BETWEEN ? AND ? AND ") +
                 DansCategorie + QStringLiteral(" ORDER BY CageID"),
             dao::dbOpenSnapshot, v);
         !rs.Eof(); rs.MoveNext()) {
        const QVariant juge = rs.Value(1);
        // A Null judge is not taken for judge 0, although toInt gives 0 for it. The UPDATE in
        // changePlages does not match Null either, so `siens` stays the list of the rows it
        // changes.
        if (!juge.isNull() && juge.toInt() == ancien)
            siens.push_back(rs.Value(0));
        else
            autres.push_back({rs.Value(0).toLongLong(), juge.toInt()});
    }
}

// Runs a move and the counter's recount in one immediate transaction; once it is committed, the
// cages changed are noted as this program's writes of their judge.
template <class F> Mouvement mouvement(dao::Database& db, int categorie, int codeJuge, int nouveau, F&& f) {
    // `codeJuge` is the judge whose counter is recounted, `nouveau` the code written in the cages;
    // they differ when cages are taken back, where `nouveau` is 0.
    Mouvement m;
    dao::Transaction t(db, true);
    Changees c = f();
    m.Cages = static_cast<int>(c.ids.size());
    m.Laissees = std::move(c.laissees);
    // Must follow f(), since it counts the cages as they now stand, and precede the commit, so
    // that cages and counter are stored together.
    m.Compteur = RecompteCompteur(db, categorie, codeJuge);
    t.Commit();
    ModVOLYRA::NoteEcritIci(db, ModVOLYRA::JugeCage, c.ids, nouveau);
    return m;
}

// One update statement per run; the cages it changes are those read as still the old judge's in
// the same transaction.
Changees changePlages(dao::Database& db, int categorie, int ancien, int nouveau,
                      const std::vector<Plage>& plages) {
    Changees c;
    for (const Plage& p : plages) {
        std::vector<QVariant> siens;
        std::vector<CageLaissee> autres;
        // Read before the UPDATE, because afterwards the cages just moved could not be told from
        // those the new judge already had. If cage 12 of a run 10 to 14 was taken meanwhile, the
        // other four are in `siens` and 12 is in `autres`.
        classe(db, categorie, ancien, p.Debut, p.Fin, siens, autres);
        // The order follows the markers: the new judge, the two cage numbers, the old judge, then
        // the category's bounds.
        QVariantList v{nouveau, p.Debut, p.Fin, ancien};
        v << bornes(categorie);
        db.Execute(
            QStringLiteral("UPDATE InsDet SET CodeJuge = ? WHERE NCage BETWEEN ? AND ? AND CodeJuge = ? "
                           "AND ") +
                DansCategorie,
            v, dao::dbFailOnError);
        // Only a run that came short says what it left: a cage of its numbers another judge held
        // all along (two races numbered alike) tells nothing.
        if (static_cast<qint64>(siens.size()) < p.Cages())
            c.laissees.insert(c.laissees.end(), autres.begin(), autres.end());
        c.ids.insert(c.ids.end(), siens.begin(), siens.end());
    }
    return c;
}
} // namespace

QString Plage::Texte() const {
    return QStringLiteral("%1-%2 %3").arg(Debut).arg(Fin).arg(NomRace);
}

// Reads back the numbers that Plage::Texte() writes: "12-25 " and a name give 12 and 25. The
// race's code and name are not filled in.
Plage DecoupePlage(const QString& texte) {
    Plage p;
    qsizetype i = 0;
    p.Debut = nombreEnTete(texte, i);
    // Skips the separator, whatever character it is. When the text ends after the first number,
    // nothing is left to read and Fin is 0.
    ++i;
    p.Fin = nombreEnTete(texte, i);
    return p;
}

JugesCategorie JugesDeCategorie(dao::Database& db, int categorie) {
    JugesCategorie out;
    dao::Recordset rs =
        db.OpenRecordset(QStringLiteral("SELECT CodeJuge, Nom, Spe FROM Juge WHERE Actif <> 0 ORDER BY Nom"),
                         dao::dbOpenSnapshot);
    // Taken before the loop, which always ends on Eof. It tells a show with no active judge at all
    // from one where none has this speciality.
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
    // The order by cage number is what makes the grouping below work. The inner join leaves out a
    // cage whose race has no row in Animaux.
    dao::Recordset rs = db.OpenRecordset(
        QStringLiteral("SELECT InsDet.NCage, InsDet.CodeAni, Animaux.Nom FROM InsDet INNER JOIN Animaux ON "
                       "InsDet.CodeAni = Animaux.CodeAni WHERE ") +
            DansCategorie + QStringLiteral(" AND InsDet.CodeJuge = ? ORDER BY InsDet.NCage"),
        dao::dbOpenSnapshot, v);
    for (; !rs.Eof(); rs.MoveNext(), lecteur.Tick()) {
        const qint32 n = rs.Value(0).toInt();
        const QString race = rs.Value(1).toString();
        // A run goes on only with the same race and the very next number: 1, 2, 3, 5 of one race
        // give 1-3 and 5-5, and a repeated number starts a new run. The sum is made in 64 bits so
        // that it cannot overflow at the largest cage number.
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
        // The left join keeps a cage whose type has no row in TypeCage; its name is then Null and
        // question marks stand in.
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
    // Same rule as in ChargePlages, for a single race, so the numbers must come in ascending
    // order: 3, 4, 7 give 3-4 and 7-7, but 4, 3 would give two runs.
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
    // A race without a name gives an empty string that is not null, so a caller can tell it from
    // the null string of a race that has no row.
    return rs.Value(0).toString().isNull() ? QStringLiteral("") : rs.Value(0).toString();
}

Mouvement DonnePlages(dao::Database& db, int categorie, int codeJuge, const std::vector<Plage>& plages) {
    // The old judge is 0, so only free cages are given and none is taken from another judge.
    return mouvement(db, categorie, codeJuge, codeJuge,
                     [&] { return changePlages(db, categorie, 0, codeJuge, plages); });
}

Mouvement ReprendPlages(dao::Database& db, int categorie, int codeJuge, const std::vector<Plage>& plages) {
    // The cages go back to 0, but the counter to redo is that of the judge who loses them.
    return mouvement(db, categorie, codeJuge, 0,
                     [&] { return changePlages(db, categorie, codeJuge, 0, plages); });
}

Mouvement DonneCages(dao::Database& db, int categorie, int codeJuge, const std::vector<qint32>& cages) {
    return mouvement(db, categorie, codeJuge, codeJuge, [&] {
        Changees c;
        for (const qint32 n : cages) {
            std::vector<QVariant> libres;
            std::vector<CageLaissee> autres;
            classe(db, categorie, 0, n, n, libres, autres);
            // A number with no free cage is reported with those who hold it, and the other numbers
            // are still given.
            if (libres.empty()) {
                c.laissees.insert(c.laissees.end(), autres.begin(), autres.end());
                continue;
            }
            // Written by CageID, so one number gives one cage even when several free ones share
            // it: the one with the lowest CageID, as classe() sorts them.
            db.Execute(QStringLiteral("UPDATE InsDet SET CodeJuge = ? WHERE CageID = ?"),
                       {codeJuge, libres.front()}, dao::dbFailOnError);
            c.ids.push_back(libres.front());
        }
        return c;
    });
}

QString OuChangees(const dao::Database& db, const Mouvement& m, quint64 lu) {
    for (const CageLaissee& c : m.Laissees) {
        QString ou = ModVOLYRA::AUnAutrePoste(db, ModVOLYRA::JugeCage, c.CageID, c.CodeJuge, lu);
        if (!ou.isEmpty()) return ou;
    }
    return {};
}

// Counts the cages anew rather than adding to the stored counter, so an earlier difference does
// not last. The number returned is the full count, while AvecCompteur stores at most 99999.
int RecompteCompteur(dao::Database& db, int categorie, int codeJuge) {
    QVariantList v{codeJuge};
    v << bornes(categorie);
    const int n =
        db.Scalar(QStringLiteral("SELECT COUNT(*) FROM InsDet WHERE CodeJuge = ? AND ") + DansCategorie, v)
            .toInt();
    dao::Recordset rs = db.OpenRecordset(QStringLiteral("SELECT Nbr FROM Juge WHERE CodeJuge = ?"),
                                         dao::dbOpenSnapshot, {codeJuge});
    // With the judge's row gone there is no counter to write; the count is still returned.
    if (rs.Eof()) return n;
    const QString nbr = AvecCompteur(rs.Value(0).toString(), categorie, n);
    // Closed before the UPDATE of the row it was reading.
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
            // A count is shown even outside the judge's specialities; a zero gives an empty cell
            // where he judges the category and dashes where he does not.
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
    // The inner join on Juge leaves out the cages without a judge, since no judge is saved with
    // code 0.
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
        // Only a change of race or judge starts a new line; a gap in the numbers does not, so 1, 2
        // and 5 of one race and judge read "1-5".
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
