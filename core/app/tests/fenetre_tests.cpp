// The data-window kit: busy state, error guard, message, load at each opening, detail editor.
#include "core/app/fenetre.h"
#include "core/app/progression.h"
#include "core/app/tests/fixture.h"
#include "platform/ui/controles.h"
#include "platform/ui/grilleflex.h"
#include "platform/ui/scripted_dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include <stdexcept>

namespace {

using ModVOLYRA::EditeurDetail;
using ModVOLYRA::Reprise;

// The controls given are disabled, the pointer waits and the progress window shows; every way
// out puts each back as it was: a control disabled before stays disabled.
TEST_F(AppTest, TheBusyStatePutsControlsPointerAndProgressBackOnEveryWayOut) {
    QWidget fenetre;
    auto* a = new QPushButton(&fenetre);
    auto* b = new QPushButton(&fenetre);
    auto* deja = new QPushButton(&fenetre);
    deja->setEnabled(false);
    fenetre.show();
    int ensuites = 0;
    for (const bool avecProgression : {true, false})
        for (const bool echoue : {false, true}) {
            SCOPED_TRACE(testing::Message() << avecProgression << echoue);
            const auto job = [&] {
                ModVOLYRA::Occupation o;
                o.controles = {a, b, deja, a};
                o.sablier = true;
                o.progression = avecProgression;
                o.annulation = ModVOLYRA::Annulation::Aucune;
                o.titre = QStringLiteral("Génération");
                // Runs last, everything put back already.
                o.ensuite = [&] {
                    EXPECT_TRUE(a->isEnabled());
                    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
                    EXPECT_EQ(ProgressionsVisibles(), 0);
                    ++ensuites;
                };
                ModVOLYRA::EnProgression p(&fenetre, o);
                EXPECT_TRUE(fenetre.isEnabled()); // only the controls listed
                EXPECT_FALSE(a->isEnabled());
                EXPECT_FALSE(b->isEnabled());
                ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
                EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
                EXPECT_EQ(ProgressionsVisibles(), avecProgression ? 1 : 0);
                EXPECT_EQ(p.Progression() != nullptr, avecProgression);
                if (avecProgression) {
                    EXPECT_EQ(p.Progression()->windowTitle(), QStringLiteral("Génération"));
                    EXPECT_FALSE(p.Progression()->CmdAnn->isEnabled());
                    p.Statut(QStringLiteral("Etape 1"));
                    EXPECT_EQ(p.Progression()->Status(), QStringLiteral("Etape 1"));
                }
                p.Barre(1, 2); // nothing to move without the window: no fault
                if (echoue) throw std::runtime_error("panne");
            };
            if (echoue)
                EXPECT_THROW(job(), std::runtime_error);
            else
                job();
            EXPECT_TRUE(a->isEnabled());
            EXPECT_TRUE(b->isEnabled());
            EXPECT_FALSE(deja->isEnabled());
            EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
            EXPECT_EQ(ProgressionsVisibles(), 0);
        }
    EXPECT_EQ(ensuites, 4);
    // A job inside another on the same window: the inner one leaves the window as the outer set it.
    {
        ModVOLYRA::EnProgression dehors(&fenetre, ModVOLYRA::Occupation{.progression = false});
        { ModVOLYRA::EnProgression dedans(&fenetre, ModVOLYRA::Occupation{.progression = false}); }
        EXPECT_FALSE(fenetre.isEnabled());
    }
    EXPECT_TRUE(fenetre.isEnabled());
}

// Retry runs the handler again where it may run twice, Ignore goes on after it; where it may not,
// any answer stops it.
// The answer is left in Reponse, the pointer is normal again.
TEST_F(AppTest, TheGuardRetriesOnlyWhereTheHandlerMayRunTwice) {
    struct Cas {
        Reprise reprise;
        int reponse;
        int executions;
        bool fini;
    } cas[] = {{Reprise::Permise, ui::vbRetry, 2, true},  {Reprise::Permise, ui::vbAbort, 1, false},
               {Reprise::Permise, ui::vbIgnore, 1, true}, {Reprise::Aucune, ui::vbRetry, 1, false},
               {Reprise::Aucune, ui::vbIgnore, 1, false}, {Reprise::Aucune, ui::vbAbort, 1, false}};
    for (const Cas& c : cas) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.reprise) << " " << c.reponse);
        dialogs.Clear();
        dialogs.Answer(c.reponse);
        int executions = 0;
        ui::Sablier sablier;
        const bool fini = ModVOLYRA::Garde(
            QStringLiteral("Voly_Test.CmdOK_Click"),
            [&] {
                if (++executions == 1) throw ModGestionErr::Erreur(3022, QStringLiteral("Doublon"));
            },
            c.reprise);
        EXPECT_EQ(executions, c.executions);
        EXPECT_EQ(fini, c.fini);
        EXPECT_EQ(Reponse, c.reponse);
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        const auto erreurs = dialogs.Asked(ui::Question::ErrorBox);
        ASSERT_EQ(erreurs.size(), 1u);
        EXPECT_EQ(erreurs[0].title, QStringLiteral("Voly_Test.CmdOK_Click"));
        EXPECT_TRUE(erreurs[0].text.contains(QStringLiteral("3022")));
    }
    // A handler telling its own success: an ignored error is none.
    dialogs.Clear();
    dialogs.Answer(ui::vbIgnore);
    EXPECT_FALSE(ModVOLYRA::Garde(QStringLiteral("t"), []() -> bool { throw std::runtime_error("panne"); }));
    dialogs.Clear();
    EXPECT_FALSE(ModVOLYRA::Garde(QStringLiteral("t"), [] { return false; }));
    EXPECT_TRUE(ModVOLYRA::Garde(QStringLiteral("t"), [] { return true; }));
    EXPECT_TRUE(dialogs.Asked().empty());
    // The program's own box instead of the error dialog.
    dialogs.Answer(ui::vbAbort);
    EXPECT_FALSE(ModVOLYRA::Garde(
        QStringLiteral("t"), [] { throw std::runtime_error("panne"); }, Reprise::Permise,
        ModVOLYRA::DemandeMessage(QStringLiteral("VOLYRA.MnuGenLst_Click"))));
    ASSERT_EQ(dialogs.Asked(ui::Question::Message).size(), 1u);
    EXPECT_EQ(dialogs.Asked(ui::Question::Message)[0].text, QStringLiteral("Erreur N° 0\r\npanne\r\n"));
    EXPECT_EQ(dialogs.Asked(ui::Question::Message)[0].title, QStringLiteral("VOLYRA.MnuGenLst_Click"));
}

