/*
 * Reads, checks, writes and deletes rows of Emballage. The list and the single read both build an
 * Annexe through annexeDe, which also keeps the stored values, and a later save hands that Annexe
 * back as chargee so that only differences are written. A save parses the typed texts first, then
 * opens a transaction, tests whether the code exists, and either rewrites changed fields or runs a
 * full INSERT or UPDATE. Refusals come back as message text; an empty string means success.
 */
#include "app/tables/annexes.h"

#include "app/tables/lignes.h"
#include "app/tables/nombres.h"
#include "core/app/ecritsici.h"

namespace VolyraTables {

namespace {
Annexe annexeDe(const dao::Recordset& rs) {
    // The values are matched to the fields of Annexe by position, so their order must follow the
    // declaration order in the struct.
    return {rs.Value(QStringLiteral("CodeEmb")).toInt(), rs.Value(QStringLiteral("NomEmb")).toString(),
            MonnaieDe(rs.Value(QStringLiteral("Prix"))), rs.Value(QStringLiteral("ASupprimer")).toBool(),
            dao::StoredValues(rs)};
}
} // namespace

std::vector<Annexe> ListeAnnexes(dao::Database& db) {
    std::vector<Annexe> out;
    dao::Recordset rs =
        db.OpenRecordset(QStringLiteral("SELECT * FROM Emballage ORDER BY CodeEmb"), dao::dbOpenSnapshot);
    for (; !rs.Eof(); rs.MoveNext()) out.push_back(annexeDe(rs));
    return out;
}

std::optional<Annexe> LitAnnexe(dao::Database& db, int code) {
    dao::Recordset rs = db.OpenRecordset(QStringLiteral("SELECT * FROM Emballage WHERE CodeEmb = ?"),
                                         dao::dbOpenSnapshot, {code});
    if (rs.Eof()) return std::nullopt;
    return annexeDe(rs);
}

int VentesDeAnnexe(dao::Database& db, int code) {
    return CompteLignes(db, "VenteEmballage", "CodeEmb", code);
}

// Flips the sign only when it disagrees with negatif: "5" with negatif set becomes the text of -5,
// and "-5" without it becomes the text of 5. When the sign already agrees, the typed text comes
// back unformatted.
QString PrixSigne(const QString& prix, bool negatif) {
    const std::optional<dao::Currency> p = LitMonnaie(prix);
    if (!p) return prix;
    if ((*p > dao::Currency() && negatif) || (*p < dao::Currency() && !negatif)) return TexteMontant(-*p);
    return prix;
}

QString EnregistreAnnexe(dao::Database& db, const QString& codeTexte, const QString& nom,
                         const QString& prixTexte, bool negatif, bool aSupprimer, bool creation,
                         const Annexe* chargee, QString* avis) {
    const std::optional<int> code = LitEntier(codeTexte, 0, 9999);
    if (!code) return QStringLiteral("Code n'est pas un nombre");
    if (nom.isEmpty()) return QStringLiteral("Nom Obligatoire");
    // PrixSigne hands an unreadable text back unchanged, so the parse fails here and gives the
    // message.
    const std::optional<dao::Currency> prix = LitMonnaie(PrixSigne(prixTexte, negatif));
    if (!prix) return QStringLiteral("Le prix n'est pas un nombre");
    // Opened before the existence test, so that the test and the write that relies on it belong to
    // one transaction.
    dao::Transaction t(db, true);
    const bool existe = LitAnnexe(db, *code).has_value();
    if (!creation && !existe) return RefusAbsente(chargee, chargee ? chargee->NomEmb : nom);
    if (creation && existe) return QStringLiteral("Ce Code Existe déja");
    // The field-by-field write needs a loaded item with the same code; without one, the full
    // UPDATE below replaces the three fields.
    if (!creation && chargee && chargee->CodeEmb == *code) {
        // The annex items tab owns NomEmb, Prix and ASupprimer; only those changed since the load
        // are written.
        const dao::StoredRow& s = chargee->Stocke;
        const QString refus =
            ReecritLigne(db, QStringLiteral("Emballage"), {{QStringLiteral("CodeEmb"), *code}},
                         {dao::ChangeOf(s, QStringLiteral("NomEmb"), chargee->NomEmb, nom),
                          dao::ChangeOf(s, QStringLiteral("Prix"), QVariant::fromValue(chargee->Prix),
                                        QVariant::fromValue(*prix)),
                          dao::ChangeOf(s, QStringLiteral("ASupprimer"), chargee->ASupprimer, aSupprimer)},
                         chargee->NomEmb,
                         {{QStringLiteral("NomEmb"), QStringLiteral("Nom")},
                          {QStringLiteral("Prix"), QStringLiteral("Prix")},
                          {QStringLiteral("ASupprimer"), QStringLiteral("A Supprimer")}},
                         avis);
        // Returns before Commit, so a refused rewrite is not committed and no price is noted.
        if (!refus.isEmpty()) return refus;
        t.Commit();
        // Noted, so that a window of this program showing the old price does not blame another station.
        if (*prix != chargee->Prix)
            ModVOLYRA::NoteEcritIci(db, ModVOLYRA::PrixAnnexe, *code, QVariant::fromValue(*prix));
        return {};
    }
    // One list serves both statements because each has CodeEmb as its last placeholder. A new item
    // always starts unmarked, whatever aSupprimer says.
    const QVariantList valeurs{nom, prix->toDouble(), creation ? false : aSupprimer, *code};
    if (creation)
        db.Execute(
            QStringLiteral("INSERT INTO Emballage (NomEmb, Prix, ASupprimer, CodeEmb) VALUES (?, ?, ?, ?)"),
            valeurs, dao::dbFailOnError);
    else
        db.Execute(
            QStringLiteral("UPDATE Emballage SET NomEmb = ?, Prix = ?, ASupprimer = ? WHERE CodeEmb = ?"),
            valeurs, dao::dbFailOnError);
    t.Commit();
    // Noted after the commit, so that a price that failed to be stored is not recorded as written
    // here.
    ModVOLYRA::NoteEcritIci(db, ModVOLYRA::PrixAnnexe, *code, QVariant::fromValue(*prix));
    return {};
}

QString SupprimeAnnexe(dao::Database& db, int code) {
    // The count of sale lines and the delete share this transaction. A code with no row deletes
    // nothing and still returns the empty success text.
    dao::Transaction t(db, true);
    if (VentesDeAnnexe(db, code) > 0)
        return QStringLiteral("Cette vente annexe a été vendue\nSuppression impossible");
    db.Execute(QStringLiteral("DELETE FROM Emballage WHERE CodeEmb = ?"), {code}, dao::dbFailOnError);
    t.Commit();
    return {};
}

} // namespace VolyraTables
