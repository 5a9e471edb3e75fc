/*
 * Fills and saves the sender, receipt, subject and text settings of a PDF mailing, queues the
 * files found by repeated scans, and hands the queue to the mail program. The constructor loads
 * the settings and first settles what earlier orders left; OK then freezes the texts and starts
 * the scan cycle, and the send button ends in `reject()`, so closing goes through `done()`. Scans,
 * send and reconciliation share the queue in `ModVOLYRA::DbTravail` and the folder `DossierPdf`,
 * which must both be ready before the first of them runs. `TexteModifie` decides whether texts are
 * saved, and `enScan_` keeps a scan from being re-entered or closed over.
 */
#include "app/letters/frmsenddoc.h"

#include "app/letters/envoi.h"
#include "app/letters/voly_let.h"
#include "core/app/documents.h"
#include "core/app/ecarts.h"
#include "core/app/etat.h"
#include "core/app/fenetre.h"
#include "core/app/geometrie.h"
#include "core/app/liens.h"
#include "core/app/pdf.h"
#include "core/app/progression.h"
#include "core/app/tables.h"
#include "core/app/travail.h"
#include "core/common/postrunner.h"
#include "core/common/shelldoc.h"
#include "platform/ui/controles.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/forme.h"
#include "platform/ui/labelcliquable.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>

using namespace VolyraLetters;

// Shared by every instance and not reset on opening, so the status line can show more files than
// the present window has queued.
int frmSendDoc::NbrTraite = 0;

namespace {

const QString Pm = QStringLiteral("PM");
const QString LegendeAR = QStringLiteral("Avec accusé de reception");

// Key of the settings row holding a kind's subject: 0 gives MAIL_OBJET, while 1 and 2 replace the
// final T, giving MAIL_OBJE1 and MAIL_OBJE2. The stored subjects are found by these exact keys, so
// changing the pattern would lose them.
QString ligneObjet(int type) {
    return type == 0 ? QStringLiteral("MAIL_OBJET") : QStringLiteral("MAIL_OBJE") + QString::number(type);
}
// Same pattern for the text: 0 gives MAIL_TEXTE, 2 gives MAIL_TEXT2.
QString ligneTexte(int type) {
    return type == 0 ? QStringLiteral("MAIL_TEXTE") : QStringLiteral("MAIL_TEXT") + QString::number(type);
}

} // namespace

