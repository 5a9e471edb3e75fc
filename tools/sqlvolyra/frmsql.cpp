/*
 * Drives the SQL console's main window: it opens a database chosen in the INI file or by clicking
 * the path label, lists its tables and saved queries, and runs what the SQL box holds. Form_Load
 * finds the path and hands over to OuvreBase, which shows the frame with the lists and the run
 * button as its last step. Clicks on the lists fill the box, CmdExec_Click cuts its text into
 * statements, and ExecSQL sends each to the result window or straight to the engine. The handlers
 * share the open database, its path NomBase, and ChampInsere, which decides whether the box
 * selects all its text when it gains focus. The cutting, catalogue queries and file rules come
 * from console.h, while dialogs and error boxes stay here.
 */
#include "tools/sqlvolyra/frmsql.h"

#include "core/common/apiini.h"
#include "core/common/avisreglages.h"
#include "core/common/fonction.h"
#include "core/common/gestionerr.h"
#include "core/common/globals.h"
#include "libs/keywarden/clskeywarden.h"
#include "platform/shell/shell.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/forme.h"
#include "tools/sqlvolyra/console.h"
#include "tools/sqlvolyra/frmsqldetail.h"

#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QTimer>

namespace sqlvolyra {

namespace {
const QString Titre = QStringLiteral("SQLVolyra");
const QString CRLF = QStringLiteral("\r\n");
const QString FiltreRequete = QStringLiteral("Fichier Requête (*.Req)|*.Req|Tous les fichiers (*.*)|*.*");

// The console's error boxes: question icon, Abort/Retry/Ignore, titled with the procedure.
ModGestionErr::Demande Boite(const QString& titre,
                             std::function<QString(const ModGestionErr::InfoErreur&)> texte) {
    // Both arguments are captured by value, so the handler stays valid after this function
    // returns. What texte itself captured by reference must still outlive the call that uses the
    // handler. The returned value is the button pressed, which the step runner acts on.
    return [titre, texte](const ModGestionErr::InfoErreur& e) {
        return ui::dialogs().MsgBox(texte(e), ui::vbAbortRetryIgnore + ui::vbQuestion, titre);
    };
}

QString NumeroEtTexte(const ModGestionErr::InfoErreur& e) {
    return QString::number(e.Number) + CRLF + e.Description;
}

// The SQL box's text as typed: toPlainText() would make every no-break space a plain one.
QString TexteSaisi(const QPlainTextEdit* champ) {
    return sqlvolyra::TexteSaisi(champ->document()->toRawText());
}

// A failure that the opening reports as its own, with the number and text of the engine.
struct EchecOuverture {
    ModGestionErr::InfoErreur erreur;
};
} // namespace

// Positions and sizes are given in form units, which ui::Pixels converts for the fixed window
// size. Handlers are connected last, once every widget they touch exists.
frmSQL::frmSQL(QWidget* parent) : QMainWindow(parent) {
    ui::Forme(this).Fenetre("frmSQL", QStringLiteral("Outils SQL"), 8235, 5625);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    MnuOpen = menuBar()->addAction(QStringLiteral("&Ouvrir requête"));
    ui::Forme::Nomme(MnuOpen, "MnuOpen");
    MnuSave = menuBar()->addAction(QStringLiteral("&Sauvegarder requête"));
    ui::Forme::Nomme(MnuSave, "MnuSave");

    auto* centre = new QWidget(this);
    setCentralWidget(centre);
    ui::Forme f(centre);
    LblBase = f.Ajoute<QLabel>("LblBase", 120, 60, 7875, 285);
    LblBase->setCursor(Qt::PointingHandCursor);
    // A QLabel has no click signal, so its mouse release is caught in eventFilter.
    LblBase->installEventFilter(this);
    Label1 = f.Ajoute<QLabel>("Label1", 120, 400, 2000, 255, QStringLiteral("Requete SQL"));
    TxtSQL = f.Ajoute<QPlainTextEdit>("TxtSQL", 120, 660, 7875, 1700);
    TxtSQL->setLineWrapMode(QPlainTextEdit::NoWrap);
    TxtSQL->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    TxtSQL->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    TxtSQL->installEventFilter(this);
    // Both filters are needed: a text edit gets its focus events itself, but its mouse events go
    // to the viewport.
    TxtSQL->viewport()->installEventFilter(this);
    LblCount = f.Ajoute<QLabel>("LblCount", 120, 2400, 4000, 255);
    Frame1 = f.Ajoute<QGroupBox>("Frame1", 120, 2700, 7875, 2200);
    ui::Forme cadre(Frame1);
    CmdExec = cadre.Ajoute<QPushButton>("CmdExec", 120, 480, 1500, 600, QStringLiteral("Lancer Execution"));
    cadre.Ajoute<QLabel>("LblTables", 1800, 150, 2000, 255, QStringLiteral("Nom Tables"));
    List1 = cadre.Ajoute<QListWidget>("List1", 1800, 420, 2000, 1650);
    cadre.Ajoute<QLabel>("LblChamps", 3960, 150, 2000, 255, QStringLiteral("Nom Champs"));
    List2 = cadre.Ajoute<QListWidget>("List2", 3960, 420, 2000, 1650);
    List3 = cadre.Ajoute<QListWidget>("List3", 6120, 420, 1650, 1650);
    // Hidden until OuvreBase succeeds, so nothing can be launched without a database.
    Frame1->hide();
    setFixedSize(ui::Pixels(8235), ui::Pixels(5625));

    connect(CmdExec, &QPushButton::clicked, this, &frmSQL::CmdExec_Click);
    connect(List1, &QListWidget::itemClicked, this, [this] { List1_Click(); });
    connect(List2, &QListWidget::itemClicked, this, [this] { List2_Click(); });
    connect(List3, &QListWidget::itemClicked, this, [this] { List3_Click(); });
    connect(MnuOpen, &QAction::triggered, this, &frmSQL::MnuOpen_Click);
    connect(MnuSave, &QAction::triggered, this, &frmSQL::MnuSave_Click);
}

// Only the label's release is consumed; the box's events are observed and passed on, so clicking
// and typing work as usual.
bool frmSQL::eventFilter(QObject* watched, QEvent* event) {
    if (watched == LblBase && event->type() == QEvent::MouseButtonRelease) {
        LblBase_Click();
        return true;
    }
    // A click in the box ends a series of field insertions, so the next time the box gains focus
    // its text is selected again.
    if (watched == TxtSQL->viewport() && event->type() == QEvent::MouseButtonPress) ChampInsere = false;
    // The selection waits for the next turn of the event loop, because the mouse press that gave
    // the focus would otherwise place the caret afterwards and undo it. After a field insertion it
    // is skipped: with everything selected, the next field or key would replace the whole
    // statement.
    if (watched == TxtSQL && event->type() == QEvent::FocusIn && !ChampInsere)
        QTimer::singleShot(0, TxtSQL, &QPlainTextEdit::selectAll);
    return QMainWindow::eventFilter(watched, event);
}

// The order of the steps matters: the INI path and section are set before the read, which is
// passed neither of them, and the database is opened only once NomBase is known.
void frmSQL::Form_Load(const QStringList& arguments) {
    ModGestionErr::Etapes(
        QStringLiteral("Form_Load"),
        {[] { EnregistrePgm(); },
         [&] {
             FichierIni = FichierIniConsole(arguments, DossierJob());
             SectionIni = QStringLiteral("VOLYRA");
         },
         [&] {
             // Without an entry, NomBase becomes "AUCUN". The label then shows that word, and the
             // last step opens nothing unless a file really bears that name.
             NomBase = APIINI::GetINIString(QStringLiteral("Fichier"), QStringLiteral("AUCUN"));
             // What stands under the name and is no INI was told by the settings' box.
             if (!ModAvisReglages::NonLus() && !ModFonction::FichierExiste(FichierIni))
                 ui::dialogs().MsgBox(QStringLiteral("ATTENTION le fichier INI de Volyra n'existe pas") +
                                          CRLF + FichierIni,
                                      ui::vbOKOnly, Titre);
             LblBase->setText(NomBase);
         },
         [&] {
             if (ModFonction::FichierExiste(NomBase)) OuvreBase();
         }},
        Boite(QStringLiteral("Form_Load"), NumeroEtTexte));
}

// Opens NomBase in a local database and moves it into the member only after the lists are filled.
// The previous database is closed first, so a failed opening does not bring it back.
void frmSQL::OuvreBase() {
    // Until this opening succeeds, no statement may run on a database the label no longer names.
    Frame1->hide();
    db.Close();
    List1->clear();
    List2->clear();
    List3->clear();
    dao::Database ouverte;
    const auto boite = Boite(QStringLiteral("OuvreBase"), NumeroEtTexte);
    ModGestionErr::Etapes(
        QStringLiteral("OuvreBase"),
        {[&] {
             try {
                 ouverte = dao::DBEngine::OpenDatabase(NomBase);
             } catch (const dao::Error& e) {
                 // Error 3031 is the refused password, the one case worth asking the user about.
                 // The others go to the step's error box, and so does 3031 itself when OuvreBaseDB
                 // gives up, since the rethrow raises the original error.
                 if (e.Number() != 3031) throw;
                 if (!OuvreBaseDB(NomBase)) throw;
                 // OuvreBaseDB leaves its result in the member; it is taken back out so that both
                 // ways of opening reach the last step alike.
                 ouverte = std::move(db);
             }
         },
         [&] {
             // Ignoring the error of the first step leads here with nothing open, which is raised
             // as an error of its own before the lists are read.
             if (!ouverte.isOpen()) throw ModGestionErr::Erreur(3420, dao::ErrorText(3420));
             const shell::Version v = shell::ProgramVersion();
             setWindowTitle(
                 QStringLiteral("Outils SQL pour Volyra version %1.%2").arg(v.Major).arg(v.Revision));
         },
         [&] {
             // The whole list is read before the first row is added, so retrying after a failed
             // read does not duplicate rows.
             for (const Objet& t : Tables(ouverte)) {
                 auto* item = new QListWidgetItem(t.nom, List1);
                 // The position can differ from the row, because Tables leaves out some
                 // definitions: if only the first is a system table, row 0 carries position 1.
                 item->setData(Qt::UserRole, t.position);
             }
         },
         [&] {
             for (const Objet& q : Requetes(ouverte)) {
                 auto* item = new QListWidgetItem(q.nom, List3);
                 item->setData(Qt::UserRole, q.position);
             }
         },
         [&] {
             db = std::move(ouverte);
             Frame1->show();
         }},
        boite);
}

// Asks for the password at most twice, apart from retries after another error. True means the
// member db holds the open database; the caller must then move it or keep it.
bool frmSQL::OuvreBaseDB(const QString& chemin) {
    PrjKeyWarden::clsKeyWarden gardien;
    gardien.AfficheSaveKeyWarden = false;
    gardien.ChangeKeyWarden = false;
    gardien.frmCaption = QStringLiteral("Ouverture Base de donnée");
    gardien.Clef = QString();
    gardien.SaveDay = false;
    for (int essai = 0; essai < 2; ++essai) {
        gardien.ForcePW = essai > 0;
        const QString motPasse = gardien.KeyWarden(chemin);
        if (motPasse == PrjKeyWarden::AucunMotPasse()) continue; // cancelled: as a refused password
        try {
            db = dao::DBEngine::OpenDatabase(chemin, false, false,
                                             QStringLiteral("MS Access; pwd=") + motPasse);
            LblCount->clear();
            return true;
        } catch (const dao::Error& e) {
            // A refused password uses up one attempt, as a cancelled prompt does: after attempts 0
            // and 1 the loop ends and the function returns false.
            if (e.Number() == 3031) continue;
            // On the second attempt another error ends the opening without a box here; OuvreBase
            // then reports the refusal it started from.
            if (essai > 0) return false;
            const int r =
                ui::dialogs().MsgBox(QStringLiteral("Erreur ") + e.Description(),
                                     ui::vbAbortRetryIgnore + ui::vbQuestion, QStringLiteral("OuvreBaseDB"));
            // Only attempt 0 gets here. Retry takes essai to -1 and the loop brings it back to 0,
            // so the same attempt is made again with ForcePW still false; Ignore falls through to
            // attempt 1.
            if (r == ui::vbRetry)
                --essai;
            else if (r == ui::vbAbort)
                return false;
        }
    }
    return false;
}

void frmSQL::LblBase_Click() {
    ui::FileRequest r;
    r.title = QStringLiteral("Ouvre base de donnée");
    r.filter = QStringLiteral("Base de donnée (*.Mdb)|*.Mdb|Tous les fichiers (*.*)|*.*");
    r.initDir = ModFonction::ExtraireChemin(NomBase);
    QString chemin;
    // A cancelled dialog is reduced to an empty path, so it takes the same way as a file that does
    // not exist.
    if (!ui::dialogs().OpenFile(r, chemin)) chemin.clear();
    LblBase->setText(chemin);
    if (ModFonction::FichierExiste(chemin)) {
        NomBase = chemin;
        OuvreBase();
        return;
    }
    // NomBase was not touched, so the label goes back to it. The frame is hidden but db is not
    // closed here; a successful OuvreBase is what shows the frame again.
    LblBase->setText(NomBase);
    Frame1->hide();
}

// Lists the table's fields, proposes a SELECT on it and counts its rows. The two reads are guarded
// separately, so a failure in one still lets the rest be done.
void frmSQL::List1_Click() {
    QListWidgetItem* item = List1->currentItem();
    if (!item || !db.isOpen()) return;
    const QString table = item->text();
    // Cleared before the read, so a failure leaves an empty list rather than another table's
    // fields.
    List2->clear();
    try {
        List2->addItems(Champs(db, table));
    } catch (...) {
        ModGestionErr::GestionErreur(QStringLiteral("List1_Click"), QString(), false);
    }
    TxtSQL->setPlainText(SelectTable(table));
    try {
        LblCount->setText(QStringLiteral("Nombre de lignes : ") + QString::number(NombreLignes(db, table)));
    } catch (...) {
        // The label keeps its text when the count cannot be read.
    }
    ChampInsere = false;
}

void frmSQL::List2_Click() {
    QListWidgetItem* item = List2->currentItem();
    if (!item) return;
    // Inserts at the caret, replacing the selection if there is one; the rest of the statement
    // stays.
    TxtSQL->textCursor().insertText(item->text());
    // Must be set before setFocus, since the focus event reads it to decide whether to select
    // everything.
    ChampInsere = true;
    TxtSQL->setFocus();
}

void frmSQL::List3_Click() {
    QListWidgetItem* item = List3->currentItem();
    if (!item || !db.isOpen()) return;
    try {
        // The query's text is read before the box is changed, so a failed read leaves the box as
        // it was. Nothing runs until the button is pressed.
        TxtSQL->setPlainText(TexteRequete(db, item->text()));
    } catch (...) {
        ModGestionErr::GestionErreur(QStringLiteral("List3_Click"), QString(), false);
    }
}

// Runs one statement. False means it was refused, abandoned or not carried out, and makes the
// caller show its error message. Genre ignores case and leading comments, so "delete from t" after
// a comment still asks for confirmation.
bool frmSQL::ExecSQL(const QString& instruction) {
    const QString genre = Genre(instruction);
    if (genre == QLatin1String("SELECT")) {
        frmSqlDetail detail(db, instruction, this);
        // Abandoned or ignored on an error, the statement was not carried out: no empty window.
        if (!detail.Form_Load()) return false;
        // The window is a local object, so the statements that follow wait until it is closed.
        detail.exec();
        return true;
    }
    if (genre == QLatin1String("DELETE") &&
        ui::dialogs().MsgBox(QuestionSuppression(instruction), ui::vbYesNo + ui::vbQuestion, Titre) !=
            ui::vbYes)
        return false;
    int lignes = 0;
    // Tells a statement that really ran from one whose error was ignored: in both cases the steps
    // end normally, but only the first has a row count to show.
    bool execute = false;
    const bool fini =
        ModGestionErr::Etapes(QStringLiteral("ExecSQL"), {[&] {
                                  lignes = ExecuteInstruction(db, instruction);
                                  execute = true;
                              }},
                              Boite(QStringLiteral("ExecSQL"), [&](const ModGestionErr::InfoErreur& e) {
                                  // The statement is added to the engine's text because one press
                                  // of the button can run several.
                                  return NumeroEtTexte(e) + CRLF + instruction;
                              }));
    if (!fini) return false;
    // An ignored error skips the message; the statement counts as done.
    if (execute) ui::dialogs().MsgBox(MessageFinExecution(instruction, lignes), ui::vbOKOnly, Titre);
    return true;
}

void frmSQL::CmdExec_Click() {
    QStringList segments;
    try {
        segments = DecoupeInstructions(TexteSaisi(TxtSQL));
    } catch (const std::exception&) {
        // Memory is all that can fail here; the user hears of it and nothing runs.
        ui::dialogs().MsgBox(MessageDecoupeImpossible(), ui::vbOKOnly + ui::vbCritical, Titre);
        ChampInsere = false;
        return;
    }
    // Statements run in the order of the text, and a failed one stops neither the following ones
    // nor undoes those before. No transaction is opened around the run, and a typed "BEGIN" (5
    // characters) or "COMMIT" (6) falls under the 10-character limit of AExecuter and is passed
    // over.
    for (const QString& segment : segments) {
        const QString instruction = Nettoie(segment);
        if (!AExecuter(instruction)) continue;
        // The trimmed text is what runs, while the message shows the segment as it was cut, with
        // its blanks and line breaks.
        if (!ExecSQL(instruction)) ui::dialogs().MsgBox(MessageErreurExecution(segment), ui::vbOKOnly, Titre);
    }
    ChampInsere = false;
}

void frmSQL::MnuOpen_Click() {
    ui::FileRequest r;
    r.title = QStringLiteral("Ouvrir requête");
    r.filter = FiltreRequete;
    r.initDir = MesDocuments;
    QString chemin;
    if (!ui::dialogs().OpenFile(r, chemin)) return;
    QString refus;
    {
        // The enclosing block ends the hourglass before the refusal box is shown.
        ui::Sablier sablier;
        if (!ModFonction::FichierExiste(chemin))
            refus = QStringLiteral("Le fichier de requête %1 n'existe pas : la requête affichée n'a pas été "
                                   "changée.")
                        .arg(chemin);
        QString texte;
        const auto lit = [&] {
            try {
                texte = LitFichierRequete(chemin);
            } catch (const RequeteTropGrande& e) {
                refus = e.Description();
            }
        };
        if (refus.isEmpty() && !ModGestionErr::Etapes(QStringLiteral("MnuOpen_Click"), {lit},
                                                      Boite(QStringLiteral("MnuOpen_Click"), NumeroEtTexte)))
            return;
        if (refus.isEmpty()) TxtSQL->setPlainText(TexteDuChamp(texte));
    }
    // The box keeps its text.
    if (!refus.isEmpty())
        ui::dialogs().MsgBox(refus, ui::vbOKOnly + ui::vbExclamation, QStringLiteral("MnuOpen_Click"));
}

void frmSQL::MnuSave_Click() {
    ui::FileRequest r;
    r.title = QStringLiteral("Sauvegarder requête");
    r.filter = FiltreRequete;
    r.initDir = MesDocuments;
    QString chemin;
    if (!ui::dialogs().SaveFile(r, chemin) || chemin.isEmpty()) return;
    // Completed before writing, so the file can differ from the name chosen: "essai" becomes
    // "essai.Req" and "essai.txt" becomes "essai.txt.Req".
    chemin = NomFichierRequete(chemin);
    QString erreur;
    // The box's own line breaks are written as CR LF.
    QString texte = TexteSaisi(TxtSQL);
    // TexteSaisi has already reduced the box's separators to LF, so one replacement is enough. Two
    // lines "a" and "b" become "a", CR LF, "b", and EcritFichierRequete adds the last CR LF: 6
    // bytes in all.
    texte.replace(QLatin1Char('\n'), CRLF);
    if (!EcritFichierRequete(chemin, texte, erreur))
        ui::dialogs().MsgBox(erreur, ui::vbOKOnly + ui::vbExclamation, QStringLiteral("MnuSave_Click"));
    ui::PointeurNormal();
}

} // namespace sqlvolyra
