#pragma once
// Settings shared by every program of the system, set once at start-up: the program's registry
// key, the folders and the INI file. Folders end with the path separator.
#include <QString>

extern QString CleRegistre;        // HKCU key of the program: "SOFTWARE\Volyra4.7" or "SOFTWARE\Volyra4"
extern QString SectionIni;         // "VOLYRA"
extern QString FichierIni;         // path of Volyra.INI
extern QString DossierMail;        // folder of the mail orders
extern QString DossierPgm;         // folder of the program file
extern QString MonDossierJob;      // job folder: Volyra.INI, logs, work database, templates
extern QString MonDossierVoly;     // documents folder: show databases and documents produced
extern QString MesDocumentsPerso;  // the user's documents folder
extern QString MesDocumentsPublic; // the public documents folder
extern QString NomFichierLog;      // path of the log file
extern int Reponse;                // the last answer of the error dialog or of a question
