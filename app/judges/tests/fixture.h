#pragma once
// A fresh show opened as the main program opens it, with the helpers that add judges, races and
// numbered cages for the judges' rules and windows.
#include "core/app/etat.h"
#include "core/testkit/fixture.h"

class JugesTest : public testkit::ShowOuverte {
protected:
    void juge(int code, const QString& nom, const QString& spe = "OOOOOOOOOO", bool actif = true,
              const QVariant& nbr = QString(50, QLatin1Char('0')), const QString& mail = {}) {
        testkit::Insere(db, "Juge",
                        {{"CodeJuge", code},
                         {"Nom", nom},
                         {"Pol", "M."},
                         {"Spe", spe},
                         {"Actif", actif},
                         {"Nbr", nbr},
                         {"Mail", mail}});
    }
    void race(const QString& code, const QString& nom) {
        testkit::AjouteRace(db, {.code = code, .nom = nom});
    }
    qlonglong cage(qint32 n, const QString& race, int juge = 0, bool jeune = false) {
        return testkit::AjouteCage(db, {.race = race, .ncage = n, .jeune = jeune, .codeJuge = juge});
    }
    QVariant valeur(const QString& s, const QVariantList& p = {}) { return db.Scalar(s, p); }
    QString nbr(int code) { return valeur("SELECT Nbr FROM Juge WHERE CodeJuge = ?", {code}).toString(); }
};
