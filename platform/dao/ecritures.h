#pragma once
// The times of this thread's writes, for the station benchmark.
#include <QtGlobal>

namespace dao {

// How long this thread's writes waited for the write lock (their turn among the writers, then
// SQLite's lock: up to the end of the statement that asked for it) and then held it until their
// transaction ended, summed over the thread's life; a lone write outside a transaction holds it
// for its statement.
struct TempsEcritures {
    qint64 attenteNs = 0;
    qint64 tenueNs = 0;
    int ecritures = 0;
};
TempsEcritures CumulEcritures();

} // namespace dao
