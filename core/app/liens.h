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

// The pop-up list of the lists subsystem that the counts window opens: Voly_Gri filled with the
// breeders who registered the race `codeAni` and shown modeless; and its unloading when the
// counts window closes. Set by the lists subsystem; an empty entry means it is not available.
struct LiensComptages {
    std::function<void(QWidget* parent, const QString& codeAni)> EleveursParRace;
    std::function<void()> FermeListe;
};
LiensComptages& LiensComptage();

// What the veterinary window takes from others: the installation's description for the mail to
// support (the main window's) and the mail queue of the PDF documents of a kind (frmSendDoc of
// the letters subsystem, modal). Empty entries: not available.
struct LiensVeterinaires {
    std::function<QString()> InfoBase;
    std::function<void(QWidget* parent, const QString& document)> EnvoiDocuments;
};
LiensVeterinaires& LiensVeterinaire();

} // namespace ModVOLYRA
