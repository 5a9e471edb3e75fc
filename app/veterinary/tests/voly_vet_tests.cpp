// The veterinary window offscreen: the service list, a new service and a change saved with the
// lists read again, the imports from the file menu with their messages, the letters per
// département and per country on the recording printer, and the captions whole.
#include "app/counts/voly_com.h"
#include "app/main/navigation.h"
#include "app/veterinary/voly_vet.h"
#include "core/app/liens.h"
#include "core/app/pdf.h"
#include "core/app/tables.h"
#include "core/common/globals.h"
#include "core/common/postrunner.h"
#include "core/testkit/fixture.h"
#include "core/testkit/longues.h"
#include "core/testkit/textes.h"
#include "platform/print/printer.h"
#include "platform/print/recording.h"
#include "platform/ui/forme.h"
#include "platform/ui/tests/legendes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace {

class FenetreVet : public testkit::ShowOuverte {
protected:
    void SetUp() override {
        ShowOuverte::SetUp();
        ModVOLYRA::NomAssociation = "Club avicole";
        ModVOLYRA::MargeGauche = 0;
        ModVOLYRA::MasqueTelActif = true;
        ModVOLYRA::MasqueTel = "00 00 00 00 00";
        enregistreur();
        sql("INSERT INTO SerVet (CodeDep, Nom, Adr1, Adr2, Adr3, CdP, Ville, Pays, DtModif) VALUES "
            "('01', 'DDPP Ain', '1 rue A', 'B', '', '01000', 'Bourg', 'F', '2025-01-01 00:00:00'), "
            "('69', 'DDPP Rhône', '2 rue B', 'BP 5', '', '69000', 'Lyon', 'FRANCE', '2025-01-01 00:00:00'), "
            "('BE', 'AFSCA', '3 rue C', '', '', '1000', 'Bruxelles', 'BELGIQUE', '2025-01-01 00:00:00')");
        testkit::AjouteCategorie(db, {.code = "1", .nom = "Volailles"});
        sql("UPDATE Categorie SET NomSerVet = 'Oiseaux' WHERE CodeCat = '1'");
        testkit::AjouteCategorie(db, {.code = "3", .nom = "Lapins"});
        const auto eleveur = [&](int code, const char* nom, const char* cdp, const char* pays) {
            testkit::AjouteEleveur(
                db, {.code = code, .nom = nom, .ville = "Ville", .pays = pays, .cdp = cdp, .prt = true});
        };
        eleveur(1, "DURAND", "01100", "FRANCE");
        eleveur(2, "ALBERT", "69100", "FRANCE");
        eleveur(3, "PEETERS", "1000", "BELGIQUE");
        eleveur(4, "SANSCAGE", "69200", "FRANCE");
        for (int i = 0; i < 3; ++i) testkit::AjouteCage(db, {.ele = 1, .race = "110101"});
        for (int i = 0; i < 2; ++i) testkit::AjouteCage(db, {.ele = 1, .race = "310101"});
        testkit::AjouteCage(db, {.ele = 2, .race = "510101"});
        testkit::AjouteCage(db, {.ele = 3, .race = "110101"});
    }
    QStringList messages() const {
        QStringList t;
        for (const auto& q : dialogs.Asked(ui::Question::MsgBox)) t << q.text;
        return t;
    }
    static void choisit(Voly_Vet& w, const QString& texte) {
        w.CmbVet->setEditText(texte);
        w.CmbVet_Click();
    }
};

