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
        ShowOuverte::SetUp();
        for (const char* arg : {"FIXE", "REDUC", "REDUC2"})
            sql("INSERT INTO Tables (Pos, Arg, Txt, Nbr) VALUES ('FR', ?, 'Frais', ?)",
                {arg, QString::fromLatin1(arg) == "REDUC" ? 15.0 : 0.0});
        sql("INSERT INTO Tables (Pos, Arg, Txt, \"ON\") VALUES ('TC', 'A', 'Petite', 0)");
        sql("INSERT INTO Tables (Pos, Arg, Txt, \"ON\") VALUES ('TC', 'B', 'Grande', -1)");
        // Codes 1 and 3: the gap of a deleted type 2.
        sql("INSERT INTO TypeCage (Type, Nom, Prix) VALUES ('1', 'Simple', 2.5)");
        sql("INSERT INTO TypeCage (Type, Nom, Prix) VALUES ('3', 'Double', 4)");
        sql("INSERT INTO Categorie (CodeCat, NomCat, ReducMbr) VALUES ('1', 'Volailles', -1)");
        sql("INSERT INTO Categorie (CodeCat, NomCat, ReducMbr) VALUES ('11', 'Grandes races', 0)");
        sql("INSERT INTO Categorie (CodeCat, NomCat, ReducMbr) VALUES ('2', 'Lapins', 0)");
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
        sql("INSERT INTO Animaux (CodeAni, Nom, Nom2, Taille, Champion) VALUES (?, ?, ?, ?, 7)",
            {code, nom, nom2, taille});
    }
    void eleveur(int code, const QString& nom, bool membre, bool inscrit = false) {
        sql("INSERT INTO Eleveur (CodeEle, Nom, Mbr, Prt, Eleveur, NSoc) VALUES (?, ?, ?, ?, -1, 1)",
            {code, nom, membre, inscrit});
    }
    void inscription(int code, const QVariant& cdv = QString()) {
        sql("INSERT INTO InsEnt (CodeEle, PrP, PrD, Don, NbC, Txt, CDV) VALUES (?, 10, 99, 1.5, 2, 'texte', "
            "?)",
            {code, cdv});
    }
    // A stored cage; its CageID.
    int cage(int code, int seq, const QString& race, const QString& type = "1", bool gratuit = false,
             int points = 0, long ncage = 0) {
        sql("INSERT INTO InsDet (CodeEle, Seq, CodeAni, Taille, Type, Gratuit, NbrPoint, NCage, PrV) VALUES "
            "(?, ?, "
            "?, 'A', ?, ?, ?, ?, 12.5)",
            {code, seq, race, type, gratuit, points, static_cast<qlonglong>(ncage)});
        return valeur("SELECT CageID FROM InsDet WHERE CodeEle = ? AND Seq = ?", {code, seq}).toInt();
    }
    void bague(int cageId, const QString& n) {
        sql("INSERT INTO Bague (CageID, NBague, Poids) VALUES (?, ?, 1.5)", {cageId, n});
    }
    void ouvreTravail() { ASSERT_TRUE(ModVOLYRA::OuvreFichierTravail()); }
};
