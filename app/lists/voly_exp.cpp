/*
 * Lets the user choose a table, fields, a sort order and filters, and types the matching people
 * into a Word document. The constructor builds the dialog with the start button disabled until
 * OptTable_Click has set the boxes and filters that fit the chosen table. The two lists pass sort
 * fields back and forth, and at the start Choix gathers the state of the controls into one
 * ChoixExport. CmdLancer_Click turns that into a header and lines, opens a template, types the
 * lines with progress, then saves and shows EXPORT.docx. Several control arrays are indexed by
 * enum values, so their order matters.
 */
#include "app/lists/voly_exp.h"

#include "core/app/etat.h"
#include "core/app/fenetre.h"
#include "core/app/modword.h"
#include "core/app/progression.h"
#include "core/common/fonction.h"
#include "core/common/globals.h"
#include "platform/ui/controles.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/forme.h"
#include "platform/word/templates.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

using namespace VolyraLists;

namespace {
const QString Titre = QStringLiteral("Voly_Exp");
// The order is that of the Exp constants: entry i labels ChkField[i], whose tick becomes
// Champs[i]. Moving one caption alone would put it on another field's box.
const char* const LegendesChamps[NbrChampsExport] = {"&Nom",
                                                     "Adresse &1",
                                                     "Adresse &2",
                                                     "&Code Postal",
                                                     "&Ville",
                                                     "&Pays",
                                                     "&Indicatif",
                                                     "&Téléphone",
                                                     "&Dernière Partici. Elev.",
                                                     "&Dernière Partici. Ache.",
                                                     "Numéro d'éleveur",
                                                     "Adresse mail"};
} // namespace

Voly_Exp::Voly_Exp(QWidget* parent) : QDialog(parent) {
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    // Kept in a member and called by CmdLancer_Click once the document is saved, so it must hold a
    // function before the first click.
    Montre = [](const QString& chemin) { ModWord::MontreDocument(chemin); };
    ui::Forme(this).Fenetre(Titre, QStringLiteral("Exportation vers Word"), 10800, 5880);

    Frame1 = ui::Cadre(this, "Frame1", QStringLiteral("Choix Tables"), 120, 120, 2760, 1620);
    // The position of a caption is cast to TableExport in OptTable_Click and Choix, so it must
    // keep to the order of that enum.
    const char* tables[] = {"&Eleveur", "&Acheteur", "&Juge", "Eleveur et Acheteur"};
    for (int i = 0; i < 4; ++i) {
        OptTable[static_cast<size_t>(i)] = ui::Option(Frame1, QStringLiteral("OptTable%1").arg(i),
                                                      QString::fromUtf8(tables[i]), 120, 300 + i * 300, 2520);
        // Qt sends clicked for a click by the user or through click(), not for setChecked().
        // Ticking an option by code therefore leaves the fields, the filters and the start button
        // as they were.
        connect(OptTable[static_cast<size_t>(i)], &QRadioButton::clicked, this,
                [this, i] { OptTable_Click(i); });
    }

    Frame2 = ui::Cadre(this, "Frame2", QStringLiteral("Choix Champs"), 3000, 120, 3240, 3840);
    for (int i = 0; i < NbrChampsExport; ++i) {
        QCheckBox* c = ui::Case(Frame2, QStringLiteral("ChkField%1").arg(i),
                                QString::fromUtf8(LegendesChamps[i]), 120, 300 + i * 290, 3000, 255);
        // The fields up to the telephone start shown and ticked. The later ones depend on the
        // table and stay hidden until one is chosen.
        c->setChecked(i <= ExpTel);
        c->setVisible(i <= ExpTel);
        ChkField[static_cast<size_t>(i)] = c;
    }

    Frame3 = ui::Cadre(this, "Frame3", QStringLiteral("Ordre"), 6360, 120, 4320, 3840);
    ui::Etiquette(Frame3, QStringLiteral("Liste Champs possible"), 120, 300, 1980, 255);
    ui::Etiquette(Frame3, QStringLiteral("Liste Champs Choisis"), 2220, 300, 1980, 255);
    List1 = ui::Forme(Frame3).Ajoute<QListWidget>("List1", 120, 600, 1980, 3120);
    List2 = ui::Forme(Frame3).Ajoute<QListWidget>("List2", 2220, 600, 1980, 3120);
    // All sort fields start on the left. A click moves an entry across, so a field is in one list
    // at a time and cannot be chosen twice.
    List1->addItems(ChampsTri());
    connect(List1, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* i) { List1_Click(List1->row(i)); });
    connect(List2, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* i) { List2_Click(List2->row(i)); });

    const QString cadres[] = {QStringLiteral("Membre"), QStringLiteral("Participant"), LegendeTag(1),
                              LegendeTag(2)};
    // Indexed by the value of Filtre, which Choix casts back from the position: 0 for "Non", 1 for
    // "Oui". The order on screen is set apart from it, below.
    const char* options[] = {"Non", "Oui", "Tous"};
    for (int f = 0; f < 4; ++f) {
        QGroupBox* g =
            ui::Cadre(this, QStringLiteral("FrameSel%1").arg(f), cadres[f], 120 + f * 1500, 4080, 1380, 1200);
        FrameSel[static_cast<size_t>(f)] = g;
        // "Oui", "Non", "Tous" from the top.
        const int ordre[] = {1, 0, 2};
        for (int k = 0; k < 3; ++k) {
            const int o = ordre[k];
            OptSel[static_cast<size_t>(f)][static_cast<size_t>(o)] =
                ui::Option(g, QStringLiteral("OptSel%1_%2").arg(f).arg(o), QString::fromLatin1(options[o]),
                           120, 270 + k * 285, 1140);
        }
        OptSel[static_cast<size_t>(f)][FiltreTous]->setChecked(true);
    }

    CmdLancer = ui::Bouton(this, "CmdLancer", QStringLiteral("&Ok"), 7560, 4680, 1455, 495);
    CmdFermer = ui::Bouton(this, "CmdFermer", QStringLiteral("&Fermer"), 9180, 4680, 1455, 495);
    CmdLancer->setEnabled(false);
    connect(CmdLancer, &QPushButton::clicked, this, [this] { CmdLancer_Click(); });
    connect(CmdFermer, &QPushButton::clicked, this, [this] { close(); });
}

