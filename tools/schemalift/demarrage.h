#pragma once
// Start and end of the upgrade program: its folders and key, the database of the command line or
// of Volyra.INI, the caption, and the hand-overs to BaseProbe and to the main program.
#include <QString>
#include <QStringList>

namespace schemalift {

// Program folder, registry key, job and documents folders, Volyra.INI (the shared globals).
void InitDossiers();
// "Mise à niveau Base de donnée Volyra Version 4.7.0".
QString TitreFenetre();
// 407 for version 4.7: what this program brings a database to.
int VersionProgramme();

struct Depart {
    QString base;              // the default database
    bool testImmediat = false; // tested at once
    bool rappel = false;       // started by the main program: restart it at the end
};
// A path on the command line is shown and waits for "Test Version"; "RAPPEL" (any case) or
// nothing takes the INI key "Fichier", tested at once when longer than 8 characters.
Depart AnalyseLigne(const QStringList& arguments);

// Hands the database to the consistency test (HKCU value "FichierAValider") and starts BaseProbe
// when it is in the program folder; false with `erreur` when it is there but did not start.
bool RemetABaseProbe(const QString& nomBase, QString* erreur = nullptr);
// Starts the main program again, without argument; false when it is missing or did not start.
bool RelanceVolyra();

} // namespace schemalift
