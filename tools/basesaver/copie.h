#pragma once
// The rules of BaseSaver without window: the backup name, the due time of timed copies and the
// copy engine that builds a complete, independent show database from the current one.
#include "tools/transfert/transfert.h"

#include "platform/dao/dao.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

namespace ModBaseSaver {

// "Copie" + yyyymmdd_hhnnss + ".MDB".
QString NomCopie(const QDateTime& moment);
// The minutes of the interval option `index` (0 "5mn" … 5 "1h"); an index outside 0 to 5 is
// read as the default option 2 (15 minutes).
int MinutesOption(int index);
inline constexpr int OptionDefaut = 2;
int OptionValide(int index);
// When the next timed copy is due: `maintenant` + `minutes`.
QDateTime ProchaineCopie(const QDateTime& maintenant, int minutes);
// True when a tick at `maintenant` must start the timed copy due at `prochaine`.
bool CopieDue(const QDateTime& maintenant, const QDateTime& prochaine);
// "hh:nn:ss" of the status bar.
QString Heure(const QDateTime& moment);

// The tables whose rows are copied, in an order where a club comes before its breeders and a
// cage before its rings; "QuiQuoi" follows when the source has it.
const QStringList& TablesCopiees();

// What the engine asks of its window.
struct Dialogue {
    // The password of the source: `force` asks again whatever the day record holds. Two NUL
    // characters (PrjKeyWarden::AucunMotPasse) when none was obtained.
    std::function<QString(const QString& chemin, bool force)> MotPasse;
    // "Base de donnée existe déja. Voulez vous la remplacer ?": true for Yes.
    std::function<bool()> Remplacer;
    // Status text of panel 3.
    std::function<void(const QString&)> Statut;
    // Row progress of the current table (percent) and the number of tables begun; false stops.
    std::function<bool(const QString& statut, float pourcent)> Progression;
    std::function<void(int tables)> Tables;
};

enum class Issue {
    Faite,          // the backup stands at its name
    SansMotPasse,   // no password obtained: nothing created
    MotPasseRefuse, // the password was refused twice: nothing created
    Ouverture,      // the source could not be opened: nothing created
    NonRemplacee,   // "No" to the replace question: the existing file is untouched
    EnCours,        // another copy is running: nothing done
    Echec,          // the backup could not be built: nothing stands at its name
};

struct Resultat {
    Issue issue = Issue::Echec;
    QString Message;            // the French text of the failure
    QStringList Avertissements; // "Erreur copie table : " lines; the other tables are copied
    QString MotPasse;           // the password the source was opened with
};

// One complete backup of `source` into `nomCopie`: the structure (local tables, fields, indexes,
// relations, the database's properties that a new database lacks), the same password, and the
// rows of every listed table, all read from one consistent moment of the source (its file copied
// in one read transaction), while the other stations go on writing. Built under a
// temporary name and put in place whole. One copy at a time: a call made while one runs (a
// timer tick during a manual copy) returns EnCours.
Resultat CopieBase(const QString& source, const QString& nomCopie, const Dialogue& dialogue);

// True while a copy runs.
bool CopieEnCours();

} // namespace ModBaseSaver
