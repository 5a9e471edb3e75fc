/*
 * Gives the race tests a base class whose setup opens the show database, switches the default
 * locale to French and stores size A, so that a race added with the default arguments names a size
 * that exists. The helpers write their rows directly, not through the rules being tested, and cage
 * and bague return the number of the new row for later queries. A derived class has to run this
 * SetUp before adding its own rows, because they go into the database opened here.
 */
#pragma once
// A fresh show database opened as the main program opens it, in French regional settings, with
// helpers to add races, sizes, categories, cages and rings.
#include "core/app/etat.h"
#include "core/testkit/fixture.h"

#include <QLocale>

class RacesTest : public testkit::ShowOuverte {
protected:
    void SetUp() override {
        ShowOuverte::SetUp();
        // Typed weights such as "2,5" and shown amounts such as "234,50" depend on this default.
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        taille("A", "Petite");
    }
    void TearDown() override {
        // The default locale belongs to the process, so it would stay French for the next test run
        // there.
        QLocale::setDefault(QLocale::c());
        ShowOuverte::TearDown();
    }
    QVariant valeur(const QString& s, const QVariantList& p = {}) { return db.Scalar(s, p); }
    void taille(const QString& code, const QString& nom, bool supprimee = false) {
        sql("INSERT INTO Tables (Pos, Arg, Txt, Nbr, \"ON\") VALUES ('TC', ?, ?, 0, ?)",
            {code, nom, supprimee});
    }
    void race(const QString& code, const QString& nom, const QString& nom2 = "", bool tri = false,
              int champion = 0, const QString& taille = "A") {
        testkit::AjouteRace(db, {.code = code,
                                 .nom = nom,
                                 .nom2 = nom2,
                                 .nom3 = "",
                                 .nom4 = "",
                                 .taille = taille,
                                 .tri = tri,
                                 .champion = champion,
                                 .image = ""});
    }
    void categorie(const QString& code, const QString& nom) {
        testkit::AjouteCategorie(db, {.code = code, .nom = nom});
    }
    // A registered cage of breeder `ele`; its CageID.
    int cage(const QString& codeAni, long ncage = 0, int ele = 1) {
        return static_cast<int>(
            testkit::AjouteCage(db, {.ele = ele, .race = codeAni, .ncage = static_cast<qlonglong>(ncage)}));
    }
    void eleveur(int code, const QString& nom) {
        testkit::AjouteEleveur(db, {.code = code, .nom = nom, .nsoc = 1, .prt = true, .eleveur = true});
    }
    int bague(int cageId, const QString& n, double poids = 1.5, int codeAch = 0, int facture = 0) {
        return static_cast<int>(testkit::AjouteBague(
            db, {.cageId = cageId, .numero = n, .poids = poids, .codeAch = codeAch, .nFacture = facture}));
    }
};
