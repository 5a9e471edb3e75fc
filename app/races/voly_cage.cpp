/*
 * Runs a tool window that looks up one cage and shows its items, its rings and, on request, its
 * past sales. Typing, Enter, a double click and AfficheCage lead to TxtCage_DblClick, which reads
 * the cage into info_ and fills the window from it; a ring search first turns the ring into a cage
 * number and goes the same way. The flag aCopier_ links the number box, the copy box and the
 * lookup, so that a repeated lookup adds no second clipboard line. The item ticks are read in the
 * constructor and written back in closeEvent.
 */
#include "app/races/voly_cage.h"

#include "core/app/etat.h"
#include "core/app/fenetre.h"
#include "core/app/recherches.h"
#include "core/app/saisie.h"
#include "core/app/tables.h"
#include "core/common/gestionerr.h"
#include "platform/ui/controles.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/forme.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

using namespace VolyraRaces;
using namespace ui;

namespace {
// In the form's unit, which ui::Pixels converts for resize. List1 sits at 6480 - 200 = 6280 and is
// 1700 high, so it ends at 7980 and needs the taller 8355 window.
constexpr int Hauteur = 6480, HauteurHistorique = 8355, Largeur = 9600;
}

Voly_Cage::Voly_Cage(QWidget* parent) : QDialog(parent) {
    setWindowFlags(Qt::Tool | Qt::MSWindowsFixedSizeDialogHint);
    ui::Forme(this).Fenetre("Voly_Cage", QStringLiteral("Information Cage"), Largeur, Hauteur);
    Etiquette(this, QStringLiteral("N° de cage"), 120, 150, 1000, 255);
    TxtCage = Zone(this, "TxtCage", 1150, 120, 1000, 285);
    Etiquette(this, QStringLiteral("ou N° Bague"), 2300, 150, 1100, 255);
    TxtBague = Zone(this, "TxtBague", 3450, 120, 1800, 285);
    ChkCopie = Case(this, "ChkCopie", QStringLiteral("Copie presse-papier"), 5400, 120, 2200, 285);
    CmdFermer = Bouton(this, "CmdFermer", QStringLiteral("&Fermer"), 7900, 80, 1335, 400);
    // Escape is bound to the button so that it goes through close() and closeEvent, where the
    // ticks are stored.
    CmdFermer->setShortcut(QKeySequence(Qt::Key_Escape));
    Frame0 = Cadre(this, "Frame0", QStringLiteral("Cage N° "), 120, 560, 9300, 5400);
    int y = 280;
    for (size_t i = 0; i < ChkOpt.size(); ++i) {
        ChkOpt[i] = Case(Frame0, QStringLiteral("ChkOpt_%1").arg(i), LegendesInfoCage[i], 120, y, 1800, 255);
        const int lignes = i == 1 ? 4 : 1;
        for (int l = 0; l < lignes; ++l) {
            Valeurs[i].push_back(Etiquette(Frame0, QString(), 2000, y, 3400, 255));
            y += 270;
        }
        connect(ChkOpt[i], &QCheckBox::clicked, this, [this] { TxtCage->setFocus(); });
    }
    LstV = ui::Forme(Frame0).Ajoute<QTreeWidget>("LstV", 5500, 280, 3700, 3500);
    CmdAch = Bouton(Frame0, "CmdAch", QStringLiteral("Acheteur"), 5500, 3900, 1400, 345);
    CmdAch->hide();
    List1 = ui::Forme(this).Ajoute<QListWidget>("List1", 120, Hauteur - 200, 9300, 1700);
    List1->hide();
    Frame0->hide();

    // Enter (13) goes round the digit filter unchanged, because returnPressed starts the lookup.
    FiltreTouches(TxtCage, [](int& t) { return t == 13 ? t : ModVOLYRA::FiltreChiffre(t); });
    // QLineEdit has no double-click signal, so eventFilter catches the event for both boxes.
    TxtCage->installEventFilter(this);
    TxtBague->installEventFilter(this);
    connect(TxtCage, &QLineEdit::textChanged, this, &Voly_Cage::TxtCage_Change);
    connect(TxtCage, &QLineEdit::returnPressed, this, &Voly_Cage::TxtCage_DblClick);
    connect(TxtBague, &QLineEdit::returnPressed, this, &Voly_Cage::TxtBague_DblClick);
    connect(ChkCopie, &QCheckBox::clicked, this, &Voly_Cage::ChkCopie_Click);
    connect(CmdAch, &QPushButton::clicked, this, &Voly_Cage::CmdAch_Click);
    connect(CmdFermer, &QPushButton::clicked, this, &QDialog::close);

    TxtCage->setText(QStringLiteral("0"));
    // Item i is stored under PM as InCage0 to InCage13; closeEvent must write the same keys.
    for (size_t i = 0; i < ChkOpt.size(); ++i)
        ChkOpt[i]->setChecked(
            ModVOLYRA::LitTables(QStringLiteral("PM"), QStringLiteral("InCage%1").arg(i), 1, 1).toInt() != 0);
    Charge();
}

// The items ticked stay as the user left them in the open window (they are stored when it closes).
void Voly_Cage::Charge() {
    // Handed to LitInfoCage at the next lookup; a cage already on display keeps its values until
    // then.
    pointsDiv10_ = ModVOLYRA::LitTables(QStringLiteral("PM"), QStringLiteral("GPEDIV10"), 2, false).toBool();
}

void Voly_Cage::TxtCage_Change() {
    // Set before the lookup below, which tests it: an edited number counts as a new cage for the
    // copy. A number shorter than LongueurNCage waits for Enter or a double click.
    aCopier_ = true;
    if (TxtCage->text().size() == ModVOLYRA::LongueurNCage) TxtCage_DblClick();
}

