#pragma once
// The rules of the table exchange between shows, without window: the exchange password and file,
// the version test, the creation of an exchange file and the copy of rows into it, the export
// selection and the import with its renumbering and re-linking.
#include "platform/dao/dao.h"

#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <vector>

namespace ModTableShuttle {

// --- the program and the exchange file ---

// The INI key of the exchange password and its default.
inline const QString CleMotPasse = QStringLiteral("MotPasseEchange");
QString MotPasseEchange();
// The connect string of an exchange file.
QString Connexion(const QString& motPasse);
// The program's version as VersionVoly writes it: major and minor together (4.7 gives 47).
int VersionPgm();
// "" when the database's VersionVoly is the program's; otherwise the message to show.
QString TestVersionFichier(dao::Database& db, const QString& chemin);
// The tables an exchange file holds, exactly as spelled.
const QStringList& TablesEchange();
// The log of a run: "Volyra_Shuttle_yyyymmdd_hhmmss.Txt" in the temporary folder.
QString CheminLog();

// Creates the exchange file `fichier` protected by `motPasse`, with the five tables of the show
// database at `nomBase` (attributes 0, names exactly as spelled), empty, fields without their
// attributes, indexes without their relations, and VersionVoly. Made under a temporary name and
// put in place whole; 3204 when a file stands there.
void CopieBase(const QString& nomBase, const QString& fichier, const QString& motPasse);

// Reports progress (status text, percentage); the windows repaint.
using Progression = std::function<void(const QString& statut, float pourcent)>;

// Copies every row of `source` into the table `table` of `echange`; CodeEle and CodeJuge become
// 1, 2, 3 … in the order of the rows. "" when copied, else the field-order message (logged).
QString ChargeTable(dao::Recordset& source, dao::Database& echange, const QString& table,
                    const Progression& progression);

// --- export ---

// A statement built from the choices: the text shown to the user, and what runs.
struct Requete {
    QString Texte;
    QString Sql;
    QVariantList Params;
};
// The breeder filters in the order Acheteur, Eleveur, Mbr, Prt, Tag1, Tag2: 0 "Non", 1 "Oui", 2 "Tous".
using FiltresEleveur = std::array<int, 6>;
Requete SQLEleveur(const FiltresEleveur& filtres);
Requete SQLJuge(bool actifs);
// `categories`: the ticked category codes in list order; `tous` selects every race.
Requete SQLAnimaux(bool tous, const QStringList& categories);

// The categories the race export offers (one-character codes), in the order of the table.
struct CategorieExport {
    QString code, nom;
};
std::vector<CategorieExport> CategoriesExport(dao::Database& volyra);

struct ChoixExport {
    bool Eleveurs = false, Juges = false, Animaux = false;
    FiltresEleveur Filtres{2, 2, 2, 2, 2, 2};
    bool JugesActifs = false;
    bool TousAnimaux = false;
    QStringList Categories;
};
// The export run into the open exchange file, in one transaction. Returns the messages of the
// tables whose copy stopped on a field-order difference.
QStringList Exporte(dao::Database& volyra, dao::Database& echange, const ChoixExport& choix,
                    const Progression& progression);

// --- import ---

enum TableImport { ImpEleveur = 0, ImpJuge = 1, ImpAnimaux = 2 };
// The clear statement shown for a table.
QString TexteEffacement(int table);
// True while the show database holds a registration: no table may then be cleared.
bool ExisteInscription(dao::Database& volyra);
// The exchange tables that hold rows (breeders, judges, races), offered to the user.
std::array<bool, 3> TablesOffertes(dao::Database& echange);

struct ChoixImport {
    std::array<bool, 3> Tables{false, false, false};
    std::array<bool, 3> Effacer{false, false, false};
};
// The import run in one transaction of the show database: the clearings, then breeders (with
// their clubs), judges, races and categories. `numero` is the last code handed out, kept by the
// caller from one run to the next. Returns the messages of the copies that stopped (field
// order, codes exhausted). Refuses any clearing while registrations exist (3-line error).
QStringList Importe(dao::Database& volyra, dao::Database& echange, const ChoixImport& choix, int& numero,
                    const Progression& progression);

// The highest breeder or judge code (16-bit).
inline constexpr int CodeMaximum = 32767;

} // namespace ModTableShuttle