// Fits the dialog to the chosen table: hides the filters and fields that do not apply to it and
// allows the start.
void Voly_Exp::OptTable_Click(int index) {
    const auto t = static_cast<TableExport>(index);
    NomTable = VolyraLists::NomTable(t);
    FrameSel[0]->setVisible(FiltresMembre(t));
    FrameSel[1]->setVisible(FiltresMembre(t));
    FrameSel[2]->setVisible(FiltresTag(t));
    FrameSel[3]->setVisible(FiltresTag(t));
    // Begins after the telephone, as the fields before it are offered for every table and keep the
    // user's ticks.
    for (int i = ExpDerPrt; i < NbrChampsExport; ++i) {
        QCheckBox* c = ChkField[static_cast<size_t>(i)];
        // The test that follows uses isVisibleTo, because isVisible is false for every box as long
        // as the dialog itself is not on screen, and all of them would lose their ticks.
        c->setVisible(ChampVisible(t, i));
        // A box hidden is unticked too.
        if (!c->isVisibleTo(this)) c->setChecked(false);
    }
    CmdLancer->setEnabled(true);
}

void Voly_Exp::List1_Click(int ligne) {
    if (ligne < 0) return;
    // takeItem hands over the item and addItem takes it in, so nothing is copied or deleted. It
    // goes to the end: the order of the clicks is the order of the sort.
    List2->addItem(List1->takeItem(ligne));
}

void Voly_Exp::List2_Click(int ligne) {
    if (ligne < 0) return;
    List1->addItem(List2->takeItem(ligne));
}

