/*
 * Dialog that exports the prize list to a Word document. The constructor builds the controls and
 * loads the two name options and the template path; CmdChoix_Click changes that path, and
 * CmdOK_Click reads the prize lines, opens Word on the template, has the lines written, saves and
 * shows the result. FichierModele is the state they share. A newly chosen template is stored in
 * the ini file at once, while the two check boxes are stored only when the window closes.
 */
#include "app/awards/frmpalmares.h"

#include "app/awards/palmares.h"
#include "core/app/etat.h"
#include "core/app/fenetre.h"
#include "core/app/modword.h"
#include "core/app/progression.h"
#include "core/app/tables.h"
#include "core/common/apiini.h"
#include "core/common/gestionerr.h"
#include "core/common/globals.h"
#include "platform/ui/controles.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/forme.h"
#include "platform/word/templates.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QPushButton>

using namespace ui;

namespace {
const QString Cle = QStringLiteral("ModelePalmares");
}

Palmares::Palmares(QWidget* parent) : QDialog(parent) {
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    Forme(this).Fenetre("Palmares", QStringLiteral("Exportation Palmarès vers Word"), 4755, 3240);
    SSFrame1 = Cadre(this, "SSFrame1", QString(), 120, 120, 3135, 1215);
    ChkCat = Case(SSFrame1, "ChkCat", QStringLiteral("Nom de la Catégorie"), 240, 360, 2655, 255);
    ChkRace = Case(SSFrame1, "ChkRace", QStringLiteral("Nom de la Race"), 240, 720, 2655, 255);
    CmdChoix = Bouton(this, "CmdChoix", QStringLiteral("Choix Modéle"), 120, 1560, 1815, 495);
    CmdModif = Bouton(this, "CmdModif", QStringLiteral("Modification Modéle"), 120, 2040, 1815, 495);
    CmdOk = Bouton(this, "CmdOk", QStringLiteral("Exporter"), 120, 2520, 1815, 495);
    CmdFermer = Bouton(this, "CmdFermer", QStringLiteral("&Fermer"), 3120, 2400, 1335, 615);
    // Only the finished export goes through this function; the button that edits the template
    // calls ModWord itself.
    MontreDocument = [](const QString& chemin) { ModWord::MontreDocument(chemin); };
    connect(CmdChoix, &QPushButton::clicked, this, &Palmares::CmdChoix_Click);
    // FichierModele is read at the click, so a template chosen since the window opened is the one
    // shown.
    connect(CmdModif, &QPushButton::clicked, this, [this] { ModWord::MontreDocument(FichierModele); });
    connect(CmdOk, &QPushButton::clicked, this, [this] { CmdOK_Click(); });
    connect(CmdFermer, &QPushButton::clicked, this, &QDialog::close);
    ModVOLYRA::Garde(QStringLiteral("Palmares.Form_Load"), [this] {
        ChkRace->setChecked(
            ModVOLYRA::LitTables(QStringLiteral("PM"), QStringLiteral("PlmNRace"), 2, false).toBool());
        ChkCat->setChecked(
            ModVOLYRA::LitTables(QStringLiteral("PM"), QStringLiteral("PlmNCat"), 2, false).toBool());
        FichierModele =
            APIINI::GetINIString(Cle, MonDossierJob + word::TemplateFileName(word::TemplateKind::PrizeList));
        // Written back even when nothing changed, so the ini file names the template in use from
        // the first opening.
        APIINI::WriteINIString(SectionIni, Cle, FichierModele, FichierIni);
    });
}

void Palmares::CmdChoix_Click() {
    FileRequest r;
    r.title = QStringLiteral("Choix modèle Palmarès");
    r.filter = QStringLiteral("Modèles Word|*.Dot*|Tous les fichiers (*.*)|*.*");
    r.initDir = MonDossierJob;
    QString chemin;
    // Cancelling, or a path of blanks only, leaves the template as it was.
    if (!dialogs().OpenFile(r, chemin) || chemin.trimmed().isEmpty()) return;
    chemin = chemin.trimmed();
    // The templates are ".dotx" now; the old ".DOT" name is still a template.
    if (!chemin.toUpper().endsWith(QLatin1String(".DOT")) &&
        !chemin.toUpper().endsWith(QLatin1String(".DOTX")))
        ModVOLYRA::Message(QStringLiteral("Attention ce fichier n'est peut être pas un modèle\n") + chemin);
    // The warning above does not stop the choice: a file with another extension is stored all the
    // same.
    APIINI::WriteINIString(SectionIni, Cle, chemin, FichierIni);
    FichierModele = chemin;
}

// Returns an empty path at each point where the export stops: no box ticked, a failed read, no
// prize, Word not opened, or a failure while writing. The prizes are read before Word is opened,
// so an empty list ends the export without it.
QString Palmares::CmdOK_Click() {
    if (!ChkRace->isChecked() && !ChkCat->isChecked()) {
        ModVOLYRA::Message(QStringLiteral("Au moins un choix obligatoire"));
        return {};
    }
    std::vector<VolyraAwards::LignePalmares> lignes;
    if (!ModVOLYRA::Garde(QStringLiteral("Palmares.CmdPalmares_Click1"),
                          [&] { lignes = VolyraAwards::LitPalmares(ModVOLYRA::Db); }))
        return {};
    if (lignes.empty()) {
        ModVOLYRA::Message(QStringLiteral("Aucune récompense dans ce palmarès"));
        return {};
    }
    const QString nom = MonDossierVoly + QStringLiteral("Palmares.docx");
    bool fait = false;
    {
        // p is destroyed at the end of this block, before the document is shown.
        ModVOLYRA::EnProgression p(this, {.titre = QStringLiteral("Palmarès"),
                                          .statut = QStringLiteral("Ouverture Word"),
                                          .annulation = ModVOLYRA::Annulation::Aucune,
                                          .sablier = true});
        ModGestionErr::EcritLog(QStringLiteral("Palmarès vers Word ") + FichierModele);
        if (!ModWord::OuvreWord(FichierModele, true)) return {};
        p.Statut(QStringLiteral("Génération palmarès dans Word"));
        // Writing and SaveAs share one guard: if either fails, fait is false and no document is
        // shown.
        fait = ModVOLYRA::Garde(
            QStringLiteral("Palmares.CmdPalmares_Click2"),
            [&] {
                VolyraAwards::EcritPalmares(*ModWord::AppWord, lignes, ChkCat->isChecked(),
                                            ChkRace->isChecked(), [&](int f, int t) { p.Avance(f, t); });
                ModWord::AppWord->SaveAs(nom);
            },
            ModVOLYRA::Reprise::Aucune,
            ModVOLYRA::DemandeMessage(QStringLiteral("Palmares.CmdPalmares_Click2")));
    }
    if (!fait) return {};
    MontreDocument(nom);
    return nom;
}

void Palmares::closeEvent(QCloseEvent* e) {
    // The stored value is the box's state itself, not its opposite, and the constructor reads it
    // back as such. accept() stands outside the guarded step, so that a failed save does not keep
    // the window open.
    ModVOLYRA::GardeEtape(QStringLiteral("Palmares.Form_Unload"), [this] {
        ModVOLYRA::EcritTables(QStringLiteral("PM"), QStringLiteral("PlmNRace"),
                               QStringLiteral("PalmaresNonRace"), 0, ChkRace->isChecked());
        ModVOLYRA::EcritTables(QStringLiteral("PM"), QStringLiteral("PlmNCat"),
                               QStringLiteral("PalmaresNonCat"), 0, ChkCat->isChecked());
    });
    e->accept();
}
