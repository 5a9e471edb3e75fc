/*
 * Defines the shared settings: strings start empty except SectionIni, and Reponse starts at 0.
 */
#include "core/common/globals.h"

QString CleRegistre;
QString SectionIni = QStringLiteral("VOLYRA");
QString FichierIni;
QString DossierMail;
QString DossierPgm;
QString MonDossierJob;
QString MonDossierVoly;
QString MesDocumentsPerso;
QString MesDocumentsPublic;
QString NomFichierLog;
int Reponse = 0;
