// Step 4.01: the clubs of the breeders with their relation, and the final award table.
#include "tools/schemalift/detection.h"
#include "tools/schemalift/steps/etapes.h"

namespace schemalift {

namespace {

const QString kAucune = QStringLiteral(" Aucune société");

// The club "no club" that the step creates, or finds when it is there already: its number.
QVariant ClubAucun(Cadre& c) {
    c.Log(QStringLiteral("Ouvre table Société"));
    c.Log(QStringLiteral("Ajoute 1ere Société"));
    c.Essaie(
        [&] {
            dao::Recordset rs = c.Db.OpenRecordset(QStringLiteral("Societe"), dao::dbOpenTable);
            AjouteLigne(rs, {{QStringLiteral("NomSoc"), kAucune}});
        },
        {3022});
    QVariant n;
    c.Essaie(
        [&] { n = c.Db.Scalar(QStringLiteral("SELECT NSoc FROM Societe WHERE NomSoc = ?"), {kAucune}); });
    return n;
}

} // namespace

void Version401(Cadre& c) {
    c.Debut();
    if (!TestTable(c.Db, QStringLiteral("RecompenseV2")) && TestTable(c.Db, QStringLiteral("RecompenseV3")) &&
        TestChamp(c.Db, QStringLiteral("Eleveur"), QStringLiteral("NSoc"))) {
        // Written for one run: a second one would put every breeder back in the first club.
        c.Log(c.Nom() + QStringLiteral(" La base de Donnée à déja été modifiée"));
        c.Fin();
        return;
    }
    c.Log(QStringLiteral("Création table Societe"));
    dao::TableDef soc(QStringLiteral("Societe"));
    dao::Field nsoc = Champ(QStringLiteral("NSoc"), dao::dbLong);
    nsoc.Attributes = dao::dbAutoIncrField;
    soc.Fields = {nsoc, Champ(QStringLiteral("NomSoc"), dao::dbText, 50)};
    c.Log(QStringLiteral("Ajout champs NSoc"));
    c.Log(QStringLiteral("Ajout champs NomSoc"));
    soc.Indexes = {Cle(QStringLiteral("NSoc"), QStringLiteral("NSoc"), true, true),
                   Cle(QStringLiteral("NomSoc"), QStringLiteral("NomSoc"), false, true)};
    c.Log(QStringLiteral("Création index NSoc"));
    c.Log(QStringLiteral("Création index NomSoc"));
    c.AjouteTable(soc);

    c.Log(QStringLiteral("Ouverture Table Eleveur"));
    const bool nouveau = c.AjouteChamp(QStringLiteral("Eleveur"), Champ(QStringLiteral("NSoc"), dao::dbLong));
    // The club first, so that every breeder points to the number it really got.
    const QVariant club = ClubAucun(c);
    c.Log(QStringLiteral("Debut initialisation Eleveur"));
    if (nouveau && !club.isNull()) c.Execute(QStringLiteral("UPDATE Eleveur SET NSoc = ?"), {club});

    c.Log(QStringLiteral("Création Relation"));
    dao::Relation r;
    r.Name = QStringLiteral("Societe_Eleveur");
    r.ForeignTable = QStringLiteral("Eleveur");
    r.Table = QStringLiteral("Societe");
    r.Attributes = dao::dbRelationDeleteCascade | dao::dbRelationLeft;
    r.Fields = {{QStringLiteral("NSoc"), QStringLiteral("NSoc")}};
    c.Log(QStringLiteral("Ajout Relation"));
    c.Essaie([&] { c.Db.CreateRelation(r); });

    CreeTableRecompense(c, TableRecompense(QStringLiteral("RecompenseV3"), 10));
    c.Log(QStringLiteral("Debut initialisation RecompenseV3"));
    bool complet = false;
    c.Essaie([&] {
        dao::Recordset old = c.Db.OpenRecordset(QStringLiteral("SELECT * FROM RecompenseV2"));
        complet = true;
        if (old.Eof()) return;
        c.Log(QStringLiteral("Ouverture table RecompenseV3"));
        dao::Recordset neu = c.Db.OpenRecordset(QStringLiteral("RecompenseV3"), dao::dbOpenTable);
        for (; !old.Eof(); old.MoveNext()) {
            const QString code = old.Value(QStringLiteral("CodeRec")).toString().trimmed();
            const QString nom = old.Value(QStringLiteral("NomRec")).toString().trimmed();
            // The new text fields refuse an empty text: such an award is left out, the others go on.
            if (code.isEmpty() || nom.isEmpty()) {
                c.Log(QStringLiteral("Récompense « %1 » sans code ou sans nom : non reprise")
                          .arg(old.Value(QStringLiteral("CodeRec")).toString()));
                continue;
            }
            const bool ok = c.Essaie([&] {
                AjouteLigne(neu, {{QStringLiteral("NRec"), old.Value(QStringLiteral("NRec"))},
                                  {QStringLiteral("CodeRec"), code},
                                  {QStringLiteral("NomRec"), nom},
                                  {QStringLiteral("Montant"), old.Value(QStringLiteral("Montant"))},
                                  {QStringLiteral("Ordre"), old.Value(QStringLiteral("Ordre"))},
                                  {QStringLiteral("ASupprimer"), old.Value(QStringLiteral("ASupprimer"))}});
            });
            complet = complet && ok;
        }
    });
    // The old table goes only when every award reached the new one.
    if (complet && c.Reussi()) c.Essaie([&] { c.Db.DeleteTable(QStringLiteral("RecompenseV2")); });
    c.Fin();
}

} // namespace schemalift
