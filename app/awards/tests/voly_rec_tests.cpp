// The award window and the honour-prize window offscreen: entry cage after cage, the modes, the
// exclusion from the sale and the honour prize of a cage, with their captions in each state.
#include "app/awards/frmph.h"
#include "app/awards/tests/fixture.h"
#include "app/awards/voly_rec.h"
#include "core/app/liens.h"
#include "platform/ui/barreetat.h"
#include "platform/ui/forme.h"
#include "platform/ui/tests/legendes.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>

namespace awards_test {
namespace {

class FenetreRec : public Recompenses {
protected:
    void SetUp() override {
        Recompenses::SetUp();
        cage(1, 1);
        cage(1, 2, 2);
        cage(2, 3, 0);
    }
    static QListWidgetItem* entree(QListWidget* l, const QString& texte) {
        for (int i = 0; i < l->count(); ++i)
            if (l->item(i)->text() == texte) return l->item(i);
        return nullptr;
    }
    static void clique(QListWidget* l, const QString& texte) {
        QListWidgetItem* i = entree(l, texte);
        ASSERT_NE(i, nullptr);
        emit l->itemClicked(i);
    }
    static void lit(Voly_Rec& w, const QString& n) {
        w.TxtCage->setText(n);
        w.LectureUn();
    }
    // Cage 2 shown with "Excellent"; `entreTemps` done before "Très bon" is ticked and "&OK"
    // pressed: the one message that save shows.
    QString refusSurLaCage2(Voly_Rec& w, const std::function<void()>& entreTemps) {
        w.show();
        lit(w, "2");
        EXPECT_EQ(entree(w.LstV1, "Excellent")->checkState(), Qt::Checked);
        entreTemps();
        const qsizetype avant = boites().size();
        clique(w.LstV1, QString::fromUtf8("Très bon"));
        w.CmdOk->click();
        if (boites().size() != avant + 1) {
            ADD_FAILURE() << "one message expected, " << boites().size() - avant << " shown";
            return {};
        }
        return boites().last();
    }
    // After a refused save, cage 2 shown again without a tick for an award the list offers; the
    // next "&OK" saves "Très bon".
    void enregistreDeNouveauLaCage2(Voly_Rec& w) {
        ASSERT_TRUE(w.Frame1->isVisible());
        EXPECT_EQ(w.TxtCage->text(), "2");
        for (int i = 0; i < w.LstV1->count(); ++i) EXPECT_EQ(w.LstV1->item(i)->checkState(), Qt::Unchecked);
        clique(w.LstV1, QString::fromUtf8("Très bon"));
        w.CmdOk->click();
        EXPECT_EQ(champ(2, "NRec").toInt(), 1);
    }
    static void legendes(const QWidget& w) { EXPECT_EQ(ui::test::LegendesCoupees(&w), QStringList()); }
};

TEST_F(FenetreRec, SaisieCageApresCageAvecLArgentDeLEleveur) {
    Voly_Rec w;
    w.show();
    EXPECT_EQ(w.LstV1->count(), 3);
    EXPECT_FALSE(w.Frame1->isVisible());
    legendes(w);
    lit(w, "1");
    ASSERT_TRUE(w.Frame1->isVisible());
    EXPECT_EQ(w.LblCage->text(), QString::fromUtf8("N° de Cage : 1"));
    EXPECT_EQ(w.LblEle->text(), "Eleveur 1");
    EXPECT_FALSE(w.TxtCage->isEnabled());
    legendes(w);
    clique(w.LstV1, "Excellent");
    EXPECT_EQ(w.RecNouveau(), 2);
    clique(w.LstV1, QString::fromUtf8("Très bon")); // one award per cage
    EXPECT_EQ(entree(w.LstV1, "Excellent")->checkState(), Qt::Unchecked);
    w.CmdOk->click();
    EXPECT_EQ(champ(1, "NRec").toInt(), 1);
    EXPECT_DOUBLE_EQ(prix(1), 25);
    // The next cage is shown with its award ticked.
    EXPECT_EQ(w.TxtCage->text(), "2");
    EXPECT_EQ(entree(w.LstV1, "Excellent")->checkState(), Qt::Checked);
    w.CmdErase->click();
    EXPECT_EQ(champ(2, "NRec").toInt(), 0);
    EXPECT_DOUBLE_EQ(prix(1), 10);
    // Champion EC alone, then the last cage: the end of the list closes the window.
    EXPECT_EQ(w.TxtCage->text(), "3");
    w.ChkEC->click();
    w.CmdOk->click();
    EXPECT_EQ(champ(3, "ChampionEC").toString(), "EC");
    EXPECT_DOUBLE_EQ(prix(2), 0);
    EXPECT_EQ(boites().last(), QString::fromUtf8("Fin des cages sans Récompense"));
    EXPECT_EQ(ligne(path, "PM", "RecFont", "Nbr").toInt(), 3);
}

// The lists' font at the load from the stored slider position, the slider's first position (no
// change of value) included, and the exclusion list in the same font.
TEST_F(FenetreRec, LaPoliceDesListesSuitLaPositionEnregistree) {
    const std::pair<int, int> cas[] = {{1, 8}, {3, 12}, {6, 24}};
    for (const auto& [position, points] : cas) {
        ModVOLYRA::EcritTables("PM", "RecFont", "Font Liste Récompense", position, false);
        Voly_Rec w;
        w.show();
        EXPECT_EQ(w.SltFont->value(), position);
        EXPECT_DOUBLE_EQ(w.LstV1->font().pointSizeF(), points) << position;
        w.CmdEliminer->click();
        EXPECT_DOUBLE_EQ(w.LstV2->font().pointSizeF(), points) << position;
        w.SltFont->setValue(2);
        EXPECT_EQ(w.LstV1->font().pointSize(), 10);
        EXPECT_EQ(w.LstV2->font().pointSize(), 10);
    }
}

TEST_F(FenetreRec, NumeroInconnuAnnulerEtValidationAutomatique) {
    Voly_Rec w;
    w.show();
    lit(w, "99");
    EXPECT_EQ(w.Stb->Texte(1), QString::fromUtf8("N° de cage 99 non trouvé"));
    EXPECT_FALSE(w.Frame1->isVisible());
    lit(w, "2");
    ASSERT_TRUE(w.Frame1->isVisible());
    clique(w.LstV1, "Honneur");
    w.CmdAnn->click(); // nothing saved
    EXPECT_EQ(champ(2, "NRec").toInt(), 2);
    EXPECT_TRUE(w.TxtCage->isEnabled());
    lit(w, "1");
    w.OptOK[1]->click();
    clique(w.LstV1, "Honneur");
    EXPECT_EQ(champ(1, "NRec").toInt(), 3);
    EXPECT_DOUBLE_EQ(prix(1), 30);
    EXPECT_EQ(w.TxtCage->text(), "2");
}

// A cage shown here, then saved at another award station before "&OK": what this station did
// not change keeps the other's value (the champion mark alone does not put the award back); an
// award changed here over one changed there is not written, the window says what the cage holds
// and shows it again; the prize money always follows the cages.
TEST_F(FenetreRec, UneCageEnregistreeAUnAutrePosteDepuisSonAffichage) {
    Voly_Rec w;
    w.show();
    lit(w, "1");
    ASSERT_TRUE(w.Frame1->isVisible());
    autrePoste([] {
        ASSERT_EQ(VolyraAwards::EnregistreRecompense(ModVOLYRA::Db, {1, 2, false}), QString());
    });
    const qsizetype boitesAvant = boites().size();
    w.ChkEC->click();
    w.CmdOk->click();
    EXPECT_EQ(boites().size(), boitesAvant);
    EXPECT_EQ(champ(1, "NRec").toInt(), 2);
    EXPECT_EQ(champ(1, "ChampionEC").toString(), "EC");
    EXPECT_DOUBLE_EQ(prix(1), 30);
    // Cage 2, shown with "Excellent", loses it at the other station; "Très bon" ticked here.
    ASSERT_EQ(w.TxtCage->text(), "2");
    ASSERT_EQ(entree(w.LstV1, "Excellent")->checkState(), Qt::Checked);
    autrePoste([] {
        ASSERT_EQ(VolyraAwards::EnregistreRecompense(ModVOLYRA::Db, {2, 0, false}), QString());
    });
    clique(w.LstV1, QString::fromUtf8("Très bon"));
    w.CmdOk->click();
    EXPECT_EQ(boites().last(), QString::fromUtf8("La cage N° 2 a été modifiée à un autre poste depuis son "
                                                 "affichage (récompense aucune, « Excellent » à "
                                                 "l'affichage) : rien n'est enregistré.\r\nLa cage est "
                                                 "affichée de nouveau telle qu'elle est enregistrée."));
    EXPECT_EQ(champ(2, "NRec").toInt(), 0);
    EXPECT_DOUBLE_EQ(prix(1), 15);
    enregistreDeNouveauLaCage2(w);
    EXPECT_DOUBLE_EQ(prix(1), 25);
}

// Cage 2 shown with "Excellent", which the tables window of this program renumbers before
// "&OK": the save over it writes nothing and says so without naming another station; the cage is
// shown again as it stands and the next "&OK" saves.
TEST_F(FenetreRec, UneRecompenseRenumeroteeDansLesTablesDepuisLAffichage) {
    Voly_Rec w;
    double argent = 0;
    EXPECT_EQ(refusSurLaCage2(w,
                              [&] {
                                  renumerote(2, 12);
                                  argent = prix(1);
                              }),
              QString::fromUtf8("La cage N° 2 a été modifiée depuis son affichage (récompense "
                                "« Excellent », « 2 » à l'affichage) : rien n'est "
                                "enregistré.\r\nLa cage est affichée de nouveau telle "
                                "qu'elle est enregistrée."));
    EXPECT_EQ(champ(2, "NRec").toInt(), 12);
    EXPECT_DOUBLE_EQ(prix(1), argent);
    enregistreDeNouveauLaCage2(w);
    EXPECT_DOUBLE_EQ(prix(1), 10);
}

// The window chosen again from the menu while cage 2 is shown re-reads its list and keeps the
// cage with its ticks: its save still weighs them against what was shown, so an award another
// station removed meanwhile is not overwritten unseen.
TEST_F(FenetreRec, LaCageGardeeALaReouvertureResteCeQuiAEteMontre) {
    Voly_Rec w;
    const QString refus = refusSurLaCage2(w, [&] {
        autrePoste([] {
            ASSERT_EQ(VolyraAwards::EnregistreRecompense(ModVOLYRA::Db, {2, 0, false}), QString());
        });
        w.Charge();
        EXPECT_TRUE(w.Frame1->isVisible());
        EXPECT_EQ(entree(w.LstV1, "Excellent")->checkState(), Qt::Checked);
    });
    EXPECT_TRUE(refus.startsWith(
        QString::fromUtf8("La cage N° 2 a été modifiée à un autre poste depuis son affichage (récompense "
                          "aucune, « Excellent » à l'affichage)")))
        << refus.toStdString();
    EXPECT_EQ(champ(2, "NRec").toInt(), 0);
}

TEST_F(FenetreRec, ModeSansRecompenseDepuisUneCage) {
    cage(2, 4);
    ModVOLYRA::RecompenseNonSaisie = true;
    Voly_Rec w;
    w.show();
    ASSERT_TRUE(w.Frame1->isVisible());
    EXPECT_EQ(w.TxtCage->text(), "1");
    EXPECT_EQ(w.Frame1->title(), QString::fromUtf8("3 cages sans récompense"));
    legendes(w);
    // From cage 2 on: cage 3 (award 0) first, then 4.
    w.CmdAnn->click();
    EXPECT_FALSE(ModVOLYRA::RecompenseNonSaisie);
    w.TxtCage->setText("2");
    w.CmdNonSaisie->click();
    EXPECT_EQ(w.TxtCage->text(), "3");
    EXPECT_EQ(w.Frame1->title(), QString::fromUtf8("2 cages sans récompense"));
    // None left from 5: the message and back to all cages.
    w.CmdAnn->click();
    w.TxtCage->setText("5");
    w.CmdNonSaisie->click();
    EXPECT_EQ(boites().last(), "Pas de cage sans récompense");
    EXPECT_FALSE(ModVOLYRA::RecompenseNonSaisie);
}

TEST_F(FenetreRec, EliminerDemandeUneCocheEtVideLesPrix) {
    sql("UPDATE InsDet SET PrV = 12 WHERE NCage = 2");
    Voly_Rec w;
    w.show();
    w.resize(ui::Pixels(13000), ui::Pixels(9000));
    w.CmdEliminer->click();
    EXPECT_TRUE(w.FrameEliminer->isVisible());
    EXPECT_FALSE(w.CmdPalmares->isEnabled());
    legendes(w);
    // Made at its first showing, it offers the awards of the award list in the list's font, over
    // the cage frame's place for the window's size.
    EXPECT_EQ(testkit::Textes(*w.LstV2), testkit::Textes(*w.LstV1));
    EXPECT_EQ(w.LstV2->font(), w.LstV1->font());
    EXPECT_EQ(w.FrameEliminer->geometry(), w.Frame1->geometry());
    EXPECT_EQ(w.LstV2->width(), w.LstV1->width());
    w.CmdEliOk->click();
    EXPECT_TRUE(w.Stb->Texte(1).startsWith(QString::fromUtf8("Choisir au moins une récompense")));
    clique(w.LstV2, "Excellent");
    w.CmdEliOk->click();
    EXPECT_FALSE(w.FrameEliminer->isVisible());
    EXPECT_DOUBLE_EQ(argent(champ(2, "PrV")), 0);
    // Shown again, the same frame with its ticks.
    QGroupBox* cadre = w.FrameEliminer;
    w.CmdEliminer->click();
    EXPECT_EQ(w.FrameEliminer, cadre);
    EXPECT_EQ(entree(w.LstV2, "Excellent")->checkState(), Qt::Checked);
}

// "&Tableau" opens the lists subsystem's award table over the window, or says it is not there.
TEST_F(FenetreRec, TableauOuvreLeTableauDesRecompenses) {
    Voly_Rec w;
    w.show();
    ModVOLYRA::LiensListe() = {};
    w.CmdTableau->click();
    ASSERT_EQ(boites().size(), 1);
    EXPECT_TRUE(boites().last().contains(QString::fromUtf8("« Tableau » n'est pas disponible")));
    QWidget* ouvert = nullptr;
    ModVOLYRA::LiensListe().TableauRecompense = [&](QWidget* parent) { ouvert = parent; };
    w.CmdTableau->click();
    EXPECT_EQ(ouvert, &w);
    EXPECT_EQ(boites().size(), 1);
    ModVOLYRA::LiensListe() = {};
}

TEST_F(FenetreRec, LePrixDHonneurDUneCage) {
    testkit::Insere(db, "PrixH",
                    {{"NumeroPH", 1}, {"CodePH", "C1"}, {"NomPH", "Coupe du club"}, {"Fait", false}});
    testkit::Insere(db, "PrixH",
                    {{"NumeroPH", 2}, {"CodePH", "C2"}, {"NomPH", "Coupe du maire"}, {"Fait", false}});
    sql("UPDATE InsDet SET NumeroPH = 2 WHERE NCage = 3");
    QString code = "C";
    {
        frmPH f(code);
        f.NCage = 1;
        f.show();
        ASSERT_EQ(f.LstV->topLevelItemCount(), 1); // prize 2 belongs to cage 3
        EXPECT_EQ(f.LstV->topLevelItem(0)->text(2), "Coupe du club");
        EXPECT_EQ(ui::test::LegendesCoupees(&f), QStringList());
        f.LstV->topLevelItem(0)->setCheckState(0, Qt::Checked);
        f.TxtPH->setText("C1");
        f.CmdOK->click();
    }
    EXPECT_EQ(code, "C1");
    EXPECT_EQ(champ(1, "NumeroPH").toInt(), 1);
    EXPECT_TRUE(db.Scalar("SELECT Fait FROM PrixH WHERE NumeroPH = 1").toBool());
    frmPH f(code);
    f.NCage = 3;
    f.TxtPH->setText("");
    f.show();
    f.Recherche();
    ASSERT_EQ(f.LstV->topLevelItemCount(), 1);
    EXPECT_EQ(f.LstV->topLevelItem(0)->checkState(0), Qt::Checked);
}

} // namespace
} // namespace awards_test
