#pragma once
// A fresh show opened as the main program opens it, ready for the sale desk: margins 1.2 and 1.1
// (member), two decimals, a whole-cage type "1" and a one-animal-per-sale type "2", the currency
// CH at 0.5, three exhibitors (1 and 3 in the show's currency, 2 registered in CH), a buyer 10,
// two annex items, and the cages of the tests; the lock database beside the show on demand.
#include "app/sales/verrou.h"
#include "app/sales/voly_ven.h"
#include "core/app/etat.h"
#include "core/app/testlook.h"
#include "core/testkit/fixture.h"
#include "platform/ui/barreetat.h"

#include <csignal>
#include <cstdio>
#include <exception>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

class VenteTest : public testkit::ShowOuverte {
protected:
    // CageIDs.
    int cage1 = 0, cage2 = 0, cage3 = 0, cage4 = 0, cage5 = 0;
    int bague1a = 0, bague1b = 0, bague4a = 0, bague4b = 0, bague4c = 0;

    void SetUp() override {
        ShowOuverte::SetUp();
        ecrit("FR", "MARGE", 1.2);
        ecrit("FR", "MARGE2", 1.1);
        sql("INSERT INTO Tables (Pos, Arg, Txt, Nbr) VALUES ('DV', 'CH', 'Francs', 0.5)");
        testkit::AjouteTypeCage(db, {.code = "1", .nom = "Simple", .prix = 2});
        testkit::AjouteTypeCage(db, {.code = "2", .nom = "Lot", .prix = 3});
        sql("UPDATE TypeCage SET VteM = -1 WHERE Type = '2'");
        testkit::AjouteRace(db, {.code = "110101", .nom = "Coq", .nom2 = "Gaulois"});
        testkit::AjouteEleveur(db, {.code = 1, .nom = "DUPONT Jean", .prt = true, .eleveur = true});
        testkit::AjouteEleveur(db, {.code = 2, .nom = "MÜLLER Hans", .prt = true, .eleveur = true});
        testkit::AjouteEleveur(db, {.code = 3, .nom = "SANS INSCRIPTION", .prt = true, .eleveur = true});
        testkit::AjouteEleveur(
            db, {.code = 10, .nom = "ACHETEUR Marc", .pol = "M.", .prt = true, .eleveur = true});
        testkit::AjouteEleveur(db, {.code = 11, .nom = "MEMBRE Luc", .pol = "M.", .mbr = true});
        sql("UPDATE Eleveur SET Acheteur = -1 WHERE CodeEle IN (10, 11)");
        testkit::AjouteInscription(db, {.code = 1});
        testkit::AjouteInscription(db, {.code = 2, .cdv = "CH"});
        testkit::AjouteInscription(db, {.code = 10});
        cage1 = cage(1, 1, 1, 25, "1");
        cage2 = cage(1, 2, 2, 40, "1", "CH");
        cage3 = cage(2, 1, 3, 40, "1");
        cage4 = cage(1, 3, 4, 10, "2");
        cage5 = cage(3, 1, 5, 10, "1");
        bague1a = bague(cage1, "FR-1a");
        bague1b = bague(cage1, "FR-1b");
        bague4a = bague(cage4, "FR-4a");
        bague4b = bague(cage4, "FR-4b");
        bague4c = bague(cage4, "FR-4c");
        sql("INSERT INTO Emballage (CodeEmb, NomEmb, Prix, ASupprimer) VALUES (1, 'Carton', 2.5, 0)");
        sql("INSERT INTO Emballage (CodeEmb, NomEmb, Prix, ASupprimer) VALUES (12, 'Caisse bois', 8, 0)");
        sql("INSERT INTO Emballage (CodeEmb, NomEmb, Prix, ASupprimer) VALUES (3, 'Retiré', 1, -1)");
        ecrit("N°", "FACTURE", 41);
        ModVOLYRA::NbrDecimal = 2;
    }
    void ecrit(const QString& pos, const QString& arg, double nbr) {
        sql("DELETE FROM Tables WHERE Pos = ? AND Arg = ?", {pos, arg});
        sql("INSERT INTO Tables (Pos, Arg, Txt, Nbr) VALUES (?, ?, 'x', ?)", {pos, arg, nbr});
    }
    int cage(int ele, int seq, int ncage, double prv, const QString& type, const QVariant& cdv = {}) {
        return static_cast<int>(testkit::AjouteCage(db, {.ele = ele,
                                                         .type = type,
                                                         .seq = seq,
                                                         .ncage = ncage,
                                                         .prv = prv,
                                                         .pve = prv * 1.2,
                                                         .cdv = cdv}));
    }
    int bague(int cageId, const QString& n) {
        return static_cast<int>(testkit::AjouteBague(db, {.cageId = cageId, .numero = n}));
    }
    QVariant valeur(const QString& s, const QVariantList& p = {}) { return db.Scalar(s, p); }
    // An amount (a Currency field, or a Single), 0 for Null.
    double montant(const QString& s, const QVariantList& p = {}) {
        const QVariant v = db.Scalar(s, p);
        return v.typeId() == qMetaTypeId<dao::Currency>() ? v.value<dao::Currency>().toDouble()
                                                          : v.toDouble();
    }
    int compteur() { return ligne(path, "N°", "FACTURE", "Nbr").toInt(); }

