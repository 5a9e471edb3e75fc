#pragma once
// The miscellaneous options of the show: rows of table Tables (free tags, seller block,
// points-competition and collection switches, ring length, breeder-number parts, letter case…)
// and the option globals of the core services that act at once (phone mask, rounding, letter
// case, access to the cage numbering). Read and written through the shared settings store.
#include "core/app/tables.h"

#include <QString>
#include <QVariant>
#include <array>
#include <map>

namespace VolyraTables {

struct PartieNEleveur {
    bool Utilisee = false;
    QString Longueur = QStringLiteral("0"); // as typed
    QString Nom;
};

struct Options {
    // Access to the cage numbering: shown once the numbering is done; "Oui" lifts the protection.
    bool AccesVisible = false;
    bool AccesOui = false;
    QString Tag1, Tag2;
    QVariant Tag1Nbr, Tag2Nbr; // the breeder window's last filter, written back as read
    bool MasqueActif = false;
    QString Masque;
    QString Marge;
    bool EleSelec = true, CtrlGPE = true, CtrlCol = true, GPEDiv10 = false;
    int LenBague = 12;
    QString Valeur;
    bool ValeurAjoute = true;
    bool NomVendeur = false, AdresVendeur = false, MailVendeur = false, TelVendeur = false;
    QString Vendeur;
    bool Retenue = false;
    std::array<PartieNEleveur, 5> Parties;
    bool GestionNEleveur = false;
    int Casse = 2; // index of "MA", "mi", "No", "Li"
    int NbrDecimal = 2;
    bool MultiUtilisateur = false;
    int NbrLWord = 50;
    std::map<QString, ModVOLYRA::ValeursTables> Lignes; // the rows as read, by "Pos/Arg"
};

// The letter-case mode of an option and back ("MA" 0, "mi" 1, "No" 2, any other mode 3).
QString ModeCasse(int index);
int IndexCasse(const QString& mode);

// The options as stored, and the globals for the mask, margin, rounding and multi-user mode.
// Creates TX/VALEUR and N°/RETENUE when they are missing; changes nothing else. Read in one
// transaction, so that `Lignes` is what the tab shows.
Options LitOptions();
// The breeder-number parts: used parts form an unbroken run from the first, with numeric
// lengths adding up to at most 10. Empty when they pass, else the message.
QString ControlePartiesNEleveur(const std::array<PartieNEleveur, 5>& parties);
// Writes every row and sets the globals (steps under the error dialog with Abort, Retry and
// Ignore). Unused parts with a length that is no number are written with 0. Returns false
// when the user stopped it; the margin, when refused, keeps its stored value. With the options
// as the tab loaded them (`chargees`), only the values changed since are written; a value
// another station changed too keeps its value (the globals follow what is stored) and `avis`
// names it.
bool EcritOptions(Options& o, const Options* chargees = nullptr, QString* avis = nullptr);
// Puts back from their rows the globals that the options change at once (phone mask and its
// management, rounding, letter case), after changes were discarded.
void RestaureOptionsGlobales();
// "Oui" (true) lifts the protection of the cage numbering: the numbering command opens at
// once; "Non" keeps it closed.
void AccesNumerotation(bool oui);

} // namespace VolyraTables