ChoixExport Voly_Exp::Choix() const {
    ChoixExport c;
    for (int i = 0; i < 4; ++i)
        if (OptTable[static_cast<size_t>(i)]->isChecked()) c.Table = static_cast<TableExport>(i);
    // In the order of the four filter groups on screen, so that filtres[f] is the target of row f
    // of OptSel.
    Filtre* filtres[] = {&c.Membre, &c.Participant, &c.Tag1, &c.Tag2};
    for (int f = 0; f < 4; ++f)
        for (int o = 0; o < 3; ++o)
            if (OptSel[static_cast<size_t>(f)][static_cast<size_t>(o)]->isChecked())
                *filtres[f] = static_cast<Filtre>(o);
    for (int i = 0; i < NbrChampsExport; ++i)
        c.Champs[static_cast<size_t>(i)] = ChkField[static_cast<size_t>(i)]->isChecked();
    // Read from top to bottom: the first entry becomes the main sort field.
    for (int i = 0; i < List2->count(); ++i) c.Tri << List2->item(i)->text();
    return c;
}

void Voly_Exp::CmdLancer_Click() {
    const ChoixExport c = Choix();
    const QString entete = EnteteExport(c);
    // An empty header means that no ticked box gives a column, so it stops here before anything is
    // read.
    if (entete.isEmpty()) {
        ModVOLYRA::Message(QStringLiteral("Choisissez au moins un champ à exporter"));
        return;
    }
    const QString titre = Titre + QStringLiteral(".CmdLancer_Click");
    ModVOLYRA::Garde(
        titre,
        [&] {
            std::vector<QString> premiers;
            // All lines are read before Word is opened, so a choice that matches nobody ends with
            // a message and no document.
            const std::vector<QString> lignes = LignesExport(ModVOLYRA::Db, c, &premiers);
            if (lignes.empty()) {
                ModVOLYRA::Message(QStringLiteral("Personne ne correspond à ces criteres"));
                return;
            }
            ModVOLYRA::Occupation o;
            o.titre = QStringLiteral("Génération Liste ") + NomTable + QStringLiteral(" dans Word");
            o.statut = o.titre;
            o.sablier = true;
            ModVOLYRA::EnProgression prog(this, o);
            QString modele = MonDossierJob + word::TemplateFileName(word::TemplateKind::AddressExport);
            // Without the export template the user is told and the plain one is used, which is
            // written first if it is missing too.
            if (!ModFonction::FichierExiste(modele)) {
                ui::dialogs().MsgBox(QStringLiteral("Fichier modele n existe pas\n") + modele +
                                         QStringLiteral("\nEssai avec Normal.Dot"),
                                     ui::vbOKOnly | ui::vbExclamation, ModVOLYRA::TitreApplication());
                modele = MonDossierJob + word::TemplateFileName(word::TemplateKind::Normal);
                if (!ModFonction::FichierExiste(modele))
                    word::WriteTemplate(word::TemplateKind::Normal, modele);
            }
            // Has to come before AppWord is dereferenced; when Word does not open, the run ends
            // here.
            if (!ModWord::OuvreWord(modele, true)) return;
            word::Document& doc = *ModWord::AppWord;
            // Cleared for each run, or a cancel left over from an earlier one would stop the
            // typing at the first person.
            AnnuleTraitement = false;
            TapeExport(doc, entete, lignes, [&](int fait, int total) {
                // The first column is shown only when a sort was chosen. fait counts the persons
                // already typed, so it is also the index of the next one.
                if (!c.Tri.isEmpty()) prog.Statut(premiers[static_cast<size_t>(fait)]);
                prog.Avance(fait, total);
                return !AnnuleTraitement;
            });
            prog.Statut(QStringLiteral("Enregistrement EXPORT.docx dans WORD"));
            DernierDocument = MonDossierVoly + QStringLiteral("EXPORT.docx");
            // Reached after a cancel as well: the document is then saved and shown with the lines
            // typed so far.
            doc.SaveAs(DernierDocument);
            Montre(DernierDocument);
        },
        ModVOLYRA::Reprise::Aucune, ModVOLYRA::DemandeMessage(titre));
}
