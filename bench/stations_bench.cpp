// A show day at several stations at once on one generated show: each station a process of its own
// running the rules the windows call (sale desks contending for a hot set of cages with their
// locks, cancellations and invoice closes; award entry; late registrations and rings; the
// secretary's catalogue, counts, sold list, register and labels in a loop), at a pace of pauses
// between steps, with stations killed and started again on the way. It prints, per action, the
// count and p50 / p95 / p99 / max, then checks the show with its own plain SQL reader, not with the
// code it times: no cage sold twice, no invoice shared, lines and credits and prize money matching
// what they come from, every cancellation balanced, no lock left, nothing reported done missing,
// no error at any station. The last line is the verdict; the exit code says it too.
//
//   stations_bench [--stations 8] [--pause 100-2000] [--seconds 600] [--kills 0] [--cages 20000]
//                  [--hot 200] [--seed N] [--secretary tout] [--rounds 1]
//   stations_bench --syncs N [--single] [--cages 20000]
//
// `--pause 0` removes the pauses (each station as fast as it can). `--secretary` names the kinds of
// the secretary's runs (tout: each in turn, three of the counts; catalogue, comptages (the eight
// counts in turn), liste-vendue, registre, etiquettes: that one alone); with several, comma-separated, one
// run of the stations is made for each on a show of its own, `--rounds` times over in turn, and the desks'
// times are set side by side.
#include "app/awards/saisie.h"
#include "app/catalogue/production.h"
#include "app/counts/comptages.h"
#include "app/labels/cages.h"
#include "app/registrations/inscription.h"
#include "app/registrations/sauvegarde.h"
#include "app/sales/annulation.h"
#include "app/sales/listes.h"
#include "app/sales/recap.h"
#include "app/sales/ventes.h"
#include "app/sales/verrou.h"
#include "bench/programshow.h"
#include "bench/recompenses.h"
#include "bench/showmain.h"
#include "core/app/etat.h"
#include "core/app/testlook.h"
#include "platform/dao/ecritures.h"
#include "schema/create.h"
#include "schema/work_lock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStringList>
#include <QTextStream>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sqlite3.h>
#include <stdexcept>
#include <vector>

namespace {

// ---- what every station is told ----------------------------------------------------------------

enum class Role { Vente, Recompense, Inscription, Secretariat };

// The mix of a show day, in the order stations are added: with 8, four sale desks, two award
// entries, one station for late registrations and one secretary.
Role RoleDe(int station) {
    static const Role ordre[] = {Role::Vente,      Role::Inscription, Role::Secretariat, Role::Vente,
                                 Role::Recompense, Role::Vente,       Role::Recompense,  Role::Vente};
    return ordre[station % 8];
}
const char* NomRole(Role r) {
    switch (r) {
    case Role::Vente:
        return "vente";
    case Role::Recompense:
        return "recompense";
    case Role::Inscription:
        return "inscription";
    case Role::Secretariat:
        return "secretariat";
    }
    return "";
}

struct Reglage {
    int stations = 8;
    int pauseMin = 100, pauseMax = 2000; // ms between two steps of a station
    int secondes = 600;
    int kills = 0;
    int cages = 20000;
    int chaudes = 200; // the hot set the desks contend for
    quint32 graine = 1;
    QString secretariat = QStringLiteral("tout"); // the secretary's runs: all in turn, or one kind
};

// Every station knows how many stations of each role run and which one it is among them.
struct Place {
    Role role = Role::Vente;
    int rang = 0;   // its rank among the stations of its role
    int nombre = 1; // how many stations have that role
};
Place PlaceDe(int station, int stations) {
    Place p;
    p.role = RoleDe(station);
    p.nombre = 0;
    for (int i = 0; i < stations; ++i) {
        if (RoleDe(i) != p.role) continue;
        if (i < station) ++p.rang;
        ++p.nombre;
    }
    return p;
}

// Buyers of desk `rang`: twenty registered breeders of its own, so that each desk's invoices and
// retained purchases are its own.
constexpr int AcheteursParCaisse = 20;
int Acheteur(int rang, int i) {
    return 1001 + rang * AcheteursParCaisse + i;
}
// Late registrations: breeders of the show without a registration, shared out between the
// registration stations by rank.
constexpr int PremierRetardataire = 2801;

// ---- station side ------------------------------------------------------------------------------

class Station {
public:
    Station(int numero, const Place& place, const Reglage& r, const QString& show, const QString& verrous,
            const QString& dossier, qint64 fin)
        : numero_(numero), place_(place), r_(r), dossier_(dossier), fin_(fin),
          hasard_(r.graine * 7919u + static_cast<quint32>(numero) * 104729u +
                  static_cast<quint32>(QCoreApplication::applicationPid())),
          out_(stdout) {
        bench::OpenProgramShow(show, {});
        ModVOLYRA::NomTestLook = verrous;
        ModVOLYRA::OuvreTestLook();
        poste_ = QStringLiteral("POSTE-%1").arg(numero);
        VolyraSales::ImposeNomPoste(poste_);
    }
    ~Station() {
        travail_.Close();
        ModVOLYRA::DbLook.Close();
        bench::CloseProgramShow();
    }

    void Tourne() {
        switch (place_.role) {
        case Role::Vente:
            Caisse();
            break;
        case Role::Recompense:
            Jury();
            break;
        case Role::Inscription:
            Inscriptions();
            break;
        case Role::Secretariat:
            Secretariat();
            break;
        }
    }

private:
    bool Encore() const { return QDateTime::currentMSecsSinceEpoch() < fin_; }
    void Pause() {
        if (r_.pauseMax <= 0) return;
        QThread::msleep(
            static_cast<unsigned long>(r_.pauseMin + hasard_.bounded(r_.pauseMax - r_.pauseMin + 1)));
    }
    // "A <action> <µs>" once the action returned, and for an action that wrote, its wait for the
    // write lock and its time holding it ("<action>/attente", "<action>/tenue"); every other line
    // tells the parent what was done.
    template <class F> auto Mesure(const char* action, F&& f) {
        const dao::TempsEcritures avant = dao::CumulEcritures();
        QElapsedTimer t;
        t.start();
        auto resultat = f();
        const qint64 ns = t.nsecsElapsed();
        const dao::TempsEcritures apres = dao::CumulEcritures();
        Ligne(QStringLiteral("A %1 %2").arg(QLatin1String(action)).arg(ns / 1000));
        if (apres.ecritures != avant.ecritures) {
            Ligne(QStringLiteral("A %1/attente %2")
                      .arg(QLatin1String(action))
                      .arg((apres.attenteNs - avant.attenteNs) / 1000));
            Ligne(QStringLiteral("A %1/tenue %2")
                      .arg(QLatin1String(action))
                      .arg((apres.tenueNs - avant.tenueNs) / 1000));
        }
        return resultat;
    }
    void Ligne(const QString& texte) {
        out_ << texte << '\n';
        out_.flush();
    }
    void Erreur(const QString& quoi) { Ligne(QStringLiteral("E ") + quoi.simplified()); }