TEST_F(AppTest, TheMessageCallUsesTheApplicationsTitleAndLeavesTheAnswer) {
    dialogs.Answer(ui::vbNo);
    EXPECT_EQ(ModVOLYRA::Message(QStringLiteral("Sûr ?"), ui::vbYesNo), ui::vbNo);
    EXPECT_EQ(Reponse, ui::vbNo);
    ModVOLYRA::Message(QStringLiteral("Fait"), ui::vbOKOnly, QStringLiteral("Voly_Tab"));
    const auto q = dialogs.Asked(ui::Question::MsgBox);
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(q[0].title, ModVOLYRA::TitreApplication());
    EXPECT_EQ(q[0].style, ui::vbYesNo);
    EXPECT_EQ(q[1].title, QStringLiteral("Voly_Tab"));
}

class Rechargeable : public QWidget, public ModVOLYRA::ChargeAChaqueOuverture {
public:
    int charges = 0;
    void Charge() override { ++charges; }
};

TEST_F(AppTest, TheLoadHookRunsForTheWindowsThatHaveOne) {
    Rechargeable r;
    QWidget autre;
    EXPECT_TRUE(ModVOLYRA::Recharge(&r));
    EXPECT_TRUE(ModVOLYRA::Recharge(&r));
    EXPECT_EQ(r.charges, 2);
    EXPECT_FALSE(ModVOLYRA::Recharge(&autre));
    EXPECT_FALSE(ModVOLYRA::Recharge(nullptr));
}

