#pragma once
// The settings store of the show database: rows of table Tables addressed by Pos and Arg,
// read and written through the shared recordset RsTables (index "Clef").
#include "platform/dao/writeback.h"

#include <QString>
#include <QVariant>
#include <map>
#include <utility>
#include <vector>

class QPlainTextEdit;

namespace ModVOLYRA {

// Kind 0 reads Txt, kind 1 Nbr, any other kind On. A missing row gives the default and changes
// nothing; an existing row gives its stored value, Null included. A numeric Arg is taken as
// its text (5 finds the row NE/5).
QVariant LitTables(const QString& pos, const QVariant& arg, int kind, const QVariant& defaut);
// Creates the row when missing, else overwrites it; all three values are written.
void EcritTables(const QString& pos, const QVariant& arg, const QString& txt, double nbr, bool on);

// A row as a window loaded it, to write back later only what it changed: Null values for a row
// that was missing.
struct ValeursTables {
    QVariant Txt, Nbr, On;
};
ValeursTables LitValeursTables(const QString& pos, const QVariant& arg);
// EcritTables over the row as loaded: of an existing row only the values that differ from
// `chargee` are written, each only while the stored one is still the loaded one; a value another
// station changed since keeps its value and is returned. A missing row is created whole.
// `montree`, when the window writes the row in another form than it is stored in: the window's
// own form of `chargee` (what it writes had the user changed nothing), which the values written are
// compared with instead. `ecrit`, when given, tells whether anything was written.
std::vector<dao::FieldConflict> EcritTablesDepuis(const ValeursTables& chargee, const QString& pos,
                                                  const QVariant& arg, const QString& txt, double nbr,
                                                  bool on, const ValeursTables* montree = nullptr,
                                                  bool* ecrit = nullptr);

// A text of Tables as a window showed it in a multi-line box: the row as stored at the load and the
// box's text as the load left it (the box's own line ends).
struct TexteCharge {
    ValeursTables Stocke;
    QString Boite;
};
// Shows the text of row Pos/Arg in `boite` (empty when the row is missing or its text Null): what
// the save of that box is compared with.
TexteCharge MontreTexte(QPlainTextEdit* boite, const QString& pos, const QVariant& arg);
// The box's text `texte` written over the row as loaded (EcritTablesDepuis), compared with the
// box's text at the load and both in the stored text's line ends (dao::ChangeOfText): a text left
// as loaded is not written, whatever its line ends. `nbr` and `on` are what the window writes with
// its text: a missing row is created with them, an existing one keeps its own.
std::vector<dao::FieldConflict> EcritTexteDepuis(const TexteCharge& charge, const QString& pos,
                                                 const QVariant& arg, const QString& texte, double nbr,
                                                 bool on);

// One box's text of a save of several: the row as loaded, its key, its caption in what the user is
// told, the box's text now and the flag the window writes with it (Nbr 0).
struct TexteSaisi {
    const TexteCharge& Charge;
    QString Pos, Arg, Libelle, Texte;
    bool On = false;
};
// Each text through EcritTexteDepuis, in order; the lines that tell the user of the texts typed
// here that another station changed too (ModVOLYRA::LignesEcarts named `ou`; AvisEcarts makes the
// message), none when none.
QStringList EcritTextesDepuis(const QString& ou, const std::vector<TexteSaisi>& textes);

// A settings row as a window writes it from its controls, with its caption in what the user is told.
struct ReglageTables {
    QString Pos;
    QVariant Arg;
    QString Txt;
    double Nbr = 0;
    bool On = false;
    QString Libelle;
    // The captions of Txt and On where the row holds another setting there than in Nbr (empty:
    // Libelle).
    QString LibelleTxt = {}, LibelleOn = {};
    // False when the Nbr is no value of the user's but one the window puts itself (a delay its
    // switch turned off): written only over the value as loaded, never told as typed here.
    bool NbrSaisi = true;
};
// Settings rows a window loaded and writes back at an action (a print, a run, a button): each row
// as stored at the load with the window's form of it then, so that the action writes only what
// was changed here since, over the row as loaded (EcritTablesDepuis).
class ReglagesCharges {
public:
    // Each row as stored now, and `lignes` as the window's form of it: once the load has filled
    // the controls, and again after each write. A control that shows a default in place of the
    // stored value has no form of it: the window gives the stored value there, so that the
    // default, once the user makes it his, is a change.
    void Retient(const std::vector<ReglageTables>& lignes);
    // Each row of `lignes` in order through EcritTablesDepuis (a row not retained: over the row as
    // stored now), then retained anew; the lines that tell the user of the values changed here
    // that another station changed too (LignesEcarts named `ou`), none when none. In `ecrits`,
    // when given, "<ou>, <caption>" of each row written.
    QStringList Ecrit(const QString& ou, const std::vector<ReglageTables>& lignes,
                      QStringList* ecrits = nullptr);

private:
    std::map<std::pair<QString, QString>, std::pair<ValeursTables, ValeursTables>> charges_;
};

// Seeks the row Pos/Arg on RsTables; true when found (RsTables then stands on it).
bool ChercheTables(const QString& pos, const QVariant& arg);

} // namespace ModVOLYRA