// Builds the controls, connects them, then loads the settings in one guarded step and settles the
// old queue in a second. The second step relies on the first, which opens the working database and
// sets `DossierPdf`.
frmSendDoc::frmSendDoc(const QString& document, QWidget* parent) : QDialog(parent), NomDocument(document) {
    ui::Forme f(this);
    f.Fenetre("frmSendDoc", QStringLiteral("Envoi Document par Mail"), 9600, 9400);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    ui::Etiquette(this, QStringLiteral("Votre adresse mail :"), 120, 120, 1800, 285, "Label1");
    TxtExpediteur = ui::Zone(this, "Txt0", 2000, 100, 4400, 285);
    ui::Etiquette(this, QStringLiteral("Objet du mail :"), 120, 520, 1800, 285, "Label2");
    TxtObjet = ui::Zone(this, "Txt1", 2000, 500, 4400, 285);
    ui::Etiquette(this, QStringLiteral("Texte du mail :"), 120, 920, 1800, 285, "Label3");
    TxtTexte = f.Ajoute<QPlainTextEdit>("Txt2", 120, 1220, 6280, 2200);
    TxtTexte->setLineWrapMode(QPlainTextEdit::NoWrap);
    ChkAR = ui::Case(this, "ChkAR", LegendeAR, 120, 3520, 3600, 285);
    FrameType = ui::Cadre(this, "FrameType", QStringLiteral("Type Document"), 6600, 100, 2800, 1500);
    // The index i is the kind's number throughout: it selects the entry of `Types`, the button,
    // and the settings rows through `ligneObjet` and `ligneTexte`. Reordering `Types` would attach
    // the stored texts to other kinds.
    for (int i = 0; i < 3; ++i) {
        OptType[i] = ui::Option(FrameType, "OptType" + QString::number(i), QString::fromUtf8(Types[i].first),
                                120, 300 + 380 * i, 2500);
        connect(OptType[i], &QRadioButton::clicked, this, [this, i] { OptType_Click(i); });
    }
    OKButton = ui::Bouton(this, "OKButton", QStringLiteral("OK"), 6600, 1800, 2800, 450);
    CmdEnvoi = ui::Bouton(this, "CmdEnvoi", QStringLiteral("Envoi Mail"), 6600, 2400, 2800, 450);
    CancelButton = ui::Bouton(this, "CancelButton", QStringLiteral("Fermer"), 6600, 3000, 2800, 450);
    CmdEnvoi->setEnabled(false);
    ChkTempo = ui::Case(this, "ChkTempo", QStringLiteral("Temporisation envoi"), 120, 3900, 3600, 285);
    HsTempo = f.Ajoute<QScrollBar>("HsTempo", 3800, 3900, 3600, 255);
    HsTempo->setOrientation(Qt::Horizontal);
    HsTempo->setRange(0, 360);
    HsTempo->setSingleStep(30);
    HsTempo->setPageStep(60);
    HsTempo->setValue(30);
    auto* chemin = new ui::LabelCliquable(this);
    f.Place(chemin, "LblChemin", 120, 4300, 9300, 285);
    chemin->setToolTip(QStringLiteral("Cliquez ici pour ouvrir ce dossier"));
    LblChemin = chemin;
    List1 = f.Ajoute<QListWidget>("List1", 120, 4700, 9300, 1200);
    Label4 = ui::Etiquette(this, QStringLiteral("Liste des mails à envoyés"), 120, 6000, 4000, 285, "Label4");
    List2 = f.Ajoute<QListWidget>("List2", 120, 6300, 9300, 2300);
    Stb = f.Ajoute<ui::BarreEtat>("Stb", 0, 8700, 9600, 330);
    Stb->AjoutePanneau("Panel1");
    // The folder and the file list appear with OK; the delay box and the mail list wait for
    // `montreListe`, that is, for a queued mail to show.
    for (QWidget* w : std::initializer_list<QWidget*>{ChkTempo, HsTempo, LblChemin, List1, Label4, List2})
        w->hide();
    Timer1 = new QTimer(this);
    Timer1->setInterval(5000);
    Timer1->setSingleShot(false);

    connect(OKButton, &QPushButton::clicked, this, [this] { OKButton_Click(); });
    connect(CmdEnvoi, &QPushButton::clicked, this, [this] { CmdEnvoi_Click(); });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });
    // `textChanged` also fires when the code fills the boxes, so whoever loads them must put
    // `TexteModifie` back to false afterwards. The receipt box uses `clicked`, which `setChecked`
    // does not emit.
    for (QLineEdit* z : {TxtExpediteur, TxtObjet})
        connect(z, &QLineEdit::textChanged, this, [this] { TexteModifie = true; });
    connect(TxtTexte, &QPlainTextEdit::textChanged, this, [this] { TexteModifie = true; });
    connect(ChkAR, &QCheckBox::clicked, this, [this] { TexteModifie = true; });
    // The slider is there exactly when the delay box is ticked; unticked, the delay is 0.
    connect(ChkTempo, &QCheckBox::toggled, this, [this](bool coche) {
        HsTempo->setVisible(coche);
        // The former value is not remembered: ticking the box again starts from 0.
        if (!coche) HsTempo->setValue(0);
    });
    connect(HsTempo, &QScrollBar::valueChanged, this, [this](int v) {
        ChkTempo->setText(QStringLiteral("Temporisation envoi ") + QString::number(v) + QStringLiteral("s"));
    });
    connect(chemin, &ui::LabelCliquable::clicked, this,
            [this] { ModShellDoc::OuvreDocument(LblChemin->text(), QStringLiteral("open")); });

    ModVOLYRA::Garde(QStringLiteral("frmSendDoc.Form_Load"), [this] {
        // Remembers that this window opened the working database, so that `done()` closes it only
        // then and leaves alone one that was already open.
        if (!ModVOLYRA::TravailOuvert && ModVOLYRA::OuvreFichierTravail()) travailOuvertIci_ = true;
        ModSizeFrm::RestaureTaille(this, true);
        montreCommuns();
        const QVariant delai = ModVOLYRA::LitTables(Pm, QStringLiteral("MAIL_TEMPO"), 1, 30);
        const bool coche = ModVOLYRA::LitTables(Pm, QStringLiteral("MAIL_TEMPO"), 2, false).toBool();
        if (coche) {
            ChkTempo->setChecked(true);
            // The slider holds its value within 0 to 360, so a stored 400 would show, and be taken
            // as loaded, as 360.
            HsTempo->setValue(delai.toInt());
        }
        // Unticked, the slider holds its default in place of the stored delay: the stored delay is
        // what the closing compares with, so a delay the user ticks is his even when it is the
        // default, and what it writes while the box stays unticked.
        delaiNonCoche_ = coche ? 0 : delai.toDouble();
        // Must come after the sender, the box, the slider and `delaiNonCoche_` are set, since
        // `tempo()` reads all four; taken earlier, the reference would differ from the loaded
        // state and the closing would see a change nobody made.
        tempo_.Retient({tempo()});
        DossierPdf = ModPdfCreator::DossierPdfMail();
        LblChemin->setText(QDir::toNativeSeparators(DossierPdf));
        // Filling the sender box has just raised the flag. Left up, `OptType_Click` would save at
        // once, before any subject or text has been loaded.
        TexteModifie = false;
        // A kind other than the first two falls to 2, and `OptType_Click` then sets `NomDocument`
        // from `Types`, so an unknown name ends as "LDSV".
        const int type = NomDocument == QStringLiteral("Confirmation")   ? 0
                         : NomDocument == QStringLiteral("LettreRetour") ? 1
                                                                         : 2;
        // `setChecked` does not emit `clicked`, hence the direct call that loads the kind's texts.
        OptType[type]->setChecked(true);
        OptType_Click(type);
        ModPdfCreator::CreeDossier(DossierPdf);
        for (const char* sous : ModPdfCreator::SousDossiers)
            ModPdfCreator::CreeDossier(QDir(DossierPdf).filePath(QString::fromLatin1(sous)));
    });
    // Mails left from an earlier opening: what the mail program could not send is told and waits
    // again; the waiting mails are listed, and the user told.
    ModVOLYRA::Garde(QStringLiteral("frmSendDoc.Form_Load"), [this] {
        // Comes before the count: rows that were sent are gone by then, and those that failed are
        // waiting again, so both the count and the list reflect the outcome of earlier orders.
        rapproche();
        if (NombreAttente(ModVOLYRA::DbTravail) == 0) return;
        CmdEnvoi->setEnabled(true);
        for (const EnAttente& a : LitAttente(ModVOLYRA::DbTravail, DossierPdf))
            List2->addItem(a.adresse + QLatin1Char(' ') + a.fichier);
        montreListe();
        ModVOLYRA::Message(QStringLiteral("Il reste des mails en attente de départ"), ui::vbOKOnly);
    });
}

