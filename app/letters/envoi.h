#pragma once
// The PDF mail queue: the addressee's key recorded beside a letter's PDF when it is made, the
// match of a file to its breeder, the queue rows, and the sending of the whole queue as one mail
// order.
#include "platform/dao/dao.h"

#include <QString>

namespace VolyraLetters {

// Records the addressee's key (a breeder's CodeEle) beside the PDF that a job of that kind and
// title makes, so that the queue never has to find him again by a name that the file name had to
// change.
void NoteCle(const QString& document, const QString& titre, const QString& cle);
// The key recorded beside a PDF; empty when none.
QString CleFichier(const QString& cheminPdf);

// Moves a PDF within the mail folder (a file of that name at the target is replaced); its key
// goes with it. False when it could not be moved.
bool DeplacePdf(const QString& source, const QString& cible);

// The title of a PDF file name of that kind: less the kind, its "_" and ".pdf".
QString TitreFichier(const QString& document, const QString& fichier);

struct Destinataire {
    bool trouve = false;
    int codeEle = 0;
    QString nom;     // the name the file was matched on
    QString adresse; // his Mail, possibly empty
};
// The breeder a letter's PDF goes to: by the key recorded with it, else by its title (the
// breeder's name, or a category digit, "_" and the name).
Destinataire DestinataireEleveur(dao::Database& db, const QString& cheminPdf, const QString& document);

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
// Sends the queue of `travail` as one mail order, one mail per address with all its files. The
// files are copied into "Envoye" for the mail program first; only once the order is handed off
// are the queued files and their rows removed. On failure ("Erreur Appel PostRunner3") the rows
// and the files stay in "Attente" and the copies are removed. True when handed off.
bool EnvoiMailAttente(dao::Database& travail, const QString& dossierPdf, const Envoi& e);

} // namespace VolyraLetters
