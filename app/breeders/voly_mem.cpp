/*
 * Lets the user pick a registered breeder, edit the memo of that registration and save it.
 * Choosing a name reads the memo, keeps its code, its name and the text as read, then opens the
 * memo frame and locks the list. "&OK" hands all of this to EcritMemo with the typed text, and
 * "&Annuler" closes the frame without writing. Whether the frame is hidden is what tells Charge if
 * an edit is under way.
 */
#include "app/breeders/voly_mem.h"

#include "app/breeders/memo.h"
#include "core/app/etat.h"
#include "core/app/fenetre.h"
#include "core/app/fin.h"
#include "core/app/geometrie.h"
#include "core/common/gestionerr.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/forme.h"

#include <QComboBox>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace VolyraBreeders;

namespace {
const QString Nom = QStringLiteral("Voly_Mem");

const QString SchemaLift =
    QStringLiteral("\nLancer le programme SchemaLift, pour modifier la base de donnée");
} // namespace

Voly_Mem::Voly_Mem(QWidget* parent) : QWidget(parent, Qt::Tool) {
    ui::Forme f(this);
    f.Fenetre(Nom, QStringLiteral("Mémo Eleveur Inscrit"), 7000, 6000);
    CmbEle = f.Ajoute<QComboBox>("CmbEle", 120, 120, 4500, 315);
    CmdFermer = f.Ajoute<QPushButton>("CmdFermer", 4800, 100, 1000, 400, QStringLiteral("&Fermer"));
    CmdQuit = f.Ajoute<QPushButton>("CmdQuit", 5850, 100, 1000, 400, QStringLiteral("&Quitter"));
    FrameMemo = f.Ajoute<QGroupBox>("FrameMemo", 0, 900, 7000, 5100, QStringLiteral("Mémo"));
    FrameMemo->hide();
    ui::Forme m(FrameMemo);
    TxtMemo = m.Ajoute<QPlainTextEdit>("TxtMemo", 100, 300, 6800, 4140);
    TxtMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    CmdOK = m.Ajoute<QPushButton>("CmdOK", 1500, 4550, 1500, 450, QStringLiteral("&OK"));
    CmdAnn = m.Ajoute<QPushButton>("CmdAnn", 3500, 4550, 1500, 450, QStringLiteral("&Annuler"));
    connect(CmbEle, &QComboBox::activated, this, [this] { CmbEle_Click(); });
    connect(CmdOK, &QPushButton::clicked, this, [this] { CmdOK_Click(); });
    connect(CmdAnn, &QPushButton::clicked, this, [this] { CmdAnn_Click(); });
    connect(CmdFermer, &QPushButton::clicked, this, &QWidget::close);
    connect(CmdQuit, &QPushButton::clicked, this, [] { ModVOLYRA::FinProgramme(); });

    ModVOLYRA::Garde(Nom + QStringLiteral(".Form_Load"), [this] { ModSizeFrm::RestaureTaille(this, false); });
    // Comes after the frame is built and hidden, because Charge tests the frame before anything
    // else.
    Charge();
}

void Voly_Mem::Charge() {
    // A memo being edited keeps its breeder.
    if (!FrameMemo->isHidden()) return;
    ModVOLYRA::Garde(Nom + QStringLiteral(".Form_Load"), [this] {
        CmbEle->clear();
        const QStringList noms = NomsInscrits(ModVOLYRA::Db);
        if (noms.isEmpty()) ModVOLYRA::Message(QStringLiteral("Aucune Inscription"));
        CmbEle->addItems(noms);
        // addItems selects the first name of an empty box; -1 leaves no breeder chosen. A change
        // made from code does not emit activated, so no memo opens here.
        CmbEle->setCurrentIndex(-1);
    });
    ui::PointeurNormal();
}

Voly_Mem::~Voly_Mem() = default;

void Voly_Mem::CmbEle_Click() {
    MemoInscrit m;
    bool lu = false;
    ModVOLYRA::Garde(Nom + QStringLiteral(".CmdEle_Click"), [&] {
        try {
            m = LitMemo(ModVOLYRA::Db, CmbEle->currentText());
            lu = true;
        } catch (const dao::Error& e) {
            // 3265 is the engine's "item not found in this collection": the memo column is
            // missing. Other errors go on to Garde. Either way lu stays false and the members keep
            // their previous values.
            if (e.Number() != 3265) throw;
            ModVOLYRA::Message(QStringLiteral("Le Champ mémo n'existe pas") + SchemaLift);
        }
    });
    ui::PointeurNormal();
    if (!lu) return;
    if (m.Etat == ChoixMemo::EleveurInconnu) {
        ModVOLYRA::Message(QStringLiteral("Eleveur non trouvé dans les inscriptions"));
        return;
    }
    if (m.Etat == ChoixMemo::InscriptionInconnue) {
        ModVOLYRA::Message(QStringLiteral("Inscription non Trouvé"));
        return;
    }
    code_ = m.Code;
    nom_ = CmbEle->currentText();
    TxtMemo->clear();
    TxtMemo->setPlainText(m.Texte);
    // The box's own form of the memo (its lines end in LF): what "&OK" finds when nothing was typed.
    lu_ = m;
    lu_.Texte = TxtMemo->toPlainText();
    FrameMemo->show();
    // With the list locked, code_, nom_ and lu_ go on describing the text shown until CmdAnn_Click
    // unlocks it.
    CmbEle->setEnabled(false);
}

void Voly_Mem::CmdOK_Click() {
    bool ecrit = false;
    QString avis;
    ModVOLYRA::Garde(Nom + QStringLiteral(".CmdOk_Click"), [&] {
        try {
            // A notice can come back from a call that succeeded, so success is held in ecrit and
            // not deduced from an empty avis.
            avis = EcritMemo(ModVOLYRA::Db, code_, lu_, TxtMemo->toPlainText(), nom_);
            ecrit = true;
        } catch (const dao::Error& e) {
            if (e.Number() != 3315) throw;
            // The frame stays open with what was typed; the stored memo is unchanged.
            ModVOLYRA::Message(QStringLiteral("Le Champ mémo n'accepte pas de valeur Null") + SchemaLift);
        }
    });
    ui::PointeurNormal();
    if (!ecrit) return;
    if (!avis.isEmpty()) ModVOLYRA::Message(avis);
    // Hides the frame before the window closes: left visible, it would make Charge return early at
    // the next opening and keep the old list.
    CmdAnn_Click();
    if (LoadViaInscription) close();
}

void Voly_Mem::CmdAnn_Click() {
    FrameMemo->hide();
    CmbEle->setEnabled(true);
}

void Voly_Mem::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (isMinimized()) return;
    const int l = ui::Twips(width()), h = ui::Twips(height());
    ui::Forme::Deplace(FrameMemo, 0, 900, l, std::max(0, h - 900));
    // 960 covers the 300 above the text and the strip of buttons below it. At 7000 x 6000 this
    // gives 6800 x 4140, the constructor's figures.
    ui::Forme::Deplace(TxtMemo, 100, 300, std::max(0, l - 200), std::max(0, h - 900 - 960));
}

void Voly_Mem::closeEvent(QCloseEvent* event) {
    // "&Fermer" and the close that follows a save both pass here; "&Quitter" calls FinProgramme
    // instead.
    ModSizeFrm::SauveTaille(this);
    QWidget::closeEvent(event);
}
