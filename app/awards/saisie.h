#pragma once
// Award entry: the award list of the window, the cage list of each mode, the save of one cage's
// award with the breeder's prize money, and the exclusion of awarded cages from the sale.
#include "platform/dao/dao.h"

#include <QString>
#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

namespace VolyraAwards {

// An award offered in the list: RecompenseV3 rows not retired, in number order.
struct RecompenseOfferte {
    int NRec = 0;
    QString NomRec;
    dao::Currency Montant;
};
struct ListeRecompenses {
    std::vector<RecompenseOfferte> offertes;
    // "12\t" per award without code or name (left out of the list).
    QString malEnregistrees;
};
ListeRecompenses LitListeRecompenses(dao::Database& db);

// One cage of the list: numbered cages whose header, race and breeder exist.
struct CageSaisie {
    long NCage = 0;
    int NRec = 0; // 0 for none (Null or 0)
    bool ChampionEC = false;
    int CodeEle = 0;
    int CodeJuge = 0;
    QString Animal, Eleveur;
    QString Juge; // the judge's name, empty for none
    // ModVOLYRA::MomentIci() when the cage was read: what this program wrote into the award since
    // is not another station's.
    quint64 Lu = 0;
};
// The cages from number `aPartirDe` on, by number; only those without award when `sansRecompense`;
// the first `limite` of them when it is above 0.
std::vector<CageSaisie> ListeCages(dao::Database& db, bool sansRecompense, long aPartirDe, int limite = 0);
// How many cages that list holds.
long CompteCages(dao::Database& db, bool sansRecompense, long aPartirDe);

// A list of cages walked in number order, read a page at a time from where it starts: the entry
// window holds the cage shown and a few after it, never the whole show.
class CurseurCages {
public:
    explicit CurseurCages(int page = 32) : page_(std::max(page, 1)) {}
    // The list from number `aPartirDe` on, at its first cage; false when it holds none.
    bool Ouvre(dao::Database& db, bool sansRecompense, long aPartirDe);
    bool Valide() const { return i_ < cages_.size(); }
    CageSaisie& Courante() { return cages_[i_]; }
    const CageSaisie& Courante() const { return cages_[i_]; }
    // To the next cage of the list; false past its end.
    bool Suivante(dao::Database& db);
    // Forward from the current cage to cage `n`; false, the current cage kept, when the list
    // holds no cage `n` from the current one on.
    bool VaA(dao::Database& db, long n);
    // How many pages were read so far: a caller that saw it move knows its cages were read just now.
    int Lectures() const { return lectures_; }

private:
    std::vector<CageSaisie> lit(dao::Database& db, long aPartirDe);
    std::vector<CageSaisie> cages_;
    size_t i_ = 0;
    bool sans_ = false;
    int page_;
    int lectures_ = 0;
};
// The cage of that number as it stands now, none when it is not in the list.
std::optional<CageSaisie> LitCageSaisie(dao::Database& db, long ncage);

// "RechercheRecompense NRec=<n>" logged; false when a number other than 0 is not an award.
bool RechercheRecompense(dao::Database& db, int nrec);

struct SaisieRecompense {
    long NCage = 0;
    int NRec = 0; // 0 removes the award
    bool ChampionEC = false;
    // The award and mark the cage was shown with: only what differs from them is written, and
    // only while the cage still holds what was shown (or already what is entered). Without it
    // both are written as given.
    struct Affichee {
        int NRec = 0;
        bool ChampionEC = false;
        // The moment it was read (CageSaisie::Lu); unknown, an award found changed is another
        // station's.
        quint64 Lu = std::numeric_limits<quint64>::max();
    };
    std::optional<Affichee> affichee = std::nullopt;
};
// Writes the cage's award and mark and the breeder's prize money in one transaction. The prize
// money is the sum of the amounts of the awards his cages hold now, so a total read earlier,
// another station's save or an award retired since never leaves it wrong. Empty once saved,
// else the message: the cage missing writes nothing; the header missing keeps the cage's award;
// an award changed since the cage was shown (at another station, or by this program elsewhere,
// told apart as ModVOLYRA::AUnAutrePoste does) writes nothing and sets `change`, the message
// naming what the cage holds now.
QString EnregistreRecompense(dao::Database& db, const SaisieRecompense& s, bool* change = nullptr);
// The breeder's prize money as his cages' awards give it (Null amounts as 0).
dao::Currency PrixEleveur(dao::Database& db, int codeEle);

// "&Eliminer": the cages holding one of these awards, offered for sale and not sold, lose their
// asking and buyer's prices, all in one transaction. The number of cages changed.
int EliminePrixVente(dao::Database& db, const std::vector<int>& recompenses);

} // namespace VolyraAwards
