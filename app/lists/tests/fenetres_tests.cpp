// The windows of the lists offscreen on a fresh show: the pop-up list filled through its link,
// the award table's dialog, the address export and the cages-for-sale designer with its runs on
// the recording printer; every window shows its captions whole.
#include "app/lists/frmtableau.h"
#include "app/lists/tests/fixture.h"
#include "app/lists/voly_exp.h"
#include "app/lists/voly_gri.h"
#include "app/lists/voly_lvt.h"
#include "core/app/liens.h"
#include "core/app/tables.h"
#include "core/common/apiini.h"
#include "core/common/globals.h"
#include "core/testkit/longues.h"
#include "core/testkit/textes.h"
#include "platform/print/printer.h"
#include "platform/ui/barreetat.h"
#include "platform/ui/forme.h"
#include "platform/ui/tests/legendes.h"
#include "platform/word/document.h"
#include "platform/word/templates.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

using namespace VolyraLists;

namespace {

class Fenetres : public ListesTest {
protected:
    void SetUp() override {
        ListesTest::SetUp();
        VolyraLists::EnregistreFenetres([](const QString&, ModVOLYRA::Fabrique) {});
        ModVOLYRA::NomAssociation = "Expo";
        ModVOLYRA::MargeGauche = 0;
        enregistreur();
    }
    void TearDown() override {
        ModVOLYRA::LiensListe() = {};
        ModVOLYRA::LiensCage() = {};
        ListesTest::TearDown();
    }
    QStringList messages() const {
        QStringList t;
        for (const auto& q : dialogs.Asked(ui::Question::MsgBox)) t << q.text;
        return t;
    }
    void imprimante() { dialogs.AnswerPrinter(ui::PrinterChoice{}); }
};

// ---- pop-up list

TEST_F(Fenetres, ThePopUpListIsFilledThroughItsLinkCopiesItsRowsAndOpensTheCageWindow) {
    sql("INSERT INTO RecompenseV3 (NRec, CodeRec, NomRec) VALUES (1, 'EX', 'Excellent')");
    testkit::AjouteCage(db, {.ncage = 40});
    testkit::AjouteCage(db, {.ncage = 5, .nrec = 1});
    testkit::AjouteCage(db, {.ncage = 12});
    ModVOLYRA::LiensListe().CagesParEleveur("DUPONT Jean");
    Voly_Gri* w = nullptr;
    for (QWidget* x : QApplication::topLevelWidgets())
        if (auto* g = qobject_cast<Voly_Gri*>(x); g && g->isVisible()) w = g;
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "Liste cage : DUPONT Jean");
    EXPECT_EQ(testkit::Lignes(*w->Grid),
              (std::vector<QStringList>{{"5", "Coq", "EX"}, {"12", "Coq", ""}, {"40", "Coq", ""}}));
    EXPECT_EQ(testkit::Ligne(*w->Grid, 0), QStringList({"N°Cage", "Animal", "Rec"}));
    EXPECT_EQ(ui::test::LegendesCoupees(w), QStringList());

    w->Grid_KeyPress(3);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "5\tCoq\tEX\r\n12\tCoq\t\r\n40\tCoq\t\r\n");
    EXPECT_EQ(messages(), QStringList({"Selection copier dans le presse papier"}));

    // No cage window linked: the user is told; once linked, the row's cage is opened.
    w->Grid->SetRow(2);
    w->Grid_DblClick();
    EXPECT_EQ(messages().size(), 2);
    QString ouverte;
    ModVOLYRA::LiensCage().InformationCage = [&](QWidget*, const QString& n) { ouverte = n; };
    w->Grid_DblClick();
    EXPECT_EQ(ouverte, "12");
    ouverte.clear();
    w->Grid->SetRow(0);
    w->Grid_DblClick();
    EXPECT_EQ(ouverte, "");

    // The same instance, for a race: the caption names the list again; an unknown breeder changes nothing.
    ModVOLYRA::LiensListe().EleveursParRace("110101");
    EXPECT_EQ(w->windowTitle(), "Liste Eleveur");
    EXPECT_EQ(testkit::Ligne(*w->Grid, 0), QStringList({"N°Cage", "Eleveur/Coq"}));
    EXPECT_EQ(testkit::Colonne(*w->Grid, 0), QStringList({"5", "12", "40"}));
    ModVOLYRA::LiensListe().CagesParEleveur("Personne");
    EXPECT_EQ(w->windowTitle(), "Liste Eleveur");
    ModVOLYRA::LiensListe().FermeListe();
    QApplication::processEvents();
}

