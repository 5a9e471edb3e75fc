#pragma once
// The cages for sale: the page layout of label type "VT" (eight fields placed on a half-scale
// preview, printed twice per sheet), the cages offered between two numbers, and the two print
// runs on the program's printer: one designed sheet per cage, or a plain ruled list.
#include "core/app/tables.h"
#include "platform/dao/currency.h"
#include "platform/dao/dao.h"

#include <QColor>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace VolyraLists {

inline constexpr int NbrChamps = 8;
inline constexpr double TwipsMm = 56.68;
// Fields whose value is the top and bottom text, printed line by line.
inline constexpr int ChampDebut = 1, ChampFin = 7;

// One row of the layout ("VT", "VT", Seq): positions in preview millimetres, size in printed points.
struct ChampPage {
    QString Titre;
    bool Aff = false;
    QString Constante;
    QString Police = QStringLiteral("Arial");
    bool Bold = false, Italic = false, Under = false, Strike = false;
    long Color = 0; // RGB number: red + green × 256 + blue × 65536
    double Size = 10;
    double PosH = 0, PosL = 0;
};
// A field whose row is missing stays empty (hidden, neither printed nor saved).
using MiseEnPage = std::array<std::optional<ChampPage>, NbrChamps>;

QColor CouleurQt(long rgb);
long CouleurRGB(const QColor& c);
// The nearest whole number, halves to the even one.
double Arrondi(double v);

// The rows "VT"/"VT" of Seq 0 to 7 (a row of Seq 8 or more is ignored); in `stockees`, when
// given, each row as stored.
using LignesStockees = std::array<std::optional<dao::StoredRow>, NbrChamps>;
MiseEnPage LitMiseEnPage(dao::Database& db, LignesStockees* stockees = nullptr);
// The layout as the window loaded it or last saved it: each field's row as stored then, and the
// window's form of it (positions pulled into the preview, Aff and Constante as the boxes showed
// them).
struct MiseEnPageChargee {
    LignesStockees Stockees;
    MiseEnPage Montree;
};
// The row N°/ESPACE that holds the spacing `espace`.
ModVOLYRA::ReglageTables LigneEspace(double espace);
// In one transaction, each loaded field's row written back as every layout row is
// (ModVOLYRA::EcritLigneDisposition): only the values changed since `chargee` (positions and size
// as whole numbers, the fields being integers), over the row as stored then; a value another
// station changed meanwhile is kept, and told when changed here too; a row deleted meanwhile is
// not made again and is told, with what the save stored of the others. Then the spacing into N°/ESPACE when
// changed since `charges` retained it (ModVOLYRA::ReglagesCharges). Titre is never written. Both are retained
// anew as written; what the user is told, else empty.
QString EnregistreMiseEnPage(dao::Database& db, const MiseEnPage& m, double espace,
                             MiseEnPageChargee& chargee, ModVOLYRA::ReglagesCharges& charges);

// The settings the window shows at load: spacing (N°/ESPACE), last cage number (N°/CAGE), top
// and bottom texts (TX/DEBUT, TX/FIN).
struct ReglagesPage {
    double Espace = 0;
    long DerniereCage = 0;
    QString Debut, Fin;
};
ReglagesPage LitReglagesPage();
// The top and bottom texts typed into boxes that showed `debut` and `fin` at the load, written over
// the rows as loaded (ModVOLYRA::EcritTextesDepuis): what the user is told, else empty.
QString EnregistreTextes(const ModVOLYRA::TexteCharge& debut, const QString& texteDebut,
                         const ModVOLYRA::TexteCharge& fin, const QString& texteFin);

// The preview's size in twips: half the page width, a quarter of the page height less the spacing.
QSizeF TaillePreview(double largeurPage, double hauteurPage, double espace);
// A stored position pulled inside the preview (less the label's size), a negative one becoming 1.
double PositionDansPreview(double pos, double taillePreview, double tailleLabel);

// One cage offered for sale (buyer's price above 0) with its race and breeder; a cage type
// without its TypeCage row has an empty name.
struct CageAVendre {
    qint32 NCage = 0;
    QString Type;
    QVariant Race;
    dao::Currency PVe;
    QString Eleveur; // Pol, a blank and Nom
};
std::vector<CageAVendre> CagesAVendre(dao::Database& db, qint32 de, qint32 a);

// The sample values of the preview.
std::array<QVariant, NbrChamps> ValeursExemple(const QString& association, const QString& debut,
                                               const QString& fin);
// The values the fields print for one cage.
std::array<QVariant, NbrChamps> ValeursCage(const CageAVendre& c, const QString& association,
                                            const QString& debut, const QString& fin, int nbrDecimal);

// The layout as the window shows it at the start of a run, saved or not: Aff is the box ticked,
// Constante the box's text.
struct PageVente {
    MiseEnPage Champs;
    double Espace = 0;
    QString Debut, Fin; // lines separated by CR LF
};
struct SuiviImpression {
    std::function<void(long fait, long total)> Avance;
    std::function<bool()> Annule;
};
// One sheet per cage, each field printed in the upper half and again 145 mm plus the spacing
// lower. The document is ended on every way out.
void ImprimePages(const std::vector<CageAVendre>& cages, const PageVente& page, const QString& association,
                  int nbrDecimal, const SuiviImpression& suivi);

struct ReglagesListe {
    QString Police = QStringLiteral("Arial");
    int Taille = 10;
    int MargeGauche = 0;
    QDateTime Maintenant;
};
// The columns' widths (fields 2 to 6, millimetres) scaled so the ticked ones fill the width.
std::array<int, NbrChamps> LargeursColonnes(const PageVente& page, double largeurUtile, int margeGauche);
// One ruled line per cage, title and captions on every page. The document is ended on every way out.
void ImprimeListe(const std::vector<CageAVendre>& cages, const PageVente& page, const QString& association,
                  int nbrDecimal, const ReglagesListe& r, const SuiviImpression& suivi);

} // namespace VolyraLists
