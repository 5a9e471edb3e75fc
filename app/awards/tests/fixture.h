#pragma once
// A small show for the awards tests: one category with its limits, two races, one cage type,
// awards worth 10, 15 and 15, a retired one worth 20 and one without a code; breeders 1 and 2
// registered (InsEnt) with their cages.
#include "app/tables/recompenses.h"
#include "core/app/tables.h"
#include "core/testkit/fixture.h"

namespace awards_test {

class Recompenses : public testkit::ShowOuverte {
protected:
    void SetUp() override {
        ShowOuverte::SetUp();
        for (const char* t : {"RecompenseV3", "Categorie", "TypeCage", "ParamPoint", "PrixH"})
            sql(QStringLiteral("DELETE FROM ") + t);
        testkit::AjouteCategorie(db, {.code = "1", .nbr1 = 3});
        sql("UPDATE Categorie SET Nbr2 = 1, NbrMini = 2, PointMini = 20 WHERE CodeCat = '1'");
        testkit::AjouteRace(db, {.code = "110101"});
        testkit::AjouteRace(db, {.code = "120202"});
        testkit::AjouteTypeCage(db, {.code = "1"});
        recompense(1, "TB", "Très bon", 10);
        recompense(2, "EX", "Excellent", 15);
        recompense(3, "HF", "Honneur", 15);
        recompense(4, "VX", "Ancienne", 20, true);
        testkit::AjouteEleveur(db, {.code = 1});
        testkit::AjouteEleveur(db, {.code = 2});
        testkit::AjouteInscription(db, {.code = 1});
        testkit::AjouteInscription(db, {.code = 2});
    }
    void recompense(int n, const QString& code, const QString& nom, double montant, bool retiree = false,
                    int ordre = 0) {
        testkit::Insere(db, "RecompenseV3",
                        {{"NRec", n},
                         {"CodeRec", code},
                         {"NomRec", nom},
                         {"Montant", montant},
                         {"ASupprimer", retiree},
                         {"Ordre", ordre}});
    }
    // The awards tab of the tables window renumbers award `de` to `a`: its cages follow.
    void renumerote(int de, int a) {
        const std::optional<VolyraTables::Recompense> chargee = VolyraTables::LitRecompense(db, de);
        ASSERT_TRUE(chargee);
        VolyraTables::Recompense r = *chargee;
        r.NRec = a;
        ASSERT_EQ(VolyraTables::EnregistreRecompense(db, r, de, false, &*chargee), QString());
    }
    qlonglong cage(int ele, long ncage, const QVariant& nrec = {}, const QString& race = "110101") {
        return testkit::AjouteCage(db, {.ele = ele, .race = race, .ncage = qlonglong(ncage), .nrec = nrec});
    }
    // A Currency field as a number.
    static double argent(const QVariant& v) {
        return v.typeId() == qMetaTypeId<dao::Currency>() ? v.value<dao::Currency>().toDouble()
                                                          : v.toDouble();
    }
    double prix(int ele) {
        return argent(db.Scalar("SELECT Recompense FROM InsEnt WHERE CodeEle = ?", {ele}));
    }
    QVariant champ(long ncage, const QString& f) {
        return db.Scalar("SELECT " + f + " FROM InsDet WHERE NCage = ?", {qlonglong(ncage)});
    }
};

} // namespace awards_test
