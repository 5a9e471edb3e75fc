#pragma once
// The program's registry key and its job folder, found at start by the main program and by
// every tool: DefRegistre(false), then LitDossierJob("AUCUN").
#include <QString>

namespace ModDefRegistre {

// CleRegistre = "SOFTWARE\Volyra<major>.<minor>"; without copy, "SOFTWARE\Volyra<major>" when
// that key has no value "Parametrage"; with copy, the old values of "SOFTWARE\Volyra4" are
// copied into the version key.
void DefRegistre(bool copie);
// Copies one HKCU value from one key to another when it exists (as text).
void CopieValeur(const QString& ancienneCle, const QString& nouvelleCle, const QString& valeur);
// MonDossierJob = "DossierJob" of CleRegistre; when missing, CleRegistre becomes
// "SOFTWARE\Volyra4" and MonDossierJob its "DossierJob" with the caller's default.
void LitDossierJob(const QString& defaut);
// The folder of the documents the programs produce, ending with the separator: "DossierDocuments"
// of the program's key (the version key, else "SOFTWARE\Volyra4") when that folder exists, else the
// user's documents folder. Reads the registry only: a tool calls it whatever it read at start.
QString DossierDocuments();

// Whether Volyra's first start has set this user up: "Parametrage" of the program's key (the key
// DefRegistre(false) and LitDossierJob settle on) reads other than "Non", as the main program
// decides whether to run its first-run wizards. Reads the registry only. True when the user's
// settings file cannot be read or written (damaged, too large, a folder under its name): that says
// nothing of a first start, and the user is told so apart.
bool Parametre();
// What a tool says when it finds nothing to work on because Volyra was never set up: what is, and
// what to do. `programme` is the tool's own name.
QString TexteNonParametre(const QString& programme);
// The INI file of the job folder LitDossierJob found: the program folder's when it found none
// ("AUCUN" is no folder).
QString FichierIniDuJob(const QString& dossierPgm);

} // namespace ModDefRegistre
