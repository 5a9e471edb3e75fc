#pragma once
// The letter to a judge: the form fields of the judge-letter template filled by name with the
// association, the judge's name and address and, per category of the show, its name and whether
// the judge judges it.
#include "platform/dao/dao.h"
#include "platform/word/document.h"

#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace VolyraJudges {

struct ChampLettre {
    QString Nom, Valeur;
    bool Fixe = true; // one of the eight fixed fields; the category fields follow them
};
// The fields in the order the letter fills them; none when the judge has no row.
std::optional<std::vector<ChampLettre>> ChampsLettre(dao::Database& db, int codeJuge,
                                                     const QString& nomAssociation);

// The template of the key "ModeleJuge" (the job folder's default when the key is missing). When
// neither key nor file exists yet, the default template is written there first, holding every
// field the letter fills.
QString ModeleJuge();

// Sets each field's result; a field that fails goes to `echec` (with its error), which returns
// true to set it again, false to go on with the next one, or throws to stop the letter.
void RempliLettre(word::Document& doc, const std::vector<ChampLettre>& champs,
                  const std::function<bool(const ChampLettre&, const word::Error&)>& echec);

} // namespace VolyraJudges
