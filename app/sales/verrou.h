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

// The lock that a write of the show ends, freed inside that write, just before its commit: the row
// is freed in the lock database while the show's write lock is held, so no station records anything
// on the cage before the write is in, and a station stopped between the two leaves the write undone
// and the cage free, never a lock on a cage the write changed. (A commit over both files, the lock
// database attached, costs SQLite's super-journal: eleven disk syncs, with every other station's
// write waiting.) A commit that fails after the release takes the lock again when it is still free.
// Nothing is freed for an empty file name.
class LiberationVerrou {
public:
    explicit LiberationVerrou(const QString& fichier);
    ~LiberationVerrou();
    // Inside the show's transaction, its last step before the commit: frees the cage's row if
    // `poste` holds it.
    void Libere(int32_t ncage, const QString& poste);
    LiberationVerrou(const LiberationVerrou&) = delete;
    LiberationVerrou& operator=(const LiberationVerrou&) = delete;

private:
    dao::Database& verrous();
    QString fichier_;
    dao::Database propre_; // opened for this write when the station's own is not on that file
    int32_t ncage_ = 0;
    QString poste_;
    bool libere_ = false;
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
