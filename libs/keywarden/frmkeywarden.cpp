#include "libs/keywarden/frmkeywarden.h"

#include "core/common/gestionerr.h"
#include "libs/keywarden/modkeywarden.h"
#include "platform/error/runerror.h"
#include "platform/ui/dialogs.h"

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

// Places are given in twips, as the dialog was drawn: 15 twips to a pixel.
QRect Twips(int left, int top, int width, int height) {
    return QRect(left / 15, top / 15, width / 15, height / 15);
}

template <class W> W* Place(W* w, int left, int top, int width, int height) {
    w->setGeometry(Twips(left, top, width, height));
    return w;
}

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
    setFixedSize(4860 / 15, 3015 / 15);

    Frame = Place(new QFrame(this), 0, 0, 4815, 1815);
    Label1 = Place(new QLabel(QStringLiteral("Mot de passe :"), Frame), 120, 480, 1215, 255);
    TxtKeyWarden[0] = Place(new QLineEdit(Frame), 1440, 480, 1815, 285);
    OKButton = Place(new QPushButton(QStringLiteral("OK"), Frame), 3480, 240, 1215, 375);
    CancelButton = Place(new QPushButton(QStringLiteral("Annuler"), Frame), 3480, 720, 1215, 375);
    CmdChange = Place(new QPushButton(QStringLiteral("Change Mot de passe"), Frame), 120, 960, 2535, 375);
    ChkSave = Place(new QCheckBox(QStringLiteral("Mémorise mot de passe pour la journée"), Frame), 120, 1440,
                    3255, 255);

    FrameNew = Place(new QGroupBox(QStringLiteral("Changement de mot de passe"), this), 0, 1800, 4815, 1815);
    Label2 = Place(new QLabel(QStringLiteral("Nouveau"), FrameNew), 120, 480, 975, 255);
    TxtKeyWarden[1] = Place(new QLineEdit(FrameNew), 1200, 480, 1935, 285);
    Label3 = Place(new QLabel(QStringLiteral("Confirmation"), FrameNew), 120, 840, 975, 255);
    TxtKeyWarden[2] = Place(new QLineEdit(FrameNew), 1200, 840, 1935, 285);
    CmdChkOk = Place(new QPushButton(QStringLiteral("OK"), FrameNew), 3360, 480, 1215, 375);
    CmdchgCancel = Place(new QPushButton(QStringLiteral("Annuler"), FrameNew), 3360, 960, 1215, 375);
    FrameNew->hide();

    Stb1 = new QStatusBar(this);
    Stb1->setGeometry(0, height() - 375 / 15, width(), 375 / 15);
    Stb2 = new QStatusBar(this);
    Stb2->setGeometry(0, Stb1->y() - 330 / 15, width(), 330 / 15);
    Stb2Panel1 = Panneau(Stb2);
    Stb1Panel1 = Panneau(Stb1);

    for (QLineEdit* t : TxtKeyWarden) {
        t->setEchoMode(QLineEdit::Password);
        t->installEventFilter(this);
    }
    TxtKeyWarden[1]->setMaxLength(14);
    TxtKeyWarden[2]->setMaxLength(14);
    OKButton->setDefault(true);

    connect(OKButton, &QPushButton::clicked, this, &frmKeyWarden::OKButton_Click);
    connect(CancelButton, &QPushButton::clicked, this, &frmKeyWarden::CancelButton_Click);
    connect(CmdChange, &QPushButton::clicked, this, &frmKeyWarden::CmdChange_Click);
    connect(CmdchgCancel, &QPushButton::clicked, this, &frmKeyWarden::CmdchgCancel_Click);
    connect(CmdChkOk, &QPushButton::clicked, this, &frmKeyWarden::CmdChkOk_Click);

    ModKeyWarden::Valide = false;
}

frmKeyWarden::~frmKeyWarden() = default;

void frmKeyWarden::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    TxtKeyWarden[0]->setFocus();
    ui::PointeurNormal();
}

void frmKeyWarden::closeEvent(QCloseEvent* e) {
    fermeParCase_ = true;
    ModKeyWarden::Valide = false;
    QDialog::closeEvent(e);
}

bool frmKeyWarden::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::FocusIn)
        if (auto* t = qobject_cast<QLineEdit*>(watched)) QTimer::singleShot(0, t, &QLineEdit::selectAll);
    return QDialog::eventFilter(watched, e);
}

void frmKeyWarden::reject() {
    CancelButton_Click();
}

void frmKeyWarden::Refuse(const QString& message) {
    Stb2Panel1->setText(message);
    ui::Beep();
}

void frmKeyWarden::CancelButton_Click() {
    ModKeyWarden::Valide = false;
    done(QDialog::Rejected);
}

void frmKeyWarden::OKButton_Click() {
    bool refuse = false;
    const QString motPasse = TxtKeyWarden[0]->text();
    Instructions(QStringLiteral("OKButton_Click"),
                 {[&] {
                      try {
                          db_ = ModKeyWarden::OuvreBase(ModKeyWarden::NomBaseEnCours, false, motPasse);
                      } catch (const dao::Error& e) {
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
                      ModKeyWarden::Valide = true;
                      done(QDialog::Accepted);
                  }});
}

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

void frmKeyWarden::CmdchgCancel_Click() {
    FrameNew->hide();
    Frame->show();
    db_.Close();
}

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
    Instructions(QStringLiteral("CmdChkOk_Click"),
                 {[&] { db_.NewPassword(TxtKeyWarden[0]->text(), nouveau); }, [&] { db_.Close(); },
                  [&] {
                      TxtKeyWarden[0]->setText(nouveau);
                      OKButton_Click();
                  }});
}