    // ---- the sale desk

    struct Vendue {
        int32_t ncage;
        int16_t nfacture;
        QString paiement;
    };

    void Caisse() {
        using namespace VolyraSales;
        const Parametres params = LitParametres(ModVOLYRA::Db);
        std::vector<int32_t> chaudes;
        QFile f(dossier_ + QStringLiteral("chaudes.txt"));
        if (f.open(QIODevice::ReadOnly))
            for (const QByteArray& n : f.readAll().split('\n'))
                if (!n.isEmpty()) chaudes.push_back(n.toInt());
        if (chaudes.empty()) throw std::runtime_error("no hot cage");
        std::vector<Vendue> vendues;
        Reprise(vendues);
        int acheteur = Acheteur(place_.rang, 0);
        int16_t facture = 0;
        int ventesFacture = 0, aVendre = 1;
        QString paiement = QStringLiteral("E");
        while (Encore()) {
            Pause();
            try {
                if (vendues.size() >= 5 && hasard_.bounded(100) < 40) {
                    const size_t i = hasard_.bounded(static_cast<quint32>(vendues.size()));
                    if (vendues[i].nfacture == facture) continue; // the open invoice stays whole
                    if (Annule(vendues[i], params.marges))
                        vendues.erase(vendues.begin() + static_cast<long>(i));
                    continue;
                }
                const int32_t ncage = chaudes[hasard_.bounded(static_cast<quint32>(chaudes.size()))];
                const LectureCage l = Mesure("cage", [&] { return ChercheCage(ModVOLYRA::Db, ncage); });
                if (!l.cage) {
                    Ligne(QStringLiteral("R cage vendue"));
                    continue;
                }
                Verrou v = Mesure("verrou", [&] { return PrendVerrou(ModVOLYRA::DbLook, ncage, poste_); });
                if (!v.pris && v.abandonne)
                    v = Mesure("verrou", [&] { return PrendVerrou(ModVOLYRA::DbLook, ncage, poste_, true); });
                if (!v.pris) {
                    Ligne(QStringLiteral("R verrou tenu"));
                    continue;
                }
                Pause(); // the cashier reads the cage and types the sale
                SaisieVente s;
                s.ncage = ncage;
                s.prv = l.cage->prv;
                s.facteur = params.marges.Facteur(false);
                s.codeAch = static_cast<int16_t>(acheteur);
                s.paiement = paiement;
                s.nfacture = facture;
                s.fichierVerrous = ModVOLYRA::DbLook.Name();
                s.poste = poste_;
                Ligne(QStringLiteral("W vente %1").arg(ncage));
                const BilanVente b = Mesure("vente", [&] { return EnregistreVente(ModVOLYRA::Db, s); });
                if (b.refus != RefusVente::Aucun) {
                    Mesure("liberation", [&] {
                        LibereVerrou(ModVOLYRA::DbLook, ncage, poste_);
                        return 0;
                    });
                    if (b.refus == RefusVente::Vendue)
                        Ligne(QStringLiteral("R vendue ailleurs"));
                    else
                        Erreur(
                            QStringLiteral("vente %1 refusée : %2 %3").arg(ncage).arg(b.raison, b.message));
                    continue;
                }
                Ligne(QStringLiteral("V %1 %2 %3").arg(ncage).arg(b.nfacture).arg(acheteur));
                vendues.push_back({ncage, b.nfacture, paiement});
                facture = b.nfacture;
                if (++ventesFacture < aVendre) continue;
                Mesure("cloture", [&] {
                    ClotureFacture(ModVOLYRA::Db, static_cast<int16_t>(acheteur), true, true);
                    return 0;
                });
                facture = 0;
                ventesFacture = 0;
                aVendre = 1 + static_cast<int>(hasard_.bounded(3));
                acheteur = Acheteur(place_.rang, static_cast<int>(hasard_.bounded(AcheteursParCaisse)));
                paiement = QString(QStringLiteral("ECAR").at(static_cast<int>(hasard_.bounded(4))));
            } catch (const std::exception& e) {
                Erreur(QStringLiteral("caisse : ") + QString::fromUtf8(e.what()));
            }
        }
        if (facture != 0) ClotureFacture(ModVOLYRA::Db, static_cast<int16_t>(acheteur), true, true);
    }

    // A desk started again after a kill: the cashier takes over the cages this station still
    // held, reopens its buyers' invoices (their retained purchases counted again) and knows its
    // standing sales again.
    void Reprise(std::vector<Vendue>& vendues) {
        using namespace VolyraSales;
        std::vector<int32_t> tenues;
        for (dao::Recordset rs = ModVOLYRA::DbLook.OpenRecordset(
                 QStringLiteral("SELECT NCage FROM Look WHERE Look <> 0 AND Texte = ?"), dao::dbOpenSnapshot,
                 {poste_});
             !rs.Eof(); rs.MoveNext())
            tenues.push_back(rs.Value(0).toInt());
        for (const int32_t n : tenues) {
            if (PrendVerrou(ModVOLYRA::DbLook, n, poste_, true).pris)
                LibereVerrou(ModVOLYRA::DbLook, n, poste_);
        }
        for (int i = 0; i < AcheteursParCaisse; ++i)
            MAJAchatEleveur(ModVOLYRA::Db, static_cast<int16_t>(Acheteur(place_.rang, i)));
        for (dao::Recordset rs = ModVOLYRA::Db.OpenRecordset(
                 QStringLiteral(
                     "SELECT NCage, NFacture, Paiment FROM Ventes WHERE TypeVente = 'Ve' AND CodeAch "
                     "BETWEEN ? AND ?"),
                 dao::dbOpenSnapshot,
                 {Acheteur(place_.rang, 0), Acheteur(place_.rang, AcheteursParCaisse - 1)});
             !rs.Eof(); rs.MoveNext())
            vendues.push_back(
                {rs.Value(0).toInt(), static_cast<int16_t>(rs.Value(1).toInt()), rs.Value(2).toString()});
    }

