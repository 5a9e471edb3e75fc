#pragma once
// The repairs of SoldMend, no window: the access password, the sold flag and sale count of one
// cage, the buyer flag of the breeders who bought, and the reconciliation of each exhibitor's
// sales credit with his sale lines.
#include "platform/dao/dao.h"

#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

namespace ModSoldMend {

// ---- access password ------------------------------------------------------------------------

// The stored access password: HKLM "SOFTWARE\Microsoft\Windows\CurrentVersion" "Exp_Correct".
inline const QString CleMotPasse = QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion");
inline const QString ValeurMotPasse = QStringLiteral("Exp_Correct");
// Where the default password is configured (stored form or, set by hand, plain text).
inline const QString CleReglages = QStringLiteral("SOFTWARE\\Varko\\SoldMend");
inline const QString ValeurDefaut = QStringLiteral("MotPasseDefaut");

// The configured default password in its stored form: the setting, else the shipped default.
QString MotPasseDefaut();
// The stored form in force for this run ("" switches the lock off). When "Exp_Correct" is
// missing, the default applies and is written there, protected; a refused write is silent.
QString MotPasseEnVigueur();
// True when the entry is the password: by its digest for the protected form, exactly (case and
// blanks count) for a password stored in the clear.
bool VerifieMotPasse(const QString& saisie, const QString& stocke);

// ---- the open show database ---------------------------------------------------------------

enum class Recherche { Trouvee, NonTrouvee, PasUnNombre };

class Session {
public:
    // Opens the database and its three table recordsets (dao::Error when it cannot).
    void Ouvre(const QString& nomBase);

    // Positions RsInsDet on the cage of that number.
    Recherche ChercheCage(const QString& texte);
    bool Vendu() const;
    int NbrVente() const;
    // Writes the sold state of the cage found: "Oui" sets Vendu and at least one sale, "Non"
    // clears both.
    void EcritVendu(bool vendu);
    // Every breeder who bought and is not yet a buyer becomes one; returns how many.
    int MetAJourAcheteurs();

    // The exchange rate of a currency (DV/<code>); 1 for an empty or unknown code.
    float TauxDevise(const QString& code);
    // The name of a cage type, or "Non trouvé " and the code.
    QString NomLot(const QVariant& type);

    dao::Database Db;
    dao::Recordset RsInsDet;
    dao::Recordset RsTables;
    dao::Recordset RsTypeCage;
};

// ---- sales credit reconciliation ------------------------------------------------------------

// One exhibitor whose stored credit differs from the sum of the prices of the cages on his
// sale lines, that sum converted by his currency's rate as the sale desk credits it.
struct CreditErrone {
    int CodeEle = 0;
    QString Nom;
    dao::Currency SommeDePrV; // in the show's currency
    QVariant CuV;
    QString CdV;
    QVariant CuVDev;
};
std::vector<CreditErrone> ListeErreurs(Session& s);

struct CageDetail {
    QVariant NCage;
    dao::Currency Montant; // PrV converted by the exhibitor's rate
    QVariant NbrVente;
    bool Vendu = false;
    QString Lot;
};
struct VenteDetail {
    QVariant NCage;
    QVariant Date;
    QString TypeVente;
    QVariant Pve;
};
struct DetailEleveur {
    bool inscrit = false; // he has a registration row, so the credit can be written
    QVariant CuV;
    QString CdV;
    QString TexteCuV; // the credit as the box shows it
    std::vector<CageDetail> cages;
    std::vector<VenteDetail> ventes;
    dao::Currency CumulCages;  // cages flagged as sold
    dao::Currency CumulVentes; // once per sale line "Ve"
};
DetailEleveur LitDetail(Session& s, int codeEle);

enum class Ecriture { Inchangee, Ecrite, PasUnNombre, MontantInconnu };
// Replaces the exhibitor's credit by the typed amount, which must be one of the two totals.
Ecriture EcritCredit(Session& s, int codeEle, const DetailEleveur& detail, const QString& saisie);

} // namespace ModSoldMend
