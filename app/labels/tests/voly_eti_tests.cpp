#include "app/labels/voly_eti.h"

#include "app/labels/concepteur.h"
#include "app/labels/frmasstetiq.h"
#include "app/labels/frmdetailetiqu.h"
#include "app/labels/gestion_modele.h"
#include "app/labels/planche.h"
#include "app/labels/tests/fixture.h"
#include "app/main/navigation.h"
#include "app/main/sous_systemes.h"
#include "core/app/etat.h"
#include "core/app/tests/ecranx.h"
#include "core/common/apiini.h"
#include "core/common/globals.h"
#include "platform/print/printer.h"
#include "platform/ui/barreetat.h"
#include "platform/ui/grilleflex.h"
#include "platform/ui/tests/attente.h"
#include "platform/ui/tests/legendes.h"
#include "platform/ui/tests/touches.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <gtest/gtest.h>

using namespace Voly_Eti;
using testkit::AjouteCage;

namespace {

class FenetreEti : public ImpressionEtiquettes {
protected:
    void SetUp() override {
        ImpressionEtiquettes::SetUp();
        testkit::AjouteRace(db, {.code = "110101", .nom = "Coq"});
        testkit::AjouteTypeCage(db, {.code = "1", .nom = "Simple"});
    }
    // A sheet of 3 × 8 labels, current for the kind.
    void planche(const QString& code = "M38", const QString& type = "1") {
        sql("INSERT INTO Etiq (Code, Nom, Largeur, Hauteur, NbrLar, NbrHaut, EspLar, EspHaut, MarGauche, "
            "MarHaut) "
            "VALUES (?, 'Planche 3 x 8', 70, 37, 3, 8, 0, 0, 0, 7)",
            {code});
        ecritLigne(path, "ET", type, code, 0, false);
    }
    std::unique_ptr<Fenetre> ouvre(const QString& type) {
        ModVOLYRA::TypeEtiquette = type;
        return std::make_unique<Fenetre>();
    }
    static bool visible(const Fenetre& w, const QWidget* c) { return c->isVisibleTo(&w); }
    // The action to take once the preview list is shown modal (the gathering before it lets
    // events run).
    void surListe(Fenetre& w, const std::function<void(Liste_Etiq::Fenetre&)>& f) {
        auto* t = new QTimer(&w);
        QObject::connect(t, &QTimer::timeout, &w, [&w, f, t] {
            if (!w.Liste() || QApplication::activeModalWidget() != w.Liste()) return;
            t->stop();
            t->deleteLater();
            f(*w.Liste());
        });
        t->start(0);
    }
    void cages(int n) {
        for (int i = 1; i <= n; ++i) AjouteCage(db, {.ele = 1, .ncage = i});
    }
};

struct CasType {
    const char* type;
    const char* legende;
    std::vector<const char*> cadres; // the option frames shown
    bool modeles;                    // the model list and "Création nouveau modèle"
    const char* code;
};

TEST_F(FenetreEti, EachKindSetsItselfUp) {
    testkit::AjouteEleveur(db, {.code = 1, .nom = "ZOE", .prt = true});
    testkit::AjouteEleveur(db, {.code = 2, .nom = "ALAIN", .prt = true});
    testkit::AjouteEleveur(db, {.code = 3, .nom = "BRUNO", .prt = false});
    const std::vector<CasType> cas = {
        {"1", "Etiquette Cage", {"FrameNumero"}, true, "L7163"},
        {"2",
         "Etiquette Eleveurs",
         {"FrameEleAch", "FrameTrieEle", "Frame4", "Frame6", "FrameTag1", "FrameTag2"},
         true,
         "L7163"},
        {"3",
         "Etiquette Acheteurs",
         {"FrameEleAch", "FrameTrieEle", "Frame5", "FrameTag1", "FrameTag2"},
         true,
         "L7163"},
        {"4", "Etiquette Caisse", {"FrameTrieEle"}, true, "L7163"},
        {"5", "Etiquette Juges", {"FrameTrieEle"}, true, "L7163"},
        {"6", "Chèque ", {}, false, "CHEQU"},
    };
    const QStringList tous = {"FrameNumero", "FrameEleAch", "FrameTrieEle", "Frame4",
                              "Frame5",      "Frame6",      "FrameTag1",    "FrameTag2"};
    for (const CasType& c : cas) {
        SCOPED_TRACE(c.type);
        auto w = ouvre(c.type);
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8(c.legende));
        for (const QString& nom : tous) {
            const bool attendu = std::find_if(c.cadres.begin(), c.cadres.end(), [&](const char* n) {
                                     return nom == QLatin1String(n);
                                 }) != c.cadres.end();
            EXPECT_EQ(visible(*w, w->findChild<QGroupBox*>(nom)), attendu) << nom.toStdString();
        }
        EXPECT_EQ(visible(*w, w->CmbType), c.modeles);
        EXPECT_EQ(w->MnuEtiNew->isVisible(), c.modeles);
        EXPECT_EQ(w->MnuModDelete->isVisible(), c.modeles);
        EXPECT_TRUE(w->MnuEtiChg->isVisible());
        EXPECT_EQ(CodeModele(w->CodeEti), c.code);
        ASSERT_TRUE(w->ModeleCourant);
        EXPECT_TRUE(w->Stb->Texte(1).isEmpty());
        // The row ET of the kind is made on first opening.
        EXPECT_EQ(ligne(path, "ET", c.type, "Txt").toString(), c.code);
        if (c.modeles) {
            EXPECT_FALSE(testkit::Textes(*w->CmbType).join("|").contains("CHEQU"));
        }
    }
    // Cage labels: the range up to 99999 before any numbering, participants by name after "Aucun".
    auto w = ouvre("1");
    EXPECT_EQ(w->TxtNumero[0]->text(), "0");
    EXPECT_EQ(w->TxtNumero[1]->text(), "99999");
    EXPECT_EQ(testkit::Textes(*w->CmbEle), QStringList({"Aucun", "ALAIN", "ZOE"}));
    EXPECT_EQ(w->CmbEle->currentIndex(), -1);
    EXPECT_EQ(w->CmbType->currentText(), "L7163  - Planche 2 x 7 (99,1 x 38,1 mm)");
    EXPECT_EQ(w->ValeurChamp[0].toString(), "398");
    EXPECT_EQ(w->ValeurChamp[2].toString(), "Petit Papillon Tricolore");
    // The buyers' frame sits further right than the breeders'.
    EXPECT_EQ(ouvre("2")->FrameEleAch->title(), "Acheteur");
    EXPECT_EQ(ouvre("3")->FrameEleAch->title(), "Eleveur");
    EXPECT_GT(ouvre("3")->FrameEleAch->x(), ouvre("2")->FrameEleAch->x());
    // Cheques: the form is made on first opening.
    EXPECT_EQ(compte("Etiq", "Code = 'CHEQU'"), 1);
}

TEST_F(FenetreEti, OptionsComeFromTheSettingsAndStoreAsTheyShould) {
    ecritLigne(path, "N°", "CAGE", QVariant(), 412, false);
    ecritLigne(path, "DF", "NOMRACE2", QVariant(), 1, false);
    APIINI::WriteINIString(SectionIni, "PrintMbr", "-3", FichierIni);
    APIINI::WriteINIString(SectionIni, "PrintTag1", "2", FichierIni);
    {
        auto w = ouvre("1");
        EXPECT_EQ(w->TxtNumero[1]->text(), "412");
        EXPECT_TRUE(w->ChkRace2->isChecked());
        EXPECT_EQ(w->ValeurChamp[2].toString(), "Petit Papillon Tricolore Noir-jaune sur blanc");
        w->Chk2Ligne->click();
        EXPECT_EQ(w->ValeurChamp[2].toString(), "Petit Papillon Tricolore\r\nNoir-jaune sur blanc");
        w->close();
        // A cage-label window keeps its name options at closing.
        EXPECT_EQ(ligne(path, "DF", "NOMRACE", "Nbr").toInt(), 1);
        EXPECT_EQ(ligne(path, "DF", "NOMRACE", "Txt").toString(), "Autant de ligne que de nom");
    }
    auto w = ouvre("2");
    EXPECT_TRUE(w->OptMbr[0]->isChecked());
    EXPECT_TRUE(w->OptTag1[2]->isChecked());
    w->OptTag2[1]->click();
    EXPECT_EQ(ini("PrintTag2"), "1");
    w->OptMbr[1]->click();
    w->close();
    EXPECT_EQ(ini("PrintMbr"), "0");
    EXPECT_EQ(ini("PrintPrt"), "0");
    EXPECT_TRUE(dialogs.Asked().empty());
}

