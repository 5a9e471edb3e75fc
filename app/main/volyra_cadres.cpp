// The frames of the main window that take the place of the button pages: the new-show
// initialisation (FrameInit) and the menu protection (FrameSec); and the compaction.
#include "app/main/basefichier.h"
#include "app/main/nouvelleexpo.h"
#include "app/main/securite.h"
#include "app/main/volyra.h"
#include "core/app/fenetre.h"
#include "core/app/fin.h"
#include "core/app/menus.h"
#include "core/app/ouverture.h"
#include "core/app/protection.h"
#include "core/app/recents.h"
#include "core/common/gestionerr.h"
#include "core/common/globals.h"
#include "platform/dao/dao.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/forme.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>

using namespace ModVOLYRA;

namespace {

const QString kTitreInit = QStringLiteral("Initialisation nouvelle Expo");

// Enter in a password box, seen before the box takes it.
class ToucheEntree : public QObject {
public:
    // The box that is filtered is also the parent, so the filter lives as long as its box and
    // needs no other owner.
    ToucheEntree(QObject* parent, std::function<void(int)> touche)
        : QObject(parent), touche_(std::move(touche)) {}
    // Return and the keypad's Enter both reach the callback as 13, the code TxtSec_KeyPress tests
    // for. The key is not swallowed: the base class returns false, so the box still handles it
    // afterwards.
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::KeyPress) {
            const int k = static_cast<QKeyEvent*>(e)->key();
            if (k == Qt::Key_Return || k == Qt::Key_Enter) touche_(13);
        }
        return QObject::eventFilter(o, e);
    }

private:
    std::function<void(int)> touche_;
};

} // namespace

// --- compaction ---------------------------------------------------------------------------------

bool VOLYRA::fermeFenetres(const QString& operation) {
    // False means the windows were not all given up, and both callers in these frames then stop
    // before they touch the database.
    return VolyraMain::FermeFenetresDonnees(this, operation);
}

// Closes the database, compacts the file and opens it again. The path is copied first because it
// is needed after FermeBase, for the compaction and to set NomBase again.
void VOLYRA::MnuFicCompact_Click() {
    if (!BaseOuverte) return;
    if (!fermeFenetres(QStringLiteral("le compactage"))) return;
    ui::Sablier sablier;
    const QString source = NomBase;
    ModGestionErr::EcritLog(QStringLiteral("Compactage ") + source);
    // The program's own hold on the file has to go before the test below, which is about use by
    // another station or program.
    FermeBase();
    if (dao::ExclusiveUse::InUseElsewhere(source)) {
        // The wait pointer set by sablier is still in force here, so it is lifted before the
        // message waits for an answer.
        ui::PointeurNormal();
        ModVOLYRA::Message(QStringLiteral("Compactage impossible : la base de donnée ") + source +
                               QStringLiteral(" est ouverte sur un autre poste ou par un autre programme."),
                           ui::vbOKOnly | ui::vbExclamation);
    } else {
        AfficheStatut(QStringLiteral("Compactage en Cours"));
        // A refused or failed compaction leaves the database as it was: it is opened again.
        Garde(objectName() + QStringLiteral(".MnuFicCompact"),
              [&source] { VolyraMain::CompacteFichier(source); });
        // Garde's result is not tested, so the status text is cleared after a failure as well.
        AfficheStatut(QString());
    }
    ModGestionErr::EcritLog(QStringLiteral("Init_Files"));
    // Both branches arrive here, whether the file was compacted or found in use. Etat then
    // receives BaseOuverte as the reopening left it, so a file that could not be reopened gives
    // the state without a database.
    NomBase = source;
    Init_Files();
    AfficheTitre();
    Etat(BaseOuverte);
}

// --- new show -----------------------------------------------------------------------------------

