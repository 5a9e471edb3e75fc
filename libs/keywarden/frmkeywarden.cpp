/*
 * Asks for the password of the base named in ModKeyWarden::NomBaseEnCours and takes it as proved
 * once OuvreBase opens the base with it. Two pages share the window: CmdChange_Click opens the
 * base exclusively into db_ and swaps the pages, then CmdChkOk_Click writes the new password
 * through db_ and ends through OKButton_Click. The results leave through MotPasseLu and Valide, so
 * the caller sets NomBaseEnCours and NomValeur before exec() and reads the two results after it.
 */
#include "libs/keywarden/frmkeywarden.h"

#include "core/common/gestionerr.h"
#include "libs/keywarden/modkeywarden.h"
#include "platform/error/runerror.h"
#include "platform/ui/dialogs.h"

#include "platform/ui/forme.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>

namespace {

// The stretch of 1 lets the label fill the bar, which owns it. The grip is removed because the
// dialog has a fixed size.
QLabel* Panneau(QStatusBar* bar) {
    auto* label = new QLabel(bar);
    bar->addWidget(label, 1);
    bar->setSizeGripEnabled(false);
    return label;
}

// One statement under the dialog's error box: Retry runs it again, Ignore goes on with the
// next one, Abort leaves the handler. A run-time failure keeps its number in the box.
bool Instructions(const QString& titre, std::vector<std::function<void()>> pas) {
    return ModGestionErr::Etapes(titre, pas, ModGestionErr::DemandeBoite(titre, QString()));
}

} // namespace

frmKeyWarden::frmKeyWarden(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Boîte de dialogue"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint |
                   Qt::WindowStaysOnTopHint); // kept above every window while it asks
    setObjectName(QStringLiteral("frmKeyWarden"));
    setFixedSize(ui::Pixels(4860), ui::Pixels(3015));

    ui::Forme f(this);
    Frame = f.Ajoute<QFrame>("Frame", 0, 0, 4815, 1815);
    ui::Forme cadre(Frame);
    Label1 = cadre.Ajoute<QLabel>("Label1", 120, 480, 1215, 255, "Mot de passe :");
    TxtKeyWarden[0] = cadre.Ajoute<QLineEdit>("TxtKeyWarden0", 1440, 480, 1815, 285);
    OKButton = cadre.Ajoute<QPushButton>("OKButton", 3480, 240, 1215, 375, "OK");
    CancelButton = cadre.Ajoute<QPushButton>("CancelButton", 3480, 720, 1215, 375, "Annuler");
    CmdChange = cadre.Ajoute<QPushButton>("CmdChange", 120, 960, 2535, 375, "Change Mot de passe");
    ChkSave =
        cadre.Ajoute<QCheckBox>("ChkSave", 120, 1440, 3255, 255, "Mémorise mot de passe pour la journée");

    // Placed at 1800 with a height of 1815, the change page would end at 3615, below the dialog's
    // 3015. It stays hidden until CmdChange_Click moves it to the top.
    FrameNew = f.Ajoute<QGroupBox>("FrameNew", 0, 1800, 4815, 1815, "Changement de mot de passe");
    ui::Forme nouveau(FrameNew);
    Label2 = nouveau.Ajoute<QLabel>("Label2", 120, 480, 975, 255, "Nouveau");
    TxtKeyWarden[1] = nouveau.Ajoute<QLineEdit>("TxtKeyWarden1", 1200, 480, 1935, 285);
    Label3 = nouveau.Ajoute<QLabel>("Label3", 120, 840, 975, 255, "Confirmation");
    TxtKeyWarden[2] = nouveau.Ajoute<QLineEdit>("TxtKeyWarden2", 1200, 840, 1935, 285);
    CmdChkOk = nouveau.Ajoute<QPushButton>("CmdChkOk", 3360, 480, 1215, 375, "OK");
    CmdchgCancel = nouveau.Ajoute<QPushButton>("CmdchgCancel", 3360, 960, 1215, 375, "Annuler");
    FrameNew->hide();

    // Stb1 is placed first because Stb2 rests on its top edge: before conversion to pixels, 3015 -
    // 375 = 2640 for Stb1, then 2640 - 330 = 2310 for Stb2, still under the page that ends at
    // 1815.
    Stb1 = new QStatusBar(this);
    ui::Forme::Nomme(Stb1, "Stb1");
    Stb1->setGeometry(0, height() - ui::Pixels(375), width(), ui::Pixels(375));
    Stb2 = new QStatusBar(this);
    ui::Forme::Nomme(Stb2, "Stb2");
    Stb2->setGeometry(0, Stb1->y() - ui::Pixels(330), width(), ui::Pixels(330));
    Stb2Panel1 = Panneau(Stb2);
    Stb1Panel1 = Panneau(Stb1);

    for (QLineEdit* t : TxtKeyWarden) {
        t->setEchoMode(QLineEdit::Password);
        t->installEventFilter(this);
    }
    // The limit is on the new password and its confirmation; the current password may be longer,
    // so a base that already has a longer one can still be opened.
    TxtKeyWarden[1]->setMaxLength(14);
    TxtKeyWarden[2]->setMaxLength(14);
    OKButton->setDefault(true);

    connect(OKButton, &QPushButton::clicked, this, &frmKeyWarden::OKButton_Click);
    connect(CancelButton, &QPushButton::clicked, this, &frmKeyWarden::CancelButton_Click);
    connect(CmdChange, &QPushButton::clicked, this, &frmKeyWarden::CmdChange_Click);
    connect(CmdchgCancel, &QPushButton::clicked, this, &frmKeyWarden::CmdchgCancel_Click);
    connect(CmdChkOk, &QPushButton::clicked, this, &frmKeyWarden::CmdChkOk_Click);

    // Valide is shared by the dialogs of a thread and could still be true from an earlier request.
    ModKeyWarden::Valide = false;
}

