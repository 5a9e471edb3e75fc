#pragma once
// The windows of the breeders and races subsystems that the registration window opens modal.
// The owning subsystem's registration function sets each entry; an entry left empty means that
// window is not available, and the caller says so.
#include <QString>
#include <functional>

class QWidget;

namespace ModVOLYRA {

struct LiensInscription {
    // Voly_Ele as the registration's record editor: breeder `code` loaded for editing, its
    // "&Supprimer" hidden; returns once the window is closed.
    std::function<void(QWidget* parent, long code)> FicheEleveur;
    // Voly_Mem opened from the registration: "&OK" saves and closes, its "&Annuler" hidden.
    std::function<void(QWidget* parent)> MemoInscription;
    // Voly_Ani, maximised and modal.
    std::function<void(QWidget* parent)> FichierRaces;
    // frmRechercheAnimaux: the chosen race's 6-character code, "" when closed without a choice.
    std::function<QString(QWidget* parent)> RechercheRace;
    // Voly_Bague on the rings of one cage of the work tables (`cageId`, shown as `cage`), placed
    // at `top`, `left` and `width` twips; returns once the window is closed.
    std::function<void(QWidget* parent, long cageId, const QString& cage, int top, int left, int width)>
        BaguesInscription;
};

LiensInscription& Liens();

// The breeders' window that the judges window opens modal: frmMailEleveur "Parametrage mail
// Juges" on the judges that have an address, with the judges' own settings. Set by the breeders
// subsystem; empty means it is not available.
struct LiensJuges {
    std::function<void(QWidget* parent)> MailJuges;
};
LiensJuges& LiensJuge();

// The cage information window Voly_Cage of the races subsystem, modal on cage `ncage` (a number
// that names no cage shows the hidden frame, an empty one the window as the menu opens it);
// returns once it is closed. Set by the races
// subsystem; empty means it is not available.
struct LiensCages {
    std::function<void(QWidget* parent, const QString& ncage)> InformationCage;
};
LiensCages& LiensCage();

// The windows of the lists subsystem that the counts, awards and sale windows open. Set by the
// lists subsystem; an entry left empty means that window is not available, and the caller says so.
struct LiensListes {
    // Voly_Gri, its single instance filled with the cages of the breeder of that exact name (a
    // name of no breeder leaves it as it was), then shown modeless without owner; an open one is
    // brought forward with its new content.
    std::function<void(const QString& nomEleveur)> CagesParEleveur;
    // The same with the registered cages of that race code and their breeders.
    std::function<void(const QString& codeAni)> EleveursParRace;
    // Closes Voly_Gri when it is open (the counts window's closing); never fails.
    std::function<void()> FermeListe;
    // frmTableau, the award table, its single instance shown modeless over `parent`.
    std::function<void(QWidget* parent)> TableauRecompense;
};
LiensListes& LiensListe();

// The club dialog frmSociete of the main window, as the breeders window opens it: a creation
// (`creation` true) or the name change of club `nsoc` whose name is `nom`. Returns the club
// saved (its number and name), or nsoc 0 when nothing was saved; the caller then updates its
// club list. Set by the main window.
struct SocieteEnregistree {
    long nsoc = 0;
    QString nom;
    bool existait = false; // a creation found the club already there
};
std::function<SocieteEnregistree(QWidget* parent, bool creation, long nsoc, const QString& nom)>&
MaintenanceSociete();

// What the veterinary window takes from others: the installation's description for the mail to
// support (the main window's) and the mail queue of the PDF documents of a kind (frmSendDoc of
// the letters subsystem, modal). Empty entries: not available.
struct LiensVeterinaires {
    std::function<QString()> InfoBase;
    std::function<void(QWidget* parent, const QString& document)> EnvoiDocuments;
};
LiensVeterinaires& LiensVeterinaire();

} // namespace ModVOLYRA