// ---- award table

TEST_F(Fenetres, TheAwardTableShowsItsDefaultsPrintsWithAOneMillimetreMarginAndStoresTheMarginsAtClosing) {
    testkit::AjouteCage(db, {.ncage = 1});
    testkit::AjouteCage(db, {.ncage = 2});
    {
        frmTableau w;
        w.show();
        EXPECT_EQ(w.TxtMrg[0]->text(), "5");
        EXPECT_EQ(w.TxtMrg[1]->text(), "10");
        EXPECT_EQ(w.TxtMrg[2]->text(), "0");
        EXPECT_TRUE(w.ChkCadreDroite->isChecked());
        EXPECT_TRUE(w.OptSize[8]->isChecked());
        EXPECT_EQ(ui::test::LegendesCoupees(&w), QStringList());
        w.TxtMrg[0]->setText("0");
        w.TxtMrg[2]->clear();
        w.OptSize[5]->click();
        w.ChkCadreDroite->click();
        imprimante();
        w.CmdPrint->click();
        EXPECT_EQ(w.TxtMrg[0]->text(), "1");
        const auto& job = enregistreur().Last();
        EXPECT_TRUE(job.ended);
        const auto* un = job.FindText(" 1");
        ASSERT_NE(un, nullptr);
        EXPECT_NEAR(un->from.y(), 1 * 56.68 + 56, 0.01);
        EXPECT_EQ(un->font.size, 5);
        EXPECT_EQ(ini("Police_Size_Recompense"), "5");
        w.close();
    }
    EXPECT_EQ(ligne(path, "PM", "MrgHautRec", "Nbr").toInt(), 1);
    EXPECT_EQ(ligne(path, "PM", "MrgDroRec", "Nbr").toInt(), 0);
    EXPECT_FALSE(ligne(path, "PM", "MrgDroRec", "On").toBool());
    frmTableau w;
    EXPECT_EQ(w.TxtMrg[0]->text(), "1");
    EXPECT_FALSE(w.ChkCadreDroite->isChecked());
    EXPECT_TRUE(w.OptSize[5]->isChecked());
    // Cancelling the printer dialog prints nothing.
    const size_t jobs = enregistreur().Jobs().size();
    dialogs.Cancel();
    w.CmdPrint->click();
    EXPECT_EQ(enregistreur().Jobs().size(), jobs);
}

