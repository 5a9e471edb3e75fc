/*
 * Draws the cage numbers in two passes: the cages are first read whole in sorted order, then
 * walked once, with one update for each cage that gets a number. The source of numbers is passed
 * in as a function, so the walk does not depend on chance and can be run with a fixed sequence.
 * The tallies are gathered on the way and returned.
 */
#include "app/numbering/aleatoire.h"

#include "core/common/gestionerr.h"

#include <chrono>
#include <memory>
#include <random>

namespace VolyraNumbering {

Tirage TirageHorloge() {
    // The engine is held by a shared pointer so that copies of the returned function go on with
    // one sequence instead of each replaying it.
    auto gen = std::make_shared<std::mt19937>(
        static_cast<std::mt19937::result_type>(std::chrono::system_clock::now().time_since_epoch().count()));
    return [gen] { return std::uniform_int_distribution<int>(1, AleatoireMaxi)(*gen); };
}

BilanTirage TirageAleatoire(dao::Database& db, bool parPaire, const Tirage& tirage,
                            const std::function<void(long, long, const QString&)>& parCage) {
    BilanTirage b;
    dao::Transaction txn(db, true);
    db.Execute(QStringLiteral("UPDATE InsDet SET Ale = 0"), {}, dao::dbFailOnError);
    const QString test = QStringLiteral("SELECT DISTINCT Animaux.* FROM Animaux WHERE Animaux.Tri = -1");
    ModGestionErr::EcritLog(QStringLiteral("Genere N° Aleatoire1 : ") + test);
    b.RacesTirees = db.Scalar(QStringLiteral("SELECT COUNT(*) FROM Animaux WHERE Tri = -1")).toLongLong() > 0;
    // With no race marked the commit still happens, so the clearing of all the numbers is kept and
    // the counts stay at zero.
    if (!b.RacesTirees) {
        txn.Commit();
        return b;
    }
    struct Cage {
        QVariant id;
        QString race;
        int eleveur;
        bool existe;
        bool tri;
        QString nom;
    };
    std::vector<Cage> cages;
    {
        dao::Recordset rs = db.OpenRecordset(
            QStringLiteral(
                "SELECT InsDet.CageID, InsDet.CodeAni, InsDet.CodeEle, Animaux.CodeAni IS NOT NULL, "
                "Animaux.Tri, Animaux.Nom FROM InsDet LEFT JOIN Animaux ON Animaux.CodeAni = InsDet.CodeAni "
                "ORDER BY InsDet.CodeAni, InsDet.CodeEle, InsDet.Seq, InsDet.CageID"),
            dao::dbOpenSnapshot);
        // The rows are copied out and the recordset is closed at the end of the block, before the
        // first update of InsDet.
        for (; !rs.Eof(); rs.MoveNext())
            cages.push_back({rs.Value(0), rs.Value(1).toString(), rs.Value(2).toInt(), rs.Value(3).toBool(),
                             rs.Value(4).toInt() != 0, rs.Value(5).toString()});
    }
    b.Cages = static_cast<long>(cages.size());
    int precedent = 0;
    bool paire = false;
    int dernier = 0;
    QString race, nom;
    bool tiree = false;
    bool premiere = true;
    long i = 0;
    for (const Cage& c : cages) {
        ++i;
        // The flag premiere is needed because an empty race code would equal the initial value of
        // race, and the first cage would then skip the lookup.
        if (premiere || c.race != race) {
            premiere = false;
            race = c.race;
            if (!c.existe) {
                tiree = false;
                nom = QStringLiteral("******");
                ModGestionErr::EcritLog(QStringLiteral("CmdAle CodeAni ") + c.race +
                                        QStringLiteral(" n'existe pas"));
                if (!b.RacesAbsentes.contains(c.race)) b.RacesAbsentes << c.race;
            } else {
                tiree = c.tri;
                nom = c.nom;
            }
        }
        if (parCage) parCage(i, b.Cages, nom);
        // Cages that are not drawn leave before the pair logic, so they do not break up a pair.
        if (!tiree) continue;
        bool nouveau = true;
        if (parPaire) {
            // Breeder 12 with three cages: the first draws 4017, the second reuses 4017, the third
            // draws anew. A change of breeder starts a new pair, even if the last one is
            // incomplete; a change of race alone does not.
            if (c.eleveur == precedent) {
                paire = !paire;
            } else {
                paire = false;
                precedent = c.eleveur;
            }
            nouveau = !paire;
        }
        if (nouveau) dernier = tirage();
        db.Execute(QStringLiteral("UPDATE InsDet SET Ale = ? WHERE CageID = ?"), {dernier, c.id},
                   dao::dbFailOnError);
        ++b.Tirees;
    }
    txn.Commit();
    return b;
}

} // namespace VolyraNumbering
