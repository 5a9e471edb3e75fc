#pragma once
// Printing of the label subsystem on the program's printer: the fitting of a value into a field
// and the return cheques, one a page.
#include "app/labels/cheques.h"
#include "app/labels/modeles.h"
#include "app/labels/planche.h"
#include "core/app/impression.h"

#include <QDate>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace Voly_Eti {

// v fitted into w twips in the printer's current font: unchanged when it fits, else cut once at
// a blank into two lines (only the first held to the width). A width of 0 gives "ERREUR", a value
// that cannot be cut the empty text; both are logged and shown.
QString PrintLigne(const QString& v, long w);

// The printer font of a layout field; its colour is an RGB value (255 red).
void PoliceChamp(const Champ& c);

// Where the label in column c and row r lies on the page, twips: its fields stay inside it.
QRectF BoiteEtiquette(const Modele& m, int c, int r);
// A field to print on a label: its layout field and its lines, each the texts printed one after
// the other on it (a constant, then the value).
struct ChampAPoser {
    const Champ* champ = nullptr;
    std::vector<QStringList> lignes;
    // An amount, a number or an identifier: each line printed whole or not at all, never cut into
    // another one.
    bool entier = false;
};
// The room of each field of a label in column c and row r (twips, in the order given): from the
// label's corner to its right edge and its foot, or, nearer, to a millimetre before the first
// field printed to its right on its lines and to the top of the first field printed below it
// within its width. Of two fields at one place the first keeps it and the later one has no room.
// So no field prints over another, whatever the length of the values.
std::vector<QRectF> PiecesChamps(const Modele& m, int c, int r, const std::vector<ChampAPoser>& champs);
// The lines of a field from `pos` in the printer's current font, every line at pos.x() and each
// one a line lower, kept inside its room (`piece`, from PiecesChamps): a field too wide or too
// high for it is printed smaller, down to 6 points, and what still does not fit is left out (the
// end of a line past the room's right edge, the lines past its foot). A room of no width or no
// height (a model that gives its label no size) bounds nothing that way. A line of an amount, a
// number or an identifier (`entier`) that does not fit whole prints nothing. Each line is
// measured once, and not at all when it plainly fits.
void ImprimeDansEtiquette(const QRectF& piece, const QPoint& pos, const std::vector<QStringList>& lignes,
                          bool entier = false);
// The fields of the label in column c and row r, each at its place in its own font, in its room.
void ImprimeEtiquette(const Modele& m, int c, int r, const std::vector<ChampAPoser>& champs);
// The fields of a label (index in `champs`) that ImprimeDansEtiquette does not print whole in
// their rooms on the model: cut at a room's edge or lines left out, or nothing of it printed.
struct ChampCoupe {
    size_t index;
    bool rien; // nothing of it prints
};
std::vector<ChampCoupe> ChampsCoupes(const Modele& m, const std::vector<ChampAPoser>& champs);
// The ticked fields that cannot print whole on the labels of a run, gathered label by label.
struct Coupes {
    // A field's title and on how many labels.
    struct Compte {
        QString titre;
        int etiquettes = 0;
    };
    QStringList titres;          // in the order met
    int etiquettes = 0;          // labels with a field not whole
    std::vector<Compte> coupes;  // printed in part
    std::vector<Compte> absents; // nothing of it printed
    // The fields of a label that is printed `fois` times.
    void Ajoute(const Modele& m, const std::vector<ChampAPoser>& champs, int fois = 1);
    // What the user is told: the fields, on how many of `total` labels (none: on the label) and
    // the label's size; when some print nothing at all, which are cut and which print nothing, each
    // on how many labels. Empty when every field prints whole.
    QString Texte(const Modele& m, int total = 0) const;
    // What follows the text: `coupes` when every field named prints in part, else `sinon`.
    QString Suite(const QString& coupes, const QString& sinon) const;
};
// Before a run of `total` labels: when ticked fields cannot print whole, asks whether to print all
// the same ("Imprimer quand même ?", Oui / Non). True when nothing is cut or on Oui.
bool ImprimeMalgreCoupes(const Coupes& c, const Modele& m, int total);
// A text's lines (CR LF, CR or LF), each printed whole.
std::vector<QStringList> LignesDe(const QString& texte);

// The fields of a cheque that print with the values `v`, each with its lines: the words fitted to
// their maximum width in their font (on the printer), the place only with a constant naming it.
std::vector<ChampAPoser> PosesCheque(const std::vector<Champ>& champs, const ValeursCheque& v);
// One cheque on the printer's current page, as the first label of the model's sheet. A failing
// field goes to the error dialog; Abort ends this cheque.
void Print_Cheque_Detail(const Modele& m, const std::vector<Champ>& champs, const dao::Currency& montant,
                         const QString& ordre, const QString& lieu, const QDate& jour);