TEST_F(FenetreEti, FirstUseOfAModelMakesItsLayoutAndRenamesAnOldTitle) {
    planche();
    sql("INSERT INTO Etiq2 (CodeEt, Code, Seq, Titre, Aff, Constante, PosH, PosB, PosL, Police, Bold, "
        "Italic, Under, "
        "Strike, Size, Color) VALUES ('M38', '1', 10, 'Collec', -1, 'Col', 7, 0, 9, 'Arial', 0, 0, 0, 0, 10, "
        "0)");
    auto w = ouvre("1");
    EXPECT_EQ(CodeModele(w->CodeEti), "M38");
    EXPECT_EQ(w->Dernier, 10);
    const std::vector<Champ> champs = LitLayout(db, "M38", "1");
    ASSERT_EQ(champs.size(), 11u);
    EXPECT_EQ(champs[0].Size, LayoutDefaut("1", 70, 37)[0].size); // made for its 70 × 37 mm label
    EXPECT_TRUE(champs[0].Italic);
    EXPECT_TRUE(champs[0].Under);
    EXPECT_EQ(champs[10].Titre, "N° Collec.");
    EXPECT_EQ(champs[10].PosH, 7);
    EXPECT_EQ(champs[10].PosL, 9);
    EXPECT_EQ(champs[10].Constante, "Col");
    // What the designer was given is that layout.
    EXPECT_EQ(w->Designer->Champs().size(), 11u);
}

// The kind's row names a model deleted since: told, no preview, and nothing to print from; an
// empty code is kept at closing until a model is chosen.
TEST_F(FenetreEti, AModelDeletedSinceIsToldAndKeptEmpty) {
    ecritLigne(path, "ET", "2", "PARTI", 0, false);
    auto w = ouvre("2");
    EXPECT_EQ(w->Stb->Texte(1), ""); // the load clears it once the kind is set up
    EXPECT_TRUE(w->CodeEti.isEmpty());
    EXPECT_FALSE(w->ModeleCourant);
    EXPECT_TRUE(w->CmbType->currentText().isEmpty());
    EXPECT_FALSE(w->Pic->isVisibleTo(w.get()));
    EXPECT_FALSE(w->Frame2->isEnabled());
    w->CmdPrint->click();
    // The empty layout of no model is told at the load; the run refuses to print on no model.
    EXPECT_EQ(boites(), QStringList({"Table Etiq2 vide pour le type 2", "Etiquette non Trouvé"}));
    EXPECT_EQ(w->Liste(), nullptr);
    w->close();
    EXPECT_EQ(ligne(path, "ET", "2", "Txt").toString(), "");
}

// Two stations save layouts at once: neither save fails on the other's lock, the layout both
// changed whole ends as the first to save wrote it (the other's saves keep it), and the layout
// only one saved keeps what it wrote.
TEST_F(FenetreEti, TwoStationsSavingLayoutsAtOnceEachKeepAWholeLayout) {
    {
        auto w = ouvre("1");
        ouvre("2"); // the address layout made on first use
    }
    deuxPostes([](int poste) {
        for (const char* type : {"1", "2"}) {
            // Both stations save type 1 (PosH 50 + Seq or 70 + Seq, every field changed from the
            // load); only station 2 saves type 2.
            if (QString(type) == "2" && poste == 1) continue;
            const Chargement charge = ChargeLayout(ModVOLYRA::Db, "L7163", type);
            Chargement c = charge;
            for (int n = 0; n < 20; ++n) {
                for (Champ& f : c.champs) {
                    f.PosH = (poste == 1 ? 50 : 70) + f.Seq;
                    f.Constante = QStringLiteral("P%1").arg(poste);
                }
                SauveLayout(ModVOLYRA::Db, "L7163", type, charge, c.champs, {});
            }
        }
    });
    const Chargement cage = ChargeLayout(db, "L7163", "1");
    ASSERT_EQ(cage.champs.size(), 11u);
    const int base = cage.champs[0].PosH - cage.champs[0].Seq;
    EXPECT_TRUE(base == 50 || base == 70) << base;
    for (const Champ& f : cage.champs) {
        EXPECT_EQ(f.PosH, base + f.Seq) << f.Seq;
        EXPECT_EQ(f.Constante, base == 50 ? "P1" : "P2") << f.Seq;
    }
    for (const Champ& f : ChargeLayout(db, "L7163", "2").champs) EXPECT_EQ(f.Constante, "P2") << f.Seq;
}

// "Sauvegarder Parametres" writes only what was changed in the designer, over the layout as it was
// loaded: another station (a child process) that moved the postcode between this station's load
// and its save keeps its place when this station changed another field, and when this station
// moved the postcode too its place is kept and the user is told; the designer then shows the
// place stored.
TEST_F(FenetreEti, SavingTheLayoutKeepsAnotherStationsMove) {
    const auto champ = [this](int seq, const char* nom) {
        return db.Scalar(
            QStringLiteral("SELECT %1 FROM Etiq2 WHERE CodeEt = 'L7163' AND Code = '2' AND Seq = ?").arg(nom),
            {seq});
    };
    for (const bool memeChamp : {false, true}) {
        SCOPED_TRACE(memeChamp ? "the same field moved here" : "another field changed here");
        sql("UPDATE Etiq2 SET PosH = 21, Constante = '' WHERE CodeEt = 'L7163' AND Code = '2' AND Seq IN (1, "
            "3)");
        auto w = ouvre("2");
        dialogs.Clear();
        if (memeChamp) {
            // Moved here through the field dialog, as a user moves it.
            w->Designer->MontreDetail = [](frmDetailEtiqu& d) {
                d.Txt[0]->setText("14");
                d.CmdOK->click();
            };
            w->Designer->Lbl1_MouseDown(3, Qt::RightButton, 30, 30);
        } else {
            w->Designer->TxtCnt[1]->setText("Adr");
        }
        ASSERT_TRUE(w->ModifChamps());
        autrePoste([] {
            Chargement c = ChargeLayout(ModVOLYRA::Db, "L7163", "2");
            const Chargement charge = c;
            c.champs[3].PosH = 9;
            EXPECT_EQ(SauveLayout(ModVOLYRA::Db, "L7163", "2", charge, c.champs, {}), QString());
        });
        w->MnuEtiSave_Click();
        EXPECT_EQ(champ(3, "PosH").toInt(), 9) << "the other station's move";
        EXPECT_EQ(w->Designer->PosHChamp[3], 9);
        EXPECT_FALSE(w->ModifChamps());
        if (memeChamp) {
            EXPECT_EQ(boites(), QStringList({"Modifié sur un autre poste depuis son chargement :\r\nCd Post, "
                                             "Position Verticale : 9 gardé, 14 saisi ici non enregistré"}));
        } else {
            EXPECT_EQ(boites(), QStringList());
            EXPECT_EQ(champ(1, "Constante").toString(), "Adr");
        }
        // Nothing else of the layout was written back.
        EXPECT_EQ(champ(1, "PosH").toInt(), 21);
        dialogs.Clear();
        w->close();
    }
}

