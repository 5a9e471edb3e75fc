#pragma once
// A show database with what the registration import looks up: two clubs, cage types S (5) and
// G (8), race groups 10 (member reduction) and 20 (none), races 101001 and 201001, and the fee rows
// FR/REDUC 10, FR/REDUC2 2, FR/FIXE 3.
#include "platform/dao/dao.h"

#include <QString>
#include <QStringList>

namespace VolyraIO::TestImport {

dao::Database NouvelleShow(const QString& path);

// A breeder row with every field, for the tests that start from a known breeder.
void AjouteEleveur(dao::Database& db, int code, const QString& nom);

// Every InsDet has its InsEnt, every Bague its InsDet; the texts of the rows that break it.
QStringList Incoherences(dao::Database& db);

// Writes the text into a file and gives its path.
QString EcritFichier(const QString& path, const QByteArray& contenu);

} // namespace VolyraIO::TestImport
