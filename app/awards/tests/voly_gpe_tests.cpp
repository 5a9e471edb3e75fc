// The points-competition window and the points table offscreen: the load and its buttons, the
// choice of criteria, the points per cage, the ranking and its results, the awards per breeder,
// the breeder detail, the collections, and the points table's colours, counts and entry.
#include "app/awards/frmpoint.h"
#include "app/awards/tests/fixture.h"
#include "app/awards/voly_gpe.h"
#include "platform/ui/barreetat.h"
#include "platform/ui/forme.h"
#include "platform/ui/grilleflex.h"
#include "platform/ui/tests/legendes.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>

namespace awards_test {
namespace {

class FenetreGPE : public Recompenses {
protected:
    void SetUp() override {
        Recompenses::SetUp();
        testkit::AjouteTypeCage(db, {.code = "2", .nom = "Double"});
        sql("UPDATE Eleveur SET Nom = 'DUPONT Jean' WHERE CodeEle = 1");
        sql("UPDATE Eleveur SET Nom = 'MARTIN Paul' WHERE CodeEle = 2");
        const auto c = [&](int ele, long n, int rec, bool prt) {
            testkit::AjouteCage(db, {.ele = ele, .ncage = qlonglong(n), .nrec = rec});
            sql("UPDATE InsDet SET PrtGpe = ? WHERE NCage = ?", {prt, qlonglong(n)});
        };
        c(1, 1, 1, true);
        c(1, 2, 2, true);
        c(2, 3, 2, false);
        sql("INSERT INTO ParamPoint (NRec, TypeCage, Cat, Nbr) VALUES (1, '1', ' ', 90), (2, '1', ' ', 95), "
            "(2, '1', '1', 95), (1, '1', '1', 80)");
    }
    static void choisit(Voly_GPE& w, const QString& debut) {
        for (int i = 0; i < w.List1->count(); ++i)
            if (w.List1->item(i)->text().startsWith(debut)) {
                w.List1->setCurrentRow(i);
                w.List1_Click();
                return;
            }
        FAIL() << debut.toStdString();
    }
    static void legendes(const QWidget& w) { EXPECT_EQ(ui::test::LegendesCoupees(&w), QStringList()); }
};

TEST_F(FenetreGPE, OuvertureSansChoixPuisPointsClassementEtResultats) {
    Voly_GPE w;
    w.resize(ui::Pixels(12000), ui::Pixels(9000));
    w.show();
    EXPECT_EQ(testkit::Textes(*w.List1), VolyraAwards::CaptionsCriteres());
    EXPECT_EQ(w.List2->count(), 0);
    EXPECT_FALSE(w.CmdLancer->isVisible());
    EXPECT_FALSE(w.CmdAffiche->isVisible());
    EXPECT_EQ(ligne(path, "AV", "GPE", "Nbr").toInt(), 0);
    legendes(w);

    w.CmdAffec->click();
    EXPECT_EQ(champ(1, "NbrPoint").toInt(), 80);
    EXPECT_EQ(champ(3, "NbrPoint").toInt(), 95);
    EXPECT_EQ(ligne(path, "AV", "GPE", "Nbr").toInt(), 1);
    EXPECT_TRUE(w.CmdLancer->isVisible());

    w.CmdLancer->click();
    EXPECT_EQ(boites().last(), "Aucun choix");
    for (const char* c : {"3", "1", "2", "4", "5"}) choisit(w, c);
    choisit(w, "6");
    EXPECT_EQ(boites().last(), "Liste complete (maxi 5)");
    w.List2->setCurrentRow(4);
    w.List2_Click(); // "5" back at the end of the possible list
    EXPECT_EQ(w.List1->item(w.List1->count() - 1)->text().left(1), "5");
    w.TxtMax->setText("1");
    w.CmdLancer->click();
    EXPECT_EQ(ligne(path, "GP", "1", "Txt").toString().left(1), "3");
    EXPECT_EQ(ligne(path, "GP", "1", "Nbr").toInt(), 2);
    EXPECT_EQ(ligne(path, "GP", "5", "Nbr").toInt(), 1);
    EXPECT_EQ(ligne(path, "AV", "GPE", "Nbr").toInt(), 2);
    ASSERT_TRUE(w.Frame3->isVisible());
    EXPECT_EQ(w.Frame3->title(), QString::fromUtf8("Résultat 2 lignes"));
    // Breeder 1 (175 points) before breeder 2 (95); criteria 3, 1, 2, 4; then one column per award.
    EXPECT_EQ(w.GridG->TextMatrix(1, ResEleveur), "DUPONT Jean");
    EXPECT_EQ(w.GridG->TextMatrix(1, ResPremierCritere), "175");
    EXPECT_EQ(w.GridG->TextMatrix(2, ResPremierCritere + 1), ""); // nothing entered: 0 shows empty
    EXPECT_EQ(w.GridG->TextMatrix(0, 8), "TB");
    EXPECT_EQ(w.GridG->TextMatrix(1, 8), "1");
    EXPECT_EQ(w.GridG->TextMatrix(1, 9), "1");
    // The award columns in light yellow, their text in the window's text colour (the run had the
    // window disabled: not its greyed text).
    w.GridG->SetRow(2);
    w.GridG->SetCol(9);
    EXPECT_EQ(w.GridG->CellBackColor(), QColor(0xFF, 0xFF, 0xC0));
    EXPECT_EQ(w.GridG->CellForeColor(), w.palette().color(QPalette::Active, QPalette::WindowText));
    EXPECT_NE(w.GridG->CellForeColor(), w.palette().color(QPalette::Disabled, QPalette::WindowText));
    EXPECT_EQ(db.Scalar("SELECT NbrPoint FROM InsEnt WHERE CodeEle = 1").toInt(), 95); // best cage only
    legendes(w);
    // The display leaves the clipboard to the user; the copy puts the grid there.
    QApplication::clipboard()->setText("garde");
    w.CmdAnn3->click();
    w.CmdAffiche->click();
    EXPECT_EQ(QApplication::clipboard()->text(), "garde");
    w.CmdSelec->click();
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith("\tSociété\tEleveur\tAnimal\t3\t1\t2\t4\t"));
    EXPECT_EQ(boites().last(), QString::fromUtf8("Sélection copier dans le presse papier"));

