#pragma once
// The cage lock between stations: one row of table Look in the lock database TestLook.Exp per
// cage ever shown at a sale desk, taken while a station shows the cage and released when the
// entry of that cage ends.
#include "platform/dao/dao.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace VolyraSales {

struct Verrou {
    bool pris = false;      // this station holds the row now
    QString poste;          // when refused: the station that holds it
    QDateTime date;         // and since when
    bool abandonne = false; // when refused: left by this station's program that no longer runs
    bool cePoste = false;   // when refused: held by another program of this station, still running
};

// Takes the lock row of the cage for `poste`, atomically: the row is read and taken inside one
// immediate transaction of the lock database, so two stations taking one free cage at once never
// both get it and never meet an error. A row held for a sale refuses, whichever station holds it;
// `reprise` takes over a row left behind by this station (`VerrouAbandonne`), never a live one.
Verrou PrendVerrou(dao::Database& look, int32_t ncage, const QString& poste, bool reprise = false);
// Frees the cage's row if `poste` holds it (never another station's).
void LibereVerrou(dao::Database& look, int32_t ncage, const QString& poste);

// The release of the lock a write of the show ends, done once that write committed: a station
// stopped right after it leaves no lock behind, one stopped before the commit keeps its lock (and
// no half write). The lock database is not attached to the show's transaction: a commit over two
// files writes and syncs a master journal besides both journals, the dearest write of a sale.
// Made before the transaction begins; its release runs as it goes, after the transaction ended,
// unless that ended by an exception. Nothing is freed for an empty file name.
class VerrousAttaches {
public:
    VerrousAttaches(dao::Database& show, const QString& fichier);
    ~VerrousAttaches();
    // Just before the show's commit: frees the cage's row, if `poste` holds it, once it committed.
    void Libere(int32_t ncage, const QString& poste);
    VerrousAttaches(const VerrousAttaches&) = delete;
    VerrousAttaches& operator=(const VerrousAttaches&) = delete;

private:
    QString fichier_;
    int32_t ncage_ = 0;
    QString poste_;
    bool aLiberer_ = false;
    int exceptions_ = 0;
};

// "Cage en cours de ventes par <poste> le <date et heure>", the station by its name; a cage held by
// another program of this station says so rather than name this station as if it were another.
QString TexteVerrouTenu(const Verrou& v);
// The question before this station takes over a lock it left behind (it stopped while it held
// the cage), with the lock's time.
QString QuestionReprise(int32_t ncage, const Verrou& v);
// How a lock row names its station: the computer and the user, then a mark of the machine, which
// tells apart two computers of one name, then the run of the program that holds the lock
// (shell::MarqueInstance), which tells apart two programs of one user on one computer:
// "PC-EXPO (marie) #1a2b3c4d @4242-123456-0f1e2d3c".
QString IdentitePoste(const QString& ordinateur, const QString& utilisateur, const QByteArray& machine,
                      const QString& instance = QString());
// The station's name as people read it: the identity without the machine's and the run's marks.
QString NomAffiche(const QString& poste);
// Whether the lock held by `tenu` was left behind by `poste`'s station, so that it may take it
// over: the same computer, user and machine, and the program that took it no longer runs. A lock
// written without the run's mark is this station's when it names this station.
bool VerrouAbandonne(const QString& tenu, const QString& poste);
// This station's identity in the lock rows, unless one was set (tests run several stations on
// one computer); an empty name gives the real one back.
QString NomPoste();
void ImposeNomPoste(const QString& nom);

} // namespace VolyraSales