void VOLYRA::construitCadreInit() {
    FrameInit = new QGroupBox(QStringLiteral("Initialisation Expo"), Fond);
    ui::Forme f(FrameInit);
    ui::Forme::Nomme(FrameInit, "FrameInit");
    LblInit = f.Ajoute<QLabel>("LblInit", 240, 360, 9000, 1095);
    LblInit->setWordWrap(true);
    QPalette rouge = LblInit->palette();
    rouge.setColor(QPalette::WindowText, Qt::red);
    LblInit->setPalette(rouge);
    QFont gras = LblInit->font();
    gras.setBold(true);
    LblInit->setFont(gras);
    ChkEle = f.Ajoute<QCheckBox>("ChkEle", 480, 1560, 4200, 375, QStringLiteral("Effacer Table Eleveur"));
    ChkAch = f.Ajoute<QCheckBox>("ChkAch", 480, 2040, 4200, 375, QStringLiteral("Effacer Table Acheteur"));
    ChkAni = f.Ajoute<QCheckBox>("ChkAni", 480, 2520, 4200, 375, QStringLiteral("Effacer Table Animaux"));
    ChkJug = f.Ajoute<QCheckBox>("ChkJug", 480, 3000, 4200, 375, QStringLiteral("Effacer Table Juge"));
    ChkPH =
        f.Ajoute<QCheckBox>("ChkPH", 4920, 1560, 4200, 375, QStringLiteral("Effacer Table prix d honneur"));
    ChkNFacture = f.Ajoute<QCheckBox>("ChkNFacture", 4920, 2040, 4200, 375,
                                      QStringLiteral("Remettre à zéros N° de facture"));
    // These two start ticked while the four table boxes start empty. montreCadreInit does not
    // touch the boxes, so what the user ticks is still there when the frame is shown again.
    ChkPH->setChecked(true);
    ChkNFacture->setChecked(true);
    CmdLancer = f.Ajoute<QPushButton>("CmdLancer", 4920, 3480, 1935, 495, QStringLiteral("Lancer"));
    CmdAnn = f.Ajoute<QPushButton>("CmdAnn", 7080, 3480, 1935, 495, QStringLiteral("&Annuler"));
    // Only these four boxes warn when ticked; the other two take effect without a message.
    const struct {
        QCheckBox* boite;
        const char* table;
    } avertis[] = {{ChkEle, "Eleveur"}, {ChkAch, "Acheteur"}, {ChkAni, "Animaux"}, {ChkJug, "Juge"}};
    for (const auto& a : avertis) {
        const QString table = QString::fromLatin1(a.table);
        QCheckBox* boite = a.boite;
        // The clicked signal answers the user and not setChecked, so ticking a box from code shows
        // no warning. boite and table are captured by value because both are locals of the loop.
        connect(boite, &QCheckBox::clicked, this, [this, boite, table] {
            if (boite->isChecked()) Avertissement(table);
        });
    }
    connect(CmdLancer, &QPushButton::clicked, this, [this] { CmdLancer_Click(); });
    connect(CmdAnn, &QPushButton::clicked, this, [this] { CmdAnn_Click(); });
    FrameInit->setVisible(false);
}

// Information only: there is just an OK button and the answer is not read, so the box stays
// ticked.
void VOLYRA::Avertissement(const QString& table) {
    ui::dialogs().MsgBox(VolyraMain::TexteAvertissement(table), ui::vbOKOnly, kTitreInit);
}

// Swaps the frame and the button pages, one being visible when the other is not. The File menu and
// the other menus are disabled meanwhile, which keeps its commands, compaction among them, from
// being started under the frame.
void VOLYRA::montreCadreInit(bool montre) {
    // The size is taken from FrameMenu at each showing, so the frame follows a window resized
    // since the last time.
    if (montre) FrameInit->setGeometry(0, 0, FrameMenu->width(), FrameMenu->height());
    FrameInit->setVisible(montre);
    FrameMenu->setVisible(!montre);
    MnuFic->setEnabled(!montre);
    ActiveMenus(!montre);
    if (!montre) AfficheTitre();
}

// Asks about a copy first, then shows the frame with a text that depends on the answer. Nothing is
// erased here; that waits for CmdLancer_Click.
void VOLYRA::MnuFicInit_Click() {
    if (!BaseOuverte) return;
    Reponse =
        ui::dialogs().MsgBox(QStringLiteral("Voulez vous faire une copie de la base avant Initialisation"),
                             ui::vbYesNo | ui::vbQuestion, kTitreInit);
    if (Reponse == ui::vbYes) {
        CmdAssCopie_Click();
        LblInit->setText(QStringLiteral("Cette option efface les données de l'exposition en cours\r\n") +
                         QString(46, QLatin1Char('=')));
    } else {
        LblInit->setText(QStringLiteral("ATTENTION sauvegarder votre base de donnée \r\n") + NomBase +
                         QStringLiteral("\r\n avant de lancer cette option."));
    }
    // The wizard may have closed the database (a failed copy): nothing to initialise then.
    if (!BaseOuverte) return;
    montreCadreInit(true);
}

void VOLYRA::CmdAnn_Click() {
    montreCadreInit(false);
}

