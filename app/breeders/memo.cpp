#include "app/breeders/memo.h"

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
    if (code.isNull()) return m;
    m.Code = code.toInt();
    dao::Recordset rs = db.OpenRecordset(QStringLiteral("SELECT * FROM InsEnt WHERE CodeEle = ?"),
                                         dao::dbOpenSnapshot, {m.Code});
    if (rs.Eof()) {
        m.Etat = ChoixMemo::InscriptionInconnue;
        return m;
    }
    if (!rs.HasField(QStringLiteral("Memo")))
        throw dao::Error(3265, QStringLiteral("Élément non trouvé dans cette collection."));
    m.Texte = rs.Value(QStringLiteral("Memo")).toString();
    m.Etat = ChoixMemo::Trouve;
    return m;
}

void EcritMemo(dao::Database& db, int code, const QString& texte) {
    db.Execute(QStringLiteral("UPDATE InsEnt SET Memo = ? WHERE CodeEle = ?"), {texte, code},
               dao::dbFailOnError);
}

} // namespace VolyraBreeders
