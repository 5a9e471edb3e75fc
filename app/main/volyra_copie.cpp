// The copy page of the main window (page 3 of OngMnu), the copy of the database file that it and
// the backup and restore wizard share, and the wizard's openers.
#include "app/main/basefichier.h"
#include "app/main/frmasstcopie.h"
#include "app/main/volyra.h"
#include "core/app/etat.h"
#include "core/app/fenetre.h"
#include "core/app/ouverture.h"
#include "core/common/fonction.h"
#include "core/common/gestionerr.h"
#include "core/common/globals.h"
#include "platform/dao/dao.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/forme.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QWidget>

using namespace ModVOLYRA;

// The wizard runs modally on the stack and is gone once exec returns. It is told at opening
// whether no database is open, so a later change of BaseOuverte does not reach that argument.
void VOLYRA::CmdAssCopie_Click() {
    FrmAsstCopie assistant(this, !BaseOuverte);
    assistant.exec();
}

void VOLYRA::MnuSaveRest_Click() {
    CmdAssCopie_Click();
}

// Closes the open database, copies the file and then reopens, with every path after the closing
// meeting at the label reouvre. With ecrase an existing target is replaced without a question;
// with ouvreCopie the program goes on with the copy instead of the source.
void VOLYRA::CopieFichier(const QString& source, const QString& cible, bool ecrase, bool ouvreCopie) {
    ModGestionErr::EcritLog(QStringLiteral("CopieFichier Source=") + source);
    ModGestionErr::EcritLog(QStringLiteral("CopieFichier Cible=") + cible);
    ModGestionErr::EcritLog(QStringLiteral("CopieFichier Replace=") +
                            (ecrase ? QStringLiteral("True") : QStringLiteral("False")));
    // Both early returns come before FermeBase: when source and target are one file, or when the
    // windows do not close, the open database stays as it was and nothing has to be reopened.
    if (CopieSurElleMeme(source, cible)) return;
    ui::Sablier sablier;
    if (!fermeFenetres(QStringLiteral("la copie"))) return;
    if (BaseOuverte) {
        FermeBase();
        BaseOuverte = false;
        EtatSansFichier();
    }
    // Declared ahead of the goto, because C++ forbids jumping over an initialization in the same
    // scope, and because the code after the label reads it: a refused replacement arrives there
    // with false.
    bool copie = false;
    if (ModFonction::FichierExiste(cible) && !ecrase) {
        Reponse = ui::dialogs().MsgBox(QStringLiteral("Fichier existe déja, voulez vous le remplacer"),
                                       ui::vbYesNo | ui::vbQuestion, QStringLiteral("Sauvegarde fichier"));
        // A plain return here would leave the main window without its database, which is already
        // closed, so any answer but Yes still goes through the reopening.
        if (Reponse != ui::vbYes) goto reouvre;
    }
    // Only a copy that ran to its end is told as done: an error answered Ignore goes on to the
    // reopening without it.
    copie = Garde(objectName() + QStringLiteral(".CmdCopie_Click"), [&source, &cible] {
        VolyraMain::CopieBase(source, cible);
        return true;
    });
    if (copie)
        ModVOLYRA::Message(QStringLiteral("Copie terminée de\r\n\r\n") + source +
                           QStringLiteral("\r\nvers\r\n") + cible);
reouvre:
    // NomBase moves to the target only after a finished copy; a refusal or an error leaves it on
    // the database used before. It must be set ahead of Init_Files.
    if (ouvreCopie && copie) NomBase = cible;
    Init_Files();
    Etat(BaseOuverte);
}

// --- copy page ----------------------------------------------------------------------------------