// The choices are read only after the data windows have agreed to close. A refusal there leaves
// the frame and its ticks as they are.
void VOLYRA::CmdLancer_Click() {
    if (!BaseOuverte) return;
    if (!fermeFenetres(QStringLiteral("l'initialisation"))) return;
    VolyraMain::ChoixInit choix;
    choix.eleveurs = ChkEle->isChecked();
    choix.acheteurs = ChkAch->isChecked();
    choix.animaux = ChkAni->isChecked();
    choix.juges = ChkJug->isChecked();
    choix.prixHonneur = ChkPH->isChecked();
    choix.numFacture = ChkNFacture->isChecked();
    const bool fait = VolyraMain::InitialiseNouvelleExpo(choix, statusBar());
    // Refused or stopped: the frame stays for "&Annuler", unless the database is gone.
    if (fait || !BaseOuverte) {
        montreCadreInit(false);
        Etat(BaseOuverte);
    }
}

// --- menu protection ----------------------------------------------------------------------------

void VOLYRA::construitCadreSecurite() {
    FrameSec = new QGroupBox(QStringLiteral("Sécurité"), Fond);
    // The frame is 4215 wide and the two lists begin at 4320, so they lie outside it until
    // TxtSec_Change widens it to 7695. Their right edge is 4320 + 3255 = 7575, which then fits.
    ui::Forme(Fond).Place(FrameSec, "FrameSec", 240, 960, 4215, 4215);
    ui::Forme f(FrameSec);
    const char* legendes[] = {"Mot de Passe", "Nouveau Mot de Passe",
                              "Nouveau Mot de Passe (pour vérification)"};
    const char* noms[] = {"LblSec1", "LblSec2", "LblSec3"};
    // Rows are 660 apart: the boxes start at 495, 1155 and 1815, and the last ends at 2130, above
    // the buttons at 2280. The three boxes share one object name, so the index is what tells them
    // apart.
    for (int i = 0; i < 3; ++i) {
        LblSec[i] = f.Ajoute<QLabel>(noms[i], 120, 240 + i * 660, 3975, 255, QString::fromUtf8(legendes[i]));
        TxtSec[i] = f.Ajoute<QLineEdit>("TxtSec", 120, 495 + i * 660, 3975, 315);
        TxtSec[i]->setEchoMode(QLineEdit::Password);
        // textChanged also fires when code sets or clears the text, which is why CmdSecOK_Click
        // blocks the signals of box 0 around its own changes.
        connect(TxtSec[i], &QLineEdit::textChanged, this, [this, i] { TxtSec_Change(i); });
        TxtSec[i]->installEventFilter(
            new ToucheEntree(TxtSec[i], [this, i](int k) { TxtSec_KeyPress(i, k); }));
    }
    TxtSec[0]->setToolTip(QStringLiteral("Taper votre mot de passe et appuyer sur la touche ENTREE"));
    CmdSecChange = f.Ajoute<QPushButton>("CmdSecChange", 120, 2280, 1935, 375, QStringLiteral("&Changer"));
    CmdSecDel = f.Ajoute<QPushButton>("CmdSecDel", 2160, 2280, 1935, 375, QStringLiteral("&Supprimer"));
    CmdSecOK = f.Ajoute<QPushButton>("CmdSecOK", 120, 2760, 1935, 375, QStringLiteral("&OK"));
    CmdSecAnn = f.Ajoute<QPushButton>("CmdSecAnn", 2160, 2760, 1935, 375, QStringLiteral("&Annuler"));
    CmdSecAdmin = f.Ajoute<QPushButton>("CmdSecAdmin", 120, 3240, 1935, 375, QStringLiteral("Admin"));
    f.Ajoute<QLabel>("Label4", 4320, 240, 3255, 255, QStringLiteral("Option Protégée"));
    LstSecP = f.Ajoute<QListWidget>("LstSecP", 4320, 495, 3255, 1695);
    f.Ajoute<QLabel>("Label5", 4320, 2280, 3255, 255, QStringLiteral("Option non Protégée"));
    LstSecN = f.Ajoute<QListWidget>("LstSecN", 4320, 2535, 3255, 1575);
    // With sorting on, an item that deplace adds to the other list falls into its alphabetical
    // place.
    for (QListWidget* l : {LstSecP, LstSecN}) l->setSortingEnabled(true);
    // "&Annuler" is left out: it must work before any password has been accepted.
    for (QPushButton* b : {CmdSecChange, CmdSecDel, CmdSecOK, CmdSecAdmin}) b->setEnabled(false);
    connect(CmdSecOK, &QPushButton::clicked, this, [this] { CmdSecOK_Click(); });
    connect(CmdSecChange, &QPushButton::clicked, this, [this] { CmdSecChange_Click(); });
    connect(CmdSecDel, &QPushButton::clicked, this, [this] { CmdSecDel_Click(); });
    connect(CmdSecAdmin, &QPushButton::clicked, this, [this] { CmdSecAdmin_Click(); });
    connect(CmdSecAnn, &QPushButton::clicked, this, [this] { CmdSecAnn_Click(); });
    connect(LstSecN, &QListWidget::itemClicked, this, [this](QListWidgetItem* i) { LstSecN_Click(i); });
    connect(LstSecP, &QListWidget::itemClicked, this, [this](QListWidgetItem* i) { LstSecP_Click(i); });
    FrameSec->setVisible(false);
}

