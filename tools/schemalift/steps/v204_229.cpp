// Steps 2.04 to 2.29: the registration memo, empty texts allowed, label colours, the judge of each
// cage taken from the old table Compte, dispatch and return modes, the sale lines made from the
// sold cages.
#include "tools/schemalift/detection.h"
#include "tools/schemalift/steps/etapes.h"

#include <QDateTime>
#include <map>

namespace schemalift {

namespace {

const QString kInsEnt = QStringLiteral("InsEnt");
const QString kInsDet = QStringLiteral("InsDet");
const QString kEleveur = QStringLiteral("Eleveur");
const QString kAcheteur = QStringLiteral("Acheteur");
// The date that stands for "never" in the date fields of the old steps.
const QString k1900 = QStringLiteral("1900-01-01 00:00:00");

} // namespace

bool CreeTableJournal(Cadre& c, const dao::TableDef& t, const QString& creation, const QStringList& index,
                      const QString& ajout) {
    c.Log(creation);
    for (const dao::Field& f : t.Fields) c.Log(QStringLiteral("Ajout champs ") + f.Name);
    for (const QString& l : index) c.Log(l);
    if (!ajout.isEmpty()) c.Log(ajout);
    return c.AjouteTable(t);
}

void Version204(Cadre& c) {
    c.Debut();
    c.Log(QStringLiteral("Ouverture table InsEnt"));
    c.Log(QStringLiteral("Création champ Mémo"));
    // Not required, the empty text allowed.
    c.Essaie([&] { c.Db.AppendField(kInsEnt, Champ(QStringLiteral("Memo"), dao::dbMemo, 0, true)); });
    c.Fin();
}

void Version207(Cadre& c) {
    struct Table {
        const char* log;
        const char* name;
        std::initializer_list<const char*> fields;
    };
    static const Table tables[] = {
        {"Ouverture table Eleveur", "Eleveur", {"Adr1", "Adr2", "Ville", "Pays", "Cdp", "Ind", "Tel"}},
        {"Ouverture tble Juge",
         "Juge",
         {"Pol", "Spe", "Nbr", "Adr1", "Adr2", "Ville", "Pays", "Cdp", "Ind", "Tel"}},
        {"Ouverture table SerVet", "SerVet", {"Adr1", "Adr2", "Ville", "Pays", "Cdp", "Ind", "Tel"}},
        {"Ouverture Table InsDet", "InsDet", {"CDV", "Rec"}},
        {"Ouverture Table InsEnt", "InsEnt", {"Txt", "Memo"}},
        {"Ouverture Table Tables", "Tables", {"Txt"}},
        {"Ouverture Table Etiq2", "Etiq2", {"Constante"}},
        {"Ouverture table Acheteur", "Acheteur", {"Adr1", "Adr2", "Ville", "Pays", "Cdp", "Ind", "Tel"}},
    };
    c.Debut();
    for (const Table& t : tables) {
        const QString table = QString::fromLatin1(t.name);
        c.Log(QString::fromLatin1(t.log));
        // Acheteur is gone once step 3.01 ran (a run stopped before its version was written), and
        // later steps drop fields of this list: there is nothing left to allow.
        if (!TestTable(c.Db, table)) {
            c.Log(QStringLiteral("Table %1 absente : pas de modification").arg(table));
            continue;
        }
        for (const char* f : t.fields) {
            const QString field = QString::fromLatin1(f);
            c.Log(QStringLiteral("Modifie Champs ") +
                  (field == QLatin1String("Cdp") ? QStringLiteral("CdP") : field));
            if (!TestChamp(c.Db, table, field)) {
                c.Log(QStringLiteral("Champ %1.%2 absent : pas de modification").arg(table, field));
                continue;
            }
            c.Essaie([&] {
                c.Db.SetFieldAllowZeroLength(table, field, true);
                if (table == kInsEnt && field == QLatin1String("Memo"))
                    c.Db.SetFieldRequired(table, field, false);
            });
        }
    }
    c.Fin();
}

void Version222(Cadre& c) {
    c.Debut();
    c.Log(QStringLiteral("Ouverture Table Etiq2"));
    // A second run stops here: the colours given since stay.
    if (!c.AjouteChamp(QStringLiteral("Etiq2"), Champ(QStringLiteral("Color"), dao::dbLong))) return;
    c.Log(QStringLiteral("Début initialisation Color à zéros"));
    c.Execute(QStringLiteral("UPDATE Etiq2 SET Color = 0 WHERE Color IS NULL"));
    c.Log(QStringLiteral("Fin initialisation Color à zéros"));
    c.Fin();
}

void Version224(Cadre& c) {
    c.Debut();
    c.Log(QStringLiteral("Ouverture table Etiq2"));
    c.Log(QStringLiteral("Ajoute Code 1 (Juge)"));
    // A row 1/5 that is there already (a second run) stays as it is.
    c.Essaie(
        [&] {
            dao::Recordset rs = c.Db.OpenRecordset(QStringLiteral("Etiq2"), dao::dbOpenTable);
            AjouteLigne(rs, {{QStringLiteral("Code"), QStringLiteral("1")},
                             {QStringLiteral("Seq"), 5},
                             {QStringLiteral("Titre"), QStringLiteral("Juge")},
                             {QStringLiteral("Constante"), QString(QLatin1String(""))},
                             {QStringLiteral("Aff"), true},
                             {QStringLiteral("PosH"), 3},
                             {QStringLiteral("PosB"), 0},
                             {QStringLiteral("PosL"), 3},
                             {QStringLiteral("Police"), QStringLiteral("Arial")},
                             {QStringLiteral("Size"), 16},
                             {QStringLiteral("Color"), 255}});
        },
        {3022});
    c.Log(QStringLiteral("Ouverture table InsEnt"));
    c.AjouteChamp(kInsEnt, Champ(QStringLiteral("Recompense"), dao::dbCurrency),
                  QStringLiteral("Recompense (dbCurrency)"));
    // Only the Null values: prize money stored since a first run stays.
    c.Log(QStringLiteral("Debut Initialise champs Recompense à zéros"));
    c.Execute(QStringLiteral("UPDATE InsEnt SET Recompense = 0 WHERE Recompense IS NULL"));
    c.Log(QStringLiteral("Fin Initialise champs Recompense à zéros"));
    c.Log(QStringLiteral("Ouverture Table InsDet"));
    c.AjouteChamp(kInsDet, Champ(QStringLiteral("CodeJuge"), dao::dbInteger));
    c.Log(QStringLiteral("Début initialise CodeJuge à zéros"));
    c.Execute(QStringLiteral("UPDATE InsDet SET CodeJuge = 0 WHERE CodeJuge IS NULL"));
    c.Log(QStringLiteral("Fin initialise CodeJuge à zéros"));

    const QString compte = QStringLiteral("Compte");
    c.Log(QStringLiteral("Ouverture tables Compte"));
    if (!TestTable(c.Db, compte)) {
        // Moved and dropped by a first run: the judges of the cages stay.
        c.Log(QStringLiteral("Table Compte absente : les juges sont déjà dans les cages"));
        c.Fin();
        return;
    }
    const bool lu = c.Essaie([&] {
        // The judge of each race, in stored order: the row read last wins for its race.
        dao::Recordset rs = c.Db.OpenRecordset(
            QStringLiteral("SELECT CodeJuge, CodeAni FROM Compte ORDER BY rowid"), dao::dbOpenSnapshot);
        for (; !rs.Eof(); rs.MoveNext()) {
            const QVariant juge = rs.Value(QStringLiteral("CodeJuge"));
            const QVariant race = rs.Value(QStringLiteral("CodeAni"));
            c.Log(QStringLiteral("Ajoute juge %1 pour race %2").arg(juge.toString(), race.toString()));
            if (juge.isNull()) {
                c.Log(QStringLiteral("Race %1 sans code juge : ses cages gardent 0").arg(race.toString()));
                continue;
            }
            c.Db.Execute(QStringLiteral("UPDATE InsDet SET CodeJuge = ? WHERE CodeAni = ?"), {juge, race},
                         dao::dbFailOnError);
        }
    });
    c.Log(QStringLiteral("Fermeture tables Compte"));
    if (!lu) return;
    c.Log(QStringLiteral("Suppression tables Compte"));
    c.Essaie([&] { c.Db.DeleteTable(compte); });
    c.Fin();
}

void Version226(Cadre& c) {
    c.Debut();
    c.Log(QStringLiteral("Ouverture table InsEnt"));
    const bool exp = c.AjouteChamp(kInsEnt, Champ(QStringLiteral("ModeExp"), dao::dbInteger));
    const bool ret = c.AjouteChamp(kInsEnt, Champ(QStringLiteral("ModeRet"), dao::dbInteger));
    // Each field is set only when this run created it: modes chosen since a first run stay.
    c.Log(QStringLiteral("Début initialisation ModeExp et ModeRet à zéros"));
    if (exp) c.Execute(QStringLiteral("UPDATE InsEnt SET ModeExp = 0"));
    if (ret) c.Execute(QStringLiteral("UPDATE InsEnt SET ModeRet = 0"));
    c.Log(QStringLiteral("Fin initialisation ModeExp et ModeRet à zéros"));
    for (const QString& table : {kEleveur, kAcheteur}) {
        c.Log(QStringLiteral("Ouverture table ") + table);
        if (!TestTable(c.Db, table)) {
            // Acheteur is merged into Eleveur by step 3.01.
            c.Log(QStringLiteral("Table %1 absente : pas de modification").arg(table));
            continue;
        }
        const bool nouveau = c.AjouteChamp(table, Champ(QStringLiteral("DerPrt"), dao::dbDate));
        c.Log(QStringLiteral("Début initialisation DerPrt à 01/01/1900"));
        if (nouveau) c.Execute(QStringLiteral("UPDATE %1 SET DerPrt = ?").arg(table), {k1900});
        c.Log(QStringLiteral("Fin initialisation DerPrt à 01/01/1900"));
    }
    c.Log(QStringLiteral("Ouverture table Tables"));
    // A row whose key is there already (a second run) keeps its values; the others are added.
    dao::Recordset tables;
    if (c.Essaie([&] { tables = c.Db.OpenRecordset(QStringLiteral("Tables"), dao::dbOpenTable); })) {
        struct Mode {
            const char* log;
            int arg;
            const char* txt;
        };
        for (const Mode& m : {Mode{"Ajout poste ME/Eleveur", 1, "Eleveur"},
                              Mode{"Ajout poste ME/Transporteur", 2, "Transporteur"}}) {
            c.Log(QString::fromLatin1(m.log));
            c.Essaie(
                [&] {
                    AjouteLigne(tables, {{QStringLiteral("Pos"), QStringLiteral("ME")},
                                         {QStringLiteral("Arg"), QString::number(m.arg)},
                                         {QStringLiteral("Nbr"), 0},
                                         {QStringLiteral("Txt"), QString::fromLatin1(m.txt)},
                                         {QStringLiteral("ON"), false}});
                },
                {3022});
        }
        tables.Close();
    }
    c.Log(QStringLiteral("Ouverture table Etiq2"));
    c.Log(QStringLiteral("Ajout Code1 (A Vendre)"));
    c.Essaie(
        [&] {
            dao::Recordset rs = c.Db.OpenRecordset(QStringLiteral("Etiq2"), dao::dbOpenTable);
            AjouteLigne(rs, {{QStringLiteral("Code"), QStringLiteral("1")},
                             {QStringLiteral("Seq"), 6},
                             {QStringLiteral("Titre"), QStringLiteral("A Vendre")},
                             {QStringLiteral("Aff"), true},
                             {QStringLiteral("Constante"), QStringLiteral(" ")},
                             {QStringLiteral("PosH"), 15},
                             {QStringLiteral("PosB"), 0},
                             {QStringLiteral("PosL"), 5},
                             {QStringLiteral("Police"), QStringLiteral("Arial")},
                             {QStringLiteral("Bold"), false},
                             {QStringLiteral("Italic"), false},
                             {QStringLiteral("Under"), false},
                             {QStringLiteral("Strike"), false},
                             {QStringLiteral("Size"), 18},
                             {QStringLiteral("Color"), 255}});
        },
        {3022});
    c.Fin();
}

void Version227(Cadre& c) {
    c.Debut();
    dao::TableDef t(QStringLiteral("Ventes"));
    t.Fields = {
        Champ(QStringLiteral("NCage"), dao::dbInteger),     Champ(QStringLiteral("Date"), dao::dbDate),
        Champ(QStringLiteral("TypeVente"), dao::dbText, 2), Champ(QStringLiteral("Paiment"), dao::dbText, 1),
        Champ(QStringLiteral("Pve"), dao::dbCurrency),      Champ(QStringLiteral("CodeAch"), dao::dbInteger)};
    t.Indexes = {Cle(QStringLiteral("Clef"), QStringLiteral("NCage;TypeVente;Date"), true, true)};
    const bool nouvelle = CreeTableJournal(c, t, QStringLiteral("Création table Ventes"),
                                           {QStringLiteral("Création index Clef")}, {});
    c.Log(QStringLiteral("Debut initialisation ventes"));
    const bool aConvertir = TestChamp(c.Db, kInsDet, QStringLiteral("CodeAch"));
    bool vide = nouvelle;
    if (!nouvelle)
        c.Essaie([&] { vide = c.Db.Scalar(QStringLiteral("SELECT count(*) FROM Ventes")).toInt() == 0; });
    if (!aConvertir || !vide) {
        // A first run made the sale lines already; doing it again would count every sale twice.
        c.Log(QStringLiteral("Ventes déjà initialisées : pas de conversion"));
    } else {
        c.Essaie([&] {
            dao::Recordset cages = c.Db.OpenRecordset(
                QStringLiteral(
                    "SELECT NCage, Pve, CodeAch, NbrVente FROM InsDet WHERE Vendu <> 0 ORDER BY rowid"),
                dao::dbOpenSnapshot);
            if (cages.Eof()) return;
            dao::Recordset ventes = c.Db.OpenRecordset(QStringLiteral("Ventes"), dao::dbOpenTable);
            QDateTime debut = QDateTime::currentDateTime();
            debut = debut.addMSecs(-debut.time().msec());
            // The lines of one cage lie a second apart; the next seconds of a cage number stay its own,
            // so two cages under one number (not yet numbered) keep their lines apart too.
            std::map<qlonglong, int> secondes;
            for (; !cages.Eof(); cages.MoveNext()) {
                const QVariant nbr = cages.Value(QStringLiteral("NbrVente"));
                // A sold cage without a count was sold once.
                const int ventesCage = nbr.isNull() ? 1 : nbr.toInt();
                const QVariant ncage = cages.Value(QStringLiteral("NCage"));
                for (int n = 1; n <= ventesCage; ++n) {
                    int& s = secondes[ncage.toLongLong()];
                    AjouteLigne(ventes, {{QStringLiteral("NCage"), ncage},
                                         {QStringLiteral("Paiment"), QStringLiteral("C")},
                                         {QStringLiteral("TypeVente"), QStringLiteral("Ve")},
                                         {QStringLiteral("Pve"), cages.Value(QStringLiteral("Pve"))},
                                         {QStringLiteral("CodeAch"), cages.Value(QStringLiteral("CodeAch"))},
                                         {QStringLiteral("Date"), debut.addSecs(s++)}});
                }
            }
        });
    }
    c.Log(QStringLiteral("Fin initialisation ventes"));
    c.Log(QStringLiteral("Ouverture table InsDet"));
    c.Log(QStringLiteral("Suppression champs CodeAch"));
    // The buyer lives on the sale lines from now on; the field goes only once they are written.
    if (aConvertir && c.Reussi()) c.Essaie([&] { c.Db.DeleteField(kInsDet, QStringLiteral("CodeAch")); });
    c.Fin();
}

// Step 2.29 changes nothing.
void Version229(Cadre&) {}

} // namespace schemalift
