#pragma once
// Mail orders for the mail program PostRunner3: an XML file that describes one or more mails,
// built mail by mail, saved into the mail folder and handed to the program on its command line.
#include <QString>
#include <QStringList>

#include <functional>

namespace ModPostRunner2 {

extern QString PgmPostRunner; // the mail program's executable ("AUCUN" when not registered)
extern QString VersionPostRunner;
extern QString UserPostRunner; // its sending account, a candidate sender address
extern int SansAttente;        // non-zero: start the program and return at once
extern QString FichierOrdre;   // the order file last saved
// False: the order's root names no sending program (the attribute "Programme" is left out), as
// the exchange program writes its orders.
extern bool AttributProgramme;
// The registry key of the mail program under HKEY_CURRENT_USER.
QString CleRegistrePostRunner();

struct NomAdresse {
    QString Nom;
    QString Adresse;
};

// Finds the mail program in the registry; with messages, tells why it was not found.
bool InitPgmMail(bool messages);
// Adds one mail to the pending order (created by the first mail, which gives the sender, the
// pause and the delete flag). Lists are separated by CR LF; empty lines are skipped.
bool AjouteMail(const QString& expediteur, const QString& destinataires, const QString& objet,
                const QString& texte, int attente, const QString& piecesJointes, const QString& copies,
                bool html, bool accuse, bool supprimePJ);
// Saves the pending order and starts the mail program on it; false (with a message) on failure.
// `remise`, when given, runs once the order file is in place and before the program starts (the
// caller records there that its documents are handed over to that file); when it throws, the
// program is not started. The pending order is emptied on every way out.
bool CallPostRunner(const std::function<void(const QString& fichierOrdre)>& remise = {});
// Empties the pending order (a caller that gives up before handing it over).
void AbandonneOrdre();
// "<folder>Mail<year><day of year><hhmmss>.XML" ("_1", "_2"… after it), never a name that a file
// or a link (dangling or not) holds. The order itself takes its name by O_EXCL as it is saved.
QString NomFichierMail();
// The folders the orders are saved into, the one of NomFichierMail first.
QStringList DossiersOrdres();
QString TexteBool(bool valeur);
// "address" or "address TAB name [TAB …]".
NomAdresse SepareNomAdresse(const QString& ligne);
// True while an order is pending; the XML it would write.
bool OrdreEnAttente();
QByteArray XmlOrdre();

} // namespace ModPostRunner2
