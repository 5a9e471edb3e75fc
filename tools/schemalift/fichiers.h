#pragma once
// Files around an upgrade: the parts of the database path, the name of the backup copy, the copy
// itself and the compaction. A file is always written under a unique temporary name beside its
// target and then put in place in one move, so no reader ever meets half a file.
#include <QString>

namespace dao {
class NewDatabase;
}

namespace schemalift {

struct Elements {
    QString lecteur;   // the first two characters
    QString dossier;   // up to and including the last separator
    QString nom;       // the file name up to its first dot
    QString extension; // after the first dot; "0" when the name has none
};
Elements ExtraireElement(const QString& chemin);

// The proposed backup: folder + name + "-V" + version + "." + extension (Show-V402.mdb).
QString NomSauvegarde(const QString& chemin, int version);

// A unique file name beside `cible` that does not exist yet, of the database layer's kind, so that
// what a killed run leaves goes at the next start (dao::RemoveLeftovers); hold it with
// dao::ExclusiveUse while it is made.
QString NomTemporaire(const QString& cible);
// Removes a temporary file with its journal and presence file.
void RetireTemporaire(const QString& tmp);
// Copies `source` to `cible`, replacing it; a ModGestionErr::Erreur with a French text on failure
// (the target is then as it was).
void CopieFichier(const QString& source, const QString& cible);
// Puts `fait` in the place of `cible` in one move.
void RemplaceFichier(const QString& fait, const QString& cible);
// The same for the working copy `fait` built for `cible`, closed first.
void RemplaceFichier(dao::NewDatabase& fait, const QString& cible);

// The Jet format of a compaction code (10, 11, 20, 30, 40); 0 for an unknown code.
int FormatCompactage(int code);
// Compacts the closed database at `chemin` into a new file that then takes its place. An unknown
// code or a failed compaction leaves the file untouched and raises the error.
void Compacter_BD(const QString& chemin, int code);

} // namespace schemalift