TEST_F(FenetreVet, ListsTheServicesAndSavesANewOneInCodeOrder) {
    Voly_Vet w;
    w.show();
    EXPECT_EQ(testkit::Textes(*w.CmbVet), (QStringList{"01 - DDPP Ain", "69 - DDPP Rhône", "BE - AFSCA"}));
    EXPECT_EQ(testkit::Textes(*w.CmbRange[1]), testkit::Textes(*w.CmbVet));
    choisit(w, "6");
    EXPECT_EQ(messages(), QStringList{"Ce Code département n'existe pas"});
    EXPECT_FALSE(w.Frame1->isVisibleTo(&w));
    choisit(w, "69 - n'importe");
    EXPECT_TRUE(w.Frame1->isVisibleTo(&w));
    EXPECT_EQ(w.Frame1->title(), "Modification");
    EXPECT_EQ(w.TxtNom->text(), "DDPP Rhône");
    EXPECT_FALSE(w.TxtDep->isEnabled());
    EXPECT_FALSE(w.CmdValide->isEnabled());
    EXPECT_FALSE(w.CmbVet->isEnabled());
    w.CmdAnn->click();
    w.CmdNew->click();
    EXPECT_EQ(w.Frame1->title(), "Création");
    w.TxtDep->setText("2A");
    EXPECT_FALSE(w.CmdValide->isEnabled());
    w.TxtNom->setText("DDPP Corse");
    emit w.TxtNom->textEdited("DDPP Corse");
    EXPECT_TRUE(w.CmdValide->isEnabled());
    w.TxtTel->setText("04 95 00 00 00");
    w.CmdValide->click();
    EXPECT_FALSE(w.Frame1->isVisibleTo(&w));
    EXPECT_EQ(db.Scalar("SELECT Tel FROM SerVet WHERE CodeDep = '2A'").toString(), "495000000");
    EXPECT_EQ(db.Scalar("SELECT DtModif FROM SerVet WHERE CodeDep = '2A'").toDate(), QDate::currentDate());
    // Read again after the save: in code order, in the three lists.
    EXPECT_EQ(testkit::Textes(*w.CmbVet),
              (QStringList{"01 - DDPP Ain", "2A - DDPP Corse", "69 - DDPP Rhône", "BE - AFSCA"}));
    EXPECT_EQ(testkit::Textes(*w.CmbRange[0]), testkit::Textes(*w.CmbVet));
    w.CmdNew->click();
    w.TxtDep->setText("01");
    w.TxtNom->setText("x");
    emit w.TxtNom->textEdited("x");
    w.CmdValide->click();
    EXPECT_EQ(messages().last(), "Ce Code Existe Déja");
    EXPECT_TRUE(w.Frame1->isVisibleTo(&w));
}

// A service saved or deleted at another station while this window shows it: "&Valider" writes
// only the boxes typed here, keeps the other station's values and says so when both typed one,
// and refuses a service deleted meanwhile.
TEST_F(FenetreVet, AServiceSavedElsewhereSinceItWasShownKeepsThatStationsValues) {
    const struct Cas {
        const char* nom;
        const char* autre;  // the other station's statement
        const char* ville;  // typed here
        const char* stocke; // Adr1 || '|' || Tel || '|' || Ville then, nullptr: no row
        QString message;    // "" for none
    } cas[] = {
        {"address and phone there, the town here",
         "UPDATE SerVet SET Adr1 = '5 rue Basse', Tel = '478000000' WHERE CodeDep = '69'", "Villeurbanne",
         "5 rue Basse|478000000|Villeurbanne", ""},
        {"the town at both stations", "UPDATE SerVet SET Ville = 'Vénissieux' WHERE CodeDep = '69'",
         "Villeurbanne", "2 rue B||Vénissieux",
         "Modifié sur un autre poste depuis son chargement :\r\nDDPP Rhône, Ville : Vénissieux gardé, "
         "Villeurbanne saisi ici non enregistré"},
        {"deleted there", "DELETE FROM SerVet WHERE CodeDep = '69'", "Villeurbanne", nullptr,
         "Supprimé sur un autre poste depuis son chargement :\r\nDDPP Rhône\r\nRien n'a été enregistré."},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        sql("DELETE FROM SerVet WHERE CodeDep = '69'");
        sql("INSERT INTO SerVet (CodeDep, Nom, Adr1, Adr2, Adr3, CdP, Ville, Pays, DtModif) VALUES ('69', "
            "'DDPP Rhône', '2 rue B', 'BP 5', '', '69000', 'Lyon', 'FRANCE', '2025-01-01 00:00:00')");
        Voly_Vet w;
        w.show();
        choisit(w, "69");
        ASSERT_TRUE(w.Frame1->isVisibleTo(&w));
        autrePoste([&] { ModVOLYRA::Db.Execute(QString::fromUtf8(c.autre)); });
        // Opened again here, the show gives its own phone settings: this station's stay as they were.
        ModVOLYRA::MasqueTelActif = true;
        ModVOLYRA::MasqueTel = "00 00 00 00 00";
        w.TxtZon[3]->setText(QString::fromUtf8(c.ville));
        emit w.TxtZon[3]->textEdited(w.TxtZon[3]->text());
        const qsizetype avant = messages().size();
        w.CmdValide->click();
        if (c.stocke)
            EXPECT_EQ(db.Scalar("SELECT Adr1 || '|' || COALESCE(Tel, '') || '|' || Ville FROM SerVet WHERE "
                                "CodeDep = '69'")
                          .toString(),
                      QString::fromUtf8(c.stocke));
        else
            EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM SerVet WHERE CodeDep = '69'").toInt(), 0);
        EXPECT_EQ(messages().size(), avant + (c.message.isEmpty() ? 0 : 1));
        if (!c.message.isEmpty() && !messages().isEmpty()) {
            EXPECT_EQ(messages().last(), c.message);
        }
    }
}

