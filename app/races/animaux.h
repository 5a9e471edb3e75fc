#pragma once
// The races table Animaux: the race window's selection and tree, a race read and saved, its
// deletion, its code change carried into the cages, and the order numbers and random-draw flags
// given to a whole selection. Every write runs in one transaction.
#include "platform/dao/dao.h"

#include <QColor>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace VolyraRaces {

// What the race window selects and how it orders it.
struct Selection {
    enum Tri { ParCode, ParNom };
    enum Groupe { ParOrdre, ParTaille };
    enum Aleatoire { AleNon, AleOui, AleTous };
    Tri tri = ParCode;
    Groupe groupe = ParOrdre;
    Aleatoire aleatoire = AleTous;
    std::array<QString, 3> filtres; // name filters 1 to 3
};

// An SQL text with its bound values.
struct Requete {
    QString sql;
    QVariantList params;
    // The statement with its values, for the log.
    QString texte() const;
};

// The selection's condition (" WHERE … ", or empty), or with `conditionSeule` false the whole
// SELECT of Animaux with its order. Each filter must be found in one of the four names; a filter
// is only looked at when those before it are given. The typed text keeps Jet's pattern meaning
// ("*", "?") and is bound, so an apostrophe matches itself.
Requete RequeteAnimaux(const Selection& sel, bool conditionSeule);
// The condition that a text lies in one of Nom to Nom4 (bound, Jet pattern "*text*").
Requete ConditionNom(const QString& filtre);

struct Race {
    QString CodeAni, Nom, Nom2, Nom3, Nom4, Taille, Image;
    int Champion = 0;
    bool Tri = false;
    QStringList ChampsNuls; // Nom … Image read as Null
};
std::optional<Race> LitRace(dao::Database& db, const QString& code);
// The races of the selection, in its order.
std::vector<Race> ListeRaces(dao::Database& db, const Selection& sel);
// The race node's text: code, " - " and each name that is given.
QString TexteRace(const Race& r);

// One node of the race tree.
struct Noeud {
    QString cle, parent, texte;
    bool deplie = false;
    QColor couleur; // race nodes: blue with the draw flag, green without
};
inline const QColor CouleurTri(0, 0, 255);
inline const QColor CouleurSansTri(0, 128, 0);
// The tree of the selection: root "R", groups, first and second prefixes, races. `parRace` is
// called after each race with the number read so far; false stops the build. A key met twice is
// added once. The number of races read is left in `nombre`.
std::vector<Noeud> ArbreRaces(dao::Database& db, const Selection& sel, int& nombre,
                              const std::function<bool(int lues, int total)>& parRace = {});

// NomCat of a category or race group, or none.
std::optional<QString> NomCategorie(dao::Database& db, const QString& code);

// A race to save as the record frame holds it.
struct Fiche {
    QString CodeAni;
    std::array<QString, 4> Noms;
    QString Taille; // the size list's text: its first character is the code
    QString Champion;
    bool Tri = false;
    QString Image;
};
struct ResultatSauve {
    QString message;             // the refusal, or empty
    bool championChange = false; // an existing race's order number went into its cages
};
// The checks in their order, then the row added (creation) or changed, and a changed order
// number carried into the race's cages, in one transaction.
ResultatSauve EnregistreRace(dao::Database& db, const Fiche& f, bool creation);

// Cages registered under the race.
int CagesDeRace(dao::Database& db, const QString& code);
// Deletes the race; refused (message) when a cage uses it at this moment or it is gone.
QString SupprimeRace(dao::Database& db, const QString& code);

// Gives the race its new code in Animaux, GpeRes, InsDet and QuiQuoi (when the table exists), all
// or nothing. Refused (message, nothing written) unless the code is six digits and free.
QString ChangeCode(dao::Database& db, const QString& ancien, const QString& nouveau);
// The code proposed at the first click: the prefix in front of the code's last characters.
QString CodePropose(const QString& code, const QString& prefixe);

// The order number into the race's cages (logged). Rows changed.
int MajChampion(dao::Database& db, const QString& code, int champion);
// The draw flag on every race of the selection, in one statement (logged).
void TrieAleatoire(dao::Database& db, const Selection& sel, bool tri);
// One order number for every race of the selection that has another, and into their cages, in
// one transaction. Empty, or the message when no race qualifies while cages exist.
QString DonneChampion(dao::Database& db, const Selection& sel, int champion,
                      const std::function<void(int pourcent)>& progression = {});

} // namespace VolyraRaces
