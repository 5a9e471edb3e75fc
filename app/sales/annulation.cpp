#include "app/sales/annulation.h"

#include "app/sales/ventes.h"
#include "app/sales/verrou.h"
#include "core/app/monnaie.h"
#include "core/common/gestionerr.h"

#include <algorithm>

namespace VolyraSales {

using ModGestionErr::EcritLog;

namespace {

dao::Recordset Lecture(dao::Database& db, const QString& sql, const QVariantList& p = {}) {
    return db.OpenRecordset(sql, dao::dbOpenSnapshot, p);
}

bool RemboursementPermis(const QString& paye, const QString& rembourse) {
    static const QStringList modes{QStringLiteral("C"), QStringLiteral("E"), QStringLiteral("A")};
    if (paye == QLatin1String("R")) return rembourse == QLatin1String("R");
    return modes.contains(rembourse);
}

// The cage's row held for the cancellation, freed on every way out.
class VerrouAnnulation {
public:
    VerrouAnnulation(dao::Database* look, int32_t ncage, const QString& poste)
        : look_(look), ncage_(ncage), poste_(poste) {
        if (!look_) return;
        const Verrou v = PrendVerrou(*look_, ncage_, poste_);
        pris_ = v.pris;
        if (!pris_) refus_ = TexteVerrouTenu(v);
    }
    ~VerrouAnnulation() {
        if (!pris_) return;
        try {
            LibereVerrou(*look_, ncage_, poste_);
        } catch (const std::exception& e) {
            EcritLog(QStringLiteral("AnnuleVente verrou non libéré : ") + QString::fromUtf8(e.what()));
        }
    }
    const QString& refus() const { return refus_; }
    VerrouAnnulation(const VerrouAnnulation&) = delete;
    VerrouAnnulation& operator=(const VerrouAnnulation&) = delete;

private:
    dao::Database* look_;
    int32_t ncage_;
    QString poste_, refus_;
    bool pris_ = false;
};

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

const QString kIntrouvable = QStringLiteral("Annulation impossible, refaite un essai");

BilanAnnulation AnnuleCage(dao::Database& db, const DemandeAnnulation& d) {
    const VerrouAnnulation verrou(d.verrous, d.ncage, d.poste);
    if (!verrou.refus().isEmpty()) return Refus(RefusAnnulation::Verrou, verrou.refus());
    dao::Transaction t(db, true);
    dao::Recordset l = Lecture(db,
                               QStringLiteral("SELECT Pve, Paiment, CodeAch, NFacture, BagueID FROM Ventes "
                                              "WHERE NCage = ? AND TypeVente = 'Ve' AND Date = ?"),
                               {d.ncage, d.date});
    if (l.Eof()) return Refus(RefusAnnulation::Introuvable, kIntrouvable);
    BilanAnnulation b;
    b.prixVente = MontantDe(l.Value(0));
    const QString paye = l.Value(1).toString();
    const int32_t codeAch = l.Value(2).toInt();
    const int32_t nfacture = l.Value(3).toInt();
    const int32_t bagueId = l.Value(4).isNull() ? 0 : l.Value(4).toInt();
    l.Close();
    if (!RemboursementPermis(paye, d.remboursement)) return RefusRemboursement(paye);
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
    const bool derive =
        b.prixVente == b.prixActuel || b.prixVente == PrixAcheteur(prv, d.marges.margeMembre, tauxCage);
    dao::Recordset ins =
        Lecture(db, QStringLiteral("SELECT CDV, CUV, CuVDev FROM InsEnt WHERE CodeEle = ?"), {codeEle});
    const bool inscrit = !ins.Eof();
    Credit credit;
    dao::Currency cuvAvant;
    double cuvDevAvant = 0;
    if (inscrit) {
        const QString cdv = ins.Value(0).toString();
        credit = CreditVente(prv, ModVOLYRA::TauxDevise(cdv), !cdv.isEmpty());
        cuvAvant = MontantDe(ins.Value(1));
        cuvDevAvant = ins.Value(2).toDouble();
    }
    ins.Close();
    b.credit = credit.cuv;
    if (!derive && !d.accepteEcart) {
        b.refus = RefusAnnulation::Ecart;
        b.message = QStringLiteral("Le prix de cette cage a changé depuis la vente : prix payé %1, prix "
                                   "demandé aujourd'hui %2.\r\nLe crédit de l'exposant sera diminué de %3 "
                                   "(prix éleveur actuel %4). Continuer l'annulation ?")
                        .arg(TexteMonnaie(b.prixVente), TexteMonnaie(b.prixActuel), TextePrix(b.credit),
                             TextePrix(prv));
        return b;
    }
    EcritLog(QStringLiteral("CmdCor2Ok_Click Annulation vente cage : ") + QString::number(d.ncage));
    db.Execute(QStringLiteral("UPDATE Ventes SET TypeVente = 'VA' WHERE NCage = ? AND TypeVente = 'Ve' AND "
                              "Date = ?"),
               {d.ncage, d.date}, dao::dbFailOnError);
    b.dateAV = DateLibre(
        db, QStringLiteral("SELECT COUNT(*) FROM Ventes WHERE NCage = ? AND TypeVente = 'AV' AND Date = ?"),
        {d.ncage});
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
        db.Execute(QStringLiteral("UPDATE InsEnt SET CUV = ?, CuVDev = ? WHERE CodeEle = ?"),
                   {QVariant::fromValue(cuvAvant - credit.cuv), cuvDevAvant - credit.cuvDev, codeEle},
                   dao::dbFailOnError);
        EcritLog(QStringLiteral("CmdCor2Ok_Click Nouvelle valeur tInsEnt!CuV=") +
                 (cuvAvant - credit.cuv).toString());
    } else {
        EcritLog(QStringLiteral("CmdCor2Ok_Click InsEnt non trouvé, crédit non modifié CodeEle=") +
                 QString::number(codeEle));
    }
    const int nbrApres = std::max(0, nbrAvant - 1);
    db.Execute(QStringLiteral("UPDATE InsDet SET NbrVente = ?, Vendu = ? WHERE CageID = ?"),
               {nbrApres, nbrApres > 0 ? -1 : 0, cageId}, dao::dbFailOnError);
    EcritLog(QStringLiteral("CmdCor2Ok_Click Mise à jour Cage Vendu et Nbr Vente tInsDet!NbrVente avant=") +
             QString::number(nbrAvant) + QStringLiteral(" apres=") + QString::number(nbrApres));
    EcritLog(QStringLiteral("Mise à jour Bague BagueID=") + QString::number(bagueId));
    if (bagueId == 0)
        db.Execute(QStringLiteral("UPDATE Bague SET CodeAch = 0, NFacture = 0 WHERE CageID = ?"), {cageId},
                   dao::dbFailOnError);
    else
        db.Execute(
            QStringLiteral("UPDATE Bague SET CodeAch = 0, NFacture = 0 WHERE CageID = ? AND BagueID = ?"),
            {cageId, bagueId}, dao::dbFailOnError);
    if (paye == QLatin1String("R")) MAJAchatEleveur(db, static_cast<int16_t>(codeAch));
    t.Commit();
    return b;
}

BilanAnnulation AnnuleAnnexe(dao::Database& db, const DemandeAnnulation& d) {
    dao::Transaction t(db, true);
    dao::Recordset l = Lecture(db,
                               QStringLiteral("SELECT Valeur, Paiment, CodeAch, NbrEmb FROM VenteEmballage "
                                              "WHERE NFacture = ? AND CodeEmb = ? AND TypeVente = 'Ve' AND "
                                              "Date = ?"),
                               {d.nfacture, d.codeEmb, d.date});
    if (l.Eof()) return Refus(RefusAnnulation::Introuvable, kIntrouvable);
    BilanAnnulation b;
    b.prixVente = MontantDe(l.Value(0));
    const QString paye = l.Value(1).toString();
    const int32_t codeAch = l.Value(2).toInt();
    const int32_t nbr = l.Value(3).toInt();
    l.Close();
    if (!RemboursementPermis(paye, d.remboursement)) return RefusRemboursement(paye);
    EcritLog(QStringLiteral("CmdCor2Ok_Click Annulation vente Annexes : ") + QString::number(d.codeEmb));
    db.Execute(QStringLiteral("UPDATE VenteEmballage SET TypeVente = 'VA' WHERE NFacture = ? AND CodeEmb = ? "
                              "AND TypeVente = 'Ve' AND Date = ?"),
               {d.nfacture, d.codeEmb, d.date}, dao::dbFailOnError);
    b.dateAV = DateLibre(
        db,
        QStringLiteral("SELECT COUNT(*) FROM VenteEmballage WHERE NFacture = ? AND CodeEmb = ? AND Date = ?"),
        {d.nfacture, d.codeEmb});
    db.Execute(QStringLiteral("INSERT INTO VenteEmballage (NFacture, CodeAch, CodeEmb, NbrEmb, TypeVente, "
                              "Paiment, Date, Valeur) VALUES (?, ?, ?, ?, 'AV', ?, ?, ?)"),
               {d.nfacture, codeAch, d.codeEmb, nbr, d.remboursement, b.dateAV,
                QVariant::fromValue(dao::Currency() - b.prixVente)},
               dao::dbFailOnError);
    if (paye == QLatin1String("R")) MAJAchatEleveur(db, static_cast<int16_t>(codeAch));
    t.Commit();
    return b;
}

} // namespace