TEST_F(FenetreVet, AMissingTableIsOfferedAndTheWindowClosesWhenDeclined) {
    db.DeleteTable("SerVet");
    dialogs.Answer(ui::vbNo);
    {
        Voly_Vet w;
        EXPECT_FALSE(w.Ouvrable());
    }
    EXPECT_TRUE(log().contains("Abandon Re-création de la table Servet qui n'existe plus"));
    dialogs.Answer(ui::vbYes);
    Voly_Vet w;
    EXPECT_TRUE(w.Ouvrable());
    EXPECT_TRUE(db.HasTable("SerVet"));
    EXPECT_EQ(w.CmbVet->count(), 0);
}

TEST_F(FenetreVet, ImportsTellWhatTheyRejectedAndReadTheListsAgain) {
    Voly_Vet w;
    const auto importe = [&](const QString& nom, const QByteArray& contenu) {
        QFile f(job + "/" + nom);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(contenu);
        f.close();
        dialogs.AnswerText(f.fileName());
        w.MnuFicImp->trigger();
    };
    importe("dsv.csv", "05;Hautes-Alpes;;a;05000;Gap;0492;0\r\n05;court\r\n");
    EXPECT_EQ(messages().last(), "Ces lignes ne sont pas conforme\r\nErreur Nombre de colonne 05;court\r\n");
    EXPECT_TRUE(testkit::Textes(*w.CmbVet).contains("05 - Hautes-Alpes"));
    importe("dsv.xml", "<!DOCTYPE a [<!ENTITY e SYSTEM \"/etc/passwd\">]><a>&e;</a>");
    EXPECT_TRUE(messages().last().contains("n'est pas un fichier XML valide"));
    dialogs.Cancel();
    const int n = static_cast<int>(messages().size());
    w.MnuFicImp->trigger();
    EXPECT_EQ(messages().size(), n);
}

TEST_F(FenetreVet, TheExportIsWrittenAndAnnounced) {
    Voly_Vet w;
    w.MnuFicExport->trigger();
    EXPECT_EQ(messages().last(), "Fichier " + MonDossierJob + "ExportDSV.XML\r\npret a être envoyé");
    EXPECT_TRUE(QFile::exists(MonDossierJob + "ExportDSV.XML"));
}