// Opens the frame in its narrow form. The page area and four menus are hidden until
// CmdSecAnn_Click brings them back, so the two lists of menu names must stay the same.
void VOLYRA::MnuFicSec_Click() {
    if (!BaseOuverte) return;
    for (QLineEdit* t : TxtSec) t->clear();
    FrameMenu->setVisible(false);
    for (const char* m : {"MnuFic", "MnuMain", "MnuGen", "MnuVen"})
        ChangeVisible(QString::fromLatin1(m), false);
    FrameSec->resize(ui::Pixels(4215), FrameSec->height());
    FrameSec->setVisible(true);
    FrameSec->raise();
    const bool coche = SecuriteCochee();
    CmdSecChange->setVisible(coche);
    CmdSecDel->setVisible(coche);
    // Hiding the second and third rows also selects the mode: CmdSecOK_Click treats a visible
    // TxtSec[1] as a change of password.
    for (int i = 1; i < 3; ++i) {
        LblSec[i]->setVisible(false);
        TxtSec[i]->setVisible(false);
    }
    TxtSec[0]->setEnabled(true);
    TxtSec[0]->setFocus();
}

// Runs on each change in one of the three boxes but reads box 0 only. As soon as the text matches,
// without Enter, the frame widens and the buttons come on. With no password stored it does
// nothing, and TxtSec_KeyPress takes over.
void VOLYRA::TxtSec_Change(int) {
    if (MotPasseSecurite.isEmpty() || !TxtSec[0]->isEnabled()) return;
    const QString saisie = TxtSec[0]->text();
    if (!VolyraMain::ControleMotPasse(saisie)) return;
    // A Forme that is null, or does not convert to 1, marks a password still to be converted. The
    // typed text has just been accepted, so it can be used for that; if the conversion fails the
    // frame stays narrow.
    const bool clair = MotPasseSecurite.Forme.isNull() || MotPasseSecurite.Forme.toInt() != 1;
    if (clair &&
        !Garde(QStringLiteral("VOLYRA.TxtSec_Change"), [&saisie] { VolyraMain::RenforceMotPasse(saisie); }))
        return;
    FrameSec->resize(ui::Pixels(7695), FrameSec->height());
    // Disabling box 0 freezes the accepted password for the buttons to read again, and makes later
    // calls return at the first test.
    TxtSec[0]->setEnabled(false);
    for (QPushButton* b : {CmdSecChange, CmdSecOK, CmdSecDel, CmdSecAdmin}) b->setEnabled(true);
}

// The way in when no password exists yet: Enter in box 0 enables OK from four characters on, so
// "abc" does nothing and "abcd" does. OK must still be clicked.
void VOLYRA::TxtSec_KeyPress(int index, int touche) {
    if (index == 0 && touche == 13 && TxtSec[0]->text().size() > 3 && MotPasseSecurite.isEmpty())
        CmdSecOK->setEnabled(true);
}

