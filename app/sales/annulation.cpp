/*
 * Cancels sale lines by counter-entry, lists the lines of a cage or an invoice for correction, and
 * reads or changes a cage's price. AnnuleVente picks the cage or the annex routine, and both
 * follow one path inside a single transaction: read the standing line again by its key, check its
 * payment and the refund mode, mark it 'VA', insert the negative 'AV' line, commit. Refusals come
 * back as values; leaving before Commit drops the whole transaction, so no half-written
 * cancellation remains. The cage path also holds the cage's lock, takes back the exhibitor's
 * credit, and updates the sale count and the rings.
 */
#include "app/sales/annulation.h"

#include "app/sales/ventes.h"
#include "app/sales/verrou.h"
#include "core/app/ecritsici.h"
#include "core/app/monnaie.h"
#include "core/app/recherches.h"
#include "core/common/gestionerr.h"

#include <algorithm>

namespace VolyraSales {

using ModGestionErr::EcritLog;

namespace {

// Values in p bind to the ? marks in order, so a change to a statement's WHERE must be matched in
// the list passed with it.
dao::Recordset Lecture(dao::Database& db, const QString& sql, const QVariantList& p = {}) {
    return db.OpenRecordset(sql, dao::dbOpenSnapshot, p);
}

// A line paid "R" is refunded by "R" alone, and "R" is refused for every other payment. Paid "C"
// and refunded "E" passes; paid "C" and refunded "R" fails. An empty refund mode fails in both
// branches, which is how a missing choice gets refused.
bool RemboursementPermis(const QString& paye, const QString& rembourse) {
    static const QStringList modes{QStringLiteral("C"), QStringLiteral("E"), QStringLiteral("A")};
    if (paye == QLatin1String("R")) return rembourse == QLatin1String("R");
    return modes.contains(rembourse);
}

// The cage's row held for the cancellation, freed on every way out.
class VerrouAnnulation {
public:
    // A null look means no locking: pris_ stays false and refus_ empty, so the caller goes on and
    // the destructor does nothing.
    VerrouAnnulation(dao::Database* look, int32_t ncage, const QString& poste, bool reprise)
        : look_(look), ncage_(ncage), poste_(poste) {
        if (!look_) return;
        // The whole result is kept, not just the flag, because a refusal must also report who
        // holds the cage.
        tenu_ = PrendVerrou(*look_, ncage_, poste_, reprise);
        pris_ = tenu_.pris;
        if (!pris_) refus_ = TexteVerrouTenu(tenu_);
    }
    // Frees only a lock this object took, and pris_ can be true only when look_ is not null. The
    // exception is caught and logged because one leaving a destructor would end the program.
    ~VerrouAnnulation() {
        if (!pris_) return;
        try {
            LibereVerrou(*look_, ncage_, poste_);
        } catch (const std::exception& e) {
            EcritLog(QStringLiteral("AnnuleVente verrou non libéré : ") + QString::fromUtf8(e.what()));
        }
    }
    const QString& refus() const { return refus_; }
    const Verrou& tenu() const { return tenu_; }
    // A copy would carry pris_ along and free the same lock a second time.
    VerrouAnnulation(const VerrouAnnulation&) = delete;
    VerrouAnnulation& operator=(const VerrouAnnulation&) = delete;

private:
    // Borrowed from the request, never deleted here; it must outlive this object because the
    // destructor uses it.
    dao::Database* look_;
    int32_t ncage_;
    QString poste_, refus_;
    Verrou tenu_;
    bool pris_ = false;
};

// Builds a refusal with its prices and dates left at their defaults; a refusal that has figures to
// show fills its own result instead.
BilanAnnulation Refus(RefusAnnulation r, const QString& message) {
    BilanAnnulation b;
    b.refus = r;
    b.message = message;
    return b;
}

BilanAnnulation RefusRemboursement(const QString& paye) {
    return Refus(RefusAnnulation::Remboursement,
                 paye == QLatin1String("R")
                     ? QStringLiteral("Une vente payée par retenue ne peut être remboursée que par retenue")
                     : QStringLiteral("Choisissez le mode de remboursement"));
}

// The payment read now against the one shown, then the refund mode chosen.
std::optional<BilanAnnulation> RefusPaiement(const dao::Database& db, const QString& paye, int32_t nfacture,
                                             const DemandeAnnulation& d) {
    // The payment is compared before the refund mode, since the user chose that mode for the
    // payment on screen. Shown "C" but stored "R" gives the Paiement refusal, not a complaint
    // about the mode. An empty paiementAffiche skips the comparison. The message's marks are
    // filled by number, so %3 takes the third argument although it appears first.
    if (!d.paiementAffiche.isEmpty() && paye != d.paiementAffiche)
        return Refus(
            RefusAnnulation::Paiement,
            QStringLiteral("Le paiement de cette vente a été changé%3 depuis son "
                           "affichage (%1 affiché, %2 enregistré) : rien n'est annulé.\r\nChargez "
                           "de nouveau la liste des ventes.")
                .arg(d.paiementAffiche, paye,
                     ModVOLYRA::AUnAutrePoste(db, ModVOLYRA::PaiementFacture, nfacture, paye, d.afficheLe)));
    if (!RemboursementPermis(paye, d.remboursement)) return RefusRemboursement(paye);
    return std::nullopt;
}

// Shared by both routines for a key that no longer matches a 'Ve' line.
const QString kIntrouvable = QStringLiteral("Annulation impossible, refaite un essai");

BilanAnnulation AnnuleCage(dao::Database& db, const DemandeAnnulation& d) {
    // Must stay declared before the transaction: locals are destroyed in reverse order, so on a
    // refusal or an exception t is undone first and the lock is freed after it.
    const VerrouAnnulation verrou(d.verrous, d.ncage, d.poste, d.reprise);
    if (!verrou.refus().isEmpty()) {
        BilanAnnulation r = Refus(RefusAnnulation::Verrou, verrou.refus());
        r.verrou = verrou.tenu();
        return r;
    }
    // Freed inside the cancellation's own transaction; on a refusal, by `verrou` once it is rolled back.
    LiberationVerrou liberation(d.verrous ? d.verrous->Name() : QString());
    dao::Transaction t(db, true);
    // The cage number and the exact date identify the line, and 'Ve' restricts the match to one
    // still standing. A line cancelled meanwhile is now 'VA', finds no row and ends as
    // Introuvable.
    dao::Recordset l =
        Lecture(db,
                QStringLiteral("SELECT Pve, Paiment, CodeAch, NFacture, BagueID, NCage FROM Ventes "
                               "WHERE NCage = ? AND TypeVente = 'Ve' AND Date = ?"),
                {d.ncage, d.date});
    if (l.Eof()) return Refus(RefusAnnulation::Introuvable, kIntrouvable);
    BilanAnnulation b;
    b.prixVente = MontantDe(l.Value(0));
    const QString paye = l.Value(1).toString();
    const int32_t codeAch = l.Value(2).toInt();
    const int32_t nfacture = l.Value(3).toInt();
    // A null ring becomes 0, which further down means every ring of the cage.
    const int32_t bagueId = l.Value(4).isNull() ? 0 : l.Value(4).toInt();
    const int32_t ncageLigne = l.Value(5).toInt();
    l.Close();
    // Checked inside the transaction that writes, on the payment just read from the line, so the
    // check and the update work on the same state.
    if (auto r = RefusPaiement(db, paye, nfacture, d)) return *r;
    // When several rows carry the same cage number, the lowest CageID is the one used for the
    // price, the count and the rings.
    dao::Recordset c =
        Lecture(db,
                QStringLiteral(
                    "SELECT CageID, CodeEle, CDV, Prv, NbrVente FROM InsDet WHERE NCage = ? ORDER BY CageID"),
                {d.ncage});
    if (c.Eof()) return Refus(RefusAnnulation::CageInconnue, QStringLiteral("N° de Cage non Trouvé"));
    const int32_t cageId = c.Value(0).toInt();
    const int32_t codeEle = c.Value(1).toInt();
    const float tauxCage = ModVOLYRA::TauxDevise(c.Value(2).toString());
    const dao::Currency prv = MontantDe(c.Value(3));
    const int nbrAvant = c.Value(4).toInt();
    c.Close();
    // The sale credited its exhibitor from the breeder's price it was made at; the cage's price
    // is that price only while it still gives the line's price.
    b.prixActuel = PrixAcheteur(prv, d.marges.marge, tauxCage);
    // Either margin may explain the line's price. With a breeder's price of 10.00, a rate of 1 and
    // margins of 1.2 and 1.1, a line at 12.00 or 11.00 still derives from the cage's price; one at
    // 15.00 does not, and the user is asked first.
    const bool derive =
        b.prixVente == b.prixActuel || b.prixVente == PrixAcheteur(prv, d.marges.margeMembre, tauxCage);
    dao::Recordset ins =
        Lecture(db, QStringLiteral("SELECT CDV, CUV, CuVDev FROM InsEnt WHERE CodeEle = ?"), {codeEle});
    // An exhibitor without a registration row does not stop the cancellation: the credit stays at
    // its default and the InsEnt update is replaced by a log line.
    const bool inscrit = !ins.Eof();
    Credit credit;
    dao::Currency cuvAvant;
    double cuvDevAvant = 0;
    if (inscrit) {
        const QString cdv = ins.Value(0).toString();
        // The rate here is that of the registration's currency (InsEnt.CDV), while the price
        // comparison above used the cage's own (InsDet.CDV). The two may differ and must not be
        // swapped.
        credit = CreditVente(prv, ModVOLYRA::TauxDevise(cdv), !cdv.isEmpty());
        cuvAvant = MontantDe(ins.Value(1));
        cuvDevAvant = ins.Value(2).toDouble();
    }
    ins.Close();
    b.credit = credit.cuv;
    // An unset creditAccepte differs from every amount, so the first request stops here. A second
    // one passes only with the same credit: if 10.00 was accepted and the price now gives 12.00,
    // the question comes back with 12.00. When the price still derives, the accepted credit is not
    // looked at.
    if (!derive && d.creditAccepte != b.credit) {
        // Filled in place so that both prices and the credit reach the caller, which needs that
        // credit to send the request again. Nothing has been written at this point.
        b.refus = RefusAnnulation::Ecart;
        b.message = QStringLiteral("Le prix de cette cage a changé depuis la vente : prix payé %1, prix "
                                   "demandé aujourd'hui %2.\r\nLe crédit de l'exposant sera diminué de %3 "
                                   "(prix éleveur actuel %4). Continuer l'annulation ?")
                        .arg(TexteMonnaie(b.prixVente), TexteMonnaie(b.prixActuel), TextePrix(b.credit),
                             TextePrix(prv));
        return b;
    }
    EcritLog(QStringLiteral("CmdCor2Ok_Click Annulation vente cage : ") + QString::number(d.ncage) +
             QLatin1Char('/') + QString::number(ncageLigne));
    // The original line keeps its date and amount and only changes type, so the sale remains
    // readable beside its counter-line.
    db.Execute(QStringLiteral("UPDATE Ventes SET TypeVente = 'VA' WHERE NCage = ? AND TypeVente = 'Ve' AND "
                              "Date = ?"),
               {d.ncage, d.date}, dao::dbFailOnError);
    // The date is part of a line's key, so the counter-line needs one that no other 'AV' line of
    // this cage has. The list holds only the cage number; the last ? is for the candidate date.
    b.dateAV = DateLibre(
        db, QStringLiteral("SELECT COUNT(*) FROM Ventes WHERE NCage = ? AND TypeVente = 'AV' AND Date = ?"),
        {d.ncage});
    // The amount is zero minus the price, so the pair adds up to nothing: 12.00 on the 'VA' line,
    // -12.00 here. Paiment receives the refund mode, which may differ from the way the sale was
    // paid; invoice, buyer and ring are copied from the line.
    db.Execute(QStringLiteral("INSERT INTO Ventes (NCage, TypeVente, Date, Paiment, Pve, NFacture, CodeAch, "
                              "BagueID) VALUES (?, 'AV', ?, ?, ?, ?, ?, ?)"),
               {d.ncage, b.dateAV, d.remboursement, QVariant::fromValue(dao::Currency() - b.prixVente),
                nfacture, codeAch, bagueId},
               dao::dbFailOnError);
    EcritLog(QStringLiteral("CmdCor2Ok_Click Ajout ligne annulation"));
    if (inscrit) {
        EcritLog(QStringLiteral("CmdCor2Ok_Click Mise à jour cumul vente tInsEnt!CuV=") +
                 cuvAvant.toString());
        EcritLog(QStringLiteral("CmdCor2Ok_Click tInsDet!PRV=") + prv.toString());
        // Both totals were read in this same transaction, so the subtraction starts from the
        // current figures: a CUV of 50.00 and a credit of 10.00 store 40.00.
        db.Execute(QStringLiteral("UPDATE InsEnt SET CUV = ?, CuVDev = ? WHERE CodeEle = ?"),
                   {QVariant::fromValue(cuvAvant - credit.cuv), cuvDevAvant - credit.cuvDev, codeEle},
                   dao::dbFailOnError);
        EcritLog(QStringLiteral("CmdCor2Ok_Click Nouvelle valeur tInsEnt!CuV=") +
                 (cuvAvant - credit.cuv).toString());
    } else {
        EcritLog(QStringLiteral("CmdCor2Ok_Click InsEnt non trouvé, crédit non modifié CodeEle=") +
                 QString::number(codeEle));
    }
    // The count stops at zero. A cage sold twice goes from 2 to 1 and stays sold (-1 is true);
    // from 1 it drops to 0 and becomes unsold; a count already at 0 stays there.
    const int nbrApres = std::max(0, nbrAvant - 1);
    db.Execute(QStringLiteral("UPDATE InsDet SET NbrVente = ?, Vendu = ? WHERE CageID = ?"),
               {nbrApres, nbrApres > 0 ? -1 : 0, cageId}, dao::dbFailOnError);
    EcritLog(QStringLiteral("CmdCor2Ok_Click Mise à jour Cage Vendu et Nbr Vente tInsDet!NbrVente avant=") +
             QString::number(nbrAvant) + QStringLiteral(" apres=") + QString::number(nbrApres));
    EcritLog(QStringLiteral("Mise à jour Bague BagueID=") + QString::number(bagueId));
    // A sale that named no ring releases all the rings of the cage; one that named a ring releases
    // that ring alone, leaving those of the cage's other sales with their buyers.
    if (bagueId == 0)
        db.Execute(QStringLiteral("UPDATE Bague SET CodeAch = 0, NFacture = 0 WHERE CageID = ?"), {cageId},
                   dao::dbFailOnError);
    else
        db.Execute(
            QStringLiteral("UPDATE Bague SET CodeAch = 0, NFacture = 0 WHERE CageID = ? AND BagueID = ?"),
            {cageId, bagueId}, dao::dbFailOnError);
    // Comes after both writes to Ventes, so the recomputation finds the line marked 'VA' and its
    // counter-line in place.
    if (paye == QLatin1String("R")) MAJAchatEleveur(db, static_cast<int16_t>(codeAch));
    // Placed before Commit so that the release belongs to the same transaction as the
    // cancellation; a failure up to here leaves the release to the destructor of verrou.
    liberation.Libere(d.ncage, d.poste);
    t.Commit();
    return b;
}

// Follows the cage path without the lock, the price question, the exhibitor's credit, the sale
// count or the rings, as an annex line touches only VenteEmballage and, when paid "R", the buyer's
// purchases.
BilanAnnulation AnnuleAnnexe(dao::Database& db, const DemandeAnnulation& d) {
    dao::Transaction t(db, true);
    dao::Recordset l =
        Lecture(db,
                QStringLiteral("SELECT Valeur, Paiment, CodeAch, NbrEmb, CodeEmb FROM "
                               "VenteEmballage WHERE NFacture = ? AND CodeEmb = ? AND TypeVente "
                               "= 'Ve' AND Date = ?"),
                {d.nfacture, d.codeEmb, d.date});
    if (l.Eof()) return Refus(RefusAnnulation::Introuvable, kIntrouvable);
    BilanAnnulation b;
    b.prixVente = MontantDe(l.Value(0));
    const QString paye = l.Value(1).toString();
    const int32_t codeAch = l.Value(2).toInt();
    // The quantity is copied to the counter-line with its sign unchanged; only Valeur is reversed.
    // Three items at 6.00 in all give NbrEmb 3 and Valeur -6.00.
    const int32_t nbr = l.Value(3).toInt();
    const int32_t codeEmbLigne = l.Value(4).toInt();
    l.Close();
    if (auto r = RefusPaiement(db, paye, d.nfacture, d)) return *r;
    EcritLog(QStringLiteral("CmdCor2Ok_Click Annulation vente Annexes : ") + QString::number(d.codeEmb) +
             QLatin1Char('/') + QString::number(codeEmbLigne));
    db.Execute(QStringLiteral("UPDATE VenteEmballage SET TypeVente = 'VA' WHERE NFacture = ? AND CodeEmb = ? "
                              "AND TypeVente = 'Ve' AND Date = ?"),
               {d.nfacture, d.codeEmb, d.date}, dao::dbFailOnError);
    // The count covers every type of line for this invoice and item, so the new date also differs
    // from that of the sale just marked 'VA'.
    b.dateAV = DateLibre(
        db,
        QStringLiteral("SELECT COUNT(*) FROM VenteEmballage WHERE NFacture = ? AND CodeEmb = ? AND Date = ?"),
        {d.nfacture, d.codeEmb});
    db.Execute(QStringLiteral("INSERT INTO VenteEmballage (NFacture, CodeAch, CodeEmb, NbrEmb, TypeVente, "
                              "Paiment, Date, Valeur) VALUES (?, ?, ?, ?, 'AV', ?, ?, ?)"),
               {d.nfacture, codeAch, d.codeEmb, nbr, d.remboursement, b.dateAV,
                QVariant::fromValue(dao::Currency() - b.prixVente)},
               dao::dbFailOnError);
    // Run once the counter-line exists, for the same reason as on the cage path.
    if (paye == QLatin1String("R")) MAJAchatEleveur(db, static_cast<int16_t>(codeAch));
    t.Commit();
    return b;
}

} // namespace

// A request left at its defaults takes the cage path, since d.cage starts true.
BilanAnnulation AnnuleVente(dao::Database& db, const DemandeAnnulation& d) {
    return d.cage ? AnnuleCage(db, d) : AnnuleAnnexe(db, d);
}

namespace {

// Lines of Ventes (cage) with their buyer and race.
void AjouteLignesCage(dao::Database& db, const QString& filtre, int32_t valeur, LignesCorrection& r) {
    // The race comes from a subquery limited to one row: a plain join would repeat a sale line for
    // each InsDet row with the same cage number. The LEFT JOIN keeps a line whose buyer is not in
    // Eleveur, with an empty name.
    for (dao::Recordset rs =
             Lecture(db,
                     QStringLiteral(
                         "SELECT v.NCage, v.TypeVente, v.Paiment, v.Pve, v.Date, v.NFacture, Eleveur.Nom, "
                         "(SELECT Animaux.Nom FROM InsDet INNER JOIN Animaux ON InsDet.CodeAni = "
                         "Animaux.CodeAni WHERE InsDet.NCage = v.NCage ORDER BY InsDet.CageID LIMIT 1) FROM "
                         "Ventes AS v LEFT JOIN Eleveur ON v.CodeAch = Eleveur.CodeEle WHERE v.%1 = ? ORDER "
                         "BY v.CodeAch, v.Date")
                         .arg(filtre),
                     {valeur});
         !rs.Eof(); rs.MoveNext()) {
        // cage keeps its default of true, which later sends LigneDebout to Ventes for this line.
        LigneCorrection l;
        l.lu = ModVOLYRA::MomentIci();
        l.numero = rs.Value(0).toInt();
        l.type = rs.Value(1).toString();
        l.paiement = rs.Value(2).toString();
        l.montant = MontantDe(rs.Value(3));
        l.date = rs.Value(4).toDateTime();
        l.nfacture = rs.Value(5).toInt();
        l.acheteur = rs.Value(6).toString();
        l.nom = rs.Value(7).toString();
        r.lignes.push_back(l);
    }
}

} // namespace

LignesCorrection LignesCage(dao::Database& db, int32_t ncage) {
    LignesCorrection r;
    dao::Recordset c =
        Lecture(db,
                QStringLiteral("SELECT InsDet.Vendu, Animaux.Nom, Animaux.Nom2, Eleveur.Nom FROM "
                               "(InsDet LEFT JOIN Animaux ON InsDet.CodeAni = Animaux.CodeAni) "
                               "LEFT JOIN Eleveur ON InsDet.CodeEle = Eleveur.CodeEle WHERE "
                               "InsDet.NCage = ? ORDER BY InsDet.CageID"),
                {ncage});
    if (c.Eof()) {
        r.refus = QStringLiteral("N° de Cage non Trouvé");
        return r;
    }
    // Tested before the lines are read: a cage whose only sale was cancelled has its flag back at
    // 0 and is refused here, although its 'VA' and 'AV' lines still exist.
    if (!c.Value(0).toBool()) {
        r.refus = QStringLiteral("Cage non vendue");
        return r;
    }
    r.animal = QStringLiteral("Animal : ") + c.Value(1).toString().trimmed() + QLatin1Char(' ') +
               c.Value(2).toString().trimmed();
    r.eleveur = QStringLiteral("Eleveur : ") + c.Value(3).toString();
    c.Close();
    AjouteLignesCage(db, QStringLiteral("NCage"), ncage, r);
    // Unlike the two refusals above, this one leaves the animal and exhibitor texts filled.
    if (r.lignes.empty()) r.refus = QStringLiteral("ERREUR Cage non trouvé dans tVente");
    return r;
}

LignesCorrection LignesFacture(dao::Database& db, int32_t nfacture) {
    LignesCorrection r;
    AjouteLignesCage(db, QStringLiteral("NFacture"), nfacture, r);
    // Annex lines are read only once the invoice has shown at least one cage line.
    if (r.lignes.empty()) {
        r.refus = QStringLiteral("ERREUR Cage non trouvé dans tVente");
        return r;
    }
    // The two joins differ: an unknown buyer leaves an empty name, while a line whose item is
    // missing from Emballage is left out.
    for (dao::Recordset rs =
             Lecture(db,
                     QStringLiteral(
                         "SELECT Emballage.NomEmb, v.NbrEmb, Eleveur.Nom, v.TypeVente, v.Paiment, v.Valeur, "
                         "v.Date, v.CodeEmb, v.NFacture FROM (VenteEmballage AS v LEFT JOIN Eleveur ON "
                         "v.CodeAch = Eleveur.CodeEle) INNER JOIN Emballage ON v.CodeEmb = Emballage.CodeEmb "
                         "WHERE v.NFacture = ? ORDER BY v.CodeAch, v.Date"),
                     {nfacture});
         !rs.Eof(); rs.MoveNext()) {
        LigneCorrection l;
        l.lu = ModVOLYRA::MomentIci();
        // Makes LigneDebout look in VenteEmballage by nfacture and codeEmb; numero is a quantity
        // here and cannot serve as a key.
        l.cage = false;
        l.nom = rs.Value(0).toString();
        l.numero = rs.Value(1).toInt();
        l.acheteur = rs.Value(2).toString();
        l.type = rs.Value(3).toString();
        l.paiement = rs.Value(4).toString();
        l.montant = MontantDe(rs.Value(5));
        l.date = rs.Value(6).toDateTime();
        l.codeEmb = rs.Value(7).toInt();
        l.nfacture = rs.Value(8).toInt();
        r.lignes.push_back(l);
    }
    return r;
}

// Uses the same key as the cancellation, but outside its transaction. The answer can be out of
// date a moment later, which is why AnnuleVente searches for the line again.
bool LigneDebout(dao::Database& db, const LigneCorrection& l) {
    return (l.cage ? db.Scalar(QStringLiteral(
                                   "SELECT COUNT(*) FROM Ventes WHERE NCage = ? AND TypeVente = 'Ve' AND "
                                   "Date = ?"),
                               {l.numero, l.date})
                   : db.Scalar(QStringLiteral(
                                   "SELECT COUNT(*) FROM VenteEmballage WHERE NFacture = ? AND CodeEmb = ? "
                                   "AND TypeVente = 'Ve' AND Date = ?"),
                               {l.nfacture, l.codeEmb, l.date}))
               .toInt() > 0;
}

// Only the two cancelled types have a message; any other type gives an empty string, so the result
// alone does not prove that the line is 'Ve'.
QString RefusChoix(const LigneCorrection& l) {
    if (l.type == QLatin1String("VA")) return QStringLiteral("Cette vente est déja annulée !");
    if (l.type == QLatin1String("AV")) return QStringLiteral("Cette ligne est une correction de vente !");
    return {};
}

CagePrix LitCagePrix(dao::Database& db, int32_t ncage) {
    CagePrix p;
    // Taken before the SELECT, so a price written between the two counts as later than the
    // display.
    p.lu = ModVOLYRA::MomentIci();
    dao::Recordset c =
        Lecture(db,
                QStringLiteral(
                    "SELECT InsDet.Type, InsDet.Vendu, InsDet.NbrVente, InsDet.CDV, InsDet.Prv, InsDet.Pve, "
                    "InsDet.NRec, Animaux.Nom, Animaux.Nom2, Eleveur.Nom FROM (InsDet LEFT JOIN Animaux ON "
                    "InsDet.CodeAni = Animaux.CodeAni) LEFT JOIN Eleveur ON InsDet.CodeEle = Eleveur.CodeEle "
                    "WHERE InsDet.NCage = ? ORDER BY InsDet.CageID"),
                {ncage});
    if (c.Eof()) {
        p.refus = QStringLiteral("N° de Cage non Trouvé");
        return p;
    }
    const QString type = c.Value(0).toString();
    dao::Recordset ty = Lecture(db, QStringLiteral("SELECT VteM FROM TypeCage WHERE Type = ?"), {type});
    // An unknown type is refused because, without VteM, there is no telling whether the cage may
    // be sold more than once.
    if (ty.Eof()) {
        p.refus = QStringLiteral("Type de cage ") + type + QStringLiteral(" non trouvé");
        return p;
    }
    const bool vteM = ty.Value(0).toBool();
    const bool vendu = c.Value(1).toBool();
    const int nbr = c.Value(2).toInt();
    // A sold cage is blocked only when its type allows a single sale. Reading goes on either way,
    // so the prices are still shown.
    p.venteBloquee = vendu && !vteM;
    if (vendu)
        p.dejaVendu = QStringLiteral(" ATTENTION déja ") + QString::number(nbr) +
                      (nbr == 1 ? QStringLiteral(" animal vendu") : QStringLiteral(" animaux vendus"));
    p.ncage = ncage;
    const QString cdv = c.Value(3).toString();
    p.taux = ModVOLYRA::TauxDevise(cdv);
    // Stays in place when the cage has no currency code, or when the code has no text in Tables.
    p.devise = QStringLiteral("Euros");
    if (!cdv.isEmpty()) {
        const QVariant nom =
            db.Scalar(QStringLiteral("SELECT Txt FROM Tables WHERE Pos = 'DV' AND Arg = ?"), {cdv});
        if (nom.isValid() && !nom.isNull()) p.devise = nom.toString();
    }
    p.prv = MontantDe(c.Value(4));
    p.pve = MontantDe(c.Value(5));
    p.animal = QStringLiteral("Animal ") + c.Value(7).toString().trimmed() + QLatin1Char(' ') +
               c.Value(8).toString().trimmed();
    p.recompense = QStringLiteral("Récompense : ");
    if (!c.Value(6).isNull()) p.recompense += ModVOLYRA::ChercheRecompense(c.Value(6).toInt());
    p.eleveur = QStringLiteral("Eleveur ") + c.Value(9).toString();
    return p;
}

// Used by ChangePrixCage for the price it stores, so a caller that displays this result shows the
// same figure for the same arguments.
dao::Currency PrixDemande(const dao::Currency& prv, double marge, float taux) {
    return PrixAcheteur(prv, marge, taux);
}

// Refusals are tested in order: unknown cage, cage already sold, price changed since display. Each
// returns before anything is written.
BilanPrix ChangePrixCage(dao::Database& db, int32_t ncage, const dao::Currency& prv, double marge,
                         const std::optional<dao::Currency>& prvAffiche, quint64 afficheLe) {
    BilanPrix b;
    dao::Transaction t(db, true);
    // The LEFT JOIN keeps a cage whose type is missing from TypeCage; VteM is then null and reads
    // as false, so if sold it is treated as a one-sale cage.
    dao::Recordset c =
        Lecture(db,
                QStringLiteral("SELECT InsDet.CageID, InsDet.CDV, InsDet.Vendu, TypeCage.VteM, "
                               "InsDet.Prv FROM InsDet LEFT JOIN TypeCage ON InsDet.Type = "
                               "TypeCage.Type WHERE InsDet.NCage = ? ORDER BY InsDet.CageID"),
                {ncage});
    if (c.Eof()) {
        b.refus = QStringLiteral("N° de Cage non Trouvé");
        return b;
    }
    const int32_t cageId = c.Value(0).toInt();
    const float taux = ModVOLYRA::TauxDevise(c.Value(1).toString());
    // Sold meanwhile at another station, a one-sale cage keeps its price.
    if (c.Value(2).toBool() && !c.Value(3).toBool()) {
        b.refus = QStringLiteral("Cage déja vendue");
        return b;
    }
    const dao::Currency prvAvant = MontantDe(c.Value(4));
    c.Close();
    // Without prvAffiche nothing is compared. Only the breeder's price counts here; a different
    // asking price alone does not refuse.
    if (prvAffiche && prvAvant != *prvAffiche) {
        b.change = true;
        b.refus = QStringLiteral("Le prix éleveur de la cage N° %1 a été changé%4 depuis son "
                                 "affichage (prix affiché %2, enregistré %3).\r\nLe nouveau prix n'est pas "
                                 "enregistré : la cage est affichée à son prix enregistré.")
                      .arg(QString::number(ncage), TextePrix(*prvAffiche), TextePrix(prvAvant),
                           ModVOLYRA::AUnAutrePoste(db, ModVOLYRA::PrixEleveurCage, cageId,
                                                    QVariant::fromValue(prvAvant), afficheLe));
        return b;
    }
    // The rate is the one just read from the cage, not one supplied by the caller. A breeder's
    // price of 10.00 with a margin of 1.2 and a rate of 1 stores 12.00.
    b.pve = PrixDemande(prv, marge, taux);
    EcritLog(QStringLiteral("CmdChgOk_Click Change prix Vente cage=") + QString::number(ncage) +
             QStringLiteral(" Nouveau prix=") + b.pve.toString());
    // Both prices are written together so that the asking price keeps matching the breeder's price
    // it was computed from.
    db.Execute(QStringLiteral("UPDATE InsDet SET Prv = ?, Pve = ? WHERE CageID = ?"),
               {QVariant::fromValue(prv), QVariant::fromValue(b.pve), cageId}, dao::dbFailOnError);
    t.Commit();
    // Noted only after the commit, so a write that failed is never recorded as made here.
    ModVOLYRA::NoteEcritIci(db, ModVOLYRA::PrixEleveurCage, cageId, QVariant::fromValue(prv));
    EcritLog(QStringLiteral("CmdChgOk_Click Valide changement nouveau prix=") + b.pve.toString());
    return b;
}

} // namespace VolyraSales
