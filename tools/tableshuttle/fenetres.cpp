/*
 * Moves buyers and breeders, judges and animals between a show database and an exchange file,
 * through a main window and two dialogs. The main window opens the show database, then creates or
 * opens the exchange file, loads the matching dialog, shows it and closes the exchange file
 * afterwards. The dialogs gather choices and hand them to ModTableShuttle, which does the reading
 * and writing. Open databases, file names and the running number pass between the windows through
 * etat(), so a dialog needs both databases open before its Form_Load. Execute frames the whole run
 * and closes the databases and the log at the end.
 */
#include "tools/tableshuttle/fenetres.h"

#include "core/common/apiini.h"
#include "core/common/avisreglages.h"
#include "core/common/baseregistre.h"
#include "core/common/defregistre.h"
#include "core/common/fonction.h"
#include "core/common/gestionerr.h"
#include "core/common/globals.h"
#include "platform/shell/shell.h"
#include "platform/ui/barreetat.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/forme.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

namespace tableshuttle {

// Built at the first call and returned by reference, so what one window changes is what the next
// one reads.
Etat& etat() {
    static Etat e;
    return e;
}

namespace {

// As a default argument of Boite it is evaluated at each call, so a box carries the application
// name in force at that moment.
const QString Titre() {
    return QCoreApplication::applicationName();
}

int Boite(const QString& texte, int style = ui::vbOKOnly, const QString& titre = Titre()) {
    return ui::dialogs().MsgBox(texte, style, titre);
}

// The returned function keeps the two pointers, so the window must outlive the run. `stb` may be
// null, as it is for the import window, which has no status bar. The percentage is cut to a whole
// number: 42.9 shows as 42.
ModTableShuttle::Progression Progres(QProgressBar* gag, QStatusBar* stb) {
    return [gag, stb](const QString& statut, float pourcent) {
        gag->show();
        gag->setValue(static_cast<int>(pourcent));
        if (stb && stb->currentMessage() != statut) stb->showMessage(statut);
        // Lets the window repaint while the run holds the main thread. It delivers clicks too,
        // which is why the run buttons are disabled beforehand.
        QCoreApplication::processEvents();
    };
}

// One step of a handler under the error box (OK, logged, the extra text below the error):
// false when it failed. Whatever a damaged file raises ends here, never out of the handler.
bool Garde(const QString& titre, const QString& extra, const ModGestionErr::Etape& etape) {
    return ModGestionErr::Etapes(titre, {etape}, [&](const ModGestionErr::InfoErreur& e) {
        return ModGestionErr::GestionErreur(e, titre, extra, false);
    });
}

QPlainTextEdit* BoiteSQL(ui::Forme& f, QAnyStringView nom, int gauche, int haut, int largeur, int hauteur) {
    auto* t = f.Ajoute<QPlainTextEdit>(nom, gauche, haut, largeur, hauteur);
    // The statements are built from the choices; nobody types SQL here.
    t->setReadOnly(true);
    // The export window shows the box when its table is ticked, the import window when erasing is
    // ticked.
    t->hide();
    return t;
}

} // namespace

// --- frmExport ---

frmExport::frmExport(QWidget* parent) : QDialog(parent) {
    ui::Forme f(this);
    f.Fenetre("frmExport", QStringLiteral("Exportation"), 9285, 10665);
    Frame1 = f.Ajoute<QGroupBox>("Frame1", 60, 60, 1935, 10095, QStringLiteral("Tables"));
    ui::Forme f1(Frame1);
    // This order fixes the index shared by ChkTables, Frame and TxtSQL: 0 for buyers and breeders,
    // 1 for judges, 2 for animals. ChkTables_Click relies on it.
    const QString tables[3] = {QStringLiteral("Acheteur/Eleveur"), QStringLiteral("Juge"),
                               QStringLiteral("Animaux")};
    for (int i = 0; i < 3; ++i) {
        ChkTables[i] = f1.Ajoute<QCheckBox>(QStringLiteral("ChkTables_%1").arg(i), 120, 360 + i * 480, 1695,
                                            375, tables[i]);
        // `toggled` also fires when code changes the box, so the unticking at the end of
        // CmdLancer_Click hides the frames and the button again.
        connect(ChkTables[i], &QCheckBox::toggled, this, [this, i] { ChkTables_Click(i); });
    }
    Frame[0] = f.Ajoute<QGroupBox>("Frame_0", 2100, 60, 2535, 4695, QStringLiteral("Acheteurs/Eleveurs"));
    ui::Forme f0(Frame[0]);
    const QString groupes[6] = {"Acheteur", "Eleveur", "Membres", "Participant", "Tag 1", "Tag 2"};
    const char* const noms[6] = {"OptEleAcheteur", "OptEleEleveur", "OptEleMembre",
                                 "OptElePart",     "OptEleTag1",    "OptEleTag2"};
    for (int g = 0; g < 6; ++g) {
        auto* cadre = f0.Ajoute<QGroupBox>(QStringLiteral("Frame_E%1").arg(g), 120, 240 + g * 720, 2295, 675,
                                           groupes[g]);
        ui::Forme fc(cadre);
        const QString options[3] = {QStringLiteral("Non"), QStringLiteral("Oui"), QStringLiteral("Tous")};
        // The position of the option is the value of the filter: 0 for "Non", 1 for "Oui", 2 for
        // "Tous".
        for (int o = 0; o < 3; ++o) {
            OptEle[g][o] = fc.Ajoute<QRadioButton>(QStringLiteral("%1_%2").arg(QLatin1String(noms[g])).arg(o),
                                                   60 + o * 735, 240, 735, 315, options[o]);
            // `clicked` does not fire on setChecked, so the default chosen below does not pass
            // through OptEle_Click and leaves FiltreEleveur untouched.
            connect(OptEle[g][o], &QRadioButton::clicked, this, [this, g, o] { OptEle_Click(g, o); });
        }
        OptEle[g][2]->setChecked(true);
    }
    TxtSQL[0] = BoiteSQL(f, "TxtSQL_0", 4740, 60, 4395, 2295);
    CmdLancer =
        f.Ajoute<QPushButton>("CmdLancer", 4740, 2460, 4395, 855, QStringLiteral("Lancer Exportation"));
    Gag = f.Ajoute<QProgressBar>("Gag", 4740, 3420, 4395, 300);
    Gag->setRange(0, 100);
    Frame[1] = f.Ajoute<QGroupBox>("Frame_1", 2100, 4860, 2535, 855, QStringLiteral("Juges"));
    ChkJuge = ui::Forme(Frame[1]).Ajoute<QCheckBox>("ChkJuge", 120, 360, 2175, 315,
                                                    QStringLiteral("Uniquement Actif"));
    TxtSQL[1] = BoiteSQL(f, "TxtSQL_1", 4740, 4860, 4395, 855);
    Frame[2] = f.Ajoute<QGroupBox>("Frame_2", 2100, 5820, 7035, 3015, QStringLiteral("Animaux"));
    ui::Forme f2(Frame[2]);
    ChkAnimaux = f2.Ajoute<QCheckBox>("ChkAnimaux", 120, 300, 1215, 315, QStringLiteral("Tous"));
    LstVCat = f2.Ajoute<QTreeWidget>("LstVCat", 120, 660, 6795, 2235);
    LstVCat->setColumnCount(2);
    LstVCat->setHeaderLabels({QStringLiteral("Cat"), QStringLiteral("Nom Catégorie")});
    LstVCat->setColumnWidth(0, ui::Pixels(500));
    LstVCat->setColumnWidth(1, ui::Pixels(3000));
    LstVCat->setRootIsDecorated(false);
    TxtSQL[2] = BoiteSQL(f, "TxtSQL_2", 2100, 8940, 7035, 1215);
    Stb1 = f.Ajoute<ui::BarreEtat>("Stb1", 0, 10260, 9195, 300);
    // Hidden until needed: ChkTables_Click brings back the frames, AfficheLancer the button, and
    // the progress function the bar.
    for (QWidget* w :
         {static_cast<QWidget*>(Frame[0]), static_cast<QWidget*>(Frame[1]), static_cast<QWidget*>(Frame[2]),
          static_cast<QWidget*>(CmdLancer), static_cast<QWidget*>(Gag)})
        w->hide();
    connect(ChkJuge, &QCheckBox::clicked, this, &frmExport::ChkJuge_Click);
    connect(ChkAnimaux, &QCheckBox::clicked, this, &frmExport::ChkAnimaux_Click);
    // A tick in the list arrives as a change of its item; the statement is then rebuilt from the
    // whole list, not from the one item.
    connect(LstVCat, &QTreeWidget::itemChanged, this, [this] { ConstruitSQLAnimaux(); });
    connect(CmdLancer, &QPushButton::clicked, this, &frmExport::CmdLancer_Click);
}

// Reads the categories from the show database and may raise, so CmdExport_Click calls it under
// Garde and shows the window only if it succeeds.
void frmExport::Form_Load() {
    LstVCat->clear();
    // Setting a check state emits itemChanged, which would rebuild the animals statement for each
    // category added.
    const QSignalBlocker bloque(LstVCat);
    for (const ModTableShuttle::CategorieExport& c : ModTableShuttle::CategoriesExport(etat().dbVolyra)) {
        auto* item = new QTreeWidgetItem(LstVCat, {c.code, c.nom});
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // The flag alone displays no check box: the item also needs a check state.
        item->setCheckState(0, Qt::Unchecked);
    }
    // The statements of every row, as the choices would build them.
    TxtSQL[0]->setPlainText(ModTableShuttle::SQLEleveur({2, 2, 2, 2, 2, 2}).Texte);
    TxtSQL[1]->setPlainText(ModTableShuttle::SQLJuge(false).Texte);
    TxtSQL[2]->setPlainText(ModTableShuttle::SQLAnimaux(true, {}).Texte);
}

// Changes visibility only. The statements are kept up to date while hidden, so a table ticked
// again shows the one matching the current choices.
void frmExport::ChkTables_Click(int index) {
    Frame[index]->setVisible(ChkTables[index]->isChecked());
    TxtSQL[index]->setVisible(ChkTables[index]->isChecked());
    AfficheLancer();
}

// With no table ticked the button is away, so an empty export cannot be started from the window.
void frmExport::AfficheLancer() {
    CmdLancer->setVisible(ChkTables[0]->isChecked() || ChkTables[1]->isChecked() ||
                          ChkTables[2]->isChecked());
}

void frmExport::OptEle_Click(int groupe, int index) {
    // From all filters at "Tous", choosing "Oui" under "Membres" comes here with groupe 2 and
    // index 1 and gives {2, 2, 1, 2, 2, 2}.
    FiltreEleveur[groupe] = index;
    ConstruitSQLEleveur();
}

void frmExport::ConstruitSQLEleveur() {
    // The text is for display: the run receives the filters themselves through ChoixExport, not
    // this statement.
    TxtSQL[0]->setPlainText(ModTableShuttle::SQLEleveur(FiltreEleveur).Texte);
}

void frmExport::ChkJuge_Click() {
    TxtSQL[1]->setPlainText(ModTableShuttle::SQLJuge(ChkJuge->isChecked()).Texte);
}

void frmExport::ChkAnimaux_Click() {
    // Hiding the list keeps its ticks. They are still passed on along with "Tous", and show again
    // when "Tous" is unticked.
    LstVCat->setVisible(!ChkAnimaux->isChecked());
    ConstruitSQLAnimaux();
}

// Gives the codes from column 0 in the order of the list, and an empty list when nothing is
// ticked.
QStringList frmExport::CategoriesCochees() const {
    QStringList codes;
    for (int i = 0; i < LstVCat->topLevelItemCount(); ++i)
        if (LstVCat->topLevelItem(i)->checkState(0) == Qt::Checked)
            codes << LstVCat->topLevelItem(i)->text(0);
    return codes;
}

void frmExport::ConstruitSQLAnimaux() {
    TxtSQL[2]->setPlainText(ModTableShuttle::SQLAnimaux(ChkAnimaux->isChecked(), CategoriesCochees()).Texte);
}

void frmExport::CmdLancer_Click() {
    // The choices are copied before the run starts: Exporte yields to the window through the
    // progress function, and the boxes can still be clicked meanwhile.
    ModTableShuttle::ChoixExport choix;
    choix.Eleveurs = ChkTables[0]->isChecked();
    choix.Juges = ChkTables[1]->isChecked();
    choix.Animaux = ChkTables[2]->isChecked();
    choix.Filtres = FiltreEleveur;
    choix.JugesActifs = ChkJuge->isChecked();
    choix.TousAnimaux = ChkAnimaux->isChecked();
    choix.Categories = CategoriesCochees();
    QStringList messages;
    CmdLancer->setEnabled(false); // no second run while this one yields to the window
    const QString titre = QStringLiteral("frmExport.CmdLancer_Click");
    const bool fait = ModGestionErr::Etapes(
        titre, {[&] {
            messages = ModTableShuttle::Exporte(etat().dbVolyra, etat().dbEchange, choix, Progres(Gag, Stb1));
        }},
        ModGestionErr::DemandeGestionErreur(titre));
    CmdLancer->setEnabled(true);
    // After a failure the window stays open with its choices, so the user can change them or start
    // again.
    if (!fait) return;
    for (const QString& m : messages) Boite(m);
    for (QCheckBox* c : ChkTables) c->setChecked(false);
    Boite(QStringLiteral("Tables exportées \r\n") + etat().NomFichierEchange);
    // Ends the modal display; CmdExport_Click then closes the exchange file.
    accept();
}

// --- frmImport ---

frmImport::frmImport(QWidget* parent) : QDialog(parent) {
    ui::Forme f(this);
    f.Fenetre("frmImport", QStringLiteral("Importation"), 6690, 7380);
    Frame1 = f.Ajoute<QGroupBox>("Frame1", 60, 60, 2295, 6195, QStringLiteral("Tables"));
    ui::Forme f1(Frame1);
    const QString captions[3] = {QStringLiteral("Acheteur/Eleveur"), QStringLiteral("Juges"),
                                 QStringLiteral("Animaux")};
    // Index i ties together the box, the frame and the erasing choice of one table. The frames
    // stand 2070 apart, at 60, 2130 and 4200.
    for (int i = 0; i < 3; ++i) {
        ChkTables[i] = f1.Ajoute<QCheckBox>(QStringLiteral("ChkTables_%1").arg(i), 120, 600 + i * 2040, 2055,
                                            375, captions[i]);
        // Stays hidden until Form_Load knows which tables the exchange file offers.
        ChkTables[i]->hide();
        connect(ChkTables[i], &QCheckBox::toggled, this, [this, i] { ChkTables_Click(i); });
        Frame2[i] = f.Ajoute<QGroupBox>(QStringLiteral("Frame2_%1").arg(i), 2460, 60 + i * 2070, 4095, 1995,
                                        captions[i]);
        ui::Forme f2(Frame2[i]);
        ChkRAZ[i] = f2.Ajoute<QCheckBox>(QStringLiteral("ChkRAZ_%1").arg(i), 120, 300, 3735, 315,
                                         QStringLiteral("Effacer avant importation"));
        // `clicked` rather than `toggled`: ChkRAZ_Click may untick the box itself, and `toggled`
        // would then call it again from within.
        connect(ChkRAZ[i], &QCheckBox::clicked, this, [this, i] { ChkRAZ_Click(i); });
        // Placed inside the frame, so it disappears with it whatever its own visibility.
        TxtSQL[i] = BoiteSQL(f2, QStringLiteral("TxtSQL_%1").arg(i), 120, 720, 3855, 1155);
        Frame2[i]->hide();
    }
    CmdOK = f.Ajoute<QPushButton>("CmdOK", 60, 6360, 6495, 375, QStringLiteral("Lancer Importation"));
    Gag = f.Ajoute<QProgressBar>("Gag", 60, 6780, 6495, 255);
    Gag->setRange(0, 100);
    Gag->hide();
    connect(CmdOK, &QPushButton::clicked, this, &frmImport::CmdOK_Click);
}

void frmImport::Form_Load() {
    const std::array<bool, 3> offertes = ModTableShuttle::TablesOffertes(etat().dbEchange);
    for (int i = 0; i < 3; ++i) {
        ChkTables[i]->setVisible(offertes[i]);
        ChkTables[i]->setChecked(offertes[i]);
        // Called directly because `toggled` stays silent when the state does not change. A table
        // not offered is already unticked, and if none is offered this call is what hides CmdOK.
        ChkTables_Click(i);
    }
    // Read once per opening of the window; ChkRAZ_Click decides on this value without asking the
    // database again.
    ExisteInscription = ModTableShuttle::ExisteInscription(etat().dbVolyra);
}

void frmImport::ChkTables_Click(int index) {
    Frame2[index]->setVisible(ChkTables[index]->isChecked());
    // Fills in the erasing statement even while its box is hidden; ChkRAZ_Click decides whether it
    // shows.
    TxtSQL[index]->setPlainText(ModTableShuttle::TexteEffacement(index));
    CmdOK->setVisible(ChkTables[0]->isChecked() || ChkTables[1]->isChecked() || ChkTables[2]->isChecked());
}

void frmImport::ChkRAZ_Click(int index) {
    // Existing entries bar the erasing of all three tables alike, whichever box was ticked.
    if (ChkRAZ[index]->isChecked() && ExisteInscription) {
        Boite(QStringLiteral(
            "ATTENTION il existe des inscriptions dans cette base de donnée\nImpossible d'effacer "
            "les tables eleveurs, juges ou animaux"));
        ChkRAZ[index]->setChecked(false);
        Boite(QStringLiteral("Case décochée par le programme"));
    }
    // The box is read again here, after the refusal may have unticked it, so a refused erasure
    // leaves its statement hidden.
    TxtSQL[index]->setVisible(ChkRAZ[index]->isChecked());
}

void frmImport::CmdOK_Click() {
    ModTableShuttle::ChoixImport choix;
    for (int i = 0; i < 3; ++i) {
        choix.Tables[i] = ChkTables[i]->isChecked();
        // Unticking a table hides its frame but leaves ChkRAZ as it was. Without the first
        // condition, a table could be marked for erasing though it is not imported.
        choix.Effacer[i] = choix.Tables[i] && ChkRAZ[i]->isChecked();
    }
    QStringList messages;
    const QString titre = QStringLiteral("frmImport.CmdOK_Click");
    ui::Sablier sablier;
    Gag->setValue(0);
    Gag->show();
    // The progress function lets clicks through during the run, and a second import must not start
    // inside the first.
    CmdOK->setEnabled(false);
    const int debut = etat().Numero;
    const bool fait = ModGestionErr::Etapes(titre, {[&] {
                                                // Reset inside the step, so that if Etapes runs it
                                                // again the new attempt numbers from the same start:
                                                // from 100, a try that stopped at 130 begins again
                                                // at 100.
                                                etat().Numero = debut;
                                                messages = ModTableShuttle::Importe(
                                                    etat().dbVolyra, etat().dbEchange, choix, etat().Numero,
                                                    Progres(Gag, nullptr));
                                            }},
                                            ModGestionErr::DemandeGestionErreur(titre));
    CmdOK->setEnabled(true);
    if (!fait) {
        etat().Numero = debut; // nothing was kept
        return;
    }
    // `sablier` lives until the method returns, so the pointer is put back before the user has
    // boxes to answer.
    ui::PointeurNormal();
    for (const QString& m : messages) Boite(m);
    accept();
}

// --- frmTableShuttle ---

frmTableShuttle::frmTableShuttle() {
    ui::Forme f(this);
    f.Fenetre("frmTableShuttle", QStringLiteral("Import/Export tables Volyra"), 3795, 2040);
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
    Label1 = f.Ajoute<ui::LabelCliquable>("Label1", 0, 0, 3735, 735);
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignCenter);
    CmdImport = f.Ajoute<QPushButton>("CmdImport", 780, 840, 2175, 375, QStringLiteral("Importation"));
    CmdExport = f.Ajoute<QPushButton>("CmdExport", 780, 1260, 2175, 375, QStringLiteral("Exportation"));
    // Both commands work on the show database, so they wait until OuvreBase has opened one and its
    // version is accepted.
    CmdImport->setEnabled(false);
    CmdExport->setEnabled(false);
    // A replacement must also return only once the window is done with: the callers close the
    // exchange file right after it.
    Montre = [](QDialog& d) { d.exec(); };
    connect(Label1, &ui::LabelCliquable::clicked, this, &frmTableShuttle::Label1_Click);
    connect(CmdImport, &QPushButton::clicked, this, &frmTableShuttle::CmdImport_Click);
    connect(CmdExport, &QPushButton::clicked, this, &frmTableShuttle::CmdExport_Click);
}

