/*
 * Sells cages and accessories against numbered invoices and reads back what the desk shows around
 * a sale. ChercheCage returns a cage or a reason to refuse it. EnregistreVente calls it again
 * inside its own transaction before writing InsEnt, InsDet, Bague and Ventes, and EnregistreAnnexe
 * works the same way for VenteEmballage. Both report a refusal in their result and leave before
 * Commit. Neither touches the buyer's total of 'R' purchases: MAJAchatEleveur recomputes it from
 * the stored lines, called by ClotureFacture or ChangeModePaiement.
 */
#include "app/sales/ventes.h"

#include "app/sales/verrou.h"
#include "core/app/compteurs.h"
#include "core/app/ecarts.h"
#include "core/app/ecritsici.h"
#include "core/app/etat.h"
#include "core/app/monnaie.h"
#include "core/app/recherches.h"
#include "core/app/tables.h"
#include "core/common/fonction.h"
#include "core/common/gestionerr.h"

#include <QDateTime>
#include <QLocale>

namespace VolyraSales {

using ModGestionErr::EcritLog;

// Optional hook that EnregistreVente calls once all its rows are written but not yet committed.
// Left empty it is skipped, since calling an empty std::function would throw.
std::function<void()> AvantValidationVente;

namespace {

// Snapshot reads only; values go through the ? placeholders in the order of p.
dao::Recordset Lecture(dao::Database& db, const QString& sql, const QVariantList& p = {}) {
    return db.OpenRecordset(sql, dao::dbOpenSnapshot, p);
}

// Amount for the log: QString::number ignores the locale, so the text always has a point and two
// decimals, unlike TextePrix.
QString Montant(const dao::Currency& c) {
    return QString::number(c.toDouble(), 'f', 2);
}

} // namespace

// Returns the current time to the second, or the first later second for which sql counts no row.
// The date must be the last placeholder of sql, because it is appended after the caller's
// parameters.
QDateTime DateLibre(dao::Database& db, const QString& sql, QVariantList p) {
    QDateTime d = QDateTime::currentDateTime();
    // Rebuilding the time from hour, minute and second drops the milliseconds, so the equality
    // test in sql compares whole seconds.
    d.setTime(QTime(d.time().hour(), d.time().minute(), d.time().second()));
    // Reserves the last slot once; the loop then only overwrites it.
    p << QVariant();
    for (;;) {
        p.last() = d;
        if (db.Scalar(sql, p).toInt() == 0) return d;
        // With rows already at 10:15:30 and 10:15:31, a call made at 10:15:30 returns 10:15:32.
        // The date stored can therefore run slightly ahead of the clock.
        d = d.addSecs(1);
    }
}

// Amount for messages, written with the default locale's decimal sign and digit grouping.
QString TextePrix(const dao::Currency& c) {
    return QLocale().toString(c.toDouble(), 'f', 2);
}

// Reads a typed amount. Empty or unreadable text gives nullopt, which keeps it distinct from a
// typed zero.
std::optional<dao::Currency> LitMontant(const QString& texte) {
    QString t = texte.trimmed();
    // Plain, no-break and narrow no-break spaces can all separate thousands, so "1 234" reaches
    // the parser as "1234" whichever one was typed or pasted.
    t.remove(QLatin1Char(' ')).remove(QChar(0x00A0)).remove(QChar(0x202F));
    dao::Currency c;
    if (t.isEmpty() || !dao::Currency::parse(t, c)) return std::nullopt;
    return c;
}

// ChercheTables leaves the row it finds in the shared RsTables, so each Value must be read
// straight after its own search, before another search moves that row.
Parametres LitParametres(dao::Database& db) {
    using ModVOLYRA::ChercheTables;
    Parametres p;
    if (ChercheTables(QStringLiteral("FR"), QStringLiteral("MARGE")))
        p.marge = ModVOLYRA::RsTables.Value(QStringLiteral("Nbr")).toDouble();
    // p.marge stays empty when the row is absent, while p.marges.marge always holds a number, 0 in
    // that case.
    p.marges.marge = p.marge.value_or(0);
    if (ChercheTables(QStringLiteral("FR"), QStringLiteral("MARGE2"))) {
        p.margeMembreTrouvee = true;
        p.marges.margeMembre = ModVOLYRA::RsTables.Value(QStringLiteral("Nbr")).toDouble();
    }
    // A member margin that is absent or zero takes the ordinary one. With MARGE at 20 and no
    // MARGE2, both margins are 20 and margeMembreTrouvee stays false; with MARGE2 stored as 0 they
    // are also 20, but the flag is true.
    if (p.marges.margeMembre == 0) p.marges.margeMembre = p.marges.marge;
    const auto texte = [](const char* pos) {
        return ModVOLYRA::LitTables(QString::fromLatin1(pos), QStringLiteral("Texte"), 0, QString())
            .toString();
    };
    p.texteLT = texte("LT");
    p.texteF1 = texte("F1");
    p.texteF2 = texte("F2");
    // Keys run from LARCOLFAC0 to LARCOLFAC3; the width already in p.colonnes is passed as the
    // default.
    for (int i = 0; i < 4; ++i)
        p.colonnes[i] =
            ModVOLYRA::LitTables(QStringLiteral("PM"), QStringLiteral("LARCOLFAC%1").arg(i), 1, p.colonnes[i])
                .toDouble();
    // The first search spares a transaction when the counter exists. The second, inside the
    // transaction, is needed because another station may have created it in between; without it
    // the counter could be created twice.
    if (!ChercheTables(QStringLiteral("N°"), QStringLiteral("FACTURE"))) {
        dao::Transaction t(db, true);
        if (!ChercheTables(QStringLiteral("N°"), QStringLiteral("FACTURE")))
            ModVOLYRA::CreeNumFacture(ModVOLYRA::DerniereFacture(db));
        t.Commit();
    }
    return p;
}

// Fills either l.cage or l.refus, never both: the cage is copied into the result only after every
// check has passed. Callers test l.cage.
LectureCage ChercheCage(dao::Database& db, int32_t ncage) {
    LectureCage l;
    dao::Recordset rs = Lecture(db,
                                QStringLiteral("SELECT CageID, CodeEle, CodeAni, Type, CDV, Prv, Pve, Vendu, "
                                               "NbrVente, NRec FROM InsDet WHERE NCage = ? ORDER BY CageID"),
                                {ncage});
    if (rs.Eof()) {
        l.refus = QStringLiteral("N° de Cage non Trouvé");
        return l;
    }
    CageVente c;
    c.ncage = ncage;
    c.cageId = rs.Value(0).toInt();
    c.codeEle = static_cast<int16_t>(rs.Value(1).toInt());
    c.codeAni = rs.Value(2).toString();
    c.type = rs.Value(3).toString();
    c.cdv = rs.Value(4).toString();
    c.prv = MontantDe(rs.Value(5));
    c.pve = MontantDe(rs.Value(6));
    c.vendu = rs.Value(7).toBool();
    c.nbrVente = rs.Value(8).toInt(); // Null before a first sale
    // Kept as a QVariant so that a null can still be told from a number; LitFicheCage looks up an
    // award only when it is not null.
    c.nrec = rs.Value(9);
    c.lu = ModVOLYRA::MomentIci();
    dao::Recordset ty =
        Lecture(db, QStringLiteral("SELECT VteM, Nom FROM TypeCage WHERE Type = ?"), {c.type});
    if (ty.Eof()) {
        l.refus = QStringLiteral("Type de cage ") + c.type + QStringLiteral(" non trouvé");
        // Set for this refusal only, so the caller can tell an unknown cage type from the other
        // two cases.
        l.bipSupplement = true;
        return l;
    }
    c.venteMultiple = ty.Value(0).toBool();
    c.nomType = ty.Value(1).toString();
    // For a type sold ring by ring, Vendu only says that at least one sale took place, so it does
    // not block the cage. EnregistreVente then checks the chosen ring itself.
    if (c.vendu && !c.venteMultiple) {
        l.refus = QStringLiteral("Cage déja vendue");
        return l;
    }
    l.cage = c;
    return l;
}

// Gathers the display texts for a cage already accepted by ChercheCage. Missing animal or
// registration rows do not stop it: the label stays bare or the flag stays false.
FicheCage LitFicheCage(dao::Database& db, const CageVente& c) {
    FicheCage f;
    dao::Recordset ins =
        Lecture(db, QStringLiteral("SELECT Retour FROM InsEnt WHERE CodeEle = ?"), {c.codeEle});
    f.inscription = !ins.Eof();
    // The test on f.inscription comes first so that no value is read from an empty recordset.
    f.retour = f.inscription && ins.Value(0).toBool();
    f.taux = ModVOLYRA::TauxDevise(c.cdv);
    f.devise = ModVOLYRA::NomDevise(c.cdv);
    dao::Recordset ani =
        Lecture(db, QStringLiteral("SELECT Nom, Nom2 FROM Animaux WHERE CodeAni = ?"), {c.codeAni});
    f.animal = QStringLiteral("Animal ");
    if (!ani.Eof())
        f.animal += ani.Value(0).toString().trimmed() + QLatin1Char(' ') + ani.Value(1).toString().trimmed();
    f.recompense = QStringLiteral("Récompense : ");
    if (!c.nrec.isNull()) f.recompense += ModVOLYRA::ChercheRecompense(c.nrec.toInt());
    // An unnamed type is shown by its code.
    f.nomType = c.nomType.isEmpty() ? c.type : c.nomType;
    f.eleveur =
        QStringLiteral("Eleveur ") +
        db.Scalar(QStringLiteral("SELECT Nom FROM Eleveur WHERE CodeEle = ?"), {c.codeEle}).toString();
    // The LEFT JOIN keeps rings that have no buyer yet; their last field is then empty. Buyers are
    // looked up in Eleveur like breeders, so CodeAch and CodeEle share one set of codes.
    for (dao::Recordset rs =
             Lecture(db,
                     QStringLiteral("SELECT Bague.BagueID, Bague.NBague, Bague.Poids, Eleveur.Nom "
                                    "FROM Bague LEFT JOIN Eleveur ON Bague.CodeAch = "
                                    "Eleveur.CodeEle WHERE Bague.CageID = ? ORDER BY "
                                    "Bague.BagueID"),
                     {c.cageId});
         !rs.Eof(); rs.MoveNext())
        f.bagues.push_back({rs.Value(0).toInt(), rs.Value(1).toString(),
                            rs.Value(2).isNull() ? QString() : rs.Value(2).toString(),
                            rs.Value(3).toString().trimmed()});
    return f;
}

// Records one sale, of a whole cage or of a single ring. Every check on the cage, rings, price and
// registration comes before the invoice number is drawn, and the updates start only after that.
// Any later check that can refuse belongs above the first UPDATE.
BilanVente EnregistreVente(dao::Database& db, const SaisieVente& s) {
    BilanVente b;
    // Declared before the transaction, so on every exit it is destroyed after it.
    LiberationVerrou verrou(s.fichierVerrous);
    dao::Transaction t(db, true);
    // A buyer deleted at another station after his address was saved here buys nothing: no line,
    // no invoice number, no cage sold to a code without a row.
    if (db.Scalar(QStringLiteral("SELECT COUNT(*) FROM Eleveur WHERE CodeEle = ?"), {s.codeAch}).toInt() ==
        0) {
        b.refus = RefusVente::AcheteurSupprime;
        b.message = ModVOLYRA::AvisSupprime(QStringLiteral("Acheteur N° ") + QString::number(s.codeAch));
        EcritLog(QStringLiteral("CmdOk_Click acheteur supprimé sur un autre poste CodeAch=") +
                 QString::number(s.codeAch));
        return b;
    }
    // The cage as it stands now, inside the transaction: sold meanwhile at another station, it is
    // refused.
    const LectureCage l = ChercheCage(db, s.ncage);
    if (!l.cage) {
        b.refus = RefusVente::Vendue;
        b.raison = l.refus;
        b.message = QStringLiteral("ATTENTION cette cage vient d'être vendue");
        return b;
    }
    const CageVente& c = *l.cage;
    // Its breeder's price as stored now: another station may have changed it since the desk showed
    // the cage (an asking-price change, "Eliminer" that takes the cage out of the sale, a
    // registration). Nothing is sold at the price shown; the desk shows the stored one.
    if (s.prvAffiche && c.prv != *s.prvAffiche) {
        b.refus = RefusVente::PrixChange;
        b.prvActuel = c.prv;
        b.pveActuel = c.pve;
        // The multi-argument arg fills %1 to %4 by number in a single pass, so %4 may stand before
        // %2 in the text, and a percent sign inside an inserted value is left alone.
        b.message = (c.prv == dao::Currency()
                         ? QStringLiteral("La cage N° %1 a été retirée de la vente%4 depuis son "
                                          "affichage (prix éleveur affiché %2, enregistré %3).")
                         : QStringLiteral("Le prix éleveur de la cage N° %1 a été changé%4 depuis son "
                                          "affichage (prix affiché %2, enregistré %3)."))
                        .arg(QString::number(s.ncage), TextePrix(*s.prvAffiche), TextePrix(c.prv),
                             ModVOLYRA::AUnAutrePoste(db, ModVOLYRA::PrixEleveurCage, c.cageId,
                                                      QVariant::fromValue(c.prv), s.prvAfficheLe)) +
                    QStringLiteral(
                        "\r\nLa vente n'est pas enregistrée : la cage est affichée à son prix enregistré.");
        EcritLog(QStringLiteral("CmdOk_Click Prix change depuis l'affichage cage N° ") +
                 QString::number(s.ncage) + QStringLiteral(" PrV affiche=") + Montant(*s.prvAffiche) +
                 QStringLiteral(" enregistre=") + Montant(c.prv));
        return b;
    }
    // The rings sold: every ring of a whole cage; exactly one free ticked ring otherwise.
    std::vector<int32_t> vendues;
    dao::Recordset bagues =
        Lecture(db, QStringLiteral("SELECT BagueID, CodeAch FROM Bague WHERE CageID = ? ORDER BY BagueID"),
                {c.cageId});
    bool aDesBagues = false;
    for (; !bagues.Eof(); bagues.MoveNext()) {
        aDesBagues = true;
        const int32_t id = bagues.Value(0).toInt();
        // A type not sold ring by ring takes every ring of the cage; the ticks in s are ignored.
        if (!c.venteMultiple) {
            vendues.push_back(id);
            continue;
        }
        const bool cochee =
            std::find(s.baguesCochees.begin(), s.baguesCochees.end(), id) != s.baguesCochees.end();
        // A null CodeAch reads as 0, meaning the ring is free. Only a ticked ring is refused for
        // having a buyer; rings sold earlier from the same cage are passed over.
        if (cochee && bagues.Value(1).toInt() != 0) {
            b.refus = RefusVente::Vendue;
            b.raison = QStringLiteral("Animal déja vendu");
            b.message = QStringLiteral("ATTENTION cette cage vient d'être vendue");
            return b;
        }
        if (cochee) vendues.push_back(id);
    }
    bagues.Close();
    // Two ticks, or none, are refused here. A ticked number that is not a ring of this cage was
    // never added, so it counts as no tick. A cage without any ring passes and is sold with
    // vendues empty.
    if (c.venteMultiple && aDesBagues && vendues.size() != 1) {
        b.refus = RefusVente::Bagues;
        b.message = QStringLiteral("Cochez une et une seule cage à la fois");
        return b;
    }
    // The buyer's price is computed again from the entered breeder's price, the factor and the
    // rate of the cage's currency; no buyer's price is taken from s.
    b.pve = PrixAcheteur(s.prv, s.facteur, ModVOLYRA::TauxDevise(c.cdv));
    if (b.pve == dao::Currency()) {
        EcritLog(QStringLiteral("Prix à Zéros, vérifiez vos paramètres régionaux =") + Montant(b.pve) +
                 QStringLiteral(" = ") + Montant(b.pve));
        b.refus = RefusVente::PrixZero;
        b.raison = QStringLiteral("Prix à Zéros ") + QStringLiteral("\r\n") +
                   QStringLiteral("Vérifiez vos paramètres régionaux");
        return b;
    }
    dao::Recordset ins =
        Lecture(db, QStringLiteral("SELECT CDV, CUV, CuVDev FROM InsEnt WHERE CodeEle = ?"), {c.codeEle});
    if (ins.Eof()) {
        b.refus = RefusVente::Inscription;
        b.raison = QStringLiteral("InsEnt non trouvé erreur Interne");
        return b;
    }
    const QString cdvInscription = ins.Value(0).toString();
    const dao::Currency cuvAvant = MontantDe(ins.Value(1));
    const double cuvDevAvant = ins.Value(2).toDouble();
    ins.Close();
    // A positive number adds this sale to an invoice already begun, so several cages can share it;
    // 0 asks for a new one. Drawing it this late means the refusals above use up no number.
    b.nfacture = s.nfacture > 0 ? s.nfacture : ModVOLYRA::NouveauNumFacture(db);
    if (b.nfacture <= 0) {
        b.refus = RefusVente::FactureComplete;
        b.message = QStringLiteral("Le dernier N° de facture possible (32767) est atteint : aucune nouvelle "
                                   "facture ne peut être numérotée.");
        return b;
    }
    // The credit uses the currency of the breeder's registration (InsEnt), whereas the buyer's
    // price above used the cage's own. The last argument tells whether the registration names a
    // currency at all.
    const Credit credit =
        CreditVente(s.prv, ModVOLYRA::TauxDevise(cdvInscription), !cdvInscription.isEmpty());
    // Both running totals are written as the value read above plus this sale's credit, so the read
    // and this write must stay in the same transaction.
    db.Execute(QStringLiteral("UPDATE InsEnt SET CUV = ?, CuVDev = ? WHERE CodeEle = ?"),
               {QVariant::fromValue(cuvAvant + credit.cuv), cuvDevAvant + credit.cuvDev, c.codeEle},
               dao::dbFailOnError);
    // COALESCE is needed because null + 1 stays null in SQL, and the first sale would never be
    // counted. In a cage sold ring by ring, each sale adds 1 and replaces Prv and Pve with those
    // of the latest one.
    db.Execute(
        QStringLiteral(
            "UPDATE InsDet SET Vendu = -1, NbrVente = COALESCE(NbrVente, 0) + 1, Prv = ?, Pve = ? WHERE "
            "CageID = ?"),
        {QVariant::fromValue(s.prv), QVariant::fromValue(b.pve), c.cageId}, dao::dbFailOnError);
    for (const int32_t id : vendues)
        db.Execute(
            QStringLiteral("UPDATE Bague SET CodeAch = ?, NFacture = ? WHERE CageID = ? AND BagueID = ?"),
            {s.codeAch, b.nfacture, c.cageId, id}, dao::dbFailOnError);
    // A cancelled sale's line keeps its time as "VA": a sale again in that second takes another one,
    // or its own cancellation would meet that line's key.
    const QDateTime date = DateLibre(
        db,
        QStringLiteral(
            "SELECT COUNT(*) FROM Ventes WHERE NCage = ? AND TypeVente IN ('Ve', 'VA') AND Date = ?"),
        {s.ncage});
    // The ring of a sale ring by ring, 0 for a cage sold whole.
    const int32_t bagueLigne = c.venteMultiple && !vendues.empty() ? vendues.front() : 0;
    db.Execute(QStringLiteral("INSERT INTO Ventes (NCage, TypeVente, Date, Paiment, Pve, NFacture, CodeAch, "
                              "BagueID) VALUES (?, 'Ve', ?, ?, ?, ?, ?, ?)"),
               {s.ncage, date, s.paiement, QVariant::fromValue(b.pve), b.nfacture, s.codeAch, bagueLigne},
               dao::dbFailOnError);
    // Runs at the last point where the sale is written but can still fail to be committed.
    if (AvantValidationVente) AvantValidationVente();
    verrou.Libere(s.ncage, s.poste);
    t.Commit();
    // Noted only after Commit, so a sale that failed leaves no trace of a write by this station.
    // The kind and key are the ones given to AUnAutrePoste in the price check above, so the two
    // must stay alike.
    ModVOLYRA::NoteEcritIci(db, ModVOLYRA::PrixEleveurCage, c.cageId, QVariant::fromValue(s.prv));
    ModVOLYRA::NoteEcritIci(db, ModVOLYRA::VenteCage, ModVOLYRA::LigneVente(c.cageId, bagueLigne), date);
    EcritLog(QStringLiteral("CmdOk_Click Historique vente Prix=") + Montant(b.pve));
    EcritLog(QStringLiteral("CmdOk_Click Valide vente cage NFacture=") + QString::number(b.nfacture));
    EcritLog(QStringLiteral("CmdOk_Click Calcul cumul eleveur avant=") + cuvAvant.toString());
    EcritLog(QStringLiteral("CmdOk_Click Calcul cumul eleveur apres=") + (cuvAvant + credit.cuv).toString());
    EcritLog(QStringLiteral("CmdOk_Click Maj detail cage prix vente PrV=") + Montant(s.prv) +
             QStringLiteral(" Pve=") + Montant(b.pve));
    return b;
}

// Lists only accessories whose ASupprimer is 0, each stamped with the time it was read.
std::vector<Annexe> ListeAnnexes(dao::Database& db) {
    std::vector<Annexe> v;
    for (dao::Recordset rs = Lecture(db, QStringLiteral("SELECT CodeEmb, NomEmb, Prix FROM Emballage WHERE "
                                                        "ASupprimer = 0 ORDER BY CodeEmb"));
         !rs.Eof(); rs.MoveNext())
        v.push_back({static_cast<int16_t>(rs.Value(0).toInt()), rs.Value(1).toString(),
                     MontantDe(rs.Value(2)), ModVOLYRA::MomentIci()});
    return v;
}

// Searches by code alone, without the ASupprimer filter of ListeAnnexes.
std::optional<Annexe> LitAnnexe(dao::Database& db, int16_t code) {
    dao::Recordset rs =
        Lecture(db, QStringLiteral("SELECT CodeEmb, NomEmb, Prix FROM Emballage WHERE CodeEmb = ?"), {code});
    if (rs.Eof()) return std::nullopt;
    return Annexe{code, rs.Value(1).toString(), MontantDe(rs.Value(2)), ModVOLYRA::MomentIci()};
}

// Counts only 'Ve' lines, so an accessory whose line on this invoice has another TypeVente can be
// sold on it again.
bool AnnexeVendue(dao::Database& db, int16_t nfacture, int16_t code) {
    return db.Scalar(
                 QStringLiteral("SELECT COUNT(*) FROM VenteEmballage WHERE NFacture = ? AND CodeEmb = ? AND "
                                "TypeVente = 'Ve'"),
                 {nfacture, code})
               .toInt() > 0;
}

// Pads the code to two characters so names line up: code 5 gives "5  - " and then the name, code
// 12 gives "12 - ".
QString TexteAnnexe(const Annexe& a) {
    return QString::number(a.code).leftJustified(2, QLatin1Char(' '), true) + QStringLiteral(" - ") + a.nom;
}

// Returns an empty string on success and the refusal text otherwise. The price comes from the row
// read inside the transaction, not from the desk.
QString EnregistreAnnexe(dao::Database& db, const SaisieAnnexe& s, dao::Currency* total) {
    dao::Transaction t(db, true);
    const std::optional<Annexe> a = LitAnnexe(db, s.codeEmb);
    if (!a) return QStringLiteral("Annexe non trouvé : ");
    if (s.prixAffiche && a->prix != *s.prixAffiche)
        return QStringLiteral("Le prix unitaire de l'annexe %1 a été changé%4 depuis son affichage (prix "
                              "affiché %2, enregistré %3) : la ligne n'est pas enregistrée.")
            .arg(a->nom, TextePrix(*s.prixAffiche), TextePrix(a->prix),
                 ModVOLYRA::AUnAutrePoste(db, ModVOLYRA::PrixAnnexe, s.codeEmb, QVariant::fromValue(a->prix),
                                          s.prixAfficheLe));
    // An invoice holds one active line per accessory; several pieces go into its quantity, not
    // into further lines.
    if (AnnexeVendue(db, s.nfacture, s.codeEmb))
        return QStringLiteral("Cet Annexe est déja vendu pour cette vente");
    if (s.quantite > 32767) return QStringLiteral("Nombre d'annexes trop grand");
    const dao::Currency valeur = TotalAnnexe(s.quantite, a->prix);
    // Handed back before the zero test, so the caller gets the computed value even when that test
    // refuses it. The earlier refusals leave *total untouched.
    if (total) *total = valeur;
    if (s.quantite <= 0 || valeur <= dao::Currency()) return QStringLiteral("Prix à Zéros");
    if (s.nfacture <= 0) return QStringLiteral("Aucune facture en cours");
    // Unlike the check in AnnexeVendue, this one has no TypeVente filter: a line of any type for
    // the same invoice and accessory already occupies its second.
    const QDateTime date = DateLibre(
        db,
        QStringLiteral("SELECT COUNT(*) FROM VenteEmballage WHERE NFacture = ? AND CodeEmb = ? AND Date = ?"),
        {s.nfacture, s.codeEmb});
    db.Execute(QStringLiteral("INSERT INTO VenteEmballage (NFacture, CodeAch, CodeEmb, NbrEmb, TypeVente, "
                              "Paiment, Date, Valeur) VALUES (?, ?, ?, ?, 'Ve', ?, ?, ?)"),
               {s.nfacture, s.codeAch, s.codeEmb, s.quantite, s.paiement, date, QVariant::fromValue(valeur)},
               dao::dbFailOnError);
    t.Commit();
    EcritLog(QStringLiteral("CmdEmbOk_Click Valide vente annexe Prix=") +
             QString::number(valeur.raw() / 100));
    return {};
}

// Recomputes the buyer's 'R' purchases from all their active lines instead of adding to the old
// figure, so calling it twice gives the same result. Without an InsEnt row for this code it
// changes nothing.
void MAJAchatEleveur(dao::Database& db, int16_t codeAch) {
    dao::Transaction t(db, true);
    const QVariant cages = db.ScalarCurrency(
        QStringLiteral(
            "SELECT Sum(Pve) FROM Ventes WHERE CodeAch = ? AND TypeVente = 'Ve' AND Paiment = 'R'"),
        {codeAch});
    const QVariant annexes =
        db.ScalarCurrency(QStringLiteral("SELECT Sum(Valeur) FROM VenteEmballage WHERE "
                                         "CodeAch = ? AND TypeVente = 'Ve' AND Paiment = 'R'"),
                          {codeAch});
    // Sum gives null, not 0, when no line matches, so each part falls back to a zero amount. Cages
    // for 50 and no accessory give 50.
    const dao::Currency total = (cages.isNull() ? dao::Currency() : MontantDe(cages)) +
                                (annexes.isNull() ? dao::Currency() : MontantDe(annexes));
    dao::Recordset ins = Lecture(db, QStringLiteral("SELECT Achat FROM InsEnt WHERE CodeEle = ?"), {codeAch});
    if (ins.Eof()) return;
    const QString avant = ModFonction::CStr(QVariant::fromValue(MontantDe(ins.Value(0))));
    ins.Close();
    db.Execute(QStringLiteral("UPDATE InsEnt SET Achat = ? WHERE CodeEle = ?"),
               {QVariant::fromValue(total), codeAch}, dao::dbFailOnError);
    t.Commit();
    EcritLog(QStringLiteral("MAJAchatEleveur tInsEnt!Achat=") + avant + QStringLiteral(" Valeur=") +
             ModFonction::CStr(QVariant::fromValue(total)));
}

// Moves an invoice's active lines from one payment mode to another. Lines not in the old mode are
// left as they are, and equal modes return before any transaction is opened.
void ChangeModePaiement(dao::Database& db, int16_t nfacture, const QString& ancien, const QString& nouveau,
                        int16_t codeAch) {
    if (ancien == nouveau) return;
    dao::Transaction t(db, true);
    // A table name cannot be a bound parameter, so it is put into the text from these two fixed
    // names; the values stay bound.
    for (const char* table : {"Ventes", "VenteEmballage"}) {
        const QString sql =
            QStringLiteral("UPDATE %1 SET Paiment = ? WHERE TypeVente = 'Ve' AND Paiment = ? AND "
                           "NFacture = ?")
                .arg(QString::fromLatin1(table));
        db.Execute(sql, {nouveau, ancien, nfacture}, dao::dbFailOnError);
        EcritLog(QStringLiteral("ChangeModePaiment ") + sql + QStringLiteral(" (") + nouveau +
                 QStringLiteral(", ") + ancien + QStringLiteral(", ") + QString::number(nfacture) +
                 QLatin1Char(')'));
    }
    // The total counts only 'R' lines, so it changes when that mode is left as well as when it is
    // entered. This must follow both updates, since the sums read the rows just changed.
    if (ancien == QLatin1String("R") || nouveau == QLatin1String("R")) MAJAchatEleveur(db, codeAch);
    t.Commit();
    ModVOLYRA::NoteEcritIci(db, ModVOLYRA::PaiementFacture, nfacture, nouveau);
}

// Closes a buyer's invoice. For a new one it marks the buyer's Eleveur row and dates it today at
// midnight; Achat there is a flag, while InsEnt.Achat is the amount MAJAchatEleveur writes.
void ClotureFacture(dao::Database& db, int16_t codeAch, bool nouvelle, bool achatRetenue) {
    dao::Transaction t(db, true);
    if (nouvelle)
        db.Execute(QStringLiteral("UPDATE Eleveur SET Achat = -1, DerAchat = ? WHERE CodeEle = ?"),
                   {QDateTime(QDate::currentDate(), QTime(0, 0)), codeAch}, dao::dbFailOnError);
    if (achatRetenue) MAJAchatEleveur(db, codeAch);
    t.Commit();
}

// Builds the invoice with cage lines first, then accessories, each group in date order, and adds
// up the total as it goes. An invoice with no active line comes back with no lines.
Facture LitFacture(dao::Database& db, int16_t nfacture) {
    Facture f;
    // The INNER JOINs drop a cage line whose cage or animal row is gone, and its amount then
    // leaves the total too. The LEFT JOIN keeps a line whose type is unknown, with an empty type
    // name.
    for (dao::Recordset rs =
             Lecture(db,
                     QStringLiteral("SELECT Ventes.NCage, Animaux.Nom, Ventes.Pve, TypeCage.Nom, "
                                    "Ventes.Paiment FROM (Ventes INNER JOIN (InsDet INNER JOIN "
                                    "Animaux ON InsDet.CodeAni = Animaux.CodeAni) ON Ventes.NCage "
                                    "= InsDet.NCage) LEFT JOIN TypeCage ON InsDet.Type = "
                                    "TypeCage.Type WHERE Ventes.NFacture = ? AND Ventes.TypeVente "
                                    "= 'Ve' ORDER BY Ventes.Date"),
                     {nfacture});
         !rs.Eof(); rs.MoveNext()) {
        LigneFacture l{true,
                       rs.Value(0).toString(),
                       rs.Value(1).toString(),
                       MontantDe(rs.Value(2)),
                       rs.Value(3).toString(),
                       rs.Value(4).toString()};
        f.total += l.montant;
        f.paiement = l.paiement;
        f.lignes.push_back(l);
    }
    for (dao::Recordset rs =
             Lecture(db,
                     QStringLiteral("SELECT VenteEmballage.NbrEmb, Emballage.NomEmb, "
                                    "VenteEmballage.Valeur, VenteEmballage.Paiment FROM "
                                    "VenteEmballage INNER JOIN Emballage ON VenteEmballage.CodeEmb "
                                    "= Emballage.CodeEmb WHERE VenteEmballage.NFacture = ? AND "
                                    "VenteEmballage.TypeVente = 'Ve' ORDER BY VenteEmballage.Date"),
                     {nfacture});
         !rs.Eof(); rs.MoveNext()) {
        LigneFacture l{false,     rs.Value(0).toString(), rs.Value(1).toString(), MontantDe(rs.Value(2)),
                       QString(), rs.Value(3).toString()};
        f.total += l.montant;
        // Each line overwrites the mode, so the invoice shows that of the last line read, an
        // accessory's when there is one.
        f.paiement = l.paiement;
        f.lignes.push_back(l);
    }
    return f;
}

// One entry per invoice and buyer, however many cages were sold on it. It starts from Ventes
// without a TypeVente filter, so an invoice with accessories alone is not listed, while one with
// only cancelled cage lines is.
std::vector<ItemFacture> ListeFactures(dao::Database& db) {
    std::vector<ItemFacture> v;
    dao::LecteurCedant lecteur(db);
    dao::Recordset rs =
        Lecture(db, QStringLiteral("SELECT Ventes.NFacture, Eleveur.Nom FROM Ventes INNER JOIN "
                                   "Eleveur ON Ventes.CodeAch = Eleveur.CodeEle GROUP BY "
                                   "Ventes.NFacture, Ventes.CodeAch, Eleveur.Nom ORDER BY "
                                   "Ventes.NFacture"));
    v.reserve(static_cast<size_t>(rs.RecordCount()));
    for (; !rs.Eof(); rs.MoveNext())
        v.push_back({static_cast<int16_t>(rs.Value(0).toInt()), rs.Value(1).toString()});
    return v;
}

// Takes the invoice of the buyer's earliest cage line by date, whatever its TypeVente, which need
// not be the lowest number. A buyer with no line gives nullopt.
std::optional<int16_t> PremiereFactureAcheteur(dao::Database& db, int16_t codeAch) {
    const QVariant n = db.Scalar(
        QStringLiteral("SELECT NFacture FROM Ventes WHERE CodeAch = ? ORDER BY Date LIMIT 1"), {codeAch});
    if (n.isNull()) return std::nullopt;
    return static_cast<int16_t>(n.toInt());
}

// Reads the buyer from the invoice's earliest cage line. Accessory lines are not consulted, so an
// invoice holding only those gives nullopt.
std::optional<int16_t> AcheteurFacture(dao::Database& db, int16_t nfacture) {
    const QVariant n = db.Scalar(
        QStringLiteral("SELECT CodeAch FROM Ventes WHERE NFacture = ? ORDER BY Date LIMIT 1"), {nfacture});
    if (n.isNull()) return std::nullopt;
    return static_cast<int16_t>(n.toInt());
}

} // namespace VolyraSales
