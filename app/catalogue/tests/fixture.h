#pragma once
// A fresh show opened as the main program opens it, with helpers that add the rows a catalogue
// reads: breeders, races with their name lines, groups, cage types, judges, numbered cages (NCage
// set directly), rings and collections.
#include "core/app/etat.h"
#include "core/testkit/fixture.h"

#include <QFile>
#include <QLocale>

class CatalogueTest : public testkit::ShowOuverte {
protected:
    void SetUp() override {
        ShowOuverte::SetUp();
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    }
    void TearDown() override {
        QLocale::setDefault(QLocale::c());
        ShowOuverte::TearDown();
    }
    void eleveur(int code, const QString& nom, const QString& jouA = "A", bool prt = true) {
        sql("INSERT INTO Eleveur (CodeEle, Nom, JouA, Prt) VALUES (?, ?, ?, ?)", {code, nom, jouA, prt});
    }
    void race(const QString& code, const QString& nom, const QString& nom2 = {}, const QString& image = {}) {
        sql("INSERT INTO Animaux (CodeAni, Nom, Nom2, Image, Taille) VALUES (?, ?, ?, ?, 'A')",
            {code, nom, nom2, image});
    }
    void categorie(const QString& code, const QString& nom, int nbrByCol = 0) {
        sql("INSERT INTO Categorie (CodeCat, NomCat, NbrByCol) VALUES (?, ?, ?)", {code, nom, nbrByCol});
    }
    void typeCage(const QString& code, const QString& nom, const QString& court) {
        sql("INSERT INTO TypeCage (Type, Nom, NomCourt, Prix) VALUES (?, ?, ?, 2)", {code, nom, court});
    }
    void juge(int code, const QString& pol, const QString& nom) {
        sql("INSERT INTO Juge (CodeJuge, Pol, Nom) VALUES (?, ?, ?)", {code, pol, nom});
    }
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
        static int seq = 0;
        sql("INSERT INTO InsDet (CodeEle, CodeAni, Type, Seq, Taille, NCage, Jeune, PVe, CodeJuge, NRec, "
            "NCollec, "
            "NbrPoint) VALUES (?, ?, ?, ?, 'A', ?, ?, ?, ?, ?, ?, ?)",
            {c.ele, c.ani, c.type, ++seq, static_cast<qlonglong>(c.ncage), c.jeune, c.pve, c.juge, c.nrec,
             c.ncollec, c.points});
        return db.Scalar("SELECT CageID FROM InsDet WHERE NCage = ?", {static_cast<qlonglong>(c.ncage)})
            .toLongLong();
    }
    void bague(qlonglong cageId, const QString& n, double poids) {
        sql("INSERT INTO Bague (CageID, NBague, Poids) VALUES (?, ?, ?)", {cageId, n, poids});
    }
    static QByteArray contenu(const QString& f) {
        QFile file(f);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};