    // True once cancelled; a cage shown at another desk meanwhile stays sold.
    bool Annule(const Vendue& v, const VolyraSales::Marges& marges) {
        using namespace VolyraSales;
        const LignesCorrection lc = Mesure("lignes", [&] { return LignesCage(ModVOLYRA::Db, v.ncage); });
        const auto l = std::find_if(lc.lignes.begin(), lc.lignes.end(), [&](const LigneCorrection& x) {
            return x.Annulable() && x.nfacture == v.nfacture;
        });
        if (l == lc.lignes.end()) {
            Erreur(QStringLiteral("la vente de la cage %1 (facture %2) est introuvable")
                       .arg(v.ncage)
                       .arg(v.nfacture));
            return true;
        }
        DemandeAnnulation d;
        d.ncage = v.ncage;
        d.date = l->date;
        d.remboursement = v.paiement == QLatin1String("R") ? QStringLiteral("R") : QStringLiteral("E");
        d.marges = marges;
        d.verrous = &ModVOLYRA::DbLook;
        d.poste = poste_;
        Ligne(QStringLiteral("W annulation %1 %2").arg(v.ncage).arg(v.nfacture));
        const BilanAnnulation b = Mesure("annulation", [&] { return AnnuleVente(ModVOLYRA::Db, d); });
        if (b.refus == RefusAnnulation::Verrou) {
            Ligne(QStringLiteral("R annulation verrou"));
            return false;
        }
        if (b.refus != RefusAnnulation::Aucun) {
            Erreur(QStringLiteral("annulation de la cage %1 refusée : %2").arg(v.ncage).arg(b.message));
            return true;
        }
        Ligne(QStringLiteral("X %1 %2").arg(v.ncage).arg(v.nfacture));
        return true;
    }

    // ---- award entry: the cages whose number falls to this station

    void Jury() {
        using namespace VolyraAwards;
        while (Encore()) {
            Pause();
            try {
                const long n =
                    1 + place_.rang +
                    static_cast<long>(hasard_.bounded(static_cast<quint32>(r_.cages / place_.nombre))) *
                        place_.nombre;
                const auto cage = Mesure("cage-jury", [&] { return LitCageSaisie(ModVOLYRA::Db, n); });
                if (!cage) continue; // not numbered in this show
                const int nrec = static_cast<int>(hasard_.bounded(7));
                Ligne(QStringLiteral("W recompense %1 %2").arg(n).arg(nrec));
                const QString refus = Mesure("recompense", [&] {
                    return EnregistreRecompense(ModVOLYRA::Db, {n, nrec, false});
                });
                if (!refus.isEmpty())
                    Erreur(QStringLiteral("récompense de la cage %1 : %2").arg(n).arg(refus));
                else
                    Ligne(QStringLiteral("P %1 %2").arg(n).arg(nrec));
            } catch (const std::exception& e) {
                Erreur(QStringLiteral("jury : ") + QString::fromUtf8(e.what()));
            }
        }
    }

    // ---- late registrations: a new registration of one to three cages, or a ring added to one

    void Inscriptions() {
        using namespace VolyraRegistrations;
        // A station started again after a kill has a work database of its own run.
        travail_ = schema::CreateDatabase(
            dossier_ +
                QStringLiteral("Travail-%1-%2.MDB").arg(numero_).arg(QCoreApplication::applicationPid()),
            schema::WorkDatabase());
        std::vector<int32_t> inscrits;
        for (dao::Recordset rs = ModVOLYRA::Db.OpenRecordset(
                 QStringLiteral("SELECT CodeEle FROM InsEnt WHERE CodeEle >= ? AND (CodeEle - ?) % ? = ?"),
                 dao::dbOpenSnapshot, {PremierRetardataire, PremierRetardataire, place_.nombre, place_.rang});
             !rs.Eof(); rs.MoveNext())
            inscrits.push_back(rs.Value(0).toInt());
        int32_t prochain = PremierRetardataire + place_.rang;
        while (!inscrits.empty() && prochain <= inscrits.back()) prochain += place_.nombre;
        int bague = 0;
        while (Encore()) {
            Pause();
            try {
                const bool nouvelle = inscrits.empty() || hasard_.bounded(100) < 50;
                const int32_t code =
                    nouvelle ? prochain : inscrits[hasard_.bounded(static_cast<quint32>(inscrits.size()))];
                if (nouvelle && code > 3000) break; // every late breeder registered
                Mesure("chargement",
                       [&] { return ChargeInscription(ModVOLYRA::Db, travail_, code, Tarif{}); });
                const int lignes = nouvelle ? 1 + static_cast<int>(hasard_.bounded(3)) : 0;
                for (int i = 0; i < lignes; ++i) {
                    const int32_t id = AjouteLigne(travail_, code, 0);
                    ValeursLigne v;
                    v.codeAni = QStringLiteral("110101");
                    v.type = QStringLiteral("A");
                    v.taille = QStringLiteral("A");
                    v.prv = dao::Currency::fromDouble(12.5);
                    EcritLigne(travail_, code, id, v);
                }
                // One ring more on the first line: the new cage's, or a cage registered earlier.
                const std::vector<LigneTravail> l = LitLignes(travail_, code);
                if (l.empty()) {
                    Erreur(QStringLiteral("l'inscription de l'éleveur %1 n'a pas de cage").arg(code));
                    continue;
                }
                travail_.Execute(
                    QStringLiteral(
                        "INSERT INTO Bague (CageID, BagueID, NBague, Poids, CodeAch, \"Delete\") SELECT "
                        "CageID, ?, ?, 1, 0, 0 FROM Detail WHERE DetailId = ?"),
                    {9000000 + numero_ * 100000 + ++bague, QStringLiteral("RB-%1-%2").arg(numero_).arg(bague),
                     l.front().detailId},
                    dao::dbFailOnError);
                SaisieInscription s;
                s.codeEle = code;
                for (const LigneTravail& x : l) s.lignes.push_back(x.detailId);
                Ligne(QStringLiteral("W inscription %1").arg(code));
                const BilanSauvegarde b =
                    Mesure("inscription", [&] { return SauveInscription(ModVOLYRA::Db, travail_, s); });
                VideTravail(travail_);
                Ligne(QStringLiteral("I %1 %2").arg(code).arg(l.size()));
                if (nouvelle) {
                    inscrits.push_back(code);
                    prochain += place_.nombre;
                }
                if (b.ajouteesAilleurs || b.supprimeesAilleurs)
                    Erreur(QStringLiteral("l'inscription de l'éleveur %1 a changé ailleurs").arg(code));
            } catch (const std::exception& e) {
                Erreur(QStringLiteral("inscriptions : ") + QString::fromUtf8(e.what()));
            }
        }
    }

