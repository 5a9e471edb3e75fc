#pragma once
// Label sheet models (table Etiq) and field layouts (table Etiq2): the default layouts, the
// creation of missing layout rows with the renewal of their titles, and the reading of a model
// and of a layout for printing.
#include "platform/dao/dao.h"
#include "platform/dao/writeback.h"
#include "schema/labels.h"

#include <QString>
#include <optional>
#include <vector>

namespace Voly_Eti {

// One row of a default layout: the format the first database's layouts are written in.
using LigneDefaut = schema::LabelRow;

// The default layout of a label type ("1" to "6", "CA", "VT") in field order, for a label of the
// given size in millimetres (0: the first model's); empty for any other type.
std::vector<LigneDefaut> LayoutDefaut(const QString& type, double largeur = 0, double hauteur = 0);

// The model code without trailing blanks, as the model choice pads it to six characters.
QString CodeModele(const QString& code);

// Creates the row (codeEt, l.Code, l.Seq) when missing, renews its title when it differs and
// leaves every other field of an existing row alone; logs each change. rsEtiq2 is a table-type
// recordset of Etiq2.
void InitEtiq2(dao::Recordset& rsEtiq2, const QString& codeEt, const LigneDefaut& l);
// Every row of the default layout of `type` for the model whose label has the given size (a new
// row takes the places made for that size); a type outside the table does nothing.
void Init_Titres(dao::Recordset& rsEtiq2, const QString& type, const QString& codeEt, double largeur = 0,
                 double hauteur = 0);

// The return cheques' form: one cheque a page, its counts and gaps fixed.
inline const QString CodeCheque = QStringLiteral("CHEQU");
// Whether `code` names it (letter case and trailing blanks aside).
bool EstCheque(const QString& code);

// A sheet model as Etiq holds it (millimetres).
struct Modele {
    QString Code, Nom;
    double Largeur = 0, Hauteur = 0;
    int NbrLar = 0, NbrHaut = 0;
    double EspLar = 0, EspHaut = 0, MarGauche = 0, MarHaut = 0;
};
// The model of the code, none when missing. A row beyond the ranges of its fields (16-bit counts,
// Single sizes) raises 6 ("Dépassement de capacité"). The row as stored into `stocke` when given.
std::optional<Modele> LitModele(dao::Database& db, const QString& code, dao::StoredRow* stocke = nullptr);

// One field of a layout as the print routines use it.
struct Champ {
    int Seq = 0;
    QString Titre;
    bool Aff = false;
    QString Constante;
    int PosH = 0, PosB = 0, PosL = 0;
    QString Police;
    bool Bold = false, Italic = false, Under = false, Strike = false;
    int Size = 0;
    int Color = 0;
};
// The layout of `type` for the model, in Seq order.
// The layout's rows in Seq order; each row as stored into `stockees` when given, in the same order.
std::vector<Champ> LitLayout(dao::Database& db, const QString& codeEt, const QString& type,
                             std::vector<dao::StoredRow>* stockees = nullptr);

// The option index kept in the INI file ("PrintMbr", "PrintTag1"...): a text that is not a whole
// number, or a negative one, reads as 0 ("Tous").
int IndexOption(const QString& valeur);

} // namespace Voly_Eti