frmKeyWarden::~frmKeyWarden() = default;

void frmKeyWarden::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    TxtKeyWarden[0]->setFocus();
    ui::PointeurNormal();
}

// QDialog::closeEvent ends a visible dialog through reject(), hence through CancelButton_Click.
// The flag is what lets the caller tell the close box from a cancel and drop the remember box.
void frmKeyWarden::closeEvent(QCloseEvent* e) {
    fermeParCase_ = true;
    ModKeyWarden::Valide = false;
    QDialog::closeEvent(e);
}

bool frmKeyWarden::eventFilter(QObject* watched, QEvent* e) {
    // The selection waits for the event loop: a click that gives the focus places the cursor after
    // FocusIn and would undo it at once. The box is the timer's context, so nothing runs if it is
    // destroyed meanwhile.
    if (e->type() == QEvent::FocusIn)
        if (auto* t = qobject_cast<QLineEdit*>(watched)) QTimer::singleShot(0, t, &QLineEdit::selectAll);
    return QDialog::eventFilter(watched, e);
}

void frmKeyWarden::reject() {
    CancelButton_Click();
}

// The message bar lies outside both pages, so the text shows on either one and stays until the
// next refusal replaces it.
void frmKeyWarden::Refuse(const QString& message) {
    Stb2Panel1->setText(message);
    ui::Beep();
}

void frmKeyWarden::CancelButton_Click() {
    ModKeyWarden::Valide = false;
    done(QDialog::Rejected);
}

// The work is cut into steps so that Ignore on one still reaches the next: a password too long to
// remember fails in MemoriseJour and is still returned. A wrong password is no failure here; it
// sets refuse, which empties the later steps and leaves the dialog open.
void frmKeyWarden::OKButton_Click() {
    bool refuse = false;
    const QString motPasse = TxtKeyWarden[0]->text();
    Instructions(QStringLiteral("OKButton_Click"),
                 {[&] {
                      try {
                          db_ = ModKeyWarden::OuvreBase(ModKeyWarden::NomBaseEnCours, false, motPasse);
                      } catch (const dao::Error& e) {
                          // Errors other than 3031 go up to the Abort, Retry, Ignore box of
                          // Instructions.
                          if (e.Number() != 3031) throw;
                          refuse = true;
                          Refuse(QStringLiteral("Mot de passe invalide"));
                          TxtKeyWarden[0]->setFocus();
                      }
                  },
                  [&] {
                      if (!refuse) ModKeyWarden::MotPasseLu = motPasse;
                  },
                  [&] {
                      if (!refuse && ChkSave->isChecked()) ModKeyWarden::MemoriseJour(motPasse);
                  },
                  [&] {
                      if (refuse) return;
                      // Without Valide the caller would replace MotPasseLu by the two NULs.
                      ModKeyWarden::Valide = true;
                      done(QDialog::Accepted);
                  }});
}

// The pages are swapped after the opening, inside the same try, so a wrong password (3031) or a
// base in use (3356) leaves the password page as it was. On success db_ keeps the base open for
// CmdChkOk_Click.
void frmKeyWarden::CmdChange_Click() {
    Instructions(QStringLiteral("CmdChange_Click"), {[&] {
                     try {
                         db_ = ModKeyWarden::OuvreBase(ModKeyWarden::NomBaseEnCours, true,
                                                       TxtKeyWarden[0]->text());
                         FrameNew->move(0, 0);
                         FrameNew->show();
                         Frame->hide();
                     } catch (const dao::Error& e) {
                         if (e.Number() == 3031) {
                             Refuse(QStringLiteral("Mot de passe invalide"));
                         } else if (e.Number() == 3356) {
                             ui::dialogs().MsgBox(QStringLiteral("Impossible de changer le mot de passe\n") +
                                                      e.Description(),
                                                  ui::vbOKOnly, QStringLiteral("PrjKeyWarden"));
                             ui::Beep();
                         } else {
                             throw;
                         }
                     }
                 }});
}

// Closing db_ gives up the exclusive opening taken by CmdChange_Click, so the base is not held
// while the user is back on the password page.
void frmKeyWarden::CmdchgCancel_Click() {
    FrameNew->hide();
    Frame->show();
    db_.Close();
}

// The comparison is exact, case included. Both refusals return before db_ is used, so the page
// stays open for another try.
void frmKeyWarden::CmdChkOk_Click() {
    const QString nouveau = TxtKeyWarden[1]->text();
    if (nouveau != TxtKeyWarden[2]->text()) {
        Refuse(QStringLiteral("les nouveaux mots de passe ne sont pas identique"));
        TxtKeyWarden[1]->setFocus();
        return;
    }
    // The connect string ends a password at ";": such a base could never be opened again.
    if (nouveau.contains(QLatin1Char(';'))) {
        Refuse(QStringLiteral("Le mot de passe ne peut pas contenir de point-virgule"));
        TxtKeyWarden[1]->setFocus();
        return;
    }
    // The order matters: NewPassword needs the old password, still in box 0, and the exclusive
    // opening ends before the base is opened again. Box 0 then takes the new password, so
    // OKButton_Click proves it, remembers it if the box is ticked, and closes the dialog.
    Instructions(QStringLiteral("CmdChkOk_Click"),
                 {[&] { db_.NewPassword(TxtKeyWarden[0]->text(), nouveau); }, [&] { db_.Close(); },
                  [&] {
                      TxtKeyWarden[0]->setText(nouveau);
                      OKButton_Click();
                  }});
}