    // ---- the secretary's long reads, in a loop

    class SansSortie : public VolyraCatalogue::Sortie {
    public:
        void Titre(const VolyraCatalogue::Entete&) override {}
        void Cage(const VolyraCatalogue::Cellules&) override { ++cages; }
        int cages = 0;
    };

    // The longest statement of the secretary's action under way: as long as a statement runs, its
    // read lock holds every other station's commit.
    static inline sqlite3_uint64 plusLongue = 0;
    static void Profil(void*, const char*, sqlite3_uint64 ns) { plusLongue = std::max(plusLongue, ns); }
    template <class F> void Lecture(const char* action, F&& f) {
        plusLongue = 0;
        Mesure(action, std::forward<F>(f));
        Ligne(QStringLiteral("A %1/instruction %2").arg(QLatin1String(action)).arg(plusLongue / 1000));
    }

    // The secretary's runs: every one in turn ("tout"), or only those of one kind.
    void Secretariat() {
        sqlite3_profile(ModVOLYRA::Db.handle(), Profil, nullptr);
        VolyraCatalogue::Options o;
        for (int c : {1, 3, 4, 5, 6, 7, 8}) o.PosColonne[c - 1] = c == 1 ? 1 : c - 1;
        const QDateTime debut(QDate(2000, 1, 1), QTime(0, 0)), fin(QDate(2100, 1, 1), QTime(0, 0));
        struct Etape {
            const char* genre;
            std::function<void()> lecture;
            bool dansTout = true; // in the default mix, as before the counts were all eight
        };
        const std::vector<Etape> toutes = {
            {"catalogue",
             [&] {
                 Lecture("catalogue", [&] {
                     SansSortie s;
                     return VolyraCatalogue::Parcours(ModVOLYRA::Db, o, s, {}).Cages;
                 });
             }},
            {"comptages",
             [&] {
                 Lecture("comptage-eleveur", [&] { return VolyraCounts::CompteParEleveur(ModVOLYRA::Db); });
             }},
            {"comptages",
             [&] {
                 Lecture("comptage-categorie",
                         [&] { return VolyraCounts::ListeParCategorie(ModVOLYRA::Db); });
             }},
            {"comptages",
             [&] { Lecture("comptage-type", [&] { return VolyraCounts::CompteParType(ModVOLYRA::Db); }); }},
            {"comptages",
             [&] {
                 Lecture("comptage-taille", [&] { return VolyraCounts::CompteParTaille(ModVOLYRA::Db); });
             },
             false},
            {"comptages",
             [&] { Lecture("comptage-age", [&] { return VolyraCounts::CompteAdulteJeune(ModVOLYRA::Db); }); },
             false},
            {"comptages",
             [&] {
                 Lecture("comptage-code", [&] {
                     long inconnues = 0;
                     return VolyraCounts::ListeParCode(ModVOLYRA::Db, inconnues);
                 });
             },
             false},
            {"comptages",
             [&] {
                 Lecture("comptage-societe", [&] { return VolyraCounts::CompteParSociete(ModVOLYRA::Db); });
             },
             false},
            {"comptages",
             [&] {
                 Lecture("comptage-eleveur-societe",
                         [&] { return VolyraCounts::CompteEleveurSociete(ModVOLYRA::Db); });
             },
             false},
            {"liste-vendue",
             [&] {
                 Lecture("liste-vendue", [&] {
                     return VolyraSales::LitListeVendue(ModVOLYRA::Db, debut, fin,
                                                        VolyraSales::FiltreListe::Toutes,
                                                        VolyraSales::TriListe::Acheteur)
                         .lignes.size();
                 });
             }},
            {"registre",
             [&] { Lecture("registre", [&] { return VolyraSales::LitRegistre(ModVOLYRA::Db, true); }); }},
            {"etiquettes",
             [&] {
                 Lecture("etiquettes", [&] {
                     return Voly_Eti::LignesCages(ModVOLYRA::Db, {0, 1, 99999, false, {}}, QString(),
                                                  QString());
                 });
             }},
        };
        std::vector<const Etape*> etapes;
        for (const Etape& e : toutes)
            if ((r_.secretariat == QLatin1String("tout") && e.dansTout) ||
                r_.secretariat == QLatin1String(e.genre))
                etapes.push_back(&e);
        if (etapes.empty()) throw std::runtime_error("unknown secretary's run");
        for (size_t tour = 0; Encore(); ++tour) {
            Pause();
            try {
                etapes[tour % etapes.size()]->lecture();
            } catch (const std::exception& e) {
                Erreur(QStringLiteral("secrétariat : ") + QString::fromUtf8(e.what()));
            }
        }
    }

