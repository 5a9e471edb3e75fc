#include "app/sales/acheteurs.h"

#include "core/app/compteurs.h"
#include "core/app/saisie.h"
#include "core/common/gestionerr.h"

#include <QDateTime>

namespace VolyraSales {

using ModGestionErr::EcritLog;

namespace {

const char* const Colonnes =
    "CodeEle, Pol, Nom, Adr1, Adr2, CdP, Ville, Pays, Ind, Tel, Bureau, Portable, Fax, "
    "Mail, Memo, Prt, Mbr, Achat, Eleveur, DerAchat";

std::optional<FicheAcheteur> Lit(dao::Database& db, const QString& where, const QVariant& cle) {
    dao::Recordset rs = db.OpenRecordset(
        QStringLiteral("SELECT %1 FROM Eleveur WHERE %2").arg(QString::fromLatin1(Colonnes), where),
        dao::dbOpenSnapshot, {cle});
    if (rs.Eof()) return std::nullopt;
    FicheAcheteur f;
    f.code = static_cast<int16_t>(rs.Value(0).toInt());
    QString* textes[] = {&f.pol, &f.nom, &f.adr1,   &f.adr2,     &f.cdp, &f.ville, &f.pays,
                         &f.ind, &f.tel, &f.bureau, &f.portable, &f.fax, &f.mail,  &f.memo};
    for (int i = 0; i < 14; ++i) *textes[i] = rs.Value(i + 1).toString();
    f.prt = rs.Value(15).toBool();
    f.mbr = rs.Value(16).toBool();
    f.achat = rs.Value(17).toBool();
    f.eleveur = rs.Value(18).toBool();
    f.derAchat = rs.Value(19).toDateTime().date();
    return f;
}

// The club of a new buyer.
int32_t Societe(dao::Database& db) {
    if (db.Scalar(QStringLiteral("SELECT COUNT(*) FROM Societe WHERE NSoc = 1")).toInt() > 0) return 1;
    EcritLog(QStringLiteral("Société N° 1 n'existe pas"));
    const QString aucune = QStringLiteral(" Aucune société");
    QVariant n = db.Scalar(QStringLiteral("SELECT NSoc FROM Societe WHERE NomSoc = ?"), {aucune});
    if (n.isNull()) {
        EcritLog(QStringLiteral("Création société ' Aucune société'"));
        db.Execute(QStringLiteral("INSERT INTO Societe (NomSoc) VALUES (?)"), {aucune}, dao::dbFailOnError);
        n = db.Scalar(QStringLiteral("SELECT NSoc FROM Societe WHERE NomSoc = ?"), {aucune});
    }
    EcritLog(QStringLiteral("Utilisation N° de Société ") + n.toString());
    return n.toInt();
}

} // namespace

std::optional<FicheAcheteur> LitAcheteur(dao::Database& db, int16_t code) {
    return Lit(db, QStringLiteral("CodeEle = ?"), code);
}

std::optional<FicheAcheteur> ChercheAcheteur(dao::Database& db, const QString& nom) {
    return Lit(db, QStringLiteral("Nom = ?"), nom);
}

QStringList NomsAcheteurs(dao::Database& db) {
    dao::Recordset rs =
        db.OpenRecordset(QStringLiteral("SELECT Nom FROM Eleveur ORDER BY Nom"), dao::dbOpenSnapshot);
    QStringList v;
    v.reserve(rs.RecordCount());
    for (; !rs.Eof(); rs.MoveNext()) v << rs.Value(0).toString();
    return v;
}

QString TelephoneStocke(const QString& saisie, int taille, bool zeroVide, bool masqueActif) {
    if (!masqueActif) return saisie.left(taille);
    const QString n = ModVOLYRA::ValeurEnTete(saisie);
    return zeroVide && n == QLatin1String("0") ? QString() : n;
}

BilanAcheteur EnregistreAcheteur(dao::Database& db, FicheAcheteur f, bool nouveau, bool masqueActif) {
    BilanAcheteur b;
    f.nom = f.nom.trimmed();
    f.mail = f.mail.trimmed();
    if (f.nom.isEmpty()) {
        b.refus = QStringLiteral("Nom Obligatoire");
        return b;
    }
    if (f.pol.isEmpty()) {
        b.refus = QStringLiteral("Code Politesse Obligatoire");
        return b;
    }
    if (f.mail.size() > 1 && !ModVOLYRA::ControleMail(f.mail)) {
        b.refus = QStringLiteral("Adresse mail invalide");
        b.refusMail = true;
        return b;
    }
    const QString ind = TelephoneStocke(f.ind, 4, false, masqueActif);
    const QString tel = TelephoneStocke(f.tel, 10, false, masqueActif);
    const QString bureau = TelephoneStocke(f.bureau, 10, true, masqueActif);
    const QString portable = TelephoneStocke(f.portable, 10, true, masqueActif);
    const QString fax = TelephoneStocke(f.fax, 10, true, masqueActif);
    for (const QString* t : {&tel, &bureau, &portable, &fax})
        if (t->size() > 10) {
            b.refus = QStringLiteral("Numéro de téléphone trop long (10 chiffres au plus) : ") + *t;
            return b;
        }
    dao::Transaction t(db, true);
    const auto nonVide = [](const QString& s) { return s.isNull() ? QString(QLatin1String("")) : s; };
    const QVariantList champs = {f.pol,  f.nom.trimmed(), f.adr1.trimmed(), f.adr2.trimmed(),
                                 f.cdp,  f.ville,         f.pays.trimmed(), ind,
                                 tel,    bureau,          portable,         fax,
                                 f.mail, nonVide(f.memo)};
    try {
        if (nouveau) {
            const int32_t nsoc = Societe(db);
            b.code = ModVOLYRA::NouveauNumEleveur();
            QVariantList p = {b.code};
            const QDateTime an1900(QDate(1900, 1, 1), QTime(0, 0));
            p << champs << nsoc << an1900 << an1900;
            db.Execute(
                QStringLiteral("INSERT INTO Eleveur (CodeEle, Pol, Nom, Adr1, Adr2, CdP, Ville, Pays, Ind, "
                               "Tel, Bureau, Portable, Fax, Mail, Memo, NSoc, DerAchat, DerPrt, Acheteur, "
                               "Eleveur, Grp, Prt, Mbr, Tag1, Tag2, Achat, JouA, NEleveur) VALUES (?, ?, ?, "
                               "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, -1, 0, 0, 0, 0, 0, 0, 0, 'A', "
                               "'')"),
                p, dao::dbFailOnError);
            b.membre = false;
        } else {
            QVariantList p = champs;
            p << f.code;
            db.Execute(
                QStringLiteral("UPDATE Eleveur SET Acheteur = -1, Pol = ?, Nom = ?, Adr1 = ?, Adr2 = ?, CdP "
                               "= ?, Ville = ?, Pays = ?, Ind = ?, Tel = ?, Bureau = ?, Portable = ?, Fax = "
                               "?, Mail = ?, Memo = ? WHERE CodeEle = ?"),
                p, dao::dbFailOnError);
            b.code = f.code;
            b.membre =
                db.Scalar(QStringLiteral("SELECT Mbr FROM Eleveur WHERE CodeEle = ?"), {f.code}).toBool();
        }
    } catch (const dao::Error& e) {
        if (e.Number() != 3022) throw;
        b.refus = QStringLiteral("Ce Nom Existe Déja");
        b.code = 0;
        return b;
    }
    t.Commit();
    return b;
}

QString SupprimeAcheteur(dao::Database& db, int16_t code) {
    dao::Transaction t(db, true);
    const int lignes =
        db.Scalar(
              QStringLiteral("SELECT (SELECT COUNT(*) FROM Ventes WHERE CodeAch = ?) + (SELECT COUNT(*) FROM "
                             "VenteEmballage WHERE CodeAch = ?)"),
              {code, code})
            .toInt();
    if (lignes > 0)
        return QStringLiteral("Cet acheteur a des lignes de vente : il ne peut pas être supprimé.");
    if (db.Scalar(QStringLiteral("SELECT Eleveur FROM Eleveur WHERE CodeEle = ?"), {code}).toBool())
        db.Execute(QStringLiteral("UPDATE Eleveur SET Acheteur = 0 WHERE CodeEle = ?"), {code},
                   dao::dbFailOnError);
    else
        db.Execute(QStringLiteral("DELETE FROM Eleveur WHERE CodeEle = ?"), {code}, dao::dbFailOnError);
    t.Commit();
    return {};
}

} // namespace VolyraSales