// The name options too: another station that ticked "Nom 2" between this station's load and its
// save keeps it, through the save and the closing, when this station ticked "Nom 3".
TEST_F(FenetreEti, SavingKeepsAnotherStationsNameOption) {
    // Another station ticks one option, as its window saves it.
    const auto coche = [this](bool OptionsNoms::*option) {
        autrePoste([option] {
            OptionsNoms n = LitOptionsNoms();
            const OptionsNoms lues = n;
            n.*option = true;
            EcritOptionsNoms(n, lues);
        });
    };
    auto w = ouvre("1");
    ASSERT_FALSE(w->ChkRace2->isChecked());
    w->ChkRace3->click();
    coche(&OptionsNoms::nom2);
    w->MnuEtiSave_Click();
    EXPECT_EQ(ligne(path, "DF", "NOMRACE2", "Nbr").toInt(), 1) << "the other station's";
    EXPECT_EQ(ligne(path, "DF", "NOMRACE3", "Nbr").toInt(), 1);
    EXPECT_TRUE(w->ChkRace2->isChecked()) << "shown as stored";
    coche(&OptionsNoms::nom4);
    w->close();
    EXPECT_EQ(ligne(path, "DF", "NOMRACE4", "Nbr").toInt(), 1) << "kept at the closing";
    EXPECT_EQ(ligne(path, "DF", "NOMRACE2", "Nbr").toInt(), 1);
}

// "Modification modèle" writes back only what was typed in the editor, over the model as loaded:
// a left margin another station (a child process) set meanwhile is kept when only the row count
// was changed here, and kept and told when it was typed here too; the labels then print where the
// model as stored says.
TEST_F(FenetreEti, TheModelEditorKeepsAnotherStationsMargin) {
    testkit::AjouteEleveur(db, {.code = 1, .nom = "ALAIN", .eleveur = true});
    for (const bool aussiIci : {false, true}) {
        SCOPED_TRACE(aussiIci ? "the margin typed here too" : "only the rows changed here");
        sql("UPDATE Etiq SET MarGauche = 4.65, NbrHaut = 7 WHERE Code = 'L7163'");
        auto w = ouvre("2");
        dialogs.Clear();
        QTimer::singleShot(0, [this, aussiIci] {
            auto* f = qobject_cast<frmAsstEtiq*>(QApplication::activeModalWidget());
            ASSERT_NE(f, nullptr);
            ASSERT_FALSE(f->TxtCode->isEnabled());
            f->TxtNbrHaut->setText("6");
            if (aussiIci) f->TxtMarGauche->setText("5");
            autrePoste([] {
                // As its own editor writes it.
                const std::optional<ModeleCharge> c = ChargeModele(ModVOLYRA::Db, "L7163");
                ASSERT_TRUE(c);
                Modele m = c->modele;
                m.MarGauche = 7;
                EXPECT_EQ(EnregistreModele(ModVOLYRA::Db, m, false, c).refus, "");
            });
            f->CmdOK1->click();
        });
        w->MnuEtiChg_Click();
        const std::optional<Modele> m = LitModele(db, "L7163");
        ASSERT_TRUE(m);
        EXPECT_FLOAT_EQ(static_cast<float>(m->MarGauche), 7.0f) << "the other station's";
        EXPECT_EQ(m->NbrHaut, 6);
        EXPECT_FLOAT_EQ(static_cast<float>(m->Largeur), 99.1f) << "not written back";
        EXPECT_EQ(boites(), aussiIci ? QStringList{"Modifié sur un autre poste depuis son chargement :\r\n"
                                                   "Modèle L7163, Marge Gauche : 7 gardé, 5 saisi ici non "
                                                   "enregistré"}
                                     : QStringList());
        ASSERT_TRUE(w->ModeleCourant);
        EXPECT_FLOAT_EQ(static_cast<float>(w->ModeleCourant->MarGauche), 7.0f);

        dialogs.AnswerPrinter(ui::PrinterChoice{});
        surListe(*w, [](Liste_Etiq::Fenetre& l) { l.CmdPrint->click(); });
        const size_t jobs = enregistreur().Jobs().size();
        w->MnuEtiLancer_Click();
        ASSERT_EQ(enregistreur().Jobs().size(), jobs + 1);
        const print::RecordedJob job = enregistreur().Last();
        const auto nom = std::find_if(job.ops.begin(), job.ops.end(), [](const print::RecordedOp& o) {
            return o.kind == print::RecordedOp::Text && o.text.contains("ALAIN");
        });
        ASSERT_NE(nom, job.ops.end());
        const Champ champ = LitLayout(db, "L7163", "2").at(0);
        const QPoint place = PositionChamp(*m, 1, 1, champ.PosL, champ.PosH);
        EXPECT_NEAR(nom->from.x(), place.x(), 1) << "at the left margin stored";
        dialogs.Clear();
        w->close();
    }
}

TEST_F(FenetreEti, UnknownModelAnsweredNoKeepsThePreviousOne) {
    planche("M2", "4"); // another model in the list
    auto w = ouvre("1");
    const QString avant = w->CmbType->currentText();
    w->CmbType->setEditText("ZZZ");
    dialogs.Answer(ui::vbNo);
    w->CmbType_Click();
    EXPECT_EQ(boites(), QStringList({"Etiquette Non Trouvé. Création nouveau modèle"}));
    EXPECT_EQ(CodeModele(w->CodeEti), "L7163");
    EXPECT_EQ(w->CmbType->currentText(), avant);
    ASSERT_TRUE(w->ModeleCourant);
    EXPECT_EQ(w->ModeleCourant->Code, "L7163");
    // A known model becomes current with its own layout, made on first use.
    w->CmbType->setCurrentIndex(w->CmbType->findText("M2     - Planche 3 x 8"));
    w->CmbType_Click();
    EXPECT_EQ(w->CodeEti, "M2    ");
    EXPECT_EQ(w->LargeurEtiq, 70);
    EXPECT_EQ(compte("Etiq2", "CodeEt = 'M2' AND Code = '1'"), 11);
    w->close();
    EXPECT_EQ(ligne(path, "ET", "1", "Txt").toString(), "M2");
}

TEST_F(FenetreEti, LayoutSavingRoundTrip) {
    auto w = ouvre("1");
    const Chargement charge = ChargeLayout(db, w->CodeEti, "1");
    Chargement c = charge;
    ASSERT_EQ(c.champs.size(), 11u);
    sql("DELETE FROM Etiq2 WHERE CodeEt = 'L7163' AND Code = '1' AND Seq = 3");
    c.champs[0].PosH = 5;
    c.champs[0].Constante = "N°";
    c.champs[0].Aff = false;
    c.champs[0].Titre = "Autre"; // an existing row keeps its title
    c.champs[4].Size = 9;
    SauveLayout(db, w->CodeEti, "1", charge, c.champs, {.nom3 = true});
    const Chargement relu = ChargeLayout(db, "L7163", "1");
    ASSERT_EQ(relu.champs.size(), 11u);
    EXPECT_TRUE(relu.messages.isEmpty());
    EXPECT_EQ(relu.champs[0].PosH, 5);
    EXPECT_EQ(relu.champs[0].Constante, "N°");
    EXPECT_FALSE(relu.champs[0].Aff);
    EXPECT_EQ(relu.champs[0].Titre, "N° Cage");
    EXPECT_EQ(relu.champs[3].Titre, "Prix Vente"); // the missing row is written again with its title
    EXPECT_EQ(relu.champs[4].Size, 9);
    EXPECT_EQ(ligne(path, "DF", "NOMRACE3", "Nbr").toInt(), 1);
    EXPECT_EQ(ligne(path, "DF", "NOMRACE2", "Nbr").toInt(), 0);

    // A gap in the field numbers is told, once; the other fields load.
    sql("DELETE FROM Etiq2 WHERE CodeEt = 'L7163' AND Code = '1' AND Seq = 2");
    const Chargement trou = ChargeLayout(db, "L7163", "1");
    EXPECT_EQ(trou.messages, QStringList({"Il manque une ligne dans la table Etiq2\nType=1\nIndice=2"}));
    EXPECT_EQ(trou.dernier, 10);
    EXPECT_EQ(ChargeLayout(db, "M9", "3").messages, QStringList({"Table Etiq2 vide pour le type 3"}));

    // Through the window: a change in the designer is asked about at closing, Yes saves it.
    w->ChkRace4->click();
    w->Designer->TxtCnt[1]->setText("Type :");
    EXPECT_TRUE(w->ModifChamps());
    dialogs.Answer(ui::vbYes);
    w->close();
    EXPECT_EQ(boites(), QStringList({"Sauvegarde Modification"}));
    EXPECT_EQ(ligne(path, "DF", "NOMRACE4", "Nbr").toInt(), 1);
    // The layout as shown is saved: the field deleted meanwhile is written again.
    EXPECT_EQ(compte("Etiq2", "CodeEt = 'L7163' AND Code = '1'"), 11);
}