    const int numero_;
    const Place place_;
    const Reglage r_;
    const QString dossier_;
    const qint64 fin_;
    QString poste_;
    QRandomGenerator hasard_;
    QTextStream out_;
    dao::Database travail_;
};

// ---- parent side: the show, the stations, the report -------------------------------------------

// What the stations said they did, for the end checks.
struct Rapport {
    std::map<QString, std::vector<double>> temps; // action → ms
    std::map<QString, int> refus;
    QStringList erreurs;
    std::set<std::pair<int, int>> ventes;      // (cage, invoice) reported sold
    std::set<std::pair<int, int>> annulations; // (cage, invoice) reported cancelled
    std::set<std::pair<int, int>> enCours;     // cancellations begun, maybe done by a station killed
    std::map<int, std::pair<int, int>> prix;   // cage → (award confirmed, award being written, -1 none)
    std::map<int, int> inscriptions;           // late breeder → cages in his last saved registration
};

void LitLigne(Rapport& r, int station, const QString& ligne) {
    const QStringList m = ligne.split(QLatin1Char(' '));
    if (m.isEmpty() || m[0].isEmpty()) return;
    const QChar k = m[0].at(0);
    if (k == u'A' && m.size() == 3)
        r.temps[m[1]].push_back(m[2].toDouble() / 1000.0);
    else if (k == u'R')
        ++r.refus[m.mid(1).join(QLatin1Char(' '))];
    else if (k == u'E')
        r.erreurs << QStringLiteral("poste %1 : %2").arg(station).arg(ligne.mid(2));
    else if (k == u'V' && m.size() >= 3)
        r.ventes.insert({m[1].toInt(), m[2].toInt()});
    else if (k == u'X' && m.size() >= 3)
        r.annulations.insert({m[1].toInt(), m[2].toInt()});
    else if (k == u'W' && m.size() == 4 && m[1] == QLatin1String("annulation"))
        r.enCours.insert({m[2].toInt(), m[3].toInt()});
    else if (k == u'W' && m.size() == 4 && m[1] == QLatin1String("recompense")) {
        auto it = r.prix.try_emplace(m[2].toInt(), -1, -1).first;
        it->second.second = m[3].toInt();
    } else if (k == u'P' && m.size() == 3)
        r.prix[m[1].toInt()] = {m[2].toInt(), -1};
    else if (k == u'I' && m.size() == 3)
        r.inscriptions[m[1].toInt()] = m[2].toInt();
}

double Centile(std::vector<double>& v, double q) {
    if (v.empty()) return 0;
    const size_t i =
        std::min(v.size() - 1, static_cast<size_t>(std::ceil(q * static_cast<double>(v.size())) - 1));
    return v[i];
}

// The show of the run: the generated show with its sales, awards and prize money cleared so that
// every total starts from what it comes from, cage types sold whole, six awards, the settings the
// desk and the numbering need, and the hot set of cages the desks contend for.
QString PrepareShow(const Reglage& r, QString& verrous, int tournee = 0) {
    const QString show = bench::CopyOfShow(r.cages, QStringLiteral("Stations-%1.mdb").arg(tournee));
    bench::OpenProgramShow(
        show, {{QStringLiteral("FR"), QStringLiteral("MARGE"), QStringLiteral("Marge vente"), 1.15},
               {QStringLiteral("N°"), QStringLiteral("FACTURE"),
                QStringLiteral("Dernier N° de facture pour vente cages"), 0},
               {QStringLiteral("N°"), QStringLiteral("CAGE"), QStringLiteral("Dernier N° de Cage"),
                double(r.cages)}});
    dao::Database& db = ModVOLYRA::Db;
    {
        dao::Transaction t(db, true);
        bench::GiveAwardPoints(db);
        for (const char* sql : {"DELETE FROM Ventes", "DELETE FROM VenteEmballage",
                                "UPDATE InsDet SET Vendu = 0, NbrVente = 0, NRec = 0, Pve = 0",
                                "UPDATE InsEnt SET CUV = 0, CuVDev = 0, Recompense = 0, Achat = 0, CDV = ''",
                                "UPDATE InsDet SET CDV = ''", "UPDATE Bague SET CodeAch = 0, NFacture = 0"})
            db.Execute(QString::fromLatin1(sql), {}, dao::dbFailOnError);
        for (const char* t : {"A", "B", "C"})
            db.Execute(QStringLiteral("INSERT INTO TypeCage (Type, Nom, Prix, NbrA, VteM, NomCourt) VALUES "
                                      "(?, ?, 2, 1, 0, ?)"),
                       {QString::fromLatin1(t), QStringLiteral("Type ") + QString::fromLatin1(t),
                        QString::fromLatin1(t)},
                       dao::dbFailOnError);
        t.Commit();
    }
    // Cages for sale of registered breeders, spread over the show.
    QByteArray chaudes;
    int n = 0;
    for (dao::Recordset rs = db.OpenRecordset(
             QStringLiteral(
                 "SELECT NCage FROM InsDet WHERE Prv > 0 AND NCage > 0 AND CodeEle < ? AND CodeEle IN "
                 "(SELECT CodeEle FROM InsEnt) ORDER BY (NCage * 7919) % 20011 LIMIT ?"),
             dao::dbOpenSnapshot, {PremierRetardataire, r.chaudes});
         !rs.Eof(); rs.MoveNext(), ++n)
        chaudes += QByteArray::number(rs.Value(0).toInt()) + '\n';
    bench::CloseProgramShow();
    if (n < r.chaudes) std::fprintf(stderr, "stations_bench: %d hot cages only\n", n);
    QFile f(bench::Folder() + QStringLiteral("chaudes.txt"));
    if (!f.open(QIODevice::WriteOnly) || f.write(chaudes) != chaudes.size())
        throw std::runtime_error("chaudes.txt");
    verrous = bench::Folder() + QStringLiteral("TestLook-%1.Exp").arg(tournee);
    ModVOLYRA::Creation_Base_TestLook(verrous);
    return show;
}

// The independent reader: plain SQL on the files, none of the code under test.
class Controle {
public:
    Controle(const QString& show, const QString& verrous) {
        sqlite3_open_v2(QFile::encodeName(show).constData(), &db_, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_open_v2(QFile::encodeName(verrous).constData(), &look_, SQLITE_OPEN_READONLY, nullptr);
        // The columns declare the layer's collation; the checks compare codes of plain letters only.
        for (sqlite3* db : {db_, look_})
            sqlite3_create_collation(
                db, "JET", SQLITE_UTF8, nullptr, [](void*, int n1, const void* a, int n2, const void* b) {
                    const int c = sqlite3_strnicmp(static_cast<const char*>(a), static_cast<const char*>(b),
                                                   std::min(n1, n2));
                    return c != 0 ? c : n1 - n2;
                });
    }
    ~Controle() {
        sqlite3_close(db_);
        sqlite3_close(look_);
    }
    // The rows of `sql`, each as its columns' text.
    std::vector<QStringList> Lignes(sqlite3* db, const char* sql) {
        std::vector<QStringList> out;
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) {
            fautes << QStringLiteral("requête de contrôle refusée : %1 (%2)")
                          .arg(QString::fromUtf8(sqlite3_errmsg(db)), QString::fromUtf8(sql));
            return out;
        }
        while (sqlite3_step(s) == SQLITE_ROW) {
            QStringList l;
            for (int i = 0; i < sqlite3_column_count(s); ++i)
                l << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, i)));
            out.push_back(l);
        }
        sqlite3_finalize(s);
        return out;
    }
    // `quoi` fails when `sql` finds a row; the first few rows are shown.
    void Aucune(const QString& quoi, const char* sql, sqlite3* db = nullptr) {
        const std::vector<QStringList> l = Lignes(db ? db : db_, sql);
        if (l.empty()) return;
        QStringList exemples;
        for (size_t i = 0; i < std::min<size_t>(l.size(), 5); ++i) exemples << l[i].join(QLatin1Char('/'));
        fautes << QStringLiteral("%1 : %2 cas (%3)")
                      .arg(quoi)
                      .arg(l.size())
                      .arg(exemples.join(QStringLiteral(", ")));
    }
    void Tout(const Rapport& r) {
        Aucune(
            QStringLiteral("cage vendue deux fois"),
            "SELECT NCage, COUNT(*) FROM Ventes WHERE TypeVente = 'Ve' GROUP BY NCage HAVING COUNT(*) > 1");
        Aucune(QStringLiteral("cage dont la marque de vente ne suit pas ses lignes"),
               "SELECT d.NCage, d.Vendu, d.NbrVente FROM InsDet d WHERE d.NCage > 0 AND ((d.Vendu <> 0) <> "
               "EXISTS "
               "(SELECT 1 FROM Ventes v WHERE v.NCage = d.NCage AND v.TypeVente = 'Ve') OR "
               "COALESCE(d.NbrVente, 0) "
               "<> (SELECT COUNT(*) FROM Ventes v WHERE v.NCage = d.NCage AND v.TypeVente = 'Ve'))");
        Aucune(QStringLiteral("bague sans l'acheteur et la facture de la vente de sa cage"),
               "SELECT d.NCage, b.BagueID FROM Bague b JOIN InsDet d ON d.CageID = b.CageID LEFT JOIN Ventes "
               "v ON "
               "v.NCage = d.NCage AND v.TypeVente = 'Ve' WHERE COALESCE(b.CodeAch, 0) <> COALESCE(v.CodeAch, "
               "0) OR "
               "COALESCE(b.NFacture, 0) <> COALESCE(v.NFacture, 0)");
        Aucune(QStringLiteral("facture partagée entre acheteurs"),
               "SELECT NFacture FROM Ventes GROUP BY NFacture HAVING COUNT(DISTINCT CodeAch) > 1");
        Aucune(
            QStringLiteral("numéro de facture sauté ou compteur en retard"),
            "SELECT m, n, c FROM (SELECT MAX(NFacture) AS m, COUNT(DISTINCT NFacture) AS n, (SELECT Nbr FROM "
            "Tables WHERE Pos = 'N°' AND Arg = 'FACTURE') AS c FROM Ventes) WHERE m IS NOT NULL AND (m <> n "
            "OR c "
            "< m)");
        Aucune(QStringLiteral("ligne de facture dont le prix n'est pas celui de sa cage"),
               "SELECT v.NCage, v.Pve, d.Pve FROM Ventes v JOIN InsDet d ON d.NCage = v.NCage WHERE "
               "v.TypeVente = "
               "'Ve' AND abs(v.Pve - d.Pve) > 0.00005");
        Aucune(QStringLiteral("achats retenus différents des lignes payées R"),
               "SELECT e.CodeEle, e.Achat, (SELECT SUM(Pve) FROM Ventes v WHERE v.CodeAch = e.CodeEle AND "
               "v.TypeVente = 'Ve' AND v.Paiment = 'R') AS s FROM InsEnt e WHERE abs(COALESCE(e.Achat, 0) - "
               "COALESCE(s, 0)) > 0.00005");
        Aucune(QStringLiteral("crédit d'exposant différent du prix de ses cages vendues"),
               "SELECT e.CodeEle, e.CUV, (SELECT SUM(d.Prv) FROM InsDet d WHERE d.CodeEle = e.CodeEle AND "
               "EXISTS "
               "(SELECT 1 FROM Ventes v WHERE v.NCage = d.NCage AND v.TypeVente = 'Ve')) AS s FROM InsEnt e "
               "WHERE "
               "abs(COALESCE(e.CUV, 0) - COALESCE(s, 0)) > 0.00005");
        Aucune(
            QStringLiteral("prix d'exposant différents de ses récompenses"),
            "SELECT e.CodeEle, e.Recompense, (SELECT SUM(r.Montant) FROM InsDet d JOIN RecompenseV3 r ON "
            "r.NRec "
            "= d.NRec WHERE d.CodeEle = e.CodeEle) AS s FROM InsEnt e WHERE abs(COALESCE(e.Recompense, 0) - "
            "COALESCE(s, 0)) > 0.00005");
        Aucune(
            QStringLiteral("annulation sans sa contre-ligne"),
            "SELECT NCage, SUM(TypeVente = 'VA'), SUM(TypeVente = 'AV'), SUM(CASE WHEN TypeVente IN ('VA', "
            "'AV') THEN Pve END) FROM Ventes GROUP BY NCage HAVING SUM(TypeVente = 'VA') <> SUM(TypeVente = "
            "'AV') OR abs(COALESCE(SUM(CASE WHEN TypeVente IN ('VA', 'AV') THEN Pve END), 0)) > 0.00005");
        Aucune(QStringLiteral("numéro de cage donné deux fois"),
               "SELECT NCage FROM InsDet WHERE NCage > 0 GROUP BY NCage HAVING COUNT(*) > 1");
        Aucune(QStringLiteral("verrou resté pris"), "SELECT NCage, Texte FROM Look WHERE Look <> 0", look_);

        // What the stations reported done is there.
        std::map<std::pair<int, int>, QString> lignes;
        for (const QStringList& l :
             Lignes(db_, "SELECT NCage, NFacture, TypeVente FROM Ventes WHERE TypeVente <> 'AV'"))
            lignes[{l[0].toInt(), l[1].toInt()}] = l[2];
        int perdues = 0;
        for (const auto& v : r.ventes) {
            const auto it = lignes.find(v);
            const bool annulee = it != lignes.end() && it->second == QLatin1String("VA");
            if (it == lignes.end() || (annulee && !r.annulations.count(v) && !r.enCours.count(v)) ||
                (!annulee && r.annulations.count(v)))
                ++perdues;
        }
        if (perdues) fautes << QStringLiteral("ventes ou annulations annoncées absentes : %1").arg(perdues);
        std::map<int, int> nrec;
        for (const QStringList& l :
             Lignes(db_, "SELECT NCage, COALESCE(NRec, 0) FROM InsDet WHERE NCage > 0"))
            nrec[l[0].toInt()] = l[1].toInt();
        int prix = 0;
        for (const auto& [n, p] : r.prix)
            if (nrec[n] != p.first && nrec[n] != p.second && !(p.first < 0 && nrec[n] == 0)) ++prix;
        if (prix) fautes << QStringLiteral("récompenses annoncées absentes : %1").arg(prix);
        std::map<int, int> cages;
        for (const QStringList& l : Lignes(db_, "SELECT CodeEle, COUNT(*) FROM InsDet GROUP BY CodeEle"))
            cages[l[0].toInt()] = l[1].toInt();
        int inscriptions = 0;
        for (const auto& [code, n] : r.inscriptions)
            if (cages[code] < n) ++inscriptions;
        if (inscriptions)
            fautes << QStringLiteral("inscriptions annoncées incomplètes : %1").arg(inscriptions);
    }
    QStringList fautes;

