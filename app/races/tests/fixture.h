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
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        taille("A", "Petite");
    }
    void TearDown() override {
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
        sql("INSERT INTO Animaux (CodeAni, Nom, Nom2, Nom3, Nom4, Taille, Tri, Champion, Image) VALUES (?, "
            "?, ?, "
            "'', '', ?, ?, ?, '')",
            {code, nom, nom2, taille, tri, champion});
    }
    void categorie(const QString& code, const QString& nom) {
        sql("INSERT INTO Categorie (CodeCat, NomCat) VALUES (?, ?)", {code, nom});
    }
    // A registered cage of breeder `ele`; its CageID.
    int cage(const QString& codeAni, long ncage = 0, int ele = 1) {
        static int seq = 0;
        sql("INSERT INTO InsDet (CodeEle, CodeAni, Taille, Type, Seq, NCage) VALUES (?, ?, 'A', '1', ?, ?)",
            {ele, codeAni, ++seq, static_cast<qlonglong>(ncage)});
        return valeur("SELECT MAX(CageID) FROM InsDet").toInt();
    }
    void eleveur(int code, const QString& nom) {
        sql("INSERT INTO Eleveur (CodeEle, Nom, NSoc, Eleveur, Prt) VALUES (?, ?, 1, -1, -1)", {code, nom});
    }
    int bague(int cageId, const QString& n, double poids = 1.5, int codeAch = 0, int facture = 0) {
        sql("INSERT INTO Bague (CageID, NBague, Poids, CodeAch, NFacture) VALUES (?, ?, ?, ?, ?)",
            {cageId, n, poids, codeAch, facture});
        return valeur("SELECT MAX(BagueID) FROM Bague").toInt();
    }
};