TEST_F(FenetreEti, DeletingAModelKeepsItsLayout) {
    planche("M2", "4");
    auto w = ouvre("1");
    w->CmbType->setCurrentIndex(w->CmbType->findText("L7163  - Planche 2 x 7 (99,1 x 38,1 mm)"));
    dialogs.Answer(ui::vbYes);
    w->MnuModDelete_Click();
    EXPECT_EQ(compte("Etiq", "Code = 'L7163'"), 0);
    EXPECT_GT(compte("Etiq2", "CodeEt = 'L7163'"), 0);
    EXPECT_EQ(testkit::Textes(*w->CmbType), QStringList({"M2     - Planche 3 x 8"}));
    EXPECT_EQ(CodeModele(w->CodeEti), "M2");
}

// "Yes" to an unknown code opens the editor on a new model of that code; saved, it is current.
TEST_F(FenetreEti, UnknownModelAnsweredYesIsCreatedWithTheTypedCode) {
    auto w = ouvre("1");
    w->CmbType->setEditText("ZZZ");
    dialogs.Answer(ui::vbYes);
    QString code;
    QTimer::singleShot(0, [&code] {
        auto* f = qobject_cast<frmAsstEtiq*>(QApplication::activeModalWidget());
        ASSERT_NE(f, nullptr);
        code = f->TxtCode->text();
        const std::vector<std::pair<QLineEdit*, QString>> boites = {
            {f->TxtNom, "Typée"}, {f->TxtHaut, "37"},     {f->TxtLar, "70"},
            {f->TxtNbrLar, "2"},  {f->TxtNbrHaut, "7"},   {f->TxtEspLar, "0"},
            {f->TxtEspHaut, "0"}, {f->TxtMarGauche, "0"}, {f->TxtMarHaut, "10"}};
        for (const auto& [b, t] : boites) b->setText(t);
        f->CmdOK1->click();
    });
    w->CmbType_Click();
    EXPECT_EQ(code, "ZZZ");
    EXPECT_EQ(CodeModele(w->CodeEti), "ZZZ");
    EXPECT_EQ(w->CmbType->currentText(), "ZZZ    - Typée");
    EXPECT_EQ(compte("Etiq2", "CodeEt = 'ZZZ' AND Code = '1'"), 11);
}

TEST_F(FenetreEti, ANewModelFromTheEditorBecomesCurrent) {
    auto w = ouvre("1");
    const size_t avant = w->Designer->Champs().size();
    QTimer::singleShot(0, [] {
        auto* f = qobject_cast<frmAsstEtiq*>(QApplication::activeModalWidget());
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->TxtCode->text(), "L7163"); // a copy of the current model
        const std::vector<std::pair<QLineEdit*, QString>> boites = {
            {f->TxtCode, "NEUF"},   {f->TxtNom, "Nouvelle"}, {f->TxtHaut, "37"},  {f->TxtLar, "70"},
            {f->TxtNbrLar, "2"},    {f->TxtNbrHaut, "7"},    {f->TxtEspLar, "0"}, {f->TxtEspHaut, "0"},
            {f->TxtMarGauche, "0"}, {f->TxtMarHaut, "10"}};
        for (const auto& [b, t] : boites) b->setText(t);
        f->CmdOK1->click();
    });
    w->MnuEtiNew_Click();
    EXPECT_EQ(CodeModele(w->CodeEti), "NEUF");
    ASSERT_TRUE(w->ModeleCourant);
    EXPECT_EQ(w->LargeurEtiq, 70);
    EXPECT_EQ(w->CmbType->currentText(), "NEUF   - Nouvelle");
    EXPECT_TRUE(testkit::Textes(*w->CmbType).contains("NEUF   - Nouvelle"));
    EXPECT_EQ(compte("Etiq2", "CodeEt = 'NEUF' AND Code = '1'"), 11);
    EXPECT_EQ(w->Designer->Champs().size(), avant); // the layout shown stays, to be saved under it
    w->close();
    EXPECT_EQ(ligne(path, "ET", "1", "Txt").toString(), "NEUF");
}

TEST_F(FenetreEti, AChangedLayoutIsAskedAboutBeforeAnotherModel) {
    planche("M2", "4");
    auto w = ouvre("1");
    w->Designer->TxtCnt[1]->setText("Type :");
    w->ChkRace3->click();
    w->CmbType->setCurrentIndex(w->CmbType->findText("M2     - Planche 3 x 8"));
    dialogs.Answer(ui::vbNo);
    w->CmbType_Click();
    EXPECT_EQ(boites(), QStringList({"Sauvegarde Modification"}));
    EXPECT_EQ(dialogs.Asked()[0].title, "Etiquette Cage");
    EXPECT_TRUE(ligne(path, "DF", "NOMRACE3", "Nbr").isNull()); // No: nothing saved
    EXPECT_EQ(CodeModele(w->CodeEti), "M2");
    EXPECT_FALSE(w->ModifChamps());
}

// Questions asked as a real box asks them: the box takes the focus from the window while it is up,
// then the window is active again with the focus where it was.
class BoitesReelles : public ui::ScriptedDialogs {
public:
    int MsgBox(const QString& text, int style, const QString& title) override {
        QWidget* fenetre = QApplication::activeWindow();
        QPointer<QWidget> focus = QApplication::focusWidget();
        QWidget boite;
        auto* bouton = new QPushButton(QStringLiteral("Non"), &boite);
        bouton->setFocus();
        boite.show();
        boite.activateWindow();
        EXPECT_TRUE(ui::test::Attend([&] { return QApplication::focusWidget() == bouton; }))
            << text.toStdString();
        const int reponse = ScriptedDialogs::MsgBox(text, style, title);
        boite.hide();
        if (fenetre && fenetre->isVisible()) {
            fenetre->activateWindow();
            EXPECT_TRUE(ui::test::Attend([&] { return QApplication::activeWindow() == fenetre; }));
            if (focus && focus->isVisible() && focus->isEnabled())
                focus->setFocus(Qt::ActiveWindowFocusReason);
        }
        return reponse;
    }
};

// Each load lays the field list out anew: its ticks hidden, then shown with the layout's titles.
class CompteChargements : public QObject {
public:
    explicit CompteChargements(QWidget* tick) { tick->installEventFilter(this); }
    int n = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Show) ++n;
        return false;
    }
};

