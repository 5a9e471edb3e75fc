#pragma once
// The rules of the label window, without its widgets: what it sets up for each kind of label
// ("1" to "6"), its sample values, the model list and the model of each kind, the loading and the
// saving of a layout, the deletion of a model and the settings it keeps.
#include "app/labels/impression.h"
#include "app/labels/modeles.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <vector>

namespace Voly_Eti {

inline constexpr int NbrChamps = 11; // fields 0 to 10
inline constexpr int ChampVente = 6; // the for-sale mark of a cage label
inline constexpr double MontantExemple = 341.12;

// What the window shows for a kind: its caption and the option frames.
struct ReglageType {
    QString legende;
    bool numero = false;   // cage range, sort by judge, for sale, names
    bool trieEle = false;  // "Trier par Code Postal"
    bool eleAch = false;   // breeders/buyers options
    QString legendeEleAch; // its caption
    int gaucheEleAch = 0;  // its left, twips
    bool participant = false, membre = false, achat = false, tags = false;
    bool optionsIni = false; // "PrintMbr", "PrintPrt", "PrintTag1", "PrintTag2" preset the options
};
// The set-up of a kind; none outside "1" to "6".
std::optional<ReglageType> ReglageDuType(const QString& type);

// The sample race name of the preview from the name options.
QString Exemple_Race(const OptionsNoms& o);
// The sample value of each field (0 to 10) of the preview of a kind. The cheque's words are
// fitted to 100 mm in the printer's current font.
std::vector<QVariant> ValeursExemple(const QString& type, const OptionsNoms& o);

// One entry of the model choice.
QString EntreeModele(const QString& code, const QString& nom);
// The entries of every model but the cheque form, by code.
QStringList ListeModeles(dao::Database& db);

// The model of a kind: the settings row ET / kind, created when missing from the older INI key
// (kind followed by "Etiquette", default "L7163"), "CHEQU" for the cheques.
QString ModeleDuType(const QString& type);
// Kept at closing: the row ET / kind takes the current model (empty when none was found).
void MemoriseModele(const QString& type, const QString& code);
// The cheque form "CHEQU", added when missing.
void AssureModeleCheque(dao::Database& db);

// The missing default rows of the model's layout of the kind, titles renewed (nothing without a
// model).
void InitialiseTitres(dao::Database& db, const QString& type, const QString& code);

// The breeders of the cage labels' list: participants, by name.
struct EleveurListe {
    int code = 0;
    QString nom;
};
std::vector<EleveurListe> EleveursParticipants(dao::Database& db);
// The last cage of the range: the last number the numbering gave, 99999 before any.
long DerniereCage();
// Every judge by code, the order of the judge run.
std::vector<EleveurListe> JugesParCode(dao::Database& db);

// The name options kept in DF / "NOMRACE" to "NOMRACE4". Written, given the options as the window
// read them (`chargees`), only those changed since: another station's choice of the others stays.
OptionsNoms LitOptionsNoms();
void EcritOptionsNoms(const OptionsNoms& o, const std::optional<OptionsNoms>& chargees = std::nullopt);

// A layout as the window loads it: its fields 0 to 10 in Seq order, each with its row as stored
// then, the last Seq (0 when none), and what the load tells the user (an empty layout, each gap in
// the field numbers).
struct Chargement {
    std::vector<Champ> champs;
    std::vector<dao::StoredRow> stockees; // by index in champs
    int dernier = 0;
    QStringList messages;
};
Chargement ChargeLayout(dao::Database& db, const QString& codeEti, const QString& type);

// Saves the fields 0 to `chargee.dernier` of the layout as shown (`champs`) in one transaction,
// each row as every layout row is written back (ModVOLYRA::EcritLigneDisposition): only the
// values changed since the load (`chargee`), over the row as stored then; a value another station
// changed meanwhile is kept, and told when it was changed here too. A row missing is added with
// the field's title, an existing one keeps its title; then the name options. What the user is
// told (ModVOLYRA::AvisEcarts), empty when nothing.
QString SauveLayout(dao::Database& db, const QString& codeEti, const QString& type, const Chargement& chargee,
                    const std::vector<Champ>& champs, const OptionsNoms& noms,
                    const std::optional<OptionsNoms>& nomsCharges = std::nullopt);

// Deletes the model's Etiq row; its layouts stay for a model made later under the same code.
// False when there is no such model.
bool SupprimeModele(dao::Database& db, const QString& code);

} // namespace Voly_Eti