    // The breeder detail of the first line.
    w.GridG->SetRow(1);
    w.GridG->SetRowSel(1);
    w.GridG_DblClick();
    ASSERT_TRUE(w.Frame5->isVisible());
    EXPECT_EQ(w.Frame5->title(), "DUPONT Jean");
    EXPECT_EQ(testkit::Colonne(*w.GridE, DetPoint), (QStringList{"95", "80"}));
    EXPECT_EQ(w.LblRes[0]->text(), "Nombre Maxi race 1 = 3 ou 2 adultes et 1 jeunes");
    legendes(w);
    // Ctrl+C copies the selected cells of the detail, the whole grid of the results.
    w.GridE->SetRow(1);
    w.GridE->SetCol(0);
    w.GridE->SetRowSel(2);
    w.GridE->SetColSel(2);
    QKeyEvent copie(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier, "\x03");
    QApplication::sendEvent(w.GridE, &copie);
    EXPECT_EQ(QApplication::clipboard()->text(), "2\tRace 110101\tEX\r1\tRace 110101\tTB");
    w.Cmd5Fermer->click();
    QApplication::sendEvent(w.GridG, &copie);
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith("\tSociété\tEleveur\t"));
    w.CmdAnn3->click();
    EXPECT_EQ(ini("GPE_Largeur0"), "3000");
    EXPECT_EQ(ini("GPE_Largeur2"), "500");
    EXPECT_FALSE(w.Frame3->isVisible());
}

// A show without any award: the results show, with no award column to colour. View 4 with
// "Seulement le 1er" keeps one line per race group and leaves the hidden column 0 empty, in the
// grid as in the copy.
TEST_F(FenetreGPE, ResultatsSansRecompenseEtVueParTypeDeRace) {
    Voly_GPE w;
    w.show();
    w.CmdAffec->click();
    sql("UPDATE InsDet SET NRec = NULL");
    sql("DELETE FROM ParamPoint");
    sql("DELETE FROM RecompenseV3");
    choisit(w, "3");
    w.CmdLancer->click();
    ASSERT_TRUE(w.Frame3->isVisible());
    EXPECT_EQ(w.Frame3->title(), QString::fromUtf8("Résultat 2 lignes"));
    EXPECT_EQ(w.GridG->Cols(), 5);
    EXPECT_EQ(w.GridG->TextMatrix(1, ResPremierCritere), "175");
    for (const QString& b : boites())
        EXPECT_FALSE(b.startsWith(QString::fromUtf8("Erreur N°"))) << b.toStdString();

    w.CmdAnn3->click();
    w.OptTri[4]->click();
    w.ChkFirst->setChecked(true);
    w.CmdAffiche->click();
    EXPECT_EQ(w.Frame3->title(), QString::fromUtf8("Résultat 1 lignes"));
    EXPECT_EQ(w.GridG->TextMatrix(1, 0), "");
    EXPECT_EQ(w.GridG->TextMatrix(1, ResEleveur), "DUPONT Jean");
    EXPECT_TRUE(w.GridG->TextMatrix(1, ResAnimal).startsWith("11 - "))
        << w.GridG->TextMatrix(1, ResAnimal).toStdString();
    w.CmdSelec->click();
    const QStringList copie = QApplication::clipboard()->text().split("\r\n");
    ASSERT_GE(copie.size(), 2);
    EXPECT_TRUE(copie[1].startsWith("\t\tDUPONT Jean\t11 - ")) << copie[1].toStdString();
}