BilanAnnulation AnnuleVente(dao::Database& db, const DemandeAnnulation& d) {
    return d.cage ? AnnuleCage(db, d) : AnnuleAnnexe(db, d);
}

dao::Currency PrixDemande(const dao::Currency& prv, double marge, float taux) {
    return PrixAcheteur(prv, marge, taux);
}

BilanPrix ChangePrixCage(dao::Database& db, int32_t ncage, const dao::Currency& prv, double marge) {
    BilanPrix b;
    dao::Transaction t(db, true);
    dao::Recordset c = Lecture(db,
                               QStringLiteral("SELECT InsDet.CageID, InsDet.CDV, InsDet.Vendu, TypeCage.VteM "
                                              "FROM InsDet LEFT JOIN TypeCage ON InsDet.Type = TypeCage.Type "
                                              "WHERE InsDet.NCage = ? ORDER BY InsDet.CageID"),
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
    c.Close();
    b.pve = PrixDemande(prv, marge, taux);
    EcritLog(QStringLiteral("CmdChgOk_Click Change prix Vente cage=") + QString::number(ncage) +
             QStringLiteral(" Nouveau prix=") + b.pve.toString());
    db.Execute(QStringLiteral("UPDATE InsDet SET Prv = ?, Pve = ? WHERE CageID = ?"),
               {QVariant::fromValue(prv), QVariant::fromValue(b.pve), cageId}, dao::dbFailOnError);
    t.Commit();
    EcritLog(QStringLiteral("CmdChgOk_Click Valide changement nouveau prix=") + b.pve.toString());
    return b;
}

} // namespace VolyraSales
