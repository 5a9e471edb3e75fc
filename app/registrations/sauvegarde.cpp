#include "app/registrations/sauvegarde.h"

#include "app/registrations/inscription.h"
#include "core/app/ecarts.h"
#include "core/app/ecritsici.h"
#include "core/app/monnaie.h"
#include "core/app/recherches.h"
#include "core/app/tables.h"
#include "core/common/gestionerr.h"
#include "platform/dao/writeback.h"

#include <QLocale>
#include <map>
#include <set>

namespace VolyraRegistrations {

namespace {

using ModGestionErr::EcritLog;

const QString crlf = QStringLiteral("\r\n");

dao::Recordset Lecture(dao::Database& db, const QString& sql, const QVariantList& p = {}) {
    return db.OpenRecordset(sql, dao::dbOpenSnapshot, p);
}

struct Categorie {
    QString nom;
    int nbr1 = 0, nbrByCol = 0;
};
std::optional<Categorie> LitCategorie(dao::Database& show, const QString& codeAni) {
    dao::Recordset rs =
        Lecture(show, QStringLiteral("SELECT NomCat, Nbr1, NbrByCol FROM Categorie WHERE CodeCat = ?"),
                {codeAni.left(1)});
    if (rs.Eof()) return std::nullopt;
    return Categorie{rs.Value(0).toString(), rs.Value(1).toInt(), rs.Value(2).toInt()};
}

std::optional<Refus> VerifieGPE(dao::Database& show, dao::Database& travail, int32_t codeEle) {
    for (dao::Recordset rs =
             Lecture(travail,
                     QStringLiteral("SELECT CodeAni, COUNT(CodeAni), NomAni1 FROM Detail WHERE CodeEle "
                                    "= ? AND PrtGPE <> 0 GROUP BY CodeEle, CodeAni, PrtGPE, NomAni1 "
                                    "ORDER BY CodeAni, NomAni1"),
                     {codeEle});
         !rs.Eof(); rs.MoveNext()) {
        const QString race = rs.Value(0).toString() + QLatin1Char(' ') + rs.Value(2).toString();
        const int compte = rs.Value(1).toInt();
        const std::optional<Categorie> cat = LitCategorie(show, rs.Value(0).toString());
        if (!cat) return Refus{QStringLiteral("Catégorie non trouvé pour race ") + race};
        if (compte != cat->nbr1)
            return Refus{
                QStringLiteral("Nombre de cages participant au GPE, ne correspond pas au nombre attendu pour "
                               "cette catégorie") +
                    crlf + crlf + QStringLiteral("Catégorie ") + cat->nom + crlf + QStringLiteral("Race ") +
                    race + crlf + QStringLiteral("Nombre de cages inscrites ") + QString::number(compte) +
                    crlf + QStringLiteral("Nombre attendu ") + QString::number(cat->nbr1) + crlf + crlf +
                    QStringLiteral("Voir l'onglet Divers dans la Maintenance des Tables, pour ne pas rendre "
                                   "ce contrôle obligatoire"),
                95};
    }
    return std::nullopt;
}

std::optional<Refus> VerifieCollections(dao::Database& show, dao::Database& travail, int32_t codeEle) {
    struct Groupe {
        QString race;
        int collec = 0;
        int compte = 0;
    };
    Groupe g; // the current group, compte 0 before the first row
    const auto attendu = [&](const Groupe& gr) {
        const std::optional<Categorie> cat = LitCategorie(show, gr.race);
        return std::pair{cat ? cat->nbrByCol : 0, cat ? cat->nom : QString()};
    };
    for (dao::Recordset rs =
             Lecture(travail,
                     QStringLiteral("SELECT CodeAni, NCollec FROM Detail WHERE CodeEle = ? AND "
                                    "NCollec > 0 ORDER BY CodeAni, NCollec"),
                     {codeEle});
         !rs.Eof(); rs.MoveNext()) {
        const QString race = rs.Value(0).toString();
        const int collec = rs.Value(1).toInt();
        if (g.compte > 0 && (g.race != race || g.collec != collec)) {
            const int n = attendu(g).first;
            if (g.compte != n)
                return Refus{QStringLiteral("Pour la race ") + g.race + QStringLiteral(" N° collection ") +
                                 QString::number(g.collec) + QStringLiteral(" le nombre de cage n'est pas ") +
                                 QString::number(n),
                             98};
            g.compte = 0;
        }
        if (g.compte == 0) {
            g.race = race;
            g.collec = collec;
        }
        ++g.compte;
    }
    if (g.compte > 0) {
        const auto [n, nom] = attendu(g);
        // Without a category row there is no name to show: its digit stands in.
        const QString categorie = nom.isEmpty() ? QStringLiteral("Catégorie ") + g.race.left(1) : nom;
        if (g.compte != n)
            return Refus{
                QStringLiteral("Pour la race ") + g.race + QLatin1Char(' ') + categorie + crlf +
                    QStringLiteral("N° collection ") + QString::number(g.collec) + crlf +
                    QStringLiteral("le nombre de cage n'est pas de ") + QString::number(n) + crlf +
                    QStringLiteral("Voir dans l'onglet Race de la maintenance des tables le Nombre mini "
                                   "par collection"),
                98};
    }
    return std::nullopt;
}

std::optional<Refus> VerifieLimites(dao::Database& show, dao::Database& travail, int32_t codeEle) {
    for (dao::Recordset rs =
             Lecture(travail,
                     QStringLiteral("SELECT Type, NCollec, CodeAni, COUNT(CodeEle) FROM Detail WHERE "
                                    "CodeEle = ? AND NCollec > 0 GROUP BY CodeEle, Type, NCollec, "
                                    "CodeAni ORDER BY NCollec, CodeAni, Type"),
                     {codeEle});
         !rs.Eof(); rs.MoveNext()) {
        const QString type = rs.Value(0).toString();
        const QString collec = QString::number(rs.Value(1).toInt());
        const QString chiffre = rs.Value(2).toString().left(1);
        const int nombre = rs.Value(3).toInt();
        const std::optional<Categorie> cat = LitCategorie(show, chiffre);
        const QString nomCat = cat ? cat->nom.trimmed() : QStringLiteral("Non trouvé");
        const QVariant nomType =
            show.Scalar(QStringLiteral("SELECT Nom FROM TypeCage WHERE Type = ?"), {type});
        const QString nomTy = nomType.isNull() ? QStringLiteral("Non trouvé") : nomType.toString().trimmed();
        dao::Recordset lim = Lecture(
            show, QStringLiteral("SELECT Mini, Maxi FROM Cat_TypeCage WHERE Cat = ? AND TypeCage = ?"),
            {chiffre, type});
        if (lim.Eof())
            return Refus{QStringLiteral("Categorie ") + chiffre + QStringLiteral(" (") + nomCat +
                             QStringLiteral(")/Type de cage ") + type + QStringLiteral(" (") + nomTy +
                             QStringLiteral(") non trouvé pour la collection ") + collec + crlf +
                             QStringLiteral("Voir onglet Catégorie/Type dans la Maintenance des tables"),
                         98};
        const int mini = lim.Value(0).toInt(), maxi = lim.Value(1).toInt();
        if (nombre < mini || nombre > maxi)
            return Refus{QStringLiteral("Le type de cage ") + nomTy + QStringLiteral(" contient ") +
                             QString::number(nombre) +
                             QStringLiteral(" cages, alors que la limite minimum est de ") +
                             QString::number(mini) + QStringLiteral(" et la limite maxi de ") +
                             QString::number(maxi) + QStringLiteral(" pour la collection ") + collec,
                         98};
    }
    return std::nullopt;
}

// The amount due of the breeder's cages as stored: each classed by its race's category (the first
// digit) and the breeder's membership.
dao::Currency FraisStockes(dao::Database& show, const Tarif& tarif, int32_t codeEle, bool membre) {
    std::vector<LigneTarif> lignes;
    for (dao::Recordset rs = Lecture(
             show, QStringLiteral("SELECT Type, Gratuit, CodeAni FROM InsDet WHERE CodeEle = ? ORDER BY Seq"),
             {codeEle});
         !rs.Eof(); rs.MoveNext())
        lignes.push_back({rs.Value(0).toString(), rs.Value(1).toBool(),
                          CategorieReduite(show, rs.Value(2).toString().left(1))});
    return FraisLignes(tarif, lignes, membre).prixDu;
}

QString TexteMontant(const dao::Currency& c) {
    return c.toString().replace(QLatin1Char('.'), QLatin1Char(','));
}

// The captions of the fields a registration writes back, as the window shows them.
const std::map<QString, QString>& Libelles() {
    static const std::map<QString, QString> libelles{
        {"CDV", "Code Devise"},       {"Gratuit", "Gratuit"},    {"Jeune", "Jeune"},
        {"CodeAni", "Race"},          {"PrV", "Prix Vente"},     {"PrtGPE", "GPE"},
        {"Type", "Type Cage"},        {"Taille", "Taille Cage"}, {"Champion", "Champion"},
        {"NCollec", "N° Collection"}, {"NBague", "N° Bague"},    {"Poids", "Poids"},
        {"PrP", "Prix Perçu"},        {"Don", "Don/Inscr."},     {"Valeur", "Valeur"},
        {"NbC", "Nbr Caisse"},        {"Txt", "Texte Libre"},    {"Grp", "Groupage"},
        {"ModeExp", "Mode Envoi"},    {"ModeRet", "Mode Retour"}};
    return libelles;
}

// What the registration writes of a stored value its user left alone: the work lines read a Null
// as 0, No or an empty text, of the type the save writes.
QVariant Forme(const QVariant& stocke, const QVariant& saisi) {
    if (!stocke.isNull() || !saisi.isValid() || saisi.isNull()) return stocke;
    // A value of the type, not a Null of it (which QVariant(type) would be).
    const QMetaType type = saisi.metaType();
    void* defaut = type.create();
    const QVariant v(type, defaut);
    type.destroy(defaut);
    return v;
}

// Writes back into the row loaded earlier what the user changed since the load; a field another
// station changed meanwhile keeps its value and is reported under `ou` (the lines returned).
// Without the values of the load (a work database loaded by an earlier version, a header this save
// created) the row as stored now stands for them, so every field that differs is written, as then.
QStringList Reecrit(dao::Database& show, const QString& table, const dao::RowKey& cle,
                    const QStringList& champs, const QVariantList& saisis, const QVariantMap* charges,
                    const QString& ou) {
    const std::optional<dao::StoredRow> lus = charges ? *charges : dao::ReadRow(show, table, cle, champs);
    ModVOLYRA::Reecriture e;
    if (lus) {
        std::vector<dao::FieldChange> changes;
        for (int i = 0; i < champs.size(); ++i)
            changes.push_back(
                dao::ChangeOf(*lus, champs[i], Forme(lus->value(champs[i]), saisis[i]), saisis[i]));
        e = ModVOLYRA::EcritChangements(show, table, cle, changes, ou, Libelles());
    }
    // The rows written back were found in this transaction: one gone is a fault, the save undone.
    if (!lus || e.supprimee) throw ModGestionErr::Erreur(3021, ModVOLYRA::AvisSupprime(ou), table);
    return e.ecarts;
}

// Whether the cage's breeder's price as stored now is what this program itself wrote there after
// the moment `moment` (a sale at its own desk, which also marks the cage and its rings sold): then
// the change found since the load is no other station's.
bool PrixEcritIci(dao::Database& show, const QVariant& cageId, quint64 moment) {
    const QVariant prv = show.Scalar(QStringLiteral("SELECT PrV FROM InsDet WHERE CageID = ?"), {cageId});
    return ModVOLYRA::AUnAutrePoste(show, ModVOLYRA::PrixEleveurCage, cageId, prv, moment).isEmpty();
}

// Whether the standing sale of the cage (of its ring `bague` when given: that ring's line or the
// cage's sale whole) is a line this program's own desk wrote after the moment `moment`: a cage
// sold at another station is that station's sale, whoever set its price.
bool VenduIci(dao::Database& show, const QVariant& cageId, std::optional<qlonglong> bague, quint64 moment) {
    QVariantList p{cageId};
    QString s = QStringLiteral(
        "SELECT Ventes.Date, Ventes.BagueID FROM Ventes INNER JOIN InsDet ON Ventes.NCage = InsDet.NCage "
        "WHERE InsDet.CageID = ? AND Ventes.TypeVente = 'Ve'");
    if (bague) {
        s += QStringLiteral(" AND (Ventes.BagueID = ? OR Ventes.BagueID = 0 OR Ventes.BagueID IS NULL)");
        p << *bague;
    }
    dao::Recordset rs = Lecture(show, s + QStringLiteral(" ORDER BY Ventes.Date DESC"), p);
    return !rs.Eof() &&
           ModVOLYRA::AUnAutrePoste(show, ModVOLYRA::VenteCage, ModVOLYRA::LigneVente(cageId, rs.Value(1)),
                                    rs.Value(0), moment)
               .isEmpty();
}

// A cage row written back as Reecrit does, its price on its own: the price is the field the desk
// writes too, so a change of it since the load may be this program's own.
void ReecritCage(dao::Database& show, const QVariant& cageId, const QVariantList& saisis,
                 const QVariantMap* charges, const QString& ou, quint64 moment, BilanSauvegarde& b) {
    QStringList champs = ChampsCage();
    QVariantList valeurs = saisis;
    const qsizetype i = champs.indexOf(QStringLiteral("PrV"));
    const QVariant prv = valeurs.takeAt(i);
    champs.removeAt(i);
    const dao::RowKey cle{{QStringLiteral("CageID"), cageId}};
    b.ecarts << Reecrit(show, QStringLiteral("InsDet"), cle, champs, valeurs, charges, ou);
    const QStringList prix =
        Reecrit(show, QStringLiteral("InsDet"), cle, {QStringLiteral("PrV")}, {prv}, charges, ou);
    if (!prix.isEmpty() && PrixEcritIci(show, cageId, moment)) b.ecartsIci += static_cast<int>(prix.size());
    b.ecarts << prix;
}

QString Ligne(int seq, const QVariant& ncage) {
    QString t = QStringLiteral("Ligne ") + QString::number(seq);
    if (ncage.toLongLong() > 0) t += QStringLiteral(" (cage ") + ncage.toString() + QLatin1Char(')');
    return t;
}

} // namespace

// ---- Checks ----------------------------------------------------------------------------------

std::optional<Refus> VerifieInscription(dao::Database& show, dao::Database& travail,
                                        const ControleInscription& c) {
    if (c.devise && show.Scalar(QStringLiteral("SELECT COUNT(*) FROM Tables WHERE Pos = 'DV' AND Arg = ?"),
                                {c.devise->left(2)})
                            .toInt() == 0)
        return Refus{QStringLiteral("Devise Non Trouvée") + *c.devise};
    if (!c.groupe.isEmpty() && !EleveurParNom(show, c.groupe))
        return Refus{QStringLiteral("Eleveur Groupage non Trouvé")};
    if (c.ctrlGPE)
        if (std::optional<Refus> r = VerifieGPE(show, travail, c.codeEle)) return r;
    if (c.ctrlCollec) {
        if (std::optional<Refus> r = VerifieCollections(show, travail, c.codeEle)) return r;
        if (std::optional<Refus> r = VerifieLimites(show, travail, c.codeEle)) return r;
    }
    return std::nullopt;
}

// ---- Writing ---------------------------------------------------------------------------------

BilanSauvegarde SauveInscription(dao::Database& show, dao::Database& travail, const SaisieInscription& s) {
    EcritLog(QStringLiteral("Debut sauvegarde inscription"));
    BilanSauvegarde b;
    std::map<int32_t, LigneTravail> parId;
    for (LigneTravail& l : LitLignes(travail, s.codeEle)) parId.emplace(l.detailId, std::move(l));
    std::vector<const LigneTravail*> lignes;
    for (const int32_t id : s.lignes) {
        const auto it = parId.find(id);
        if (it == parId.end())
            throw ModGestionErr::Erreur(
                3021, QStringLiteral("Erreur, detail introuvable dans Detail fichier de travail"),
                QStringLiteral("Detail"));
        lignes.push_back(&it->second);
    }
    const QVariant code = s.codeEle;
    const QVariant devise = s.devise.isEmpty() ? QVariant() : QVariant(s.devise);
    const std::optional<qlonglong> marque = CageIDChargement(travail);
    const std::optional<ValeursChargees> charges = LitValeursChargees(travail);
    const quint64 moment = charges ? charges->momentIci : 0;
    // What the load read of a row, none without it.
    const auto chargee = [&](const auto ValeursChargees::*table, const auto& cle) -> const QVariantMap* {
        if (!charges) return nullptr;
        const auto it = ((*charges).*table).find(cle);
        return it == ((*charges).*table).end() ? nullptr : &it->second;
    };

    dao::Transaction tr(show, true);
    // Numbered or not as the show is now, whatever it was at the load. A new number goes above the
    // counter and above every number held, the cages this save removes included, should the
    // counter have been lowered elsewhere: read before anything is removed.
    const Numerotation numerotation = LitNumerotation(show);
    const bool numerote = numerotation.faite;
    std::optional<int32_t> compteur;
    if (numerote)
        compteur =
            std::max(numerotation.derniere,
                     show.Scalar(QStringLiteral("SELECT COALESCE(MAX(NCage), 0) FROM InsDet")).toInt());
    const int32_t compteurLu = numerotation.derniere;
    // The cages stored now: a line whose work CageID is one of them is that cage, any other is new.
    std::set<qlonglong> stockees;
    for (dao::Recordset rs =
             Lecture(show, QStringLiteral("SELECT CageID FROM InsDet WHERE CodeEle = ?"), {code});
         !rs.Eof(); rs.MoveNext())
        stockees.insert(rs.Value(0).toLongLong());
    std::set<qlonglong> gardees;
    for (const LigneTravail* l : lignes) {
        if (!l->cageID.isValid() || l->cageID.isNull()) continue;
        const qlonglong id = l->cageID.toLongLong();
        if (stockees.count(id))
            gardees.insert(id);
        else if (id < PremierCageIDTemporaire)
            ++b.supprimeesAilleurs; // loaded, gone meanwhile: the line is stored again
    }
    // Removed lines, by their own CageID: their rings go with them through the relation. A cage
    // above the mark was stored at another station after the load: it stays, after the lines.
    std::vector<qlonglong> ailleurs;
    for (const qlonglong id : stockees) {
        if (gardees.count(id)) continue;
        if (!marque || id > *marque) {
            ailleurs.push_back(id);
            continue;
        }
        // Sold at the desk since the load: the user removed it without being told it was sold.
        if (const QVariantMap* lu = chargee(&ValeursChargees::cages, id);
            lu && !lu->value(QStringLiteral("Vendu")).toBool() &&
            show.Scalar(QStringLiteral("SELECT Vendu FROM InsDet WHERE CageID = ?"), {id}).toBool()) {
            ailleurs.push_back(id);
            ++(VenduIci(show, id, std::nullopt, moment) ? b.venduesIci : b.venduesAilleurs);
            continue;
        }
        show.Execute(QStringLiteral("DELETE FROM InsDet WHERE CageID = ?"), {id}, dao::dbFailOnError);
        ++b.supprimees;
    }
    b.ajouteesAilleurs = static_cast<int>(ailleurs.size()) - b.venduesAilleurs - b.venduesIci;
    // Kept rows step aside from the line numbers, which are then given again in grid order.
    show.Execute(QStringLiteral("UPDATE InsDet SET Seq = -Seq WHERE CodeEle = ? AND Seq > 0"), {code},
                 dao::dbFailOnError);

    const float marge =
        numerote ? ModVOLYRA::LitTables(QStringLiteral("FR"), QStringLiteral("MARGE"), 1, 1).toFloat() : 1.0f;
    const float taux = numerote ? ModVOLYRA::TauxDevise(s.devise) : 1.0f;

    int seq = 0;
    for (const LigneTravail* l : lignes) {
        ++seq;
        const bool nouvelle = !gardees.count(l->cageID.toLongLong());
        QVariant cageId = l->cageID;
        // In the order of ChampsCage().
        const QVariantList saisis{
            devise,    l->gratuit, l->jeune,  l->codeAni,          QVariant::fromValue(l->prv),
            l->prtGPE, l->type,    l->taille, l->champion.toInt(), l->ncollec.toInt()};
        const QVariantList commun = QVariantList{seq} + saisis;
        if (!nouvelle) {
            // The registration owns Seq, CDV, Gratuit, Jeune, CodeAni, PrV, PrtGPE, Type, Taille,
            // Champion and NCollec, and writes of them only what its user changed since the load: the
            // desk sets PrV at a sale and the award entry clears it at an exclusion meanwhile. Numbers,
            // draw, awards, sale, prices, points and judge belong to the numbering, the judging and the
            // sale desk: the registration leaves them alone.
            show.Execute(QStringLiteral("UPDATE InsDet SET Seq = ? WHERE CageID = ?"), {seq, cageId},
                         dao::dbFailOnError);
            ReecritCage(show, cageId, saisis, chargee(&ValeursChargees::cages, cageId.toLongLong()),
                        Ligne(seq, l->ncage), moment, b);
        } else {
            int32_t ncage = 0;
            dao::Currency pve;
            if (compteur) {
                ncage = ++*compteur;
                b.numeros.push_back(ncage);
                pve = l->pve;
                if (pve == dao::Currency() && l->prv > dao::Currency()) {
                    pve = ModVOLYRA::ArrondiMontant(l->prv, marge, taux);
                    EcritLog(QStringLiteral("Calcul Prix vente cage ") + QString::number(ncage) +
                             QStringLiteral(" prix calculé = ") + TexteMontant(pve));
                }
            }
            show.Execute(
                QStringLiteral(
                    "INSERT INTO InsDet (Seq, CDV, Gratuit, Jeune, CodeAni, Prv, PrtGpe, Type, "
                    "Taille, Champion, NCollec, CodeEle, NbrVente, NCage, Ale, NRec, Vendu, Pve, "
                    "NbrPoint, CodeJuge, NumeroPH) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, "
                    "0, 0, 0, ?, 0, 0, 0)"),
                commun + QVariantList{code, static_cast<qlonglong>(ncage), QVariant::fromValue(pve)},
                dao::dbFailOnError);
            cageId = show.Scalar(QStringLiteral("SELECT CageID FROM InsDet WHERE CodeEle = ? AND Seq = ?"),
                                 {code, seq});
        }
        // The line's rings, under the CageID of its row (the real one for a new line). A ring added
        // to a cage sold whole takes its buyer and invoice, as its other rings did at the sale.
        const std::optional<ModVOLYRA::AchatCage> achat =
            nouvelle ? std::nullopt : ModVOLYRA::AchatCageEntiere(show, cageId.toLongLong());
        for (dao::Recordset r =
                 Lecture(travail,
                         QStringLiteral("SELECT BagueID, NBague, Poids, \"Delete\", CodeAch FROM Bague WHERE "
                                        "CageID = ? ORDER BY BagueID"),
                         {l->cageID});
             !r.Eof(); r.MoveNext()) {
            const QVariantList cle{cageId, r.Value(0)};
            const bool stockee =
                !nouvelle &&
                show.Scalar(QStringLiteral("SELECT COUNT(*) FROM Bague WHERE CageID = ? AND BagueID = ?"),
                            cle)
                        .toInt() > 0;
            if (r.Value(3).toBool()) {
                // A ring sold since the load stays with its buyer.
                if (stockee && r.Value(4).toInt() == 0 &&
                    show.Scalar(
                            QStringLiteral("SELECT COUNT(*) FROM Bague WHERE CageID = ? AND BagueID = ? AND "
                                           "(CodeAch <> 0 OR NFacture <> 0)"),
                            cle)
                            .toInt() > 0)
                    ++(VenduIci(show, cageId, r.Value(0).toLongLong(), moment) ? b.venduesIci
                                                                               : b.venduesAilleurs);
                else if (stockee)
                    show.Execute(QStringLiteral("DELETE FROM Bague WHERE CageID = ? AND BagueID = ?"), cle,
                                 dao::dbFailOnError);
            } else if (stockee) {
                // The ring's number and weight, also typed in the ring entry; its buyer and invoice
                // belong to the sale desk.
                b.ecarts << Reecrit(
                    show, QStringLiteral("Bague"),
                    {{QStringLiteral("CageID"), cageId}, {QStringLiteral("BagueID"), r.Value(0)}},
                    ChampsBague(), {r.Value(1), r.Value(2)},
                    chargee(&ValeursChargees::bagues,
                            std::pair{cageId.toLongLong(), r.Value(0).toLongLong()}),
                    Ligne(seq, l->ncage) + QStringLiteral(", bague ") + r.Value(1).toString());
            } else {
                show.Execute(
                    QStringLiteral("INSERT INTO Bague (CageID, NBague, Poids, CodeAch, NFacture) "
                                   "VALUES (?, ?, ?, ?, ?)"),
                    {cageId, r.Value(1), r.Value(2), achat ? achat->codeAch : 0, achat ? achat->nFacture : 0},
                    dao::dbFailOnError);
            }
        }
    }

    // The cages another station stored meanwhile follow the lines.
    for (const qlonglong id : ailleurs)
        show.Execute(QStringLiteral("UPDATE InsDet SET Seq = ? WHERE CageID = ?"), {++seq, id},
                     dao::dbFailOnError);

    if (compteur && *compteur > compteurLu) {
        show.Execute(QStringLiteral("UPDATE Tables SET Nbr = ? WHERE Pos = 'N°' AND Arg = 'CAGE'"),
                     {*compteur}, dao::dbFailOnError);
        EcritLog(QStringLiteral("CmdValide_Click Mise à jour table Nbr=%1").arg(*compteur));
    }

    QVariant grp = 0;
    if (!s.groupe.isEmpty()) {
        const std::optional<Eleveur> chef = EleveurParNom(show, s.groupe);
        if (!chef)
            throw ModGestionErr::Erreur(3021, QStringLiteral("Eleveur Groupage non Trouvé"),
                                        QStringLiteral("Eleveur"));
        grp = chef->code;
    }
    const std::optional<Eleveur> e = EleveurParCode(show, s.codeEle);
    if (!e)
        throw ModGestionErr::Erreur(3021, QStringLiteral("Aucun enregistrement en cours."),
                                    QStringLiteral("Eleveur"));
    b.prd = FraisStockes(show, s.tarif, s.codeEle, e->membre);
    b.nouvelle =
        show.Scalar(QStringLiteral("SELECT COUNT(*) FROM InsEnt WHERE CodeEle = ?"), {code}).toInt() == 0;
    if (b.nouvelle)
        show.Execute(
            QStringLiteral(
                "INSERT INTO InsEnt (CodeEle, CUV, CuVDev, Retour, Recompense, Prp, PrD, Don, Nbc, "
                "NbrPoint, ModeExp, ModeRet, Valeur) VALUES (?, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)"),
            {code}, dao::dbFailOnError);
    // The registration owns PrP, Don, Valeur, CDV, NbC, Txt, Grp, ModeExp and ModeRet and writes of
    // them what its user changed since the load (the breeder record sets Grp too); PrD is computed
    // here from the cages stored. CuV, CuVDev, Recompense, Retour, Achat, NbrPoint and Memo belong to
    // the sale desk, the awards, the returns and the memo.
    show.Execute(QStringLiteral("UPDATE InsEnt SET PrD = ? WHERE CodeEle = ?"),
                 {QVariant::fromValue(b.prd), code}, dao::dbFailOnError);
    const QVariantList entete{QVariant::fromValue(s.prp),
                              QVariant::fromValue(s.don),
                              QVariant::fromValue(s.valeur),
                              devise,
                              s.nbc,
                              s.txt.isEmpty() ? QVariant() : QVariant(s.txt),
                              grp,
                              s.modeExp,
                              s.modeRet};
    // A registration created here while another station created it too: what the other one typed
    // stands against the empty row of a creation.
    static const QVariantMap vide{{"PrP", 0},          {"Don", 0},     {"Valeur", 0},
                                  {"CDV", QVariant()}, {"NbC", 0},     {"Txt", QVariant()},
                                  {"Grp", 0},          {"ModeExp", 0}, {"ModeRet", 0}};
    const QVariantMap* enteteChargee =
        !charges || b.nouvelle ? nullptr : (charges->entete ? &*charges->entete : &vide);
    b.ecarts << Reecrit(show, QStringLiteral("InsEnt"), {{QStringLiteral("CodeEle"), code}}, ChampsEntete(),
                        entete, enteteChargee, QStringLiteral("Inscription"));

    b.nom = e->nom;
    if (!e->prt)
        show.Execute(QStringLiteral("UPDATE Eleveur SET Prt = -1, DerPrt = ? WHERE CodeEle = ?"),
                     {QDateTime(QDate::currentDate(), QTime()), code}, dao::dbFailOnError);
    tr.Commit();
    EcritLog(QStringLiteral("Fin sauvegarde inscription ") + b.nom);
    return b;
}

void GardeEntete(dao::Database& show, dao::Database& travail, const SaisieInscription& s) {
    QVariant grp;
    if (s.groupe.isEmpty())
        grp = 0;
    else if (const std::optional<Eleveur> chef = EleveurParNom(show, s.groupe))
        grp = chef->code;
    travail.Execute(
        QStringLiteral("UPDATE Entete SET Prp = ?, Don = ?, Valeur = ?, CdV = ?, Nbc = ?, Txt = ?, Grp = "
                       "COALESCE(?, Grp), ModeExp = ?, ModeRet = ? WHERE CodeEle = ?"),
        {QVariant::fromValue(s.prp), QVariant::fromValue(s.don), QVariant::fromValue(s.valeur), s.devise,
         s.nbc, s.txt, grp, s.modeExp, s.modeRet, s.codeEle},
        dao::dbFailOnError);
}

QString AvisAutrePoste(const BilanSauvegarde& b) {
    const bool ailleurs = b.ajouteesAilleurs > 0 || b.supprimeesAilleurs > 0 || b.venduesAilleurs > 0 ||
                          b.ecarts.size() > b.ecartsIci;
    if (!ailleurs && b.venduesIci == 0 && b.ecarts.empty()) return QString();
    QString t =
        ailleurs
            ? QStringLiteral("Cette inscription a été modifiée sur un autre poste depuis son chargement.")
            : QStringLiteral("Cette inscription a été modifiée depuis son chargement.");
    if (b.ajouteesAilleurs > 0)
        t += crlf + QStringLiteral("Cages ajoutées sur l'autre poste, gardées : ") +
             QString::number(b.ajouteesAilleurs);
    if (b.supprimeesAilleurs > 0)
        t += crlf + QStringLiteral("Cages supprimées sur l'autre poste, enregistrées à nouveau : ") +
             QString::number(b.supprimeesAilleurs);
    if (b.venduesAilleurs > 0)
        t += crlf + QStringLiteral("Cages ou bagues vendues sur l'autre poste, gardées : ") +
             QString::number(b.venduesAilleurs);
    if (b.venduesIci > 0)
        t += crlf + QStringLiteral("Cages ou bagues vendues sur ce poste, gardées : ") +
             QString::number(b.venduesIci);
    for (const QString& e : b.ecarts) t += crlf + e;
    return t + crlf + QStringLiteral("Vérifiez l'inscription.");
}

// ---- Deletion --------------------------------------------------------------------------------

void SupprimeInscription(dao::Database& show, int32_t codeEle, const QDate& derPrt) {
    dao::Transaction tr(show, true);
    show.Execute(QStringLiteral("DELETE FROM InsDet WHERE CodeEle = ?"), {codeEle}, dao::dbFailOnError);
    show.Execute(QStringLiteral("DELETE FROM InsEnt WHERE CodeEle = ?"), {codeEle}, dao::dbFailOnError);
    show.Execute(QStringLiteral("UPDATE Eleveur SET Prt = 0, DerPrt = ? WHERE CodeEle = ?"),
                 {QDateTime(derPrt, QTime()), codeEle}, dao::dbFailOnError);
    tr.Commit();
}

std::optional<QDate> DateSaisie(const QString& texte) {
    const QString t = texte.trimmed();
    for (const QDate& d :
         {QDate::fromString(t, QStringLiteral("dd/MM/yyyy")), QLocale().toDate(t, QLocale::ShortFormat),
          QDate::fromString(t, QStringLiteral("d/M/yyyy"))})
        if (d.isValid()) return d;
    return std::nullopt;
}

} // namespace VolyraRegistrations