void Voly_Cage::AfficheCage(const QString& ncage) {
    {
        const QSignalBlocker b(TxtCage);
        TxtCage->setText(ncage);
    }
    // With the signals blocked TxtCage_Change does not run, so the flag it would raise is raised
    // here; otherwise a cage given after a copied one would add no line.
    aCopier_ = true;
    TxtCage_DblClick();
}

void Voly_Cage::TxtCage_DblClick() {
    // The sale history belongs to the cage shown before, so it is hidden and the window goes back
    // to its short height.
    List1->hide();
    resize(width(), ui::Pixels(Hauteur));
    bool nombre = false;
    const long n = TxtCage->text().toLong(&nombre);
    // Emptied before the read, so that a text that is no number, or a read that yields nothing,
    // ends in the beep below and not with the previous cage's data.
    info_.reset();
    if (nombre)
        ModVOLYRA::Garde(QStringLiteral("Voly_Cage.TxtCage_DblClick"),
                         [&] { info_ = LitInfoCage(ModVOLYRA::Db, n, pointsDiv10_); });
    if (!info_) {
        ModVOLYRA::Bip();
        Frame0->hide();
        TxtCage->setFocus();
        TxtCage->selectAll();
        return;
    }
    Frame0->setTitle(QStringLiteral("Cage N° ") + TxtCage->text());
    // Labels beyond the texts received are blanked: if item 1 brings two texts, its labels 2 and 3
    // are cleared of what the last cage left there.
    for (size_t i = 0; i < Valeurs.size(); ++i)
        for (size_t l = 0; l < Valeurs[i].size(); ++l)
            Valeurs[i][l]->setText(l < static_cast<size_t>(info_->Items[i].size())
                                       ? info_->Items[i][static_cast<int>(l)]
                                       : QString());
    CmdAch->setVisible(info_->Vendu);
    Frame0->show();
    ModVOLYRA::EnteteLstVBague(LstV);
    ModVOLYRA::LstVBagueCharge(LstV, info_->CageID, false, false);
    // A number typed to its full length is looked up as it is typed; the Enter or double click
    // that follows shows the same cage again and copies no second line.
    if (ChkCopie->isChecked() && aCopier_) {
        aCopier_ = false;
        std::array<bool, 14> coches{};
        for (size_t i = 0; i < coches.size(); ++i) coches[i] = ChkOpt[i]->isChecked();
        const QString ligne = LigneCopie(TxtCage->text(), *info_, coches);
        // TexteCopie gathers the lines since copy mode was ticked, and the clipboard gets the
        // whole text each time: after three cages it holds three lines joined by CR LF.
        TexteCopie = TexteCopie.size() < 2 ? ligne : TexteCopie + QStringLiteral("\r\n") + ligne;
        QApplication::clipboard()->clear();
        QApplication::clipboard()->setText(TexteCopie);
    }
    TxtCage->setFocus();
    // With the whole number selected, the next digit typed replaces it and a new number starts
    // from length 1.
    TxtCage->selectAll();
}

void Voly_Cage::TxtBague_DblClick() {
    std::vector<long> cages;
    ModVOLYRA::Garde(QStringLiteral("Voly_Cage.TxtBague_DblClick"),
                     [&] { cages = CagesDeBague(ModVOLYRA::Db, TxtBague->text()); });
    if (cages.empty()) {
        Frame0->hide();
        return;
    }
    if (cages.size() > 1)
        ModVOLYRA::Message(QStringLiteral("ATTENTION %1 cages ont ce N° de Bague").arg(cages.size()));
    // When several cages carry the ring, the first of the list is shown. AfficheCage leaves the
    // focus in the cage box, hence the return to the ring box after it.
    AfficheCage(QString::number(cages.front()));
    TxtBague->setFocus();
}

void Voly_Cage::CmdAch_Click() {
    resize(width(), ui::Pixels(HauteurHistorique));
    List1->show();
    // Cleared before the number is checked, so a text that is no number leaves an empty list and
    // not the sales of another cage.
    List1->clear();
    bool nombre = false;
    const long n = TxtCage->text().toLong(&nombre);
    if (!nombre) return;
    ModVOLYRA::Garde(QStringLiteral("Voly_Cage.CmdAch_Click"),
                     [&] { List1->addItems(HistoriqueVentes(ModVOLYRA::Db, n)); });
}

void Voly_Cage::ChkCopie_Click() {
    if (ChkCopie->isChecked()) {
        // Ticking starts a new collection, and raising the flag lets the cage already in the box
        // be its first line. Unticking leaves the gathered text and the clipboard as they are.
        TexteCopie.clear();
        QApplication::clipboard()->clear();
        aCopier_ = true;
    }
    TxtCage->setFocus();
}

bool Voly_Cage::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::MouseButtonDblClick) {
        if (o == TxtCage) TxtCage_DblClick();
        if (o == TxtBague) TxtBague_DblClick();
    }
    // The double click is passed on after the lookup, so the edit box still handles it.
    return QDialog::eventFilter(o, e);
}

void Voly_Cage::closeEvent(QCloseEvent* e) {
    ModVOLYRA::Garde(QStringLiteral("Voly_Cage.Form_Unload"), [&] {
        for (size_t i = 0; i < ChkOpt.size(); ++i)
            ModVOLYRA::EcritTables(QStringLiteral("PM"), QStringLiteral("InCage%1").arg(i),
                                   QStringLiteral("Info Cage ") + LegendesInfoCage[i],
                                   ChkOpt[i]->isChecked() ? 1 : 0, false);
    });
    QDialog::closeEvent(e);
}