// The runs move the window's own bar through its busy state: the window disabled meanwhile, the
// bar and its percentage shown on the first and last cage and at most every 50 ms between, not
// once per cage.
TEST_F(FenetreGPE, LesPassesAvancentAuRythmeDeLOccupation) {
    for (long n = 4; n <= 60; ++n)
        testkit::AjouteCage(db, {.ele = 1 + int(n % 2), .ncage = qlonglong(n), .nrec = 1});
    Voly_GPE w;
    w.show();
    int changes = 0;
    bool occupee = true;
    QObject::connect(w.Gag1, &QProgressBar::valueChanged, [&] {
        ++changes;
        occupee = occupee && !w.isEnabled();
    });
    QElapsedTimer horloge;
    horloge.start();
    w.CmdAffec->click();
    EXPECT_GE(changes, 1);
    EXPECT_LE(changes, horloge.elapsed() / 50 + 3); // the bar put at 0, the first cage, the last
    EXPECT_EQ(w.Gag1->value(), 100);
    EXPECT_TRUE(occupee);
    EXPECT_TRUE(w.isEnabled());
    choisit(w, "1");
    changes = 0;
    horloge.restart();
    w.CmdLancer->click();
    ASSERT_TRUE(w.Frame3->isVisible());
    // The passes of the ranking and the loading of the results, each from a bar put at 0.
    EXPECT_LE(changes, horloge.elapsed() / 50 + 9);
    EXPECT_TRUE(occupee);
}

TEST_F(FenetreGPE, CumulEnDixiemesEtRecompensesParEleveur) {
    ModVOLYRA::EcritTables("PM", "GPEDIV10", "Divise les points GPE par 10", 0, true);
    sql("UPDATE InsEnt SET NbrPoint = 125 WHERE CodeEle = 2");
    Voly_GPE w;
    w.show();
    EXPECT_TRUE(w.DivisePar10);
    w.OptTri[3]->click();
    w.CmdAffiche->setVisible(true);
    w.CmdAffiche->click();
    EXPECT_EQ(w.GridG->TextMatrix(1, 3), QString("12") + QLocale().decimalPoint() + "5");
    w.CmdAnn3->click();
    EXPECT_EQ(ini("GPE_Largeur0"), "ABSENT"); // view 3 stores no width

    w.CmdLstRec->click();
    EXPECT_EQ(w.Frame3->title(), QString::fromUtf8("Récompense par Eleveur"));
    EXPECT_EQ(testkit::Ligne(*w.GridG, 0).mid(0, 3), (QStringList{"Eleveur", "TB", "EX"}));
    EXPECT_EQ(testkit::Ligne(*w.GridG, 1).mid(0, 3), (QStringList{"DUPONT Jean", "1", "1"}));
    EXPECT_EQ(testkit::Ligne(*w.GridG, 2).mid(0, 3), (QStringList{"MARTIN Paul", "", "1"}));
    w.CmdAnn3->click();
    w.ChkOnlyGPE->setChecked(true);
    sql("UPDATE InsDet SET PrtGpe = 0");
    w.CmdLstRec->click();
    EXPECT_EQ(boites().last(), QString::fromUtf8("Aucune récompense particpant au GPE"));
}

TEST_F(FenetreGPE, CollectionsDepuisLaFenetre) {
    ModVOLYRA::CtrlCollec = true;
    sql("UPDATE InsDet SET NCollec = 1, NbrPoint = 30");
    Voly_GPE w;
    w.show();
    ASSERT_TRUE(w.CmdCalcul->isVisible());
    w.ChkEM->setChecked(true);
    w.CmdCalcul->click();
    EXPECT_EQ(compte("Collections"), 2);
    EXPECT_EQ(compte("Collections", "ChampionEM = 'CH' AND CodeEle = 1"), 1); // 60 points over 2 cages
    EXPECT_TRUE(ligne(path, "AV", "PCOLLEC", "On").toBool());
}

