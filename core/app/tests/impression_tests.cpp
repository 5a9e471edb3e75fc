#include "core/app/documents.h"
#include "core/app/geometrie.h"
#include "core/app/impression.h"
#include "core/app/pdf.h"
#include "core/app/recherches.h"
#include "core/app/tables.h"
#include "core/app/tests/fixture.h"
#include "core/common/baseregistre.h"
#include "core/common/postrunner.h"
#include "core/testkit/longues.h"
#include "platform/print/printer.h"
#include "platform/print/recording.h"
#include "platform/ui/grilleflex.h"

#include <QProcess>
#include <QScreen>
#include <QTreeWidget>

using namespace ModVOLYRA;

namespace {

class Impression : public AppTest {
protected:
    QString path;
    void SetUp() override {
        AppTest::SetUp();
        enregistreur();
        print::printer().SetOrientation(print::OrientationPortrait);
        print::printer().SetCopies(1);
        path = nouvelleBase();
        Db = dao::DBEngine::OpenDatabase(path);
        RsTables = Db.OpenRecordset("Tables", dao::dbOpenTable);
        RsTables.SetIndex("Clef");
    }
};

TEST_F(Impression, ThePrinterDialog) {
    print::Printer& p = print::printer();
    p.SetFontBold(true);
    dialogs.Cancel();
    EXPECT_FALSE(LancePrint(false));
    EXPECT_EQ(p.Copies(), 1);
    EXPECT_TRUE(p.FontBold());
    ui::PrinterChoice choix;
    choix.copies = 2;
    choix.landscape = true;
    dialogs.AnswerPrinter(choix);
    EXPECT_TRUE(LancePrint(true));
    EXPECT_TRUE(dialogs.Asked().back().printer.setupOnly);
    EXPECT_EQ(p.Copies(), 2);
    EXPECT_EQ(p.Orientation(), print::OrientationLandscape);
    EXPECT_FALSE(p.FontBold() || p.FontItalic() || p.FontUnderline());
}

// "Print to File (PDF)" in the printer dialog: the job is written to that file, not printed.
TEST_F(Impression, AFileChosenInThePrinterDialogReceivesThePdf) {
    ui::PrinterChoice choix;
    choix.outputFile = shows + "Liste cage.pdf";
    dialogs.AnswerPrinter(choix);
    ASSERT_TRUE(LancePrint(false));
    print::Printer& p = print::printer();
    p.Print("Liste cage pour montage");
    p.EndDoc();
    QFile pdf(choix.outputFile);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_EQ(pdf.read(5), "%PDF-");
    QProcess texte;
    texte.start("pdftotext", {choix.outputFile, "-"});
    ASSERT_TRUE(texte.waitForFinished(10000));
    EXPECT_TRUE(texte.readAllStandardOutput().contains("Liste cage pour montage"));
}

// A job left open by an error is abandoned when its scope ends, never sent, and the job's
// name is put back; a job ended in the scope is sent as it was.
TEST_F(Impression, AJobScopeAbandonsWhatIsLeftOpenAndPutsTheNameBack) {
    print::Printer& p = print::printer();
    p.SetDocumentName("Volyra");
    const size_t avant = enregistreur().Jobs().size();
    EXPECT_THROW(
        {
            TravailImpression t("DUPONT");
            EXPECT_EQ(p.DocumentName(), "DUPONT");
            p.Print("moitié");
            throw std::runtime_error("panne");
        },
        std::runtime_error);
    EXPECT_FALSE(p.JobOpen());
    ASSERT_EQ(enregistreur().Jobs().size(), avant + 1);
    EXPECT_TRUE(enregistreur().Last().killed);
    EXPECT_FALSE(enregistreur().Last().ended);
    EXPECT_EQ(p.DocumentName(), "Volyra");
    {
        TravailImpression t("MARTIN");
        p.Print("entière");
        p.EndDoc();
    }
    ASSERT_EQ(enregistreur().Jobs().size(), avant + 2);
    EXPECT_TRUE(enregistreur().Last().ended);
    EXPECT_FALSE(enregistreur().Last().killed);
    EXPECT_EQ(enregistreur().Last().setup.title, "MARTIN");
    EXPECT_EQ(p.DocumentName(), "Volyra");
}

// Outside a letter or an invoice a job is named "Volyra": the program's printer starts with that
// name, a scope without a name of its own prints under it, and a named scope gives it back even
// when the name had been emptied before it.
TEST_F(Impression, AJobWithoutANameOfItsOwnIsNamedVolyra) {
    print::Printer programme{std::make_unique<print::RecordingBackend>()};
    EXPECT_EQ(programme.DocumentName(), "Volyra");
    print::Printer& p = print::printer();
    p.SetDocumentName(QString());
    {
        TravailImpression t;
        p.Print("Comptage par race");
        p.EndDoc();
    }
    EXPECT_EQ(enregistreur().Last().setup.title, "Volyra");
    p.SetDocumentName(QString());
    {
        TravailImpression t("Facture 3");
        EXPECT_EQ(p.DocumentName(), "Facture 3");
    }
    EXPECT_EQ(p.DocumentName(), "Volyra");
}

// A box's or a grid cell's lines end in LF; the memo routine starts each of them at x once they
// end in CR LF, whatever they ended in.
TEST_F(Impression, BoxTextsAreCutIntoMemoLines) {
    EXPECT_EQ(PrtMemo::LignesMemo("Type\nVente"), "Type\r\nVente");
    EXPECT_EQ(PrtMemo::LignesMemo("a\r\nb\rc\n"), "a\r\nb\r\nc\r\n");
    EXPECT_EQ(PrtMemo::LignesMemo("Cage"), "Cage");
    print::Printer& p = print::printer();
    PrtMemo::PrintMemo(PrtMemo::LignesMemo("Type\nVente"), 3000);
    p.EndDoc();
    const print::RecordedOp* vente = enregistreur().Last().FindText("Vente");
    ASSERT_TRUE(vente);
    EXPECT_EQ(vente->from.x(), 3000);
    EXPECT_GT(vente->from.y(), enregistreur().Last().FindText("Type")->from.y());
}

TEST_F(Impression, MemosAndNamesPrintOneLineEachAtX) {
    print::Printer& p = print::printer();
    EXPECT_EQ(PrtMemo::PrintMemo("", 500), 0);
    const double ligne = p.TextHeight("X");
    const long y = PrtMemo::PrintMemo("Un\r\nDeux\r\nTrois", 500);
    EXPECT_EQ(y, std::lround(3 * ligne));
    const long y2 = PrtMemo::PrintMemo("Fin\r\n", 500); // an empty last line
    EXPECT_EQ(y2, std::lround(5 * ligne));
    EXPECT_EQ(PrintNomAnimaux("", 700), y2);
    PrintNomAnimaux("Wyandotte -/- Sussex", 700);
    p.EndDoc();
    const print::RecordedJob& job = enregistreur().Last();
    EXPECT_EQ(job.Texts(), (QStringList{"Un", "Deux", "Trois", "Fin", "Wyandotte", "Sussex"}));
    EXPECT_DOUBLE_EQ(job.FindText("Deux")->from.x(), 500);
    EXPECT_DOUBLE_EQ(job.FindText("Sussex")->from.x(), 700);
}

TEST_F(Impression, AChangeOfFontKeepsThePosition) {
    print::Printer& p = print::printer();
    p.SetCurrentX(900);
    p.SetCurrentY(1200);
    ChangePolice("Times New Roman", 14);
    EXPECT_EQ(p.CurrentY(), 1200);
    EXPECT_EQ(p.CurrentX(), 0);
    EXPECT_EQ(p.FontName(), "Times New Roman");
    EXPECT_EQ(p.FontSize(), 14);
}

TEST_F(Impression, TheLeftMargin) {
    supprimeLigne(path, "N°", "MargeLeft");
    MargeGauche = 5;
    for (const char* faux : {"21", "-1", "abc"}) SaisieMarge(QString(faux));
    EXPECT_EQ(boites(), (QStringList{"La valeur de marge n'est pas valide (de 0 à 20)",
                                     "La valeur de marge n'est pas valide (de 0 à 20)",
                                     "La valeur de marge n'est pas valide"}));
    EXPECT_EQ(MargeGauche, 5);
    SaisieMarge(QString("12,5"));
    EXPECT_EQ(MargeGauche, 12);
    EXPECT_EQ(LitTables("N°", "MargeLeft", 0, "").toString(), "Marge Gauche");
    SaisieMarge(20);
    SaisieMarge(0);
    EXPECT_EQ(LitTables("N°", "MargeLeft", 1, -1).toInt(), 0);
}

// A cell is printed whole within its column or not at all, left- or right-aligned, whatever the
// column's width; a text that fits keeps its size.
TEST_F(Impression, ACellStaysWithinItsColumn) {
    print::Printer& p = print::printer();
    p.SetFontName("Arial");
    const QString bague = "FR-2026-AB-123456789";
    const QString race = "Grande race combattante de Malaisie Nain"; // 40 characters
    const struct {
        QString texte;
        double largeur;
        bool imprime;
    } cas[] = {
        {"12345", 2000, true}, // fits: its own size
        {bague, 1700, true},   // much wider than its column
        {race, 2600, true},
        // Room only for a size no one reads: left out rather than printed unreadably.
        {bague, 400, false},
        {race, 35, false}, // too narrow for a point: left out rather than leaving its column
        {bague, 0, false}, // a hidden column
        {"99999", -10, false},
    };
    for (const bool aDroite : {false, true})
        for (const auto& c : cas) {
            SCOPED_TRACE(QString("%1 in %2, %3").arg(c.texte).arg(c.largeur).arg(aDroite).toStdString());
            const size_t avant = enregistreur().Jobs().size();
            const double x = 1000;
            if (aDroite)
                ImprimeCelluleADroite(p, c.texte, x + c.largeur, c.largeur, 12);
            else
                ImprimeCellule(p, c.texte, x, c.largeur, 12);
            p.EndDoc();
            EXPECT_EQ(p.FontSize(), 12);
            const print::RecordedJob* j =
                enregistreur().Jobs().size() > avant ? &enregistreur().Last() : nullptr;
            const print::RecordedOp* op = j ? j->FindText(c.texte) : nullptr;
            ASSERT_EQ(op != nullptr, c.imprime);
            if (!op) continue;
            const QRectF place = op->Place();
            EXPECT_GE(place.left(), x - 0.01);
            EXPECT_LE(place.right(), x + c.largeur + 0.01);
            EXPECT_GE(op->font.size, TailleLisible);
            if (aDroite) {
                EXPECT_NEAR(place.right(), x + c.largeur, 0.5);
            }
            if (c.texte == "12345") {
                EXPECT_EQ(op->font.size, 12);
            }
        }
}

TEST_F(Impression, GridCellsAreColouredAsABlock) {
    ui::GrilleFlex grille;
    grille.SetRows(4);
    grille.SetCols(4);
    ColoreCellules(&grille, 1, 2, 0, 1, Qt::yellow, Qt::red);
    // The current cell and the selection are left on the block.
    EXPECT_EQ(grille.Row(), 1);
    EXPECT_EQ(grille.Col(), 0);
    EXPECT_EQ(grille.RowSel(), 2);
    EXPECT_EQ(grille.ColSel(), 1);
    EXPECT_EQ(grille.FillStyle(), ui::flexFillSingle);
    auto cellule = [&](int r, int c) -> const ui::ModeleGrille::Cellule& {
        return grille.Modele()->CelluleEn(r, c);
    };
    for (int r = 1; r <= 2; ++r)
        for (int c = 0; c <= 1; ++c) {
            EXPECT_EQ(cellule(r, c).fond, QColor(Qt::yellow)) << r << c;
            EXPECT_EQ(cellule(r, c).encre, QColor(Qt::red)) << r << c;
        }
    EXPECT_FALSE(cellule(3, 3).fond.isValid());
    EXPECT_FALSE(cellule(1, 2).fond.isValid());
    EXPECT_FALSE(cellule(0, 0).encre.isValid());
}

// A PDF run writes each job to the mail folder under a safe name, and gives the printer back as
// it was on every way out: the next printout goes to the printer, under its own name, and the
// queued letter stays as it was written.
TEST_F(Impression, APdfRunWritesToTheMailFolderAndGivesThePrinterBack) {
    ASSERT_TRUE(ModPdfCreator::PreparePdf("LDSV"));
    EXPECT_TRUE(PdfActif);
    for (const char* sous : ModPdfCreator::SousDossiers)
        EXPECT_TRUE(QFileInfo(job + "PdfMail/" + sous).isDir()) << sous;
    print::Printer& p = print::printer();
    const print::RecordingBackend& avant = enregistreur();
    p.SetDocumentName("Volyra");
    const QString fichier = ModPdfCreator::FichierPdf("LDSV", "Dupont/Jean");
    try {
        const ModPdfCreator::ExecutionPdf execution("LDSV");
        {
            const TravailImpression travail("Dupont/Jean");
            p.SetCurrentX(1000);
            p.SetCurrentY(1000);
            p.Print("Lettre au service vétérinaire");
            p.EndDoc();
        }
        const TravailImpression travail("Martin");
        p.Print("Lettre interrompue");
        throw std::runtime_error("interrompue");
    } catch (const std::runtime_error&) {}
    EXPECT_EQ(&p.backend(), &avant);
    EXPECT_EQ(p.DocumentName(), "Volyra");
    EXPECT_FALSE(p.JobOpen());
    EXPECT_TRUE(fichier.startsWith(job + "PdfMail/LDSV_"));
    EXPECT_FALSE(QFileInfo::exists(ModPdfCreator::FichierPdf("LDSV", "Martin")));
    QFile f(fichier);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << fichier.toStdString();
    const QByteArray lettre = f.readAll();
    f.close();
    QProcess texte;
    texte.start("pdftotext", {fichier, "-"});
    ASSERT_TRUE(texte.waitForFinished(20000));
    EXPECT_TRUE(QString::fromUtf8(texte.readAllStandardOutput()).contains("Lettre au service vétérinaire"));

    // The next printout, even under the letter's name, goes to the printer.
    const size_t jobs = avant.Jobs().size();
    {
        const TravailImpression travail("Dupont/Jean");
        p.Print("Comptage par Type");
        p.EndDoc();
    }
    ASSERT_EQ(avant.Jobs().size(), jobs + 1);
    EXPECT_TRUE(avant.Last().Texts().contains("Comptage par Type"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), lettre);
    ModPdfCreator::RestaurePdfCreator();
    EXPECT_FALSE(PdfActif);
}

// Every letter of a run to a file chosen in the printer dialog stays in that file.
TEST_F(Impression, ARunToAChosenFileKeepsEveryJob) {
    const QString fichier = job + "lettres.pdf";
    print::Printer& p = print::printer();
    p.SetBackend(print::PdfFile(fichier));
    {
        SerieImpression serie;
        for (const char* nom : {"Dupont", "Martin", "Durand"}) {
            const TravailImpression travail(nom);
            p.Print(QString("Lettre de ") + nom);
            p.EndDoc();
        }
        serie.Termine();
    }
    QProcess texte;
    texte.start("pdftotext", {fichier, "-"});
    ASSERT_TRUE(texte.waitForFinished(20000));
    const QString lu = QString::fromUtf8(texte.readAllStandardOutput());
    for (const char* nom : {"Dupont", "Martin", "Durand"})
        EXPECT_TRUE(lu.contains(QString("Lettre de ") + nom)) << nom << lu.toStdString();
    print::InstallRecording(p);
}

TEST_F(Impression, TheSenderAndTheMailtoAddress) {
    ModPostRunner2::UserPostRunner = "";
    EXPECT_EQ(MailExpediteur("defaut@club.fr"), "");
    ModPostRunner2::UserPostRunner = "AUCUN";
    EXPECT_EQ(MailExpediteur("defaut@club.fr"), "defaut@club.fr");
    EcritTables("PM", "MAIL_DESTI", "secretariat@club.fr", 0, false);
    EXPECT_EQ(MailExpediteur("defaut@club.fr"), "secretariat@club.fr");
    EXPECT_EQ(AdresseMailto("a@b.fr&cc=x@y.fr", "Expo 2025 & résultats?"),
              "mailto:a@b.fr%26cc%3Dx@y.fr?subject=Expo%202025%20%26%20r%C3%A9sultats%3F");
    EXPECT_EQ(AdresseMailtoCci({"a@b.fr", "c&d@e.fr,x@y.fr"}, "Expo"),
              "mailto:?bcc=a@b.fr,c%26d@e.fr%2Cx@y.fr&subject=Expo");
}

TEST_F(Impression, WindowsInTheSettingsTable) {
    QWidget f;
    f.setObjectName("Voly_Rec");
    f.setGeometry(10, 20, 300, 200);
    SauveFenetre(&f, "Rec");
    EXPECT_EQ(LitTables("PM", "RecWidth", 1, 0).toInt(), 300 * TwipsParPixel);
    EXPECT_EQ(LitTables("PM", "RecLeft", 0, "").toString(), "Taille fenetre Voly_Rec");
    EcritTables("PM", "RecLeft", "Taille fenetre Voly_Rec", -150, false);
    QWidget g;
    RestaureFenetre(&g, "Rec", 0, 0, 100, 100);
    EXPECT_EQ(g.geometry(), QRect(0, 20, 300, 200));
}

// A window whose place was never stored is left to the window system, which puts it on the
// screen: placed at its (0, 0) before it is shown, its title bar would be above the screen.
TEST_F(Impression, AWindowWithoutAStoredPlaceOpensInsideTheScreen) {
    QWidget f;
    f.setObjectName("frmPoint");
    f.resize(200, 100);
    BaseDeRegistre::EcritRegistreLong(HKEY_CURRENT_USER, ModSizeFrm::CleTaille, "Size_frmPoint_Width",
                                      300 * TwipsParPixel);
    ModSizeFrm::RestaureTaille(&f, false);
    EXPECT_FALSE(f.testAttribute(Qt::WA_Moved));
    EXPECT_EQ(f.size(), QSize(300, 100));
    f.show();
    EXPECT_TRUE(f.screen()->availableGeometry().contains(f.frameGeometry()));
}

// Places stored on a larger screen, or above and left of it, come back inside the screen, in the
// registry as in the settings table; a place saved is the one put back.
TEST_F(Impression, StoredPlacesComeBackInsideTheScreen) {
    QWidget f;
    f.setObjectName("Voly_Memo");
    f.resize(100, 50);
    const QRect ecran = f.screen()->availableGeometry();
    BaseDeRegistre::EcritRegistreLong(HKEY_CURRENT_USER, ModSizeFrm::CleTaille, "Size_Voly_Memo_Left", 99000);
    BaseDeRegistre::EcritRegistreLong(HKEY_CURRENT_USER, ModSizeFrm::CleTaille, "Size_Voly_Memo_Top", 99000);
    ModSizeFrm::RestaureTaille(&f, true);
    EXPECT_TRUE(ecran.contains(f.frameGeometry())) << f.x() << "," << f.y();
    EcritTables("PM", "RecLeft", "Taille fenetre Voly_Rec", 90000, false);
    EcritTables("PM", "RecTop", "Taille fenetre Voly_Rec", -3000, false);
    QWidget g;
    RestaureFenetre(&g, "Rec", 0, 0, 1500, 1500);
    EXPECT_TRUE(ecran.contains(g.frameGeometry())) << g.x() << "," << g.y();
    EXPECT_EQ(g.size(), QSize(100, 100));
    // Saved and restored: the same place.
    g.move(ecran.left() + 40, ecran.top() + 30);
    g.show();
    SauveFenetre(&g, "Rec");
    QWidget h;
    RestaureFenetre(&h, "Rec", 0, 0, 0, 0);
    EXPECT_EQ(h.pos(), g.pos());
    EXPECT_EQ(h.size(), g.size());
}

TEST_F(Impression, WindowsInTheRegistryStayOnTheScreen) {
    QWidget f;
    f.setObjectName("Voly_Memo");
    f.setGeometry(0, 0, 80, 40);
    const int ecran = f.screen()->geometry().width() * TwipsParPixel;
    BaseDeRegistre::EcritRegistreLong(HKEY_CURRENT_USER, ModSizeFrm::CleTaille, "Size_Voly_Memo_Left",
                                      ecran - 860);
    ModSizeFrm::RestaureTaille(&f, true);
    EXPECT_EQ(f.geometry().x(), (ecran - 80 * TwipsParPixel) / TwipsParPixel);
    ModSizeFrm::SauveTaille(&f);
    EXPECT_EQ(
        BaseDeRegistre::LitRegistre(HKEY_CURRENT_USER, ModSizeFrm::CleTaille, "Size_Voly_Memo_WinSate", ""),
        "0");
}

TEST_F(Impression, RingsOfACage) {
    Db.Execute("INSERT INTO Eleveur (CodeEle, Nom) VALUES (7, '  Martin  ')");
    Db.Execute(
        "INSERT INTO InsDet (CageId, CodeEle, CodeAni, Taille, Type, Seq) VALUES (5, 7, 'A1', 'G', 'A', 1)",
        {}, dao::dbFailOnError);
    Db.Execute("INSERT INTO Bague (CageId, BagueId, NBague, Poids, CodeAch) VALUES (5, 1, 'FR1', 0, 7)");
    Db.Execute("INSERT INTO Bague (CageId, BagueId, NBague, Poids, CodeAch) VALUES (5, 2, NULL, 2.5, 99)");
    Db.Execute("INSERT INTO Bague (CageId, BagueId, NBague, Poids) VALUES (5, 3, 'FR3', 3)");
    QTreeWidget liste;
    EnteteLstVBague(&liste);
    EnteteLstVBague(&liste);
    EXPECT_EQ(liste.columnCount(), 4);
    LstVBagueCharge(&liste, 5, false, true);
    ASSERT_EQ(liste.topLevelItemCount(), 3);
    EXPECT_EQ(liste.topLevelItem(0)->text(2), "Martin");
    EXPECT_EQ(liste.topLevelItem(1)->text(0), " ");
    EXPECT_EQ(liste.topLevelItem(1)->text(2), "");
    EXPECT_EQ(liste.topLevelItem(2)->text(3), "3");
    EXPECT_EQ(liste.topLevelItem(2)->checkState(0), Qt::Checked);
    LstVBagueCharge(&liste, 6, false, false);
    EXPECT_EQ(liste.topLevelItemCount(), 0);

    Charge_Poids_NBague(5);
    EXPECT_EQ(ListePoids, "\r\n" + QLocale().toString(2.5) + "\r\n3");
    EXPECT_EQ(ListeNBague, "FR1\r\n\r\nFR3");
    EXPECT_TRUE(dialogs.Asked().empty());
}

TEST_F(Impression, WeightsOfRingsAreWrittenWithThePrecisionOfASingle) {
    struct EnFrancais {
        QLocale avant;
        EnFrancais() { QLocale::setDefault(QLocale(QLocale::French, QLocale::France)); }
        ~EnFrancais() { QLocale::setDefault(avant); }
    } fr;
    Db.Execute(
        "INSERT INTO InsDet (CageId, CodeEle, CodeAni, Taille, Type, Seq) VALUES (5, 7, 'A1', 'G', 'A', 1)",
        {}, dao::dbFailOnError);
    const double poids[] = {0.3, 1.1, 12.5, 70.0};
    for (int i = 0; i < 4; ++i)
        Db.Execute("INSERT INTO Bague (CageId, BagueId, NBague, Poids) VALUES (5, ?, ?, ?)",
                   {i + 1, QStringLiteral("FR%1").arg(i + 1), poids[i]}, dao::dbFailOnError);
    const QStringList attendu{"0,3", "1,1", "12,5", "70"};
    Charge_Poids_NBague(5);
    EXPECT_EQ(ListePoids, attendu.join("\r\n"));
    QTreeWidget liste;
    LstVBagueCharge(&liste, 5, false, false);
    ASSERT_EQ(liste.topLevelItemCount(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(liste.topLevelItem(i)->text(1), attendu[i]) << i;
}

TEST_F(Impression, TheRingsOfACageAreReadAsPlainRows) {
    Db.Execute("INSERT INTO Eleveur (CodeEle, Nom) VALUES (7, '  Martin  ')");
    for (int cage : {5, 6})
        Db.Execute("INSERT INTO InsDet (CageId, CodeEle, CodeAni, Taille, Type, Seq) VALUES (?, 7, 'A1', "
                   "'G', 'A', ?)",
                   {cage, cage}, dao::dbFailOnError);
    Db.Execute("INSERT INTO Bague (CageId, BagueId, NBague, Poids, CodeAch) VALUES (5, 1, 'FR1', 0, 7)");
    Db.Execute("INSERT INTO Bague (CageId, BagueId, NBague, Poids, CodeAch) VALUES (5, 2, NULL, 2.5, 99)");
    Db.Execute("INSERT INTO Bague (CageId, BagueId, NBague) VALUES (6, 3, 'FR3')");
    std::vector<LigneBague> bagues{LigneBague()};
    ASSERT_TRUE(LitBagues(bagues, 5, false));
    ASSERT_EQ(bagues.size(), 2u); // the earlier contents go, other cages' rings stay out
    EXPECT_EQ(bagues[0].NBague.toString(), "FR1");
    EXPECT_EQ(bagues[0].Acheteur, "Martin");
    EXPECT_EQ(bagues[0].BagueID, "1");
    EXPECT_FALSE(bagues[0].Supprimee);
    EXPECT_TRUE(bagues[1].NBague.isNull());
    EXPECT_DOUBLE_EQ(bagues[1].Poids.toDouble(), 2.5);
    EXPECT_EQ(bagues[1].Acheteur, ""); // unknown buyer
    ASSERT_TRUE(LitBagues(bagues, 8, false));
    EXPECT_TRUE(bagues.empty());
    EXPECT_TRUE(dialogs.Asked().empty());
}

TEST_F(Impression, AwardCodesAndFields) {
    RsRecompense = Db.OpenRecordset("RecompenseV3", dao::dbOpenTable);
    RsRecompense.SetIndex("NRec");
    EXPECT_EQ(ChercheRecompense(0), "");
    EXPECT_EQ(ChercheRecompense(987), "");
    EXPECT_TRUE(log().contains("ChercheRecompense non trouve NRec=987"));
    dao::TableDef t("Essai");
    CreationField(t, "Nom", dao::dbText, 50, true, 0);
    CreationField(t, "Memo", dao::dbMemo, 0, false, 0);
    ASSERT_EQ(t.Fields.size(), 2u);
    EXPECT_EQ(t.Fields[0].Size, 50);
    EXPECT_TRUE(t.Fields[0].AllowZeroLength);
    EXPECT_FALSE(t.Fields[1].AllowZeroLength);
}

// A cell within its room: at its size when it fits, aligned as asked; a text wider is printed
// smaller down to the rule's floor, then cut to its beginning; a number or an identifier is
// printed smaller or not at all, never cut into another one.
TEST(Cellules, ACellStaysWithinItsRoomWholeSmallerCutOrNotAtAll) {
    const print::PrintFont f{QStringLiteral("Arial"), 10};
    const QString bague = QStringLiteral("FR-2026-AB-123456789");
    const double w = print::MeasureLine(f, bague);
    const struct {
        const char* cas;
        double place;
        RegleCellule regle;
        bool entiere, plusPetite, rien;
    } cas[] = {
        {"fits, left", w + 200, {Alignement::Gauche, 6, true}, true, false, false},
        {"fits, right", w + 200, {Alignement::Droite, 6, true}, true, false, false},
        {"fits, centred", w + 200, {Alignement::Centre, 6, true}, true, false, false},
        {"two thirds as wide, shrunk", w * 2 / 3, {Alignement::Droite, 4, true}, true, true, false},
        {"two thirds as wide, centred", w * 2 / 3, {Alignement::Centre, 4, true}, true, true, false},
        // Half as wide would take it below the legible size: left out, not printed smaller.
        {"half as wide, a floor of 4 under the legible size: nothing",
         w / 2,
         {Alignement::Droite, 4, true},
         false,
         true,
         true},
        {"half as wide, a text: cut at the legible size",
         w / 2,
         {Alignement::Gauche, 1, false},
         false,
         true,
         false},
        {"half as wide, not shrunk below 8: cut", w / 2, {Alignement::Gauche, 8, false}, false, true, false},
        {"half as wide, not shrunk, an identifier: nothing",
         w / 2,
         {Alignement::Droite, 10, true},
         false,
         false,
         true},
        {"a tenth as wide, floor 6, an identifier: nothing",
         w / 10,
         {Alignement::Gauche, 6, true},
         false,
         true,
         true},
        {"no room", 0, {Alignement::Gauche, 1, false}, false, false, true},
    };
    for (const auto& k : cas) {
        SCOPED_TRACE(k.cas);
        const double gauche = 1000, droite = gauche + k.place;
        const CelluleAjustee c = AjusteCellule(f, bague, gauche, droite, k.regle);
        EXPECT_EQ(c.entiere, k.entiere);
        EXPECT_EQ(c.texte.isEmpty(), k.rien);
        EXPECT_EQ(c.taille < 10, k.plusPetite) << c.taille;
        EXPECT_GE(c.taille, std::min(10.0, std::max(k.regle.tailleMin, TailleLisible)));
        if (k.entiere) {
            EXPECT_EQ(c.texte, bague);
        } else if (!k.rien) {
            EXPECT_TRUE(bague.startsWith(c.texte) && c.texte.size() < bague.size()) << c.texte.toStdString();
        }
        if (c.texte.isEmpty()) continue;
        print::PrintFont g = f;
        g.size = c.taille;
        const double l = print::MeasureLine(g, c.texte);
        EXPECT_NEAR(c.largeur, l, 0.5);
        // A blank's width clear of the far end of the room, so that the next cell never touches.
        const double blanc = print::MeasureLine(f, QStringLiteral(" "));
        switch (k.regle.alignement) {
        case Alignement::Droite:
            EXPECT_NEAR(c.x + l, droite, 0.5);
            EXPECT_GE(c.x, gauche + blanc - 0.01);
            break;
        case Alignement::Gauche:
            EXPECT_NEAR(c.x, gauche, 0.01);
            EXPECT_LE(c.x + l, droite - blanc + 0.01);
            break;
        case Alignement::Centre:
            EXPECT_NEAR(c.x - gauche, droite - (c.x + l), 0.5);
            EXPECT_GE(c.x, gauche + blanc - 0.01);
            break;
        }
    }
}

// Every room a text may be shrunk into, however its width rounds at the size found: what prints,
// measured at the size it prints at, stands within the room a blank clear of its far end; a font
// chosen below the legible size prints at that size where it fits there, and is told otherwise.
TEST(Cellules, AShrunkCellMeasuredAtItsSizeStaysWithinItsRoom) {
    const print::PrintFont f{QStringLiteral("Arial"), 10};
    const QString bague = QStringLiteral("FR-2026-AB-123456789");
    const double w = print::MeasureLine(f, bague);
    for (const Alignement a : {Alignement::Gauche, Alignement::Droite, Alignement::Centre})
        for (double place = w * 0.55; place < w * 1.05; place += 7) {
            SCOPED_TRACE(place);
            const double gauche = 500, droite = gauche + place;
            const CelluleAjustee c = AjusteCellule(f, bague, gauche, droite, {a, 0, true});
            if (c.texte.isEmpty()) continue;
            print::PrintFont g = f;
            g.size = c.taille;
            const double l = print::MeasureLine(g, c.texte),
                         blanc = print::MeasureLine(f, QStringLiteral(" "));
            EXPECT_NEAR(c.largeur, l, 0.01);
            EXPECT_GE(c.x, gauche - 0.01);
            EXPECT_LE(c.x + l, droite + 0.01);
            if (a == Alignement::Gauche) {
                EXPECT_LE(c.x + l, droite - blanc + 0.01);
            } else {
                EXPECT_GE(c.x, gauche + blanc - 0.01);
            }
        }
    const print::PrintFont petite{QStringLiteral("Arial"), 4};
    const double a5 = print::MeasureLine({QStringLiteral("Arial"), TailleLisible}, bague);
    const CelluleAjustee large = AjusteCellule(petite, bague, 0, a5 * 2, {Alignement::Gauche, 0, true});
    EXPECT_EQ(large.texte, bague);
    EXPECT_EQ(large.taille, TailleLisible);
    const CelluleAjustee juste = AjusteCellule(petite, bague, 0, a5 * 0.9, {Alignement::Gauche, 0, true});
    EXPECT_FALSE(juste.entiere);
    EXPECT_TRUE(juste.texte.isEmpty());
}

// Printed, the cell keeps the line open and the printer's size as it was.
TEST_F(Impression, AFittedCellIsPrintedOnTheLineInItsSize) {
    print::Printer& p = print::printer();
    p.SetFontSize(10);
    p.SetCurrentY(500);
    const QString bague = QStringLiteral("FR-2026-AB-123456789");
    const double w = p.TextWidth(bague);
    EXPECT_TRUE(ImprimeAjustee(p, bague, 1000, 1000 + w * 2 / 3, {Alignement::Droite, 4, true}));
    EXPECT_FALSE(ImprimeAjustee(p, bague, 3000, 3000 + w / 2, {Alignement::Droite, 10, true}));
    EXPECT_DOUBLE_EQ(p.FontSize(), 10);
    EXPECT_DOUBLE_EQ(p.CurrentY(), 500);
    p.EndDoc();
    const print::RecordedJob& j = enregistreur().Last();
    ASSERT_EQ(j.Texts(), QStringList{bague});
    EXPECT_LT(j.ops.front().font.size, 10);
    EXPECT_NEAR(j.ops.front().Place().right(), 1000 + w * 2 / 3, 1);
}

// Two cells of adjacent rooms, with the longest values, never touch: a blank at least between
// them, whatever the alignment and the shrinking (a right-aligned cell keeps its blank on the
// left, its right end being the layout's); none is printed below the legible size.
TEST_F(Impression, CellsOfAdjacentRoomsKeepABlankBetweenThem) {
    print::Printer& p = print::printer();
    p.SetFontName("Arial");
    p.SetFontSize(10);
    const QString bague = "FR-2026-AB-123456789", race = "Grande Combattante Malaise Wyandotte Max";
    // Rooms that abut: a ring, a weight, a name, a type, a code, an amount; narrow enough to shrink.
    const struct {
        QString texte;
        double largeur;
        RegleCellule regle;
    } cellules[] = {
        {bague, 1500, {Alignement::Gauche, 0, true}},
        {"12,75", 560, {Alignement::Gauche, 0, true}},
        {race, 2500, {Alignement::Gauche, 6, false}},
        {"WWWWWWWWWWWWWWWWWWWW", 2600, {Alignement::Gauche, 0, true}},
        {"MAX", 450, {Alignement::Centre, 0, true}},
        {"9 999,99 €", 800, {Alignement::Droite, 0, true}},
    };
    double x = 500;
    for (const auto& c : cellules) {
        ImprimeAjustee(p, c.texte, x, x + c.largeur, c.regle);
        x += c.largeur;
    }
    p.Print();
    p.EndDoc();
    const print::RecordedJob& j = enregistreur().Last();
    EXPECT_EQ(j.Texts().size(), std::size(cellules));
    EXPECT_EQ(testkit::longues::DefautsEnregistres(j), QStringList());
}

// A value with no room at a legible size is not printed, never printed unreadably: a 10-character
// award code in a 10 mm column would be 0.7 mm high. It is told: counted for the printout, logged
// as its job ends with the job's name, and, outside any job, as it is left out.
TEST_F(Impression, AValueWithoutRoomToBeReadIsLeftOutAndTold) {
    print::Printer& p = print::printer();
    p.SetFontName("Arial");
    {
        const TravailImpression travail(QStringLiteral("Lettre retour"));
        ImprimeCellule(p, "HONNEUR-EU", 1000, 10 * print::TwipsParMillimetre, 10);
        ImprimeCelluleADroite(p, "12", 3000, 10 * print::TwipsParMillimetre, 10);
        EXPECT_EQ(ValeursNonImprimees(), QStringList{"HONNEUR-EU"});
        EXPECT_FALSE(log().join('\n').contains("HONNEUR-EU"));
        p.EndDoc();
    }
    EXPECT_EQ(enregistreur().Last().Texts(), QStringList{"12"});
    const QString journal = log().join('\n');
    EXPECT_TRUE(journal.contains("Lettre retour : 1 valeur(s) non imprimée(s)")) << journal.toStdString();
    EXPECT_TRUE(journal.contains("HONNEUR-EU"));
    // The next job starts with none.
    {
        const TravailImpression travail;
        EXPECT_EQ(ValeursNonImprimees(), QStringList());
        ImprimeMemoCellule(p, "PRIX\r\nHONNEUR", 1000, 100, 10);
        EXPECT_EQ(ValeursNonImprimees(), QStringList{"PRIX\r\nHONNEUR"});
    }
    ImprimeCellule(p, "99999-HORS", 1000, 200, 10);
    EXPECT_TRUE(log().join('\n').contains("99999-HORS"));
}

// A line laid out from one measure of each of its words is printed from its bound when the bound
// settles that it fits, exactly where the rule would put it; a bound that does not settle it
// leaves the line to the rule, which brings it down to its room.
TEST_F(Impression, ALineWithinItsRoomByItsBoundIsPrintedAsTheRulePrintsIt) {
    print::Printer& p = print::printer();
    p.SetFontName("Arial");
    p.SetFontSize(10);
    const QString ligne = "FR-2026-AB-123456789 AT-7 ";
    const double w = p.TextWidth(ligne);
    const RegleCellule regle{Alignement::Gauche, TailleLisible, true};
    p.SetCurrentY(0);
    EXPECT_TRUE(ImprimeAjustee(p, ligne, 1000, 1000 + w + 200, regle, w + 100));
    p.SetCurrentY(1000);
    EXPECT_TRUE(ImprimeAjustee(p, ligne, 1000, 1000 + w + 200, regle));
    p.SetCurrentY(2000);
    EXPECT_TRUE(ImprimeAjustee(p, ligne, 1000, 1000 + w * 0.8, regle, w * 2));
    p.EndDoc();
    const print::RecordedJob& j = enregistreur().Last();
    ASSERT_EQ(j.Texts(), (QStringList{ligne, ligne, ligne}));
    EXPECT_EQ(j.ops[0].from.x(), j.ops[1].from.x());
    EXPECT_EQ(j.ops[0].font, j.ops[1].font);
    EXPECT_LT(j.ops[2].font.size, 10);
    EXPECT_LE(j.ops[2].Place().right(), 1000 + w * 0.8 + 0.5);
}

} // namespace
