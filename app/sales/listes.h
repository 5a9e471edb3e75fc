#pragma once
// The follow-up's lists, read through the yielding reader: one exhibitor's cages and sales, the
// sold list between two moments, the sales count by race group and category, and the cages the
// hall board shows with its pages and timing.
#include "core/app/tables.h"
#include "platform/dao/dao.h"

#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QString>
#include <array>
#include <optional>
#include <vector>

namespace VolyraSales {

// An amount as the sales grids show it: rounded to the show's decimals (NbrDecimal), ties to
// even; what they show is what their totals add.
dao::Currency MontantAffiche(const dao::Currency& c);

// A moment as the sales grids show it: the system's short date, a blank, "hh:mm:ss".
QString TexteDateHeure(const QDateTime& d);
// The same for a list of thousands of moments: each day's text is asked of the locale once.
class TextesDateHeure {
public:
    QString operator()(const QDateTime& d);

private:
    QLocale locale_;
    QHash<qint64, QString> jours_;
};

// ---- sales per exhibitor

struct Participant {
    int32_t code = 0;
    QString nom;
};
// The breeders marked as participants, by name.
std::vector<Participant> ListeParticipants(dao::Database& db);

struct CageEleveur {
    int32_t ncage = 0;
    bool vendu = false;
    dao::Currency prv;
    int nbrVente = 0;
    QString race, lot, recompense;
};
struct VentesEleveur {
    std::vector<CageEleveur> cages; // by cage number; empty: "Liste Vide"
    bool inscription = false;       // his InsEnt row exists
    dao::Currency cuv;
    QString devise;      // the name of his registration's currency, "Euros" without one
    dao::Currency total; // NbrVente × PrV over his sold cages
};
VentesEleveur LitVentesEleveur(dao::Database& db, int32_t codeEle);
// "Cumul Vente 1 234,50 Euros".
QString TexteCumulVente(const dao::Currency& cuv);

// ---- the sold list

enum class FiltreListe { Toutes, Ventes, Annulations };
enum class TriListe { Acheteur, Cage, Date, Facture };

struct BornesListe {
    QDateTime debut, fin;
    QString refus; // "Date Invalide", "Heure Invalide"
};
// The start at its minute, the end at the 59th second of its minute; dates in the system's short
// format, times "hh:mm".
BornesListe LitBornes(const QString& dateDebut, const QString& heureDebut, const QString& dateFin,
                      const QString& heureFin);

struct LigneVendue {
    enum Sorte { Cage, Annexe, Total } sorte = Cage;
    QString type; // "Ve", "VA", "AV"
    std::array<QString, 8> cellules;
};
struct ListeVendue {
    std::vector<LigneVendue> lignes;       // cage lines, annex lines, the four total lines
    bool aucuneCage = false;               // "Pas de vente enregistrée"
    std::array<dao::Currency, 4> totaux{}; // E, C, A, R
};
ListeVendue LitListeVendue(dao::Database& db, const QDateTime& debut, const QDateTime& fin,
                           FiltreListe filtre, TriListe tri);
// The widths of PG/LSTVCOL0..7 (defaults 600, 2800, 2800, 650, 700, 1200, 2000, 800); the rows
// that hold `largeurs`; their writing at a printout, of the widths changed since `charges`
// retained them (ModVOLYRA::ReglagesCharges), with what the user is told of another station's
// widths kept ("" when none).
std::array<long, 8> LargeursListe();
std::vector<ModVOLYRA::ReglageTables> LignesLargeursListe(const std::array<long, 8>& largeurs);
QString EcritLargeursListe(ModVOLYRA::ReglagesCharges& charges, const std::array<long, 8>& largeurs);
// TAB between cells, CR LF after each line, no header.
QString TexteListeVendue(const std::vector<std::array<QString, 8>>& lignes);

// Prints the list as the grid holds it (row 0 the headings) at the grid's column widths, after
// the printer dialog was confirmed: the page header on every page, a cell wider than its column
// at nine tenths of it.
void ImprimeListeVendue(const std::vector<std::array<QString, 8>>& grille,
                        const std::array<long, 8>& largeurs);

// ---- the sales count by race

struct LigneComptage {
    enum Sorte { Groupe, Categorie, Total } sorte = Groupe;
    QString code, nom;
    int nbr = 0, nbrAVendre = 0, nbrVendu = 0;
    dao::Currency valeurAVendre, valeurVendu;
    int Reste() const { return nbrAVendre - nbrVendu; }
    dao::Currency ValeurReste() const { return valeurAVendre - valeurVendu; }
    std::array<QString, 9> Cellules() const;
};
// The group lines of each category, then its subtotal line, and the grand total last.
std::vector<LigneComptage> ComptageVentes(dao::Database& db);
// TAB between cells, CR between lines, no header.
QString TexteComptage(const std::vector<LigneComptage>& lignes);

// ---- the hall board

struct TailleTableau {
    double police = 16, hauteurMm = 10, largeurMm = 20;
};
// The five character sizes: "8", "12", "16", "24", "48".
TailleTableau TailleOption(int index);
// The cages still for sale: a breeder's price above 0 and not sold (an empty flag is not sold), by
// number.
std::vector<int32_t> CagesAVendre(dao::Database& db);
// The display time of a page in milliseconds: unit (1 seconds, 60 minutes) × value × 1000.
int IntervalleAffichage(int unite, int valeur);
struct PlanTableau {
    int lignes = 0, colonnes = 0; // rows including the title row
    int parPage = 0;
    int pages = 1;
};
// Rows and columns of cells that the board of this size (twips) holds, and the pages of n cages.
PlanTableau PlanifieTableau(double hauteur, double largeur, const TailleTableau& t, int n);

} // namespace VolyraSales