// A record frame over a grid of two rows, the save refusing an empty name.
struct Detail {
    QWidget fenetre;
    QGroupBox* liste = ui::Cadre(&fenetre, "FrameX", QStringLiteral("Liste"), 0, 0, 6000, 4000);
    ui::GrilleFlex* grille = ui::Grille(liste, "GridX", 120, 240, 4000, 3000);
    QPushButton* nouveau = ui::Bouton(liste, "CmdXNew", QStringLiteral("&Nouveau"), 4200, 240, 1200, 495);
    QGroupBox* detail = ui::Cadre(&fenetre, "FrameX2", QString(), 600, 600, 5000, 3000);
    QLineEdit* nom = ui::Zone(detail, "TxtXNom", 120, 360, 3000, 315);
    QCheckBox* aSupprimer = ui::Case(detail, "ChkX", QStringLiteral("A Supprimer"), 120, 800, 2000, 300);
    QPushButton* ok = ui::Bouton(detail, "CmdXOK", QStringLiteral("&OK"), 3600, 360, 1200, 495);
    QPushButton* annuler = ui::Bouton(detail, "CmdXAnn", QStringLiteral("&Annuler"), 3600, 960, 1200, 495);
    QPushButton* supprimer =
        ui::Bouton(detail, "CmdXDel", QStringLiteral("Supprimer"), 3600, 1560, 1200, 495);
    EditeurDetail editeur{&fenetre, QStringLiteral("Voly_Test"),
                          EditeurDetail::Controles{liste, detail, grille, nouveau, ok, annuler, supprimer,
                                                   aSupprimer, EditeurDetail::Ouverture::DoubleClic, true,
                                                   QStringLiteral("Création"),
                                                   QStringLiteral("Modification")}};
    std::vector<QString> enregistres;
    int marques = 0;
    Detail() {
        detail->hide();
        ui::EnteteGrille(grille, {"Nom"}, {3000});
        ui::AjouteLigne(grille, {QStringLiteral("Un")});
        ui::AjouteLigne(grille, {QStringLiteral("Deux")});
        editeur.Suit(nom);
        editeur.SurModification = [this] { ++marques; };
        editeur.Vide = [this] { nom->clear(); };
        editeur.Charge = [this](int r) {
            nom->setText(grille->TextMatrix(r, 0));
            return true;
        };
        editeur.Enregistre = [this](EditeurDetail::Mode) {
            if (nom->text().isEmpty()) return QStringLiteral("Le nom est obligatoire");
            enregistres.push_back(nom->text());
            return QString();
        };
        editeur.Apres = [this](EditeurDetail::Mode m, int r) {
            if (m == EditeurDetail::Mode::Creation)
                grille->SetRow(ui::AjouteLigne(grille, {nom->text()}));
            else
                grille->SetTextMatrix(r, 0, nom->text());
        };
        editeur.Supprime = [this](int r) {
            grille->RemoveItem(r);
            return true;
        };
        fenetre.show();
    }
};

TEST_F(AppTest, TheDetailEditorCreatesModifiesAndRefuses) {
    Detail d;
    // New: creation mode, empty frame, the list disabled, nothing marked yet.
    d.nouveau->click();
    EXPECT_EQ(d.editeur.ModeCourant(), EditeurDetail::Mode::Creation);
    EXPECT_TRUE(d.detail->isVisible());
    EXPECT_FALSE(d.liste->isEnabled());
    EXPECT_EQ(d.detail->title(), QStringLiteral("Création"));
    EXPECT_FALSE(d.supprimer->isEnabled());
    EXPECT_FALSE(d.aSupprimer->isEnabled());
    EXPECT_FALSE(d.editeur.Modifie());
    EXPECT_EQ(d.annuler->shortcut(), QKeySequence(Qt::Key_Escape));
    // A refused save: its text shown, the frame stays with what was typed.
    d.ok->click();
    EXPECT_EQ(dialogs.Texts(), QStringList{QStringLiteral("Le nom est obligatoire")});
    EXPECT_TRUE(d.editeur.Ouvert());
    EXPECT_TRUE(d.enregistres.empty());
    d.nom->setText(QStringLiteral("Trois"));
    EXPECT_TRUE(d.editeur.Modifie());
    EXPECT_EQ(d.marques, 1);
    d.ok->click();
    EXPECT_EQ(d.enregistres, std::vector<QString>{QStringLiteral("Trois")});
    EXPECT_FALSE(d.editeur.Ouvert());
    EXPECT_FALSE(d.detail->isVisible());
    EXPECT_TRUE(d.liste->isEnabled());
    EXPECT_EQ(d.annuler->shortcut(), QKeySequence());
    EXPECT_EQ(d.grille->TextMatrix(3, 0), QStringLiteral("Trois"));

    // Modify, by Enter on a row: the frame filled without marking it.
    d.grille->SetRow(1);
    emit d.grille->KeyDown(13, 0);
    EXPECT_EQ(d.editeur.ModeCourant(), EditeurDetail::Mode::Modification);
    EXPECT_EQ(d.editeur.Ligne(), 1);
    EXPECT_EQ(d.detail->title(), QStringLiteral("Modification"));
    EXPECT_EQ(d.nom->text(), QStringLiteral("Un"));
    EXPECT_FALSE(d.editeur.Modifie());
    EXPECT_EQ(d.marques, 1);
    EXPECT_TRUE(d.supprimer->isEnabled());
    EXPECT_TRUE(d.aSupprimer->isEnabled());
    // "A Supprimer" marks the frame modified and colours the row once saved.
    d.aSupprimer->click();
    EXPECT_TRUE(d.editeur.Modifie());
    d.nom->setText(QStringLiteral("Unique"));
    d.ok->click();
    EXPECT_EQ(d.grille->TextMatrix(1, 0), QStringLiteral("Unique"));
    d.grille->SetRow(1);
    d.grille->SetCol(0);
    EXPECT_EQ(d.grille->CellBackColor(), QColor(255, 0, 0));

    // Cancel leaves everything as it was.
    emit d.grille->DblClick();
    d.nom->setText(QStringLiteral("Autre"));
    d.annuler->click();
    EXPECT_FALSE(d.editeur.Ouvert());
    EXPECT_FALSE(d.editeur.Modifie());
    EXPECT_EQ(d.grille->TextMatrix(1, 0), QStringLiteral("Unique"));
    EXPECT_EQ(d.enregistres.size(), 2u);

    // Delete, from the frame open on row 2.
    d.grille->SetRow(2);
    emit d.grille->DblClick();
    d.supprimer->click();
    EXPECT_FALSE(d.editeur.Ouvert());
    EXPECT_EQ(d.grille->Rows(), 3);
    EXPECT_EQ(d.grille->TextMatrix(2, 0), QStringLiteral("Trois"));
}

