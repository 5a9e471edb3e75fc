/*
 * Edits the ring numbers and weights of one cage at a time in memory, then writes the whole list
 * to the database. A cage number or a breeder fills cages_, position_ picks a cage in it, and
 * Affecte loads its rows into lignes, from which the tree is redrawn. LigneCourante, counted from
 * 1 with 0 for none, ties the text boxes to a row, and Modifie decides whether leaving asks first.
 * With SaisieInscription set, the choice of cage is skipped and the window closes after saving;
 * that flag, CageID and TxtCage must be set before ChargeBague runs.
 */
#include "app/races/voly_bague.h"

#include "app/races/voly_cage.h"
#include "core/app/etat.h"
#include "core/app/fenetre.h"
#include "core/app/message.h"
#include "core/app/recherches.h"
#include "core/app/saisie.h"
#include "core/app/tables.h"
#include "core/common/gestionerr.h"
#include "platform/ui/controles.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/forme.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>

using namespace VolyraRaces;
using namespace ui;
using ModVOLYRA::Message;

namespace {
const QColor RougeClair(255, 0, 0); // colour 12 of the classic palette
} // namespace

Voly_Bague::Voly_Bague(QWidget* parent) : QDialog(parent) {
    setWindowFlags(Qt::Window);
    ui::Forme(this).Fenetre("Voly_Bague", QStringLiteral("Saisie N° Bague"), 6600, 5600);
    Frame1 = Cadre(this, "Frame1", QString(), 120, 120, 6300, 1000);
    Etiquette(Frame1, QStringLiteral("N° de Cage"), 120, 300, 1100, 255);
    TxtCage = Zone(Frame1, "TxtCage", 1250, 280, 1000, 285);
    Etiquette(Frame1, QStringLiteral("Eleveur"), 2400, 300, 800, 255);
    CmbEle = ui::Forme(Frame1).Ajoute<QComboBox>("CmbEle", 3250, 280, 2900, 315);
    Frame2 = Cadre(this, "Frame2", QStringLiteral("N° de Cage : "), 120, 1200, 6300, 4000);
    LstV = ui::Forme(Frame2).Ajoute<QTreeWidget>("LstV", 120, 300, 4000, 3500);
    Etiquette(Frame2, QStringLiteral("N° de Bague"), 4250, 300, 1900, 255);
    TxtBague = Zone(Frame2, "TxtBague", 4250, 560, 1900, 285);
    Etiquette(Frame2, QStringLiteral("Poids"), 4250, 900, 1900, 255);
    TxtPoids = Zone(Frame2, "TxtPoids", 4250, 1160, 1900, 285);
    CmdOk[0] = Bouton(Frame2, "CmdOk_0", QStringLiteral("Ok"), 4250, 1550, 1900, 345);
    CmdOk[1] = Bouton(Frame2, "CmdOk_1", QStringLiteral("Sauve et suivant"), 4250, 1950, 1900, 345);
    CmdAdd = Bouton(Frame2, "CmdAdd", QStringLiteral("Ajoute"), 4250, 2350, 1900, 345);
    CmdDel = Bouton(Frame2, "CmdDel", QStringLiteral("&Supprimer"), 4250, 2750, 1900, 345);
    CmdAnn = Bouton(Frame2, "CmdAnn", QStringLiteral("Retour Choix"), 4250, 3300, 1900, 345);
    Frame2->hide();
    CmdOk[0]->setEnabled(false);
    CmdOk[1]->setEnabled(false);
    TxtBague->setMaxLength(
        ModVOLYRA::LitTables(QStringLiteral("PM"), QStringLiteral("LenBague"), 1, 12).toInt());
    // Key 13 is Enter: it bypasses the numeric filter because the returnPressed links below depend
    // on it.
    for (QLineEdit* z : {TxtPoids, TxtCage})
        FiltreTouches(z, [](int& t) { return t == 13 ? t : ModVOLYRA::FiltreNumDecimal(t); });
    connect(TxtBague, &QLineEdit::returnPressed, this, [this] { TxtPoids->setFocus(); });
    // Enter here only stores the row in memory, as CmdOk_Click(0) does; nothing reaches the
    // database.
    connect(TxtPoids, &QLineEdit::returnPressed, this, [this] {
        if (LigneCourante > 0) CmdOk_Click(0);
    });
    connect(TxtCage, &QLineEdit::returnPressed, this, &Voly_Bague::TxtCage_DblClick);
    connect(CmbEle, &QComboBox::activated, this, &Voly_Bague::CmbEle_Click);
    // The tree counts from 0 and LigneCourante from 1. An item that is not top-level gives -1,
    // hence 0, which LstV_Click rejects.
    connect(LstV, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* it) { LstV_Click(LstV->indexOfTopLevelItem(it) + 1); });
    connect(CmdOk[0], &QPushButton::clicked, this, [this] { CmdOk_Click(0); });
    connect(CmdOk[1], &QPushButton::clicked, this, [this] { CmdOk_Click(1); });
    connect(CmdAdd, &QPushButton::clicked, this, &Voly_Bague::CmdAdd_Click);
    connect(CmdDel, &QPushButton::clicked, this, &Voly_Bague::CmdDel_Click);
    connect(CmdAnn, &QPushButton::clicked, this, &Voly_Bague::CmdAnn_Click);
}

