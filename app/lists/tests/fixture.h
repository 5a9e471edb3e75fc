#pragma once
// A fresh show opened as the main program opens it, with two breeders ("DUPONT Jean" with the
// form of address "M.", "MARTIN Paul"), the race "110101" "Coq" and the cage type "1" "Simple".
#include "core/app/etat.h"
#include "core/testkit/fixture.h"

class ListesTest : public testkit::ShowOuverte {
protected:
    void SetUp() override {
        testkit::ShowOuverte::SetUp();
        testkit::AjouteEleveur(db, {.code = 1, .nom = "DUPONT Jean", .pol = "M."});
        testkit::AjouteEleveur(db, {.code = 2, .nom = "MARTIN Paul"});
        testkit::AjouteRace(db, {.code = "110101", .nom = "Coq"});
        testkit::AjouteTypeCage(db, {.code = "1", .nom = "Simple"});
    }
    // A numbered cage offered at `pve`.
    qlonglong cage(qint32 n, const QString& race, int ele, double pve, const QString& type = "1") {
        return testkit::AjouteCage(db, {.ele = ele, .race = race, .type = type, .ncage = n, .pve = pve});
    }
};
