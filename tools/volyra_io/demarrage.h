#pragma once
// The start of Volyra_IO without window: the program's registry key, the job and documents
// folders, Volyra.INI, the exchange log of the month, the show database of the main program,
// the registration file and the mail program; and the settings written back during the run.
#include "platform/dao/dao.h"

#include <QDate>
#include <QDateTime>
#include <QString>

namespace VolyraIO {

// The program's title, that of every message box without a title of its own.
QString Titre();
// An OK box under the program's title.
void Message(const QString& texte);
// "4.7.0": the version shown in the caption, the log and the mail.
QString TexteVersion();

// What the start leaves for the window, for the whole run.
struct Session {
    QString DossierDocuments; // the exchange files, with the trailing separator
    QString NomBase;          // INI key "Fichier"
    QString FichierXml;       // the registration file, INI key "XMLFile"
    bool LogDetail = false;   // registry value Volyra_IOLogDetail
    bool MailPresent = false; // the mail program was found
    dao::Database Db;         // the show database, open for the run
};

enum class Issue {
    Demarre,      // the window can be shown
    NonParametre, // the main program's first run is not done, or its settings cannot be read: told, nothing
                  // written
    BaseInaccessible // the show database could not be opened: told, logged
};

// "Log_VolyIO" + month without leading zero + four-digit year + ".TXT" in the job folder.
QString NomLogEchange(const QString& dossierJob, const QDate& date);

// The start in its order; `dossierPgm` is the program's folder, `maintenant` fixes the log's
// month for the whole run. Sets the shared settings (CleRegistre, MonDossierJob, FichierIni,
// SectionIni, NomFichierLog, DossierPgm) and opens the log in append mode.
Issue Demarrage(Session& s, const QString& dossierPgm, const QDateTime& maintenant);

// The state of "Log détaillée" into the registry ("0" or "1"), for the next run.
void SauveLogDetail(bool coche);
// The registration file's path into the INI key "XMLFile", at the end of a complete start.
bool SauveFichierXml(const QString& chemin);

} // namespace VolyraIO