// The cage window is created without a parent in Affecte, so no Qt parent frees it. When none was
// opened the pointer is null and delete does nothing.
Voly_Bague::~Voly_Bague() {
    delete info_.data();
}

void Voly_Bague::ChargeBague() {
    ui::Sablier sablier;
    // The entry panel covers the choice panel when shown.
    ui::Forme::Deplace(Frame2, ui::Twips(Frame2->x()), ui::Twips(Frame1->y()), ui::Twips(Frame2->width()),
                       ui::Twips(Frame2->height()));
    // Computed after the move above: with the entry panel raised to the top of the choice panel,
    // the window needs only that panel's height plus a margin.
    resize(width(), Frame2->y() + ui::Pixels(435) + Frame2->height());
    // Moving to the left edge leaves the room on the right where Affecte puts the cage window.
    move(0, y());
    ModVOLYRA::EnteteLstVBague(LstV);
    if (SaisieInscription) {
        OuvreSaisie();
        CmdAnn->setText(QStringLiteral("Retour Inscription"));
        CmdOk[1]->setText(QStringLiteral("Sauve et Retour"));
        return;
    }
    Charge();
}

// The registered breeders, read again at each opening (a registration saved since is in the list).
void Voly_Bague::Charge() {
    // The breeder list serves only the choice panel, which registration entry never uses.
    if (SaisieInscription) return;
    ModVOLYRA::Garde(QStringLiteral("Voly_Bague.ChargeBague"), [this] {
        CmbEle->clear();
        // Each item carries the breeder's code as its data, which CmbEle_Click hands to the cage
        // search.
        for (const VolyraRaces::EleveurInscrit& e : VolyraRaces::EleveursInscrits(ModVOLYRA::Db))
            CmbEle->addItem(e.nom, e.code);
    });
    CmbEle->setEnabled(CmbEle->count() > 0);
    // Qt selects the first item when an empty combo is filled; -1 undoes that so no breeder looks
    // chosen. The change does not open a cage, since activated fires only on a user's choice.
    CmbEle->setCurrentIndex(-1);
    if (CmbEle->count() == 0) {
        ui::PointeurNormal();
        Message(QStringLiteral("Aucun Eleveur inscrit"));
        return;
    }
    // The number is reset only while the choice panel is in use; during an entry it stays as it
    // was.
    if (Frame2->isHidden()) TxtCage->setText(QStringLiteral("0"));
}

// Replaces the whole cage list, with a breeder's code from the combo or none when searching by
// number. position_ indexes this list, so callers must set it again before calling OuvreSaisie.
void Voly_Bague::ouvreCages(const std::optional<QVariant>& codeEle) {
    cages_ = VolyraRaces::CagesBaguees(ModVOLYRA::Db, codeEle);
}

void Voly_Bague::TxtCage_DblClick() {
    bool nombre = false;
    const long n = TxtCage->text().toLong(&nombre);
    if (!ModVOLYRA::Garde(QStringLiteral("Voly_Bague.TxtCage_DblClick"), [&] {
            // Thrown inside Garde so that an empty box or text such as "12a" is handled like a
            // failed query, and the method stops there.
            if (!nombre) throw ModGestionErr::Erreur(13, QStringLiteral("Type incompatible"));
            ouvreCages(std::nullopt);
        }))
        return;
    const auto it = std::find_if(cages_.begin(), cages_.end(), [n](const Cage& c) { return c.NCage == n; });
    if (it == cages_.end()) {
        Message(QStringLiteral("N° de cage ") + TxtCage->text() + QStringLiteral(" non trouvé"));
        return;
    }
    // The full list is kept, not just the cage found, so saving can move on to the next one. With
    // cages 5, 8 and 9, typing 8 sets position_ to 1 and the next save opens 9.
    position_ = static_cast<size_t>(it - cages_.begin());
    OuvreSaisie();
}

void Voly_Bague::CmbEle_Click(int index) {
    if (index < 0) return;
    if (!ModVOLYRA::Garde(QStringLiteral("Voly_Bague.CmbEle_Click"),
                          [&] { ouvreCages(CmbEle->itemData(index)); }))
        return;
    if (cages_.empty()) {
        Message(QStringLiteral("Pas de cage pour cet Eleveur"));
        return;
    }
    position_ = 0;
    OuvreSaisie();
}