// Reads the outcome of earlier orders and tells it in up to two messages, failures first; an empty
// list shows nothing. It changes the queue, so callers count the waiting mails after it, not
// before.
void frmSendDoc::rapproche() {
    QStringList enCours;
    const QStringList nonEnvoyes = RapprocheEnvois(ModVOLYRA::DbTravail, DossierPdf, &enCours);
    const auto dit = [](const QString& titre, const QStringList& lignes, int style) {
        if (!lignes.isEmpty())
            ModVOLYRA::Message(titre + QStringLiteral("\r\n") + lignes.join(QStringLiteral("\r\n")),
                               ui::vbOKOnly + style);
    };
    dit(QStringLiteral("Des mails n'ont pas été envoyés par PostRunner3 ; leurs documents sont de nouveau en "
                       "attente :"),
        nonEnvoyes, ui::vbExclamation);
    // Handed over to a run that has not ended yet (or was stopped a moment ago): never left unsaid.
    dit(QStringLiteral(
            "Des mails sont encore confiés à PostRunner3, dont l'envoi n'est pas terminé ; ce qu'il "
            "en advient sera dit à la prochaine ouverture :"),
        enCours, ui::vbInformation);
}

// The caller owns the window when no parent is given, and must accept a null result.
frmSendDoc* frmSendDoc::Cree(const QString& document, QWidget* parent) {
    if (!ModPostRunner2::InitPgmMail(false)) return nullptr;
    return new frmSendDoc(document, parent);
}