private:
    sqlite3* db_ = nullptr;
    sqlite3* look_ = nullptr;
};

// The load average of the last minute.
double Charge() {
    double l[1] = {0};
    return getloadavg(l, 1) == 1 ? l[0] : 0;
}

// One run of the stations on a show of its own: its report printed, its faults.
QStringList Tournee(const Reglage& r, int numero, Rapport& rapport) {
    QString verrous;
    QElapsedTimer prep;
    prep.start();
    const QString show = PrepareShow(r, verrous, numero);
    std::printf("show of %d cages ready in %.1f s: %s\n", r.cages, prep.elapsed() / 1000.0,
                qUtf8Printable(show));
    const qint64 debut = QDateTime::currentMSecsSinceEpoch();
    const qint64 fin = debut + 1000LL * r.secondes;

    const double chargeAvant = Charge();
    std::vector<std::unique_ptr<QProcess>> postes(static_cast<size_t>(r.stations));
    std::vector<QByteArray> restes(postes.size());
    auto lit = [&](size_t i) {
        restes[i] += postes[i]->readAllStandardOutput();
        qsizetype nl;
        while ((nl = restes[i].indexOf('\n')) >= 0) {
            LitLigne(rapport, static_cast<int>(i), QString::fromUtf8(restes[i].left(nl)));
            restes[i].remove(0, nl + 1);
        }
    };
    auto lance = [&](size_t i) {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--poste"), QString::number(i), QString::number(r.stations), show, verrous,
                  bench::Folder(), QString::number(fin), QString::number(r.pauseMin),
                  QString::number(r.pauseMax), QString::number(r.cages), QString::number(r.graine),
                  r.secretariat});
        if (!p->waitForStarted(10000)) rapport.erreurs << QStringLiteral("poste %1 non démarré").arg(i);
        postes[i] = std::move(p);
    };
    for (size_t i = 0; i < postes.size(); ++i) lance(i);

    // Kills at even moments of the middle of the run, each of a station drawn at random, started
    // again at once.
    QRandomGenerator hasard(r.graine);
    std::vector<qint64> tueries;
    for (int k = 1; k <= r.kills; ++k) tueries.push_back(debut + (fin - debut) * k / (r.kills + 1));
    size_t prochaine = 0;
    int tues = 0;
    for (;;) {
        bool vivants = false;
        for (size_t i = 0; i < postes.size(); ++i) {
            postes[i]->waitForReadyRead(postes.size() > 1 ? 5 : 50);
            lit(i);
            vivants = vivants || postes[i]->state() != QProcess::NotRunning;
        }
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        if (prochaine < tueries.size() && now >= tueries[prochaine]) {
            ++prochaine;
            const size_t i = hasard.bounded(static_cast<quint32>(postes.size()));
            if (postes[i]->state() == QProcess::Running) {
                postes[i]->kill();
                postes[i]->waitForFinished(10000);
                lit(i);
                restes[i].clear(); // a line cut by the kill was never done
                ++tues;
                lance(i);
            }
        }
        if (!vivants) break;
        if (now > fin + 120000) {
            rapport.erreurs << QStringLiteral("des postes tournent encore deux minutes après la fin");
            break;
        }
    }
    for (size_t i = 0; i < postes.size(); ++i) {
        postes[i]->waitForFinished(1000);
        lit(i);
        if (postes[i]->exitStatus() != QProcess::NormalExit || postes[i]->exitCode() != 0)
            rapport.erreurs << QStringLiteral("poste %1 (%2) fini en erreur (code %3)")
                                   .arg(i)
                                   .arg(QLatin1String(NomRole(RoleDe(static_cast<int>(i)))))
                                   .arg(postes[i]->exitCode());
    }
    const double duree = (QDateTime::currentMSecsSinceEpoch() - debut) / 1000.0;

    size_t actions = 0;
    for (const auto& [a, v] : rapport.temps)
        if (!a.endsWith(QLatin1String("/attente")) && !a.endsWith(QLatin1String("/tenue")))
            actions += v.size();
    std::printf(
        "\n%d stations, pauses %d-%d ms, %.0f s, %d kills, %zu actions, the secretary's runs: %s, load "
        "%.1f-%.1f\n",
        r.stations, r.pauseMin, r.pauseMax, duree, tues, actions, qUtf8Printable(r.secretariat), chargeAvant,
        Charge());
    std::printf("%-20s %8s %9s %9s %9s %9s\n", "action", "count", "p50 ms", "p95 ms", "p99 ms", "max ms");
    for (auto& [a, v] : rapport.temps) {
        std::sort(v.begin(), v.end());
        std::printf("%-20s %8zu %9.1f %9.1f %9.1f %9.1f\n", qUtf8Printable(a), v.size(), Centile(v, 0.50),
                    Centile(v, 0.95), Centile(v, 0.99), v.back());
    }
    for (const auto& [quoi, n] : rapport.refus) std::printf("refused (%s): %d\n", qUtf8Printable(quoi), n);
    std::printf("sold %zu, cancelled %zu, awards on %zu cages, late registrations %zu\n",
                rapport.ventes.size(), rapport.annulations.size(), rapport.prix.size(),
                rapport.inscriptions.size());

    Controle c(show, verrous);
    c.Tout(rapport);
    QStringList fautes = rapport.erreurs + c.fautes;
    if (rapport.ventes.empty()) fautes << QStringLiteral("aucune vente faite");
    for (const QString& f : fautes) std::printf("FAUTE %s\n", qUtf8Printable(f));
    return fautes;
}