void VOLYRA::construitPageCopie() {
    ui::Forme f(PicMnu[3]);
    OptCopie[0] =
        f.Ajoute<QRadioButton>("OptCopie", 120, 120, 3015, 255, QStringLiteral("Copier avec le même nom"));
    OptCopie[1] = f.Ajoute<QRadioButton>("OptCopie", 120, 420, 3015, 255,
                                         QStringLiteral("Copier avec un nom différent"));
    // setChecked does not emit clicked, so OptCopie_Click does not run here and the name field has
    // to be hidden by hand below to match the first choice.
    OptCopie[0]->setChecked(true);
    TxtBdNom = f.Ajoute<QLineEdit>("TxtBdNom", 120, 720, 4695, 315);
    TxtBdNom->setVisible(false);
    // The characters that no file name may hold here.
    TxtBdNom->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^/*?:<>-]*")), TxtBdNom));
    // Every control within the page, which the tab bar leaves under 3900 twips high.
    Drive1 = f.Ajoute<QComboBox>("Drive1", 120, 1080, 2295, 315);
    LblFree = f.Ajoute<QLabel>("LblFree", 2520, 1080, 2295, 315);
    Dir1 = f.Ajoute<QLineEdit>("Dir1", 120, 1440, 4215, 315);
    auto* parcourir = f.Ajoute<QPushButton>("CmdDir1", 4380, 1440, 435, 315, QStringLiteral("..."));
    CmbPattern = f.Ajoute<QComboBox>("CmbPattern", 120, 1800, 4695, 315);
    CmbPattern->addItems({QStringLiteral("*.Mdb Base de données"), QStringLiteral("*.* Tous les fichiers")});
    File1 = f.Ajoute<QListWidget>("File1", 120, 2160, 4695, 1095);
    CmdCopie = f.Ajoute<QPushButton>("CmdCopie", 120, 3360, 2295, 375, QStringLiteral("Lancer la Copie"));
    // Volumes that are not mounted properly or not ready are left out of the list. The filling
    // calls nothing, as the signal activated, connected below, answers only to a choice by the
    // user.
    for (const QStorageInfo& v : QStorageInfo::mountedVolumes())
        if (v.isValid() && v.isReady()) Drive1->addItem(v.rootPath());
    for (int i = 0; i < 2; ++i)
        connect(OptCopie[i], &QRadioButton::clicked, this, [this, i] { OptCopie_Click(i); });
    connect(Drive1, &QComboBox::activated, this, [this] { Drive1_Change(); });
    // editingFinished comes from the user's typing and not from setText, which is why each place
    // that sets Dir1 from code calls Dir1_Change itself afterwards.
    connect(Dir1, &QLineEdit::editingFinished, this, [this] { Dir1_Change(); });
    connect(parcourir, &QPushButton::clicked, this, [this] {
        QString choisi;
        if (ui::dialogs().ChooseFolder(Dir1->text(), QStringLiteral("Recherche dossier"), choisi) &&
            !choisi.isEmpty()) {
            Dir1->setText(ModFonction::AjouteBackslash(choisi));
            Dir1_Change();
        }
    });
    // Connected after addItems on purpose of order: adding the first item moves the index from -1
    // to 0, which would otherwise refresh the list while Dir1 is still empty.
    connect(CmbPattern, &QComboBox::currentIndexChanged, this, [this] { Dir1_Change(); });
    // A click copies the name into TxtBdNom even while that field is hidden; CibleCopie reads it
    // only when the second option is chosen.
    connect(File1, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* i) { TxtBdNom->setText(i->text()); });
    connect(CmdCopie, &QPushButton::clicked, this, [this] { CmdCopie_Click(); });
    // The folder is filled in at the first visit to the page, when ElementDossier is taken as the
    // start. Later visits find Dir1 filled and keep the folder the user chose.
    connect(OngMnu, &QTabWidget::currentChanged, this, [this](int page) {
        if (page == 3 && Dir1->text().isEmpty()) {
            Dir1->setText(ElementDossier);
            Dir1_Change();
        }
    });
}

void VOLYRA::OptCopie_Click(int index) {
    TxtBdNom->setVisible(index == 1);
    if (index != 1) return;
    TxtBdNom->setText(VolyraMain::NomDate(QDate::currentDate()));
    TxtBdNom->setFocus();
    // Selects eleven characters from the position equal to the length of ElementNom, so that
    // typing replaces just that part: with a six-character ElementNom, positions 6 to 16.
    TxtBdNom->setSelection(ElementNom.size(), 11);
}

void VOLYRA::Drive1_Change() {
    const QString racine = Drive1->currentText();
    // A root that cannot be reached leaves Dir1 and the file list on the previous folder, although
    // the combo box already shows the new choice.
    if (!ModFonction::DossierExiste(racine)) {
        ModVOLYRA::Message(QStringLiteral("Probleme avec ce péripherique\r\n") + racine);
        return;
    }
    Dir1->setText(ModFonction::AjouteBackslash(racine));
    Dir1_Change();
}

// Refreshes the list and the free space from the text of Dir1. QDir matches name filters without
// regard to case by default, so "*.mdb" also finds files ending in ".MDB". The free space is
// rounded to whole units of 1024 bytes: 1572864 bytes show as 1536, grouped the French way.
void VOLYRA::Dir1_Change() {
    File1->clear();
    QDir d(Dir1->text());
    d.setNameFilters({CmbPattern->currentIndex() == 0 ? QStringLiteral("*.mdb") : QStringLiteral("*")});
    File1->addItems(d.entryList(QDir::Files, QDir::Name | QDir::IgnoreCase));
    const QStorageInfo disque(Dir1->text());
    LblFree->setText(disque.isValid() && disque.isReady()
                         ? QStringLiteral("Libre : ") +
                               QLocale(QLocale::French).toString(qRound64(disque.bytesFree() / 1024.0)) +
                               QStringLiteral(" Ko")
                         : QStringLiteral("Libre : inconnu"));
}

// The first option rebuilds the name of the current database in the chosen folder: ElementNom
// "expo" and ElementExtension "mdb" give "expo.mdb". The second takes the field as typed and adds
// no extension.
QString VOLYRA::CibleCopie() const {
    const QString dossier = ModFonction::AjouteBackslash(Dir1->text());
    if (OptCopie[0]->isChecked()) return dossier + ElementNom + QLatin1Char('.') + ElementExtension;
    return dossier + TxtBdNom->text();
}

// True means that the copy is refused and the user has already been told, so the caller only has
// to return.
bool VOLYRA::CopieSurElleMeme(const QString& source, const QString& cible) {
    if (!VolyraMain::MemeFichier(source, cible)) return false;
    ModVOLYRA::Message(QStringLiteral("Copie impossible source et cible sont identique\r\n") + source +
                       QStringLiteral("\r\n") + cible);
    return true;
}

void VOLYRA::CmdCopie_Click() {
    // The page asks before replacing a file, and the program stays on the source database after
    // the copy.
    CopieFichier(NomBase, CibleCopie(), false, false);
}