void frmSendDoc::Ouvre(QWidget* parent, const QString& document) {
    // The window is destroyed on return even when it has a parent; Qt then takes it off the
    // parent's children, so it is not deleted twice.
    std::unique_ptr<frmSendDoc> f(Cree(document, parent));
    if (f) f->exec();
}

// Reveals the mail list and the delay controls, at opening when mails are waiting or at the first
// file queued by a scan. The slider follows its box instead of being shown outright.
void frmSendDoc::montreListe() {
    List2->show();
    ChkTempo->show();
    HsTempo->setVisible(ChkTempo->isChecked());
    if (!ChkTempo->isChecked()) HsTempo->setValue(0);
    Label4->show();
}

int frmSendDoc::delai() const {
    return ChkTempo->isChecked() ? HsTempo->value() : 0;
}

// With a stored delay of 45 and the box unticked at load, this gives 45 and false as long as the
// box stays so. Loaded ticked at 60 and then unticked, it gives 0 and false, because
// `delaiNonCoche_` was set to 0 at load.
ModVOLYRA::ReglageTables frmSendDoc::tempo() const {
    // Unticked here, the delay is 0 (what the other windows read of it); unticked as loaded, it is
    // the delay stored then, untouched. Neither is a value of the user's: a delay another station
    // stored meanwhile stands, and nobody is told of a 0 he never set.
    return {Pm,
            QStringLiteral("MAIL_TEMPO"),
            TxtExpediteur->text(),
            ChkTempo->isChecked() ? static_cast<double>(HsTempo->value()) : delaiNonCoche_,
            ChkTempo->isChecked(),
            QStringLiteral("Temporisation envoi"),
            QStringLiteral("Expéditeur"),
            QString(),
            ChkTempo->isChecked()};
}

// Loads what the three kinds share, keeping beside the boxes the stored rows that `sauveTextes`
// compares with. It can raise `TexteModifie`; both callers clear the flag before they end.
void frmSendDoc::montreCommuns() {
    TxtExpediteur->setText(ModVOLYRA::MailExpediteur(QStringLiteral("adresse@mail.fr")));
    expediteur_ = {ModVOLYRA::LitValeursTables(Pm, QStringLiteral("MAIL_DESTI")), TxtExpediteur->text()};
    accuse_ = ModVOLYRA::LitValeursTables(Pm, QStringLiteral("MAIL_ACRE"));
    ChkAR->setChecked(ModVOLYRA::LitTables(Pm, QStringLiteral("MAIL_ACRE"), 2, false).toBool());
    accuseMontre_ = ChkAR->isChecked();
}

void frmSendDoc::montreType(int index) {
    TxtObjet->setText(ModVOLYRA::LitTables(Pm, ligneObjet(index), 0, ObjetDefaut).toString());
    objet_ = {ModVOLYRA::LitValeursTables(Pm, ligneObjet(index)), TxtObjet->text()};
    QString texte = ModVOLYRA::LitTables(Pm, ligneTexte(index), 0, QStringLiteral("AUCUN")).toString();
    // "AUCUN" stands both for a missing row, as the default of the reading, and for a row that
    // holds that very word.
    if (texte == QStringLiteral("AUCUN")) texte = TexteDefaut();
    TxtTexte->setPlainText(texte);
    // The reference text is read back from the box, not taken from the stored string: the editor
    // turns "\r\n" into "\n", and comparing with the stored form would make an untouched text look
    // edited.
    texte_ = {ModVOLYRA::LitValeursTables(Pm, ligneTexte(index)), TxtTexte->toPlainText()};
}

