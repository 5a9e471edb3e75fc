#pragma once
// The buyer at the sale desk: his record in Eleveur, found by name or code, saved (one
// transaction, a new buyer's code from the core's counter; a known one gets only what the desk
// changed since his load) or deleted.
#include "platform/dao/dao.h"
#include "platform/dao/writeback.h"

#include <QDate>
#include <QString>
#include <optional>

namespace VolyraSales {

struct FicheAcheteur {
    int16_t code = 0;
    QString pol, nom, adr1, adr2, cdp, ville, pays, ind, tel, bureau, portable, fax, mail, memo;
    bool prt = false, mbr = false, achat = false, eleveur = false;
    QDate derAchat;
    dao::StoredRow stocke; // the row as stored when it was read
};
// The last-purchase date a buyer is created with, before he has bought anything.
inline const QDate DateSansAchat{1900, 1, 1};
// The date of his last purchase; none for a buyer who never bought (no date, or the creation's).
std::optional<QDate> DernierAchat(const FicheAcheteur& f);
std::optional<FicheAcheteur> LitAcheteur(dao::Database& db, int16_t code);
std::optional<FicheAcheteur> ChercheAcheteur(dao::Database& db, const QString& nom);
// Every name of Eleveur, breeders and buyers alike, in name order.
QStringList NomsAcheteurs(dao::Database& db);

// What a phone box stores: with the phone mask on, the number read from its start (Ind and Tel
// keep 0, the other phones an empty text for 0); with it off, the text cut to `taille`.
QString TelephoneStocke(const QString& saisie, int taille, bool zeroVide, bool masqueActif);

struct BilanAcheteur {
    QString refus;          // for the status bar; "" once saved
    bool refusMail = false; // "Adresse mail invalide" goes to a message box
    bool supprime = false;  // deleted at another station since his load: nothing stored
    QString avis;           // for a message box: the deletion, or the fields another station kept
    int16_t code = 0;
    bool membre = false;
    std::optional<FicheAcheteur> fiche; // the row as stored once saved
};
// The checks of "&Valider", then in one transaction: for a new buyer (`chargee` null) his club
// (N° 1, else " Aucune société", created when missing), his code and his row; for a known one,
// through ModVOLYRA::EcritChangements, only the fields whose boxes differ from `chargee` (the
// record as the boxes showed it at his load, with the row then stored), a field another station
// changed meanwhile keeping its value and told in `avis`, a row deleted meanwhile never written
// again. Acheteur is set either way; `f` holds the texts as typed. A name taken by another row:
// "Ce Nom Existe Déja".
BilanAcheteur EnregistreAcheteur(dao::Database& db, FicheAcheteur f, const FicheAcheteur* chargee,
                                 bool masqueActif);

// "&Supprimer": refused while the buyer has sale lines (cages or annexes); a breeder only loses
// his Acheteur flag, a pure buyer's row is deleted. The refusal text, or "" once done.
QString SupprimeAcheteur(dao::Database& db, int16_t code);

} // namespace VolyraSales