void Voly_Bague::OuvreSaisie() {
    Frame2->show();
    TxtBague->setFocus();
    // Must come before Affecte: a sold cage makes Affecte call CmdAnn_Click, which enables this
    // panel again. Disabled afterwards, the choice panel would stay blocked.
    Frame1->setEnabled(false);
    Affecte();
    Modifie = false;
}

// Loads the rows of the cage at position_, or of the CageID already set when the entry comes from
// a registration. Called for the first cage and again after each save that moves on.
void Voly_Bague::Affecte() {
    if (!SaisieInscription) {
        const Cage& c = cages_[position_];
        if (c.Vendu) {
            ModVOLYRA::RepMsg(QStringLiteral("Cage Déja vendu"), QStringLiteral("Voly_Bague.Affecte"),
                              ui::MessageOk);
            // Cleared first so that CmdAnn_Click returns to the choice panel without asking about
            // saving.
            Modifie = false;
            CmdAnn_Click();
            return;
        }
        if (!info_) info_ = new Voly_Cage;
        const int largeurInfo = info_->width();
        // Goes to the left edge if it fits there, otherwise to the right of this window. With a
        // cage window 400 pixels wide, x() at 500 gives 0, while x() at 0 gives width() plus the
        // gap.
        info_->move(x() > largeurInfo ? 0 : x() + width() + ui::Pixels(500), y());
        info_->AfficheCage(QString::number(c.NCage));
        info_->show();
        Frame2->setTitle(QStringLiteral("N° de Cage : %1").arg(c.NCage));
        CageID = c.CageID;
    } else {
        Frame2->setTitle(QStringLiteral("N° de Cage : ") + TxtCage->text());
    }
    TxtBague->clear();
    TxtPoids->setText(QStringLiteral("0"));
    // Stays 0 if the cage has no rows, so CmdOk_Click then has no row to overwrite.
    LigneCourante = 0;
    ModVOLYRA::Garde(QStringLiteral("Voly_Bague.Affecte"),
                     [this] { ChargeSaisie(lignes, CageID, SaisieInscription); });
    afficheListe();
    // Needs the tree already redrawn, because it selects the matching item there.
    if (!lignes.empty()) LstV_Click(1);
    activeSaisie(!lignes.empty());
    TxtBague->setFocus();
}

// Rebuilds the tree so that item n is lignes[n]. Rows marked for deletion are shown in red rather
// than skipped, since clicks and LigneCourante rely on equal positions. LigneCourante itself is
// left untouched.
void Voly_Bague::afficheListe() {
    LstV->clear();
    for (const LigneSaisie& l : lignes) {
        auto* it = new QTreeWidgetItem(LstV, {l.NBague, l.Poids, l.Acheteur, l.BagueID});
        it->setTextAlignment(1, Qt::AlignRight);
        if (l.Supprimer || l.Marquee)
            for (int c = 0; c < 2; ++c) it->setForeground(c, RougeClair);
        it->setData(0, Qt::UserRole, l.Supprimer ? QStringLiteral("DELETE") : QString());
    }
}

void Voly_Bague::activeSaisie(bool actif) {
    CmdOk[0]->setEnabled(actif);
    CmdOk[1]->setEnabled(actif);
}

// Takes a row counted from 1 and ignores one out of range. Selecting the item from code does not
// emit itemClicked, so the method does not call itself again.
void Voly_Bague::LstV_Click(int ligne) {
    if (ligne < 1 || ligne > static_cast<int>(lignes.size())) return;
    LigneCourante = ligne;
    TxtBague->setText(lignes[static_cast<size_t>(ligne - 1)].NBague);
    TxtPoids->setText(lignes[static_cast<size_t>(ligne - 1)].Poids);
    LstV->setCurrentItem(LstV->topLevelItem(ligne - 1));
    TxtBague->setFocus();
}