TEST_F(FenetreVet, OneLetterPerDepartementWithExhibitorsAndTheirCategories) {
    Voly_Vet w;
    w.show();
    w.TxtHaut->setPlainText("Madame, Monsieur,");
    w.TxtBas->setPlainText("Salutations");
    w.CmdOk->click();
    EXPECT_TRUE(w.Frame3->isVisibleTo(&w));
    ASSERT_EQ(w.LstvPays->topLevelItemCount(), 2);
    EXPECT_EQ(w.LstvPays->topLevelItem(0)->text(0), "BELGIQUE");
    EXPECT_EQ(w.LstvPays->topLevelItem(0)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(w.LstvPays->topLevelItem(1)->checkState(0), Qt::Checked);
    w.ChkGrp->setChecked(true);
    w.ChkNbr->setChecked(true);
    const size_t avant = enregistreur().Jobs().size();
    dialogs.AnswerPrinter(ui::PrinterChoice{});
    w.CmdOk2->click();
    const auto& jobs = enregistreur().Jobs();
    ASSERT_EQ(jobs.size(), avant + 2); // 01 and 69; BE has no French exhibitor
    const print::RecordedJob& ain = jobs[avant];
    EXPECT_EQ(ain.setup.title, "01");
    const QStringList t = ain.Texts();
    EXPECT_TRUE(t.contains("Club avicole"));
    EXPECT_TRUE(t.contains("DDPP Ain"));
    EXPECT_FALSE(t.contains("B")); // a one-character second line is left out
    EXPECT_TRUE(t.contains("DURAND 01100 Ville"));
    EXPECT_TRUE(t.contains("3 Oiseaux"));
    EXPECT_TRUE(t.contains("2 Lapins"));
    EXPECT_TRUE(t.contains("Madame, Monsieur,"));
    EXPECT_TRUE(t.contains("Salutations"));
    EXPECT_EQ(jobs[avant + 1].setup.title, "69");
    EXPECT_TRUE(jobs[avant + 1].Texts().contains("1 5")); // a category without its row prints its digit
    EXPECT_FALSE(w.Frame3->isVisibleTo(&w));
    EXPECT_TRUE(log().contains("Imprime lettre DSV 01"));
    EXPECT_EQ(ModVOLYRA::LitTables("PM", "Vet_Nbr", 1, 0).toInt(), 1);
    EXPECT_EQ(w.NbrLettres, 0); // printed letters are not handed to the mail queue
}

// The letters with the longest breeder, town, service and category names, breeder numbers and
// counts, printed to a PDF file from the printer dialog: no two words cross, none leaves the page.
TEST_F(FenetreVet, TheLongestValuesStayWithinTheirSidesOfTheFrame) {
    using namespace testkit::longues;
    ModVOLYRA::GestionNEleveur = true;
    ModVOLYRA::NomAssociation = "SOCIETE D'AVICULTURE DE SAINT-MAXIMIN-LA-SAINTE-BAUME";
    // Their departments and countries kept: they choose the letters.
    sql("UPDATE Eleveur SET Nom = substr(?, 1, 30 - length(CodeEle)) || CodeEle, Ville = ?, "
        "NEleveur = '9999999999'",
        {Nom, Ville});
    sql("UPDATE Categorie SET NomSerVet = ?", {Nom});
    sql("UPDATE SerVet SET Nom = ?, Adr1 = ?, Adr2 = ?, Adr3 = ?, Cdp = ?, Ville = ?, Pays = ?",
        {Nom, Adresse1, Adresse2, Adresse2, CodePostal, Ville, Pays});
    Voly_Vet w;
    w.show();
    w.TxtHaut->setPlainText("Madame, Monsieur,");
    w.TxtBas->setPlainText("Salutations");
    w.CmdOk->click();
    w.ChkGrp->setChecked(true);
    w.ChkNbr->setChecked(true);
    const Lecture l = ImprimeParLeDialogue(dialogs, shows + "dsv.pdf", [&] { w.CmdOk2->click(); });
    ASSERT_TRUE(l.imprime);
    if (!pdfwords::PdfToolsAvailable()) GTEST_SKIP() << "poppler-utils is not installed";
    EXPECT_TRUE(pdfwords::Find(l.mots, "9999999999"));
    EXPECT_EQ(l.Defauts(), "");
}

TEST_F(FenetreVet, PerCountryLettersAndTheEarlyStops) {
    Voly_Vet w;
    w.show();
    w.CmdOk->click();
    w.ChkGrp->setChecked(true);
    w.CmbRange[0]->setCurrentIndex(2);
    w.CmbRange[1]->setCurrentIndex(0);
    w.CmdOk2->click();
    EXPECT_EQ(messages().last(), "DU plus grand que AU");
    w.CmbRange[0]->setCurrentIndex(0);
    w.LstvPays->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
    w.CmdOk2->click();
    EXPECT_EQ(messages().last(), "Choisir au moins 1 pays");
    EXPECT_TRUE(w.Frame3->isVisibleTo(&w));
    w.ChkGrp->setChecked(false);
    w.LstvPays->topLevelItem(0)->setCheckState(0, Qt::Checked);
    const size_t avant = enregistreur().Jobs().size();
    dialogs.AnswerPrinter(ui::PrinterChoice{});
    w.CmdOk2->click();
    ASSERT_EQ(enregistreur().Jobs().size(), avant + 1);
    const print::RecordedJob& job = enregistreur().Last();
    EXPECT_EQ(job.setup.title, "00_BELGIQUE");
    EXPECT_TRUE(job.Texts().contains("AFSCA"));
    EXPECT_TRUE(job.Texts().contains("BELGIQUE"));
    EXPECT_TRUE(job.Texts().contains("PEETERS 1000 Ville"));
}

// In PDF mode each letter becomes a PDF document of kind "LDSV" named after its job, and the
// documents of this run, and only those, are handed to the mail queue.
TEST_F(FenetreVet, PdfLettersOfTheRunAreHandedToTheMailQueue) {
    const QString programme = home.folder("bin") + "/PostRunner3";
    QFile f(programme);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    const QString avant = ModPostRunner2::PgmPostRunner;
    ModPostRunner2::PgmPostRunner = programme;
    QStringList remis;
    ModVOLYRA::LiensVeterinaire().EnvoiDocuments = [&](QWidget*, const QString& document) {
        remis << document;
    };
    const QString nomAvant = print::printer().DocumentName();
    Voly_Vet w;
    w.show();
    ASSERT_TRUE(w.ChkPdf->isEnabled());
    w.CmdOk->click();
    w.ChkGrp->setChecked(true);
    w.ChkPdf->click();
    ASSERT_TRUE(w.ChkPdf->isChecked());
    w.CmdOk2->click();
    EXPECT_EQ(remis, QStringList{"LDSV"});
    EXPECT_EQ(w.NbrLettres, 0);
    EXPECT_TRUE(QFile::exists(ModPdfCreator::FichierPdf("LDSV", "01")));
    EXPECT_TRUE(QFile::exists(ModPdfCreator::FichierPdf("LDSV", "69")));
    EXPECT_FALSE(QFile::exists(ModPdfCreator::FichierPdf("LDSV", "BE")));
    // A run with no letter hands nothing over.
    w.CmdOk->click();
    w.CmbRange[0]->setCurrentIndex(2);
    w.CmdOk2->click();
    EXPECT_EQ(remis.size(), 1);

    // The printer is given back as it was: a count printed next goes to the printer under the
    // program's name and leaves the queued letters as they were.
    EXPECT_EQ(print::printer().DocumentName(), nomAvant);
    const auto contenu = [](const QString& chemin) {
        QFile f(chemin);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QString derniere = ModPdfCreator::FichierPdf("LDSV", "69");
    const QByteArray lettre = contenu(derniere);
    ASSERT_TRUE(lettre.startsWith("%PDF"));
    const size_t jobs = enregistreur().Jobs().size();
    Voly_Com comptes;
    comptes.CmdType->click();
    dialogs.AnswerPrinter(ui::PrinterChoice{});
    comptes.CmdPrint->click();
    ASSERT_EQ(enregistreur().Jobs().size(), jobs + 1);
    EXPECT_EQ(enregistreur().Last().setup.title, nomAvant);
    EXPECT_TRUE(enregistreur().Last().Texts().contains("Club avicole"));
    EXPECT_EQ(contenu(derniere), lettre);
    ModVOLYRA::LiensVeterinaire() = {};
    ModPdfCreator::RestaurePdfCreator();
    ModPostRunner2::PgmPostRunner = avant;
}

TEST_F(FenetreVet, CaptionsFit) {
    Voly_Vet w;
    w.resize(ui::Pixels(11940), ui::Pixels(8070));
    w.show();
    EXPECT_EQ(ui::test::LegendesCoupees(&w), QStringList());
    w.CmdNew->click();
    EXPECT_EQ(ui::test::LegendesCoupees(&w), QStringList()) << "création";
    w.CmdAnn->click();
    w.CmdOk->click();
    EXPECT_EQ(ui::test::LegendesCoupees(&w), QStringList()) << "impression";
    w.CmdImpCancel->click();
    w.CmdTexte->click();
    EXPECT_EQ(ui::test::LegendesCoupees(&w), QStringList()) << "texte";
    // Each text box keeps its design size under the program's font family.
    EXPECT_EQ(w.TxtHaut->font().family(), ModVOLYRA::NomPolice);
    EXPECT_TRUE(w.TxtHaut->font().bold());
    EXPECT_DOUBLE_EQ(w.TxtHaut->font().pointSizeF(), 9.75);
    EXPECT_EQ(w.TxtBas->font().family(), ModVOLYRA::NomPolice);
    EXPECT_DOUBLE_EQ(w.TxtBas->font().pointSizeF(), 8.25);
}

// A font missing from the machine is told once; the program goes on in Arial, and the box that met
// it keeps its design font.
TEST_F(FenetreVet, AMissingFontIsToldOnceAndArialTakesItsPlace) {
    const QString avant = ModVOLYRA::NomPolice;
    ModVOLYRA::NomPolice = "Police Inexistante Volyra";
    const auto n = messages().size();
    {
        Voly_Vet w;
        ASSERT_EQ(messages().size(), n + 1);
        EXPECT_EQ(messages().last(),
                  "Erreur N° 380\r\nLa police 'Police Inexistante Volyra' ne doit pas exister");
        EXPECT_EQ(ModVOLYRA::NomPolice, "Arial");
        EXPECT_EQ(w.TxtHaut->font().family(), "Arial");
        EXPECT_TRUE(w.TxtHaut->font().bold());
        EXPECT_EQ(w.TxtBas->font().family(), "Arial");
    }
    ModVOLYRA::NomPolice = avant;
}

// The main window's entries open the two windows; the services are read again at each opening.
TEST_F(FenetreVet, TheMainWindowsEntriesOpenTheWindowsAndReadTheServicesAgain) {
    VolyraVeterinary::EnregistreFenetres(VolyraMain::EnregistreFenetre);
    VolyraCounts::EnregistreFenetres(VolyraMain::EnregistreFenetre);
    QWidget principale;
    VolyraMain::Ouvre(QStringLiteral("MnuGenVet"), &principale);
    auto* v = qobject_cast<Voly_Vet*>(VolyraMain::Instance(QStringLiteral("Voly_Vet")));
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->CmbVet->count(), 3);
    sql("INSERT INTO SerVet (CodeDep, Nom) VALUES ('07', 'Ardèche')");
    VolyraMain::Ouvre(QStringLiteral("MnuGenVet"), &principale);
    EXPECT_EQ(VolyraMain::Instance(QStringLiteral("Voly_Vet")), v);
    EXPECT_EQ(v->CmbVet->count(), 4);
    VolyraMain::Ouvre(QStringLiteral("MnuMaiCom"), &principale);
    auto* c = qobject_cast<Voly_Com*>(VolyraMain::Instance(QStringLiteral("Voly_Com")));
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->isMaximized() || c->windowState().testFlag(Qt::WindowMaximized));
    EXPECT_TRUE(messages().isEmpty());
    delete c;
    delete v;
    VolyraMain::EnregistreFenetre(QStringLiteral("Voly_Vet"), {});
    VolyraMain::EnregistreFenetre(QStringLiteral("Voly_Com"), {});
}

} // namespace