// Handles a change of password, a confirmation of the existing one and a first password. Each
// route leaves the password to keep in box 0, where the common end reads it.
void VOLYRA::CmdSecOK_Click() {
    const auto refuse = [](const QString& texte) { Message(texte); };
    if (TxtSec[1]->isVisible()) {
        if (!VolyraMain::ControleMotPasse(TxtSec[0]->text()))
            return refuse(QStringLiteral("Mot de passe Invalide"));
        // An empty result means accepted; otherwise it is the text to show. The flag is true for a
        // change and false for a first password.
        const QString refus = VolyraMain::RefusMotPasse(TxtSec[1]->text(), true);
        if (!refus.isEmpty()) {
            refuse(refus);
            if (!TxtSec[1]->text().isEmpty()) TxtSec[1]->clear();
            return;
        }
        if (TxtSec[1]->text() != TxtSec[2]->text())
            return refuse(QStringLiteral("Nouveau Mot de passe # Mot de passe pour confirmation"));
        QSignalBlocker b(TxtSec[0]);
        // The new password replaces the old one in box 0 for the common end, with signals blocked
        // so that it is not taken for typing.
        TxtSec[0]->setText(TxtSec[1]->text());
    } else if (SecuriteCochee() && !MotPasseSecurite.isEmpty()) {
        if (!VolyraMain::ControleMotPasse(TxtSec[0]->text()))
            return refuse(QStringLiteral("Mot de passe Invalide"));
    } else if (!SecuriteCochee()) {
        const QString refus = VolyraMain::RefusMotPasse(TxtSec[0]->text(), false);
        if (!refus.isEmpty()) {
            refuse(refus);
            if (!TxtSec[0]->text().isEmpty()) {
                QSignalBlocker b(TxtSec[0]);
                TxtSec[0]->clear();
            }
            return;
        }
    }
    const QString motPasse = TxtSec[0]->text();
    // The password is recorded before the menu is ticked and the protection applied. If that
    // fails, neither happens and the frame stays open.
    if (!Garde(QStringLiteral("VOLYRA.CmdSecOK_Click"),
               [&motPasse] { VolyraMain::ConfirmeMotPasse(motPasse); }))
        return;
    CocheSecurite(true);
    Securite(true);
    CmdSecAnn_Click();
}

// Box 0 keeps the current password, which CmdSecOK_Click checks again before it looks at the new
// one.
void VOLYRA::CmdSecChange_Click() {
    for (int i = 1; i < 3; ++i) {
        LblSec[i]->setVisible(true);
        TxtSec[i]->setVisible(true);
    }
    CmdSecChange->setVisible(false);
    TxtSec[1]->setFocus();
}

void VOLYRA::CmdSecDel_Click() {
    if (!MotPasseSecurite.isEmpty() && !VolyraMain::ControleMotPasse(TxtSec[0]->text())) {
        Message(QStringLiteral("Mot de passe Invalide"));
        return;
    }
    // The tick and the protection are removed only once the stored password is gone; a failure
    // leaves both in place.
    if (!Garde(QStringLiteral("VOLYRA.CmdSecDel_Click"), [] { VolyraMain::SupprimeMotPasse(); })) return;
    CocheSecurite(false);
    Securite(false);
    CmdSecAnn_Click();
}

// Lifts the protection but, unlike CmdSecDel_Click, leaves the stored password and the menu tick
// alone.
void VOLYRA::CmdSecAdmin_Click() {
    if (!MotPasseSecurite.isEmpty() && !VolyraMain::ControleMotPasse(TxtSec[0]->text())) {
        Message(QStringLiteral("Mot de passe Invalide"));
        return;
    }
    Securite(false);
    CmdSecAnn_Click();
}

// The common way out, also called by OK, Supprimer and Admin once they succeed. It does not empty
// the boxes or narrow the frame; MnuFicSec_Click does both at the next opening.
void VOLYRA::CmdSecAnn_Click() {
    for (const char* m : {"MnuFic", "MnuMain", "MnuGen", "MnuVen"})
        ChangeVisible(QString::fromLatin1(m), true);
    FrameMenu->setVisible(true);
    FrameSec->setVisible(false);
    for (QPushButton* b : {CmdSecChange, CmdSecOK, CmdSecDel, CmdSecAdmin}) b->setEnabled(false);
    TxtSec[0]->setEnabled(true);
}

namespace {

// Records the option's new state first and moves the item only if that worked, so the lists keep
// matching what was recorded.
void deplace(QListWidget* de, QListWidget* vers, QListWidgetItem* item, bool protegee) {
    if (!item) return;
    const int n = item->data(Qt::UserRole).toInt();
    if (!Garde(QStringLiteral("VOLYRA.LstSec_Click"),
               [n, protegee] { VolyraMain::ProtegeOption(n, protegee); }))
        return;
    auto* nouveau = new QListWidgetItem(item->text());
    // The number has to travel with the text: without it, the next click on this item would read 0
    // as its option.
    nouveau->setData(Qt::UserRole, n);
    vers->addItem(nouveau);
    // takeItem only detaches the item from its list, so it must be deleted here. This comes last
    // because the text is read from it above.
    delete de->takeItem(de->row(item));
}

} // namespace

// A click takes effect at once, without waiting for OK, and CmdSecAnn_Click does not undo it;
// clicking the item in the other list does.
void VOLYRA::LstSecN_Click(QListWidgetItem* item) {
    deplace(LstSecN, LstSecP, item, true);
}

void VOLYRA::LstSecP_Click(QListWidgetItem* item) {
    deplace(LstSecP, LstSecN, item, false);
}