// Both buttons copy the text boxes into the current row. Index 0 stops there; index 1 also writes
// the list, then closes the window in registration mode or moves to the next cage.
void Voly_Bague::CmdOk_Click(int index) {
    if (LigneCourante > 0 && LigneCourante <= static_cast<int>(lignes.size())) {
        LigneSaisie& l = lignes[static_cast<size_t>(LigneCourante - 1)];
        l.NBague = TxtBague->text();
        l.Poids = TxtPoids->text();
        afficheListe();
        Modifie = true;
    }
    if (index == 0) {
        TxtBague->setFocus();
        return;
    }
    QStringList gardees;
    QString avis;
    const bool travail = SaisieInscription;
    // All or nothing: after a failure the list still matches the table.
    if (!ModVOLYRA::Garde(QStringLiteral("Voly_Bague.CmdOk_Click"), [&] {
            // Registration entry writes to the working database, the normal mode to the main one.
            gardees = EnregistreBagues(travail ? ModVOLYRA::DbTravail : ModVOLYRA::Db, CageID, lignes,
                                       travail, &avis);
        }))
        return;
    if (!avis.isEmpty()) Message(avis);
    for (const QString& n : gardees)
        Message(QStringLiteral("Impossible de supprimer cette ligne, qui est déja vendue") +
                QStringLiteral("\n") + n);
    // Reset before close() or CmdAnn_Click, which would otherwise ask about rows that were just
    // saved.
    Modifie = false;
    if (SaisieInscription) {
        close();
        return;
    }
    // Advances before testing: with three cages, saving the last takes position_ from 2 to 3 and
    // returns to the choice panel.
    if (++position_ >= cages_.size()) {
        CmdAnn_Click();
        return;
    }
    Affecte();
}

// Appends a row from the text boxes. A ring number with weight 0 is accepted, as is a weight
// without a ring number, but not both missing. A weight that LitPoids cannot read is raised as an
// error within Garde.
void Voly_Bague::CmdAdd_Click() {
    ModVOLYRA::Garde(QStringLiteral("Voly_Bague.CmdAdd_Click"), [this] {
        double poids = 0;
        if (!LitPoids(TxtPoids->text(), poids))
            throw ModGestionErr::Erreur(13, QStringLiteral("Type incompatible"));
        if (poids == 0 && TxtBague->text().isEmpty()) {
            Message(QStringLiteral("Saisir un N° de bague ou Un poids"));
            return;
        }
        LigneSaisie l;
        l.NBague = TxtBague->text();
        l.Poids = TxtPoids->text();
        lignes.push_back(l);
        afficheListe();
        // The new row becomes the current one: a fourth row gives 4, shown at tree index 3. The
        // boxes already hold its values.
        LigneCourante = static_cast<int>(lignes.size());
        LstV->setCurrentItem(LstV->topLevelItem(LigneCourante - 1));
        activeSaisie(true);
        CmdDel->setEnabled(true);
        Modifie = true;
        TxtBague->setFocus();
    });
}

void Voly_Bague::CmdDel_Click() {
    if (LigneCourante < 1 || LigneCourante > static_cast<int>(lignes.size())) return;
    LigneSaisie& l = lignes[static_cast<size_t>(LigneCourante - 1)];
    // A ring held by a buyer or an invoice stays, whatever name the list shows.
    if (l.Vendue) {
        Message(QStringLiteral("Impossible de supprimer cette ligne, qui est déja vendue"));
        return;
    }
    if (!l.nouvelle()) {
        // A stored row is only marked, and stays in the list until EnregistreBagues handles it on
        // saving.
        l.Supprimer = true;
        afficheListe();
    } else {
        // A row not yet stored can simply leave the list. The reference l is invalid from here on,
        // so it must not be used below.
        lignes.erase(lignes.begin() + (LigneCourante - 1));
        afficheListe();
        LigneCourante = 1;
        if (lignes.empty()) {
            LigneCourante = 0;
            activeSaisie(false);
            CmdDel->setEnabled(false);
        } else {
            LstV_Click(1);
            activeSaisie(true);
        }
    }
    Modifie = true;
}

// Returns true when leaving may go ahead. Answering yes saves nothing here: it returns false, and
// the caller stays on the entry with its rows so the user can save them. Any other answer drops
// the changes.
bool Voly_Bague::demandeSauve() {
    if (!Modifie) return true;
    if (Message(QStringLiteral("Voulez vous sauver avant de quitter"), ui::vbYesNo | ui::vbQuestion,
                windowTitle()) == ui::vbYes)
        return false;
    // Keeps closeEvent from asking a second time when CmdAnn_Click goes on to close the window.
    Modifie = false;
    return true;
}

// Returns false if the user chose to stay. Otherwise it closes the window in registration mode, or
// swaps the entry panel for the choice panel.
bool Voly_Bague::CmdAnn_Click() {
    if (!demandeSauve()) return false;
    if (SaisieInscription) {
        close();
        return true;
    }
    // Enabled before the focus call, since a disabled panel's box cannot take the focus.
    Frame1->setEnabled(true);
    TxtCage->setFocus();
    Frame2->hide();
    if (info_) info_->hide();
    return true;
}

void Voly_Bague::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    TxtBague->setFocus();
}

void Voly_Bague::closeEvent(QCloseEvent* e) {
    // Unsaved rings are asked about as the return button does.
    if (!demandeSauve()) {
        // Ignoring the event keeps the window open with its unsaved rows.
        e->ignore();
        return;
    }
    // The cage window is a separate top-level window and would stay on screen by itself.
    if (info_) info_->close();
    QDialog::closeEvent(e);
}
