#pragma once
// The rules of the SQL console, no window: where it finds its database, the statements of the
// SQL box, the lists of tables, fields and saved queries, the query files and the rows of a
// result. The statements are the user's own: they run as typed, on the database he chose.
#include "platform/dao/dao.h"
#include "platform/error/runerror.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace sqlvolyra {

// ---- start-up -------------------------------------------------------------------------------

// The job folder of the main program: "DossierJob" of the first of its keys that holds one
// (this version's key, then "SOFTWARE\Volyra4.6", "SOFTWARE\Volyra4.5", "SOFTWARE\Volyra4"),
// else the program folder; with its trailing separator.
QString DossierJob();
// "VOLYRA.INI" of the folder named by the argument text when it is an existing folder, else of
// the job folder.
QString FichierIniConsole(const QStringList& arguments, const QString& dossierJob);
// Writes the program's path into HKCU "Software\Varko\SQLVolyra" "Pgm" when it is missing.
void EnregistrePgm();

// ---- the statements of the SQL box ----------------------------------------------------------

// The text cut at every ";" that stands outside a quoted literal or name ('…', "…", […], `…`)
// and outside a comment ("-- …" to the end of the line, "/* … */"); the ";" are dropped. Only the
// segments that hold a statement to run (AExecuter) are kept, as written, comments included.
QStringList DecoupeInstructions(const QString& texte);
// The segment without its leading and trailing blanks, tabs and line breaks.
QString Nettoie(const QString& segment);
// A trimmed segment of 10 characters or less, comments in front left out, is passed over
// without a message.
bool AExecuter(const QString& instruction);
// The kind of a statement: its first six characters in upper case ("SELECT", "DELETE"…), after
// the blanks and comments in front of it.
QString Genre(const QString& instruction);
// Runs a statement that returns no rows, all or nothing; the number of rows it changed.
int ExecuteInstruction(dao::Database& db, const QString& instruction);

// The messages of a run.
QString QuestionSuppression(const QString& instruction);
QString MessageFinExecution(const QString& instruction, int lignes);
QString MessageErreurExecution(const QString& segment);
// The SQL box could not be cut into statements (memory): none was run.
QString MessageDecoupeImpossible();

// ---- the lists ------------------------------------------------------------------------------

struct Objet {
    QString nom;
    int position = 0; // in the database's collection
};
// The ordinary tables (attributes 0): neither system nor linked tables.
std::vector<Objet> Tables(const dao::Database& db);
// The saved queries (the database's views) and the SQL text of one.
std::vector<Objet> Requetes(dao::Database& db);
QString TexteRequete(dao::Database& db, const QString& nom);
QStringList Champs(const dao::Database& db, const QString& table);
long NombreLignes(dao::Database& db, const QString& table);
// "Select Eleveur.* From Eleveur;"
QString SelectTable(const QString& table);

// ---- query files ----------------------------------------------------------------------------

// The name with ".Req" appended unless it already ends in ".REQ", in any case.
QString NomFichierRequete(const QString& nom);
// The largest query file the console opens or writes, measured as it writes one (its lines joined
// by CR LF, one CR LF at the end, one byte a character): a script of some sixty thousand lines,
// shown in a second or two. A file it wrote always opens again.
inline constexpr qint64 TailleMaxFichierRequete = 4 << 20;
// A query file whose text is beyond it: the description names its size.
class RequeteTropGrande : public RunError {
public:
    using RunError::RunError;
};
// The text of a query file, read in the ANSI code page: empty lines dropped, lines joined by
// CR LF, no line break at the end. Raises RequeteTropGrande when that text, written back as a
// query file, would be beyond TailleMaxFichierRequete; RunError when the file cannot be read.
QString LitFichierRequete(const QString& chemin);
// The text with the SQL box's line breaks: each CR LF becomes a LF, in one pass.
QString TexteDuChamp(const QString& texte);
// The SQL box's text as the user typed it, from its document's raw text: paragraph and line
// separators become LF, and a no-break space stays one (a literal holding one matches only it).
QString TexteSaisi(const QString& brut);
// Writes the text and a CR LF, in the ANSI code page, replacing the file whole. False, with a
// French reason, when the text holds characters that code page cannot keep, when the file would
// be beyond TailleMaxFichierRequete, or when the write fails.
bool EcritFichierRequete(const QString& chemin, const QString& texte, QString& erreur);

// ---- the rows of a result -------------------------------------------------------------------

struct Resultat {
    QStringList noms;       // the field names, in the order of the SELECT
    std::vector<int> types; // their Jet types (0 for an expression)
    std::vector<QVariantList> lignes;
};
// Reads the whole result of a SELECT.
Resultat LitResultat(dao::Database& db, const QString& instruction);
// A value as the grid shows it: "NULL" for Null, else as the platform writes it as text.
QString TexteCellule(const QVariant& valeur);

} // namespace sqlvolyra
