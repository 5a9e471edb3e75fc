#pragma once
// A fresh show database opened as the main program opens it, with the rows the numbering reads
// written directly: categories, cage types, breeders, races, judges, registrations (InsEnt and
// InsDet), the margin and the currencies.
#include "core/app/etat.h"
#include "core/app/tables.h"
#include "core/testkit/fixture.h"

class NumerotationTest : public testkit::ShowOuverte {
protected:
    void SetUp() override {
        ShowOuverte::SetUp();
        ModVOLYRA::NbrDecimal = 2;
        marge(1.5);
    }
    QVariant val(const QString& s, const QVariantList& p = {}) { return db.Scalar(s, p); }

    void marge(double m) { ModVOLYRA::EcritTables("FR", "MARGE", "Marge vente", m, false); }
    void devise(const QString& code, double taux) {
        ModVOLYRA::EcritTables("DV", code, "Devise " + code, taux, false);
    }
    void categorie(const QString& code, const QString& nom, bool continu = false) {
        sql("INSERT INTO Categorie (CodeCat, NomCat, NumeroteNCol) VALUES (?, ?, ?)", {code, nom, continu});
    }
    void typeCage(const QString& code, const QVariant& nom) {
        sql("INSERT INTO TypeCage (Type, Nom, NomCourt, Prix) VALUES (?, ?, 'C', 2)", {code, nom});
    }
    void eleveur(int code, const QVariant& jouA = "A") {
        sql("INSERT INTO Eleveur (CodeEle, Nom, Prt, JouA) VALUES (?, ?, -1, ?)",
            {code, QStringLiteral("Eleveur %1").arg(code), jouA});
        sql("INSERT INTO InsEnt (CodeEle) VALUES (?)", {code});
    }
    void race(const QString& code, bool tri = false, int champion = 0) {
        sql("INSERT INTO Animaux (CodeAni, Nom, Tri, Taille, Champion) VALUES (?, ?, ?, 'A', ?)",
            {code, "Race " + code, tri, champion});
    }
    void juge(int code, const QString& nbr) {
        sql("INSERT INTO Juge (CodeJuge, Nom, Nbr) VALUES (?, ?, ?)",
            {code, QStringLiteral("Juge %1").arg(code), nbr});
    }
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
        const int seq =
            val("SELECT COALESCE(MAX(Seq), 0) + 1 FROM InsDet WHERE CodeEle = ?", {c.eleveur}).toInt();
        sql("INSERT INTO InsDet (CodeEle, CodeAni, Taille, Type, Seq, Jeune, Prv, CDV, NCollec, CodeJuge, "
            "Champion) "
            "VALUES (?, ?, 'A', ?, ?, ?, ?, ?, ?, ?, ?)",
            {c.eleveur, c.race, c.type, seq, c.jeune, c.prv, c.cdv, c.ncollec, c.juge, c.champion});
        return val("SELECT MAX(CageID) FROM InsDet").toLongLong();
    }
    QVariant champ(long cageId, const QString& field) {
        return val("SELECT " + field + " FROM InsDet WHERE CageID = ?", {static_cast<qlonglong>(cageId)});
    }
    long ncage(long cageId) { return champ(cageId, "NCage").toLongLong(); }
    double pve(long cageId) { return champ(cageId, "Pve").value<dao::Currency>().toDouble(); }
    void ordre(const QString& code, const std::vector<int>& criteres) {
        int k = 0;
        for (const int n : criteres)
            sql("INSERT INTO TriByCat (CodeCat, Ordre, Numero) VALUES (?, ?, ?)", {code, ++k, n});
    }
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
