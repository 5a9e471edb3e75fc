#include "tools/caseshift/frm_casse.h"

#include "core/common/apiini.h"
#include "core/common/defregistre.h"
#include "core/common/fonction.h"
#include "core/common/globals.h"
#include "platform/shell/shell.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/forme.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace caseshift {

namespace {
const QString Titre = QStringLiteral("CaseShift");
} // namespace

Frm_Casse::Frm_Casse(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("Frm_Casse"));
    setWindowTitle(QStringLiteral("Changement Casse Tables Volyra"));
    setFixedSize(ui::Pixels(6600), ui::Pixels(4500));
    auto nomme = [](QWidget* w, const char* nom) {
        w->setObjectName(QString::fromLatin1(nom));
        return w;
    };
    CmdOk = new QPushButton(QStringLiteral("OK"), this);
    nomme(CmdOk, "CmdOk");
    CmdOk->setGeometry(ui::Pixels(240), ui::Pixels(360), ui::Pixels(1200), ui::Pixels(600));
    CmdOk->setStyleSheet(QStringLiteral("background-color: #c0ffc0; font-weight: bold;"));
    CmdQuit = new QPushButton(QStringLiteral("&Quitter"), this);
    nomme(CmdQuit, "CmdQuit");
    CmdQuit->setGeometry(ui::Pixels(240), ui::Pixels(1200), ui::Pixels(1200), ui::Pixels(600));
    CmdQuit->setStyleSheet(QStringLiteral("background-color: #ffc0c0;"));

    Frame1 = new QGroupBox(QStringLiteral("Choix"), this);
    nomme(Frame1, "Frame1");
    Frame1->setGeometry(ui::Pixels(1800), ui::Pixels(120), ui::Pixels(4560), ui::Pixels(1560));
    const char* options[] = {"TOUT EN MAJUSCULE", "tout en minuscule",
                             "Premiere Lettre Majuscule Suivante Minuscule"};
    for (int i = 0; i < 3; ++i) {
        Opt[i] = new QRadioButton(QString::fromUtf8(options[i]), Frame1);
        Opt[i]->setObjectName(QStringLiteral("Opt_%1").arg(i));
        Opt[i]->setGeometry(ui::Pixels(120), ui::Pixels(240 + i * 300), ui::Pixels(4300), ui::Pixels(285));
    }
    Opt[2]->setChecked(true);
    ChkAdr = new QCheckBox(QStringLiteral("Adresse"), Frame1);
    nomme(ChkAdr, "ChkAdr");
    ChkAdr->setGeometry(ui::Pixels(120), ui::Pixels(1180), ui::Pixels(2000), ui::Pixels(285));

    Frame2 = new QGroupBox(QStringLiteral("Tables"), this);
    nomme(Frame2, "Frame2");
    Frame2->setGeometry(ui::Pixels(1800), ui::Pixels(1800), ui::Pixels(4560), ui::Pixels(1200));
    ChkAnimaux = new QCheckBox(QStringLiteral("Animaux"), Frame2);
    nomme(ChkAnimaux, "ChkAnimaux");
    ChkAnimaux->setGeometry(ui::Pixels(120), ui::Pixels(240), ui::Pixels(2000), ui::Pixels(285));
    ChKEleveur = new QCheckBox(QStringLiteral("Eleveur/Acheteur"), Frame2);
    nomme(ChKEleveur, "ChKEleveur");
    ChKEleveur->setGeometry(ui::Pixels(120), ui::Pixels(540), ui::Pixels(2400), ui::Pixels(285));
    ChkCategorie = new QCheckBox(QStringLiteral("Catégorie"), Frame2);
    nomme(ChkCategorie, "ChkCategorie");
    ChkCategorie->setGeometry(ui::Pixels(120), ui::Pixels(840), ui::Pixels(2000), ui::Pixels(285));
    ChkAnimaux->setChecked(true);
    ChKEleveur->setChecked(true);

    Label1 = new QLabel(this);
    nomme(Label1, "Label1");
    Label1->setGeometry(ui::Pixels(120), ui::Pixels(3120), ui::Pixels(6360), ui::Pixels(1260));
    Label1->setFrameStyle(QFrame::Box | QFrame::Plain);
    Label1->setWordWrap(true);
    QFont f = Label1->font();
    f.setPointSizeF(13.5);
    Label1->setFont(f);
    Label1->setCursor(Qt::PointingHandCursor);
    Label1->installEventFilter(this);

    connect(CmdOk, &QPushButton::clicked, this, &Frm_Casse::CmdOk_Click);
    connect(CmdQuit, &QPushButton::clicked, this, &Frm_Casse::CmdQuit_Click);
}