// The letter texts: "&OK" of the text frame writes only the texts typed since the load, over the
// rows as loaded, so another station's text is kept (told when this one was typed too), and a text
// left as loaded keeps its bytes, whatever its line ends.
TEST_F(FenetreVet, TheLetterTextsWriteOnlyWhatWasTypedAndKeepAnUntouchedTextByteForByte) {
    testkit::VerifieDeuxTextes(
        {db, [this](const std::function<void()>& f) { autrePoste(f); }, [this] { return messages(); }},
        {"SV", "DEBUT", "FIN", "Texte Lettre, Texte Haut",
         [] {
             auto w = std::make_unique<Voly_Vet>();
             w->show();
             w->CmdTexte->click();
             return std::unique_ptr<QWidget>(std::move(w));
         },
         [](QWidget& w) { return static_cast<Voly_Vet&>(w).TxtHaut; },
         [](QWidget& w) {
             auto& v = static_cast<Voly_Vet&>(w);
             v.CmdTxtOK->click();
             v.CmdTexte->click();
         }});
}

// The letters' switches are written at the print only when changed since the load, over the rows
// as loaded: another station's choice stays.
TEST_F(FenetreVet, TheLettersSwitchesWriteOnlyWhatWasChangedHere) {
    const struct Cas {
        const char* nom;
        bool autre;         // the other station unticks both meanwhile
        bool grpIci;        // "Grouper par département" unticked here
        const char* stocke; // Grp_Dep's Nbr | Vet_Nbr's Nbr then
    } cas[] = {
        {"changed there, left here", true, false, "0|0"},
        {"changed here only", false, true, "0|1"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        sql("DELETE FROM Tables WHERE Pos = 'PM' AND Arg IN ('Grp_Dep', 'Vet_Nbr')");
        sql("INSERT INTO Tables (Pos, Arg, Txt, Nbr, \"On\") VALUES ('PM', 'Grp_Dep', 'g', 1, 0), "
            "('PM', 'Vet_Nbr', 'n', 1, 0)");
        Voly_Vet w;
        w.show();
        w.CmdOk->click();
        if (c.autre)
            autrePoste([] {
                ModVOLYRA::Db.Execute(
                    "UPDATE Tables SET Nbr = 0 WHERE Pos = 'PM' AND Arg IN ('Grp_Dep', 'Vet_Nbr')", {},
                    dao::dbFailOnError);
            });
        if (c.grpIci) {
            w.ChkGrp->setChecked(false);
            w.ChkGrp_Click();
        }
        const qsizetype avant = messages().size();
        dialogs.AnswerPrinter(ui::PrinterChoice{});
        w.CmdOk2->click();
        EXPECT_EQ(db.Scalar("SELECT (SELECT CAST(Nbr AS INTEGER) FROM Tables WHERE Pos = 'PM' AND Arg = "
                            "'Grp_Dep') || '|' || (SELECT CAST(Nbr AS INTEGER) FROM Tables WHERE Pos = 'PM' "
                            "AND Arg = 'Vet_Nbr')")
                      .toString(),
                  QString::fromUtf8(c.stocke));
        EXPECT_EQ(messages().mid(avant).filter("Modifié sur un autre poste"), QStringList());
    }
}
