/*
 * Works out the access password in force, checks entries against it, then reads and mends a show
 * database through DAO. Session holds the database and three indexed table recordsets, so Ouvre
 * comes before its other calls, and ChercheCage must return Trouvee before the sold flag is read
 * or written. ListeErreurs finds the exhibitors whose credit disagrees with their sale lines;
 * LitDetail gathers one exhibitor's two totals, and EcritCredit stores a changed amount only when
 * it equals one of them.
 */
#include "tools/soldmend/soldmend.h"

#include "core/common/baseregistre.h"
#include "core/common/fonction.h"
#include "platform/crypto/crypto.h"

#include <map>

namespace ModSoldMend {

namespace {
// The shipped default password, in its stored form only.
const QString DefautLivre = QStringLiteral(
    "pbkdf2-sha256$100000$H4+UZ/aIguaCV3pb3m5s7Q==$/da3H7YabfA2RCVs08Kmw+U9pWToMfccsCfNFdO2S+k=");

// Empty stays empty, since an empty stored form means no lock. A value already hashed passes
// through: hashing it again would make the digest text itself the password.
QString Protege(const QString& motPasse) {
    if (motPasse.isEmpty() || crypto::IsPasswordHash(motPasse)) return motPasse;
    return crypto::HashPassword(motPasse);
}

QString Texte(const QVariant& v) {
    return v.isNull() ? QString() : v.toString();
}

// Null counts as zero, so it can be summed and compared; a Currency is taken as it is, without a
// detour through double.
dao::Currency Montant(const QVariant& v) {
    if (v.isNull()) return {};
    if (v.typeId() == qMetaTypeId<dao::Currency>()) return v.value<dao::Currency>();
    return dao::Currency::fromDouble(v.toDouble());
}
} // namespace

QString MotPasseDefaut() {
    const QString reglage =
        BaseDeRegistre::LitRegistre(HKEY_CURRENT_USER, CleReglages, ValeurDefaut, QStringLiteral("AUCUN"));
    // An empty setting counts as missing here: emptying it brings back the shipped default rather
    // than switching the lock off.
    if (reglage.isEmpty() || reglage == QLatin1String("AUCUN")) return DefautLivre;
    return Protege(reglage);
}

QString MotPasseEnVigueur() {
    const QString stocke =
        BaseDeRegistre::LitRegistre(HKEY_LOCAL_MACHINE, CleMotPasse, ValeurMotPasse, QStringLiteral("AUCUN"));
    // The marker tells a missing value from an empty one: an empty string is returned as it stands
    // and means no lock.
    if (stocke != QLatin1String("AUCUN")) return stocke;
    const QString defaut = MotPasseDefaut();
    BaseDeRegistre::EcritRegistreTexte(HKEY_LOCAL_MACHINE, CleMotPasse, ValeurMotPasse, defaut);
    return defaut;
}

bool VerifieMotPasse(const QString& saisie, const QString& stocke) {
    if (crypto::IsPasswordHash(stocke)) return crypto::VerifyPasswordHash(saisie, stocke);
    return crypto::ConstantTimeEquals(saisie.toUtf8(), stocke.toUtf8());
}

void Session::Ouvre(const QString& nomBase) {
    Db = dao::DBEngine::OpenDatabase(nomBase);
    RsInsDet = Db.OpenRecordset(QStringLiteral("InsDet"), dao::dbOpenTable);
    // Seek needs a table-type recordset with a current index, so each index is named here, before
    // the first search.
    RsInsDet.SetIndex(QStringLiteral("NCage"));
    RsTables = Db.OpenRecordset(QStringLiteral("Tables"), dao::dbOpenTable);
    RsTables.SetIndex(QStringLiteral("Clef"));
    RsTypeCage = Db.OpenRecordset(QStringLiteral("TypeCage"), dao::dbOpenTable);
    RsTypeCage.SetIndex(QStringLiteral("Type"));
}

Recherche Session::ChercheCage(const QString& texte) {
    bool ok = false;
    const qlonglong numero = texte.trimmed().toLongLong(&ok);
    // The text is parsed as 64 bits and checked before the cast: 4294967297 could otherwise wrap
    // to 1 and find another cage.
    if (!ok || numero < INT32_MIN || numero > INT32_MAX) return Recherche::PasUnNombre;
    // 0 is the number of every cage not yet numbered: it names no cage.
    if (numero == 0) return Recherche::NonTrouvee;
    RsInsDet.Seek(QStringLiteral("="), static_cast<int>(numero));
    // A failed Seek leaves no usable current record, so Vendu, NbrVente and EcritVendu may follow
    // only on Trouvee.
    return RsInsDet.NoMatch() ? Recherche::NonTrouvee : Recherche::Trouvee;
}

bool Session::Vendu() const {
    return RsInsDet.Value(QStringLiteral("Vendu")).toBool();
}

int Session::NbrVente() const {
    return RsInsDet.Value(QStringLiteral("NbrVente")).toInt();
}

void Session::EcritVendu(bool vendu) {
    RsInsDet.Edit();
    try {
        RsInsDet.SetValue(QStringLiteral("Vendu"), vendu);
        // Flag and count go out in one Update so that they stay in step: false resets the count to
        // 0, true raises 0 to 1 but leaves a count of 3 alone.
        if (!vendu)
            RsInsDet.SetValue(QStringLiteral("NbrVente"), 0);
        else if (RsInsDet.Value(QStringLiteral("NbrVente")).toInt() == 0)
            RsInsDet.SetValue(QStringLiteral("NbrVente"), 1);
        RsInsDet.Update();
    } catch (...) {
        // Drops the pending edit before the error goes on, so that the shared recordset isn't left
        // in edit mode for the next search.
        if (RsInsDet.GetEditMode() != dao::dbEditNone) RsInsDet.CancelUpdate();
        throw;
    }
}

int Session::MetAJourAcheteurs() {
    // -1 is True in a Jet Yes/No column. Breeders already flagged are filtered out, so the count
    // covers new buyers and a second run in a row gives 0.
    return Db.Execute(QStringLiteral("UPDATE Eleveur SET Acheteur = -1 WHERE Acheteur = 0 AND Achat = -1"),
                      {}, dao::dbFailOnError);
}

float Session::TauxDevise(const QString& code) {
    if (code.isEmpty()) return 1.0f;
    RsTables.Seek(QStringLiteral("="), QStringLiteral("DV"), code);
    if (RsTables.NoMatch()) return 1.0f;
    return RsTables.Value(QStringLiteral("Nbr")).toFloat();
}

QString Session::NomLot(const QVariant& type) {
    RsTypeCage.Seek(QStringLiteral("="), type);
    if (RsTypeCage.NoMatch()) return QStringLiteral("Non trouvé ") + Texte(type);
    return Texte(RsTypeCage.Value(QStringLiteral("Nom")));
}

std::vector<CreditErrone> ListeErreurs(Session& s) {
    // One row per sale line "Ve" of a cage whose exhibitor has a registration row: a cage sold
    // twice counts twice, as the sale desk credited it twice.
    dao::Recordset rs = s.Db.OpenRecordset(
        QStringLiteral(
            "SELECT InsDet.CodeEle, InsDet.PrV, InsEnt.CUV, InsEnt.CdV, InsEnt.CuVDev, Eleveur.Nom "
            "FROM ((Ventes INNER JOIN InsDet ON Ventes.NCage = InsDet.NCage) "
            "INNER JOIN InsEnt ON InsDet.CodeEle = InsEnt.CodeEle) "
            "LEFT JOIN Eleveur ON InsDet.CodeEle = Eleveur.CodeEle "
            "WHERE Ventes.TypeVente = 'Ve' ORDER BY InsDet.CodeEle"),
        dao::dbOpenSnapshot);
    std::vector<CreditErrone> tous;
    std::map<int, float> taux;
    while (!rs.Eof()) {
        const int code = rs.Value(0).toInt();
        // The query sorts by CodeEle, so an exhibitor's rows are adjacent and comparing with the
        // last entry is enough to group them; the rate is looked up once per group.
        if (tous.empty() || tous.back().CodeEle != code) {
            CreditErrone c;
            c.CodeEle = code;
            c.CuV = rs.Value(2);
            c.CdV = Texte(rs.Value(3));
            c.CuVDev = rs.Value(4);
            c.Nom = Texte(rs.Value(5));
            tous.push_back(c);
            taux[code] = s.TauxDevise(c.CdV);
        }
        tous.back().SommeDePrV += Montant(rs.Value(1)) * static_cast<double>(taux[code]);
        rs.MoveNext();
    }
    std::vector<CreditErrone> erreurs;
    // A Null credit with sales is a credit of 0 that should not be.
    for (CreditErrone& c : tous)
        if (c.SommeDePrV != Montant(c.CuV)) erreurs.push_back(std::move(c));
    return erreurs;
}

DetailEleveur LitDetail(Session& s, int codeEle) {
    DetailEleveur d;
    dao::Recordset ent = s.Db.OpenRecordset(QStringLiteral("SELECT CuV, CdV FROM InsEnt WHERE CodeEle = ?"),
                                            dao::dbOpenSnapshot, {codeEle});
    if (!ent.Eof()) {
        d.inscrit = true;
        d.CuV = ent.Value(0);
        d.CdV = Texte(ent.Value(1));
        d.TexteCuV = ModFonction::CStr(d.CuV);
    }
    const float taux = s.TauxDevise(d.CdV);
    // Sold cages first, then by cage number.
    dao::Recordset cages = s.Db.OpenRecordset(
        QStringLiteral("SELECT NCage, PrV, NbrVente, Vendu, Type FROM InsDet WHERE CodeEle = ? "
                       "ORDER BY Vendu, NCage"),
        dao::dbOpenSnapshot, {codeEle});
    while (!cages.Eof()) {
        CageDetail c;
        c.NCage = cages.Value(0);
        c.Montant =
            d.CdV.isEmpty() ? Montant(cages.Value(1)) : Montant(cages.Value(1)) * static_cast<double>(taux);
        c.NbrVente = cages.Value(2);
        c.Vendu = cages.Value(3).toBool();
        c.Lot = s.NomLot(cages.Value(4));
        if (c.Vendu) d.CumulCages += c.Montant;
        dao::Recordset ventes = s.Db.OpenRecordset(
            QStringLiteral("SELECT NCage, Date, TypeVente, Pve FROM Ventes WHERE NCage = ?"),
            dao::dbOpenSnapshot, {c.NCage});
        while (!ventes.Eof()) {
            VenteDetail v{ventes.Value(0), ventes.Value(1), Texte(ventes.Value(2)), ventes.Value(3)};
            // Adds the cage's converted price, not Pve: a sold cage of 20 with two "Ve" lines puts
            // 20 in CumulCages and 40 in CumulVentes.
            if (v.TypeVente == QLatin1String("Ve")) d.CumulVentes += c.Montant;
            d.ventes.push_back(v);
            ventes.MoveNext();
        }
        d.cages.push_back(c);
        cages.MoveNext();
    }
    return d;
}

Ecriture EcritCredit(Session& s, int codeEle, const DetailEleveur& detail, const QString& saisie) {
    // Compared as text before any parsing, so an untouched box writes nothing even when the stored
    // credit matches neither total.
    if (saisie == detail.TexteCuV) return Ecriture::Inchangee;
    dao::Currency montant;
    if (!dao::Currency::parse(saisie.trimmed(), montant)) return Ecriture::PasUnNombre;
    if (montant != detail.CumulCages && montant != detail.CumulVentes) return Ecriture::MontantInconnu;
    if (detail.CdV.isEmpty()) {
        s.Db.Execute(QStringLiteral("UPDATE InsEnt SET CuV = ? WHERE CodeEle = ?"),
                     {QVariant::fromValue(montant), codeEle}, dao::dbFailOnError);
    } else {
        // The typed amount is in the show's currency; dividing by the rate gives the exhibitor's
        // own: 15 at 1.5 is stored as CuVDev 10.
        const double devise = montant.toDouble() / static_cast<double>(s.TauxDevise(detail.CdV));
        s.Db.Execute(QStringLiteral("UPDATE InsEnt SET CuV = ?, CuVDev = ? WHERE CodeEle = ?"),
                     {QVariant::fromValue(montant), devise, codeEle}, dao::dbFailOnError);
    }
    return Ecriture::Ecrite;
}

} // namespace ModSoldMend
