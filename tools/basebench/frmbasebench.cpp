#include "tools/basebench/frmbasebench.h"

#include "core/common/boiteoutil.h"
#include "libs/keywarden/clskeywarden.h"
#include "platform/shell/shell.h"
#include "platform/ui/dialogs.h"

#include <QApplication>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>

namespace basebench {

namespace {
constexpr double kTwips = 15.0; // twips per pixel at 96 dpi
int px(int twips) {
    return static_cast<int>(twips / kTwips);
}
const QString kTitre = QStringLiteral("Outils Base de Donnée");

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
    setObjectName(QStringLiteral("BaseBench"));
    setWindowTitle(Titre());
    auto name = [](QWidget* w, const char* n) { w->setObjectName(QString::fromLatin1(n)); };
    Label1 = new QLabel(this);
    name(Label1, "Label1");
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    Label1->setWordWrap(true);
    Label1->setGeometry(px(120), px(120), px(3375), px(1935));
    CmdCompacter = new QPushButton(QStringLiteral("Compacter Base de Donnée"), this);
    name(CmdCompacter, "CmdCompacter");
    CmdCompacter->setGeometry(px(120), px(2160), px(3375), px(495));
    CmdClear = new QPushButton(QStringLiteral("Effacer Table"), this);
    name(CmdClear, "CmdClear");
    CmdClear->setGeometry(px(120), px(2760), px(3375), px(495));
    CmdQuitter = new QPushButton(QStringLiteral("&Quitter"), this);
    name(CmdQuitter, "CmdQuitter");
    CmdQuitter->setGeometry(px(120), px(3360), px(3375), px(495));

    Frame1 = new QGroupBox(QStringLiteral("Liste des Tables"), this);
    name(Frame1, "Frame1");
    Frame1->setGeometry(px(3600), px(120), px(3015), px(3735));
    List1 = new QListWidget(Frame1);
    name(List1, "List1");
    List1->setGeometry(px(120), px(300), px(2775), px(2775));
    CmdFermer = new QPushButton(QStringLiteral("&Annuler"), Frame1);
    name(CmdFermer, "CmdFermer");
    CmdFermer->setGeometry(px(120), px(3135), px(2775), px(495));
    Frame1->hide();

    // One format only: the engine writes every database in its own format.
    FrameVersion = new QGroupBox(QStringLiteral("Choix Version DB"), this);
    name(FrameVersion, "FrameVersion");
    FrameVersion->setGeometry(px(360), px(360), px(3015), px(2655));
    OptVer = new QRadioButton(QStringLiteral("40"), FrameVersion);
    name(OptVer, "OptVer");
    OptVer->setGeometry(px(240), px(300), px(2535), px(300));
    LblFormat =
        new QLabel(QStringLiteral("Un seul format de base de donnée : celui du programme (version 4.0). "
                                  "La base est compactée dans ce format."),
                   FrameVersion);
    name(LblFormat, "LblFormat");
    LblFormat->setWordWrap(true);
    LblFormat->setGeometry(px(240), px(660), px(2535), px(900));
    CmdOk = new QPushButton(QStringLiteral("Continuer Compacter"), FrameVersion);
    name(CmdOk, "CmdOk");
    CmdOk->setGeometry(px(240), px(1620), px(2535), px(435));
    CmdAnn = new QPushButton(QStringLiteral("Annuler Compacter"), FrameVersion);
    name(CmdAnn, "CmdAnn");
    CmdAnn->setGeometry(px(240), px(2100), px(2535), px(435));
    FrameVersion->hide();

    Stb1 = new QStatusBar(this);
    name(Stb1, "Stb1");
    Stb1->setSizeGripEnabled(false);
    Stb1Panel = new QLabel(Stb1);
    Stb1->addWidget(Stb1Panel, 1);
    Etroit();

    connect(CmdCompacter, &QPushButton::clicked, this, &BaseBench::CmdCompacter_Click);
    connect(CmdOk, &QPushButton::clicked, this, &BaseBench::CmdOk_Click);
    connect(CmdAnn, &QPushButton::clicked, this, &BaseBench::CmdAnn_Click);
    connect(CmdClear, &QPushButton::clicked, this, &BaseBench::CmdClear_Click);
    connect(List1, &QListWidget::itemClicked, this, &BaseBench::List1_Click);
    connect(CmdFermer, &QPushButton::clicked, this, &BaseBench::CmdFermer_Click);
    connect(CmdQuitter, &QPushButton::clicked, this, &BaseBench::CmdQuitter_Click);
    connect(OptVer, &QRadioButton::toggled, this, [this](bool on) {
        if (on) VersionChoisie = OptVer->text().toInt();
    });
}

void BaseBench::Etroit() {
    setFixedSize(px(3690), px(4380));
    Stb1->setGeometry(0, height() - px(300), width(), px(300));
}

void BaseBench::Boutons(bool enabled) {
    CmdCompacter->setEnabled(enabled);
    CmdClear->setEnabled(enabled);
}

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
    if (!ui::dialogs().OpenFile(req, chosen) || chosen.isEmpty()) return false;
    Chemin = chosen;
    elements_ = BaseBench1::ExtraireElement(chosen);
    Label1->setText(Description(QFileInfo(chosen).size()));
    Label1->setFrameStyle(QFrame::Box | QFrame::Plain);
    return true;
}

