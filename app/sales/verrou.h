#pragma once
// The cage lock between stations: one row of table Look in the lock database TestLook.Exp per
// cage ever shown at a sale desk, taken while a station shows the cage and released when the
// entry of that cage ends.
#include "platform/dao/dao.h"

#include <QDateTime>
#include <QString>

namespace VolyraSales {

struct Verrou {
    bool pris = false; // this station holds the row now
    QString poste;     // when refused: the station that holds it
    QDateTime date;    // and since when
};

// Takes the lock row of the cage for `poste`, atomically: the row is taken only where it is
// free (a conditional update, else an insert), inside one immediate transaction of the lock
// database, so two stations taking one free cage at once never both get it and never meet an
// error. A row held for a sale refuses, whichever station holds it; `reprise` takes over a row
// that `poste` itself holds (what a station left behind when it stopped).
Verrou PrendVerrou(dao::Database& look, int32_t ncage, const QString& poste, bool reprise = false);
// Frees the cage's row if `poste` holds it (never another station's).
void LibereVerrou(dao::Database& look, int32_t ncage, const QString& poste);
// "Cage en cours de ventes par <poste> le <date et heure>".
QString TexteVerrouTenu(const Verrou& v);
// The station's name in the lock rows: the computer's name, unless one was set (tests run
// several stations on one computer).
QString NomPoste();
void ImposeNomPoste(const QString& nom);

} // namespace VolyraSales