// The desks' actions and the lock database's own writes, which do not touch the show.
const char* const ActionsDesPostes[] = {"cage",       "verrou",    "vente",      "cloture",    "lignes",
                                        "annulation", "cage-jury", "recompense", "chargement", "inscription"};

// One run for each kind of the secretary's runs named (comma-separated), `tours` times over in
// turn; with several kinds, the desks' times beside each kind, every round's together.
int Parent(const Reglage& r, int tours) {
    const QStringList genres = r.secretariat.split(QLatin1Char(','), Qt::SkipEmptyParts);
    std::map<QString, Rapport> parGenre;
    QStringList fautes;
    int numero = 0;
    for (int tour = 0; tour < tours; ++tour)
        for (const QString& g : genres) {
            Reglage rg = r;
            rg.secretariat = g;
            Rapport rapport;
            for (const QString& f : Tournee(rg, numero++, rapport))
                fautes << QStringLiteral("%1 : %2").arg(g, f);
            for (auto& [a, v] : rapport.temps) {
                std::vector<double>& tous = parGenre[g].temps[a];
                tous.insert(tous.end(), v.begin(), v.end());
            }
        }
    if (numero > 1) {
        std::printf(
            "\nthe desks beside each of the secretary's runs, %d round(s), p50 / p95 / p99 ms (count)\n",
            tours);
        std::printf("%-12s", "action");
        for (const QString& g : genres) std::printf(" %30s", qUtf8Printable(g));
        std::printf("\n");
        for (const char* a : ActionsDesPostes) {
            std::printf("%-12s", a);
            for (const QString& g : genres) {
                std::vector<double> v = parGenre[g].temps[QLatin1String(a)];
                std::sort(v.begin(), v.end());
                const QString t = v.empty() ? QStringLiteral("-")
                                            : QStringLiteral("%1 / %2 / %3 (%4)")
                                                  .arg(Centile(v, 0.50), 0, 'f', 1)
                                                  .arg(Centile(v, 0.95), 0, 'f', 1)
                                                  .arg(Centile(v, 0.99), 0, 'f', 1)
                                                  .arg(v.size());
                std::printf(" %30s", qUtf8Printable(t));
            }
            std::printf("\n");
        }
    }
    std::printf("Verdict : %s\n", fautes.isEmpty() ? "correct" : "FAUTES");
    return fautes.isEmpty() ? 0 : 1;
}