// A model chosen once is loaded once, and each question asked once, whichever way the user
// chooses it, with the window active, the focus in the model box and a changed layout to ask
// about. A code is taken as typed: the start of a listed code is a code of its own.
TEST_F(FenetreEti, AModelChosenOnceIsLoadedOnceWhateverTheWayItIsChosen) {
    planche("M2", "4");
    const QString m2 = "M2     - Planche 3 x 8";
    const QString sauve = "Sauvegarde Modification",
                  inconnu = "Etiquette Non Trouvé. Création nouveau modèle";
    using ui::test::Touches;
    const auto tape = [](Fenetre& w, QWidget* cible, const QString& texte, Qt::Key fin) {
        w.CmbType->lineEdit()->selectAll(); // the text shown is typed over
        Touches(cible, texte, fin);
    };
    const struct Chemin {
        const char* nom;
        std::function<void(Fenetre&)> choisit;
        QStringList questions;
        int chargements;
        const char* code; // the current model afterwards, as stored
    } chemins[] = {
        {"whole entry and Enter",
         [&](Fenetre& w) { tape(w, QApplication::focusWidget(), m2, Qt::Key_Return); },
         {sauve},
         1,
         "M2"},
        {"whole entry and Enter at the edit field",
         [&](Fenetre& w) { tape(w, w.CmbType->lineEdit(), m2, Qt::Key_Enter); },
         {sauve},
         1,
         "M2"},
        {"the code alone and Enter",
         [&](Fenetre& w) { tape(w, QApplication::focusWidget(), "m2", Qt::Key_Return); },
         {sauve},
         1,
         "M2"},
        {"the start of a listed code and Enter",
         [&](Fenetre& w) { tape(w, QApplication::focusWidget(), "M", Qt::Key_Return); },
         {sauve, inconnu},
         0,
         "L7163"},
        {"pick from the list",
         [&](Fenetre& w) {
             w.CmbType->showPopup();
             ASSERT_TRUE(ui::test::Attend([&] { return w.CmbType->view()->isVisible(); }));
             w.CmbType->view()->setCurrentIndex(w.CmbType->model()->index(w.CmbType->findText(m2), 0));
             Touches(QApplication::focusWidget(), "", Qt::Key_Return);
         },
         {sauve},
         1,
         "M2"},
        {"the next entry by the arrow key",
         [&](Fenetre&) { Touches(QApplication::focusWidget(), "", Qt::Key_Down); },
         {sauve},
         1,
         "M2"},
    };
    for (const Chemin& c : chemins) {
        SCOPED_TRACE(c.nom);
        ecritLigne(path, "ET", "1", "L7163", 0, false); // the window opens on the first model
        auto w = ouvre("1");
        w->show();
        w->activateWindow();
        ASSERT_TRUE(ui::test::Attend([&] { return QApplication::activeWindow() == w.get(); }));
        w->CmbType->setFocus();
        ASSERT_TRUE(ui::test::Attend([&] { return QApplication::focusWidget() == w->CmbType; }));
        const QString avant = w->CmbType->currentText();
        w->Designer->TxtCnt[1]->setText("Type :");
        ASSERT_TRUE(w->ModifChamps());
        BoitesReelles boites;
        boites.Answer(ui::vbNo).Answer(ui::vbNo);
        CompteChargements chargements(w->Designer->ChkAff[0]);
        c.choisit(*w);
        EXPECT_EQ(boites.Texts(), c.questions);
        EXPECT_EQ(chargements.n, c.chargements);
        ASSERT_TRUE(w->ModeleCourant);
        EXPECT_EQ(w->ModeleCourant->Code, c.code);
        if (c.chargements == 0) {
            EXPECT_EQ(w->CmbType->currentText(), avant);
        }
        // The question answered, the window is the user's again.
        EXPECT_TRUE(w->CmbType->isEnabled());
        boites.Clear();
        w->Designer->MarqueEnregistre();
        w->close();
    }
}

TEST_F(FenetreEti, AddressAndCrateRunsGoThroughTheList) {
    testkit::AjouteEleveur(db, {.code = 1, .nom = "ZOE", .eleveur = true});
    testkit::AjouteEleveur(db, {.code = 2, .nom = "ALAIN", .eleveur = true});
    testkit::AjouteInscription(db, {.code = 1, .nbc = 3});
    testkit::AjouteInscription(db, {.code = 2, .nbc = 2});
    {
        auto w = ouvre("2");
        dialogs.AnswerPrinter(ui::PrinterChoice{});
        int lignes = 0;
        surListe(*w, [&](Liste_Etiq::Fenetre& l) {
            lignes = l.Grid->Rows() - 1;
            EXPECT_FALSE(l.CmdUne->isEnabled());
            l.CmdPrint->click();
        });
        const size_t jobs = enregistreur().Jobs().size();
        w->MnuEtiLancer_Click();
        EXPECT_EQ(lignes, 2);
        ASSERT_EQ(enregistreur().Jobs().size(), jobs + 1);
        EXPECT_FALSE(enregistreur().Last().Texts().filter("ALAIN").isEmpty());
        EXPECT_TRUE(w->CmbType->isEnabled());
    }
    // Crates: a line counts as many labels as its crates; removing it lowers the count by as many.
    auto w = ouvre("4");
    QStringList comptes;
    surListe(*w, [&](Liste_Etiq::Fenetre& l) {
        comptes << l.Label1->text();
        l.Grid->SetRow(1);
        l.Grid->SetRowSel(1);
        l.CmdDel->click();
        comptes << l.Label1->text();
        l.CmdDel->click();
        comptes << l.Label1->text();
        EXPECT_EQ(l.Grid->Rows(), 1);
        EXPECT_FALSE(l.CmdPrint->isEnabled());
        EXPECT_FALSE(l.CmdDel->isEnabled());
        l.CmdClose->click();
    });
    w->MnuEtiLancer_Click();
    ASSERT_EQ(comptes.size(), 3);
    EXPECT_EQ(comptes[0], "5 etiquettes");
    EXPECT_EQ(comptes[1], "2 etiquettes"); // breeder 1's three crates came first
    EXPECT_EQ(comptes[2], "0 etiquettes");
}

// A selection of nobody: the list says there is nothing to print, its grid hidden, its buttons off.
TEST_F(FenetreEti, AnEmptyAddressSelectionOpensAnEmptyList) {
    auto w = ouvre("2");
    QString titre, compte;
    bool grille = true, imprimer = true, supprimer = true;
    surListe(*w, [&](Liste_Etiq::Fenetre& l) {
        titre = l.windowTitle();
        compte = l.Label1->text();
        grille = l.Grid->isVisibleTo(&l);
        imprimer = l.CmdPrint->isEnabled();
        supprimer = l.CmdDel->isEnabled();
        l.CmdClose->click();
    });
    w->MnuEtiLancer_Click();
    EXPECT_EQ(titre, "Aucune etiquette à imprimer");
    EXPECT_EQ(compte, "Aucune etiquette avec cette sélection");
    EXPECT_FALSE(grille);
    EXPECT_FALSE(imprimer);
    EXPECT_FALSE(supprimer);
}

TEST_F(FenetreEti, RefusalsLeaveTheWindowFree) {
    auto w = ouvre("1");
    w->TxtNumero[0]->setText("10");
    w->TxtNumero[1]->setText("9");
    w->CmdPrint->click();
    w->TxtNumero[0]->setText("1");
    w->TxtNumero[1]->setText("30002");
    w->CmdPrint->click();
    EXPECT_EQ(boites(),
              QStringList({"Erreur N° de cage 1 > numéro de cage 2",
                           "Impossible d'imprimer plus de 30.000 cages, faite le en plusieurs fois"}));
    EXPECT_TRUE(w->CmbType->isEnabled());
    EXPECT_TRUE(w->MnuEti->isEnabled());
    EXPECT_EQ(w->Liste(), nullptr);
    // A landscape printer is told, with its name, and the run goes on.
    dialogs.Clear();
    print::printer().SetOrientation(print::OrientationLandscape);
    w->TxtNumero[1]->setText("30001");
    dialogs.Answer(ui::vbOK).Answer(ui::vbYes);
    w->MnuEtiLancer_Click();
    EXPECT_EQ(boites(), QStringList({"Attention Orientation Imprimante " + print::printer().DeviceName(),
                                     "Voulez vous charger d'autre étiquettes dans la liste"}));
    print::printer().SetOrientation(print::OrientationPortrait);
}

