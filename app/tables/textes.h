#pragma once
// The fixed texts printed on invoices and letters: one row of table Tables per text, read and
// written through the shared settings store. Five groups of one or two texts.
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
// The first text, then the second; an empty one stops with its message ("Texte 1 Obligatoire",
// "Texte 2 Obligatoire") and the first text stays written. Empty on success.
QString EcritTextes(int groupe, const QString& texte1, const QString& texte2);

} // namespace VolyraTables
