/*
 * Reads, checks and writes the rows of the table Juge, and packs and unpacks their two
 * fixed-position strings, Spe and Nbr, in which the category digit gives the place. A judge
 * travels from LitJuge as a FicheJuge that also carries the stored row, and comes back to
 * EnregistreJuge, which compares the two to find what was really edited. The functions that write
 * open their transaction before their database checks and commit last, so a refusal returns
 * without reaching the commit. The counters in Nbr are only set to zero here, on creation; an edit
 * leaves them alone.
 */
#include "app/judges/juges.h"

#include "core/app/ecarts.h"
#include "core/app/etat.h"
#include "core/app/saisie.h"
#include "platform/dao/writeback.h"

#include <algorithm>
#include <map>

namespace VolyraJudges {

namespace {
const QString SelectJuge = QStringLiteral("SELECT * FROM Juge");

QString texte(const dao::Recordset& rs, const char* champ) {
    return rs.Value(QLatin1String(champ)).toString();
}
} // namespace

QString CompteursVides() {
    return QString(NbrCategories * LongueurCompteur, QLatin1Char('0'));
}

bool ASpecialite(const QString& spe, int c) {
    // The bounds are tested before the character is read, so a short or empty Spe needs no
    // padding: with "ONO", digit 2 gives true and digit 3 gives false.
    return c >= 0 && c < spe.size() && spe[c] == QLatin1Char('O');
}

QString Specialites(const std::array<bool, NbrCategories>& cochees) {
    QString s(NbrCategories, QLatin1Char('N'));
    for (int i = 0; i < NbrCategories; ++i)
        if (cochees[static_cast<size_t>(i)]) s[i] = QLatin1Char('O');
    return s;
}

int Compteur(const QString& nbr, int c) {
    // Digit c owns the five characters from c * 5, so digit 2 reads places 10 to 14. Past the end
    // of a short Nbr the slice is empty and the count is 0.
    return ModVOLYRA::ValeurEnTete(nbr.mid(c * LongueurCompteur, LongueurCompteur)).toInt();
}

QString AvecCompteur(QString nbr, int c, int valeur) {
    const int longueur = NbrCategories * LongueurCompteur;
    // Padded and cut to exactly 50 characters first, so that the replacement lands on its fixed
    // place even when Nbr was empty or short.
    nbr = nbr.leftJustified(longueur, QLatin1Char(' '), true);
    // A counter has five places; a count beyond them keeps the largest it can hold.
    const QString v =
        QString::number(std::clamp(valeur, 0, 99999)).leftJustified(LongueurCompteur, QLatin1Char(' '));
    // Five characters replace five, so the counters behind keep their places: 123 for digit 2
    // writes "123  " over places 10 to 14.
    nbr.replace(c * LongueurCompteur, LongueurCompteur, v);
    return nbr;
}

std::vector<LigneJuge> ListeJuges(dao::Database& db) {
    std::vector<LigneJuge> out;
    for (dao::Recordset rs = db.OpenRecordset(QStringLiteral("SELECT CodeJuge, Nom FROM Juge ORDER BY Nom"),
                                              dao::dbOpenSnapshot);
         !rs.Eof(); rs.MoveNext())
        out.push_back({rs.Value(0).toInt(), rs.Value(1).toString()});
    return out;
}

int DernierCode(dao::Database& db) {
    // MAX over an empty table is Null, which toInt turns into 0.
    return db.Scalar(QStringLiteral("SELECT MAX(CodeJuge) FROM Juge")).toInt();
}

std::optional<FicheJuge> LitJuge(dao::Database& db, int code) {
    dao::Recordset rs =
        db.OpenRecordset(SelectJuge + QStringLiteral(" WHERE CodeJuge = ?"), dao::dbOpenSnapshot, {code});
    if (rs.Eof()) return std::nullopt;
    FicheJuge f;
    f.CodeJuge = code;
    f.Pol = texte(rs, "Pol");
    f.Nom = texte(rs, "Nom");
    f.Adr1 = texte(rs, "Adr1");
    f.Adr2 = texte(rs, "Adr2");
    f.CdP = texte(rs, "CdP");
    f.Ville = texte(rs, "Ville");
    f.Pays = texte(rs, "Pays");
    f.Mail = texte(rs, "Mail");
    f.Ind = texte(rs, "Ind");
    f.Tel = texte(rs, "Tel");
    f.Actif = rs.Value(QStringLiteral("Actif")).toBool();
    const QString spe = texte(rs, "Spe");
    for (int i = 0; i < NbrCategories; ++i) f.Spe[static_cast<size_t>(i)] = ASpecialite(spe, i);
    f.Nbr = texte(rs, "Nbr");
    // The raw row keeps what the decoded fields lose, such as a Null or a Spe shorter than ten
    // characters; EnregistreJuge needs it to tell an edit from a mere difference of form.
    f.Stocke = dao::StoredValues(rs);
    return f;
}

QString LegendeSpecialite(dao::Database& db, int c) {
    // CodeCat holds text, so the digit is bound as a string.
    dao::Recordset rs = db.OpenRecordset(QStringLiteral("SELECT NomCat FROM Categorie WHERE CodeCat = ?"),
                                         dao::dbOpenSnapshot, {QString::number(c)});
    if (rs.Eof()) return QStringLiteral("Spécialité %1").arg(c);
    return QStringLiteral("%1 %2").arg(c).arg(rs.Value(0).toString());
}

QString TelephoneStocke(const QString& saisie, bool masque, int longueur) {
    if (masque) return ModVOLYRA::ValeurEnTete(saisie);
    return saisie.left(longueur);
}

QString TelephoneAffiche(const QString& stocke, bool indicatif) {
    return ModVOLYRA::FormatTelephone(stocke, indicatif ? QStringLiteral("## ##") : ModVOLYRA::MasqueTel);
}

QString TelephoneSaisi(const QString& texte, bool indicatif) {
    // The length, 4 for the prefix and 10 for the number, counts only with the mask off; with it
    // on, TelephoneStocke reads the number and ignores the length.
    return TelephoneStocke(texte, ModVOLYRA::MasqueTelActif, indicatif ? 4 : 10);
}

namespace {
// The Juge fields the record writes, in the order of ValeursJuge(); Nbr belongs to the assignment.
const QStringList& ChampsJuge() {
    static const QStringList c{"Pol",   "Nom",  "Spe",  "Adr1", "Adr2", "CdP",
                               "Ville", "Pays", "Mail", "Ind",  "Tel",  "Actif"};
    return c;
}
// Each value stands at the index of its name in ChampsJuge(). The comparison pairs both lists by
// index and the two SQL statements bind by position, so a new field must go into both lists at the
// same place, and into the INSERT with one more marker.
QVariantList ValeursJuge(const FicheJuge& f) {
    return {f.Pol, f.Nom,  Specialites(f.Spe), f.Adr1, f.Adr2, f.CdP, f.Ville, f.Pays, f.Mail, f.Ind,
            f.Tel, f.Actif};
}
} // namespace

QString EnregistreJuge(dao::Database& db, const FicheJuge& f, bool creation, const FicheJuge* chargee,
                       QString* avis) {
    // A mail of no or one character passes unchecked.
    if (f.Mail.size() > 1 && !ModVOLYRA::ControleMail(f.Mail)) return QStringLiteral("Adresse mail invalide");
    // Code 0 cannot be a judge: the cage assignment uses it in InsDet for a cage that has none.
    if (f.CodeJuge < 1 || f.CodeJuge > 32767) return QStringLiteral("Code juge invalide");
    if (f.Nom.isEmpty()) return QStringLiteral("Nom Obligatoire");
    // Opened before the existence and name checks, so that what they found still holds when the
    // row is written.
    dao::Transaction t(db, true);
    const bool existe =
        db.Scalar(QStringLiteral("SELECT COUNT(*) FROM Juge WHERE CodeJuge = ?"), {f.CodeJuge}).toInt() > 0;
    if (creation && existe) return QStringLiteral("Ce Code Existe Déja");
    if (!creation && !existe)
        return chargee ? ModVOLYRA::AvisSupprime(chargee->Nom) : QStringLiteral("Erreur Indeterminé");
    // The judge's own code is left out, otherwise an edit that keeps the name would be refused
    // because of itself.
    if (db.Scalar(QStringLiteral("SELECT COUNT(*) FROM Juge WHERE Nom = ? AND CodeJuge <> ?"),
                  {f.Nom, f.CodeJuge})
            .toInt() > 0)
        return QStringLiteral("Ce Nom Existe Déja");
    const QVariantList valeurs = ValeursJuge(f);
    if (creation) {
        QVariantList v = valeurs;
        // Nbr and CodeJuge close the column list of the INSERT, after the twelve shared fields, so
        // they are appended in that order.
        v << CompteursVides() << f.CodeJuge;
        db.Execute(
            QStringLiteral("INSERT INTO Juge (Pol, Nom, Spe, Adr1, Adr2, CdP, Ville, Pays, Mail, Ind, Tel, "
                           "Actif, Nbr, CodeJuge) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            v, dao::dbFailOnError);
    } else if (chargee) {
        // Only what the user changed since the load: another station may have saved this judge.
        // What the frame would write of the judge as loaded: his phones shown and read back.
        FicheJuge forme = *chargee;
        // Without this round trip, a phone stored in another form than the frame gives back would
        // count as edited although nobody touched it.
        forme.Ind = TelephoneSaisi(TelephoneAffiche(chargee->Ind, true), true);
        forme.Tel = TelephoneSaisi(TelephoneAffiche(chargee->Tel, false), false);
        const QVariantList lus = ValeursJuge(forme);
        std::vector<dao::FieldChange> changes;
        // A Spe stored as "ONO" becomes "ONONNNNNNN" in both lists while no box changes, so the
        // two forms agree and the field is not taken for an edit.
        for (int i = 0; i < ChampsJuge().size(); ++i)
            changes.push_back(dao::ChangeOf(chargee->Stocke, ChampsJuge()[i], lus[i], valeurs[i]));
        static const std::map<QString, QString> libelles{
            {"Pol", "Politesse"},  {"Nom", "Nom"},         {"Spe", "Spécialités"}, {"Adr1", "Adresse"},
            {"Adr2", "Adresse 2"}, {"CdP", "Code Postal"}, {"Ville", "Ville"},     {"Pays", "Pays"},
            {"Mail", "Mail"},      {"Ind", "Indicatif"},   {"Tel", "Téléphone"},   {"Actif", "Actif"}};
        const ModVOLYRA::Reecriture e = ModVOLYRA::EcritChangements(
            db, QStringLiteral("Juge"), {{QStringLiteral("CodeJuge"), f.CodeJuge}}, changes, f.Nom, libelles);
        if (e.supprimee) return e.avis;
        // A notice, not a refusal: the save still commits and returns empty.
        if (avis) *avis = e.avis;
    } else {
        // Without the loaded record there is nothing to compare with, so all twelve fields are
        // overwritten, including those another station has changed. Nbr is not in the list and
        // keeps its counters.
        QStringList sets;
        for (const QString& c : ChampsJuge()) sets << c + QStringLiteral(" = ?");
        db.Execute(QStringLiteral("UPDATE Juge SET ") + sets.join(QStringLiteral(", ")) +
                       QStringLiteral(" WHERE CodeJuge = ?"),
                   valeurs + QVariantList{f.CodeJuge}, dao::dbFailOnError);
    }
    t.Commit();
    return {};
}

int CagesDuJuge(dao::Database& db, int code) {
    return db.Scalar(QStringLiteral("SELECT COUNT(*) FROM InsDet WHERE CodeJuge = ?"), {code}).toInt();
}

QString SupprimeJuge(dao::Database& db, int code) {
    // The cage count and the delete share this transaction, so that no cage can be given to the
    // judge between them.
    dao::Transaction t(db, true);
    if (db.Scalar(QStringLiteral("SELECT COUNT(*) FROM Juge WHERE CodeJuge = ?"), {code}).toInt() == 0)
        return QStringLiteral("Juge introuvable");
    if (const int n = CagesDuJuge(db, code); n > 0)
        return QStringLiteral("Ce juge a %1 cage(s) affectée(s) : reprenez-les avant de le supprimer").arg(n);
    db.Execute(QStringLiteral("DELETE FROM Juge WHERE CodeJuge = ?"), {code}, dao::dbFailOnError);
    t.Commit();
    return {};
}

void ChangeActif(dao::Database& db, bool valeur, const std::function<void(int, int)>& avance) {
    dao::Transaction t(db, true);
    // The whole list is read first: it gives the total for the progress, and the recordset has
    // ended before the first UPDATE.
    std::vector<std::pair<int, bool>> juges;
    for (dao::Recordset rs = db.OpenRecordset(
             QStringLiteral("SELECT CodeJuge, Actif FROM Juge ORDER BY CodeJuge"), dao::dbOpenSnapshot);
         !rs.Eof(); rs.MoveNext())
        juges.emplace_back(rs.Value(0).toInt(), rs.Value(1).toBool());
    const int n = static_cast<int>(juges.size());
    for (int i = 0; i < n; ++i) {
        if (juges[static_cast<size_t>(i)].second != valeur)
            db.Execute(QStringLiteral("UPDATE Juge SET Actif = ? WHERE CodeJuge = ?"),
                       {valeur, juges[static_cast<size_t>(i)].first}, dao::dbFailOnError);
        // Called for unchanged judges too, so the progress reaches n of n; an empty table makes no
        // call.
        if (avance) avance(i + 1, n);
    }
    t.Commit();
}

} // namespace VolyraJudges
