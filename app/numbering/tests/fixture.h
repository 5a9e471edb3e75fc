/*
 * Gives the numbering tests short helpers to fill a show and read it back. Each test starts from
 * the state left by SetUp, adds its breeders, races, orders and cages, runs the code, then checks
 * columns of InsDet through champ, ncage and pve. The helpers do not create one another's rows, so
 * a test can leave a breeder or a category out on purpose.
 */
#pragma once
// A fresh show database opened as the main program opens it, with the rows the numbering reads
// written directly: categories, cage types, breeders, races, judges, registrations (InsEnt and
// InsDet), the margin and the currencies.
#include "core/app/etat.h"
#include "core/app/tables.h"
#include "core/testkit/fixture.h"

class NumerotationTest : public testkit::ShowOuverte {
protected:
    // The base class goes first because the margin is written into the show it opens. NbrDecimal
    // is a global that a test may change, so it is set again for each one.
    void SetUp() override {
        ShowOuverte::SetUp();
        ModVOLYRA::NbrDecimal = 2;
        marge(1.5);
    }
    QVariant val(const QString& s, const QVariantList& p = {}) { return db.Scalar(s, p); }

    // Stored in the tables only; a Generation carries its own Marge, which a test must set as
    // well.
    void marge(double m) { ModVOLYRA::EcritTables("FR", "MARGE", "Marge vente", m, false); }
    void devise(const QString& code, double taux) {
        ModVOLYRA::EcritTables("DV", code, "Devise " + code, taux, false);
    }
    void categorie(const QString& code, const QString& nom, bool continu = false) {
        testkit::AjouteCategorie(db, {.code = code, .nom = nom, .numeroteNCol = continu});
    }
    void typeCage(const QString& code, const QVariant& nom) {
        testkit::AjouteTypeCage(db, {.code = code, .nom = nom, .nomCourt = "C"});
    }
    // `jouA` is a QVariant so that a test can also pass Null or a letter other than A and J.
    void eleveur(int code, const QVariant& jouA = "A") {
        testkit::AjouteEleveur(db, {.code = code, .jouA = jouA, .prt = true});
        testkit::AjouteInscription(db, {.code = code});
    }
    void race(const QString& code, bool tri = false, int champion = 0) {
        testkit::AjouteRace(db, {.code = code, .tri = tri, .champion = champion});
    }
    void juge(int code, const QString& nbr) { testkit::AjouteJuge(db, {.code = code, .nbr = nbr}); }
    // The defaults describe an adult of category 1 without a price. Designated initialisers must
    // follow the order of these fields.
    struct Cage {
        int eleveur = 1;
        QString race = "110101";
        QString type = "1";
        bool jeune = false;
        double prv = 0;
        QString cdv = QString();
        int ncollec = 0;
        int juge = 0;
        int champion = 0;
    };
    // A registered cage (not numbered); its CageID.
    long cage(const Cage& c) {
        return static_cast<long>(testkit::AjouteCage(db, {.ele = c.eleveur,
                                                          .race = c.race,
                                                          .type = c.type,
                                                          .jeune = c.jeune,
                                                          .prv = c.prv,
                                                          .cdv = c.cdv,
                                                          .codeJuge = c.juge,
                                                          .champion = c.champion,
                                                          .ncollec = c.ncollec}));
    }
    // The column name is joined into the text because SQL cannot bind an identifier as a
    // parameter.
    QVariant champ(long cageId, const QString& field) {
        return val("SELECT " + field + " FROM InsDet WHERE CageID = ?", {static_cast<qlonglong>(cageId)});
    }
    long ncage(long cageId) { return champ(cageId, "NCage").toLongLong(); }
    double pve(long cageId) { return champ(cageId, "Pve").value<dao::Currency>().toDouble(); }
    // Adds rows from position 1 without removing any, so it is meant for a code that has no order
    // yet.
    void ordre(const QString& code, const std::vector<int>& criteres) {
        int k = 0;
        for (const int n : criteres)
            sql("INSERT INTO TriByCat (CodeCat, Ordre, Numero) VALUES (?, ?, ?)", {code, ++k, n});
    }
    // Also fails the test when the positions are not exactly 1, 2, 3 and so on.
    std::vector<int> ordreStocke(const QString& code) {
        std::vector<int> v;
        dao::Recordset rs =
            db.OpenRecordset("SELECT Ordre, Numero FROM TriByCat WHERE CodeCat = ? ORDER BY Ordre",
                             dao::dbOpenSnapshot, {code});
        int attendu = 1;
        for (; !rs.Eof(); rs.MoveNext()) {
            EXPECT_EQ(rs.Value(0).toInt(), attendu++); // no gap
            v.push_back(rs.Value(1).toInt());
        }
        return v;
    }
};