// Writes under `TypeEnCours`, the kind whose texts are on screen, so it must run before that index
// moves. Only OK and a change of kind call it: a subject or text typed before closing without
// either is not stored.
void frmSendDoc::sauveTextes() {
    // Only what was typed since the load, over the rows as loaded: another station's sender,
    // receipt, subject or text is kept, and told when it was typed here too.
    const QString ou = QStringLiteral("Envoi Document par Mail");
    const ModVOLYRA::ValeursTables montre{LegendeAR, 0, accuseMontre_};
    QStringList ecarts =
        ModVOLYRA::LignesEcarts(ou,
                                ModVOLYRA::EcritTablesDepuis(accuse_, Pm, QStringLiteral("MAIL_ACRE"),
                                                             LegendeAR, 0, ChkAR->isChecked(), &montre),
                                {{QStringLiteral("ON"), LegendeAR}});
    ecarts << ModVOLYRA::EcritTextesDepuis(
        ou, {{expediteur_, Pm, QStringLiteral("MAIL_DESTI"), QStringLiteral("Expéditeur"),
              TxtExpediteur->text(), true},
             {objet_, Pm, ligneObjet(TypeEnCours), QStringLiteral("Objet"), TxtObjet->text(), true},
             {texte_, Pm, ligneTexte(TypeEnCours), QStringLiteral("Texte"), TxtTexte->toPlainText(), true}});
    if (!ecarts.isEmpty()) ModVOLYRA::Message(ModVOLYRA::AvisEcarts(ecarts));
}

// The order matters: edits are saved under the old kind, then the index moves, then the new texts
// load. Going from 0 to 1 with an edited subject writes MAIL_OBJET and then reads MAIL_OBJE1;
// moving the index first would write the old subject into the new kind's row.
void frmSendDoc::OptType_Click(int index) {
    NomDocument = QString::fromLatin1(Types[index].second);
    if (TexteModifie) {
        sauveTextes();
        // The next save is compared with what is stored now.
        montreCommuns();
    }
    TypeEnCours = index;
    montreType(index);
    TexteModifie = false;
}

// Locks the fields so that successive scans queue files with the same subject and text. The
// disabled OK button also serves as the watching mark that `Timer1_Timer` tests to re-arm itself,
// so it must be disabled before the first scan, which runs at once rather than after 5 seconds.
void frmSendDoc::OKButton_Click() {
    for (QWidget* w :
         std::initializer_list<QWidget*>{TxtExpediteur, TxtObjet, TxtTexte, ChkAR, FrameType, OKButton})
        w->setEnabled(false);
    List1->show();
    Timer1_Timer();
    Timer1->start();
    LblChemin->show();
    if (TexteModifie)
        ModVOLYRA::Garde(QStringLiteral("frmSendDoc.OKButton_Click"), [this] { sauveTextes(); });
}

// Runs one scan: lists the files of the kind, then matches and queues them one by one. The event
// loop is pumped between files to keep the display alive, so other handlers can run in the middle;
// the flag turns away a second entry, and the timer is stopped for the duration.
void frmSendDoc::Timer1_Timer() {
    if (enScan_) return;
    Timer1->stop();
    enScan_ = true;
    {
        // Neither sending nor closing while files are being moved.
        ModVOLYRA::EnProgression p(this,
                                   ModVOLYRA::Occupation{.progression = false,
                                                         .sablier = true,
                                                         .controles = {CmdEnvoi, CancelButton},
                                                         .ensuite = [this] {
                                                             if (NombreAttente(ModVOLYRA::DbTravail) > 0)
                                                                 CmdEnvoi->setEnabled(true);
                                                         }});
        List1->clear();
        Stb->SetTexte(1, QStringLiteral("Charge liste fichier"));
        QStringList fichiers;
        // If the reading does not complete, the list stays empty and the scan ends as if the
        // folder held no file; the next one reads it again.
        ModVOLYRA::Garde(QStringLiteral("frmSendDoc.Timer1_Timer"),
                         [&] { fichiers = FichiersDuType(DossierPdf, NomDocument); });
        for (const QString& f : fichiers) {
            List1->addItem(f);
            QApplication::processEvents();
        }
        if (fichiers.isEmpty()) {
            Stb->SetTexte(1, QStringLiteral("Aucun fichier dans le dossier, aprés ") +
                                 QString::number(NbrTraite) + QStringLiteral(" fichier(s) traité(s)"));
        } else {
            // Works on the list read above: a PDF that arrives meanwhile waits for the next scan.
            for (const QString& f : fichiers) {
                Stb->SetTexte(1, QStringLiteral("Traite fichier ") + f);
                QApplication::processEvents();
                const bool suite = ModVOLYRA::Garde(QStringLiteral("frmSendDoc.Timer1_Timer"), [&] {
                    const Traitement t =
                        TraiteFichier(ModVOLYRA::Db, ModVOLYRA::DbTravail, DossierPdf, NomDocument, f,
                                      TxtObjet->text(), TxtTexte->toPlainText(), ModVOLYRA::NomAssociation);
                    // Every treated file gets its line, but only queued ones count: of 3 files
                    // with one lacking an address, 3 lines are added and `NbrTraite` rises by 2.
                    // Until something is queued the list stays hidden, with its lines kept.
                    List2->addItem(t.ligne);
                    if (t.enAttente) {
                        ++NbrTraite;
                        if (List2->isHidden()) montreListe();
                    }
                });
                // The files not yet reached have not been moved, so the next scan lists them
                // again.
                if (!suite) break;
            }
            List1->clear();
            Stb->SetTexte(1, QString::number(NbrTraite) + QStringLiteral(" fichier(s) traité(s)"));
        }
    }
    enScan_ = false;
    if (!OKButton->isEnabled()) Timer1->start(); // watching: the next scan 5 s after this one
}

