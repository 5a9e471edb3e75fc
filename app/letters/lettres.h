#pragma once
// The letters query: the registrations a letter run takes, in the order of the letters window's
// sort option, and the lines of its selection list.
#include "platform/dao/dao.h"

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <vector>

namespace VolyraLetters {

// The four sort options of the frame "Trie Lettres".
enum class Tri { NomEleveur, CpEleveur, NomGroupage, CpGroupage };

struct OptionsLettres {
    Tri tri = Tri::NomEleveur;
    bool modeRetourPremier = false; // "Mode Retour en 1er"
    int typeLettre = 1;             // 1 confirmation, 2 cage return
    bool nonImprimees = false;      // "Uniquement fiche non imprimée"
};

// An SQL text with the values bound to its "?".
struct Requete {
    QString sql;
    QVariantList parametres;
};

// The letters query. Columns: InsEnt.CodeEle, InsEnt.Grp, InsEnt.CDV, the breeder's Nom and CdP,
// the group leader's Nom and CdP (Null in the breeder orders and without a leader).
Requete Requete_Lettres(const OptionsLettres& o);

struct LigneLettre {
    int codeEle = 0;
    QVariant grp, cdv;
    QVariant nom, cdp;             // the breeder
    QVariant nomGroupe, cdpGroupe; // the group leader
};

// The rows of the letters query, read through the yielding reader.
std::vector<LigneLettre> LitLettres(dao::Database& db, const OptionsLettres& o);

// The address block of a breeder from his Pol, Nom, Adr1, Adr2, CdP, Ville, Pays.
QString BlocAdresse(const QVariant& pol, const QVariant& nom, const QVariant& adr1, const QVariant& adr2,
                    const QVariant& cdp, const QVariant& ville, const QVariant& pays);

// The line of the selection list for a row of the letters query.
QString LigneSelection(const LigneLettre& l, Tri tri);

} // namespace VolyraLetters
