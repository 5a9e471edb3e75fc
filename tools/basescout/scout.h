#pragma once
// The rules of BaseScout without window: the list of the show databases (or log files) of a
// folder, the move of listed files into the documents folder, the search of a tree and the
// purge of the system's old log and mail files.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace ModBaseScout {

// One row of the finder's list. Log files carry only the name and the date.
struct LigneBase {
    QString Nom;
    QDateTime Date;      // last write
    int Version = 0;     // Tables MP/VERSION as a whole number; 0 without the row
    QString Access;      // the database property "Version"
    QString Association; // Tables MP/VOLYRA Txt; "?" without the row
};

// The show databases ("*.MDB", any case) of `dossier`, each opened shared and read-only without
// password: a protected file and a file without the table InsDet get no row. `cede` runs after
// each file (the window yields there).
std::vector<LigneBase> ListeBases(const QString& dossier, const std::function<void()>& cede = {});
// The text files ("*.Txt", any case) of `dossier`.
std::vector<LigneBase> ListeLogs(const QString& dossier);

// The outcome of a move: one French line per file left where it was, and whether the INI key
// "Fichier" now names the moved current database.
struct Deplacement {
    QStringList Deplaces;
    QStringList Refus;
    bool IniReecrit = false;
};

// Moves the files `noms` of `source` into `destination` (both ending with the separator).
// `remplacer` answers "Base de donnée Existe déja…" for a name that stands in the destination
// (false leaves both files). A database that another station or program has open stays where it
// is, and one open in the destination is not replaced (the checks are made for ".mdb" files). A
// database moves at its last commit (a journal that a station stopped mid-write left beside it is
// played back first; one the engine cannot play back keeps the database where it is) and leaves
// no side file behind; across file systems it is copied through the engine, whole before it takes
// its name, and the source then deleted. When the moved
// file is the one named by "Fichier" in section "VOLYRA" of `fichierIni` (compared without regard to case),
// that key is rewritten with its new path.
Deplacement DeplaceFichiers(const QString& source, const QString& destination, const QStringList& noms,
                            const QString& fichierIni,
                            const std::function<bool(const QString& nom)>& remplacer);
// The text of the replace question of the finder.
QString QuestionRemplace(const QString& nom, const QString& destination);

// One row of the search window.
struct Trouve {
    QString Chemin; // the folder, without trailing separator but for the root
    QString Nom;
    QString Version; // the version resource: none here, so empty
    QDateTime Creation, Acces, Modif;
};

// A depth-first search of `dossier` and its subfolders for `motif` (a wildcard pattern, any
// case); hidden files count, links to folders are not followed. A folder that equals `Exclu`
// (without regard to case, with its separator) is neither searched nor entered: `Refuse` is
// called with it. `Fichier` gets each file; `Annule` is asked after each file and each
// subfolder. `Entre` gets each folder entered. Returns the total size in bytes of the files
// found, in 64 bits.
struct Recherche {
    QString Exclu;
    bool Executables = false; // only files that can be run (the search for programs)
    std::function<void(const QString& dossier)> Refuse;
    std::function<void(const Trouve&)> Fichier;
    std::function<void(const QString& dossier)> Entre;
    std::function<bool()> Annule;
};
qint64 FindFile(const QString& dossier, const QString& motif, const Recherche& r);

// The patterns of the search types 0 "Programme" to 3 "Fichier Mails/Log"; "Autres" is typed.
QString MotifType(int type);

// The files of `lignes` that a purge before 1 January of `annee` deletes: created before that day
// and named as the system's own log files ("Log_*.Txt") or mail orders ("Mail*.XML"), so that a
// purge can never reach another program's files. Paths in row order.
QStringList APurger(const std::vector<Trouve>& lignes, int annee);
// Deletes the file `chemin`, a source the search window's user chose to drop rather than move: a
// database that another station or program has open stays, and one deleted takes its journal,
// presence and queue files with it. The French reason it stays, empty once deleted.
QString SupprimeSource(const QString& chemin);
// Deletes `fichiers`; the ones that could not be deleted come back.
QStringList Supprime(const QStringList& fichiers);

} // namespace ModBaseScout