// The opening of a page of labels: an empty line, in `police` and `taille` points when given,
// then the position back at the top.
void OuvrePage(const QString& police = QString(), int taille = 0);
// The place of the n-th label (from 0) of a run on the model's sheets; a new page is started and
// opened as above first when the label needs one.
Place PlaceSuivante(int n, const Modele& m, const QString& police = QString(), int taille = 0);
// The jobs of a label sheet or a cheque form, for the scope: laid out from the sheet's corner, so
// that in a PDF, as on the printer, the model's margins are the places of its die-cuts.
class SurLaFeuille {
public:
    SurLaFeuille();
    ~SurLaFeuille();
    SurLaFeuille(const SurLaFeuille&) = delete;
    SurLaFeuille& operator=(const SurLaFeuille&) = delete;

private:
    bool avant_;
};

// A run of address or crate labels as one print job, each step under the error message titled
// `titre` ("Erreur N° ", the number, the description and the source; "Abandonner", "Réessayer",
// "Ignorer"): "Réessayer" runs the failed step again, "Ignorer" goes on with the next one,
// "Abandonner" drops the job, so that no half run is printed. A job left open (an exception
// passing through) is dropped too.
class RunEtiquettes {
public:
    // Pages open with an empty line in `police` (when given) at `taille` points.
    RunEtiquettes(const QString& titre, const Modele& m, const QString& police, int taille);
    // The first page opened. False when abandoned.
    bool Ouvre();
    // The next label: its place taken (and its page started when it needs one), then its fields
    // drawn by `champs`. The place counts even when the drawing was ignored. False when abandoned.
    bool Etiquette(const std::function<void(const Place&)>& champs);
    // The job ended (sent). False when abandoned.
    bool Fin();
    // The labels placed so far.
    int Faites() const { return faites_; }

private:
    bool etape(const std::function<void()>& f);
    QString titre_;
    const Modele& m_;
    QString police_;
    int taille_;
    int faites_ = 0;
    SurLaFeuille feuille_;
    ModVOLYRA::TravailImpression travail_;
};

// The lines of a field of an address or crate label: its constant, a blank and the value on one
// line, or the value alone when the field has no constant (it starts at the field's place).
std::vector<QStringList> LignesAdresse(const Champ& c, const QString& valeur);

// The name options of the cage labels: "Autant de ligne que de nom", "Nom 2" to "Nom 4".
struct OptionsNoms {
    bool deuxLignes = false, nom2 = false, nom3 = false, nom4 = false;
};
// The race name of a label: Nom alone when Nom2 is empty, else Nom and each ticked, non-empty
// further name, trimmed, one blank or a line break apart.
QString NomRace(const QString& nom, const QString& nom2, const QString& nom3, const QString& nom4,
                const OptionsNoms& o);

// The fields printed on a cage label with the values of its fields 0 to 10, each with its lines.
std::vector<ChampAPoser> PosesCage(const std::vector<Champ>& champs, const std::vector<QString>& valeurs,
                                   const OptionsNoms& o);
// The ticked fields that cannot print whole on the cage labels of the list rows.
Coupes CoupesCages(const std::vector<QStringList>& lignes, const Modele& m, const std::vector<Champ>& champs,
                   const OptionsNoms& o);

// One cage label per list row (the 14 cells of LignesCages), across then down the model's sheet,
// as one print document; `annule` is asked after each label. Field 6 prints only for a cage for
// sale (a price text longer than one character) and only when ticked in `champs`. An empty list
// prints nothing and says so. The labels printed.
int Print_Detail_Cage3(const std::vector<QStringList>& lignes, const Modele& m,
                       const std::vector<Champ>& champs, const OptionsNoms& o,
                       const std::function<bool()>& annule = {});
// The run from the list: the question when a ticked field cannot print whole, the printer dialog,
// the rows copied into the work table, then the labels of the work table; -1 when the question was
// answered Non or the dialog cancelled.
int Print_Detail_Cage2(const std::vector<QStringList>& lignes, const Modele& m,
                       const std::vector<Champ>& champs, const OptionsNoms& o,
                       const std::function<bool()>& annule = {});

} // namespace Voly_Eti

namespace Liste_Etiq {

// The cheques of the grid rows premiere to derniere (from 1), one a page, after the printer
// dialog; false when the dialog was cancelled and nothing was printed.
bool Imprime_Cheques(const std::vector<LigneCheque>& lignes, int premiere, int derniere,
                     const Voly_Eti::Modele& m, const std::vector<Voly_Eti::Champ>& champs,
                     const QDate& jour);

// The lines of the block (grid rows from 1) taken out of the list.
template <class T> void RetireBloc(std::vector<T>& lignes, Bloc bloc) {
    const int debut = std::max(bloc.premiere, 1);
    const int fin = std::min<int>(bloc.derniere, static_cast<int>(lignes.size()));
    if (debut > fin) return;
    lignes.erase(lignes.begin() + (debut - 1), lignes.begin() + fin);
}

// "Imprimer selection": prints the block's cheques and takes those lines out of the list only
// when they were printed, so a cancelled printer dialog loses no cheque. The lines taken out.
int ImprimeSelection(std::vector<LigneCheque>& lignes, Bloc bloc, const Voly_Eti::Modele& m,
                     const std::vector<Voly_Eti::Champ>& champs, const QDate& jour);

} // namespace Liste_Etiq
