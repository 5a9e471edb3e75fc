#pragma once
// The shared state of the main program: the open show database and its shared recordsets, the
// show options loaded at each opening, the recent databases, the work and lock databases, and
// the main window as the core services see it.
#include "platform/dao/dao.h"
#include "platform/ui/dialogs.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <functional>

namespace ModVOLYRA {

// What the core services need of the main window VOLYRA.
class FenetrePrincipale {
public:
    virtual ~FenetrePrincipale();
    // The window's common dialog: its settings stay from one use to the next.
    ui::FileRequest CmDial;
    virtual void AfficheTitreBloc(const QString& texte) = 0;   // LblTitre
    virtual void AfficheStatut(const QString& texte) = 0;      // first panel of Stb
    virtual void AfficheSeparateurFichiers() = 0;              // MnuFiles(0) shown
    virtual void AjouteMenuFichier(const QString& chemin) = 0; // a new MnuFiles entry, shown
    virtual void CocheSecurite(bool coche) = 0;                // MnuFicSec
    virtual bool SecuriteCochee() const = 0;
    virtual int PageBoutons() const = 0; // current page of OngMnu
};
extern FenetrePrincipale* Principale;

// The show database.
extern QString NomBase;
extern bool BaseOuverte;
extern dao::Database Db;
extern dao::Recordset RsTables;
extern dao::Recordset RsAnimaux;
extern dao::Recordset RsEleveur;
extern dao::Recordset RsJuge;
extern dao::Recordset RsInsDet;
extern dao::Recordset RsInsEnt;
extern dao::Recordset RsRecompense;
extern dao::Recordset RsEmballage;
extern dao::Recordset RsCategorie;
extern dao::Recordset RsBague;
extern dao::Recordset RsSociete;
extern dao::Recordset RsTypeCage;

// Path elements of the last database asked for.
extern QString ElementLecteur;
extern QString ElementDossier;
extern QString ElementNom;
extern QString ElementExtension;

// Show options, loaded at each opening and kept until the next one.
struct MotPasseStocke {
    QString Texte;  // Txt of SC/MP
    QVariant Forme; // Nbr of SC/MP: 1 salted digest, 0 or Null plain text of earlier versions
    bool isEmpty() const { return Texte.isEmpty(); }
};
extern QString NomAssociation;
extern bool MultiUtilisateur;
extern bool NumerotationFaite;
extern bool ProtectionGeneration;
extern QString ValeurTexte;
extern bool ValeurAjoute;
extern bool ValeurActive;
extern int NbrDecimal;
extern QString MasqueTel;
extern bool MasqueTelActif;
extern int MargeGauche;
extern MotPasseStocke MotPasseSecurite;
extern QString ModeCasse;
extern bool Retenue;
extern bool CtrlCollec;
extern int LongueurNCage;
extern bool GestionNEleveur;
extern QString NomTestLook;

// Recent databases: slot 0 the current one, "NON" an empty slot.
extern std::array<QString, 3> FichiersRecents;
// Captions of the recent-file menu entries; entry 0 is the separator.
extern QStringList MnuFiles;
extern int NbrMenuFichiers;
extern bool FermetureEnCours;
extern bool PdfActif;
// Restores the PDF printer settings at program end when PdfActif (set by the PDF printer set-up).
extern std::function<void()> RestaurePdfCreator;

// Work database of the station.
extern dao::Database DbTravail;
extern dao::Recordset RsTravEntete;
extern dao::Recordset RsTravDetail;
extern dao::Recordset RsTravBague;
extern dao::Recordset RsTravCatalogue;
extern bool TravailOuvert;

// Lock database of the stations of one folder.
extern dao::Database DbLook;
extern dao::Recordset RsLook;

// Folders and programs found at start-up.
extern QString DossierProgramFiles;
extern QString PgmTeamViewer;

// Ends the process at once. Tests replace it to see the end without ending.
extern std::function<void()> FinProcessus;

// Font of the printed lists and of the title block (INI "Police", "PoliceSize").
extern QString NomPolice;
extern int TaillePolice;

// Mode globals: the main window writes one just before it shows the window that reads it.
extern QString TypeEtiquette; // labels: "1" to "6"
extern int TypeLettre;        // letters: 1 confirmation, 2 cage return
extern bool ControleAffectation;
extern bool RecompenseNonSaisie;
extern bool AnimauxDepuisMenu;
extern bool SaisieInscription; // ring entry opened from a registration

// The digits of the base-36 codes without 0 ("123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"), whole and
// one by one: the s-th digit is the code of slot s.
extern QString ChiffresBase36;
extern std::array<QChar, 35> TabChiffresBase36;
// Sets both from the digits.
void ChargeChiffresBase36();

// The title of the application's own message boxes.
QString TitreApplication();

// Closes the shared recordsets and the show database.
void FermeBase();

// Every database and recordset of the shared state closed and every shared value back to the
// one the program starts with (the main window and the end of the process excepted): what a
// test runs before and after each case.
void EtatInitial();

} // namespace ModVOLYRA
