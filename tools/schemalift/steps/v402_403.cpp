// Steps 4.02 and 4.03: the third and fourth race names; ring numbers of 20 characters and the
// cage types in a table of their own.
#include "tools/schemalift/steps/etapes.h"

namespace schemalift {

void Version402(Cadre& c) {
    c.Debut();
    c.Log(QStringLiteral("Ouverture Table Animaux"));
    for (const QString& f : {QStringLiteral("Nom3"), QStringLiteral("Nom4")}) {
        const bool nouveau = c.AjouteChamp(QStringLiteral("Animaux"), Champ(f, dao::dbText, 30, true));
        c.Log(QStringLiteral("Initialise %1 Animaux à blancs").arg(f));
        if (nouveau) c.Execute(QStringLiteral("UPDATE Animaux SET %1 = '' WHERE %1 IS NULL").arg(f));
    }
    c.Fin();
}

namespace {

// A settings row TA that becomes a cage type; false (with the reason logged) when it does not fit,
// and the row then stays in Tables.
bool ConvertitTypeCage(Cadre& c, dao::Recordset& types, dao::Recordset& ta) {
    const QString type = ta.Value(QStringLiteral("Arg")).toString();
    QString nom = ta.Value(QStringLiteral("Txt")).toString();
    if (type.size() != 1 || nom.size() > 20) {
        c.Echec(QStringLiteral(
                    "Type de cage « %1 » (« %2 ») : code d'un caractère et nom de 20 caractères au plus "
                    "attendus, la ligne TA est conservée")
                    .arg(type, nom));
        return false;
    }
    if (nom.trimmed().isEmpty()) {
        // The name may not be empty: the type takes its code as its name.
        nom = type;
        c.Log(QStringLiteral("Type de cage %1 sans nom : nommé %1").arg(type));
    }
    return c.Essaie([&] {
        AjouteLigne(types, {{QStringLiteral("Type"), type},
                            {QStringLiteral("Nom"), nom},
                            {QStringLiteral("NbrA"), 1},
                            {QStringLiteral("VteM"), ta.Value(QStringLiteral("ON")).toBool()},
                            {QStringLiteral("Prix"), ta.Value(QStringLiteral("Nbr"))}});
    });
}

} // namespace

void Version403(Cadre& c) {
    c.Debut();
    const QString bague = QStringLiteral("Bague");
    c.Log(QStringLiteral("Ouverture Table Bague"));
    c.Log(QStringLiteral("Renome champs NBague en NBagueX"));
    // Copy and swap: the old ring numbers are dropped only once every row holds its copy.
    c.Suite({
        [&] { c.Db.RenameField(bague, QStringLiteral("NBague"), QStringLiteral("NBagueX")); },
        [&] {
            c.Log(QStringLiteral("Ajout champs NBague"));
            c.Db.AppendField(bague, Champ(QStringLiteral("NBague"), dao::dbText, 20));
        },
        [&] {
            c.Log(QStringLiteral("Ouvre table Bague pour convertir champs NBagueX"));
            c.Db.Execute(QStringLiteral("UPDATE Bague SET NBague = NBagueX"), {}, dao::dbFailOnError);
        },
        [&] {
            c.Log(QStringLiteral("Suppression champs NBagueX"));
            c.Db.DeleteField(bague, QStringLiteral("NBagueX"));
        },
    });

    c.Log(QStringLiteral("Création table TypeCage"));
    dao::TableDef t(QStringLiteral("TypeCage"));
    t.Fields = {Champ(QStringLiteral("Type"), dao::dbText, 1), Champ(QStringLiteral("Nom"), dao::dbText, 20),
                Champ(QStringLiteral("Prix"), dao::dbCurrency), Champ(QStringLiteral("NbrA"), dao::dbInteger),
                Champ(QStringLiteral("VteM"), dao::dbBoolean)};
    for (const dao::Field& f : t.Fields) c.Log(QStringLiteral("Ajout champs ") + f.Name);
    c.Log(QStringLiteral("Création Index Type"));
    t.Indexes = {Cle(QStringLiteral("Type"), QStringLiteral("Type"), true, true)};
    c.Log(QStringLiteral("Ajout table TypeCage"));
    c.AjouteTable(t);

    c.Log(QStringLiteral("Ouvre table Table pour convertir poste TA"));
    c.Essaie([&] {
        dao::Recordset ta = c.Db.OpenRecordset(QStringLiteral("SELECT * FROM Tables WHERE Pos = 'TA'"));
        if (ta.Eof()) return;
        dao::Recordset types = c.Db.OpenRecordset(QStringLiteral("TypeCage"), dao::dbOpenTable);
        for (; !ta.Eof(); ta.MoveNext())
            if (ConvertitTypeCage(c, types, ta)) c.Essaie([&] { ta.Delete(); });
    });
    c.Fin();
}

} // namespace schemalift
