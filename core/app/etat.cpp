/*
 * Defines the program-wide state and gives it its starting values. valeursDeDepart assigns them
 * once during static initialisation, through Depart, and again whenever EtatInitial resets the
 * program. Both closing functions close recordsets before databases, and EtatInitial closes
 * everything before it restores the values.
 */
#include "core/app/etat.h"

#include "core/app/progression.h"
#include "core/app/recherches.h"
#include "core/common/chaines.h"
#include "core/common/globals.h"

#include <QCoreApplication>

#include <cstdio>
#include <unistd.h>

namespace ModVOLYRA {

// Defined out of line, which lets the compiler emit the class's virtual table with this file
// instead of in each file that includes the header.
FenetrePrincipale::~FenetrePrincipale() = default;
FenetrePrincipale* Principale = nullptr;

QString NomBase;
bool BaseOuverte;
dao::Database Db;
dao::Recordset RsTables;
dao::Recordset RsAnimaux;
dao::Recordset RsEleveur;
dao::Recordset RsJuge;
dao::Recordset RsInsDet;
dao::Recordset RsInsEnt;
dao::Recordset RsRecompense;
dao::Recordset RsEmballage;
dao::Recordset RsCategorie;
dao::Recordset RsBague;
dao::Recordset RsSociete;
dao::Recordset RsTypeCage;

QString ElementLecteur;
QString ElementDossier;
QString ElementNom;
QString ElementExtension;

QString NomAssociation;
bool MultiUtilisateur;
bool NumerotationFaite;
bool ProtectionGeneration;
QString ValeurTexte;
bool ValeurAjoute;
bool ValeurActive;
int NbrDecimal;
QString MasqueTel;
bool MasqueTelActif;
int MargeGauche;
MotPasseStocke MotPasseSecurite;
QString ModeCasse;
bool Retenue;
bool CtrlCollec;
int LongueurNCage;
bool GestionNEleveur;
QString NomTestLook;

std::array<QString, 3> FichiersRecents;
QStringList MnuFiles;
int NbrMenuFichiers;
bool FermetureEnCours;
bool PdfActif;
std::function<void()> RestaurePdfCreator;

dao::Database DbTravail;
dao::Recordset RsTravEntete;
dao::Recordset RsTravDetail;
dao::Recordset RsTravBague;
dao::Recordset RsTravCatalogue;
bool TravailOuvert;

dao::Database DbLook;
dao::Recordset RsLook;

QString DossierProgramFiles;
QString PgmTeamViewer;

QString NomPolice;
int TaillePolice;
QString TypeEtiquette;
int TypeLettre;
bool ControleAffectation;
bool RecompenseNonSaisie;
bool AnimauxDepuisMenu;
bool SaisieInscription;
QString ChiffresBase36;
std::array<QChar, 35> TabChiffresBase36;

// Every write of the program is on disk when this runs (databases commit, the log and the INI
// file are closed after each write), so nothing is lost by skipping the destructors.
std::function<void()> FinProcessus = [] {
    // _exit runs no exit handlers and leaves stdio buffers unwritten, so every open output stream
    // is flushed first.
    std::fflush(nullptr);
    ::_exit(0);
};

QString TitreApplication() {
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? QStringLiteral("Volyra4") : name;
}

void ChargeChiffresBase36() {
    ChiffresBase36 = QStringLiteral("123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    // The index is the digit's value less one: 0 gives '1', 9 gives 'A' and 34 gives 'Z'. The
    // string must hold at least as many characters as the array.
    for (size_t i = 0; i < TabChiffresBase36.size(); ++i)
        TabChiffresBase36[i] = ChiffresBase36[static_cast<qsizetype>(i)];
}

void FermeBase() {
    // The isOpen tests let this run when nothing, or only part of the set, is open. Only the
    // handles are closed: NomBase and BaseOuverte keep their values, and the caller has to set
    // them.
    for (dao::Recordset* rs : {&RsTables, &RsAnimaux, &RsEleveur, &RsJuge, &RsInsDet, &RsInsEnt,
                               &RsRecompense, &RsEmballage, &RsCategorie, &RsBague, &RsSociete, &RsTypeCage})
        if (rs->isOpen()) rs->Close();
    if (Db.isOpen()) Db.Close();
}

namespace {

// The values the program starts with, for this file's state; EtatInitial gives them back.
void valeursDeDepart() {
    // A shared value added to this file needs its line here too, or EtatInitial leaves it as the
    // last case set it.
    NomBase.clear();
    BaseOuverte = false;
    ElementLecteur.clear();
    ElementDossier.clear();
    ElementNom.clear();
    ElementExtension.clear();
    NomAssociation.clear();
    MultiUtilisateur = false;
    NumerotationFaite = false;
    ProtectionGeneration = false;
    ValeurTexte.clear();
    ValeurAjoute = false;
    ValeurActive = false;
    NbrDecimal = 0;
    MasqueTel.clear();
    MasqueTelActif = false;
    MargeGauche = 0;
    MotPasseSecurite = {};
    ModeCasse = QStringLiteral("No");
    Retenue = false;
    CtrlCollec = true;
    LongueurNCage = 1;
    GestionNEleveur = false;
    NomTestLook.clear();
    FichiersRecents.fill(QStringLiteral("NON"));
    MnuFiles = QStringList{QStringLiteral("-")};
    NbrMenuFichiers = 0;
    FermetureEnCours = false;
    PdfActif = false;
    // Calling an empty std::function throws, so whoever runs this one must first know that it was
    // set.
    RestaurePdfCreator = nullptr;
    TravailOuvert = false;
    DossierProgramFiles.clear();
    PgmTeamViewer.clear();
    NomPolice = QStringLiteral("Arial");
    TaillePolice = 12;
    TypeEtiquette.clear();
    TypeLettre = 0;
    ControleAffectation = false;
    RecompenseNonSaisie = false;
    AnimauxDepuisMenu = false;
    SaisieInscription = false;
    ChargeChiffresBase36();
}

// Defined after every value above, so they are all made by then.
[[maybe_unused]] const bool Depart = (valeursDeDepart(), true);

} // namespace

void EtatInitial() {
    FermeBase();
    for (dao::Recordset* rs : {&RsTravEntete, &RsTravDetail, &RsTravBague, &RsTravCatalogue, &RsLook})
        if (rs->isOpen()) rs->Close();
    for (dao::Database* db : {&DbTravail, &DbLook})
        if (db->isOpen()) db->Close();
    // Only the pointer is dropped; the window is not destroyed here. FinProcessus is not touched
    // either, so a replacement put there by a test survives the reset.
    Principale = nullptr;
    valeursDeDepart();
    // These are defined in other sources, whose static objects may not be constructed yet when
    // Depart runs, so their reset must stay out of valeursDeDepart.
    Reponse = 0;
    BaseLangue = 0;
    AnnuleTraitement = false;
    ListePoids.clear();
    ListeNBague.clear();
}

} // namespace ModVOLYRA
