#include "app/veterinary/servet.h"

#include "core/app/saisie.h"

namespace VolyraVeterinary {

namespace {

const QString Champs =
    QStringLiteral("CodeDep, Nom, Adr1, Adr2, Adr3, CdP, Ville, Pays, Ind, Tel, Fax, Mail, DtModif");

FicheSerVet fiche(const dao::Recordset& rs) {
    FicheSerVet f;
    QString* cibles[] = {&f.CodeDep, &f.Nom,  &f.Adr1, &f.Adr2, &f.Adr3, &f.CdP,
                         &f.Ville,   &f.Pays, &f.Ind,  &f.Tel,  &f.Fax,  &f.Mail};
    for (int i = 0; i < 12; ++i) *cibles[i] = rs.Value(i).toString();
    f.DtModif = rs.Value(12);
    return f;
}

} // namespace

QString ItemService(const QString& code, const QString& nom) {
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
    return masque ? ModVOLYRA::ValeurEnTete(saisie) : saisie.left(longueur);
}

QString EnregistreService(dao::Database& db, const FicheSerVet& f, bool creation, const QDate& jour) {
    if (creation && f.CodeDep.size() != 2) return QStringLiteral("Le Code doit être sur 2 Chiffres");
    if (f.Nom.isEmpty()) return QStringLiteral("Le nom du service est obligatoire");
    dao::Transaction t(db, true);
    const bool existe =
        !db.Scalar(QStringLiteral("SELECT 1 FROM SerVet WHERE CodeDep = ?"), {f.CodeDep}).isNull();
    if (creation && existe) return QStringLiteral("Ce Code Existe Déja");
    if (!creation && !existe) return QStringLiteral("Ce service n'existe plus");
    const QVariantList valeurs{f.Nom,    f.Adr1, f.Adr2, f.Adr3, f.CdP,  f.Ville,
                               f.Pays,   f.Ind,  f.Tel,  f.Fax,  f.Mail, QDateTime(jour, QTime(0, 0)),
                               f.CodeDep};
    try {
        db.Execute(creation
                       ? QStringLiteral(
                             "INSERT INTO SerVet (Nom, Adr1, Adr2, Adr3, CdP, Ville, Pays, Ind, Tel, Fax, "
                             "Mail, DtModif, CodeDep) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                       : QStringLiteral(
                             "UPDATE SerVet SET Nom = ?, Adr1 = ?, Adr2 = ?, Adr3 = ?, CdP = ?, Ville = ?, "
                             "Pays = ?, Ind = ?, Tel = ?, Fax = ?, Mail = ?, DtModif = ? WHERE CodeDep = ?"),
                   valeurs, dao::dbFailOnError);
    } catch (const dao::Error& e) {
        if (e.Number() == 3022) return QStringLiteral("Ce Nom Existe Déja");
        throw;
    }
    t.Commit();
    return {};
}

} // namespace VolyraVeterinary
