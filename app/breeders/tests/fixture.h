/*
 * Gives the tests a breeder from a code and a name, and fills in the rest with fixed values.
 * Clubs, registrations and sales are separate rows that refer to him or to his club by number, so
 * a test adds the ones it needs.
 */
#pragma once
// A fresh show database opened as the main program opens it, with helpers to add breeders,
// clubs, registrations and sales.
#include "core/app/etat.h"
#include "core/testkit/fixture.h"

class EleveursTest : public testkit::ShowOuverte {
protected:
    QVariant valeur(const QString& s, const QVariantList& p = {}) { return db.Scalar(s, p); }
    struct E {
        int code;
        QString nom;
        QVariant pays = QVariant();
        QVariant cdp = QVariant();
        // No club row is made for this number; a test that needs one calls club().
        int nsoc = 1;
    };
    void eleveur(const E& e) {
        // Old enough for the purge test, whose limit is 1 January 2022.
        const QDateTime jadis(QDate(2020, 1, 1), QTime(0, 0));
        testkit::AjouteEleveur(db, {.code = e.code,
                                    .nom = e.nom,
                                    .pays = e.pays,
                                    .cdp = e.cdp,
                                    .pol = "M",
                                    .jouA = "A",
                                    .nsoc = e.nsoc,
                                    .eleveur = true,
                                    .derPrt = jadis,
                                    .derAchat = jadis});
    }
    void club(int nsoc, const QString& nom) {
        sql("INSERT INTO Societe (NSoc, NomSoc) VALUES (?, ?)", {nsoc, nom});
    }
    void inscription(int code, int grp = 0) { testkit::AjouteInscription(db, {.code = code, .grp = grp}); }
    // Leaves the breeder's Acheteur flag alone; a test sets it itself.
    void vente(long ncage, int acheteur) {
        sql("INSERT INTO Ventes (NCage, TypeVente, Date, Paiment, Pve, CodeAch, NFacture) VALUES (?, 'Ve', "
            "'2024-05-01 10:00:00', 'E', 0, ?, 1)",
            {static_cast<qlonglong>(ncage), acheteur});
    }
};
