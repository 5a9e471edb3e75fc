/*
 * Fills the show database that the testkit base opens with the rows a catalogue test needs. A test
 * adds groups, races, types, judges and breeders by code, then cages that name those codes; the
 * helpers here do not check them, so a test can leave a row out on purpose. The id returned by
 * cage() is what bague() takes, and contenu() reads back the file an output wrote.
 */
#pragma once
// A fresh show opened as the main program opens it, with helpers that add the rows a catalogue
// reads: breeders, races with their name lines, groups, cage types, judges, numbered cages (NCage
// set directly), rings and collections.
#include "core/app/etat.h"
#include "core/app/tables.h"
#include "core/testkit/fixture.h"

#include <QFile>
#include <QLocale>

class CatalogueTest : public testkit::ShowOuverte {
protected:
    // The default locale belongs to the whole process: text formatted through it takes French
    // forms during the test, and TearDown sets the C locale again before closing the show, in the
    // reverse order of this method.
    void SetUp() override {
        ShowOuverte::SetUp();
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    }
    void TearDown() override {
        QLocale::setDefault(QLocale::c());
        ShowOuverte::TearDown();
    }
    void eleveur(int code, const QString& nom, const QString& jouA = "A", bool prt = true) {
        testkit::AjouteEleveur(db, {.code = code, .nom = nom, .jouA = jouA, .prt = prt});
    }
    void race(const QString& code, const QString& nom, const QString& nom2 = {}, const QString& image = {}) {
        testkit::AjouteRace(db, {.code = code, .nom = nom, .nom2 = nom2, .image = image});
    }
    void categorie(const QString& code, const QString& nom, int nbrByCol = 0) {
        testkit::AjouteCategorie(db, {.code = code, .nom = nom, .nbrByCol = nbrByCol});
    }
    void typeCage(const QString& code, const QString& nom, const QString& court) {
        testkit::AjouteTypeCage(db, {.code = code, .nom = nom, .nomCourt = court});
    }
    void juge(int code, const QString& pol, const QString& nom) {
        testkit::AjouteJuge(db, {.code = code, .nom = nom, .pol = pol});
    }
    // Callers fill it by position, so the order of the fields matters: {10, 1, "110101", "1",
    // false, 5, 12.5, 1} is cage 10 of breeder 1, an adult, with judge 5, price 12.5 and award 1.
    // An invalid `points` means no points given, which a 0 could not say.
    struct Cage {
        long ncage;
        int ele;
        QString ani;
        QString type = "1";
        bool jeune = false;
        int juge = 0;
        double pve = 0;
        int nrec = 0;
        int ncollec = 0;
        QVariant points = {};
    };
    // The cage's CageID.
    qlonglong cage(const Cage& c) {
        return testkit::AjouteCage(db, {.ele = c.ele,
                                        .race = c.ani,
                                        .type = c.type,
                                        .ncage = static_cast<qlonglong>(c.ncage),
                                        .jeune = c.jeune,
                                        .pve = c.pve,
                                        .nbrPoint = c.points,
                                        .codeJuge = c.juge,
                                        .nrec = c.nrec,
                                        .ncollec = c.ncollec});
    }
    void bague(qlonglong cageId, const QString& n, double poids) {
        testkit::AjouteBague(db, {.cageId = cageId, .numero = n, .poids = poids});
    }
    // A show of three numbered cages of one breeder and one race.
    void troisCages() {
        categorie("11", "Grandes races");
        race("110101", "Brahma");
        typeCage("1", "Simple", "S");
        eleveur(1, "DUPONT Jean");
        for (int i = 1; i <= 3; ++i) cage({i, 1, "110101"});
        // The stored last cage number has to match the end of the loop above: both change
        // together.
        ModVOLYRA::EcritTables("N°", "CAGE", "DERNIER N° CAGE", 3, false);
    }
    static QByteArray contenu(const QString& f) {
        // A file that cannot be opened reads like an empty one.
        QFile file(f);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};
