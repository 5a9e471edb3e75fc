#pragma once
// The import fed with mutated registration files, for the fuzz test of CI and the libFuzzer
// target: every input must end with a clean run or a stop asked in the error dialog, and the
// database must stay sound (every InsDet under its InsEnt, every Bague under its InsDet).
#include "platform/dao/dao.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <random>
#include <vector>

namespace VolyraIO::TestImport {

class BancFuzz {
public:
    explicit BancFuzz(const QString& dossier);
    // Imports the bytes into the database emptied of registrations; the error dialog is answered
    // from `graine`. Empty when sound, else what went wrong.
    QString Passe(const QByteArray& contenu, uint32_t graine);

private:
    QString dossier_;
    dao::Database db_;
};

// Valid registration files the mutations start from: the "*.xml" files of a folder, by name.
std::vector<QByteArray> FichiersValides(const QString& dossier);
// One mutation of one of them: truncated, bytes flipped, nested deep, huge or long values,
// another encoding, elements repeated.
QByteArray Mute(const std::vector<QByteArray>& valides, std::mt19937& rng);

} // namespace VolyraIO::TestImport