// The run from the window: the 25th label of a 3 × 8 sheet opens page 2, 24 fill one page.
TEST_F(FenetreEti, TheRunFillsTheSheetsExactly) {
    planche();
    cages(25);
    for (int n : {24, 25}) {
        SCOPED_TRACE(n);
        auto w = ouvre("1");
        w->TxtNumero[0]->setText("1");
        w->TxtNumero[1]->setText(QString::number(n));
        dialogs.Answer(ui::vbNo).AnswerPrinter(ui::PrinterChoice{});
        int lignes = 0;
        QString compteListe;
        surListe(*w, [&](Liste_Etiq::Fenetre& l) {
            lignes = l.Grid->Rows() - 1;
            compteListe = l.Label1->text();
            EXPECT_FALSE(w->CmbType->isEnabled()); // frozen while the list is open
            l.CmdPrint->click();
        });
        const size_t jobs = enregistreur().Jobs().size();
        w->MnuEtiLancer_Click();
        EXPECT_EQ(lignes, n);
        EXPECT_EQ(compteListe,
                  n == 24 ? "24 etiquettes soit 1 pages" : "25 etiquettes soit 1 pages et 1 etiquettes");
        ASSERT_EQ(enregistreur().Jobs().size(), jobs + 1);
        const print::RecordedJob job = enregistreur().Last();
        EXPECT_EQ(job.PageCount(), n == 24 ? 1 : 2);
        if (n == 25) {
            EXPECT_EQ(job.Texts(2).filter(print::NumberText(25)).size(), 1);
        }
        EXPECT_TRUE(w->CmbType->isEnabled());
        EXPECT_EQ(w->Liste(), nullptr);
        dialogs.Clear();
    }
}

TEST_F(FenetreEti, ForSaleOnlyAndListsAddedTogether) {
    planche();
    AjouteCage(db, {.ele = 1, .ncage = 1, .pve = 10});
    AjouteCage(db, {.ele = 1, .ncage = 2});
    AjouteCage(db, {.ele = 1, .ncage = 3, .pve = 15});
    auto w = ouvre("1");
    w->TxtNumero[0]->setText("1");
    w->TxtNumero[1]->setText("3");
    w->ChkVente->setChecked(true);
    dialogs.Answer(ui::vbYes); // more labels into the list
    w->MnuEtiLancer_Click();
    ASSERT_NE(w->Liste(), nullptr);
    EXPECT_FALSE(w->NouvelleListe);
    EXPECT_EQ(testkit::Colonne(*w->Liste()->Grid, 0), QStringList({"1", "3"}));
    EXPECT_EQ(testkit::Colonne(*w->Liste()->Grid, 6), QStringList({"A vendre", "A vendre"}));
    // The next run adds below; "No" shows the list.
    w->ChkVente->setChecked(false);
    w->TxtNumero[0]->setText("2");
    w->TxtNumero[1]->setText("2");
    dialogs.Answer(ui::vbNo);
    QStringList numeros;
    surListe(*w, [&](Liste_Etiq::Fenetre& l) {
        numeros = testkit::Colonne(*l.Grid, 0);
        l.Grid->SetRow(1);
        l.Grid->SetRowSel(2);
        l.CmdDel->click();
        EXPECT_EQ(l.Label1->text(), "1 etiquettes");
        l.CmdClose->click();
    });
    w->MnuEtiLancer_Click();
    EXPECT_EQ(numeros, QStringList({"1", "3", "2"}));
    EXPECT_TRUE(w->NouvelleListe);

    // A price edited down to one character in the list no longer counts as for sale.
    sql("UPDATE Etiq2 SET Aff = -1 WHERE CodeEt = 'M38' AND Code = '1' AND Seq = 6");
    w->close();
    w = ouvre("1");
    w->TxtNumero[0]->setText("1");
    w->TxtNumero[1]->setText("3");
    w->ChkVente->setChecked(true);
    dialogs.Clear();
    dialogs.Answer(ui::vbNo).AnswerText("5").AnswerPrinter(ui::PrinterChoice{});
    surListe(*w, [&](Liste_Etiq::Fenetre& l) {
        l.ModifieCellule(1, 3);
        EXPECT_EQ(l.Grid->TextMatrix(1, 3), "5");
        l.CmdPrint->click();
    });
    w->MnuEtiLancer_Click();
    EXPECT_EQ(enregistreur().Last().Texts().filter("A vendre").size(), 1); // cage 3 only
}

TEST_F(FenetreEti, JudgeRunPrintsOneDocumentPerJudgeWithCages) {
    planche();
    testkit::AjouteJuge(db, {.code = 1, .nom = "BLANC "});
    testkit::AjouteJuge(db, {.code = 2, .nom = "NOIR"});
    testkit::AjouteJuge(db, {.code = 3, .nom = "ROUX"});
    AjouteCage(db, {.ele = 1, .ncage = 1, .codeJuge = 1});
    AjouteCage(db, {.ele = 1, .ncage = 2, .codeJuge = 3});
    AjouteCage(db, {.ele = 1, .ncage = 3, .codeJuge = 3});
    AjouteCage(db, {.ele = 1, .ncage = 4, .codeJuge = 2});
    AjouteCage(db, {.ele = 1, .ncage = 50, .codeJuge = 2}); // outside the range
    auto w = ouvre("1");
    w->TxtNumero[0]->setText("1");
    w->TxtNumero[1]->setText("3");
    w->ChkJuge->setChecked(true);
    print::printer().SetDocumentName("Volyra");
    const size_t jobs = enregistreur().Jobs().size();
    dialogs.Cancel(); // the printer dialog cancelled: nothing
    w->MnuEtiLancer_Click();
    EXPECT_EQ(enregistreur().Jobs().size(), jobs);
    dialogs.AnswerPrinter(ui::PrinterChoice{});
    w->MnuEtiLancer_Click();
    ASSERT_EQ(enregistreur().Jobs().size(), jobs + 2);
    const auto& tous = enregistreur().Jobs();
    EXPECT_EQ(tous[jobs].setup.title, "BLANC");
    EXPECT_EQ(tous[jobs + 1].setup.title, "ROUX");
    EXPECT_EQ(tous[jobs + 1].Texts().filter(print::NumberText(3)).size(), 1);
    EXPECT_EQ(print::printer().DocumentName(), "Volyra");
    EXPECT_EQ(w->Liste(), nullptr);
    EXPECT_TRUE(w->isEnabled());

    // Printed to one file chosen in the printer dialog, the file keeps every judge's pages.
    const int pages = tous[jobs].PageCount() + tous[jobs + 1].PageCount();
    const QString fichier = home.folder("Documents") + "juges.pdf";
    ui::PrinterChoice choix;
    choix.outputFile = fichier;
    dialogs.AnswerPrinter(choix);
    w->MnuEtiLancer_Click();
    QProcess info;
    info.start("pdfinfo", {fichier});
    ASSERT_TRUE(info.waitForFinished(20000));
    const QString lu = QString::fromUtf8(info.readAllStandardOutput());
    EXPECT_TRUE(lu.contains(QRegularExpression(QString("Pages:\\s+%1\n").arg(pages)))) << lu.toStdString();
    print::InstallRecording(print::printer());
}

// Judge by judge, a ticked field that cannot print whole on the range's labels is asked about once,
// before the printer dialog: Non prints nothing, Oui prints every judge's labels.
TEST_F(FenetreEti, JudgeRunAsksOnceBeforeThePrinterWhenAFieldCannotPrintWhole) {
    sql("INSERT INTO Etiq (Code, Nom, Largeur, Hauteur, NbrLar, NbrHaut, EspLar, EspHaut, MarGauche, "
        "MarHaut) "
        "VALUES ('P65', 'Planche 5 x 13', 38.1, 21.2, 5, 13, 2.5, 0, 4.75, 10.7)");
    ecritLigne(path, "ET", "1", "P65", 0, false);
    testkit::AjouteJuge(db, {.code = 1, .nom = "BLANC"});
    testkit::AjouteJuge(db, {.code = 2, .nom = "NOIR"});
    AjouteCage(db, {.ele = 1, .ncage = 1, .pve = 10, .codeJuge = 1});
    AjouteCage(db, {.ele = 1, .ncage = 2, .pve = 10, .codeJuge = 2});
    auto w = ouvre("1");
    for (QCheckBox* c : w->Designer->ChkAff)
        if (visible(*w, c) && !c->isChecked()) c->click();
    w->TxtNumero[0]->setText("1");
    w->TxtNumero[1]->setText("2");
    w->ChkJuge->setChecked(true);
    const size_t jobs = enregistreur().Jobs().size();
    for (const int reponse : {ui::vbNo, ui::vbYes}) {
        dialogs.Clear();
        dialogs.Answer(reponse).AnswerPrinter(ui::PrinterChoice{});
        w->MnuEtiLancer_Click();
        const std::vector<ui::Question> q = dialogs.Asked();
        ASSERT_FALSE(q.empty());
        EXPECT_TRUE(
            q[0].text.startsWith("Champs cochés qui ne tiennent pas en entier sur 2 étiquettes sur 2 ("))
            << q[0].text.toStdString();
        EXPECT_TRUE(q[0].text.contains(" mm) : A Vendre, Jugement.")) << q[0].text.toStdString();
        EXPECT_TRUE(q[0].text.endsWith("Imprimer quand même ?"));
        EXPECT_EQ(q.size(), reponse == ui::vbYes ? 2u : 1u) << dialogs.Texts().join(" | ").toStdString();
        EXPECT_EQ(enregistreur().Jobs().size(), jobs + (reponse == ui::vbYes ? 2 : 0));
    }
}

