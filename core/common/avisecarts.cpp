/*
 * Writes a changed row back and puts the outcome into French text for the user. EcritChangements
 * hands the fields to dao::WriteBack, has LignesEcarts turn each conflict into a line, then picks
 * the deletion notice or the conflict notice. Nothing here shows a box or keeps state: the text
 * goes back to the caller in Reecriture.
 */
#include "core/common/avisecarts.h"

#include "core/common/fonction.h"

namespace ModAvisEcarts {

QString TexteValeur(const QVariant& v) {
    // Tested before the types because a typed null still converts: a null Bool would come out as
    // Non.
    if (!v.isValid() || v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty()))
        return QStringLiteral("(vide)");
    if (v.typeId() == QMetaType::Bool) return v.toBool() ? QStringLiteral("Oui") : QStringLiteral("Non");
    // A Double is narrowed to Single too, so digits past about the seventh are lost before
    // formatting.
    if (v.typeId() == QMetaType::Float || v.typeId() == QMetaType::Double)
        return ModFonction::TexteSimple(v.toFloat());
    return v.toString();
}

QString LigneEcart(const QString& ou, const QString& libelle, const QString& stocke, const QString& saisi) {
    return ou + QStringLiteral(", ") + libelle + QStringLiteral(" : ") + stocke + QStringLiteral(" gardé, ") +
           saisi + QStringLiteral(" saisi ici non enregistré");
}

QStringList LignesEcarts(const QString& ou, const std::vector<dao::FieldConflict>& ecarts,
                         const std::map<QString, QString>& libelles, const TexteDeValeur& texte) {
    QStringList lignes;
    for (const dao::FieldConflict& e : ecarts) {
        const auto it = libelles.find(e.name);
        lignes << LigneEcart(ou, it == libelles.end() ? e.name : it->second, texte(e.stored),
                             texte(e.edited));
    }
    return lignes;
}

QString AvisEcarts(const QStringList& lignes) {
    if (lignes.isEmpty()) return QString();
    return QStringLiteral("Modifié sur un autre poste depuis son chargement :\r\n") +
           lignes.join(QStringLiteral("\r\n"));
}

QString AvisSupprime(const QString& ou) {
    return AvisSupprimes({ou}, {});
}

// An empty `enregistres` selects the closing sentence that nothing was stored; AvisSupprime relies
// on this for its single row.
QString AvisSupprimes(const QStringList& lignes, const QStringList& enregistres) {
    return QStringLiteral("Supprimé sur un autre poste depuis son chargement :\r\n") +
           lignes.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n") +
           (enregistres.isEmpty()
                ? QStringLiteral("Rien n'a été enregistré.")
                : QStringLiteral("Enregistré :\r\n") + enregistres.join(QStringLiteral("\r\n")));
}

Reecriture EcritChangements(dao::Database& db, const QString& table, const dao::RowKey& cle,
                            const std::vector<dao::FieldChange>& champs, const QString& ou,
                            const std::map<QString, QString>& libelles, const TexteDeValeur& texte) {
    Reecriture r;
    const dao::WriteBackResult w = dao::WriteBack(db, table, cle, champs);
    r.supprimee = !w.found;
    r.ecrits = w.written;
    r.ecarts = LignesEcarts(ou, w.conflicts, libelles, texte);
    // A deletion wins over conflicts. With neither, AvisEcarts gets no lines and `avis` stays
    // empty.
    r.avis = r.supprimee ? AvisSupprime(ou) : AvisEcarts(r.ecarts);
    return r;
}

} // namespace ModAvisEcarts
