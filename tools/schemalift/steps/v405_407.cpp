// Steps 4.05 to 4.07: race names of 40 characters, the member reduction per category, the
// veterinary service of a category, the services' modification date and wider e-mail address;
// the label layouts an earlier version seeded brought to the current ones.
#include "tools/schemalift/steps/etapes.h"

#include "schema/labels.h"

namespace schemalift {

// Widens the four names through temporary fields: append, copy, drop index and old fields, rename,
// rebuild the index. Once ok is false no later phase touches the table. Nothing tests the present
// width, so a second run goes through the whole swap again.
void Version405(Cadre& c) {
    c.Debut();
    const QString animaux = QStringLiteral("Animaux");
    c.Log(QStringLiteral("Ouverture Table Animaux"));
    const QStringList noms = {QStringLiteral("Nom"), QStringLiteral("Nom2"), QStringLiteral("Nom3"),
                              QStringLiteral("Nom4")};
    // Keeps what follows the first three letters: Nom gives NomB, Nom2 gives NomB2. The UPDATE
    // below spells these names out and must agree.
    auto temp = [](const QString& n) { return QStringLiteral("NomB") + n.mid(3); };
    // Copy and swap, stopping at the first failure: the old names go only once copied.
    bool ok = true;
    for (const QString& n : noms) {
        c.Log(QStringLiteral("Ajout champs ") + n);
        // After a failure the remaining fields are no longer tried, though their journal lines are
        // still written.
        ok = ok && c.Essaie([&] { c.Db.AppendField(animaux, Champ(temp(n), dao::dbText, 40, true)); });
    }
    if (ok) {
        c.Log(QStringLiteral("Initialise Nom à Nom4"));
        // One statement copies all four names, so there is a single result to test before anything
        // is deleted.
        ok = c.Essaie([&] {
            c.Db.Execute(
                QStringLiteral("UPDATE Animaux SET NomB = Nom, NomB2 = Nom2, NomB3 = Nom3, NomB4 = Nom4"), {},
                dao::dbFailOnError);
        });
    }
    if (ok) {
        c.Log(QStringLiteral("Delete Index Nom"));
        // The index has to go before the field Nom that it covers. An index already missing gives
        // 3265, which is allowed for.
        ok = c.Essaie([&] { c.Db.DeleteIndex(animaux, QStringLiteral("Nom")); }, {3265});
    }
    if (ok) {
        c.Log(QStringLiteral("Delete Field Nom à Nom4"));
        for (const QString& n : noms) ok = ok && c.Essaie([&] { c.Db.DeleteField(animaux, n); });
    }
    if (ok) {
        c.Log(QStringLiteral("Change NomBx en Nomx"));
        // Possible only now that the old fields are gone and their names are free.
        for (const QString& n : noms) ok = ok && c.Essaie([&] { c.Db.RenameField(animaux, temp(n), n); });
    }
    if (ok) {
        c.Log(QStringLiteral("Création Index Nom"));
        // Unique over both names: two races may share Nom as long as Nom2 differs. The swap is
        // complete by now, so the result does not go into ok.
        c.Essaie([&] {
            c.Db.CreateIndex(animaux, Cle(QStringLiteral("Nom"), QStringLiteral("Nom;Nom2"), false, true));
        });
    }
    // When the swap stopped but the Cadre still reports success, the step is marked as failed
    // here.
    if (!ok && c.Reussi()) c.Echec(c.Nom() + QStringLiteral(" interrompue"));
    c.Fin();
}

void Version406(Cadre& c) {
    c.Debut();
    c.Log(QStringLiteral("Ouverture Table Categorie"));
    const bool nouveau =
        c.AjouteChamp(QStringLiteral("Categorie"), Champ(QStringLiteral("ReducMbr"), dao::dbBoolean));
    c.Log(QStringLiteral("Initialise ReducMbr à Vrai"));
    // Access stores true as -1. Only a new field is filled, so a category set to false later stays
    // so on a second run.
    if (nouveau) c.Execute(QStringLiteral("UPDATE Categorie SET ReducMbr = -1"));
    c.Fin();
}

void Version407(Cadre& c) {
    c.Debut();
    c.Log(QStringLiteral("Ouverture Table Categorie"));
    const bool nomSerVet =
        c.AjouteChamp(QStringLiteral("Categorie"), Champ(QStringLiteral("NomSerVet"), dao::dbText, 30, true));
    c.Log(QStringLiteral("Initialise NomSerVet à Blanc"));
    if (nomSerVet) c.Execute(QStringLiteral("UPDATE Categorie SET NomSerVet = ''"));
    const QString servet = QStringLiteral("SerVet");
    c.Log(QStringLiteral("Ouverture Table SerVet"));
    // The result is kept for the Suite below, which fills the date only when the field was new.
    const bool dtModif = c.AjouteChamp(servet, Champ(QStringLiteral("DtModif"), dao::dbDate));
    c.Log(QStringLiteral("Ajout champs Mail2"));
    // The address is widened by copy and swap. Nulls become empty texts first, so that Mail2
    // receives no null, and Mail is deleted only after the copy.
    c.Suite({
        [&] { c.Db.AppendField(servet, Champ(QStringLiteral("Mail2"), dao::dbText, 100, true)); },
        [&] {
            c.Log(QStringLiteral("Initialise Mail à blanc si null"));
            c.Db.Execute(QStringLiteral("UPDATE SerVet SET Mail = '' WHERE Mail IS NULL"), {},
                         dao::dbFailOnError);
        },
        [&] {
            c.Log(QStringLiteral("Initialise Mail2 à Mail"));
            c.Db.Execute(QStringLiteral("UPDATE SerVet SET Mail2 = Mail"), {}, dao::dbFailOnError);
            // Dates already recorded by a DtModif field that existed before are left as they are.
            if (dtModif)
                c.Db.Execute(QStringLiteral("UPDATE SerVet SET DtModif = '2000-01-01 00:00:00'"), {},
                             dao::dbFailOnError);
        },
        [&] {
            c.Log(QStringLiteral("Delete Field Mail"));
            c.Db.DeleteField(servet, QStringLiteral("Mail"));
        },
        [&] {
            c.Log(QStringLiteral("Change Mail2 en Mail"));
            c.Db.RenameField(servet, QStringLiteral("Mail2"), QStringLiteral("Mail"));
        },
    });
    // The label layouts that earlier versions seeded, whose fields printed over each other.
    c.Log(QStringLiteral("Mise à jour des dispositions d'étiquettes d'origine"));
    // Has its own attempt and does not depend on the result of the address swap. The call returns
    // the number of layouts changed, which goes into the journal.
    c.Essaie([&] {
        c.Log(QStringLiteral("%1 disposition(s) mise(s) à jour").arg(schema::UpgradeSeededLabelRows(c.Db)));
    });
    c.Fin();
}

// Finds the procedure for a version written without its point: 404 stands for 4.04. A number
// without a step, such as 205, gives nullptr, so the caller has to test the result. A new step can
// be found only once it has its case here.
Procedure ProcedureEtape(int version) {
    switch (version) {
    case 204:
        return Version204;
    case 207:
        return Version207;
    case 222:
        return Version222;
    case 224:
        return Version224;
    case 226:
        return Version226;
    case 227:
        return Version227;
    case 229:
        return Version229;
    case 230:
        return Version230;
    case 301:
        return Version301;
    case 303:
        return Version303;
    case 304:
        return Version304;
    case 305:
        return Version305;
    case 306:
        return Version306;
    case 400:
        return Version400;
    case 401:
        return Version401;
    case 402:
        return Version402;
    case 403:
        return Version403;
    case 404:
        return Version404;
    case 405:
        return Version405;
    case 406:
        return Version406;
    case 407:
        return Version407;
    default:
        return nullptr;
    }
}

} // namespace schemalift
