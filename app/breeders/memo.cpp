/*
 * Finds a breeder's registration by his name and writes the memo back by his code. What LitMemo
 * returns must be kept and handed to EcritMemo as `lu`: its stored value and first text show what
 * was typed and what changed since.
 */
#include "app/breeders/memo.h"

#include "core/app/ecarts.h"
#include "platform/dao/writeback.h"

namespace VolyraBreeders {

QStringList NomsInscrits(dao::Database& db) {
    QStringList out;
    dao::Recordset rs =
        db.OpenRecordset(QStringLiteral("SELECT DISTINCT Eleveur.Nom FROM InsEnt INNER JOIN Eleveur "
                                        "ON InsEnt.CodeEle = Eleveur.CodeEle ORDER BY Eleveur.Nom;"),
                         dao::dbOpenSnapshot);
    for (; !rs.Eof(); rs.MoveNext()) out << rs.Value(0).toString();
    return out;
}

MemoInscrit LitMemo(dao::Database& db, const QString& nom) {
    MemoInscrit m;
    const QVariant code = db.Scalar(QStringLiteral("SELECT CodeEle FROM Eleveur WHERE Nom = ?"), {nom});
    // No breeder of that name: the state stays EleveurInconnu and the code 0, as constructed.
    if (code.isNull()) return m;
    m.Code = code.toInt();
    dao::Recordset rs = db.OpenRecordset(QStringLiteral("SELECT * FROM InsEnt WHERE CodeEle = ?"),
                                         dao::dbOpenSnapshot, {m.Code});
    if (rs.Eof()) {
        m.Etat = ChoixMemo::InscriptionInconnue;
        return m;
    }
    // Tested after the row, so a breeder without a registration gives InscriptionInconnue even
    // where the field is missing.
    if (!rs.HasField(QStringLiteral("Memo")))
        throw dao::Error(3265, QStringLiteral("Élément non trouvé dans cette collection."));
    // Kept beside the text because toString() makes a Null and an empty memo alike.
    m.Stocke = rs.Value(QStringLiteral("Memo"));
    m.Texte = m.Stocke.toString();
    m.Etat = ChoixMemo::Trouve;
    return m;
}

QString EcritMemo(dao::Database& db, int code, const MemoInscrit& lu, const QString& texte,
                  const QString& ou) {
    // The box compared with itself, in the stored memo's line ends: untouched, it is not written;
    // typed, it keeps them.
    const ModVOLYRA::Reecriture e = ModVOLYRA::EcritChangements(
        db, QStringLiteral("InsEnt"), {{QStringLiteral("CodeEle"), code}},
        {dao::ChangeOfText({{QStringLiteral("Memo"), lu.Stocke}}, QStringLiteral("Memo"), lu.Texte, texte)},
        ou, {{QStringLiteral("Memo"), QStringLiteral("Mémo")}});
    return e.avis;
}

} // namespace VolyraBreeders