TEST_F(FenetreGPE, TableDesPointsCouleursComptesEtSaisie) {
    // A type's name longer than the column's 1000 twips still shows whole in its heading.
    sql("UPDATE TypeCage SET Nom = 'Individuelle' WHERE Type = '1'");
    frmPoint f;
    f.show();
    EXPECT_EQ(f.Tab1->currentIndex(), 10);
    EXPECT_FALSE(f.CmdClearEC->isEnabled());
    EXPECT_EQ(f.Tab1->tabText(10), "Tous (2)");
    EXPECT_EQ(f.Tab1->tabText(1), "1 (2)");
    EXPECT_EQ(f.Tab1->tabText(2), "2");
    EXPECT_EQ(f.LblCat[1]->text(), QString::fromUtf8("Catégorie 1"));
    EXPECT_FALSE(f.Grid[2]->isVisibleTo(&f)); // no category 2
    legendes(f);
    // Award 2 equals its all-races value (light red), award 1 differs (light yellow).
    ui::GrilleFlex* g = f.Grid[1];
    const auto fond = [&](int r, int c) {
        g->SetRow(r);
        g->SetCol(c);
        return g->CellBackColor();
    };
    EXPECT_EQ(fond(2, 2), frmPoint::CouleurEgal);
    EXPECT_EQ(fond(1, 2), frmPoint::CouleurDifferent);
    // Enter 7 points for award 3, cage type 2, category 1.
    f.Tab1->setCurrentIndex(1);
    g->SetRow(3);
    g->SetCol(3);
    g->SetColSel(3);
    f.Grid_DblClick(1);
    ASSERT_TRUE(f.Frame1->isVisible());
    EXPECT_EQ(f.Frame1->title(), QString::fromUtf8("Création"));
    legendes(f);
    f.CmdOK_Click();
    EXPECT_EQ(boites().last(), QString::fromUtf8("Nombre de point doit être > 0"));
    f.TxtNbr->setText("7");
    f.CmdOK_Click();
    EXPECT_FALSE(f.Frame1->isVisible());
    EXPECT_EQ(db.Scalar("SELECT Nbr FROM ParamPoint WHERE NRec = 3 AND TypeCage = '2' AND Cat = '1'").toInt(),
              7);
    EXPECT_EQ(f.Tab1->tabText(1), "1 (3)");
    // "Afficher Points Tous" fills nothing new here but counts nothing either; clearing the grid
    // removes category 1 only.
    f.CmdAdd_Click();
    EXPECT_EQ(f.Tab1->tabText(1), "1 (3)");
    dialogs.Answer(ui::vbYes);
    f.CmdClearEC_Click();
    EXPECT_EQ(compte("ParamPoint", "Cat = '1'"), 0);
    EXPECT_EQ(compte("ParamPoint"), 2);
    EXPECT_EQ(f.Tab1->tabText(1), "1");
    f.CmdAdd_Click();
    EXPECT_EQ(fond(1, 2), frmPoint::CouleurTous);
    EXPECT_EQ(g->TextMatrix(1, 2), "90");
    EXPECT_EQ(f.Tab1->tabText(1), "1");
}

// The breeder maximum is written when the box is left only when changed here since the load, over
// the row as loaded: another station's maximum stays, and the user is told when he typed one too.
TEST_F(FenetreGPE, TheBreederMaximumIsWrittenOnlyWhenTypedHere) {
    const struct Cas {
        const char* nom;
        const char* ici; // typed here, none: the box only passed through
        QStringList dit;
    } cas[] = {
        {"passed through", nullptr, {}},
        {"typed here too",
         "2",
         {"Modifié sur un autre poste depuis son chargement :\r\nG.P.E, Nbr Maxi : 5 gardé, 2 saisi ici non "
          "enregistré"}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        sql("DELETE FROM Tables WHERE Pos = 'PM' AND Arg = 'NbrMaxEle'");
        Voly_GPE w;
        w.show();
        autrePoste(
            [] { ModVOLYRA::EcritTables("PM", "NbrMaxEle", "Nombre Maxi Eleveur dans GPE", 5, false); });
        if (c.ici) w.TxtMax->setText(c.ici);
        const qsizetype avant = boites().size();
        QKeyEvent entree(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(w.TxtMax, &entree);
        EXPECT_EQ(ligne(path, "PM", "NbrMaxEle", "Nbr").toInt(), 5);
        EXPECT_EQ(boites().mid(avant), c.dit);
    }
}

} // namespace
} // namespace awards_test