// Settles earlier orders, asks for confirmation, hands over the queue and closes the window.
// Answering no leaves everything as it was, with the scans still running.
void frmSendDoc::CmdEnvoi_Click() {
    // An order handed over earlier may have been answered meanwhile: its failed mails go too.
    ModVOLYRA::Garde(QStringLiteral("frmSendDoc.EnvoiMailAttente"), [this] { rapproche(); });
    if (NombreAttente(ModVOLYRA::DbTravail) == 0) {
        ModVOLYRA::Message(QStringLiteral("Aucun mail à envoyer"), ui::vbOKOnly);
        return;
    }
    if (ModVOLYRA::Message(QStringLiteral("Etes vous sur que tous les fichiers PDF ont été générées"),
                           ui::vbYesNo + ui::vbQuestion) != ui::vbYes)
        return;
    CmdEnvoi->setEnabled(false);
    // No scan may add rows or move files while the order is being made.
    Timer1->stop();
    ModVOLYRA::Garde(
        QStringLiteral("frmSendDoc.EnvoiMailAttente"),
        [this] {
            // The result is not tested: the window closes either way, and rows that were not
            // handed over still wait and are listed at the next opening.
            EnvoiMailAttente(ModVOLYRA::DbTravail, DossierPdf,
                             {TxtExpediteur->text(), delai(), ChkAR->isChecked()});
        },
        ModVOLYRA::Reprise::Aucune);
    Stb->SetTexte(1, QStringLiteral("Fin d'envoi des mails"));
    reject();
}

// The OK-less exits, the close button, the title bar and the end of a send, all arrive here
// through `reject()`, so the size, the delay and the working database are dealt with in one place.
// Returning early leaves the window open.
void frmSendDoc::done(int r) {
    if (enScan_) return; // a scan under way finishes first
    Timer1->stop();
    QStringList ecarts;
    ModVOLYRA::Garde(QStringLiteral("frmSendDoc.Form_Unload"), [&] {
        ModSizeFrm::SauveTaille(this);
        // Only what was changed here since the load: another station's delay is kept, and told
        // when it was changed here too.
        ecarts = tempo_.Ecrit(QStringLiteral("Envoi Document par Mail"), {tempo()});
        if (travailOuvertIci_) ModVOLYRA::FermeFichierTravail();
        // Cleared so that a second passage does not close a working database that someone else has
        // opened since.
        travailOuvertIci_ = false;
    });
    // Told once the guarded step is over, while the window is still there.
    if (!ecarts.isEmpty()) ModVOLYRA::Message(ModVOLYRA::AvisEcarts(ecarts));
    QDialog::done(r);
}

namespace VolyraLetters {

// Registers factories, not windows: nothing is built until one is asked for, and the one for
// frmSendDoc yields null when the mail program is missing. The veterinary side gets a function to
// call, which opens the window modally for the kind it passes.
void EnregistreFenetres(const ModVOLYRA::Enregistreur& enregistre) {
    enregistre(QStringLiteral("Voly_Let"), []() -> QWidget* { return new Voly_Let; });
    enregistre(QStringLiteral("frmSendDoc"),
               []() -> QWidget* { return frmSendDoc::Cree(QStringLiteral("Confirmation")); });
    ModVOLYRA::LiensVeterinaire().EnvoiDocuments = [](QWidget* parent, const QString& document) {
        frmSendDoc::Ouvre(parent, document);
    };
}

} // namespace VolyraLetters