bool Frm_Casse::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Label1 && event->type() == QEvent::MouseButtonRelease) {
        Label1_Click();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void Frm_Casse::Form_Load() {
    const QString dossierPgm = ModFonction::AjouteBackslash(shell::ProgramFolder());
    ModDefRegistre::DefRegistre(false);
    ModDefRegistre::LitDossierJob(dossierPgm);
    SectionIni = QStringLiteral("VOLYRA");
    FichierIni = MonDossierJob + QStringLiteral("Volyra.INI");
    NomBase = APIINI::GetINIString(QStringLiteral("Fichier"), QString());
    Label1->setText(NomBase);
    VersionPgm = caseshift::VersionPgm();
}

void Frm_Casse::Label1_Click() {
    ui::FileRequest r;
    r.fileName = QStringLiteral("*.MDB");
    r.filter = QStringLiteral("Base de Donnée *.MDB|*.MDB|Tous *.*|*.*");
    r.initDir = QDir::currentPath();
    QString chosen;
    if (!ui::dialogs().OpenFile(r, chosen) || chosen.isEmpty()) return;
    NomBase = chosen;
    Label1->setText(NomBase);
}

Choix Frm_Casse::ChoixCoches() const {
    Choix c;
    c.mode = Opt[0]->isChecked()   ? Mode::Majuscule
             : Opt[1]->isChecked() ? Mode::Minuscule
                                   : Mode::PremiereLettre;
    c.eleveur = ChKEleveur->isChecked();
    c.animaux = ChkAnimaux->isChecked();
    c.categorie = ChkCategorie->isChecked();
    c.adresse = ChkAdr->isChecked();
    return c;
}

void Frm_Casse::CmdOk_Click() {
    const Choix choix = ChoixCoches();
    Bilan bilan;
    {
        ui::Sablier sablier;
        CmdOk->setEnabled(false);
        CmdQuit->setEnabled(false);
        QApplication::processEvents();
        Conversion run(
            [](const ModGestionErr::InfoErreur& e) {
                return ui::dialogs().MsgBox(QString::number(e.Number) + QStringLiteral("\r\n") +
                                                e.Description + QStringLiteral("\r\n") + e.Source,
                                            ui::vbAbortRetryIgnore + ui::vbQuestion,
                                            QStringLiteral("CmdOk_Click"));
            },
            [this](const QString& texte) { Label1->setText(texte); });
        bilan = run.Execute(NomBase, choix);
        if (bilan.versionRefusee) {
            ui::PointeurNormal();
            ui::dialogs().MsgBox(TexteVersionRefusee(bilan.versionBase), ui::vbOKOnly + ui::vbExclamation,
                                 Titre);
        } else if (!bilan.abandon) {
            Label1->setText(TexteBilan(bilan, choix));
        }
        CmdOk->setEnabled(true);
        CmdQuit->setEnabled(true);
    }
    if (bilan.versionRefusee || bilan.abandon) return;
    ui::Beep();
    const QString doublons = TexteDoublons(bilan);
    if (!doublons.isEmpty()) ui::dialogs().MsgBox(doublons, ui::vbOKOnly + ui::vbExclamation, Titre);
}

void Frm_Casse::CmdQuit_Click() {
    close();
    QApplication::quit();
}

} // namespace caseshift
