/*
 * Adds the show's currency format to the shared write-back and notice functions, and saves layout
 * rows of Etiq2 on top of them. EcritLigneDisposition writes one row and returns what was typed,
 * stored or refused; AvisReecritures gathers those results over several rows and turns them into
 * one text.
 */
#include "core/app/ecarts.h"

#include "core/app/monnaie.h"

namespace ModVOLYRA {

QString TexteValeur(const QVariant& v) {
    // A Null amount is left to the shared function, which gives the same text as for other Null
    // values.
    if (!v.isNull() && v.userType() == qMetaTypeId<dao::Currency>())
        return TexteMonnaie(v.value<dao::Currency>());
    return ModAvisEcarts::TexteValeur(v);
}

QStringList LignesEcarts(const QString& ou, const std::vector<dao::FieldConflict>& ecarts,
                         const std::map<QString, QString>& libelles) {
    return ModAvisEcarts::LignesEcarts(ou, ecarts, libelles, TexteValeur);
}

Reecriture EcritChangements(dao::Database& db, const QString& table, const dao::RowKey& cle,
                            const std::vector<dao::FieldChange>& champs, const QString& ou,
                            const std::map<QString, QString>& libelles) {
    return ModAvisEcarts::EcritChangements(db, table, cle, champs, ou, libelles, TexteValeur);
}

LigneReecrite EcritLigneDisposition(dao::Database& db, const QString& codeEt, const QString& code, int seq,
                                    const dao::StoredRow& chargee,
                                    const std::vector<ValeurDisposition>& valeurs, const QString& ou,
                                    const std::optional<QString>& titre) {
    const QString table = QStringLiteral("Etiq2");
    const dao::RowKey cle{
        {QStringLiteral("CodeEt"), codeEt}, {QStringLiteral("Code"), code}, {QStringLiteral("Seq"), seq}};
    std::vector<dao::FieldChange> changes;
    std::map<QString, QString> libelles;
    QStringList champs;
    LigneReecrite r;
    r.ou = ou;
    for (const ValeurDisposition& v : valeurs) {
        // The loaded row, the form shown and the form typed go in together, so the write can tell
        // a change made here from one made elsewhere.
        changes.push_back(dao::ChangeOf(chargee, v.Champ, v.Montree, v.Saisie));
        libelles[v.Champ] = v.Libelle;
        champs << v.Champ;
    }
    // Taken from the window's values alone, so the captions are known even when the row turns out
    // to be gone.
    r.saisis = Saisis(valeurs);
    // The write and the row read back are one moment: what the next save compares with is what
    // this one left.
    dao::Transaction t(db, true);
    // Assigns only the base part of r; ou and saisis, filled above, are kept.
    static_cast<Reecriture&>(r) = EcritChangements(db, table, cle, changes, ou, libelles);
    // Makes the deleted row again from its key, its title and all the values shown, changed or
    // not, since there is no stored row left to complete them.
    if (r.supprimee && titre) {
        QStringList colonnes;
        QVariantList donnees;
        for (const auto& [champ, valeur] : cle) {
            colonnes << champ;
            donnees << valeur;
        }
        colonnes << QStringLiteral("Titre");
        donnees << *titre;
        for (const ValeurDisposition& v : valeurs) {
            colonnes << v.Champ;
            donnees << v.Saisie;
        }
        // One "?" per column, in the order of donnees: three key fields, the title and two values
        // give six.
        db.Execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                       .arg(table, colonnes.join(QStringLiteral(", ")),
                            QStringList(colonnes.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
                   donnees, dao::dbFailOnError);
        // The row exists again, so the result is turned into that of an ordinary write with all
        // fields stored; otherwise the user would be told of a deletion.
        r.supprimee = false;
        r.ecrits = champs;
        r.avis.clear();
    }
    for (const ValeurDisposition& v : valeurs)
        if (r.ecrits.contains(v.Champ, Qt::CaseInsensitive)) r.enregistres << v.Libelle;
    // Read after the write and before the commit; the caller needs this row as chargee for its
    // next save.
    r.stockee = dao::ReadRow(db, table, cle, champs);
    t.Commit();
    return r;
}

QStringList Saisis(const std::vector<ValeurDisposition>& valeurs) {
    QStringList l;
    // Compares the window's two forms of the value, not the stored one, so a change made at
    // another station does not count as typed here.
    for (const ValeurDisposition& v : valeurs)
        if (!dao::SameValue(v.Montree, v.Saisie)) l << v.Libelle;
    return l;
}

void AvisReecritures::AjouteAbsente(const QString& ou, const std::vector<ValeurDisposition>& valeurs) {
    if (const QStringList s = Saisis(valeurs); !s.isEmpty())
        absentes << ou + QStringLiteral(" : ") + s.join(QStringLiteral(", "));
}

// A row counts as deleted or as written, not both. One that is neither adds only its conflict
// lines, if it has some.
void AvisReecritures::Ajoute(const LigneReecrite& r) {
    ecarts << r.ecarts;
    if (r.supprimee)
        supprimees << (r.saisis.isEmpty() ? r.ou
                                          : r.ou + QStringLiteral(" (saisi ici, non enregistré : ") +
                                                r.saisis.join(QStringLiteral(", ")) + QLatin1Char(')'));
    else if (!r.enregistres.isEmpty())
        enregistres << r.ou + QStringLiteral(" : ") + r.enregistres.join(QStringLiteral(", "));
}

QString AvisReecritures::Texte() const {
    QStringList paragraphes;
    if (!ecarts.isEmpty()) paragraphes << AvisEcarts(ecarts);
    // The rows stored are mentioned only beside a deletion; a save without one does not list them.
    if (!supprimees.isEmpty()) paragraphes << ModAvisEcarts::AvisSupprimes(supprimees, enregistres);
    if (!absentes.isEmpty())
        paragraphes << QStringLiteral("Absent de la base, saisi ici non enregistré :\r\n") +
                           absentes.join(QStringLiteral("\r\n"));
    return paragraphes.join(QStringLiteral("\r\n\r\n"));
}

} // namespace ModVOLYRA