    // The lock database beside the show, opened as in multi-user mode.
    void ouvreVerrous() {
        ModVOLYRA::NomTestLook = shows + "TestLook.Exp";
        ModVOLYRA::OuvreTestLook();
        ModVOLYRA::MultiUtilisateur = true;
    }

    // Runs each station in a child process at once, on its own connections to the show (and to the
    // lock database when it is open here), then opens the show again here. A child's failure (or
    // exception) fails the test; a child may also end itself (then `tue` says which).
    void postes(int n, const std::function<void(int)>& station, const std::function<bool(int)>& tue = {}) {
        const bool verrous = ModVOLYRA::DbLook.isOpen();
        ModVOLYRA::EtatInitial();
        dao::DBEngine::SetBusyTimeout(20000);
        std::vector<pid_t> fils;
        for (int i = 1; i <= n; ++i) {
            const pid_t f = ::fork();
            ASSERT_GE(f, 0);
            if (f == 0) {
                int rc = 0;
                try {
                    ouvre(path);
                    ModVOLYRA::NbrDecimal = 2;
                    if (verrous) ouvreVerrous();
                    station(i);
                    rc = HasFailure() ? 1 : 0;
                } catch (...) {
                    rc = 2;
                }
                ::_exit(rc);
            }
            fils.push_back(f);
        }
        for (int i = 1; i <= n; ++i) {
            int etat = 0;
            ASSERT_EQ(::waitpid(fils[i - 1], &etat, 0), fils[i - 1]);
            if (tue && tue(i)) {
                EXPECT_TRUE(WIFSIGNALED(etat)) << "station " << i;
            } else {
                ASSERT_TRUE(WIFEXITED(etat)) << "station " << i;
                EXPECT_EQ(WEXITSTATUS(etat), 0) << "station " << i;
            }
        }
        ouvre(path);
        ModVOLYRA::NbrDecimal = 2;
        if (verrous) ouvreVerrous();
    }

    // Another program of this user on this computer, in a child process: it takes the cage's lock
    // under its own identity, on a connection of its own to the lock database, and runs until it
    // is killed (`tue`); its pid, once the lock is taken.
    pid_t programmeVoisin(int32_t ncage) {
        const QString fichier = ModVOLYRA::DbLook.Name();
        int tube[2];
        EXPECT_EQ(::pipe(tube), 0);
        const pid_t f = ::fork();
        if (f == 0) {
            ::close(tube[0]);
            char pris = '0';
            try {
                VolyraSales::ImposeNomPoste(QString());
                dao::Database look = dao::DBEngine::OpenDatabase(fichier);
                if (VolyraSales::PrendVerrou(look, ncage, VolyraSales::NomPoste()).pris) pris = '1';
            } catch (const std::exception& e) {
                // The test sees '0' and fails; the reason goes to its output.
                std::fprintf(stderr, "programme voisin : %s\n", e.what());
            } catch (...) {
                std::fprintf(stderr, "programme voisin : erreur inconnue\n");
            }
            if (::write(tube[1], &pris, 1) != 1) ::_exit(1);
            for (;;) ::pause();
        }
        ::close(tube[1]);
        char pris = 0;
        EXPECT_EQ(::read(tube[0], &pris, 1), 1);
        ::close(tube[0]);
        EXPECT_EQ(pris, '1');
        return f;
    }
    static void tue(pid_t f) {
        ::kill(f, SIGKILL);
        int etat = 0;
        EXPECT_EQ(::waitpid(f, &etat, 0), f);
    }
};

// The window Voly_Ven opened offscreen on that show, printing to the recording printer; what a
// test writes first goes in AvantOuverture.
class FenetreVenteTest : public VenteTest {
protected:
    std::unique_ptr<Voly_Ven> w;
    virtual void AvantOuverture() {}
    void SetUp() override {
        VenteTest::SetUp();
        enregistreur();
        AvantOuverture();
        w = std::make_unique<Voly_Ven>();
        w->show();
    }
    void TearDown() override {
        w.reset();
        VenteTest::TearDown();
    }
    QString statut() const { return w->Stb->Texte(1); }
};
