/*
 * Dialog that gives one cage an honour prize. Recherche fills the list from the code typed,
 * LstV_ItemCheck keeps a single row ticked, and CmdOK_Click hands the ticked number to
 * EnregistrePrixHonneur and closes only if no refusal text comes back. The caller must set NCage
 * after construction and before the window is shown, since the search and the saving both use it.
 */
#include "app/awards/frmph.h"

#include "app/awards/prixhonneur.h"
#include "core/app/etat.h"
#include "core/app/fenetre.h"
#include "platform/ui/controles.h"
#include "platform/ui/forme.h"

#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

using namespace ui;

// codePH is kept by reference, so the caller's string must outlive the dialog.
frmPH::frmPH(QString& codePH, QWidget* parent) : QDialog(parent), codePH_(codePH) {
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    Forme(this).Fenetre("frmPH", QStringLiteral("Maintenance Prix d'honneur"), 8745, 6720);
    Label1 = Etiquette(this, QStringLiteral("Prix"), 120, 120, 1095, 255, "Label1");
    Label1->setFrameShape(QFrame::Box);
    TxtPH = Zone(this, "TxtPH", 1320, 120, 1215, 285, 5);
    LstV = Forme(this).Ajoute<QTreeWidget>("LstV", 0, 480, 6855, 6135);
    LstV->setRootIsDecorated(false);
    LstV->setHeaderLabels(
        {QStringLiteral("Numero"), QStringLiteral("Code"), QStringLiteral("Nom"), QStringLiteral("Fait")});
    for (int c = 0; c < 4; ++c) LstV->setColumnWidth(c, Pixels(std::array{800, 800, 3000, 500}[c]));
    LstV->hide();
    CmdOK = Bouton(this, "CmdOK", QStringLiteral("OK"), 7200, 360, 1215, 375);
    CmdAnn = Bouton(this, "CmdAnn", QStringLiteral("Annuler"), 7200, 840, 1215, 375);
    // OK stays off until a search has found at least one prize.
    CmdOK->setEnabled(false);
    TxtPH->setText(codePH_);
    TxtPH->installEventFilter(this);
    connect(TxtPH, &QLineEdit::returnPressed, this, &frmPH::Recherche);
    connect(LstV, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* i, int c) {
        if (c == 0) LstV_ItemCheck(i);
    });
    connect(CmdOK, &QPushButton::clicked, this, &frmPH::CmdOK_Click);
    connect(CmdAnn, &QPushButton::clicked, this, &QDialog::reject);
}

// The first search waits for the first showing because NCage is still 0 in the constructor;
// charge_ keeps a later showing from searching again.
void frmPH::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (charge_) return;
    charge_ = true;
    if (!TxtPH->text().isEmpty()) Recherche();
}

bool frmPH::eventFilter(QObject* o, QEvent* e) {
    if (o == TxtPH && e->type() == QEvent::MouseButtonDblClick) Recherche();
    return QDialog::eventFilter(o, e);
}

void frmPH::Recherche() {
    ModVOLYRA::Garde(QStringLiteral("frmPH.Recherche"), [this] {
        // Filling sets check states, which would send itemChanged and run LstV_ItemCheck on a
        // half-filled list.
        const QSignalBlocker b(LstV);
        LstV->clear();
        for (const VolyraAwards::PrixOffert& p :
             VolyraAwards::CherchePrix(ModVOLYRA::Db, TxtPH->text(), NCage)) {
            auto* i = new QTreeWidgetItem(LstV, {QString::number(p.NumeroPH), p.CodePH, p.NomPH,
                                                 p.Fait ? QStringLiteral("Oui") : QStringLiteral("Non")});
            i->setFlags(i->flags() | Qt::ItemIsUserCheckable);
            i->setCheckState(0, p.DeLaCage ? Qt::Checked : Qt::Unchecked);
        }
        LstV->show();
        CmdOK->setEnabled(LstV->topLevelItemCount() > 0);
    });
}

void frmPH::LstV_ItemCheck(QTreeWidgetItem* item) {
    // Unticking a row is left alone, so the list may end with no tick at all.
    if (item->checkState(0) != Qt::Checked) return;
    // Without the blocker, each row unticked below would call this method again.
    const QSignalBlocker b(LstV);
    for (int i = 0; i < LstV->topLevelItemCount(); ++i)
        if (LstV->topLevelItem(i) != item) LstV->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
}

void frmPH::CmdOK_Click() {
    // 0 stands for no row ticked and is passed on as such.
    int choisi = 0;
    for (int i = 0; i < LstV->topLevelItemCount() && !choisi; ++i)
        if (LstV->topLevelItem(i)->checkState(0) == Qt::Checked)
            choisi = LstV->topLevelItem(i)->text(0).toInt();
    QString refus;
    if (!ModVOLYRA::Garde(
            QStringLiteral("frmPH.CmdOK_Click"),
            [&] { refus = VolyraAwards::EnregistrePrixHonneur(ModVOLYRA::Db, NCage, choisi); },
            ModVOLYRA::Reprise::Aucune))
        return;
    if (!refus.isEmpty()) {
        ModVOLYRA::Message(refus);
        return;
    }
    accept();
}

// accept(), reject() and closing the window end here, so the text typed goes back to the caller on
// Annuler too.
void frmPH::done(int r) {
    codePH_ = TxtPH->text();
    QDialog::done(r);
}
