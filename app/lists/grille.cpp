/*
 * Reads the two lists from ordered snapshots and turns each cell into text at once, so that
 * TexteCopie can join the rows of either list without knowing its columns.
 */
#include "app/lists/grille.h"

#include "core/app/recherches.h"

namespace VolyraLists {

// Tells two cases apart: no value when the name finds no code, an empty list when the breeder
// exists but has no cage.
std::optional<std::vector<QStringList>> CagesParEleveur(dao::Database& db, const QString& nom) {
    const QVariant code = db.Scalar(QStringLiteral("SELECT CodeEle FROM Eleveur WHERE Nom = ?"), {nom});
    if (code.isNull()) return std::nullopt;
    std::vector<QStringList> out;
    dao::LecteurCedant lecteur(db);
    dao::Recordset rs = db.OpenRecordset(
        QStringLiteral("SELECT InsDet.NCage, Animaux.Nom, InsDet.NRec FROM InsDet LEFT JOIN Animaux "
                       "ON InsDet.CodeAni = Animaux.CodeAni WHERE InsDet.CodeEle = ? "
                       "ORDER BY InsDet.NCage, InsDet.CageID"),
        dao::dbOpenSnapshot, {code.toInt()});
    // The left join keeps a cage whose race has no row; the null name becomes an empty cell.
    for (; !rs.Eof(); rs.MoveNext(), lecteur.Tick())
        out.push_back({QString::number(rs.Value(0).toLongLong()), rs.Value(1).toString(),
                       ModVOLYRA::ChercheRecompense(rs.Value(2).toInt())});
    return out;
}

EleveursRace EleveursParRace(dao::Database& db, const QString& codeAni) {
    EleveursRace e;
    dao::Recordset race = db.OpenRecordset(QStringLiteral("SELECT Nom FROM Animaux WHERE CodeAni = ?"),
                                           dao::dbOpenSnapshot, {codeAni});
    if (!race.Eof()) e.NomRace = race.Value(0).toString();
    dao::LecteurCedant lecteur(db);
    // Runs even when the race has no row, so Lignes can be filled while NomRace is empty. The
    // inner join leaves out a cage whose breeder has no row.
    dao::Recordset rs =
        db.OpenRecordset(QStringLiteral("SELECT InsDet.NCage, Eleveur.Nom FROM InsDet INNER JOIN Eleveur "
                                        "ON InsDet.CodeEle = Eleveur.CodeEle WHERE InsDet.CodeAni = ? "
                                        "ORDER BY Eleveur.Nom, InsDet.NCage, InsDet.CageID"),
                         dao::dbOpenSnapshot, {codeAni});
    for (; !rs.Eof(); rs.MoveNext(), lecteur.Tick())
        e.Lignes.push_back({QString::number(rs.Value(0).toLongLong()), rs.Value(1).toString()});
    return e;
}

QString TexteCopie(const std::vector<QStringList>& lignes) {
    QString t;
    // The last row gets its CR LF too, and an empty list gives an empty text.
    for (const QStringList& l : lignes) t += l.join(QLatin1Char('\t')) + QStringLiteral("\r\n");
    return t;
}

} // namespace VolyraLists
