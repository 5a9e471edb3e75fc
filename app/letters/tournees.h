#pragma once
// The letter runs: for each registration the group leader's block, the currency, one letter (or
// one per animal category) through the letter printer of the mode, the notice of a breeder
// without cages and the return mark; the all-letters and the selected-letters runs over them,
// and the hand-off of the PDF letters to the mail queue.
#include "app/letters/lettres.h"
#include "app/letters/reglages.h"
#include "platform/dao/dao.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace VolyraLetters {

// A letter printer, as Imprime_Confirm and Imprime_Retour: the cage rows found, 0 for no letter.
using Imprimeur = std::function<int(dao::Database&, const ReglagesLettre&, const LettreCourante&,
                                    EtatLettres&, std::optional<int> categorie, const QString& prefixe)>;
// Imprime_Confirm for the confirmation, Imprime_Retour for the cage return.
Imprimeur ImprimeurDe(int typeLettre);

// "Groupage", CR LF and the leader's address (Pol Nom, Adr1, Adr2, CdP Ville, Pays; nothing for a
// Null field); empty without a leader (Grp Null or not above 0) or when no breeder has that code.
QString BlocGroupage(dao::Database& db, const QVariant& grp);
// The currency of the registration: none for a Null or empty code; else its rate and the Txt of
// its row DV/<code> (rate 1 and an empty name without the row).
void Devise(const QVariant& cdv, LettreCourante& l);
// The distinct first digits of the breeder's race codes (InsDet.CodeAni), ascending.
std::vector<int> Categories(dao::Database& db, int codeEle);
// The registration of the breeder (its Grp and CDV), none without an InsEnt row.
std::optional<LigneLettre> Inscription(dao::Database& db, int codeEle);
// The number of registrations (the total of the all-letters run's bar).
long NombreInscriptions(dao::Database& db);
// InsEnt.Retour set for the breeder's registration.
void MarqueRetour(dao::Database& db, int codeEle);
// "Pas de cage pour l'éleveur " + name + CR LF + "Lettre non imprimée !".
QString TexteSansCage(const QString& nom);

class TourneeLettres {
public:
    // An empty printer takes the one of the letter's mode.
    TourneeLettres(dao::Database& db, const ReglagesLettre& r, EtatLettres& e, Imprimeur imprime = {});

    // One registration: the group block, the breeder (a missing breeder: no letter, no notice),
    // the currency, the letters, the notice when none had a cage, and for return letters with
    // "Marque Fiche Retour" the mark once a letter was printed. The letters' total.
    int Lettre(const LigneLettre& l);

    // The all-letters run over `lignes` (the letters query); `apres(n)` runs after the n-th
    // registration (progress, pause, events) and returns false to stop. Each registration is one
    // step of the error box titled `titre` (Abandonner, Réessayer, Ignorer); a letter whose
    // printing failed is discarded. False when the run was abandoned.
    bool Toutes(const QString& titre, const std::vector<LigneLettre>& lignes,
                const std::function<bool(int)>& apres);
    // The selected-letters run over the list's lines (breeder code, selected): each selected line
    // read on its own (a breeder without a registration is passed over); `apres` after every
    // line, selected or not.
    bool Selection(const QString& titre, const std::vector<std::pair<int, bool>>& lignes,
                   const std::function<bool()>& apres);

private:
    bool etape(const QString& titre, const std::function<void()>& f);
    dao::Database& db_;
    const ReglagesLettre& r_;
    EtatLettres& e_;
    Imprimeur imprime_;
};

// At the end of a run: in PDF mode with letters begun, the send window of the document kind
// (`ouvre`), and the count back to 0. True when it was opened.
bool RemiseDocuments(const ReglagesLettre& r, EtatLettres& e,
                     const std::function<void(const QString&)>& ouvre);

} // namespace VolyraLetters
