#pragma once
// The log file and the central error dialog. Every program that keeps a log sets NomFichierLog,
// opens it once with OuvreLog and then writes lines with EcritLog; error handlers hand the
// error being handled to GestionErreur.
#include <QString>
#include <exception>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <vector>

namespace ModGestionErr {

// An error as the error dialog shows it.
struct InfoErreur {
    int Number = 0;
    QString Description;
    QString Source;
};

// An error of the programs' own code, with a number that handlers may branch on.
class Erreur : public std::runtime_error {
public:
    Erreur(int number, const QString& description, const QString& source = QString());
    int Number() const { return info_.Number; }
    const InfoErreur& Info() const { return info_; }

private:
    InfoErreur info_;
};

// Number, text and source of an exception: a database error keeps its Jet number; any other
// exception gets number 0 and its text.
InfoErreur InfoDe(std::exception_ptr e);
// The exception being handled (to be called inside a catch block).
InfoErreur ErreurCourante();

// Log mode: with Ajout the file is opened, appended to and closed for each line, so other
// programs may read or copy it at any moment; without, it is emptied and stays open.
void OuvreLog(bool Ajout);
// Appends "date - time<TAB>text". Never fails towards the caller.
void EcritLog(const QString& texte);
// Closes the log when it stays open (mode without Ajout).
void FermeLog();
bool LogEnAjout();

// Logs the error and shows it under the title. Without ask: OK box with the error icon, returns 0.
// With ask: Abort/Retry/Ignore, the answer logged and returned (3, 4 or 5).
int GestionErreur(const InfoErreur& err, const QString& titre, const QString& extra, bool ask);
// The same for the exception being handled (inside a catch block).
int GestionErreur(const QString& titre, const QString& extra, bool ask);

// The Abort/Retry/Ignore contract as one driver: runs the steps in order; an error in a step
// goes to `demande` (by default the error dialog under `titre`, asking), whose answer is stored
// in Reponse: 4 runs the same step again, 5 goes on with the next one, any other answer stops.
// Returns true when the end was reached, false when stopped.
using Etape = std::function<void()>;
using Demande = std::function<int(const InfoErreur&)>;
bool Etapes(const QString& titre, const std::vector<Etape>& etapes, const Demande& demande = {});
// The error dialog under `titre` with `extra`, asking: the default `demande` of Etapes.
Demande DemandeGestionErreur(const QString& titre, const QString& extra = QString());
// The small box of the INI routines and path helpers: caption `titre`, question icon,
// Abort/Retry/Ignore, text `prefixe` + number, a line break and the description; not logged.
Demande DemandeBoite(const QString& titre, const QString& prefixe);

} // namespace ModGestionErr
