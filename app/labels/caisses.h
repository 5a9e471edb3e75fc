#pragma once
// Crate re-dispatch labels ("4"): one list row per registration with crates, one label per crate,
// sent to the group leader's address when the exhibitor names one.
#include "app/labels/adresses.h"

namespace Voly_Eti {

// What the label window's options mean for a crate run: "Trier par Code Postal".
struct OptionsCaisses {
    bool trieCdP = false;
};

// The registrations with at least one crate and their exhibitor, every value bound: by group
// leader then breeder code, or first by the exhibitor's own postcode.
Requete RequeteCaisses(const OptionsCaisses& o);

// The nine columns: crates (no title), "Nom", "Nom Regroup.", "Adresse", "Adresse", "CdP",
// "Ville", "Pays", "Tél.".
ColonnesListe ColonnesCaisses();

// The list rows, nine cells each: Nbc; Pol, a blank and Nom of the exhibitor; the same of his
// group leader, empty without one; then Adr1, Adr2, CdP, Ville, Pays and the formatted telephone
// (a number of more than 4 characters) of the leader when the exhibitor's Grp names a breeder,
// else the exhibitor's own (the leader's telephone only when his is long enough). With no
// registration with crates, the message "Aucune inscription avec des caisses" and no row. A
// failure of the reading is shown here, under "Liste_Etiq.Print_Caisse" with "Abandonner",
// "Réessayer" (the list read again) and "Ignorer"; the rows read until then are returned.
std::vector<QStringList> Print_Caisse1(dao::Database& db, const OptionsCaisses& o,
                                       const SuiviLecture& suivi = {});

// The labels the rows print: the sum of their first column.
int EtiquettesCaisses(const std::vector<QStringList>& lignes);

// The fields printed on each crate label of a list row, each with its lines.
std::vector<ChampAPoser> PosesCaisse(const std::vector<Champ>& champs, const QStringList& ligne);

// After the printer dialog, as many labels per row as its first column says, following each other
// across then down the model's sheets, as one document. Each ticked field of Seq 0 to 9 prints its
// constant, a blank and its value, whole: 0 and 2 their constant alone, 1 the exhibitor, 3 the
// leader, 4 to 9 columns 3 to 8; 2 and 3 only on a row with a leader. `annule` is asked after each
// row's labels; the job is ended after a cancel too. A failure of the printer goes to the error
// message of RunEtiquettes (impression.h). The labels printed: 0 when the run was abandoned there
// (nothing printed) and, without asking, when there is no label; -1 when the printer dialog was
// cancelled or, told that a ticked field cannot print whole, the user answered Non.
int Print_Caisse2(const std::vector<QStringList>& lignes, const Modele& m, const std::vector<Champ>& champs,
                  const std::function<bool()>& annule = {});

} // namespace Voly_Eti
