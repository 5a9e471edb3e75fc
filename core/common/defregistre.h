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

} // namespace ModDefRegistre