// Turns the message of the version test into a box and a yes or no; an empty message means the
// version is accepted. It serves the show database and the exchange file alike.
bool frmTableShuttle::TestVersionFichier(dao::Database& db, const QString& chemin) {
    const QString message = ModTableShuttle::TestVersionFichier(db, chemin);
    if (message.isEmpty()) return true;
    Boite(message);
    return false;
}

void frmTableShuttle::OuvreBase(const QString& chemin) {
    Etat& e = etat();
    // Stays false when a step raises, so a failed opening disables both commands just as a refused
    // version does.
    bool ok = false;
    Garde(QStringLiteral("frmTableShuttle.OuvreBase"), chemin, [&] {
        // The former database is closed first; if the new one does not open, none is left open
        // behind the disabled buttons.
        e.dbVolyra.Close();
        e.dbVolyra = dao::DBEngine::OpenDatabase(chemin);
        e.BaseOuverte = true;
        ok = TestVersionFichier(e.dbVolyra, chemin);
    });
    CmdExport->setEnabled(ok);
    CmdImport->setEnabled(ok);
}

void frmTableShuttle::Form_Load() {
    Etat& e = etat();
    const shell::Version v = shell::ProgramVersion();
    DossierPgm = ModFonction::AjouteBackslash(shell::ProgramFolder());
    ModDefRegistre::DefRegistre(false);
    ModDefRegistre::LitDossierJob(QStringLiteral("AUCUN"));
    // "AUCUN" is the default asked for above and stands for a job folder that is not set.
    if (MonDossierJob == QLatin1String("AUCUN")) MonDossierJob = DossierPgm;
    MonDossierVoly = BaseDeRegistre::LitRegistre(HKEY_CURRENT_USER, CleRegistre,
                                                 QStringLiteral("DossierDocuments"), QStringLiteral("AUCUN"));
    // File and section are set before GetINIString, which is given only a key and a default.
    FichierIni = ModFonction::AjouteBackslash(MonDossierJob) + QStringLiteral("Volyra.INI");
    SectionIni = QStringLiteral("VOLYRA");
    e.NomBase = APIINI::GetINIString(QStringLiteral("Fichier"), QStringLiteral("AUCUN"));
    // Settings that cannot be read were told as such, not as a file without a show.
    const bool illisibles = e.NomBase == QLatin1String("AUCUN") && ModAvisReglages::NonLus();
    if (e.NomBase == QLatin1String("AUCUN")) {
        if (!illisibles) Boite(QStringLiteral("Aucune base de donnée trouvée\r\n") + FichierIni);
        // This invitation is shown in the label but also takes the place of the path. It names no
        // file, so the existence test below fails and nothing is opened.
        e.NomBase = QStringLiteral("Cliquez ici pour choisir votre base de donnée");
    }
    e.MotPasse = ModTableShuttle::MotPasseEchange();
    // The path comes before OuvreLog, which is given none.
    NomFichierLog = ModTableShuttle::CheminLog();
    ModGestionErr::OuvreLog(false);
    ModGestionErr::EcritLog(
        QStringLiteral("Ouverture TableShuttle V%1.%2.%3").arg(v.Major).arg(v.Minor).arg(v.Revision));
    Label1->setText(e.NomBase);
    if (ModFonction::FichierExiste(e.NomBase)) {
        ModGestionErr::EcritLog(QStringLiteral("Ouvre base ") + e.NomBase);
        OuvreBase(e.NomBase);
    } else if (!illisibles) {
        Boite(QStringLiteral("Fichier n'existe pas"));
    }
}

