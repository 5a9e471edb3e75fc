/*
 * Hands out breeder codes and invoice numbers from counter rows whose Nbr is the last number
 * given. Breeder codes go through the shared recordset RsTables, which ChercheTables positions and
 * which must not be left in edit mode. Invoice numbers go through SQL on the database passed in,
 * with DerniereFacture supplying the start when the row is missing. Both paths count in double and
 * narrow to 16 bits only after the limit check.
 */
#include "core/app/compteurs.h"

#include "core/app/etat.h"
#include "core/app/tables.h"
#include "core/common/gestionerr.h"

namespace ModVOLYRA {

namespace {
// The counter row is left as it was when the hand-out fails half-way.
int16_t prendNumEleveur() {
    dao::Recordset eleveurs = Db.OpenRecordset(QStringLiteral("Eleveur"), dao::dbOpenTable);
    eleveurs.SetIndex(QStringLiteral("CodeEle"));

    // A double can hold 32768, so passing the limit shows up in the tests below instead of
    // wrapping.
    double nbr = 0;
    if (!ChercheTables(QStringLiteral("N°"), QStringLiteral("ELEVEUR"))) {
        RsTables.AddNew();
        RsTables.SetValue(QStringLiteral("Pos"), QStringLiteral("N°"));
        RsTables.SetValue(QStringLiteral("Arg"), QStringLiteral("ELEVEUR"));
        RsTables.SetValue(QStringLiteral("Txt"), QStringLiteral("Dernier N° Eleveur"));
        if (eleveurs.RecordCount() == 0) {
            nbr = 1;
        } else {
            // CodeEle is the current index, so the last row carries the highest code and the one
            // after it needs no search.
            eleveurs.MoveLast();
            nbr = eleveurs.Value(QStringLiteral("CodeEle")).toDouble() + 1;
        }
    } else {
        RsTables.Edit();
        nbr = RsTables.Value(QStringLiteral("Nbr")).toDouble();
        // Skips codes already taken without going through the counter. With Nbr = 41 and breeders
        // 42 and 43 present, both are logged and 44 is kept.
        for (;;) {
            nbr += 1;
            if (nbr > 32767) break;
            eleveurs.Seek(QStringLiteral("="), nbr);
            if (eleveurs.NoMatch()) break;
            ModGestionErr::EcritLog(QStringLiteral("N° Eleveur existe déja essaye le suivant ") +
                                    QString::number(nbr) + QLatin1Char(' ') +
                                    eleveurs.Value(QStringLiteral("Nom")).toString());
        }
    }
    eleveurs.Close();
    if (nbr > 32767) throw ModGestionErr::Erreur(6, QStringLiteral("Dépassement de capacité"));
    const auto numero = static_cast<int16_t>(nbr);
    RsTables.SetValue(QStringLiteral("Nbr"), numero);
    RsTables.Update();
    return numero;
}
} // namespace

int16_t NouveauNumEleveur() {
    dao::Transaction transaction(Db, true);
    try {
        const int16_t numero = prendNumEleveur();
        transaction.Commit();
        return numero;
    } catch (...) {
        // RsTables outlives this call: a pending AddNew or Edit is dropped here so that the next
        // user does not inherit it. The error then goes on to the caller, with the transaction
        // uncommitted.
        if (RsTables.isOpen() && RsTables.GetEditMode() != dao::dbEditNone) RsTables.CancelUpdate();
        throw;
    }
}

// Since Nbr is the last number used, a premier of 100 makes 101 the next invoice.
void CreeNumFacture(int16_t premier) {
    RsTables.AddNew();
    RsTables.SetValue(QStringLiteral("Pos"), QStringLiteral("N°"));
    RsTables.SetValue(QStringLiteral("Arg"), QStringLiteral("FACTURE"));
    RsTables.SetValue(QStringLiteral("Nbr"), premier);
    RsTables.SetValue(QStringLiteral("Txt"), QStringLiteral("Dernier N° de facture pour vente cages"));
    RsTables.Update();
}

int16_t DerniereFacture(dao::Database& db) {
    // MAX ignores the Null of an empty table: 120, Null and 118 give 120.
    return static_cast<int16_t>(
        db.Scalar(QStringLiteral("SELECT MAX(n) FROM (SELECT MAX(NFacture) AS n FROM Ventes UNION ALL "
                                 "SELECT MAX(NFacture) FROM VenteEmballage UNION ALL SELECT MAX(NFacture) "
                                 "FROM Bague)"))
            .toInt());
}

int16_t NouveauNumFacture(dao::Database& db) {
    dao::Transaction transaction(db, true);
    const QString pos = QStringLiteral("N°"), arg = QStringLiteral("FACTURE");
    const QVariant nbr =
        db.Scalar(QStringLiteral("SELECT Nbr FROM Tables WHERE Pos = ? AND Arg = ?"), {pos, arg});
    // The count decides between UPDATE and INSERT, whatever value Nbr holds.
    const bool existe =
        db.Scalar(QStringLiteral("SELECT COUNT(*) FROM Tables WHERE Pos = ? AND Arg = ?"), {pos, arg})
            .toInt() > 0;
    const double dernier = existe ? nbr.toDouble() : DerniereFacture(db);
    // A counter at 32766 still gives 32767; the call after that returns here with nothing written.
    if (dernier >= 32767) return 0;
    const auto numero = static_cast<int16_t>(dernier + 1);
    if (existe)
        db.Execute(QStringLiteral("UPDATE Tables SET Nbr = ? WHERE Pos = ? AND Arg = ?"), {numero, pos, arg},
                   dao::dbFailOnError);
    else
        db.Execute(QStringLiteral("INSERT INTO Tables (Pos, Arg, Nbr, Txt) VALUES (?, ?, ?, ?)"),
                   {pos, arg, numero, QStringLiteral("Dernier N° de facture pour vente cages")},
                   dao::dbFailOnError);
    transaction.Commit();
    return numero;
}

} // namespace ModVOLYRA
