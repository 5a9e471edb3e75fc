/*
 * Prepares a small, known show for the registration tests, then lets each test add the rows it
 * needs. SetUp fills the settings, cage types, categories, races and breeders through the same
 * show database that the helpers use later. Neither breeder is marked as taking part, and no
 * registration or cage is stored by SetUp itself. Tests read results back with one-value queries
 * on the show database or on the work database, which ouvreTravail opens.
 */
#pragma once
// A fresh show opened as the main program opens it, with the fee settings, two cage types, two
// categories (1 with the member reduction), three races, two breeders and the helpers to add a
// stored registration; the work database in the job folder.
#include "core/app/etat.h"
#include "core/app/travail.h"
#include "core/testkit/fixture.h"

class InscriptionTest : public testkit::ShowOuverte {
protected:
    void SetUp() override {
        // The base class goes first, because the inserts below need its open show database.
        ShowOuverte::SetUp();
        // Only REDUC gets a value, 15; the fixed fee and the fixed reduction start at 0.
        for (const char* arg : {"FIXE", "REDUC", "REDUC2"})
            sql("INSERT INTO Tables (Pos, Arg, Txt, Nbr) VALUES ('FR', ?, 'Frais', ?)",
                {arg, QString::fromLatin1(arg) == "REDUC" ? 15.0 : 0.0});
        // ON is an SQL keyword, so the column name must stay in quotes.
        sql("INSERT INTO Tables (Pos, Arg, Txt, \"ON\") VALUES ('TC', 'A', 'Petite', 0)");
        sql("INSERT INTO Tables (Pos, Arg, Txt, \"ON\") VALUES ('TC', 'B', 'Grande', -1)");
        // Codes 1 and 3: the gap of a deleted type 2.
        testkit::AjouteTypeCage(db, {.code = "1", .nom = "Simple", .prix = 2.5});
        testkit::AjouteTypeCage(db, {.code = "3", .nom = "Double", .prix = 4});
        testkit::AjouteCategorie(db, {.code = "1", .nom = "Volailles", .reducMbr = true});
        testkit::AjouteCategorie(db, {.code = "11", .nom = "Grandes races", .reducMbr = false});
        testkit::AjouteCategorie(db, {.code = "2", .nom = "Lapins", .reducMbr = false});
        race("110101", "Coq", "Gaulois", "A");
        race("110102", "Coq", "Nain", "A");
        race("210101", "Lapin", "", "B");
        eleveur(1, "DUPONT Jean", true);
        eleveur(2, "MARTIN Paul", false);
    }
    QVariant valeur(const QString& s, const QVariantList& p = {}) { return db.Scalar(s, p); }
    QVariant travail(const QString& s, const QVariantList& p = {}) {
        return ModVOLYRA::DbTravail.Scalar(s, p);
    }
    void race(const QString& code, const QString& nom, const QVariant& nom2, const QString& taille) {
        testkit::AjouteRace(db, {.code = code, .nom = nom, .nom2 = nom2, .taille = taille, .champion = 7});
    }
    void eleveur(int code, const QString& nom, bool membre, bool inscrit = false) {
        testkit::AjouteEleveur(
            db, {.code = code, .nom = nom, .nsoc = 1, .mbr = membre, .prt = inscrit, .eleveur = true});
    }
    // The amount due is stored as 99 whatever cages the test adds, so it does not follow from
    // them.
    void inscription(int code, const QVariant& cdv = QString()) {
        testkit::AjouteInscription(
            db, {.code = code, .prp = 10, .prd = 99, .don = 1.5, .nbc = 2, .txt = "texte", .cdv = cdv});
    }
    // A stored cage; its CageID.
    int cage(int code, int seq, const QString& race, const QString& type = "1", bool gratuit = false,
             int points = 0, long ncage = 0) {
        // The returned key is what bague expects to attach a ring to this cage.
        return static_cast<int>(testkit::AjouteCage(db, {.ele = code,
                                                         .race = race,
                                                         .type = type,
                                                         .seq = seq,
                                                         .ncage = static_cast<qlonglong>(ncage),
                                                         .prv = 12.5,
                                                         .gratuit = gratuit,
                                                         .nbrPoint = points}));
    }
    void bague(int cageId, const QString& n) { testkit::AjouteBague(db, {.cageId = cageId, .numero = n}); }
    // A failed ASSERT_TRUE leaves only this helper; the calling test goes on unless it checks for
    // the failure itself.
    void ouvreTravail() { ASSERT_TRUE(ModVOLYRA::OuvreFichierTravail()); }
};
