#include "core/app/etat.h"

#include <QCoreApplication>

#include <cstdio>
#include <unistd.h>

namespace ModVOLYRA {

FenetrePrincipale::~FenetrePrincipale() = default;
FenetrePrincipale* Principale = nullptr;

QString NomBase;
bool BaseOuverte = false;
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
bool MultiUtilisateur = false;
bool NumerotationFaite = false;
bool ProtectionGeneration = false;
QString ValeurTexte;
bool ValeurAjoute = false;
bool ValeurActive = false;
int NbrDecimal = 0;
QString MasqueTel;
bool MasqueTelActif = false;
int MargeGauche = 0;
MotPasseStocke MotPasseSecurite;
QString ModeCasse = QStringLiteral("No");
bool Retenue = false;
bool CtrlCollec = true;
int LongueurNCage = 1;
bool GestionNEleveur = false;
QString NomTestLook;

std::array<QString, 3> FichiersRecents = {QStringLiteral("NON"), QStringLiteral("NON"),
                                          QStringLiteral("NON")};
QStringList MnuFiles = {QStringLiteral("-")};
int NbrMenuFichiers = 0;
bool FermetureEnCours = false;
bool PdfActif = false;
std::function<void()> RestaurePdfCreator;

dao::Database DbTravail;
dao::Recordset RsTravEntete;
dao::Recordset RsTravDetail;
dao::Recordset RsTravBague;
dao::Recordset RsTravCatalogue;
bool TravailOuvert = false;

dao::Database DbLook;
dao::Recordset RsLook;

QString DossierProgramFiles;
QString PgmTeamViewer;

// Every write of the program is on disk when this runs (databases commit, the log and the INI
// file are closed after each write), so nothing is lost by skipping the destructors.
std::function<void()> FinProcessus = [] {
    std::fflush(nullptr);
    ::_exit(0);
};

QString TitreApplication() {
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? QStringLiteral("Volyra4") : name;
}

void FermeBase() {
    for (dao::Recordset* rs : {&RsTables, &RsAnimaux, &RsEleveur, &RsJuge, &RsInsDet, &RsInsEnt,
                               &RsRecompense, &RsEmballage, &RsCategorie, &RsBague, &RsSociete, &RsTypeCage})
        if (rs->isOpen()) rs->Close();
    if (Db.isOpen()) Db.Close();
}

} // namespace ModVOLYRA
