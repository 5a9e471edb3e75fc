/*
 * Runs a modal search in which the user picks one race, and hands its code to the caller. Choisit
 * opens the dialog, whose constructor builds the controls and fills the category list. The search
 * button, or a double-click in the second or third filter, makes ChargeListe query RechercheRaces
 * and fill the list. A double-click on a row stores that row's code in CodeChoisi and accepts the
 * dialog. Choisit reads the code only after an accepted result, so closing the window gives an
 * empty string.
 */
#include "app/races/frmrechercheanimaux.h"

#include "app/races/recherche.h"
#include "core/app/etat.h"
#include "core/app/fenetre.h"
#include "core/common/gestionerr.h"
#include "platform/ui/controles.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/forme.h"

#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

using namespace ui;

frmRechercheAnimaux::frmRechercheAnimaux(QWidget* parent) : QDialog(parent) {
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    ui::Forme(this).Fenetre("frmRechercheAnimaux", QStringLiteral("Recherche Animaux"), 9500, 6500);
    CmbCat = ui::Forme(this).Ajoute<QComboBox>("CmbCat", 120, 120, 4000, 315);
    FrameFiltre = Cadre(this, "FrameFiltre", QStringLiteral("Filtre nom"), 120, 520, 7000, 615);
    for (int i = 0; i < 3; ++i)
        TxtFiltre[static_cast<size_t>(i)] =
            Zone(FrameFiltre, i == 0 ? QStringLiteral("TxtFiltre") : QStringLiteral("TxtFiltre%1").arg(i + 1),
                 60 + 2300 * i, 260, 2200, 285);
    for (QLineEdit* z : {TxtFiltre[1], TxtFiltre[2]}) z->installEventFilter(this);
    CmdOk = ui::Forme(this).Ajoute<QPushButton>("CmdOk", 7300, 640, 1900, 400,
                                                QStringLiteral("Lancer recherche"));
    CmdOk->setDefault(true);
    LstV = ui::Forme(this).Ajoute<QTreeWidget>("LstV", 120, 1250, 9200, 5000);
    LstV->setHeaderLabels({QStringLiteral("Code"), QStringLiteral("Nom")});
    LstV->setColumnWidth(0, ui::Pixels(800));
    LstV->setColumnWidth(1, ui::Pixels(8000));
    LstV->setRootIsDecorated(false);
    connect(CmdOk, &QPushButton::clicked, this, &frmRechercheAnimaux::ChargeListe);
    connect(LstV, &QTreeWidget::itemDoubleClicked, this, &frmRechercheAnimaux::LstV_DblClick);
    Charge();
}

void frmRechercheAnimaux::Charge() {
    // A failure here reaches the caller's handler, as the opening has no handler of its own.
    CmbCat->clear();
    CmbCat->addItems(VolyraRaces::ChoixCategories(ModVOLYRA::Db));
    CmbCat->setCurrentIndex(0);
}

bool frmRechercheAnimaux::eventFilter(QObject* o, QEvent* e) {
    // A double-click in name filter 2 or 3 runs the search.
    if (e->type() == QEvent::MouseButtonDblClick && (o == TxtFiltre[1] || o == TxtFiltre[2])) ChargeListe();
    return QDialog::eventFilter(o, e);
}

void frmRechercheAnimaux::ChargeListe() {
    // Cleared before the checks, so a refused, failed or empty search leaves no rows of the
    // previous one to pick.
    LstV->clear();
    // Row 0 is "* - Toutes" and an empty box has index -1; both give an empty category, which
    // means all. Otherwise the first character is the code: "3 - Lapins" gives "3".
    const QString categorie = CmbCat->currentIndex() > 0 ? CmbCat->currentText().left(1) : QString();
    if (TxtFiltre[0]->text().isEmpty()) {
        ModVOLYRA::Message(QStringLiteral("Nom obligatoire pour la recherche"));
        return;
    }
    std::vector<VolyraRaces::RaceTrouvee> races;
    if (!ModVOLYRA::Garde(QStringLiteral("frmRechercheAnimaux.ChargeListe"), [&] {
            races = VolyraRaces::RechercheRaces(
                ModVOLYRA::Db, categorie, {TxtFiltre[0]->text(), TxtFiltre[1]->text(), TxtFiltre[2]->text()});
        }))
        return;
    if (races.empty()) {
        ModVOLYRA::Message(QStringLiteral("Aucune race trouvée"));
        return;
    }
    // Each item is owned by LstV, its parent. Column 0 must hold the code, as LstV_DblClick reads
    // it there.
    for (const auto& r : races) new QTreeWidgetItem(LstV, {r.CodeAni, r.Noms});
    LstV->setCurrentItem(LstV->topLevelItem(0));
    LstV->setFocus();
}

void frmRechercheAnimaux::LstV_DblClick() {
    const QTreeWidgetItem* item = LstV->currentItem();
    CodeChoisi = item ? item->text(0) : QString();
    accept();
}

QString frmRechercheAnimaux::Choisit(QWidget* parent) {
    frmRechercheAnimaux f(parent);
    return f.exec() == QDialog::Accepted ? f.CodeChoisi : QString();
}
