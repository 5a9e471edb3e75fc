/*
 * Reads, lists and saves the rows of table SerVet, and creates the table. LitService returns a
 * record that also keeps the row as stored. When the caller hands that record back to
 * EnregistreService as `chargee`, the save compares it with the new entry and writes only the
 * changes. Without it, or for another code, the whole row is written. Several lists here are
 * matched by position, so a new column must be added at the same place in each.
 */
#include "app/veterinary/servet.h"

#include "core/app/ecarts.h"
#include "core/app/saisie.h"

namespace VolyraVeterinary {

namespace {

// The order is that of `cibles` in fiche(): twelve texts, then DtModif at index 12.
const QString Champs =
    QStringLiteral("CodeDep, Nom, Adr1, Adr2, Adr3, CdP, Ville, Pays, Ind, Tel, Fax, Mail, DtModif");

FicheSerVet fiche(const dao::Recordset& rs) {
    FicheSerVet f;
    // The pointers aim at the local record and serve only to fill it before it is returned. A Null
    // text column becomes an empty string.
    QString* cibles[] = {&f.CodeDep, &f.Nom,  &f.Adr1, &f.Adr2, &f.Adr3, &f.CdP,
                         &f.Ville,   &f.Pays, &f.Ind,  &f.Tel,  &f.Fax,  &f.Mail};
    for (int i = 0; i < 12; ++i) *cibles[i] = rs.Value(i).toString();
    // Kept as a QVariant so that a Null date stays Null.
    f.DtModif = rs.Value(12);
    f.Stocke = dao::StoredValues(rs);
    return f;
}

} // namespace

QString ItemService(const QString& code, const QString& nom) {
    // The fixed slot leaves the code in the first two characters of the item: "7" gives "7  -
    // Nom".
    return code.leftJustified(2, QLatin1Char(' '), true) + QStringLiteral(" - ") + nom;
}

QStringList ListeServices(dao::Database& db) {
    QStringList out;
    dao::Recordset rs = db.OpenRecordset(QStringLiteral("SELECT CodeDep, Nom FROM SerVet ORDER BY CodeDep"),
                                         dao::dbOpenSnapshot);
    for (; !rs.Eof(); rs.MoveNext()) out << ItemService(rs.Value(0).toString(), rs.Value(1).toString());
    return out;
}

std::optional<FicheSerVet> LitService(dao::Database& db, const QString& code) {
    dao::Recordset rs = db.OpenRecordset(QStringLiteral("SELECT ") + Champs +
                                             QStringLiteral(" FROM SerVet WHERE CodeDep = ?"),
                                         dao::dbOpenSnapshot, {code});
    if (rs.Eof()) return std::nullopt;
    return fiche(rs);
}

bool TableSerVetExiste(dao::Database& db) {
    return db.HasTable(QStringLiteral("SerVet"));
}

void CreeTableSerVet(dao::Database& db) {
    dao::TableDef t(QStringLiteral("SerVet"));
    struct C {
        const char* nom;
        int type;
        int taille;
        bool vide;
    };
    // `vide` becomes AllowZeroLength: Nom refuses an empty text, as EnregistreService does before
    // writing. SQL column names ignore case, so "Cdp" answers to the CdP of the queries.
    const C champs[] = {{"CodeDep", dao::dbText, 2, true}, {"Nom", dao::dbText, 30, false},
                        {"Adr1", dao::dbText, 30, true},   {"Adr2", dao::dbText, 30, true},
                        {"Ville", dao::dbText, 30, true},  {"Pays", dao::dbText, 30, true},
                        {"Cdp", dao::dbText, 5, true},     {"Ind", dao::dbText, 4, true},
                        {"Tel", dao::dbText, 10, true},    {"Adr3", dao::dbText, 30, true},
                        {"Fax", dao::dbText, 10, true},    {"DtModif", dao::dbDate, 0, false},
                        {"Mail", dao::dbText, 100, true}};
    for (const C& c : champs) {
        dao::Field f(QString::fromLatin1(c.nom), c.type, c.taille);
        f.AllowZeroLength = c.vide;
        t.Fields.push_back(f);
    }
    t.Indexes.emplace_back(QStringLiteral("CodeDep"), QStringList{QStringLiteral("CodeDep")}, true, true);
    db.CreateTable(t);
}

QString TelephoneStocke(const QString& saisie, bool masque, int longueur) {
    // `longueur` counts only without the mask: with 10, "12345678901" is stored as "1234567890".
    return masque ? ModVOLYRA::ValeurEnTete(saisie) : saisie.left(longueur);
}

QString EnregistreService(dao::Database& db, const FicheSerVet& f, bool creation, const QDate& jour,
                          const FicheSerVet* chargee, QString* avis) {
    // Only a creation checks the length; otherwise the code is just the key of the row to change.
    if (creation && f.CodeDep.size() != 2) return QStringLiteral("Le Code doit être sur 2 Chiffres");
    if (f.Nom.isEmpty()) return QStringLiteral("Le nom du service est obligatoire");
    // Opened before the existence test so that the test and the write belong to the same
    // transaction. The refusals below return without reaching Commit.
    dao::Transaction t(db, true);
    // The query yields 1 for an existing row, and Null when there is none.
    const bool existe =
        !db.Scalar(QStringLiteral("SELECT 1 FROM SerVet WHERE CodeDep = ?"), {f.CodeDep}).isNull();
    if (creation && existe) return QStringLiteral("Ce Code Existe Déja");
    // This order is shared by `champs` and by the parameters of both statements below; a change in
    // one must be made in all.
    const auto valeurs = [](const FicheSerVet& s) {
        return QVariantList{s.Nom,  s.Adr1, s.Adr2, s.Adr3, s.CdP, s.Ville,
                            s.Pays, s.Ind,  s.Tel,  s.Fax,  s.Mail};
    };
    const QDateTime stampe(jour, QTime(0, 0));
    try {
        // The comparison makes sense only if the loaded record is the row being saved, hence the
        // test on the code.
        if (!creation && chargee && chargee->CodeDep == f.CodeDep) {
            // Another station may have saved this service since it was shown: only what the user
            // changed is written.
            static const QStringList champs = {"Nom",  "Adr1", "Adr2", "Adr3", "CdP", "Ville",
                                               "Pays", "Ind",  "Tel",  "Fax",  "Mail"};
            static const std::map<QString, QString> libelles{
                {"Nom", "Nom"},         {"Adr1", "Adresse"}, {"Adr2", "Adresse 2"}, {"Adr3", "Adresse 3"},
                {"CdP", "Code Postal"}, {"Ville", "Ville"},  {"Pays", "Pays"},      {"Ind", "Indicatif"},
                {"Tel", "Téléphone"},   {"Fax", "Fax"},      {"Mail", "Mail"}};
            const QVariantList lus = valeurs(*chargee), saisis = valeurs(f);
            std::vector<dao::FieldChange> changes;
            // The three lists advance together: for each field, its name, the value shown and the
            // value entered, set against the stored row.
            for (int i = 0; i < champs.size(); ++i)
                changes.push_back(dao::ChangeOf(chargee->Stocke, champs[i], lus[i], saisis[i]));
            const ModVOLYRA::Reecriture e = ModVOLYRA::EcritChangements(
                db, QStringLiteral("SerVet"), {{QStringLiteral("CodeDep"), f.CodeDep}}, changes, chargee->Nom,
                libelles);
            // A row deleted meanwhile ends the save with its message as the refusal, before the
            // date is stamped.
            if (e.supprimee) return e.avis;
            // Not a refusal: the save goes on, and the caller can show the notice although the
            // result is empty.
            if (avis) *avis = e.avis;
            // Stamped even when no field was changed.
            db.Execute(QStringLiteral("UPDATE SerVet SET DtModif = ? WHERE CodeDep = ?"), {stampe, f.CodeDep},
                       dao::dbFailOnError);
        } else {
            // On this path nothing else reports a missing row: an UPDATE that matches no row is
            // not an error in SQL.
            if (!creation && !existe) return QStringLiteral("Ce service n'existe plus");
            // INSERT and UPDATE both put DtModif and CodeDep last, so one parameter list serves
            // the two.
            db.Execute(
                creation
                    ? QStringLiteral(
                          "INSERT INTO SerVet (Nom, Adr1, Adr2, Adr3, CdP, Ville, Pays, Ind, Tel, Fax, "
                          "Mail, DtModif, CodeDep) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                    : QStringLiteral(
                          "UPDATE SerVet SET Nom = ?, Adr1 = ?, Adr2 = ?, Adr3 = ?, CdP = ?, Ville = ?, "
                          "Pays = ?, Ind = ?, Tel = ?, Fax = ?, Mail = ?, DtModif = ? WHERE CodeDep = ?"),
                valeurs(f) + QVariantList{stampe, f.CodeDep}, dao::dbFailOnError);
        }
    } catch (const dao::Error& e) {
        // 3022 is the DAO number for a duplicate key. It can still come up after the test above if
        // another station adds the code in between. Other errors go on to the caller.
        if (e.Number() == 3022) return QStringLiteral("Ce Nom Existe Déja");
        throw;
    }
    // The only way to an empty result, which tells the caller that the service is saved.
    t.Commit();
    return {};
}

} // namespace VolyraVeterinary
