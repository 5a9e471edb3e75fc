#pragma once
// The reading run of the show catalogue, shared by its three outputs (word-processor document,
// text file, printer): the numbered cages of a range in cage-number order, a heading at each
// change of race group, race, judge and cage type (or age), one line per cage with the chosen
// columns and the collection totals. The run only reads the show database, through the yielding
// reader; an output (Sortie) writes each level in its medium.
#include "app/catalogue/colonnes.h"
#include "platform/dao/dao.h"

#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <tuple>

namespace VolyraCatalogue {

// The boxes of the frame "Inclure" by their index in the window (Chk(0) to Chk(12)).
enum CaseInclure {
    ChkRecompense = 0,
    ChkColonneAJ = 1,
    ChkPrix = 2,
    ChkRuptureType = 3,
    ChkNomJuge = 4,
    ChkRuptureAJ = 5,
    ChkColonneType = 6,
    ChkPrixHonneur = 7,
    ChkBague = 8,
    ChkPoids = 9,
    ChkPointsCollection = 10,
    ChkTitre = 11,
    ChkEleveur = 12,
};

struct Options {
    long Premiere = 0;
    long Derniere = 99999;
    Positions PosColonne{};
    std::array<bool, 13> Chk{};
    bool ChkNom = false;           // race-name lines apart (Word, text file)
    std::array<bool, 5> NomRace{}; // index 2 to 4: "Nom 2" to "Nom 4"
    bool GpeDiv10 = false;
    bool CtrlCollec = false;
    int NbrDecimal = 2;

    Options() { PosColonne.fill(NonImprimee); }
    int NbrImprimees() const { return VolyraCatalogue::NbrImprimees(PosColonne, CtrlCollec); }
};

// The race of a level-1 heading.
struct FicheRace {
    bool Trouvee = false;
    QString Code;
    std::array<QString, 4> Noms; // Nom to Nom4 as stored (Null as empty)
    QString Image;
    bool DeuxNoms = false; // Nom2 not empty
    // Nom right-trimmed, then name line K (2 to 4) right-trimmed when its box is ticked and it
    // holds text: the lines that Word and the text file write apart.
    QStringList LignesSeparees(const std::array<bool, 5>& nomRace) const;
};

struct Entete {
    int Niveau = 0; // 0 race group, 1 race, 2 judge, 3 cage type
    QString Texte;
    FicheRace Race; // level 1
};

// Cells of a cage line by printing position (index position - 1).
using Cellules = std::array<QString, NbrColonnes>;

class Sortie {
public:
    virtual ~Sortie();
    virtual void Titre(const Entete& entete) = 0;
    virtual void Cage(const Cellules& cellules) = 0;
};

// The line of a cage for the word processor and the text file: cells 1 to n joined by tabs.
QString LigneCage(const Cellules& cellules, int n);

struct Suivi {
    std::function<void(int pourcent)> Progression;
    std::function<void(const QString&)> Statut;
    // After each cage: lets pending events run; true ends the walk (the cancel of Voly_Ann).
    std::function<bool()> Annule;
};

// The work table Catalogue as the walk fills it: (CodeEle, CodeAni, NCollec) → cages, points.
struct Compte {
    int Nbr = 0;
    double Total = 0;
};
using ComptesCollections = std::map<std::tuple<int, QString, int>, Compte>;

struct Resultat {
    int Cages = 0;
    bool Annule = false;
};

// The message that stops the run while collections are managed and their numbering or points are
// not done; empty when the run may go.
QString ControleCollections(bool ctrlCollec, bool numerotationCollections, bool pointsCollections);

// The walk. `comptes` receives the collection counts (the work table's rows).
Resultat Parcours(dao::Database& db, const Options& o, Sortie& sortie, const Suivi& suivi,
                  ComptesCollections* comptes = nullptr);

// Empties the work table Catalogue and writes the counts into it, in one transaction.
void EcritTableTravail(dao::Database& travail, const ComptesCollections& comptes);

// A text file of Windows-1252 lines ended by CR LF, as the peers read the text outputs; created or
// replaced. What was written stays on disk when the run stops early.
class FichierAnsi {
public:
    explicit FichierAnsi(const QString& chemin); // error 75 when it cannot be created
    ~FichierAnsi();
    void Ligne(const QString& texte);
    void Ferme();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The text file "Catalog.TXT": one line per level, Windows-1252, CR LF; identified lines carry the
// markers T1 to T5 and end with TF, indented lines blanks. What was written stays on disk when
// the run stops early; Fin() ends the file.
class SortieTexte : public Sortie {
public:
    SortieTexte(const QString& chemin, bool identifier, const Options& o);
    ~SortieTexte() override;
    void Titre(const Entete& entete) override;
    void Cage(const Cellules& cellules) override;
    // Writes "TF" when the lines are identified, and closes the file (also after a cancel).
    void Fin();

private:
    FichierAnsi fichier_;
    bool identifier_;
    Options o_;
    bool fini_ = false;
};

// Right-trimmed text (VB's RTrim: blanks only).
QString RTrim(const QString& s);

} // namespace VolyraCatalogue