// Every cage run, through the list or judge by judge, leaves the for-sale field of the preview
// as a single blank, and so does the list printed later.
TEST_F(FenetreEti, ACageRunSetsTheForSaleFieldBackToABlank) {
    planche();
    testkit::AjouteJuge(db, {.code = 1, .nom = "BLANC"});
    AjouteCage(db, {.ele = 1, .ncage = 1, .pve = 10, .codeJuge = 1});
    for (const bool parJuge : {false, true}) {
        SCOPED_TRACE(parJuge);
        auto w = ouvre("1");
        ASSERT_EQ(w->ValeurChamp.size(), size_t(NbrChamps));
        EXPECT_EQ(w->ValeurChamp[ChampVente].toString(), "");
        w->TxtNumero[0]->setText("1");
        w->TxtNumero[1]->setText("1");
        w->ChkJuge->setChecked(parJuge);
        dialogs.Clear();
        dialogs.Answer(ui::vbNo).AnswerPrinter(ui::PrinterChoice{}).AnswerPrinter(ui::PrinterChoice{});
        if (!parJuge) surListe(*w, [](Liste_Etiq::Fenetre& l) { l.CmdClose->click(); });
        w->MnuEtiLancer_Click();
        EXPECT_EQ(w->ValeurChamp[ChampVente].toString(), " ");
        EXPECT_EQ(w->Designer->ValeurChamp[ChampVente].toString(), " ");
    }
    // A list kept for more labels and printed afterwards.
    auto w = ouvre("1");
    w->TxtNumero[0]->setText("1");
    w->TxtNumero[1]->setText("1");
    dialogs.Clear();
    dialogs.Answer(ui::vbYes).AnswerPrinter(ui::PrinterChoice{});
    w->MnuEtiLancer_Click();
    ASSERT_NE(w->Liste(), nullptr);
    w->ValeurChamp[ChampVente] = QString();
    w->Designer->Exemple(ChampVente, QString());
    w->Liste()->CmdPrint->click();
    EXPECT_EQ(w->ValeurChamp[ChampVente].toString(), " ");
    EXPECT_EQ(w->Designer->ValeurChamp[ChampVente].toString(), " ");
}

TEST_F(FenetreEti, ChequeSelectionWithACancelledDialogLosesNothing) {
    testkit::AjouteEleveur(db, {.code = 1, .nom = "ALAIN"});
    testkit::AjouteEleveur(db, {.code = 2, .nom = "BEA"});
    testkit::AjouteEleveur(db, {.code = 3, .nom = "ZOE"});
    testkit::AjouteInscription(db, {.code = 1, .prp = 12});
    testkit::AjouteInscription(db, {.code = 2, .prp = 30});
    testkit::AjouteInscription(db, {.code = 3, .prp = 8});
    auto w = ouvre("6");
    w->MnuEtiLancer_Click();
    Liste_Etiq::Fenetre* l = w->Liste();
    ASSERT_NE(l, nullptr);
    EXPECT_TRUE(l->isVisible());
    EXPECT_FALSE(l->isModal());
    EXPECT_EQ(l->windowTitle(), "Liste Cheques");
    EXPECT_EQ(l->CmdPrint->text(), "Imprimer Cheque");
    EXPECT_TRUE(l->CmdUne->isEnabled());
    EXPECT_TRUE(w->CmbType->isEnabled() || !w->CmbType->isVisibleTo(w.get())); // the run is over
    EXPECT_EQ(testkit::Colonne(*l->Grid, 0), QStringList({"ALAIN", "BEA", "ZOE"}));
    // A block selected upwards, the printer dialog cancelled: every line stays.
    l->Grid->SetRow(3);
    l->Grid->SetRowSel(2);
    const size_t jobs = enregistreur().Jobs().size();
    dialogs.Cancel();
    l->CmdUne->click();
    EXPECT_EQ(testkit::Colonne(*l->Grid, 0), QStringList({"ALAIN", "BEA", "ZOE"}));
    EXPECT_EQ(l->Cheques().size(), 3u);
    EXPECT_EQ(enregistreur().Jobs().size(), jobs);
    // Printed: the two cheques leave the list.
    l->Grid->SetRow(3);
    l->Grid->SetRowSel(2);
    dialogs.AnswerPrinter(ui::PrinterChoice{});
    l->CmdUne->click();
    EXPECT_EQ(testkit::Colonne(*l->Grid, 0), QStringList({"ALAIN"}));
    EXPECT_EQ(l->Label1->text(), "1 etiquettes soit 1 pages");
    ASSERT_EQ(enregistreur().Jobs().size(), jobs + 1);
    EXPECT_EQ(enregistreur().Last().PageCount(), 2);
    EXPECT_TRUE(enregistreur().Last().Texts(1).contains("BEA"));
}

TEST_F(FenetreEti, CaptionsFitInEveryKind) {
    for (const char* type : {"1", "2", "3", "4", "5", "6"}) {
        SCOPED_TRACE(type);
        auto w = ouvre(type);
        w->show();
        // The preview's fields stand where the layout puts them on the label, over each other if
        // it says so: data, not the window's captions.
        for (QLabel* l : w->Designer->Lbl1) l->hide();
        EXPECT_EQ(ui::test::LegendesCoupees(w.get()), QStringList());
        w->close();
    }
    planche();
    cages(2);
    auto w = ouvre("1");
    w->TxtNumero[0]->setText("1");
    w->TxtNumero[1]->setText("2");
    dialogs.Answer(ui::vbNo);
    QStringList coupees{"pas vue"};
    surListe(*w, [&](Liste_Etiq::Fenetre& l) {
        coupees = ui::test::LegendesCoupees(&l, {l.Grid});
        l.CmdClose->click();
    });
    w->MnuEtiLancer_Click();
    EXPECT_EQ(coupees, QStringList());
}

// Another station adds a model and registers a breeder while the window is open: shown again, the
// window lists them; the model chosen stays.
TEST_F(FenetreEti, ShownAgainItListsWhatAnotherStationAdded) {
    auto w = ouvre("1");
    const QString avant = w->CmbType->currentText();
    autrePoste([] {
        ModVOLYRA::Db.Execute(
            "INSERT INTO Etiq (Code, Nom, Largeur, Hauteur, NbrLar, NbrHaut, EspLar, EspHaut, "
            "MarGauche, MarHaut) VALUES ('AUTRE', 'Autre poste', 70, 37, 3, 8, 0, 0, 0, 7)",
            {}, dao::dbFailOnError);
        testkit::AjouteEleveur(ModVOLYRA::Db, {.code = 9, .nom = "VOISIN", .prt = true});
    });
    w->Charge();
    EXPECT_TRUE(testkit::Textes(*w->CmbType).contains("AUTRE  - Autre poste"));
    EXPECT_TRUE(testkit::Textes(*w->CmbEle).contains("VOISIN"));
    EXPECT_EQ(w->CmbType->currentText(), avant);
    EXPECT_EQ(CodeModele(w->CodeEti), "L7163");
}

