#pragma once
// The PDF mail queue: the addressee's key recorded beside a letter's PDF when it is made, the
// match of a file to its breeder, the queue rows, and the sending of the whole queue as one mail
// order.
#include "platform/dao/dao.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace VolyraLetters {

// Records the addressee's key (a breeder's CodeEle) beside the PDF that a job of that kind and
// title makes, so that the queue never has to find him again by a name that the file name had to
// change.
void NoteCle(const QString& document, const QString& titre, const QString& cle);
// The key recorded beside a PDF; empty when none.
QString CleFichier(const QString& cheminPdf);

// Moves a PDF within the mail folder (a file of that name at the target is replaced, and keeps its
// name until the PDF takes it), only while its name still leads to the file the move began with,
// a regular file (a link put there by another account is never moved); its key goes with it.
// False when it could not be moved, the cause in the log.
bool DeplacePdf(const QString& source, const QString& cible);

// The title of a PDF file name of that kind: less the kind, its "_" and ".pdf".
QString TitreFichier(const QString& document, const QString& fichier);

struct Destinataire {
    bool trouve = false;
    int codeEle = 0;
    QString nom;     // the name the file was matched on
    QString adresse; // his Mail, possibly empty
    QString libelle; // the name "|Nom" stands for: the breeder's, or the service's own Nom
};
// The breeder a letter's PDF goes to: by the key recorded with it, else by its title (the
// breeder's name, or a category digit, "_" and the name).
Destinataire DestinataireEleveur(dao::Database& db, const QString& cheminPdf, const QString& document);

// The veterinary service a "LDSV" PDF goes to: a title of 2 characters is its département code
// (`SerVet.CodeDep`), any other title "00_" and a country (`SerVet.Pays`, the first service of it).
Destinataire DestinataireService(dao::Database& db, const QString& fichier, const QString& document);

// The names of the PDF files of that kind in the mail folder itself (not its sub-folders).
QStringList FichiersDuType(const QString& dossierPdf, const QString& document);

// One file of a scan: matched to its addressee, queued and moved to "Attente", or moved to
// "Erreur" (no addressee) or "NoMail" (no acceptable address). `ligne` is its line in the list of
// mails; `enAttente` tells it was queued. The subject and the text have their markers replaced
// by the addressee's name (a breeder's, or a service's) and the association's.
struct Traitement {
    bool enAttente = false;
    QString ligne;
};
Traitement TraiteFichier(dao::Database& db, dao::Database& travail, const QString& dossierPdf,
                         const QString& document, const QString& fichier, const QString& objet,
                         const QString& texte, const QString& association);

// The queued mails waiting to be sent (not handed over to an order) whose file still lies in
// "Attente", in the queue's order (address, file); the rows whose file is gone are removed.
struct EnAttente {
    QString adresse, fichier;
};
std::vector<EnAttente> LitAttente(dao::Database& travail, const QString& dossierPdf);
int NombreAttente(dao::Database& travail);

// Queues one file for one address (the same file for the same address once).
void Ajoute_Attente(dao::Database& travail, const QString& adresse, const QString& fichier,
                    const QString& objet, const QString& texte);

// The subject and the text a kind takes when its settings row is missing ("AUCUN" also gives
// the default text).
extern const QString ObjetDefaut;
QString TexteDefaut();
// The text with its first occurrence of `marque` (letter case counts) replaced.
QString RtvMsg(const QString& texte, const QString& marque, const QString& remplace);
// A breeder's subject or text: the first "|Nom" by his name, then the first "|Asso" by the
// association's name.
QString Remplace_Champs(const QString& texte, const QString& nom, const QString& association);

struct Envoi {
    QString expediteur;
    int attente = 0; // seconds between mails
    bool accuse = false;
};
// Sends the waiting queue of `travail` as one mail order, one mail per address with all its
// files. The files are copied into "Envoye" for the mail program first; the rows are marked as
// handed over to the order file in one transaction before the program starts, so a row goes into
// one order only. They stay, with their files in "Attente", until `RapprocheEnvois` reads what
// the mail program did. When the program cannot be started ("Erreur Appel PostRunner3") the
// order is taken back, the rows wait again and the copies are removed. True when handed off.
bool EnvoiMailAttente(dao::Database& travail, const QString& dossierPdf, const Envoi& e);

// The rows handed over to an order whose run has ended: those sent leave the queue (their file
// and key leave "Attente"), the others wait again (their copy leaves "Envoye") and are returned
// as "address (file) : reason" lines. A run that was stopped part way is read from what it
// recorded: what it sent leaves, the rest waits again, and the mail under way at the stop is
// said to have perhaps gone (it may be received twice). An order the mail program never took is
// taken back and its rows wait again; one whose run is still going is left alone, its rows
// named in `enCours` ("address (file)") so that they are said too. Then the documents left in
// "Attente" by a reading cut short are removed (`RetireEnvoyesRestes`).
QStringList RapprocheEnvois(dao::Database& travail, const QString& dossierPdf,
                            QStringList* enCours = nullptr);

// Removes from "Attente" each document that no queue row names and that an order made after it
// says was sent, with its key, and the keys left without their document. How many were removed.
int RetireEnvoyesRestes(dao::Database& travail, const QString& dossierPdf);

// Test seam: called at each step of a send ("copies", "remis", "lance") and of the reading of
// an order's outcome ("rapproche", once the queue is written).
extern std::function<void(const char*)> PointEnvoi;

} // namespace VolyraLetters
