#pragma once
// The new-show initialisation: the database of the last show prepared for the next one in one
// run (registrations, cages, rings, sales and results emptied; breeders, buyers, judges, races
// and honour prizes as the ticks say; counters reset; compaction; lock database renewed), each
// step written to the new-show log and the status bar.
#include <QDateTime>
#include <QString>

class QStatusBar;

namespace VolyraMain {

// The ticks of the frame "Initialisation Expo".
struct ChoixInit {
    bool eleveurs = false;   // ChkEle
    bool acheteurs = false;  // ChkAch
    bool animaux = false;    // ChkAni
    bool juges = false;      // ChkJug
    bool prixHonneur = true; // ChkPH
    bool numFacture = true;  // ChkNFacture
};

// MonDossierJob + "Log_Init_Voly" + yyyymmdd_hhnnss + ".TXT".
QString NomLogInit(const QDateTime& debut);

// Opens NumFichierMessage on the new-show log `chemin`, made or emptied: only a regular file of its
// own, never through a link, a pipe or a folder under the name (said in the log, and false).
bool OuvreLogInit(const QString& chemin);

// The warning of a ticked box for table T.
QString TexteAvertissement(const QString& table);

// Runs the initialisation on the open show database NomBase. It needs the database to itself:
// while another station has it open the run is refused with a message and nothing changes.
// Returns false when refused or stopped by Abort; the database is open again on return whenever
// it can be opened.
bool InitialiseNouvelleExpo(const ChoixInit& choix, QStatusBar* barre);

} // namespace VolyraMain