TEST_F(FenetreEti, TheMainWindowsLabelEntriesOpenTheWindow) {
    VolyraMain::EnregistreSousSystemes();
    VolyraMain::Ouvre("MnuGenEtiCage", nullptr);
    auto* w = qobject_cast<Fenetre*>(VolyraMain::Instance("Voly_Eti"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "Etiquette Cage");
    EXPECT_EQ(w->Type, "1");
    EXPECT_TRUE(dialogs.Asked().empty()); // no "not available yet" notice
    // Shown again, it reads its lists again: a breeder registered meanwhile is there.
    testkit::AjouteEleveur(db, {.code = 7, .nom = "NOUVEAU", .prt = true});
    VolyraMain::Ouvre("MnuGenEtiCage", nullptr);
    EXPECT_EQ(VolyraMain::Instance("Voly_Eti"), w);
    EXPECT_TRUE(testkit::Textes(*w->CmbEle).contains("NOUVEAU"));
    // Another kind: the window is set up again for it.
    VolyraMain::Ouvre("MnuVenCheque", nullptr);
    w = qobject_cast<Fenetre*>(VolyraMain::Instance("Voly_Eti"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "Chèque ");
    EXPECT_TRUE(dialogs.Asked().empty());
    delete w;
    VolyraMain::EnregistreFenetre("Voly_Eti", {});
}

// ---- On a real screen: each case runs in a child of this program on a virtual X server with a
// window manager, through its event loop, and writes what the user would see; the test reads it.

// The window shown, framed by the manager and still.
void AttendPlacee(QWidget* w) {
    QRect avant;
    QElapsedTimer calme;
    calme.start();
    Attend(
        [&] {
            if (!w->windowHandle() || !w->windowHandle()->isExposed() ||
                w->windowHandle()->frameMargins().isNull())
                return false;
            if (w->frameGeometry() != avant) {
                avant = w->frameGeometry();
                calme.restart();
            }
            return calme.elapsed() > 400;
        },
        20000);
}

QWidget* Progression() {
    for (QWidget* t : QApplication::topLevelWidgets())
        if (t->objectName() == QLatin1String("Voly_Ann") && t->isVisible()) return t;
    return nullptr;
}

// "Imprimer Cheque": while the printer dialog is up, the busy window over the label window.
TEST_F(FenetreEti, DISABLED_ChequesSurEcran) {
    testkit::AjouteEleveur(db, {.code = 1, .nom = "ALAIN"});
    testkit::AjouteInscription(db, {.code = 1, .prp = 12});
    ui::Dialogs* scriptees = ui::InstallDialogs(nullptr); // the real dialogs, as the user meets them
    auto w = ouvre("6");
    w->show();
    AttendPlacee(w.get());
    w->MnuEtiLancer_Click();
    Liste_Etiq::Fenetre* l = w->Liste();
    ASSERT_NE(l, nullptr);
    AttendPlacee(l);
    QTimer::singleShot(0, [&] {
        QWidget* dialogue = nullptr;
        Attend(
            [&] {
                dialogue = QApplication::activeModalWidget();
                return dialogue && dialogue != l && dialogue->windowHandle() &&
                       dialogue->windowHandle()->isExposed();
            },
            20000);
        if (!dialogue) return;
        AttendPlacee(dialogue);
        QElapsedTimer pause;
        pause.start();
        Attend([&] { return pause.elapsed() > 400; }, 1000); // the manager has restacked
        const QWidget* ann = Progression();
        std::printf("fenetre %s\nprogression %s\ndialogue %s\npile %s\n", qPrintable(IdX(w.get())),
                    ann ? qPrintable(IdX(ann)) : "aucune", qPrintable(IdX(dialogue)),
                    qPrintable(PileX().join(' ')));
        std::fflush(stdout);
        QMetaObject::invokeMethod(dialogue, "reject", Qt::QueuedConnection);
    });
    l->CmdPrint->click();
    ui::InstallDialogs(scriptees);
}

// "Etiquette Cage" opened from the main window, then a click on "A Vendre".
TEST_F(FenetreEti, DISABLED_AVendreSurEcran) {
    ui::Dialogs* scriptees = ui::InstallDialogs(nullptr);
    VolyraMain::EnregistreSousSystemes();
    VolyraMain::Ouvre("MnuGenEtiCage", nullptr);
    auto* w = qobject_cast<Fenetre*>(VolyraMain::Instance("Voly_Eti"));
    ASSERT_NE(w, nullptr);
    AttendPlacee(w);
    auto* vendre = w->findChild<QCheckBox*>("ChkAff6");
    ASSERT_NE(vendre, nullptr);
    std::printf("legende %s\navant %d\n", qPrintable(vendre->text()), vendre->isChecked());
    Clique(vendre->mapToGlobal(vendre->rect().center()));
    QElapsedTimer pause;
    pause.start();
    Attend([&] { return vendre->isChecked() && pause.elapsed() > 400; }, 3000);
    std::printf("coche %d\nactif %d\nenfonce %d\n", vendre->isChecked(), vendre->isEnabled(),
                vendre->isDown());
    std::fflush(stdout);
    delete w;
    VolyraMain::EnregistreFenetre("Voly_Eti", {});
    ui::InstallDialogs(scriptees);
}

// One of the cases above in a child on the screen; the values it wrote, by key.
QMap<QString, QString> SurEcran(const EcranX& ecran, const QString& cas) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", ecran.Affichage());
    env.insert("QT_QPA_PLATFORM", "xcb");
    p.setProcessEnvironment(env);
    p.start(QCoreApplication::applicationFilePath(),
            {"--gtest_also_run_disabled_tests", "--gtest_filter=FenetreEti.DISABLED_" + cas});
    if (!p.waitForFinished(120000)) p.kill();
    const QString sortie = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_EQ(p.exitCode(), 0) << sortie.toStdString() << p.readAllStandardError().toStdString();
    QMap<QString, QString> v;
    for (const QString& l : sortie.split('\n')) v.insert(l.section(' ', 0, 0), l.section(' ', 1));
    return v;
}

// While the printer dialog of "Imprimer Cheque" is up, the busy window "Impression Cheque en
// Cours" stands above the label window it belongs to (the list has made way for the printing),
// below the dialog.
TEST(EtiquettesSurEcran, TheChequesBusyWindowStaysAboveTheLabelWindowBelowTheDialog) {
    const EcranX ecran;
    if (ecran.Affichage().isEmpty()) GTEST_SKIP() << "Xvfb and openbox are needed (scripts/setup)";
    const QMap<QString, QString> v = SurEcran(ecran, "ChequesSurEcran");
    const QStringList pile = v.value("pile").split(' ', Qt::SkipEmptyParts);
    ASSERT_TRUE(pile.contains(v.value("dialogue"))) << pile.join(' ').toStdString();
    ASSERT_TRUE(pile.contains(v.value("progression"))) << v.value("progression").toStdString();
    ASSERT_TRUE(pile.contains(v.value("fenetre")));
    EXPECT_GT(pile.indexOf(v.value("progression")), pile.indexOf(v.value("fenetre")))
        << pile.join(' ').toStdString();
    EXPECT_GT(pile.indexOf(v.value("dialogue")), pile.indexOf(v.value("progression")))
        << pile.join(' ').toStdString();
}

// The first click on "A Vendre" once "Etiquette Cage" is open ticks it, and leaves it usable.
TEST(EtiquettesSurEcran, TheFirstClickOnAVendreTicksIt) {
    const EcranX ecran;
    if (ecran.Affichage().isEmpty()) GTEST_SKIP() << "Xvfb and openbox are needed (scripts/setup)";
    const QMap<QString, QString> v = SurEcran(ecran, "AVendreSurEcran");
    EXPECT_EQ(v.value("legende"), "A Vendre");
    EXPECT_EQ(v.value("avant"), "0");
    EXPECT_EQ(v.value("coche"), "1");
    EXPECT_EQ(v.value("actif"), "1");
    EXPECT_EQ(v.value("enfonce"), "0");
}

} // namespace
