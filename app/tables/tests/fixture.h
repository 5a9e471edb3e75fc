/*
 * Gives the table tests short calls that each put one row into the show database, filling the
 * columns a test does not care about with fixed values. Some go through the Ajoute functions of
 * the testkit, the others insert by SQL; neither way calls the save functions under test, so their
 * checks do not limit what a test can set up.
 */
#pragma once
// A fresh show database opened as the main program opens it, with helpers to add the rows that
// the reference tables are checked against (races, registered cages, points, sale lines).
#include "core/app/etat.h"
#include "core/testkit/fixture.h"

class ShowTest : public testkit::ShowOuverte {
protected:
    void race(const QString& code, const QString& taille = "A") {
        testkit::AjouteRace(db, {.code = code, .taille = taille});
    }
    void cage(long ncage, const QString& type = "1", int nrec = 0, int numeroPH = 0,
              const QString& taille = "A") {
        // The race code is fixed at 110001 whatever the size, so cages of several sizes can share
        // one race.
        testkit::AjouteCage(db, {.race = "110001",
                                 .taille = taille,
                                 .type = type,
                                 .ncage = static_cast<qlonglong>(ncage),
                                 .nrec = nrec,
                                 .numeroPH = numeroPH});
    }
    void categorie(const QString& code, const QString& nom) {
        testkit::AjouteCategorie(db, {.code = code, .nom = nom});
    }
    void typeCage(const QString& code, const QString& nom) {
        testkit::AjouteTypeCage(db, {.code = code, .nom = nom, .nomCourt = "C"});
    }
    void limite(const QString& cat, const QString& type, int mini, int maxi) {
        sql("INSERT INTO Cat_TypeCage (Cat, TypeCage, Mini, Maxi) VALUES (?, ?, ?, ?)",
            {cat, type, mini, maxi});
    }
    void points(int nrec, const QString& type, const QString& cat, int nbr) {
        sql("INSERT INTO ParamPoint (NRec, TypeCage, Cat, Nbr) VALUES (?, ?, ?, ?)", {nrec, type, cat, nbr});
    }
    void recompense(int n, const QString& code, double montant = 0) {
        // The name is made from the code, TB giving "Nom TB"; the delete mark and the order start
        // at 0.
        sql("INSERT INTO RecompenseV3 (NRec, CodeRec, NomRec, Montant, ASupprimer, Ordre) VALUES (?, ?, ?, "
            "?, 0, 0)",
            {n, code, "Nom " + code, montant});
    }
    void prix(int n, const QString& code, bool fait = false) {
        sql("INSERT INTO PrixH (NumeroPH, CodePH, NomPH, Fait) VALUES (?, ?, ?, ?)",
            {n, code, "Prix " + code, fait});
    }
};