bool BaseBench::OuvreBase(const QString& path) {
    for (;;) {
        try {
            try {
                Db = dao::DBEngine::OpenDatabase(path);
                return true;
            } catch (const dao::Error& e) {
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
            if (MotPasseBase == PrjKeyWarden::AucunMotPasse()) {
                MotPasseBase.clear();
                return false;
            }
            Db = dao::DBEngine::OpenDatabase(path, false, false,
                                             QStringLiteral("MS Access; pwd=") + MotPasseBase);
            return true;
        } catch (...) {
            const auto e = ModGestionErr::ErreurCourante();
            // No operation goes on without an open database: Ignore gives up as Abort does.
            if (ui::dialogs().MsgBox(QStringLiteral("Erreur ") + e.Description,
                                     ui::vbAbortRetryIgnore + ui::vbQuestion,
                                     QStringLiteral("OuvreBase")) != ui::vbRetry)
                return false;
        }
    }
}

void BaseBench::CmdCompacter_Click() {
    if (!Ouvre()) return;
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
    Db.Close();
    if (!fini || format == 0) return;
    // Whatever format the file says, it is compacted into the engine's one format.
    VersionChoisie = 0;
    OptVer->setChecked(true);
    VersionChoisie = BaseBench1::FormatMoteur;
    Stb1Panel->setText(QStringLiteral("Compactage en Cours"));
    Boutons(false);
    CmdOk->setDefault(true);
    FrameVersion->move(px(360), px(360));
    FrameVersion->show();
    FrameVersion->raise();
}

void BaseBench::CmdOk_Click() {
    if (VersionChoisie != 0) {
        qint64 apres = 0;
        const QString titre = QStringLiteral("Compacter_BD ") + Chemin;
        bool fini = false;
        {
            ui::Sablier sablier;
            QApplication::processEvents();
            fini = ModGestionErr::Etapes(titre,
                                         {[&] { apres = BaseBench1::Compacter_BD(Chemin, MotPasseBase); }},
                                         ModGestionErr::DemandeOutil(titre));
        }
        if (fini && apres > 0) {
            Label1->setText(Label1->text() + QStringLiteral("\nTaille Aprés = ") + taille(apres));
            ui::Beep();
        }
    }
    CmdAnn_Click();
}

void BaseBench::CmdAnn_Click() {
    Stb1Panel->clear();
    Boutons(true);
    FrameVersion->hide();
    CmdOk->setDefault(false);
    MotPasseBase.clear();
}

void BaseBench::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && FrameVersion->isVisible()) {
        CmdAnn_Click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void BaseBench::CmdClear_Click() {
    if (!Ouvre()) return;
    setFixedSize(px(6750), height());
    Stb1->setGeometry(0, height() - px(300), width(), px(300));
    Boutons(false);
    if (!OuvreBase(Chemin)) {
        CmdFermer_Click(); // back to idle rather than a window where only "Quitter" works
        return;
    }
    Frame1->show();
    List1->clear();
    try {
        tables_ = BaseBench1::ListeTables(Db);
    } catch (...) {
        ui::dialogs().MsgBox(ModGestionErr::TexteErreurOutil(ModGestionErr::ErreurCourante(), false),
                             ui::vbOKOnly, QStringLiteral("Effacer Table"));
        tables_.clear();
    }
    for (std::size_t i = 0; i < tables_.size(); ++i) {
        auto* item = new QListWidgetItem(
            tables_[i].Nom + QLatin1Char('\t') + QString::number(tables_[i].Lignes), List1);
        item->setData(Qt::UserRole, static_cast<int>(i));
    }
}

void BaseBench::List1_Click(QListWidgetItem* item) {
    if (!item || !Db.isOpen()) return;
    const auto& t = tables_.at(item->data(Qt::UserRole).toInt());
    if (ui::dialogs().MsgBox(QStringLiteral("Voulez vous effacer la table ") + t.Nom +
                                 QStringLiteral("\n\nCette table contient ") + QString::number(t.Lignes) +
                                 QStringLiteral(" enregistrements"),
                             ui::vbQuestion + ui::vbYesNo + ui::vbDefaultButton2,
                             QStringLiteral("Effacer Table")) != ui::vbYes)
        return;
    CmdFermer->setEnabled(false);
    {
        ui::Sablier sablier;
        Stb1Panel->setText(BaseBench1::OrdreEffacement(t.Nom) + QStringLiteral(" en cours"));
        QApplication::processEvents();
        try {
            BaseBench1::EffaceTable(Db, t.Nom);
            Stb1Panel->setText(QStringLiteral("Table Effacée"));
        } catch (...) {
            Stb1Panel->clear();
            ui::dialogs().MsgBox(ModGestionErr::TexteErreurOutil(ModGestionErr::ErreurCourante(), false),
                                 ui::vbOKOnly, QStringLiteral("Effacer Table"));
        }
    }
    CmdFermer->setEnabled(true);
}

void BaseBench::CmdFermer_Click() {
    Etroit();
    Boutons(true);
    Db.Close();
    Frame1->hide();
    Stb1Panel->clear();
}

void BaseBench::CmdQuitter_Click() {
    Db.Close();
    close();
}

} // namespace basebench
