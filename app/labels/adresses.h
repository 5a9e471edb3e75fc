#pragma once
// Address labels of breeders ("2"), buyers ("3") and judges ("5"): which people a run takes, the
// preview list's rows, and the labels of the rows left in the list.
#include "app/labels/cages.h"
#include "app/labels/impression.h"
#include "app/labels/modeles.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace Voly_Eti {

// The index of the selected button of an option group of the label window.
enum Choix : int { Tous = 0, Oui = 1, Non = 2 };

// What the label window's options mean for an address run. Each type reads its own groups and
// ignores the others, even when set: breeders ("2") eleAch (frame "Acheteur"), mbr ("Membre"),
// prt ("Participant"), tag1, tag2; buyers ("3") eleAch (frame "Eleveur"), achat ("Achat = Oui"),
// tag1, tag2; judges ("5") none. trieCdP is "Trier par Code Postal" for all three.
struct OptionsAdresses {
    QString type = QStringLiteral("2");
    Choix eleAch = Tous, mbr = Tous, prt = Tous, tag1 = Tous, tag2 = Tous;
    bool achat = false;
    bool trieCdP = false;
};

// The query on Eleveur (breeders, buyers) or Juge (judges), every value bound, by name or by
// postcode then name.
Requete RequeteAdresses(const OptionsAdresses& o);

// The titles and widths (twips) of the list's columns.
struct ColonnesListe {
    QStringList titres;
    std::vector<int> largeurs;
};
// "Nom", "Adresse", "Adresse", "CdP", "Ville", "Pays".
ColonnesListe ColonnesAdresses();

// Told after each row of a gathering: the rows done, the total and the row just added (its name
// for the progress window's status line); true stops the gathering, which keeps the rows so far.
using SuiviLecture = std::function<bool(long fait, long total, const QStringList& ligne)>;

// The rows of a preview list from the query, `ligne` making each one from its record, `suivi`
// told after each. The reading goes under the error message titled `titre` ("Abandonner",
// "Réessayer": read again, "Ignorer"), which keeps the rows read until a failure; `lue`, when
// given, tells whether the reading came through without one.
std::vector<QStringList> LitLignes(dao::Database& db, const Requete& q, const QString& titre,
                                   const std::function<QStringList(const dao::Recordset&)>& ligne,
                                   const SuiviLecture& suivi, bool* lue = nullptr);

// The list rows, one per person in the query's order: Pol, a blank and Nom, then Adr1, Adr2, CdP,
// Ville, Pays; a Null field is an empty text. Empty when nobody is selected (the list window then
// says "Aucune etiquette à imprimer"). A failure of the reading is shown here, under
// "Liste_Etiq.Print_Adresse1" with "Abandonner", "Réessayer" (the list read again) and "Ignorer";
// the rows read until then are returned.
std::vector<QStringList> Print_Adresse1(dao::Database& db, const OptionsAdresses& o,
                                        const SuiviLecture& suivi = {});

// The fields printed on the address label of a list row (its cells 0 to 5), each with its lines.
std::vector<ChampAPoser> PosesAdresse(const std::vector<Champ>& champs, const QStringList& ligne);

// After the printer dialog, one label per list row, across then down the model's sheets as one
// document. Each ticked field of Seq 0 to 5 prints at its place its constant, a blank and the
// cell of its column, on one line and whole (a long value runs past the label's edge). `annule`
// is asked after each label; the job is ended after a cancel too. A failure of the printer goes
// to the error message of RunEtiquettes (impression.h). The labels printed: 0 when the run was
// abandoned there (nothing printed) and, without asking, for an empty list; -1 when the printer
// dialog was cancelled or, told that a ticked field cannot print whole, the user answered Non.
int Print_Adresse2(const std::vector<QStringList>& lignes, const Modele& m, const std::vector<Champ>& champs,
                   const std::function<bool()>& annule = {});

} // namespace Voly_Eti
