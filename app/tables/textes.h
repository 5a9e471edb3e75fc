#pragma once
// The fixed texts printed on invoices and letters: one row of table Tables per text, read and
// written through the shared settings store. Five groups of one or two texts.
#include "core/app/tables.h"

#include <QString>

namespace VolyraTables {

struct CleTexte {
    QString Pos, Arg;
};
struct GroupeTextes {
    QString Legende; // caption of the sub-tab
    CleTexte Cle1;   // first text
    QString Libelle1;
    CleTexte Cle2; // second text; empty Pos for a group of one
    QString Libelle2;
    bool aDeuxTextes() const { return !Cle2.Pos.isEmpty(); }
};
constexpr int NbrGroupesTextes = 5;
const GroupeTextes& GroupeTexte(int i);

// The stored text, empty when the row is missing or holds none.
QString LitTexte(const CleTexte& cle);
// The rows of a group as the tab loads them (a missing row all Null), with the boxes' texts as the
// tab showed them (a window that shows them puts its boxes' own form here): what a save compares with.
struct TextesCharges {
    ModVOLYRA::TexteCharge Texte1, Texte2;
};
TextesCharges ChargeTextes(int groupe);
// The first text, then the second; an empty one stops with its message ("Texte 1 Obligatoire",
// "Texte 2 Obligatoire") and the first text stays written. Empty on success. With the rows as
// the tab loaded them (`charges`), a text is written only when changed since; one another station
// changed too keeps its value and `avis` names it.
QString EcritTextes(int groupe, const QString& texte1, const QString& texte2,
                    const TextesCharges* charges = nullptr, QString* avis = nullptr);

} // namespace VolyraTables
