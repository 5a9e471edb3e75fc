#pragma once
// The mass e-mail: the recipients its callers hand over as a list, the settings kept per root
// ("MAIL" for the breeders, "JMAI" for the judges), and the mail order with one mail per
// recipient for the mail program.
#include "app/breeders/eleveurs.h"
#include "core/app/tables.h"

#include <QString>
#include <vector>

namespace VolyraBreeders {

struct Destinataire {
    QString Nom;
    QString Mail;
    // Only an address longer than 5 characters is a recipient.
    bool Valide() const { return Mail.size() > 5; }
};
using Destinataires = std::vector<Destinataire>;

// The breeders of the breeder window's selection, in its order.
Destinataires DestinatairesEleveurs(dao::Database& db, const Selection& s, int tri);
// The judges that have an address.
Destinataires DestinatairesJuges(dao::Database& db);
// The addresses of the selection for one message in the user's mail client.
QStringList AdressesMailto(const std::vector<LigneEleveur>& lignes);

struct ParametresMail {
    QString Expediteur;
    QString Sujet;
    QString Texte;
    int Attente = 30; // seconds between two mails
    // The three rows as stored when read (a missing one all Null).
    ModVOLYRA::ValeursTables StockeExpediteur = {}, StockeSujet = {}, StockeTexte = {};
};
ParametresMail LitParametresMail(const QString& racine);
// The sender, subject and text of `p` written over the rows as `lu` read them, its texts those the
// window's boxes showed then (ModVOLYRA::EcritTextesDepuis): only what was typed since; what the
// user is told when another station changed a value typed here too, else empty.
QString EcritParametresMail(const QString& racine, const ParametresMail& lu, const ParametresMail& p);
// The wait row's seconds brought into the 30 to 180 steps of 30 that the window offers.
int AttenteProposee(const QVariant& stocke);

// Adds one mail per recipient to the pending order (each mail with its recipient alone) and
// logs each; the number of mails added.
int AjouteMails(const Destinataires& liste, const ParametresMail& p, const QString& pieceJointe);

} // namespace VolyraBreeders