// `n` desk sales one after the other at one station, each with its cage lock in multi-user mode,
// for counting the disk syncs of a sale: run under `strace -f -c -e trace=fdatasync,fsync` with
// n and with 0, the difference over n is one sale's.
int Syncs(const Reglage& r, int n, bool multi) {
    using namespace VolyraSales;
    QString verrous;
    const QString show = PrepareShow(r, verrous);
    bench::OpenProgramShow(show, {});
    ModVOLYRA::NomTestLook = verrous;
    ModVOLYRA::OuvreTestLook();
    const Parametres params = LitParametres(ModVOLYRA::Db);
    std::vector<int32_t> cages;
    QFile f(bench::Folder() + QStringLiteral("chaudes.txt"));
    if (f.open(QIODevice::ReadOnly))
        for (const QByteArray& c : f.readAll().split('\n'))
            if (!c.isEmpty()) cages.push_back(c.toInt());
    int faites = 0;
    for (int i = 0; i < n && i < static_cast<int>(cages.size()); ++i) {
        if (multi && !PrendVerrou(ModVOLYRA::DbLook, cages[size_t(i)], QStringLiteral("POSTE-0")).pris)
            continue;
        SaisieVente s;
        s.ncage = cages[size_t(i)];
        s.prv = dao::Currency::fromInt(25);
        s.facteur = params.marges.Facteur(false);
        s.codeAch = static_cast<int16_t>(Acheteur(0, 0));
        s.paiement = QStringLiteral("E");
        if (multi) {
            s.fichierVerrous = ModVOLYRA::DbLook.Name();
            s.poste = QStringLiteral("POSTE-0");
        }
        if (EnregistreVente(ModVOLYRA::Db, s).refus == RefusVente::Aucun) ++faites;
    }
    ModVOLYRA::DbLook.Close();
    bench::CloseProgramShow();
    std::printf("%d sales (%s)\n", faites, multi ? "multi-user, with the cage lock" : "single-user");
    return faites == std::min<int>(n, static_cast<int>(cages.size())) ? 0 : 1;
}

// Every kind of the secretary's runs in `liste` (comma-separated) is one of hers.
bool GenresConnus(const QString& liste) {
    const QStringList genres = liste.split(QLatin1Char(','), Qt::SkipEmptyParts);
    return !genres.isEmpty() && std::all_of(genres.begin(), genres.end(), [](const QString& g) {
        return QStringList{QStringLiteral("tout"),      QStringLiteral("catalogue"),
                           QStringLiteral("comptages"), QStringLiteral("liste-vendue"),
                           QStringLiteral("registre"),  QStringLiteral("etiquettes")}
            .contains(g);
    });
}

bool Argument(const QStringList& a, const QString& nom, int& valeur) {
    const qsizetype i = a.indexOf(nom);
    if (i < 0 || i + 1 >= a.size()) return false;
    valeur = a[i + 1].toInt();
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() == 13 && a[1] == QLatin1String("--poste")) {
        const int numero = a[2].toInt();
        Reglage r;
        r.stations = a[3].toInt();
        r.pauseMin = a[8].toInt();
        r.pauseMax = a[9].toInt();
        r.cages = a[10].toInt();
        r.graine = a[11].toUInt();
        r.secretariat = a[12];
        Station s(numero, PlaceDe(numero, r.stations), r, a[4], a[5], a[6], a[7].toLongLong());
        s.Tourne();
        return 0;
    }
    Reglage r;
    Argument(a, QStringLiteral("--stations"), r.stations);
    Argument(a, QStringLiteral("--seconds"), r.secondes);
    Argument(a, QStringLiteral("--kills"), r.kills);
    Argument(a, QStringLiteral("--cages"), r.cages);
    Argument(a, QStringLiteral("--hot"), r.chaudes);
    int graine = 1;
    if (Argument(a, QStringLiteral("--seed"), graine)) r.graine = static_cast<quint32>(graine);
    int tours = 1;
    Argument(a, QStringLiteral("--rounds"), tours);
    const qsizetype sec = a.indexOf(QStringLiteral("--secretary"));
    if (sec >= 0 && sec + 1 < a.size()) r.secretariat = a[sec + 1];
    int ventes = -1;
    if (Argument(a, QStringLiteral("--syncs"), ventes))
        return Syncs(r, ventes, !a.contains(QStringLiteral("--single")));
    const qsizetype p = a.indexOf(QStringLiteral("--pause"));
    if (p >= 0 && p + 1 < a.size()) {
        const QStringList bornes = a[p + 1].split(QLatin1Char('-'));
        r.pauseMin = bornes[0].toInt();
        r.pauseMax = bornes.size() > 1 ? bornes[1].toInt() : r.pauseMin;
    }
    if (r.stations < 1 || r.stations > 16 || r.pauseMin < 0 || r.pauseMax < r.pauseMin || r.secondes < 1 ||
        r.cages < 1000 || tours < 1 || !GenresConnus(r.secretariat)) {
        std::fprintf(stderr,
                     "stations_bench [--stations 1-16] [--pause MIN-MAX ms] [--seconds S] [--kills K] "
                     "[--cages N>=1000] [--hot N] [--seed N] [--secretary KIND,...] [--rounds N]\n"
                     "  KIND: tout, catalogue, comptages, liste-vendue, registre, etiquettes\n");
        return 2;
    }
    return Parent(r, tours);
}
