/*
 * Dialog that sets the margins, type size and alignment of the award table, and prints it. The
 * constructor builds the controls, fills them from the stored settings and remembers the margins
 * as they then stand. Printing takes its values from the controls and stores the type size at
 * once, while the margins wait for the window to close. Closing compares them with the remembered
 * state, so that state must be taken after the controls are filled.
 */
#include "app/lists/frmtableau.h"

#include "app/lists/tableau.h"
#include "core/app/ecarts.h"
#include "core/app/etat.h"
#include "core/app/fenetre.h"
#include "core/app/fin.h"
#include "core/app/impression.h"
#include "core/app/progression.h"
#include "core/app/saisie.h"
#include "platform/print/printer.h"
#include "platform/ui/controles.h"
#include "platform/ui/forme.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace VolyraLists;

namespace {
const QString Titre = QStringLiteral("frmTableau");
// The sizes offered; the values themselves serve as indexes into OptSize, so it needs a slot 8.
constexpr int Tailles[] = {4, 5, 6, 8};
} // namespace

frmTableau::frmTableau(QWidget* parent) : QDialog(parent) {
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    ui::Forme(this).Fenetre(Titre, QStringLiteral("Tableau"), 5520, 3240);
    FrameMarge =
        ui::Cadre(this, "FrameMarge", QStringLiteral("Marge Impression en mm"), 120, 120, 3000, 1575);
    const char* legendes[] = {"Haut de Page", "Marge Gauche", "Marge droite"};
    for (int i = 0; i < 3; ++i) {
        ui::Etiquette(FrameMarge, QString::fromUtf8(legendes[i]), 120, 375 + i * 390, 1900, 255);
        TxtMrg[static_cast<size_t>(i)] =
            ui::Zone(FrameMarge, QStringLiteral("TxtMrg%1").arg(i), 2160, 330 + i * 390, 600, 315, 2);
        ui::FiltreTouches(TxtMrg[static_cast<size_t>(i)], [](int& k) { return ModVOLYRA::FiltreChiffre(k); });
    }
    SSFrame1 = ui::Cadre(this, "SSFrame1", QStringLiteral("Taille Police"), 3240, 120, 2160, 1575);
    for (int i = 0; i < 4; ++i) {
        const int t = Tailles[i];
        QRadioButton* o = ui::Option(SSFrame1, QStringLiteral("OptSize%1").arg(t), QString::number(t), 240,
                                     330 + i * 285, 1000);
        OptSize[static_cast<size_t>(t)] = o;
        // The clicked signal comes from the user only, so the setChecked of the loading does not
        // pass through here. The size is captured by value because t ends with its loop turn.
        connect(o, &QRadioButton::clicked, this, [this, t] { Taille = t; });
    }
    ChkCadreDroite =
        ui::Case(this, "ChkCadreDroite", QStringLiteral("Aligne récompense à droite"), 120, 1830, 5280, 285);
    CmdPrint =
        ui::Bouton(this, "CmdPrint", QStringLiteral("Imprime Tableau récompense"), 120, 2280, 2700, 495);
    CmdFermer = ui::Bouton(this, "CmdFermer", QStringLiteral("&Fermer"), 2940, 2280, 1155, 495);
    CmdQuit = ui::Bouton(this, "CmdQuit", QStringLiteral("&Quitter"), 4215, 2280, 1185, 495);
    CmdPrint->setDefault(true);
    connect(CmdPrint, &QPushButton::clicked, this, [this] { CmdPrint_Click(); });
    connect(CmdFermer, &QPushButton::clicked, this, [this] { close(); });
    // Closing comes first so that closeEvent stores the margins before the program is ended.
    connect(CmdQuit, &QPushButton::clicked, this, [this] {
        close();
        ModVOLYRA::FinProgramme();
    });

    ModVOLYRA::Garde(Titre + QStringLiteral(".Form_Load"), [this] {
        const ReglagesTableau r = LitReglagesTableau();
        TxtMrg[0]->setText(QString::number(r.Haut));
        TxtMrg[1]->setText(QString::number(r.Gauche));
        TxtMrg[2]->setText(QString::number(r.Droite));
        ChkCadreDroite->setChecked(r.AligneDroite);
        Taille = r.Taille;
        // Taille must be one of the four sizes here, as only their slots hold a button.
        OptSize[static_cast<size_t>(Taille)]->setChecked(true);
        // Taken from the controls rather than from r, so that closing compares two states read in
        // the same way. It has to stay last: any control filled later would look like a change
        // made by the user.
        marges_.Retient(LignesMarges(reglages()));
    });
}

// The values follow the member order of ReglagesTableau. An empty margin box reads as 0.
ReglagesTableau frmTableau::reglages() const {
    return {TxtMrg[0]->text().toInt(), TxtMrg[1]->text().toInt(), TxtMrg[2]->text().toInt(),
            ChkCadreDroite->isChecked(), Taille};
}

void frmTableau::CmdPrint_Click() {
    if (!ModVOLYRA::LancePrint(false)) return;
    const QString titre = Titre + QStringLiteral(".CmdPrint_Click");
    ModVOLYRA::Garde(
        titre,
        [&] {
            ModVOLYRA::Occupation o;
            o.titre = QStringLiteral("Edition Tableau Récompense");
            o.sablier = true;
            // Lives until the end of this block, so the early return for an empty table ends the
            // progress too.
            ModVOLYRA::EnProgression prog(this, o);
            // An empty or zero top or left margin prints as 1 mm, and the box says so.
            for (QLineEdit* z : {TxtMrg[0], TxtMrg[1]})
                if (z->text().toInt() <= 0) z->setText(QStringLiteral("1"));
            // Stored before the cages are read, so the chosen size is kept even when there is
            // nothing to print.
            EnregistreTaille(Taille);
            const std::vector<CageTableau> cages = CagesTableau(ModVOLYRA::Db);
            // Leaves before the layout and the printing, so no empty table is started.
            if (cages.empty()) return;
            const print::Printer& p = print::printer();
            const auto d = DisposeTableau(p.ScaleWidth(), p.ScaleHeight(), TxtMrg[0]->text().toInt(),
                                          TxtMrg[1]->text().toInt(), TxtMrg[2]->text().toInt(), Taille);
            ImprimeTableau(cages, d, ChkCadreDroite->isChecked(), ModVOLYRA::NomPolice,
                           {[&](long fait, long total) {
                                // The count starts at 1 for the first cage, hence the minus 1: a
                                // count of 3 shows the number of cages[2].
                                prog.Statut(QString::number(cages[static_cast<size_t>(fait - 1)].NCage));
                                prog.Avance(fait, total);
                            },
                            [] { return AnnuleTraitement; }});
        },
        ModVOLYRA::Reprise::Aucune, ModVOLYRA::DemandeMessage(titre));
}

// Runs for the window's own close button as well as for CmdFermer and CmdQuit, so the margins are
// stored whichever way it is left.
void frmTableau::closeEvent(QCloseEvent* e) {
    // Only what was changed here since the load: another station's margins are kept, and told
    // when they were changed here too.
    QStringList ecarts;
    // The list is declared outside the guarded block so that the message can follow the storing.
    // If the storing fails before filling it, the list stays empty and no notice of differences
    // appears.
    ModVOLYRA::Garde(Titre + QStringLiteral(".Form_Unload"),
                     [&] { ecarts = EnregistreMarges(marges_, reglages()); });
    if (!ecarts.isEmpty()) ModVOLYRA::Message(ModVOLYRA::AvisEcarts(ecarts));
    // Reached whatever the storing gave: the window closes in any case.
    e->accept();
}
