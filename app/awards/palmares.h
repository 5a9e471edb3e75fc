#pragma once
// The prize list: for each award with a list order above 0, its cages with the breeder and, as
// chosen, the category and the race, typed into a document of the prize-list template.
#include "platform/dao/dao.h"
#include "platform/word/document.h"

#include <QString>
#include <functional>
#include <vector>

namespace VolyraAwards {

struct LignePalmares {
    long NCage = 0;
    QString NomRec, CodeAni, Nom, Pol;
    QString Categorie; // NomCat of the race group, empty when none
    QString Race;      // "Nom Nom2" (Nom2 when longer than one character), empty when the race is missing
};
// The cages with a listed award, by list order and race code.
std::vector<LignePalmares> LitPalmares(dao::Database& db);
// "Cage N° 12<TAB>Grands<TAB>Coq Doré<TAB>M. DUPONT": the category and race parts only when asked
// and found.
QString LigneCage(const LignePalmares& l, bool categorie, bool race);
// Types the list: a "Titre 1" heading at each new award, its cages in "Liste à puces" (the last
// one ends the document, no empty paragraph after it), then the insertion point to the start. `avance(fait,
// total)` after each cage.
void EcritPalmares(word::Document& doc, const std::vector<LignePalmares>& lignes, bool categorie, bool race,
                   const std::function<void(int, int)>& avance = {});

} // namespace VolyraAwards
