#pragma once
// The file work of the main window on the show database: compaction in place, whole copies,
// and the closing of the data windows that hold recordsets of the database. No widget of its own.
#include <QDate>
#include <QString>
#include <QStringList>

class QWidget;

namespace VolyraMain {

// Compacts the show database at `chemin`, which this station has closed: a compacted copy under
// a unique temporary name beside it, then put in the database's place in one step. Refused
// (3356) while another station or program has the database open; on any failure the database
// stays as it was and the copy goes. The steps are written to the log.
void CompacteFichier(const QString& chemin);

// Copies the file `source` onto `cible` byte for byte through a temporary file beside the target,
// which then takes the target's name in one step: a copy that fails leaves an earlier target as it
// was. For files that are not show databases (settings, templates, logs).
void CopieEntiere(const QString& source, const QString& cible);

// Copies the show database `source` onto `cible` the same way, as one moment of the show while the
// other stations go on writing (the layer's one copy of a show: a journal left by a station stopped
// mid-write played back first, the copy on the disk before it takes the target's name). A target
// that another station has open is never replaced (3356), and no commit lands in it while it is
// replaced. A file the engine does not take for a database is copied as it stands; a protected one
// (that the engine cannot read without its password) only while no other station has it open.
// `deplace`: a move, the source held from the first read to its deletion, which follows the copy.
void CopieBase(const QString& source, const QString& cible, bool deplace = false);

// True when both paths name one file: the same text without regard to case, or the same file
// once resolved.
bool MemeFichier(const QString& a, const QString& b);

// Closes every window but the main one, last opened first, so that no window keeps recordsets of
// the show database; false (with a message) when one of them stays open.
bool FermeFenetresDonnees(QWidget* principale, const QString& operation);

} // namespace VolyraMain

namespace VolyraMain {

// The dated name proposed for a copy: ElementNom + "_" + yyyy_mm_dd + "." + ElementExtension.
QString NomDate(const QDate& jour);
// The lines that describe a backup file: name, date, size, then its version and association
// when it opens as a show database, else the reason it does not.
QStringList DetailsSauvegarde(const QString& chemin);

} // namespace VolyraMain