void frmTableShuttle::Label1_Click() {
    Etat& e = etat();
    ui::FileRequest demande;
    demande.title = QStringLiteral("Choix fichier Volyra");
    demande.filter = QStringLiteral("Fichier Volyra (*.MDB)|*.MDB|Tous les fichiers (*.*)|*.*");
    demande.initDir = ModFonction::ExtraireChemin(e.NomBase);
    QString choisi;
    // A cancelled or blank choice leaves the current database and its label as they are.
    if (!ui::dialogs().OpenFile(demande, choisi) || choisi.trimmed().isEmpty()) return;
    if (!ModFonction::FichierExiste(choisi)) {
        Boite(QStringLiteral("Fichier n'existe pas"));
        return;
    }
    // Taken over before the opening is tried: a file that fails to open keeps its name in the
    // label, with both commands disabled.
    e.NomBase = choisi;
    Label1->setText(choisi);
    OuvreBase(choisi);
}

void frmTableShuttle::CmdExport_Click() {
    Etat& e = etat();
    // An empty name means "not chosen yet" further down. Without this, the path of the previous
    // export would skip the choice of a folder.
    e.NomFichierEchange.clear();
    // The race file offered to the main program: only where its folder is set and exists.
    const QString dossierAnimaux = APIINI::GetINIString(QStringLiteral("DossierImportAnimaux"), QString());
    if (!dossierAnimaux.isEmpty() && ModFonction::DossierExiste(dossierAnimaux)) {
        const QString fichier =
            ModFonction::AjouteBackslash(dossierAnimaux) + QStringLiteral("ImportAnimaux.EXP");
        if (Boite(QStringLiteral("Exporter le fichier des races ") + fichier +
                      QStringLiteral(" que le programme principal propose d'importer ?"),
                  ui::vbYesNo + ui::vbQuestion) == ui::vbYes) {
            e.NomFichierEchange = fichier;
            Boite(QStringLiteral("Export vers ") + fichier);
        }
    }
    // Reached when the race folder is unset or absent, or when the user declined it. Cancelling
    // the choice of folder ends the export before a file is touched.
    if (e.NomFichierEchange.isEmpty()) {
        QString dossier;
        if (!ui::dialogs().ChooseFolder(MonDossierVoly,
                                        QStringLiteral("Choix dossier Exportation tables Volyra"), dossier) ||
            dossier.isEmpty())
            return;
        e.NomFichierEchange = ModFonction::AjouteBackslash(dossier) + QStringLiteral("Export.EXP");
    }
    const QString titre = QStringLiteral("frmTableShuttle.CmdExport_Click");
    // Turns false when the user refuses the replacement. The step then ends without an error, so
    // `pret` alone would let the export go on.
    bool garde = true;
    const bool pret = Garde(titre, e.NomFichierEchange, [&] {
        if (QFile::exists(e.NomFichierEchange)) {
            if (Boite(QStringLiteral("Fichier existe déja voulez vous le remplacer"),
                      ui::vbYesNo + ui::vbQuestion) == ui::vbNo) {
                garde = false;
                return;
            }
            // `seul` lives to the end of this block, so the exclusive hold still stands while the
            // file is removed.
            dao::ExclusiveUse seul(e.NomFichierEchange); // 3356 while another program reads it
            ModGestionErr::EcritLog(QStringLiteral("Suppression fichier existant ") + e.NomFichierEchange);
            // QFile::remove reports failure only by its result; raising an error makes the step
            // fail before the copy is tried.
            if (!QFile::remove(e.NomFichierEchange)) dao::Raise(3045, {e.NomFichierEchange});
        }
        {
            ui::Sablier sablier;
            // The file is made with the same password that opens it just below.
            ModTableShuttle::CopieBase(e.NomBase, e.NomFichierEchange, e.MotPasse);
        }
        e.dbEchange = dao::DBEngine::OpenDatabase(e.NomFichierEchange, false, false,
                                                  ModTableShuttle::Connexion(e.MotPasse));
    });
    if (!pret || !garde) return;
    frmExport fenetre(this);
    // The window is shown only when its load succeeded; the exchange file is closed either way.
    if (Garde(titre, e.NomFichierEchange, [&] { fenetre.Form_Load(); })) Montre(fenetre);
    e.dbEchange.Close();
}

