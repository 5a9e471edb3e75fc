/*
 * Reads a buyer's row from Eleveur into a record, checks and saves what the desk typed, and
 * deletes him or clears his flag. A record starts with one of the two lookups, which also keep the
 * row's stored values; the caller hands that loaded record back when saving, and its absence is
 * what makes the save an insert. Both sides of the comparison go through the same conversion to
 * stored form, so a box left alone counts as unchanged. Field names, values and captions live in
 * separate lists that have to stay in step. Saving and deleting each run in one transaction,
 * committed only when the work went through.
 */
#include "app/sales/acheteurs.h"

#include "core/app/compteurs.h"
#include "core/app/ecarts.h"
#include "core/app/saisie.h"
#include "core/common/gestionerr.h"

#include <QDateTime>

namespace VolyraSales {

using ModGestionErr::EcritLog;

namespace {

// The order is a contract with Lit, which reads by position: 0 is the code, 1 to 14 the texts, 15
// to 18 the flags, 19 the date. A column inserted in the middle shifts what follows it.
const char* const Colonnes =
    "CodeEle, Pol, Nom, Adr1, Adr2, CdP, Ville, Pays, Ind, Tel, Bureau, Portable, Fax, "
    "Mail, Memo, Prt, Mbr, Achat, Eleveur, DerAchat";

// `where` goes into the SQL as text, so it has to be a fixed condition with one placeholder; the
// searched value itself is bound through `cle`.
std::optional<FicheAcheteur> Lit(dao::Database& db, const QString& where, const QVariant& cle) {
    dao::Recordset rs = db.OpenRecordset(
        QStringLiteral("SELECT %1 FROM Eleveur WHERE %2").arg(QString::fromLatin1(Colonnes), where),
        dao::dbOpenSnapshot, {cle});
    if (rs.Eof()) return std::nullopt;
    FicheAcheteur f;
    f.code = static_cast<int16_t>(rs.Value(0).toInt());
    // Pointers to the members in column order: textes[i] receives column i + 1, so pol comes from
    // column 1 and memo from column 14.
    QString* textes[] = {&f.pol, &f.nom, &f.adr1,   &f.adr2,     &f.cdp, &f.ville, &f.pays,
                         &f.ind, &f.tel, &f.bureau, &f.portable, &f.fax, &f.mail,  &f.memo};
    for (int i = 0; i < 14; ++i) *textes[i] = rs.Value(i + 1).toString();
    f.prt = rs.Value(15).toBool();
    f.mbr = rs.Value(16).toBool();
    f.achat = rs.Value(17).toBool();
    f.eleveur = rs.Value(18).toBool();
    f.derAchat = rs.Value(19).toDateTime().date();
    // Kept beside the converted fields because a later save compares against the row as it was
    // stored at this moment.
    f.stocke = dao::StoredValues(rs);
    return f;
}

} // namespace

std::optional<QDate> DernierAchat(const FicheAcheteur& f) {
    // A date on or before 1 January 1900 counts as no purchase, so a buyer just created gives
    // none.
    if (!f.derAchat.isValid() || f.derAchat <= DateSansAchat) return std::nullopt;
    return f.derAchat;
}

namespace {

// The club of a new buyer.
int32_t Societe(dao::Database& db) {
    if (db.Scalar(QStringLiteral("SELECT COUNT(*) FROM Societe WHERE NSoc = 1")).toInt() > 0) return 1;
    EcritLog(QStringLiteral("Société N° 1 n'existe pas"));
    const QString aucune = QStringLiteral(" Aucune société");
    QVariant n = db.Scalar(QStringLiteral("SELECT NSoc FROM Societe WHERE NomSoc = ?"), {aucune});
    if (n.isNull()) {
        EcritLog(QStringLiteral("Création société ' Aucune société'"));
        db.Execute(QStringLiteral("INSERT INTO Societe (NomSoc) VALUES (?)"), {aucune}, dao::dbFailOnError);
        // The insert does not hand back the number given to the new club, so it is read again by
        // name. The leading space is part of that name and has to be the same in the lookup and
        // the insert.
        n = db.Scalar(QStringLiteral("SELECT NSoc FROM Societe WHERE NomSoc = ?"), {aucune});
    }
    EcritLog(QStringLiteral("Utilisation N° de Société ") + n.toString());
    return n.toInt();
}

// The fields "&Valider" writes, in the order of Valeurs, with the captions of their boxes.
const QStringList& Champs() {
    // Position matters: entry i names the column of entry i in Valeurs, and the INSERT lists these
    // 14 columns in this order too.
    static const QStringList c = {"Pol", "Nom", "Adr1",   "Adr2",     "CdP", "Ville", "Pays",
                                  "Ind", "Tel", "Bureau", "Portable", "Fax", "Mail",  "Memo"};
    return c;
}
const std::map<QString, QString>& Libelles() {
    static const std::map<QString, QString> l{
        {"Pol", "Politesse"}, {"Nom", "Nom"},       {"Adr1", "Adresse"},      {"Adr2", "Adresse 2"},
        {"CdP", "C.Postal"},  {"Ville", "Ville"},   {"Pays", "Pays"},         {"Ind", "Indicatif"},
        {"Tel", "Téléphone"}, {"Bureau", "Bureau"}, {"Portable", "Portable"}, {"Fax", "Fax"},
        {"Mail", "Mail"},     {"Memo", "Mémo"}};
    return l;
}

// What the desk stores from the boxes of `f` (texts as typed), field by field.
QVariantList Valeurs(const FicheAcheteur& f, bool masqueActif) {
    // Turns a null string into an empty one, so an untouched memo is passed on as empty text.
    const auto nonVide = [](const QString& s) { return s.isNull() ? QString(QLatin1String("")) : s; };
    return {f.pol,
            f.nom.trimmed(),
            f.adr1.trimmed(),
            f.adr2.trimmed(),
            f.cdp,
            f.ville,
            f.pays.trimmed(),
            TelephoneStocke(f.ind, 4, false, masqueActif),
            TelephoneStocke(f.tel, 10, false, masqueActif),
            TelephoneStocke(f.bureau, 10, true, masqueActif),
            TelephoneStocke(f.portable, 10, true, masqueActif),
            TelephoneStocke(f.fax, 10, true, masqueActif),
            f.mail.trimmed(),
            nonVide(f.memo)};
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
    // The count only sizes the list in advance; the loop itself runs to the end of the recordset.
    v.reserve(rs.RecordCount());
    for (; !rs.Eof(); rs.MoveNext()) v << rs.Value(0).toString();
    return v;
}

QString TelephoneStocke(const QString& saisie, int taille, bool zeroVide, bool masqueActif) {
    // With the mask off the typed text is kept, cut by length: a 12-character entry with `taille`
    // 10 loses its last two. With the mask on `taille` plays no part, and "0" gives an empty text
    // for Bureau but stays "0" for Tel.
    if (!masqueActif) return saisie.left(taille);
    const QString n = ModVOLYRA::ValeurEnTete(saisie);
    return zeroVide && n == QLatin1String("0") ? QString() : n;
}

BilanAcheteur EnregistreAcheteur(dao::Database& db, FicheAcheteur f, const FicheAcheteur* chargee,
                                 bool masqueActif) {
    BilanAcheteur b;
    // Trimmed before the test, so a name made of blanks is refused as empty. The refusals down to
    // the phone lengths return before the transaction opens.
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
    const QVariantList champs = Valeurs(f, masqueActif);
    // Goes from Tel (index 8) to Fax (index 11), leaving out Ind. It can refuse only with the mask
    // on, since otherwise the texts were already cut to 10.
    for (int i = Champs().indexOf(QLatin1String("Tel")); i <= Champs().indexOf(QLatin1String("Fax")); ++i)
        if (champs[i].toString().size() > 10) {
            b.refus = QStringLiteral("Numéro de téléphone trop long (10 chiffres au plus) : ") +
                      champs[i].toString();
            return b;
        }
    dao::Transaction t(db, true);
    try {
        if (!chargee) {
            const int32_t nsoc = Societe(db);
            b.code = ModVOLYRA::NouveauNumEleveur();
            QVariantList p = {b.code};
            const QDateTime sansDate(DateSansAchat, QTime(0, 0));
            // The 18 bound values are the code, the 14 fields, the club and two dates, matching
            // the 18 placeholders; the remaining columns get constants in the statement.
            p << champs << nsoc << sansDate << sansDate;
            db.Execute(
                QStringLiteral("INSERT INTO Eleveur (CodeEle, Pol, Nom, Adr1, Adr2, CdP, Ville, Pays, Ind, "
                               "Tel, Bureau, Portable, Fax, Mail, Memo, NSoc, DerAchat, DerPrt, Acheteur, "
                               "Eleveur, Grp, Prt, Mbr, Tag1, Tag2, Achat, JouA, NEleveur) VALUES (?, ?, ?, "
                               "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, -1, 0, 0, 0, 0, 0, 0, 0, 'A', "
                               "'')"),
                p, dao::dbFailOnError);
        } else {
            // Another station may have saved him since his load (its breeder window, its desk):
            // only what this desk changed is written, and his row deleted there stays deleted.
            b.code = chargee->code;
            // The loaded record gets the same conversion as the typed one. A Bureau stored as "0"
            // becomes empty on both sides under the mask, and so is not taken for a change by the
            // desk.
            const QVariantList affiches = Valeurs(*chargee, masqueActif);
            std::vector<dao::FieldChange> changes;
            for (int i = 0; i < Champs().size(); ++i)
                changes.push_back(dao::ChangeOf(chargee->stocke, Champs()[i], affiches[i], champs[i]));
            const ModVOLYRA::Reecriture e = ModVOLYRA::EcritChangements(db, QStringLiteral("Eleveur"),
                                                                        {{QStringLiteral("CodeEle"), b.code}},
                                                                        changes, chargee->nom, Libelles());
            b.avis = e.avis;
            if (e.supprimee) {
                EcritLog(QStringLiteral("CmdValide_Click acheteur supprimé sur un autre poste CodeEle=") +
                         QString::number(b.code));
                // Returns without a commit and before the Acheteur update; `avis` is already
                // filled for the caller, and code 0 goes with the flag.
                b.supprime = true;
                b.code = 0;
                return b;
            }
            // Whoever buys is a buyer: the flag is the sale's own, set whatever the row held.
            db.Execute(QStringLiteral("UPDATE Eleveur SET Acheteur = -1 WHERE CodeEle = ?"), {b.code},
                       dao::dbFailOnError);
        }
    } catch (const dao::Error& e) {
        // Error 3022 is the database engine's duplicate-key error, reported here as a name already
        // taken. Other errors go on to the caller. Code and notice are reset because nothing of
        // this save is kept.
        if (e.Number() != 3022) throw;
        b.refus = QStringLiteral("Ce Nom Existe Déja");
        b.code = 0;
        b.avis.clear();
        return b;
    }
    // Read back before the commit, so the caller gets the row as stored, including fields another
    // station kept, and `membre` follows the row, not the boxes.
    b.fiche = LitAcheteur(db, b.code);
    b.membre = b.fiche && b.fiche->mbr;
    t.Commit();
    return b;
}

QString SupprimeAcheteur(dao::Database& db, int16_t code) {
    dao::Transaction t(db, true);
    // Two sale lines and one packaging line give 3, and any total above 0 refuses. The count sits
    // in the same transaction as the change that depends on it.
    const int lignes =
        db.Scalar(
              QStringLiteral("SELECT (SELECT COUNT(*) FROM Ventes WHERE CodeAch = ?) + (SELECT COUNT(*) FROM "
                             "VenteEmballage WHERE CodeAch = ?)"),
              {code, code})
            .toInt();
    if (lignes > 0)
        return QStringLiteral("Cet acheteur a des lignes de vente : il ne peut pas être supprimé.");
    // Eleveur is here both the table and its breeder flag. A set flag keeps the row, because it
    // also serves as the breeder's record.
    if (db.Scalar(QStringLiteral("SELECT Eleveur FROM Eleveur WHERE CodeEle = ?"), {code}).toBool())
        db.Execute(QStringLiteral("UPDATE Eleveur SET Acheteur = 0 WHERE CodeEle = ?"), {code},
                   dao::dbFailOnError);
    else
        db.Execute(QStringLiteral("DELETE FROM Eleveur WHERE CodeEle = ?"), {code}, dao::dbFailOnError);
    t.Commit();
    return {};
}

} // namespace VolyraSales
