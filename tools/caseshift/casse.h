#pragma once
// The letter-case conversion of a show database: names of breeders and buyers, races and
// categories, and on request the breeders' addresses, rewritten in one of three case modes.
// No window: the run reports its progress and asks about errors through the callbacks it is
// given.
#include "core/common/gestionerr.h"
#include "platform/dao/dao.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace caseshift {

enum class Mode { Majuscule = 0, Minuscule = 1, PremiereLettre = 2 };

// The text in the mode: all upper case, all lower case, or first letter of each word upper.
QString Convertit(const QString& texte, Mode mode);

// The program's own version as the database stores it: major version, "0", minor version.
QString VersionPgm();

struct Choix {
    Mode mode = Mode::PremiereLettre;
    bool eleveur = true;
    bool animaux = true;
    bool categorie = false;
    bool adresse = false;
};

// What became of one table.
struct BilanTable {
    long convertis = 0;   // rows written back
    QStringList doublons; // rows left unchanged: their new value exists already (unique index)
};

struct Bilan {
    bool versionRefusee = false;
    int versionBase = 0;
    bool abandon = false; // stopped by Abort in the error box
    int secondes = 0;
    BilanTable eleveurs, animaux, categories;
};

class Conversion {
public:
    // `demande` answers an error (3 Abort, 4 Retry, 5 Ignore); `etat` receives the progress texts.
    Conversion(ModGestionErr::Demande demande, std::function<void(const QString&)> etat = {});

    Bilan Execute(const QString& nomBase, const Choix& choix);

private:
    bool Essaie(const ModGestionErr::Etape& etape, bool* reussi = nullptr);
    void Table(dao::Database& db, const QString& table, const QStringList& champs,
               const QStringList& champsAdresse, const Choix& choix, BilanTable& bilan);

    ModGestionErr::Demande demande_;
    std::function<void(const QString&)> etat_;
};

// The status text at the end of a run: the seconds, then the count of each table chosen, in the
// order of the run, then the rows refused as duplicates.
QString TexteBilan(const Bilan& bilan, const Choix& choix);
// The refusal of a database of another version.
QString TexteVersionRefusee(int versionBase);
// The list of the rows left unchanged because their new value exists already; "" when none.
QString TexteDoublons(const Bilan& bilan);

} // namespace caseshift