void frmTableShuttle::CmdImport_Click() {
    Etat& e = etat();
    ui::FileRequest demande;
    demande.title = QStringLiteral("Choix fichier Importation tables Volyra");
    demande.filter = QStringLiteral("Fichier Importation Volyra (*.EXP)|*.EXP|Tous les fichiers (*.*)|*.*");
    demande.initDir = MonDossierVoly;
    QString choisi;
    if (!ui::dialogs().OpenFile(demande, choisi) || choisi.trimmed().isEmpty()) return;
    e.NomFichierEchange = choisi;
    if (!ModFonction::FichierExiste(choisi)) {
        Boite(QStringLiteral("Fichier n'existe pas"));
        return;
    }
    const QString titre = QStringLiteral("frmTableShuttle.CmdImport_Click");
    bool autreMotPasse = false;
    const bool ouvert = Garde(titre, choisi, [&] {
        try {
            e.dbEchange =
                dao::DBEngine::OpenDatabase(choisi, false, false, ModTableShuttle::Connexion(e.MotPasse));
        } catch (const dao::Error& err) {
            // 3031 is the error of a wrong password. It is kept from Garde, since a box of its own
            // below names the key to look at; other errors go on to Garde.
            if (err.Number() != 3031) throw;
            autreMotPasse = true;
        }
    });
    if (autreMotPasse)
        Boite(QStringLiteral("Ce fichier ne s'ouvre pas avec le mot de passe d'échange (clé ") +
              ModTableShuttle::CleMotPasse + QStringLiteral(" du fichier ") + FichierIni +
              QStringLiteral(")\r\n") + choisi);
    // With a wrong password the step ended normally and `ouvert` is true, so both flags have to be
    // tested.
    if (!ouvert || autreMotPasse) return;
    // A damaged file may fail at any read: the version test and the window's load are guarded
    // like the run itself.
    frmImport fenetre(this);
    // Tells a refused version, already shown to the user by TestVersionFichier, from a step that
    // failed; in neither case is the window shown.
    bool bonneVersion = false;
    if (Garde(titre, choisi,
              [&] {
                  bonneVersion = TestVersionFichier(e.dbEchange, choisi);
                  // The tables are looked up only once the version is accepted.
                  if (bonneVersion) fenetre.Form_Load();
              }) &&
        bonneVersion)
        Montre(fenetre);
    e.dbEchange.Close();
}

int Execute(frmTableShuttle& w) {
    // Remains 1 unless the event loop has run and given its own code, so an error that ends the
    // program yields a failure code.
    int code = 1;
    try {
        w.Form_Load();
        w.show();
        code = QApplication::exec();
    } catch (...) {
        // The last net: what escaped a handler is told, then the program ends.
        ModGestionErr::GestionErreur(QStringLiteral("TableShuttle"), QString(), false);
    }
    // Reached after a normal end and after a caught error alike. The log is closed last, after
    // both databases.
    etat().dbEchange.Close();
    etat().dbVolyra.Close();
    ModGestionErr::FermeLog();
    return code;
}

} // namespace tableshuttle
