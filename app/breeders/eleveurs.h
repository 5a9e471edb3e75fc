#pragma once
// The rules of the breeder file (table Eleveur) without a window: the selection of the breeder
// window and its orders, the groups of the tree, the breeder number split into its parts and
// joined again, the loading, checks and save of one record, the deletion right, the purge and
// the reset of a flag for all. Every value reaches SQL as a bound parameter.
#include "platform/dao/dao.h"
#include "platform/dao/writeback.h"

#include <QDate>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <optional>
#include <vector>

namespace VolyraBreeders {

// The three buttons of a selection group.
enum Bouton { Non = 0, Oui = 1, Tous = 2 };
// The sort option: grouping of the tree and order of the selection.
enum Tri { TriNom = 0, TriPays = 1, TriSociete = 2 };

struct Selection {
    int Membre = Tous;
    int Participant = Tous;
    int Eleveur = Tous;
    int Acheteur = Tous;
    int Tag1 = Tous;
    int Tag2 = Tous;
    int Jeune = Tous;
};

// The SELECT of the selection, without order and without a final semicolon; with the club
// sort every club comes with its breeders (a club without breeders gives one empty row).
QString ClauseSQL(const Selection& s, int tri);
// " ORDER BY …" of the sort option.
QString OrdreTri(int tri);
// A stored sort option; anything outside 0 to 2 reads as the sort by name.
int TriLu(const QVariant& stocke);

// One row of the selection; a Null field gives a null text.
struct LigneEleveur {
    int CodeEle = 0;
    QString Nom, Pol, NEleveur, Ind, Tel, Bureau, Portable, Fax, Adr1, Adr2, CdP, Ville, Pays, Mail;
    QString NSoc; // the club number as text (the club's own with the club sort)
    QString NomSoc;
};
// The rows of the selection in the given order (OrdreTri, or " ORDER BY Nom" for the list).
std::vector<LigneEleveur> LitSelection(dao::Database& db, const Selection& s, int tri, const QString& ordre);
// The rows of the breeder tree in its sort (OrdreTri): only the fields the tree and the mail to all
// read (CodeEle, Nom, CdP, Pays, Mail, NSoc, NomSoc), the others null.
std::vector<LigneEleveur> LitArbre(dao::Database& db, const Selection& s, int tri);
// The rows of the printed list: the selection by name, whatever the sort.
std::vector<LigneEleveur> LitListe(dao::Database& db, const Selection& s, int tri);

// A node of the breeder tree: root "R", groups on two levels, leaves "K" + code.
struct Noeud {
    QString Cle;
    QString Parent;
    QString Texte;
    int Niveau = 0; // 1 or 2 for groups, 3 for a leaf
    int Code = 0;   // leaves only
};
// The groups of the tree built row by row in the order of the selection: each row is compared
// with the previous one only; a key already given is not given again and its rows go under it.
class ArbreEleveurs {
public:
    explicit ArbreEleveurs(int tri) : tri_(tri) {}
    // The nodes that the row adds, parents first.
    std::vector<Noeud> Ajoute(const LigneEleveur& l);

private:
    void groupe(std::vector<Noeud>& out, const QString& cle, const QString& parent, const QString& texte,
                int niveau);
    int tri_;
    bool premier_ = true;
    QString valeur1_, valeur2_;
    QString cle1_, cle2_;
    QSet<QString> cles_;
};

// The parts of the breeder number (rows NE/0 to NE/4): length and in use.
struct PartieNumero {
    int Longueur = 0;
    bool Utilisee = false;
    QString Legende;
};
using Parties = std::array<PartieNumero, 5>;
// The parts as the show defines them; none in use when breeder-number management is off.
Parties PartiesNumero();
// The stored number spread over the parts in use (the others stay empty).
std::array<QString, 5> SepareNEleveur(const QString& stocke, const Parties& parties);
// The parts in use joined again: a numeric part padded to its length (its last digits when longer).
QString ConstruitNEleveur(const std::array<QString, 5>& textes, const Parties& parties);

// The record frame as the user sees it.
struct Fiche {
    int Code = 0; // 0 for a breeder not stored yet
    bool Nouveau = false;
    QString Pol, Nom, Adr1, Adr2, CdP, Ville, Pays, Ind;
    std::array<QString, 4> Num; // Tel, Bureau, Portable, Fax
    QString Mail, Memo;
    bool Mbr = false, Prt = false, Tag1 = false, Tag2 = false, Eleveur = true, Acheteur = false;
    bool Achat = false;
    bool Jeune = false;
    QString DerPrt = QStringLiteral("01/01/1900"), DerAchat = QStringLiteral("01/01/1900"); // dd/mm/yyyy
    bool DatesModifiees = false;
    QVariant NSoc;  // the club chosen
    QString Groupe; // the text of the group combo (the leader's name)
    std::array<QString, 5> Parties;
    // What the loaded breeder allows.
    bool Supprimable = true;
    bool VerrouEleveur = false;  // a participating breeder stays a breeder
    bool VerrouAcheteur = false; // bought at the show
    // The row as stored when it was loaded: a save compares with it what is stored then.
    dao::StoredRow Stocke;
};
// The breeder of that code, his phones through the mask; none when the code is not stored.
std::optional<Fiche> LitFiche(dao::Database& db, int code, const Parties& parties);

struct Enregistrement {
    QString Refus;       // the message of a refused save; empty when stored
    int Code = 0;        // the code stored
    bool Recode = false; // a code 0 replaced by a fresh code
    QString Avis = {};   // fields changed here and at another station since the load, kept as stored
};
// Checks and stores the record in one transaction (the Eleveur row, the registration group of a
// participant and, for a breeder re-keyed from code 0, the rows that named code 0). With the
// record as it was loaded (`chargee`), a stored breeder gets only the fields whose value on screen
// differs from the frame's form of the row loaded: what another station saved meanwhile stays, and
// Avis says which fields both changed; a row kept in a form the frame does not write (untrimmed
// texts, a phone stored with the mask off, an empty number) stays as it is until the user changes
// that field. A breeder deleted at another station since is not stored again (error 3021).
Enregistrement EnregistreFiche(dao::Database& db, const Fiche& f, const Parties& parties,
                               const Fiche* chargee = nullptr);

// Why the breeder may not be deleted ("" when he may): participant, registered, buyer of a sale.
QString RefusSuppression(dao::Database& db, int code);
// Deletes the breeder after checking again, in one transaction; the refusal, or "" when deleted.
QString SupprimeEleveur(dao::Database& db, int code);

// The breeders that the purge before `limite` would delete (both dates before it and not a
// participant, or both dates empty), never one that takes part, bought, is registered or is
// named by a sale.
std::vector<int> EleveursAPurger(dao::Database& db, const QDate& limite);
// Deletes exactly the breeders of the list that still meet the rule, in one transaction; when
// the file changed since the list was read nothing is deleted and -1 comes back.
int Purge(dao::Database& db, const QDate& limite, const std::vector<int>& liste);
// The proposed limit: today less five years (28 February for a 29th in a common year).
QDate LimiteProposee(const QDate& aujourdhui);

// Sets Mbr (0), Tag1 (1) or Tag2 (2) to No for every breeder.
void RemiseAZero(dao::Database& db, int item);

// ---- Lists of the window -----------------------------------------------------------------------

struct Club {
    QVariant nsoc;
    QString nom;
};
// Every club of table Societe, by name.
std::vector<Club> LitClubs(dao::Database& db);
// How many rows table Eleveur holds.
int NombreEleveurs(dao::Database& db);
// The name of a breeder stored with code 0 (a faulty record), none when there is none.
std::optional<QString> NomEleveurCodeZero(dao::Database& db);

} // namespace VolyraBreeders