// A save that fails goes to the error dialog under the OK button's handler; the frame stays open.
TEST_F(AppTest, TheDetailEditorsSaveRunsUnderTheGuard) {
    Detail d;
    d.editeur.Enregistre = [](EditeurDetail::Mode) -> QString {
        throw ModGestionErr::Erreur(3022, "Doublon");
    };
    d.nouveau->click();
    d.nom->setText(QStringLiteral("X"));
    dialogs.Answer(ui::vbAbort);
    EXPECT_FALSE(d.editeur.Ok());
    EXPECT_TRUE(d.editeur.Ouvert());
    ASSERT_EQ(dialogs.Asked(ui::Question::ErrorBox).size(), 1u);
    EXPECT_EQ(dialogs.Asked(ui::Question::ErrorBox)[0].title, QStringLiteral("Voly_Test.CmdXOK_Click"));
}

// A refusal the window told itself shows nothing more; every box and check box of the frame is
// tracked; each way the frame closes is told to the window.
TEST_F(AppTest, TheDetailEditorTellsItsClosingAndTracksTheWholeFrame) {
    Detail d;
    auto* note = ui::Zone(d.detail, "TxtXNote", 120, 1200, 3000, 315);
    int fermetures = 0;
    d.editeur.SuitTout();
    d.editeur.SurFermeture = [&] { ++fermetures; };
    d.editeur.Enregistre = [&](EditeurDetail::Mode) {
        ModVOLYRA::Message(QStringLiteral("Déjà dit"));
        return EditeurDetail::RefusMontre();
    };
    d.nouveau->click();
    note->setText(QStringLiteral("x"));
    EXPECT_TRUE(d.editeur.Modifie());
    EXPECT_FALSE(d.editeur.Ok());
    EXPECT_EQ(dialogs.Texts(), QStringList{QStringLiteral("Déjà dit")});
    EXPECT_TRUE(d.editeur.Ouvert());
    EXPECT_EQ(fermetures, 0);
    d.annuler->click();
    EXPECT_EQ(fermetures, 1);
    // The frame was shown before Vide ran: Vide may close it when nothing can be created.
    d.editeur.Vide = [&] {
        EXPECT_TRUE(d.detail->isVisible());
        d.editeur.Ferme();
    };
    d.nouveau->click();
    EXPECT_FALSE(d.editeur.Ouvert());
    EXPECT_TRUE(d.liste->isEnabled());
    EXPECT_EQ(fermetures, 2);
}

} // namespace
