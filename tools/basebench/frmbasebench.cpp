/*
 * Runs two maintenance jobs from one window: compacting a database file and emptying one of its
 * tables. Both choose the file with Ouvre and open it with OuvreBase, which asks for a password
 * only when the plain opening is refused. Compaction reads the format, closes the database and
 * waits in a confirmation panel until CmdOk_Click does the work; emptying keeps the database open
 * for as long as the table list is shown. The path, password, open database and chosen format are
 * members that carry a job from one click to the next, so the two job buttons are disabled while a
 * panel is up.
 */
#include "tools/basebench/frmbasebench.h"

#include "core/common/boiteoutil.h"
#include "core/common/gestionerr.h"
#include "libs/keywarden/clskeywarden.h"
#include "platform/shell/shell.h"
#include "platform/ui/appelant.h"
#include "platform/ui/barreetat.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/forme.h"

#include <QApplication>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>

namespace basebench {

namespace {
const QString kTitre = QStringLiteral("Outils Base de Donnée");

// The exact byte count with the digit grouping of the user's locale, without a unit.
QString taille(qint64 octets) {
    return QLocale().toString(octets);
}
} // namespace

QString Titre() {
    const shell::Version v = shell::ProgramVersion();
    return kTitre + QStringLiteral(" %1.%2 - 32bits").arg(v.Major).arg(v.Minor);
}

BaseBench::BaseBench(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    // A tool window takes no part in Qt's quit on the last window closed: the program would end
    // when a dialog closes and stay when this window does. It is the program's main window.
    setAttribute(Qt::WA_QuitOnClose);
    ui::Forme f(this);
    f.Fenetre("BaseBench", Titre(), 3690, 4380);
    Label1 = f.Ajoute<QLabel>("Label1", 120, 120, 3375, 1935, {},
                              ui::Police{.nom = {}, .taille = 0, .gras = true});
    Label1->setWordWrap(true);
    CmdCompacter = f.Ajoute<QPushButton>("CmdCompacter", 120, 2160, 3375, 495,
                                         QStringLiteral("Compacter Base de Donnée"));
    CmdClear = f.Ajoute<QPushButton>("CmdClear", 120, 2760, 3375, 495, QStringLiteral("Effacer Table"));
    CmdQuitter = f.Ajoute<QPushButton>("CmdQuitter", 120, 3360, 3375, 495, QStringLiteral("&Quitter"));

    // Lies to the right of the narrow window. CmdClear_Click widens the window to 6750, enough for
    // this frame, which ends at 3600 + 3015 = 6615.
    Frame1 = f.Ajoute<QGroupBox>("Frame1", 3600, 120, 3015, 3735, QStringLiteral("Liste des Tables"));
    ui::Forme f1(Frame1);
    List1 = f1.Ajoute<QListWidget>("List1", 120, 300, 2775, 2775);
    CmdFermer = f1.Ajoute<QPushButton>("CmdFermer", 120, 3135, 2775, 495, QStringLiteral("&Annuler"));
    Frame1->hide();

    // One format only: the engine writes every database in its own format.
    FrameVersion =
        f.Ajoute<QGroupBox>("FrameVersion", 360, 360, 3015, 2655, QStringLiteral("Choix Version DB"));
    // Positions given to this second form count from the corner of the group box, not of the
    // window.
    ui::Forme fv(FrameVersion);
    OptVer = fv.Ajoute<QRadioButton>("OptVer", 240, 300, 2535, 300, QStringLiteral("40"));
    LblFormat =
        fv.Ajoute<QLabel>("LblFormat", 240, 660, 2535, 900,
                          QStringLiteral("Un seul format de base de donnée : celui du programme (version "
                                         "4.0). La base est compactée dans ce format."));
    LblFormat->setWordWrap(true);
    CmdOk = fv.Ajoute<QPushButton>("CmdOk", 240, 1620, 2535, 435, QStringLiteral("Continuer Compacter"));
    CmdAnn = fv.Ajoute<QPushButton>("CmdAnn", 240, 2100, 2535, 435, QStringLiteral("Annuler Compacter"));
    FrameVersion->hide();

    // Its top is 4380 - 300 = 4080, which puts the bar on the bottom edge of the narrow window.
    Stb1 = ui::Forme(this).Ajoute<ui::BarreEtat>("Stb1", 0, 4380 - 300, 3690, 300);
    Stb1Panel = Stb1->AjoutePanneau("Stb1Panel");
    Etroit();

    connect(CmdCompacter, &QPushButton::clicked, this, &BaseBench::CmdCompacter_Click);
    connect(CmdOk, &QPushButton::clicked, this, &BaseBench::CmdOk_Click);
    connect(CmdAnn, &QPushButton::clicked, this, &BaseBench::CmdAnn_Click);
    connect(CmdClear, &QPushButton::clicked, this, &BaseBench::CmdClear_Click);
    connect(List1, &QListWidget::itemClicked, this, &BaseBench::List1_Click);
    connect(CmdFermer, &QPushButton::clicked, this, &BaseBench::CmdFermer_Click);
    connect(CmdQuitter, &QPushButton::clicked, this, &BaseBench::CmdQuitter_Click);
    // The signal also comes when the button is unchecked, which must not change the choice. The
    // caption itself is the value: "40" gives 40.
    connect(OptVer, &QRadioButton::toggled, this, [this](bool on) {
        if (on) VersionChoisie = OptVer->text().toInt();
    });
}

// Sets the narrow idle size, at construction and again in CmdFermer_Click, where it undoes the
// widening made for the table list.
void BaseBench::Etroit() {
    // As wide as its title needs at least: the window manager cuts a title wider than the frame.
    setFixedSize(std::max(ui::Pixels(3690), ui::LargeurTitre(windowTitle())), ui::Pixels(4380));
    Stb1->EnBas(); // at once, also while the window is hidden
}

// "Quitter" is left out on purpose of both states: it stays enabled during a job.
void BaseBench::Boutons(bool enabled) {
    CmdCompacter->setEnabled(enabled);
    CmdClear->setEnabled(enabled);
}

// Reads elements_, so Ouvre must have filled it for the current file first.
QString BaseBench::Description(qint64 avant) const {
    return QStringLiteral("Disque=") + elements_.Lecteur + QStringLiteral("\n Chemin=") + elements_.Dossier +
           QStringLiteral("\n Nom ") + elements_.Nom + QStringLiteral("\n Extention=") + elements_.Extension +
           QStringLiteral("\nTaille avant : ") + taille(avant);
}

bool BaseBench::Ouvre() {
    ui::FileRequest req;
    req.filter = QStringLiteral("Base de Donnée (*.MDB)|*.MDB|Tous fichiers (*.*)|*.*");
    req.defaultExt = QStringLiteral("*.MDB");
    req.title = QStringLiteral("Ouvre Base de Donnée");
    req.flags = ui::OFN_PATHMUSTEXIST | ui::OFN_FILEMUSTEXIST;
    QString chosen;
    // A cancelled dialog returns before any member changes, so the previous path and its
    // description stay as they were.
    if (!ui::dialogs().OpenFile(req, chosen) || chosen.isEmpty()) return false;
    Chemin = chosen;
    elements_ = BaseBench1::ExtraireElement(chosen);
    Label1->setText(Description(QFileInfo(chosen).size()));
    Label1->setFrameStyle(QFrame::Box | QFrame::Plain);
    return true;
}

// Opens the file into Db and returns true only if that succeeded. The flag is set after
// OpenDatabase has returned, so a password prompt that was given up, which raises no error, still
// reports false.
bool BaseBench::OuvreBase(const QString& path) {
    bool ouverte = false;
    ModGestionErr::Etapes(QStringLiteral("OuvreBase"), {[&] {
                              try {
                                  Db = dao::DBEngine::OpenDatabase(path);
                                  ouverte = true;
                                  return;
                              } catch (const dao::Error& e) {
                                  // 3031 is the engine's error for a wrong password, the one case
                                  // that leads to the prompt. Other errors go on to the error
                                  // dialog below.
                                  if (e.Number() != 3031) throw;
                              }
                              PrjKeyWarden::clsKeyWarden kw;
                              kw.ForcePW = true;
                              kw.SaveDay = false;
                              kw.AfficheSaveKeyWarden = false;
                              kw.ChangeKeyWarden = false;
                              kw.frmCaption = QStringLiteral("Outils Base de donnée");
                              kw.Clef = QStringLiteral("WBKFDL");
                              MotPasseBase = kw.KeyWarden(path);
                              // The answer that stands for no password is a marker and must not be
                              // kept as if it were one. The user gave up, so the step ends without
                              // a message.
                              if (MotPasseBase == PrjKeyWarden::AucunMotPasse()) {
                                  MotPasseBase.clear();
                                  return;
                              }
                              // This opening is outside the inner try, so a password that is
                              // refused here reaches the error dialog and does not prompt again by
                              // itself. The password stays in MotPasseBase because CmdOk_Click
                              // needs it after Db has been closed.
                              Db = dao::DBEngine::OpenDatabase(
                                  path, false, false, QStringLiteral("MS Access; pwd=") + MotPasseBase);
                              ouverte = true;
                          }},
                          [](const ModGestionErr::InfoErreur& e) {
                              // No operation goes on without an open database: Ignore gives up as Abort does.
                              const int r = ui::dialogs().MsgBox(QStringLiteral("Erreur ") + e.Description,
                                                                 ui::vbAbortRetryIgnore + ui::vbQuestion,
                                                                 QStringLiteral("OuvreBase"));
                              return r == ui::vbRetry ? r : ui::vbAbort;
                          });
    return ouverte;
}

void BaseBench::CmdCompacter_Click() {
    if (!Ouvre()) return;
    // CmdOk_Click hands this member to the compaction, so a password kept from an earlier job must
    // not be carried over to a file that has none.
    MotPasseBase.clear();
    if (!OuvreBase(Chemin)) return;
    int format = 0;
    const QString titre = QStringLiteral("CmdCompacter_Click");
    const auto demande = [](const ModGestionErr::InfoErreur& e) {
        return ui::dialogs().MsgBox(QStringLiteral("Erreur ") + e.Description,
                                    ui::vbAbortRetryIgnore + ui::vbQuestion,
                                    QStringLiteral("CmdCompacter_Click"));
    };
    const bool fini =
        ModGestionErr::Etapes(titre, {[&] { format = BaseBench1::RechercheVersion(Db); }}, demande);
    // Compacter_BD takes the file for exclusive use, so this window's own connection has to be
    // gone by then. Closing before the test below also covers the early return.
    Db.Close();
    // Format 0 means that the "Version" property holds no digit; the job then stops before the
    // panel is shown.
    if (!fini || format == 0) return;
    // Whatever format the file says, it is compacted into the engine's one format.
    VersionChoisie = 0;
    // Checking the button emits toggled only when its state changes. The first job sets 40 through
    // that signal, but in later ones the button is already checked and stays silent, hence the
    // direct assignment that follows.
    OptVer->setChecked(true);
    VersionChoisie = BaseBench1::FormatMoteur;
    Stb1Panel->setText(QStringLiteral("Compactage en Cours"));
    Boutons(false);
    CmdOk->setDefault(true);
    ui::Forme::Deplace(FrameVersion, 360, 360, 3015, 2655);
    FrameVersion->show();
    // The panel covers part of the main buttons and the label, so it has to be brought to the
    // front.
    FrameVersion->raise();
}

void BaseBench::CmdOk_Click() {
    if (VersionChoisie != 0) {
        qint64 apres = 0;
        const QString titre = QStringLiteral("Compacter_BD ") + Chemin;
        bool fini = false;
        {
            ui::Sablier sablier;
            // The compaction blocks the event loop; pending repaints are handled first so that the
            // window is up to date while it runs.
            QApplication::processEvents();
            fini = ModGestionErr::Etapes(titre,
                                         {[&] { apres = BaseBench1::Compacter_BD(Chemin, MotPasseBase); }},
                                         ModGestionErr::DemandeOutil(titre));
        }
        // A failed compaction leaves apres at 0. The new size is added under the existing
        // description, so both sizes can be compared.
        if (fini && apres > 0) {
            Label1->setText(Label1->text() + QStringLiteral("\nTaille Aprés = ") + taille(apres));
            ui::Beep();
        }
    }
    // Reached after success, failure and a choice of 0 alike, so the panel closes and the password
    // is dropped in each case.
    CmdAnn_Click();
}

// The way back to idle for the compaction job, shared by the cancel button, the Escape key and the
// end of CmdOk_Click. Chemin and the description stay on display.
void BaseBench::CmdAnn_Click() {
    Stb1Panel->clear();
    Boutons(true);
    FrameVersion->hide();
    CmdOk->setDefault(false);
    MotPasseBase.clear();
}

void BaseBench::keyPressEvent(QKeyEvent* event) {
    // Escape cancels only while the panel is shown; at other times the key gets Qt's usual
    // handling.
    if (event->key() == Qt::Key_Escape && FrameVersion->isVisible()) {
        CmdAnn_Click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void BaseBench::CmdClear_Click() {
    if (!Ouvre()) return;
    setFixedSize(ui::Pixels(6750), height());
    // The bar was placed for the narrow window and must be laid out again after the resize.
    Stb1->EnBas();
    Boutons(false);
    if (!OuvreBase(Chemin)) {
        CmdFermer_Click(); // back to idle rather than a window where only "Quitter" works
        return;
    }
    // Db stays open from here on, because clicks in the list work on it; CmdFermer_Click or
    // CmdQuitter_Click closes it.
    Frame1->show();
    ChargeTables(false);
}

// The tables with their row counts. After an emptying the counts are read again, in the entries
// already listed (the one clicked among them): the cascading relations empty other tables too.
void BaseBench::ChargeTables(bool comptesSeuls) {
    try {
        // The assignment happens only if the whole reading succeeds. After a failed recount the
        // old rows therefore still match the list, while a failed first load goes on with an empty
        // one.
        tables_ = BaseBench1::ListeTables(Db);
    } catch (...) {
        ui::dialogs().MsgBox(ModGestionErr::TexteErreurOutil(ModGestionErr::ErreurCourante(), false),
                             ui::vbOKOnly, QStringLiteral("Effacer Table"));
        if (comptesSeuls) return;
        tables_.clear();
    }
    const auto texte = [this](std::size_t i) {
        return tables_[i].Nom + QLatin1Char('\t') + QString::number(tables_[i].Lignes);
    };
    if (comptesSeuls) {
        for (int r = 0; r < List1->count(); ++r) {
            const auto i = static_cast<std::size_t>(List1->item(r)->data(Qt::UserRole).toInt());
            // The number of tables may have changed since the list was filled; an entry beyond the
            // end keeps its old text.
            if (i < tables_.size()) List1->item(r)->setText(texte(i));
        }
        return;
    }
    List1->clear();
    for (std::size_t i = 0; i < tables_.size(); ++i) {
        auto* item = new QListWidgetItem(texte(i), List1);
        // The entry carries its index in tables_, which the recount and List1_Click use to find
        // the table without parsing the text shown.
        item->setData(Qt::UserRole, static_cast<int>(i));
    }
}

void BaseBench::List1_Click(QListWidgetItem* item) {
    if (!item || !Db.isOpen()) return;
    // A copy, because ChargeTables replaces tables_ further down and a reference into it would be
    // left dangling.
    const BaseBench1::TableListee t = tables_.at(item->data(Qt::UserRole).toInt());
    // The second button, No, is the default, so pressing Enter by habit does not empty the table.
    if (ui::dialogs().MsgBox(QStringLiteral("Voulez vous effacer la table ") + t.Nom +
                                 QStringLiteral("\n\nCette table contient ") + QString::number(t.Lignes) +
                                 QStringLiteral(" enregistrements"),
                             ui::vbQuestion + ui::vbYesNo + ui::vbDefaultButton2,
                             QStringLiteral("Effacer Table")) != ui::vbYes)
        return;
    // processEvents below can deliver a waiting click, and this button's handler would close Db
    // just before the deletion uses it.
    CmdFermer->setEnabled(false);
    {
        ui::Sablier sablier;
        Stb1Panel->setText(BaseBench1::OrdreEffacement(t.Nom) + QStringLiteral(" en cours"));
        QApplication::processEvents();
        try {
            BaseBench1::EffaceTable(Db, t.Nom);
            Stb1Panel->setText(QStringLiteral("Table Effacée"));
            // Reads all the counts again and does not just set this one to 0, as dependent tables
            // may have lost rows too.
            ChargeTables(true);
        } catch (...) {
            // Takes away the "en cours" text, which would otherwise outlast the failed deletion.
            Stb1Panel->clear();
            ui::dialogs().MsgBox(ModGestionErr::TexteErreurOutil(ModGestionErr::ErreurCourante(), false),
                                 ui::vbOKOnly, QStringLiteral("Effacer Table"));
        }
    }
    // Both outcomes arrive here, since the handler above does not rethrow; without it the list
    // could no longer be closed with this button.
    CmdFermer->setEnabled(true);
}

// Ends the emptying job and also serves when the opening failed after the window was widened, so
// it must work without the list having been shown.
void BaseBench::CmdFermer_Click() {
    Etroit();
    Boutons(true);
    Db.Close();
    Frame1->hide();
    Stb1Panel->clear();
}

void BaseBench::CmdQuitter_Click() {
    // Releases the file before the window goes. Closing this window can then end the program,
    // because of the quit attribute set in the constructor.
    Db.Close();
    close();
}

} // namespace basebench