// The closing writes back only what was changed in the window since its load, as the awards
// window opens it: another station's top margin (a child process, between the opening and the
// closing) is kept when nothing, or another value, was changed here, and kept and told when this
// window changed it too.
TEST_F(Fenetres, TheAwardTableKeepsAnotherStationsMarginAtClosing) {
    const struct Cas {
        const char* nom;
        const char* haut;   // typed here, nullptr: none
        const char* gauche; // typed here, nullptr: none
        int hautStocke, gaucheStocke;
        QString message;
    } cas[] = {
        {"nothing changed here", nullptr, nullptr, 15, 10, ""},
        {"the left margin changed here", nullptr, "20", 15, 20, ""},
        {"the top margin changed here too", "8", nullptr, 15, 10,
         "Modifié sur un autre poste depuis son chargement :\r\nTableau, Haut de Page : 15 gardé, 8 saisi "
         "ici non enregistré"},
    };
    const auto stocke = [this](const char* arg) {
        return db.Scalar("SELECT Nbr FROM Tables WHERE Pos = 'PM' AND Arg = ?", {arg}).toInt();
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        ModVOLYRA::EcritTables("PM", "MrgHautRec", "Marge_Haut_Recompense", 5, false);
        ModVOLYRA::EcritTables("PM", "MrgGauRec", "Marge_Gauche_Recompense", 10, false);
        dialogs.Clear();
        ModVOLYRA::LiensListe().TableauRecompense(nullptr);
        QPointer<frmTableau> w;
        for (QWidget* t : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<frmTableau*>(t); f && f->isVisible()) w = f;
        ASSERT_TRUE(w);
        ASSERT_EQ(w->TxtMrg[0]->text(), "5");
        autrePoste([] {
            // As its own window writes it at its closing.
            ModVOLYRA::ReglagesCharges charges;
            ReglagesTableau r = LitReglagesTableau();
            charges.Retient(LignesMarges(r));
            r.Haut = 15;
            EXPECT_EQ(EnregistreMarges(charges, r), QStringList());
        });
        if (c.haut) w->TxtMrg[0]->setText(c.haut);
        if (c.gauche) w->TxtMrg[1]->setText(c.gauche);
        w->CmdFermer->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(w) << "unloaded at its closing";
        EXPECT_EQ(stocke("MrgHautRec"), c.hautStocke);
        EXPECT_EQ(stocke("MrgGauRec"), c.gaucheStocke);
        EXPECT_EQ(stocke("MrgDroRec"), 0);
        EXPECT_EQ(messages(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
    }
}

// ---- address export

class ExportFenetre : public Fenetres {
protected:
    QString montre;
    void SetUp() override {
        Fenetres::SetUp();
        ModVOLYRA::MasqueTelActif = false;
        sql("UPDATE Eleveur SET Eleveur = -1, Tel = '0388'");
        word::WriteTemplate(word::TemplateKind::AddressExport,
                            MonDossierJob + word::TemplateFileName(word::TemplateKind::AddressExport));
    }
    QStringList paragraphes(const QString& chemin) {
        QStringList t;
        for (const auto& p : word::Document::Open(chemin).Paragraphs()) t << p.text;
        while (!t.isEmpty() && t.last().isEmpty()) t.removeLast();
        return t;
    }
};

TEST_F(ExportFenetre, TheTableChoiceShowsItsBoxesAndFramesAndTheSortFieldsMoveBetweenTheLists) {
    Voly_Exp w;
    w.show();
    EXPECT_FALSE(w.CmdLancer->isEnabled());
    EXPECT_FALSE(w.ChkField[ExpDerPrt]->isVisible());
    EXPECT_EQ(ui::test::LegendesCoupees(&w), QStringList());
    w.OptTable[0]->click();
    EXPECT_TRUE(w.CmdLancer->isEnabled());
    for (int i : {ExpDerPrt, ExpNEleveur, ExpMail}) EXPECT_TRUE(w.ChkField[i]->isVisible()) << i;
    EXPECT_FALSE(w.ChkField[ExpDerAchat]->isVisible());
    w.ChkField[ExpMail]->setChecked(true);
    w.OptTable[2]->click();
    for (int i = ExpDerPrt; i < NbrChampsExport; ++i) {
        EXPECT_FALSE(w.ChkField[i]->isVisible()) << i;
        EXPECT_FALSE(w.ChkField[i]->isChecked()) << i;
    }
    EXPECT_FALSE(w.FrameSel[0]->isVisible());
    EXPECT_FALSE(w.FrameSel[2]->isVisible());
    w.OptTable[0]->click();
    EXPECT_FALSE(w.ChkField[ExpMail]->isChecked());
    EXPECT_TRUE(w.FrameSel[2]->isVisible());
    EXPECT_EQ(ui::test::LegendesCoupees(&w), QStringList());

    w.List1_Click(4); // Ville
    w.List1_Click(0); // Nom
    EXPECT_EQ(testkit::Textes(*w.List2), QStringList({"Ville", "Nom"}));
    w.List2_Click(0);
    EXPECT_EQ(testkit::Textes(*w.List1).last(), "Ville");
    EXPECT_EQ(w.Choix().Tri, QStringList({"Nom"}));
}

TEST_F(ExportFenetre, TheListIsSavedInTheDocumentsFolderAndOpenedOrNothingIsWrittenForNoOne) {
    ecritLigne(path, "PM", "Tag1", "Bénévole", 0, false);
    Voly_Exp w;
    w.Montre = [&](const QString& c) { montre = c; };
    EXPECT_EQ(w.FrameSel[2]->title(), "Bénévole");
    EXPECT_EQ(w.FrameSel[3]->title(), "Tag 2");
    w.OptTable[0]->click();
    w.OptSel[0][FiltreOui]->click(); // members only: nobody
    w.CmdLancer->click();
    EXPECT_EQ(messages(), QStringList({"Personne ne correspond à ces criteres"}));
    EXPECT_TRUE(montre.isEmpty());

    w.OptSel[0][FiltreTous]->click();
    w.List1_Click(0);
    w.CmdLancer->click();
    EXPECT_EQ(montre, MonDossierVoly + "EXPORT.docx");
    ASSERT_TRUE(QFile::exists(montre));
    const QStringList t = paragraphes(montre);
    ASSERT_EQ(t.size(), 3);
    EXPECT_EQ(t[0], "Nom\tAdr1\tAdr2\tCdP\tVille\tPays\tInd\tTel\tPortable\tBureau\tFax");
    EXPECT_EQ(t[1].split('\t').value(0), "DUPONT Jean");
    EXPECT_EQ(t[1].split('\t').value(7), "0388");
    EXPECT_EQ(t[2].split('\t').value(0), "MARTIN Paul");
}

TEST_F(ExportFenetre, AMissingTemplateIsSaidAndThePlainTemplateServes) {
    QFile::remove(MonDossierJob + word::TemplateFileName(word::TemplateKind::AddressExport));
    Voly_Exp w;
    w.Montre = [&](const QString& c) { montre = c; };
    w.OptTable[1]->click(); // buyers: nobody is one
    w.CmdLancer->click();
    EXPECT_EQ(messages(), QStringList({"Personne ne correspond à ces criteres"}));
    w.OptTable[0]->click();
    w.CmdLancer->click();
    ASSERT_EQ(messages().size(), 2);
    EXPECT_TRUE(messages()[1].startsWith("Fichier modele n existe pas\n")) << messages()[1].toStdString();
    EXPECT_TRUE(messages()[1].endsWith("\nEssai avec Normal.Dot"));
    EXPECT_EQ(paragraphes(montre).size(), 3);
}

// ---- cages for sale

class Lvt : public Fenetres {
protected:
    void SetUp() override {
        Fenetres::SetUp();
        ModVOLYRA::NbrDecimal = 2;
        for (int n : {1, 2, 3}) cage(n, "110101", 1, 10);
        ecritLigne(path, "N°", "CAGE", QVariant(), 3, false);
        ecritLigne(path, "TX", "DEBUT", "Vente\r\nau profit", 0, false);
    }
    static void souris(QWidget* w, QEvent::Type t, Qt::MouseButton b, QPoint p, Qt::MouseButtons boutons) {
        QMouseEvent e(t, QPointF(p), w->mapToGlobal(QPointF(p)), b, boutons, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
};

TEST_F(Lvt, TheDesignerLoadsTheLayoutAndAnyChangeOfItIsOfferedForSavingAtClosing) {
    auto* w = new Voly_Lvt;
    w->resize(ui::Pixels(11010), ui::Pixels(6375));
    w->show();
    EXPECT_EQ(ModVOLYRA::TypeEtiquette, "VT");
    EXPECT_EQ(w->TxtNFin->text(), "3");
    EXPECT_EQ(w->TxtDeb->toPlainText(), "Vente\nau profit");
    EXPECT_EQ(w->ChkAff[5]->text(), "Prix Vente");
    // Every field's title reads whole, the association's one too (its title fits the field).
    EXPECT_EQ(w->ChkAff[0]->text(), "Assoc.");
    EXPECT_TRUE(w->Lbl1[5]->isVisible());
    EXPECT_EQ(w->Lbl1[5]->text(), "Prix Vente " + w->ValeurChamp[5].toString());
    EXPECT_FALSE(w->Modifie);
    EXPECT_EQ(ui::test::LegendesCoupees(w, {w->Lbl1.begin(), w->Lbl1.end()}), QStringList());
    w->MnuEtiTexte_Click();
    EXPECT_EQ(ui::test::LegendesCoupees(w, {w->Lbl1.begin(), w->Lbl1.end()}), QStringList());
    w->CmdTxtAnn_Click();

    // Ticking a box is a change: closing asks, and Yes saves it.
    w->ChkAff[2]->click();
    EXPECT_FALSE(w->Lbl1[2]->isVisible());
    EXPECT_TRUE(w->Modifie);
    dialogs.Answer(ui::vbYes);
    w->close();
    EXPECT_EQ(messages(), QStringList({"Sauvegarde Modification"}));
    EXPECT_FALSE(db.Scalar("SELECT Aff FROM Etiq2 WHERE CodeEt = 'VT' AND Seq = 2").toBool());
    delete w;

    // A drag moves the field by whole millimetres of the preview.
    Voly_Lvt v;
    v.show();
    QLabel* l = v.Lbl1[4];
    const QPoint depart = l->pos();
    souris(l, QEvent::MouseButtonPress, Qt::LeftButton, {2, 2}, Qt::LeftButton);
    souris(l, QEvent::MouseMove, Qt::NoButton, {2 + 20, 2 + 10}, Qt::LeftButton);
    souris(l, QEvent::MouseButtonRelease, Qt::LeftButton, {22, 12}, Qt::NoButton);
    EXPECT_EQ(l->pos(), depart + QPoint(20, 10));
    EXPECT_EQ(v.Champs[4]->PosL, std::nearbyint(ui::Twips(l->x()) / 56.68));
    EXPECT_TRUE(v.Stb->Texte(1).startsWith("Largeur ="));
    EXPECT_TRUE(v.Modifie);
    // Changing the spacing is a change too.
    v.Modifie = false;
    v.TxtEsp->setText("20");
    v.TxtEsp_LostFocus();
    EXPECT_TRUE(v.Modifie);
    dialogs.Answer(ui::vbNo);
    v.close();
    EXPECT_EQ(ligne(path, "N°", "ESPACE", "Nbr").toDouble(), 0);
}

// Saving the layout writes the spacing only when changed here since the load, over the row as
// loaded: another station's spacing stays, and the user is told when he changed it too.
TEST_F(Lvt, SavingTheLayoutWritesTheSpacingOnlyWhenChangedHere) {
    const struct Cas {
        const char* nom;
        const char* ici; // the spacing typed here, none: left as loaded
        QStringList dit;
    } cas[] = {
        {"left here", nullptr, {}},
        {"typed here too",
         "20",
         {"Modifié sur un autre poste depuis son chargement :\r\nListe Cages à Vendre, Espace Haut/Bas : 15 "
          "gardé, 20 saisi ici non enregistré"}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        sql("DELETE FROM Tables WHERE Pos = 'N°' AND Arg = 'ESPACE'");
        sql("UPDATE Etiq2 SET Aff = -1 WHERE CodeEt = 'VT' AND Seq = 2");
        Voly_Lvt v;
        v.show();
        autrePoste([] { ModVOLYRA::EcritTables("N°", "ESPACE", "Espace Liste à Vendre", 15, false); });
        v.ChkAff[2]->click();
        if (c.ici) {
            v.TxtEsp->setText(c.ici);
            v.TxtEsp_LostFocus();
        }
        const qsizetype avant = messages().size();
        v.MnuEtiSave_Click();
        EXPECT_EQ(ligne(path, "N°", "ESPACE", "Nbr").toDouble(), 15);
        EXPECT_EQ(messages().mid(avant), c.dit);
        EXPECT_FALSE(db.Scalar("SELECT Aff FROM Etiq2 WHERE CodeEt = 'VT' AND Seq = 2").toBool());
        v.Modifie = false;
    }
}

// Saving the layout writes back only the values changed here since the load, over each row as
// loaded: another station's move of a field stays, and the user is told when he moved it too; a
// row another station deleted stays deleted and is told, beside what the save did store. A second
// save then writes and tells nothing.
TEST_F(Lvt, SavingTheLayoutKeepsAnotherStationsMove) {
    const auto valeur = [this](int seq, const char* champ) {
        return db.Scalar(
            QStringLiteral("SELECT %1 FROM Etiq2 WHERE CodeEt = 'VT' AND Code = 'VT' AND Seq = ?").arg(champ),
            {seq});
    };
    const struct Cas {
        const char* nom;
        bool deplaceIci; // field 4 dragged here; otherwise the constant of field 2 typed
        bool supprime;   // the other station deletes the row of field 4; otherwise it moves it down
        QString ditSuppression = {}; // what a deletion is told
    } cas[] = {{"another value here", false, false},
               {"the same field moved here", true, false},
               {"the row deleted there", true, true,
                "Supprimé sur un autre poste depuis son chargement :\r\nListe Cages à Vendre, Animal (saisi "
                "ici, non enregistré : Position Verticale, Position Horizontal)\r\nRien n'a été enregistré."},
               {"the row deleted there, another value here", false, true,
                "Supprimé sur un autre poste depuis son chargement :\r\nListe Cages à Vendre, "
                "Animal\r\nEnregistré :\r\nListe Cages à Vendre, Cage : Constante"}};
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        sql("DELETE FROM Etiq2 WHERE CodeEt = 'VT' AND Code = 'VT' AND Seq = 4");
        sql("INSERT INTO Etiq2 (CodeEt, Code, Seq, Titre, Aff, Constante, PosH, PosB, PosL, Police, Bold, "
            "Italic, Under, Strike, Size, Color) VALUES ('VT', 'VT', 4, 'Animal', -1, '', 10, 0, 10, "
            "'Arial', "
            "0, 0, 0, 0, 24, 0)");
        sql("UPDATE Etiq2 SET PosH = 10, Constante = '' WHERE CodeEt = 'VT' AND Code = 'VT' AND Seq = 2");
        Voly_Lvt v;
        v.show();
        QLabel* l = v.Lbl1[4];
        if (c.deplaceIci) {
            souris(l, QEvent::MouseButtonPress, Qt::LeftButton, {2, 2}, Qt::LeftButton);
            souris(l, QEvent::MouseMove, Qt::NoButton, {2 + 20, 2 + 10}, Qt::LeftButton);
            souris(l, QEvent::MouseButtonRelease, Qt::LeftButton, {22, 12}, Qt::NoButton);
        } else {
            v.TxtCnt[2]->setText("N°");
            v.TxtCnt_Change(2);
        }
        ASSERT_TRUE(v.Modifie);
        const int posH = static_cast<int>(std::nearbyint(ui::Twips(l->y()) / 56.68));
        const int posL = static_cast<int>(std::nearbyint(ui::Twips(l->x()) / 56.68));
        autrePoste([&c] {
            ModVOLYRA::Db.Execute(c.supprime
                                      ? "DELETE FROM Etiq2 WHERE CodeEt = 'VT' AND Code = 'VT' AND Seq = 4"
                                      : "UPDATE Etiq2 SET PosH = 30 WHERE CodeEt = 'VT' AND Code = 'VT' "
                                        "AND Seq = 4",
                                  {}, dao::dbFailOnError);
        });
        const qsizetype avant = messages().size();
        v.MnuEtiSave_Click();
        QStringList dit;
        if (c.supprime) {
            EXPECT_EQ(compte("Etiq2", "CodeEt = 'VT' AND Code = 'VT' AND Seq = 4"), 0);
            dit << c.ditSuppression;
        } else {
            EXPECT_EQ(valeur(4, "PosH").toInt(), 30) << "the other station's move";
            EXPECT_EQ(valeur(4, "PosL").toInt(), c.deplaceIci ? posL : 10);
            if (c.deplaceIci)
                dit << QStringLiteral("Modifié sur un autre poste depuis son chargement :\r\nListe Cages à "
                                      "Vendre, Animal, Position Verticale : 30 gardé, %1 saisi ici non "
                                      "enregistré")
                           .arg(posH);
        }
        EXPECT_EQ(messages().mid(avant), dit);
        EXPECT_EQ(valeur(2, "Constante").toString(), c.deplaceIci ? "" : "N°");
        // Nothing else of the layout was written back.
        EXPECT_EQ(valeur(2, "PosH").toInt(), 10);
        EXPECT_FALSE(v.Modifie);

        // What this save left is what the next one compares with.
        v.MnuEtiSave_Click();
        EXPECT_EQ(messages().mid(avant), dit);
        if (!c.supprime) {
            EXPECT_EQ(valeur(4, "PosH").toInt(), 30);
        }
    }
}

// "OK" of the text frame writes only the texts typed since the load, over the rows as loaded:
// another station's text is kept (told when this one was typed too), and a text left as loaded
// keeps its bytes, whatever its line ends.
TEST_F(Lvt, TheTextsWriteOnlyWhatWasTypedAndKeepAnUntouchedTextByteForByte) {
    testkit::VerifieDeuxTextes(
        {db, [this](const std::function<void()>& f) { autrePoste(f); }, [this] { return messages(); }},
        {"TX", "DEBUT", "FIN", "Liste Cages à Vendre, Texte Début",
         [] {
             auto w = std::make_unique<Voly_Lvt>();
             w->show();
             w->MnuEtiTexte_Click();
             return std::unique_ptr<QWidget>(std::move(w));
         },
         [](QWidget& w) { return static_cast<Voly_Lvt&>(w).TxtDeb; },
         [](QWidget& w) {
             auto& v = static_cast<Voly_Lvt&>(w);
             v.CmdTxtOK->click();
             v.MnuEtiTexte_Click();
         }});
}

TEST_F(Lvt, TheRunsPrintTheLayoutAsShownAndARangeWithoutCagesSaysSoBeforeThePrinterDialog) {
    Voly_Lvt w;
    w.TxtNDeb->setText("10");
    w.TxtNFin->setText("20");
    w.ImpressionListe("Page");
    EXPECT_EQ(messages(), QStringList({"Aucune cage à vendre entre le numéro 10 et le numéro 20"}));
    EXPECT_TRUE(dialogs.Asked(ui::Question::ChoosePrinter).empty());

    w.TxtNDeb->setText("0");
    w.TxtNFin->setText("3");
    for (int n = 0; n < NbrChamps; ++n) w.ChkAff[static_cast<size_t>(n)]->setChecked(n == 2 || n == 4);
    imprimante();
    w.ImpressionListe("Page");
    const auto& pages = enregistreur().Last();
    EXPECT_TRUE(pages.ended);
    EXPECT_EQ(pages.PageCount(), 3);
    // The cage number prints as a number: its sign blank first.
    EXPECT_EQ(pages.Texts(1), QStringList({print::NumberText(1), print::NumberText(1), "Coq", "Coq"}));
    EXPECT_TRUE(w.isEnabled());

    imprimante();
    w.ImpressionListe("Liste");
    const QStringList t = enregistreur().Last().Texts();
    EXPECT_TRUE(t.contains("Cage"));
    EXPECT_TRUE(t.contains("Animal"));
    EXPECT_TRUE(t.contains(print::NumberText(3)));
    EXPECT_FALSE(t.contains("M. DUPONT Jean"));
    // Nothing of a run is stored.
    EXPECT_TRUE(db.Scalar("SELECT Aff FROM Etiq2 WHERE CodeEt = 'VT' AND Seq = 6").toBool());

    const size_t jobs = enregistreur().Jobs().size();
    dialogs.Cancel();
    w.ImpressionListe("Liste");
    EXPECT_EQ(enregistreur().Jobs().size(), jobs);
    EXPECT_TRUE(w.isEnabled());
}

// Both runs with every field ticked and the award table in each of its sizes, aligned either way,
// with the longest race, cage type and breeder, 5-digit numbers, the largest price and the
// longest award code, printed to a PDF file from the printer dialog: no two words cross and none
// leaves the page.
TEST_F(Lvt, TheLongestValuesStayWithinTheirFieldsColumnsAndCells) {
    using namespace testkit::longues;
    ModVOLYRA::NomAssociation = "SOCIETE D'AVICULTURE DE SAINT-MAXIMIN-LA-SAINTE-BAUME";
    Allonge(db);
    sql("INSERT INTO RecompenseV3 (NRec, CodeRec, NomRec, Montant, ASupprimer, Ordre) VALUES (7, 'EXC 97 "
        "CHP', "
        "?, 99999.99, 0, 1)",
        {Nom});
    for (int n = 99990; n <= 99999; ++n) cage(n, "110101", 1, 99999.99);
    sql("UPDATE InsDet SET NRec = 7");
    const auto pdf = [&](const QString& quoi, const std::function<void()>& imprime) {
        SCOPED_TRACE(quoi.toStdString());
        const Lecture l = ImprimeParLeDialogue(dialogs, shows + "vente.pdf", imprime);
        ASSERT_TRUE(l.imprime) << messages().join(" | ").toStdString();
        if (!pdfwords::PdfToolsAvailable()) return;
        EXPECT_TRUE(ImprimeOuDit(l.mots, "99999"));
        EXPECT_EQ(l.Defauts(), "");
    };
    {
        Voly_Lvt w;
        w.show();
        w.TxtNDeb->setText("0");
        w.TxtNFin->setText("99999");
        for (QCheckBox* c : w.ChkAff) c->setChecked(true);
        pdf("pages", [&] { w.ImpressionListe("Page"); });
        pdf("liste", [&] { w.ImpressionListe("Liste"); });
        w.Modifie = false;
    }
    for (const int taille : {4, 5, 6, 8})
        for (const bool droite : {false, true}) {
            frmTableau w;
            w.show();
            w.OptSize[static_cast<size_t>(taille)]->click();
            w.ChkCadreDroite->setChecked(droite);
            pdf(QString("tableau %1 %2").arg(taille).arg(droite), [&] { w.CmdPrint->click(); });
            w.close();
        }
}

TEST_F(Lvt, AFontChosenOnALabelIsShownAtHalfItsSizeAndPrintedAtFull) {
    Voly_Lvt w;
    QFont f("Times New Roman");
    f.setPointSize(30);
    f.setItalic(true);
    dialogs.AnswerFont(f);
    dialogs.AnswerColor(QColor(0, 0, 255));
    w.ChangePolice(2);
    EXPECT_EQ(w.Champs[2]->Size, 30);
    EXPECT_TRUE(w.Champs[2]->Italic);
    EXPECT_EQ(w.Champs[2]->Color, 255 * 65536);
    EXPECT_EQ(w.Lbl1[2]->font().pointSizeF(), 15);
    EXPECT_TRUE(w.Modifie);
    // Cancelled: nothing changes.
    dialogs.Cancel();
    w.ChangePolice(3);
    EXPECT_EQ(w.Champs[3]->Size, 24);
}

} // namespace
