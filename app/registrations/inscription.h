#pragma once
// The registration being edited: the show's settings and lists that the registration window
// reads at start, the copy of a breeder's registration into the three work tables of the station
// (Entete, Detail, Bague), the lines as the window shows and changes them, the checks of a line,
// the defaults of new lines and the searches of breeders and races. Every statement of the
// window lives here; no widget.
//
// The work tables hold what the save writes back: one Entete row (Creation, LastCageID, the
// money as loaded), one Detail row per live line in the order of DetailId (a deleted line takes
// its row and its rings with it), CageID the stored cage's for a loaded line and a temporary one
// from 1000001 for a new line, Type the line's TypeCage code, NbrPoint exactly as stored (the
// points shown divided by 10 are never written back), and the rings with their Delete mark.
#include "app/registrations/fees.h"
#include "platform/dao/dao.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <map>
#include <optional>
#include <vector>

namespace VolyraRegistrations {

constexpr int32_t PremierCageIDTemporaire = 1000001;

// ---- Settings and lists at start ------------------------------------------------------------

struct Parametres {
    bool gpeDiv10 = false; // PM/GPEDIV10, false when missing
    bool ctrlGPE = true;   // PM/CtrlGPE, true when missing
    Tarif tarif;           // FR/FIXE, FR/REDUC, FR/REDUC2 and the cage types in the order of their code
    QStringList devises;   // ".. - Pas de devise", then "EU - Euros" for each currency not being removed
    QStringList tailles;   // "A - Petite" for every size row TC
    struct Mode {
        QString nom;
        int32_t numero = 0;
    };
    std::vector<Mode> modes; // dispatch and return modes ME, in the order of their number
};
// Reads everything; the message of the first missing fee setting ("Fraix Fixe Non Trouvé"…) or
// an empty text. A mode whose number is not a number raises error 13.
QString LitParametres(dao::Database& db, Parametres& p);

// The work database, compacted when its file is larger than 500000 bytes (with the log lines of
// each step; the old file is removed only once the compacted copy exists), then opened. False
// when it could not be opened (the core has said why).
bool PrepareTravail();

// ---- Numbering state -------------------------------------------------------------------------

struct Numerotation {
    bool faite = false;   // N°/CAGE exists with a Nbr above 0
    int32_t derniere = 0; // that Nbr, whole
};
Numerotation LitNumerotation(dao::Database& db);

// ---- Loading ---------------------------------------------------------------------------------

struct Chargement {
    bool creation = false;     // the breeder had no InsEnt row
    bool raceInconnue = false; // a line names a race missing from Animaux
    int typesInconnus = 0;     // lines whose cage type the show no longer has (loaded without TypeNom)
};
// Empties the work tables and copies breeder `codeEle`'s InsEnt, InsDet (in the order of Seq,
// with the race names) and Bague rows into them, in one transaction of the work database.
Chargement ChargeInscription(dao::Database& show, dao::Database& travail, int32_t codeEle,
                             const Tarif& tarif);

void VideTravail(dao::Database& travail);

// The highest CageID of the show when the registration in the work tables was loaded: a cage
// above it was stored since, at another station. None when the work database does not know it.
std::optional<qlonglong> CageIDChargement(dao::Database& travail);

// What the load read of the fields the save writes back into rows that already exist, kept in the
// work database beside the work tables (a registration kept at a refused close comes back with
// it): the save writes only what the user changed since, and keeps what another station changed.
struct ValeursChargees {
    std::map<qlonglong, QVariantMap> cages;                        // by CageID: ChampsCage(), Vendu
    std::map<std::pair<qlonglong, qlonglong>, QVariantMap> bagues; // by CageID, BagueID: ChampsBague()
    std::optional<QVariantMap> entete;                             // ChampsEntete(); none for a creation
    // ModVOLYRA::MomentIci() at the load when this run of the program loaded it, else 0: every write
    // of this run then came after the load.
    quint64 momentIci = 0;
};
// The InsDet, Bague and InsEnt fields a registration writes back, by their names in the show.
const QStringList& ChampsCage();
const QStringList& ChampsBague();
const QStringList& ChampsEntete();
// None when the work database was loaded before these values were kept.
std::optional<ValeursChargees> LitValeursChargees(dao::Database& travail);

// The breeder of the registration left in the work tables, none when they are empty.
std::optional<int32_t> InscriptionEnCours(dao::Database& travail);

// ---- Lines -----------------------------------------------------------------------------------

struct Entete {
    bool creation = false;
    QVariant grp, prp, prd, don, nbc, txt, modeExp, modeRet, valeur, cdv; // as stored, Null kept
    int32_t lastCageID = PremierCageIDTemporaire;
};
std::optional<Entete> LitEntete(dao::Database& travail, int32_t codeEle);

struct LigneTravail {
    int32_t detailId = 0;
    QString codeAni, nomAni1, nomAni2, taille, type, typeNom;
    bool jeune = false, prtGPE = false, vendu = false, gratuit = false;
    dao::Currency prv, pve;
    QVariant ale, ncage, nrec, nbrPoint, codeJuge, ncollec, cageID, champion;
};
// The live lines of the registration, in the order of DetailId.
std::vector<LigneTravail> LitLignes(dao::Database& travail, int32_t codeEle);
std::optional<LigneTravail> LitLigne(dao::Database& travail, int32_t codeEle, int32_t detailId);

// A new line's row: the next temporary CageID of the header (which moves on), cage number
// `ncage` (0 before the numbering), every count at 0. Its DetailId.
int32_t AjouteLigne(dao::Database& travail, int32_t codeEle, int32_t ncage);

// What a validation writes into the line's row.
struct ValeursLigne {
    QString codeAni, nomAni1, nomAni2, typeNom, taille, type;
    bool jeune = false, prtGPE = false, gratuit = false;
    dao::Currency prv;
    int champion = 0;
    int ncollec = 0;
};
// False when the row is no longer there.
bool EcritLigne(dao::Database& travail, int32_t codeEle, int32_t detailId, const ValeursLigne& v);
// The line's row and its rings, together.
void SupprimeLigne(dao::Database& travail, int32_t codeEle, int32_t detailId);

// ---- Checks of a line ------------------------------------------------------------------------

struct Race {
    QString code, nom, nom2, taille;
    int champion = 0;
};
std::optional<Race> ChercheRace(dao::Database& db, const QString& code);

struct SaisieLigne {
    std::optional<long> raceChoisie; // item data of the race chosen in the list
    QString code;                    // the code box
    QString taille;                  // the size box's text
    QString type;                    // the cage-type box's text
};
struct Verification {
    QString message; // empty when the line may be written
    Race race;
};
// The five checks in their order: a race, a known race, a known size, a size not being removed,
// a cage type.
Verification VerifieLigne(dao::Database& db, const SaisieLigne& s);

// "Volailles/Grandes races", or "Catégorie 9 non trouvé" when the category is missing (then
// `trouvee` is false).
QString NomsCategorie(dao::Database& db, const QString& code, bool* trouvee = nullptr);

// ---- Defaults of new lines (DF/GRATUIT, DF/GPE, DF/JEUNE) --------------------------------------

struct Defauts {
    bool gratuit = false;
    bool jeune = true;
    bool gpe = false;
};
// The built-in start with the stored rows over it (through the settings store).
Defauts LitDefauts();
void EcritDefauts(const Defauts& d);

// ---- Lists and searches ----------------------------------------------------------------------

struct ItemRace {
    QString libelle; // NomComplet of the two names
    long code = 0;   // CodeAni as a whole number
};
QStringList ListeEleveurs(dao::Database& db);        // every breeder (flag Eleveur), by name
QStringList ListeInscrits(dao::Database& db);        // the breeders taking part, by name
std::vector<ItemRace> ListeRaces(dao::Database& db); // every race, by name and second name
// Names beginning with the typed text (bound, its "%", "_" and apostrophes as typed).
QStringList ChercheEleveurs(dao::Database& db, const QString& debut, bool eleveursSeulement);
std::vector<ItemRace> ChercheRaces(dao::Database& db, const QString& debut);

struct Eleveur {
    int32_t code = 0;
    QString nom, pol, adr1, adr2, cdp, ville;
    bool membre = false, prt = false;
    QVariant derPrt;
    int32_t grp = 0;
};
std::optional<Eleveur> EleveurParNom(dao::Database& db, const QString& nom);
std::optional<Eleveur> EleveurParCode(dao::Database& db, int32_t code);
// The breeder that the text typed in the breeder choice names: the breeder of that exact name,
// else the one breeder (flag Eleveur) whose name begins with it, whatever the list holds. When
// several begin with it, none is chosen and their names are given to choose from.
struct ChoixEleveur {
    std::optional<Eleveur> eleveur;
    QStringList candidats;
};
ChoixEleveur ChoisitEleveur(dao::Database& db, const QString& texte);

// ---- Texts -----------------------------------------------------------------------------------

// The name alone (untouched) without a second name; otherwise both trimmed around " -/- ".
QString NomComplet(const QString& nom, const QString& nom2);
// "###,##0.00" in French, a half cent away from zero.
QString FormatMontant(const dao::Currency& montant);
// Points held divided by 10 while the registration is shown: the nearest whole number, a half to
// the even one (25 gives 2, 35 gives 4); Null stays Null.
QVariant PointsAffiches(const QVariant& points, bool div10);

} // namespace VolyraRegistrations
