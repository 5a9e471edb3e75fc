#pragma once
// Opening of the show database named by NomBase: version check, shared recordsets, one-time
// repairs, show options and the settings rows a database may still lack.
#include <QString>

namespace ModVOLYRA {

// Opens NomBase; on return BaseOuverte tells whether it is open and loaded. A database of an
// older version is handed to SchemaLift when the user agrees, and the program ends.
void Init_Files();
// Splits a path into ElementLecteur, ElementDossier, ElementNom and ElementExtension.
void ExtraireElement(const QString& chemin);

// 407 and 47 for version 4.7.
int VersionProgramme();
int VersionPropriete();

enum class DecisionVersion { MiseANiveau, Ouverture, TropRecente };
DecisionVersion Decision(int versionBase, int versionProgramme);

// Menu protection, applied at each opening.
void ChargeListeSecurite();
void Securite(bool active);

} // namespace ModVOLYRA
