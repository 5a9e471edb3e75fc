#pragma once
// The rules of the first-run wizards: the two working folders with the files that move or are
// copied into them and the INI keys re-pointed to them (frmParametrage), and the menu and desktop
// entries of the programs (frmShortCut), written as freedesktop .desktop entries.
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace VolyraMain {

// --- folders ---

struct FichierListe {
    QString nom;
    QDateTime date; // last change, as listed
    bool coche = true;
};
// The files of `dossier` that match the masks, WorkInscription.MDB excepted, in name order.
QList<FichierListe> ListeFichiers(const QString& dossier, const QStringList& masques);
// Creates the folder level by level, each new level logged; false (with the reason in `erreur`)
// when it could not be created.
bool CreationDir(const QString& dossier, QString* erreur = nullptr);

enum class Existant { NePasRemplacer = 0, Toujours = 1, SiPlusRecent = 2 };
enum class Action { Deplacer = 0, Copier = 1, Rien = 2 };
// Whether the listed file goes onto the destination: always when the destination is missing;
// "Remplacer si plus recent" only over an older destination.
bool DoitCopier(const FichierListe& source, const QString& destination, Existant existant);
// Copies (or moves) the ticked files; each copy goes through a temporary file, and a source is
// deleted only after its copy succeeded. False when the user answered Abort to an error.
bool DeplaceFichiers(const QString& origine, const QString& destination, const QList<FichierListe>& liste,
                     Action action, Existant existant);
// The INI key re-pointed to `dossier` (same file name); an absent key stays absent.
void ChangeIni(const QString& cle, const QString& dossier);

struct ChoixDossiers {
    QString origineJob, origineDoc; // the folders the files come from
    QString job, doc;               // the chosen folders, ending with a separator
    QList<FichierListe> fichiersJob, fichiersDoc;
    Action action = Action::Deplacer;
    Existant existant = Existant::SiPlusRecent;
    bool installation = false; // "Dossier Installation": the origins become the folders in use
};
// OK of the wizard: files moved or copied, then the registry values, the folders in use, the INI
// file and its keys. Abort during the files stops before any of these change; false then.
bool ValideDossiers(const ChoixDossiers& choix);

// --- shortcuts ---

struct Raccourci {
    QString programme;   // list text: the program's file name without ".Exe"
    QString nom;         // name of the entry
    QString description; // its comment
    QString arguments;
};
// The eleven programs of the list; the update program's row names "UpwellV2" or "Upwell".
QList<Raccourci> ListeModules();
// The program of a row in the programs' folder; for the update program, the fixed path under the
// Program Files folder when it is not there. "" when missing.
QString CheminModule(const Raccourci& r, const QString& dossierModules);
// The .desktop entry of a program.
QByteArray EntreeBureau(const Raccourci& r, const QString& programme);
// Writes `dossier`/<name>.desktop in one step (a second writing replaces the first); executable
// so that desktops launch it. Returns the entry's path, read back: a failure throws.
QString CreateShortcut(const QString& dossier, const Raccourci& r, const QString& programme);
// The menu folder of the current user (~/.local/share/applications) or of all users (only for
// root; "AUCUN" otherwise); the desktop folder of the user, or "AUCUN" for all users. Menu
// entries go straight into it: desktops group them by their category, not by folders.
QString MenuProgrammes(bool tous);
QString Bureau(bool tous);

} // namespace VolyraMain
