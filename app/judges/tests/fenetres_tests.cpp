// The windows Voly_Jug and Affectation offscreen on a fresh show: the judges file with its
// letter and mail, the runs given to a judge, the control view and the judging sheets on the
// recording printer; every state shows its captions whole.
#include "app/judges/affectation.h"
#include "app/judges/juges.h"
#include "app/judges/plages.h"
#include "app/judges/tests/fixture.h"
#include "app/judges/voly_jug.h"
#include "app/numbering/generation.h"
#include "core/app/liens.h"
#include "core/app/progression.h"
#include "core/app/saisie.h"
#include "core/app/tables.h"
#include "core/common/apiini.h"
#include "core/common/globals.h"
#include "core/testkit/longues.h"
#include "platform/shell/tests/standin.h"
#include "platform/ui/forme.h"
#include "platform/ui/tests/attente.h"
#include "platform/ui/tests/legendes.h"
#include "platform/ui/tests/touches.h"
#include "platform/word/document.h"
#include "platform/word/templates.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

using namespace VolyraJudges;

namespace {

// Shared fixture of the window tests. On top of JugesTest's show it adds two categories, two races
// whose cages are listed under category 1, and one cage type. Judges and cages are left to the
// test, because codes, runs and counters are what the tests compare.
class Fenetres : public JugesTest {
protected:
    // Beeps heard since SetUp; a refusal without a message box can be seen only here.
    int bips = 0;
    void SetUp() override {
        JugesTest::SetUp();
        // The hook is global and captures this fixture, so TearDown has to replace it before the
        // fixture is destroyed.
        ModVOLYRA::Bip = [this] { ++bips; };
        testkit::AjouteCategorie(db, {.code = "1", .nom = "Volailles"});
        testkit::AjouteCategorie(db, {.code = "2", .nom = "Lapins"});
        race("110101", "Race A");
        race("110102", "Race B");
        testkit::AjouteTypeCage(db, {.code = "1", .nom = "Simple"});
    }
    void TearDown() override {
        // An empty function rather than a null one: code that beeps later can still call it, and
        // the pointer to this fixture is gone.
        ModVOLYRA::Bip = [] {};
        JugesTest::TearDown();
    }
    // Selects exactly these rows. The numbers are positions in the list as it stands now, so they
    // must be worked out again after each move; a row past the end gives a null item and crashes.
    static void selectionne(QListWidget* l, std::initializer_list<int> lignes) {
        l->clearSelection();
        for (int r : lignes) l->item(r)->setSelected(true);
    }
    // Chooses an entry as the user would. Qt does not emit `activated` for setCurrentIndex, so the
    // window's handler is passed in and called by hand. A text that is absent gives index -1,
    // which means no choice at all.
    static void choisit(QComboBox* c, const QString& texte, const std::function<void()>& clic) {
        c->setCurrentIndex(c->findText(texte));
        clic();
    }
    // The texts of the message boxes in the order they came. Error boxes, file dialogs and the
    // printer dialog are other kinds of question and have to be asked for separately.
    QStringList messages() const {
        QStringList t;
        for (const auto& q : dialogs.Asked(ui::Question::MsgBox)) t << q.text;
        return t;
    }
};

// ---- Voly_Jug

TEST_F(Fenetres, JudgesFileListsByNameProposesTheNextCodeAndCreates) {
    // Stored out of name order and with a gap in the codes: the list must sort by name, and the
    // next code must be 8, the highest plus one, not the free 3.
    juge(7, "Zorro");
    juge(2, "Albert", "NNONNNNNNN");
    Voly_Jug w;
    w.show();
    EXPECT_EQ(testkit::Colonne(*w.List, Voly_Jug::JugNom), (QStringList{"Albert", "Zorro"}));
    // The index of a speciality box is the category's code. Category 1 has a row and shows its
    // name; 7 has none and falls back to a generic caption.
    EXPECT_EQ(w.ChkSpe[1]->text(), "1 Volailles");
    EXPECT_EQ(w.ChkSpe[7]->text(), "Spécialité 7");
    w.CmdNew->click();
    EXPECT_TRUE(w.Frame1->isVisibleTo(&w));
    EXPECT_EQ(w.Frame1->title(), "Création");
    EXPECT_EQ(w.LblCode->text(), "8");
    EXPECT_TRUE(w.OptActif[1]->isChecked());
    EXPECT_FALSE(w.CmdNew->isEnabled());
    w.TxtNom->setText("Martin");
    w.ChkSpe[0]->click();
    w.ChkSpe[7]->click();
    EXPECT_TRUE(w.ChkSpe[7]->font().bold());
    w.CmdValide->click();
    EXPECT_FALSE(w.Frame1->isVisibleTo(&w));
    EXPECT_TRUE(w.CmdNew->isEnabled());
    // One letter per category, counted from 0: the boxes 0 and 7 that were clicked give O at the
    // first and eighth places and N elsewhere.
    EXPECT_EQ(valeur("SELECT Spe FROM Juge WHERE CodeJuge = 8").toString(), "ONNNNNNONN");
    EXPECT_EQ(nbr(8), CompteursVides());
    // Listed at the end until the list is read again, then in name order.
    EXPECT_EQ(testkit::Colonne(*w.List, Voly_Jug::JugNom), (QStringList{"Albert", "Zorro", "Martin"}));
    w.Charge();
    EXPECT_EQ(testkit::Colonne(*w.List, Voly_Jug::JugNom), (QStringList{"Albert", "Martin", "Zorro"}));
    w.CmdNew->click();
    EXPECT_EQ(w.LblCode->text(), "9");
    w.TxtNom->setText("albert");
    w.Charge(); // opened again from the menu meanwhile: what was typed stays
    EXPECT_TRUE(w.Frame1->isVisibleTo(&w));
    EXPECT_EQ(w.TxtNom->text(), "albert");
    // The code is worked out again at each opening of the creation frame: 9 was proposed before,
    // and with 9 now stored the next proposal must be 10.
    juge(9, "Autre poste"); // another station took code 9 meanwhile
    w.CmdAnn->click();
    w.CmdNew->click();
    EXPECT_EQ(w.LblCode->text(), "10");
    // Differs from the stored "Albert" by case alone and must still be refused as a duplicate,
    // with the frame left open for a correction.
    w.TxtNom->setText("albert");
    w.CmdValide->click();
    EXPECT_EQ(messages().last(), "Ce Nom Existe Déja");
    EXPECT_TRUE(w.Frame1->isVisibleTo(&w));
}

// The refusal depends on the cages held in InsDet: the same click deletes the judge once they are
// freed.
TEST_F(Fenetres, AJudgeWithCagesIsNotDeletedAndTheUserIsToldHowMany) {
    juge(1, "Albert", "NONNNNNNNN");
    cage(10, "110101", 1);
    cage(11, "110101", 1);
    Voly_Jug w;
    w.show();
    ASSERT_TRUE(w.Detail()->Ouvre(1));
    EXPECT_TRUE(w.ChkSpe[1]->isChecked());
    EXPECT_TRUE(w.ChkSpe[1]->font().bold());
    EXPECT_FALSE(w.ChkSpe[0]->font().bold());
    w.CmdDelete->click();
    // The whole list is compared, so this also shows that no confirmation was asked before the
    // refusal.
    EXPECT_EQ(messages(),
              QStringList{"Ce juge a 2 cage(s) affectée(s) : reprenez-les avant de le supprimer"});
    EXPECT_EQ(compte("Juge"), 1);
    sql("UPDATE InsDet SET CodeJuge = 0");
    // The answer to the confirmation has to be queued before the click that asks for it.
    dialogs.Answer(ui::vbYes);
    w.CmdDelete->click();
    EXPECT_EQ(compte("Juge"), 0);
    // Rows() counts the header, so 1 means an empty list.
    EXPECT_EQ(w.List->Rows(), 1);
    EXPECT_FALSE(w.Frame1->isVisibleTo(&w));
}

// One station alone: a judge stored in a form the record frame does not write itself (specialities
// in lower case, short or Null, phones Null or saved with the mask off) is opened, edited and saved.
// What the user typed is stored, what he left alone keeps its stored form, and no message comes.
TEST_F(Fenetres, AJudgeStoredInAnotherFormIsSavedOnOneStationAsTyped) {
    // One row per stored form. `stocke` is written straight to the table, `ici` is what the user
    // does in the open record, then `champ` is read back and compared with `attendu`.
    const struct Cas {
        const char* nom;
        const char* stocke; // SET clause of judge 1 before the load
        bool masque;
        std::function<void(Voly_Jug&)> ici;
        const char* champ;
        QVariant attendu;
        const char* garde = nullptr; // a field left alone, kept as stored
        // Compared for being Null or not; the value itself is not looked at. It guards against a
        // save that turns an untouched Null into an empty text or a zero.
        QVariant gardeValeur = {};
    } cas[] = {
        {"specialities with a lower-case o", "Spe = 'NoNNNNNNNN'", false,
         [](Voly_Jug& w) { w.ChkSpe[3]->click(); }, "Spe", "NNNONNNNNN"},
        {"specialities shorter than ten", "Spe = 'ONO'", false, [](Voly_Jug& w) { w.ChkSpe[3]->click(); },
         "Spe", "ONOONNNNNN"},
        {"specialities Null", "Spe = NULL", false, [](Voly_Jug& w) { w.ChkSpe[3]->click(); }, "Spe",
         "NNNONNNNNN"},
        {"phone and prefix Null, mask on, the town typed", "Tel = NULL, Ind = NULL", true,
         [](Voly_Jug& w) { w.TxtZon[3]->setText("Dijon"); }, "Ville", "Dijon", "Tel", QVariant()},
        {"phone Null, mask on, a phone typed", "Tel = NULL", true,
         [](Voly_Jug& w) { w.TxtTel->setText("04 78 00 00 00"); }, "Tel", "478000000"},
        {"phone saved with the mask off, then the mask on", "Tel = '0478111111'", true,
         [](Voly_Jug& w) { w.TxtTel->setText("04 78 22 22 22"); }, "Tel", "478222222"},
        {"active flag Null, made active", "Actif = NULL", false, [](Voly_Jug& w) { w.OptActif[1]->click(); },
         "Actif", true},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        // Each case starts from a single judge with code 1, so a form stored by the case before
        // cannot leak into this one.
        sql("DELETE FROM Juge");
        juge(1, "Albert");
        sql(QStringLiteral("UPDATE Juge SET %1 WHERE CodeJuge = 1").arg(QLatin1String(c.stocke)));
        ModVOLYRA::MasqueTelActif = c.masque;
        // Both mask settings are made before the window exists, so that loading and saving work
        // under the same mask. With it on, "04 78 00 00 00" is stored as 478000000, without blanks
        // or leading zero; with it off the text '0478111111' may be found in the column, and must
        // still open and save.
        ModVOLYRA::MasqueTel = "0# ## ## ## ##";
        // Texts() below has to be about this case alone.
        dialogs.Clear();
        Voly_Jug w;
        w.show();
        ASSERT_TRUE(w.Detail()->Ouvre(1));
        c.ici(w);
        w.CmdValide->click();
        EXPECT_EQ(dialogs.Texts(), QStringList{});
        EXPECT_FALSE(w.Frame1->isVisibleTo(&w));
        const QVariant v = valeur(QStringLiteral("SELECT %1 FROM Juge WHERE CodeJuge = 1").arg(c.champ));
        // Compared as text, so that a value read back as a number still matches an expected text
        // such as "478000000".
        EXPECT_EQ(v.toString(), c.attendu.toString());
        if (c.garde) {
            const QVariant g = valeur(QStringLiteral("SELECT %1 FROM Juge WHERE CodeJuge = 1").arg(c.garde));
            EXPECT_EQ(g.isNull(), c.gardeValeur.isNull());
        }
    }
}

TEST_F(Fenetres, AJudgeDeletedAtAnotherStationIsToldAndNotStoredAgain) {
    juge(1, "Albert");
    Voly_Jug w;
    w.show();
    ASSERT_TRUE(w.Detail()->Ouvre(1));
    // The row goes after the record was loaded and before the save, so the save itself has to
    // notice that it is gone.
    autrePoste([] { ModVOLYRA::Db.Execute("DELETE FROM Juge WHERE CodeJuge = 1", {}, dao::dbFailOnError); });
    w.TxtZon[3]->setText("Dijon");
    w.CmdValide->click();
    EXPECT_EQ(messages(), QStringList{"Supprimé sur un autre poste depuis son chargement :\r\nAlbert\r\nRien "
                                      "n'a été enregistré."});
    // The frame stays open with what was typed, and the save must not fall back to inserting the
    // judge again, which the count of 0 checks.
    EXPECT_TRUE(w.Frame1->isVisibleTo(&w));
    EXPECT_EQ(compte("Juge"), 0);
}

TEST_F(Fenetres, TheActiveFlagOfAllJudgesIsClearedAndSet) {
    juge(1, "A");
    // Inactive from the start, to tell setting the flag for everybody from restoring what it was
    // before the clearing.
    juge(2, "B", "N", false);
    Voly_Jug w;
    w.show();
    w.CmdActif->click();
    EXPECT_TRUE(w.FrameActif->isVisibleTo(&w));
    // The list is locked while the panel is open and must come back once the command has run.
    EXPECT_FALSE(w.List->isEnabled());
    w.CmdRaz->click();
    EXPECT_EQ(compte("Juge", "Actif <> 0"), 0);
    EXPECT_FALSE(w.FrameActif->isVisibleTo(&w));
    EXPECT_FALSE(w.Gag1->isVisibleTo(&w));
    EXPECT_TRUE(w.List->isEnabled());
    w.CmdActif->click();
    w.CmdMettre->click();
    // Two, so B has become active as well although it was stored inactive.
    EXPECT_EQ(compte("Juge", "Actif <> 0"), 2);
}

TEST_F(Fenetres, TheLetterFillsTheTemplatesFieldsByNameAndIsPrinted) {
    ModVOLYRA::NomAssociation = "Société avicole";
    // The association's address comes from this entry of the Tables table, unlike its name, which
    // is a global; the letter has to pick up both.
    ModVOLYRA::EcritTables("LT", "Texte", "1 rue des Poules", 0, false);
    juge(1, "Albert", "NNONNNNNNN");
    sql("UPDATE Juge SET Pol = '', Adr1 = '3 place', CdP = '69000', Ville = 'Lyon' WHERE CodeJuge = 1");
    Voly_Jug w;
    QStringList imprimees;
    // Takes the place of the real printing: the path of each letter is noted and true reports
    // success, so no office suite is started here.
    w.Imprime = [&](const QString& c) {
        imprimees << c;
        return true;
    };
    w.show();
    // No judge is selected yet: the click must end in the message, and the single path expected in
    // `imprimees` further down shows that it printed nothing.
    w.CmdLettre->click();
    EXPECT_EQ(messages(), QStringList{"Choisir un Juge avant de cliquer sur ce bouton"});
    // Row 0 is the header, so 1 is the first judge.
    w.List->SetRow(1);
    w.CmdLettre->click();
    // The default template was written on first use and its path kept.
    const QString modele = MonDossierJob + "JUGE.dotx";
    EXPECT_TRUE(QFile::exists(modele));
    EXPECT_EQ(ini("ModeleJuge"), modele);
    ASSERT_EQ(imprimees, QStringList{w.DerniereLettre});
    const word::Document d = word::Document::Open(w.DerniereLettre);
    EXPECT_EQ(d.FormResult("NomAssociation"), "Société avicole");
    EXPECT_EQ(d.FormResult("AdresseAssociation"), "1 rue des Poules");
    // Title and name are joined with a space, so with the title cleared the name keeps a leading
    // one. In the next test, where the title is left as the fixture stores it, the field reads "M.
    // Albert".
    EXPECT_EQ(d.FormResult("Nom"), " Albert");
    EXPECT_EQ(d.FormResult("Adresse1"), "3 place");
    EXPECT_EQ(d.FormResult("CodePostal"), "69000");
    EXPECT_EQ(d.FormResult("Ville"), "Lyon");
    // The letter's fields are numbered from 1 and the categories from 0: Cat2 is category 1 and
    // Cat3 category 2. The same shift holds for the specialities: "NNONNNNNNN" has its O at index
    // 2, so ON3 reads "Oui" and ON2 "Non".
    EXPECT_EQ(d.FormResult("Cat2"), "Volailles");
    EXPECT_EQ(d.FormResult("Cat3"), "Lapins");
    EXPECT_EQ(d.FormResult("ON2"), "Non");
    EXPECT_EQ(d.FormResult("ON3"), "Oui");
    // A category without row leaves its fields as the template has them.
    EXPECT_EQ(d.FormResult("Cat1"), word::Document::FromTemplate(modele).FormResult("Cat1"));
    EXPECT_EQ(dialogs.Asked(ui::Question::ErrorBox).size(), 0u);
}

// The letter printed through the office suite, which takes its time: the window keeps repainting
// under the progress window, whose Annuler stops the suite; the user is told and the letter stays
// whole in its folder.
TEST_F(Fenetres, TheLetterPrintingThroughTheSuiteKeepsTheWindowPaintedAndCanBeStopped) {
    juge(1, "Albert", "NNONNNNNNN");
    const QString suite = home.folder("suite");
    const QString pids = home.path() + "/suite.log";
    // Stands in for the office suite: it writes its process number to the log, one line per start,
    // then sleeps 30 seconds, so the printing is still running when it is cancelled. `Imprime` is
    // left alone here, since the real printing path is what is tried.
    ASSERT_TRUE(standin::Script(suite + "soffice", "echo $$ >> '" + pids.toUtf8() + "'\nsleep 30\n"));
    // In effect while this object lives, so it has to stay in scope until the letter has been
    // printed.
    const standin::FirstOnPath chemin(suite);
    Voly_Jug w;
    w.show();
    w.List->SetRow(1);
    const testkit::Peintures peintures(&w);
    QTimer repeint;
    // Asks for a repaint every 50 ms. The request becomes a paint only if events are still
    // processed during the printing, which is what the counter in `peintures` measures.
    QObject::connect(&repeint, &QTimer::timeout, &w, [&] { w.update(); });
    repeint.start(50);
    QString pendant;
    QTimer annule;
    QObject::connect(&annule, &QTimer::timeout, [&] {
        Voly_Ann* ann = w.findChild<Voly_Ann*>();
        // Waits until three things hold together: the progress window is open, the suite has
        // really started, and the window was painted at least three times. Cancelling earlier
        // would prove nothing about a running suite.
        if (!ann || standin::Pids(pids).isEmpty() || peintures.n < 3) return;
        // Stopped before the click, so that a later tick cannot queue a second answer and cancel
        // again.
        annule.stop();
        // " / actif" is added if the main window is enabled at that moment; the text expected
        // below lacks it, which proves the window is disabled while the letter prints.
        pendant = ann->windowTitle() + " / " + ann->Status() + (w.isEnabled() ? " / actif" : "");
        dialogs.Answer(ui::vbYes); // "Voulez vous vraiment Annuler": Oui
        ann->CmdAnn->click();
    });
    // Both timers must run before the click, because it returns only when the printing is over.
    annule.start(20);
    w.CmdLettre->click();
    // An empty text here would mean that the conditions of the timer were never met together.
    EXPECT_EQ(pendant, "Impression Lettre Juge / Impression par la suite bureautique");
    EXPECT_TRUE(
        messages().contains(QStringLiteral("La lettre %1 n'a pas pu être imprimée : Arrêté à votre demande")
                                .arg(w.DerniereLettre)))
        << messages().join(" | ").toStdString();
    EXPECT_EQ(word::Document::Open(w.DerniereLettre).FormResult("Nom"), "M. Albert");
    // One start and no second try; the next check shows that cancelling ended the process instead
    // of leaving it asleep.
    ASSERT_EQ(standin::Pids(pids).size(), 1);
    EXPECT_FALSE(standin::Alive(standin::Pids(pids)[0]));
    EXPECT_TRUE(w.isEnabled());
    EXPECT_EQ(w.findChild<Voly_Ann*>(), nullptr);
}

// A template without the letter's fields: one report per fixed field, the letter going on; a
// category field missing stops it under the command's error box.
TEST_F(Fenetres, ATemplateWithoutTheFieldsIsReportedFieldByField) {
    juge(1, "Albert");
    const QString modele = MonDossierJob + "Vide.dotx";
    // A plain template, without the letter's form fields. Its path is put in the settings first,
    // so the command neither writes the default template nor asks for one.
    word::WriteTemplate(word::TemplateKind::Normal, modele);
    APIINI::WriteINIString(SectionIni, "ModeleJuge", modele, FichierIni);
    Voly_Jug w;
    int imprimees = 0;
    w.Imprime = [&](const QString&) { return ++imprimees > 0; };
    w.show();
    w.List->SetRow(1);
    // Retry, then Ignore, for the first missing field. That makes boxes 0 and 1 both about
    // NomAssociation, and box 2 about the next field, AdresseAssociation.
    dialogs.Answer(ui::vbRetry).Answer(ui::vbIgnore); // the first field tried twice
    w.CmdLettre->click();
    QStringList titres;
    for (const auto& q : dialogs.Asked(ui::Question::ErrorBox)) titres << q.title;
    ASSERT_EQ(titres.size(), 10);
    // Eight fixed fields, the first reported twice because of the retry, give 9. The tenth box is
    // the command's own, for the missing category field, and ends the letter before it is printed.
    EXPECT_EQ(titres.count("Maintenance Juges.ZoneWord"), 9);
    EXPECT_TRUE(dialogs.Asked(ui::Question::ErrorBox)[0].text.contains("Nom du Champs=NomAssociation"));
    EXPECT_TRUE(dialogs.Asked(ui::Question::ErrorBox)[2].text.contains("Nom du Champs=AdresseAssociation"));
    EXPECT_EQ(titres.last(), "Voly_Jug.CmdLettre_Click");
    EXPECT_EQ(imprimees, 0);
}

TEST_F(Fenetres, AMissingTemplateIsChosenAndACancelledChoiceStopsTheLetter) {
    juge(1, "Albert");
    // The settings name a file that does not exist, which is the case that opens the file dialog.
    APIINI::WriteINIString(SectionIni, "ModeleJuge", MonDossierJob + "Absent.dotx", FichierIni);
    Voly_Jug w;
    int imprimees = 0;
    w.Imprime = [&](const QString&) { return ++imprimees > 0; };
    w.show();
    w.List->SetRow(1);
    dialogs.Cancel();
    w.CmdLettre->click();
    ASSERT_EQ(dialogs.Asked(ui::Question::OpenFile).size(), 1u);
    EXPECT_EQ(dialogs.Asked(ui::Question::OpenFile)[0].file.title, "Modèle Word pour Juge");
    // The path to the absent file is dropped even though the choice was cancelled, and no error
    // box comes: cancelling is a normal way out.
    EXPECT_EQ(ini("ModeleJuge"), "");
    EXPECT_EQ(imprimees, 0);
    EXPECT_TRUE(dialogs.Asked(ui::Question::ErrorBox).empty());
    // Chosen in the dialog: used and kept.
    const QString modele = MonDossierJob + "Autre.dotx";
    word::WriteTemplate(word::TemplateKind::JudgeLetter, modele);
    dialogs.AnswerText(modele);
    w.CmdLettre->click();
    EXPECT_EQ(ini("ModeleJuge"), modele);
    // One print in all, so the cancelled attempt printed nothing.
    EXPECT_EQ(imprimees, 1);
}

TEST_F(Fenetres, TheMailGoesThroughTheBreedersWindow) {
    juge(1, "A");
    Voly_Jug w;
    w.show();
    // No link is installed yet, which has to give a message and not a call through an empty
    // function.
    w.CmdMail->click();
    EXPECT_EQ(messages(), QStringList{"L'envoi de mails aux juges n'est pas disponible"});
    int ouvertures = 0;
    // Installed after the window was built: the link is looked up at the click, not kept from the
    // construction.
    ModVOLYRA::LiensJuge().MailJuges = [&](QWidget* parent) {
        EXPECT_EQ(parent, &w);
        ++ouvertures;
    };
    w.CmdMail->click();
    EXPECT_EQ(ouvertures, 1);
    // The link is global and its lambda refers to `w` and `ouvertures`, which end with this test,
    // so it must be emptied here.
    ModVOLYRA::LiensJuge().MailJuges = {};
}

// ---- Affectation, assignment mode

TEST_F(Fenetres, RunsWithoutJudgeAreGivenToTheChosenJudge) {
    juge(1, "Bruno", "NONNNNNNNN");
    juge(2, "Alain", "NoNNNNNNNN");
    // The numbers are chosen to end runs in both ways: 13 is of another race, and 15 is missing
    // between 14 and 16. Six cages therefore make four runs.
    for (int n : {10, 11, 12}) cage(n, "110101");
    cage(13, "110102");
    cage(14, "110101");
    cage(16, "110101");
    ModVOLYRA::ControleAffectation = false;
    Affectation w;
    w.show();
    EXPECT_EQ(w.windowTitle(), "Affectation Juge");
    EXPECT_TRUE(w.CmdPrtJuge->isVisibleTo(&w));
    choisit(w.CmbAni, "1 - Volailles", [&] { w.CmbAni_Click(); });
    EXPECT_FALSE(w.CmdPrtJuge->isVisibleTo(&w));
    EXPECT_EQ(testkit::Textes(*w.List1),
              (QStringList{"10-12 Race A", "13-13 Race B", "14-14 Race A", "16-16 Race A"}));
    // Cages selected over cages listed, not runs: four lines, but six cages.
    EXPECT_EQ(w.LblNbr1->text(), "0/6");
    // A lower-case o is no speciality.
    ASSERT_EQ(w.CmbJuge->count(), 1);
    EXPECT_EQ(w.CmbJuge->itemText(0), "Bruno");
    // The handler is called directly; with no judge loaded, it must answer with one beep.
    w.Cmd13_Click(); // no judge chosen
    EXPECT_EQ(bips, 1);
    choisit(w.CmbJuge, "Bruno", [&] { w.CmbJuge_Click(); });
    EXPECT_TRUE(w.List3->isVisibleTo(&w));
    EXPECT_EQ(w.LblNbr3->text(), "0/0");
    selectionne(w.List1, {0, 2});
    // Rows 0 and 2 are 10-12 and 14-14: 3 + 1 cages of the 6.
    EXPECT_EQ(w.LblNbr1->text(), "4/6");
    w.Cmd13->click();
    EXPECT_EQ(testkit::Textes(*w.List3), (QStringList{"10-12 Race A", "14-14 Race A"}));
    EXPECT_EQ(testkit::Textes(*w.List1), (QStringList{"13-13 Race B", "16-16 Race A"}));
    EXPECT_EQ(w.LblNbr3->text(), "0/4");
    // The counters are one text with five characters per category, so category 1 starts at offset
    // 5; the number is written to the left and padded with blanks.
    EXPECT_EQ(nbr(1).mid(5, 5), "4    ");
    EXPECT_EQ(compte("InsDet", "CodeJuge = 1"), 4);
    selectionne(w.List3, {1});
    w.Cmd31->click();
    // A run taken back goes to the end of the list and is not sorted in by cage number, so its row
    // here is 2.
    EXPECT_EQ(testkit::Textes(*w.List1), (QStringList{"13-13 Race B", "16-16 Race A", "14-14 Race A"}));
    EXPECT_EQ(nbr(1).mid(5, 5), "3    ");
    // A run taken apart: single cages given, the rest back as runs at the end.
    w.List1->setCurrentRow(2);
    w.List1_DblClick();
    EXPECT_EQ(w.LblNom->text(), "14-14 Race A");
    EXPECT_EQ(testkit::Textes(*w.List2), QStringList{"14 - Adulte Simple"});
    EXPECT_TRUE(w.Cmd23->isVisibleTo(&w));
    selectionne(w.List2, {0});
    // Gives the cage taken apart, not a whole run: 14 goes back to the judge and his counter rises
    // from 3 to 4.
    w.Cmd23->click();
    EXPECT_FALSE(w.List2->isVisibleTo(&w));
    EXPECT_EQ(testkit::Textes(*w.List3).last(), "14-14 Race A");
    EXPECT_EQ(Compteur(nbr(1), 1), 4);
}

// A judge's name typed into the judge box, the box then left for the runs' list, is no choice: no
// judge is loaded until one is chosen from the box's list.
TEST_F(Fenetres, AJudgesNameTypedAndTheBoxLeftLoadsNoJudge) {
    juge(1, "Bruno", "NONNNNNNNN");
    for (int n : {10, 11}) cage(n, "110101");
    ModVOLYRA::ControleAffectation = false;
    Affectation w;
    w.show();
    // Keyboard focus needs an active window, offscreen too. Activation and focus changes arrive as
    // events, hence the waits after each of them.
    w.activateWindow();
    ASSERT_TRUE(ui::test::Attend([&] { return QApplication::activeWindow() == &w; }));
    choisit(w.CmbAni, "1 - Volailles", [&] { w.CmbAni_Click(); });
    w.CmbJuge->setFocus();
    ASSERT_TRUE(ui::test::Attend([&] { return QApplication::focusWidget() == w.CmbJuge; }));
    ui::test::Touches(QApplication::focusWidget(), "Bruno");
    // Leaving the box is the moment when a typed text could be taken for a choice; "Bruno" matches
    // an entry exactly, which makes it the hardest case.
    w.List1->setFocus();
    ASSERT_TRUE(ui::test::Attend([&] { return QApplication::focusWidget() == w.List1; }));
    // 0 stands for no judge loaded, as in the cages' CodeJuge.
    EXPECT_EQ(w.CodeJugeCourant, 0);
    EXPECT_FALSE(w.List3->isVisibleTo(&w));
    EXPECT_FALSE(w.Cmd13->isVisibleTo(&w));
    // Chosen from its list: loaded.
    w.CmbJuge->setFocus();
    ASSERT_TRUE(ui::test::Attend([&] { return QApplication::focusWidget() == w.CmbJuge; }));
    // Goes through the real popup, unlike `choisit`, so the window's own connection has to load
    // the judge. The keys must wait until the popup is visible.
    w.CmbJuge->showPopup();
    ASSERT_TRUE(ui::test::Attend([&] { return w.CmbJuge->view()->isVisible(); }));
    ui::test::Touches(QApplication::focusWidget(), "", Qt::Key_Down);
    ui::test::Touches(QApplication::focusWidget(), "", Qt::Key_Return);
    EXPECT_EQ(w.CodeJugeCourant, 1);
    EXPECT_TRUE(w.List3->isVisibleTo(&w));
}

TEST_F(Fenetres, CagesTakenByAnotherStationMeanwhileAreSaidAndTheListsReadAgain) {
    juge(1, "Bruno", "NONNNNNNNN");
    juge(2, "Alain", "NONNNNNNNN");
    for (int n : {10, 11, 12}) cage(n, "110101");
    ModVOLYRA::ControleAffectation = false;
    Affectation w;
    w.show();
    choisit(w.CmbAni, "1 - Volailles", [&] { w.CmbAni_Click(); });
    choisit(w.CmbJuge, "Bruno", [&] { w.CmbJuge_Click(); });
    // Written after the lists were read and by plain SQL, not by a move of this program, so it is
    // not noted as one of its own writes and counts as another station's.
    sql("UPDATE InsDet SET CodeJuge = 2 WHERE NCage = 11"); // the other station
    selectionne(w.List1, {0});
    w.Cmd13->click();
    EXPECT_EQ(
        messages().last(),
        "1 cage(s) de ces plages ont changé de juge à un autre poste entre-temps : les listes sont relues.");
    // Cages 10 and 12 were still free and are given; 11 is left with the other judge. The gap
    // splits the run in two and the counter is 2, the cages really held, not the 3 asked for.
    EXPECT_EQ(testkit::Textes(*w.List3), (QStringList{"10-10 Race A", "12-12 Race A"}));
    EXPECT_EQ(Compteur(nbr(1), 1), 2);
    EXPECT_EQ(compte("InsDet", "CodeJuge = 2"), 1);
}

// A judge's runs taken back after their cages changed judge since his list was read: another
// station is named only when one changed them, not for this program's numbering, which clears
// the judges; a change there after this program's numbering is still the other station's.
TEST_F(Fenetres, CagesChangedMeanwhileNameAnotherStationOnlyWhenOneChangedThem) {
    juge(1, "Bruno", "NONNNNNNNN");
    juge(2, "Alain", "NONNNNNNNN");
    // Numbers the show again from 10, so the cages keep 10 to 12 but lose their judges. The
    // selected run still names existing cages, and only their judge has changed.
    const auto numerote = [] {
        VolyraNumbering::Generation g;
        g.Premier = 10; // the numbers stay, in CageID order
        g.TousTypes = true;
        VolyraNumbering::Genere(ModVOLYRA::Db, g);
    };
    const Plage tous{10, 12, "110101", "Race A"};
    const QString trois = "3 cage(s) de ces plages ont changé de juge";
    const QString suite = " entre-temps : les listes sont relues.";
    const struct {
        const char* cas;
        std::function<void()> entreTemps;
        QString message;
    } cas[] = {
        {"numbered here", numerote, trois + suite},
        {"one taken back at another station",
         [&] { autrePoste([] {
                   // Cage 11 alone is taken back elsewhere. The window then takes back 10 and 12
                   // and finds one cage without its judge, hence "1 cage(s)" in the message.
                   ReprendPlages(ModVOLYRA::Db, 1, 1, {{11, 11, "110101", "Race A"}});
               }); },
         "1 cage(s) de ces plages ont changé de juge à un autre poste" + suite},
        {"numbered here, then given to another judge at another station",
         [&] {
             // The numbering must come first: DonnePlages gives only cages without judge, so while
             // Bruno still held them the other station would have changed nothing.
             numerote();
             autrePoste([&] { DonnePlages(ModVOLYRA::Db, 1, 2, {tous}); });
         },
         trois + " à un autre poste" + suite},
    };
    ModVOLYRA::ControleAffectation = false;
    for (const auto& c : cas) {
        SCOPED_TRACE(c.cas);
        // The cages are made anew in each case, held by judge 1 again; the judges stay.
        sql("DELETE FROM InsDet");
        for (int n : {10, 11, 12}) cage(n, "110101", 1);
        Affectation w;
        w.show();
        choisit(w.CmbAni, "1 - Volailles", [&] { w.CmbAni_Click(); });
        choisit(w.CmbJuge, "Bruno", [&] { w.CmbJuge_Click(); });
        ASSERT_EQ(testkit::Textes(*w.List3), QStringList{tous.Texte()});
        // Has to fall between the reading of the lists and the click, since the message is about
        // changes made after that reading.
        c.entreTemps();
        selectionne(w.List3, {0});
        w.Cmd31->click();
        EXPECT_EQ(messages().last(), c.message);
        // Holds in the three cases by different ways: cleared by the numbering, taken back by the
        // two stations between them, or given to judge 2.
        EXPECT_EQ(compte("InsDet", "CodeJuge = 1"), 0);
    }
}

// Two cages numbered alike: giving the first entry gives both, so the second finds its cage
// given by this window, which is no other station.
TEST_F(Fenetres, ACageGivenByThisWindowUnderTheSameNumberIsNoOtherStations) {
    juge(1, "Bruno", "NONNNNNNNN");
    // Two cages with one number: since a run goes on only with the next number, the list shows
    // "5-5" twice.
    cage(5, "110101");
    cage(5, "110101");
    ModVOLYRA::ControleAffectation = false;
    Affectation w;
    w.show();
    choisit(w.CmbAni, "1 - Volailles", [&] { w.CmbAni_Click(); });
    choisit(w.CmbJuge, "Bruno", [&] { w.CmbJuge_Click(); });
    ASSERT_EQ(testkit::Textes(*w.List1), (QStringList{"5-5 Race A", "5-5 Race A"}));
    // A move works on cage numbers, so this one entry gives both cages. The second entry stays in
    // the list although nothing is left behind it.
    selectionne(w.List1, {0});
    w.Cmd13->click();
    EXPECT_TRUE(messages().isEmpty());
    selectionne(w.List1, {0});
    w.Cmd13->click();
    // The cage is reported as changed but no other station is named, because the write was this
    // program's own.
    EXPECT_EQ(messages(), QStringList{"1 cage(s) de ces plages ont changé de juge entre-temps : les listes "
                                      "sont relues."});
    EXPECT_EQ(compte("InsDet", "CodeJuge = 1"), 2);
}

TEST_F(Fenetres, ListByJudgeIsCopiedAndTheWayBackReloadsTheCategory) {
    juge(1, "J");
    juge(2, "K");
    for (int n : {10, 11, 12, 15}) cage(n, "110101", 1);
    // Cage 13, held by K, lies between J's cages. Groups follow the cage order, so J appears
    // twice, as 10-12 and 15-15, and is not gathered into one line.
    cage(13, "110102", 2);
    ModVOLYRA::ControleAffectation = false;
    Affectation w;
    w.show();
    w.CmdList->click();
    EXPECT_EQ(w.CmdList->text(), "Retour Affectation");
    ASSERT_TRUE(w.GridJuge->isVisibleTo(&w));
    EXPECT_EQ(testkit::Ligne(*w.GridJuge, 0), ui::Legendes(Affectation::ColonnesParJuge));
    w.CmdCopier->click();
    // Cells are separated by tabs and rows by a carriage return, without the header and without a
    // separator at the end.
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              "J\t10-12\t110101\tRace A\rK\t13-13\t110102\tRace B\rJ\t15-15\t110101\tRace A");
    // The same button leads back: its caption tells which of the two views a click will open.
    w.CmdList->click();
    EXPECT_EQ(w.CmdList->text(), "Liste par juge");
    EXPECT_FALSE(w.GridJuge->isVisibleTo(&w));
    EXPECT_TRUE(w.CmbAni->isVisibleTo(&w));
}

// ---- control mode

TEST_F(Fenetres, ControlViewShowsCountsBlanksAndDashesForActiveJudges) {
    juge(3, "Zoe", "NONONNNNNN");
    // Counters of 8 in category 2 and 5 in category 7 for a judge with no speciality at all: a
    // count is shown even where he is not qualified, and the total is 8 + 5 = 13.
    juge(1, "Albert", "NNNNNNNNNN", true, AvecCompteur(AvecCompteur(CompteursVides(), 2, 8), 7, 5));
    juge(2, "Inactif", "OOOOOOOOOO", false);
    ModVOLYRA::ControleAffectation = true;
    Affectation w;
    w.show();
    EXPECT_EQ(w.windowTitle(), "Controle Affectation");
    EXPECT_FALSE(w.CmdList->isVisibleTo(&w));
    EXPECT_FALSE(w.CmdPrtJuge->isVisibleTo(&w));
    ASSERT_EQ(w.Grid->Rows(), 3);
    EXPECT_EQ(testkit::Ligne(*w.Grid, 0), ui::Legendes(Affectation::ColonnesControle));
    EXPECT_EQ(testkit::Ligne(*w.Grid, 1), (QStringList{"Albert", "13", "----", "----", "8", "----", "----",
                                                       "----", "----", "5", "----", "----"}));
    // Zoe is qualified for categories 1 and 3 and holds no cage: those two cells are blank, the
    // others have dashes, and the total is 0.
    EXPECT_EQ(testkit::Ligne(*w.Grid, 2), (QStringList{"Zoe", "0", "----", "", "----", "", "----", "----",
                                                       "----", "----", "----", "----"}));
    EXPECT_EQ(w.Grid->FixedRows(), 1);
    EXPECT_EQ(w.Grid->ColWidth(Affectation::CtlJuge), 2000);
    // The header row in the fixed colours, the judges' rows in the grid's own.
    const auto fond = [&](int r, int c) {
        return w.Grid->Modele()->data(w.Grid->Modele()->index(r, c), Qt::BackgroundRole).value<QColor>();
    };
    EXPECT_EQ(fond(0, 1), w.Grid->Modele()->FondFixe);
    EXPECT_NE(fond(1, 1), w.Grid->Modele()->FondFixe);
    // Two cells in different rows and columns, to show that the judges' rows are not shaded by
    // position.
    EXPECT_EQ(fond(1, 1), fond(2, 5));
    EXPECT_EQ(w.Grid->ColAlignment(Affectation::CtlCategorie0 + 3), ui::flexAlignLeftCenter);
    EXPECT_EQ(w.Grid->Modele()->CelluleEn(0, Affectation::CtlTotal).alignement, ui::flexAlignLeftBottom);
    EXPECT_NE(w.Grid->Modele()->CelluleEn(0, Affectation::CtlJuge).alignement, ui::flexAlignLeftBottom);
    // No active judge: the message and the header alone.
    sql("UPDATE Juge SET Actif = 0");
    dialogs.Clear();
    // Read again in the same window, so the rows of the earlier reading must be removed and not
    // merely left unfilled.
    w.Charge();
    EXPECT_EQ(messages(), QStringList{"Attention pas de juge pour cette catérorie"});
    EXPECT_EQ(w.Grid->Rows(), 1);
}

// ---- judging sheets

class Feuilles : public Fenetres {
protected:
    // 25 cages for Albert and 3 for Bruno, so that with ten lines per sheet one judge needs
    // several sheets, the last one partly filled, and the other a single one.
    void SetUp() override {
        Fenetres::SetUp();
        juge(1, "Albert", "NONNNNNNNN");
        juge(2, "Bruno", "NONNNNNNNN");
        for (int n = 1; n <= 25; ++n) cage(n, "110101", 1);
        for (int n = 26; n <= 28; ++n) cage(n, "110101", 2);
        ModVOLYRA::ControleAffectation = false;
        ModVOLYRA::NomAssociation = "Expo";
        ModVOLYRA::MargeGauche = 0;
        enregistreur();
    }
    void lance(Affectation& w) {
        ui::PrinterChoice c;
        c.landscape = true;
        // Queued before the click, because the printer dialog is opened and answered inside it.
        dialogs.AnswerPrinter(c);
        w.CmdPrtLancer->click();
    }
};

TEST_F(Feuilles, FeuilletsCountPerJudgeAndEachJudgeMayStartAPage) {
    struct Cas {
        bool saut;
        int pages;
    };
    // With ten lines per sheet Albert's 25 cages take three sheets (10, 10, 5) and Bruno's 3 take
    // one. Two sheets fit a page, so the four sheets fill 2 pages; when each judge starts a page,
    // Albert takes 2 and Bruno 1, which makes 3.
    for (const Cas c : {Cas{false, 2}, Cas{true, 3}}) {
        Affectation w;
        w.show();
        w.CmdPrtJuge->click();
        EXPECT_TRUE(w.FramePrtJuge->isVisibleTo(&w));
        EXPECT_FALSE(w.CmdList->isEnabled());
        w.OptNbrCol[0]->click();
        w.ChkPrtMax->click();
        w.TxtPrtLin->setText("10");
        w.ChkPrtSaut->setChecked(c.saut);
        lance(w);
        const print::RecordedJob& job = enregistreur().Last();
        EXPECT_TRUE(job.ended);
        EXPECT_EQ(job.PageCount(), c.pages) << c.saut;
        const QStringList t = job.Texts();
        // Twice, because the sheet numbers start again at 1 for each judge; 2 and 3 are Albert's
        // alone.
        EXPECT_EQ(t.count("Feuillet : 1"), 2);
        EXPECT_EQ(t.count("Feuillet : 2"), 1);
        EXPECT_EQ(t.count("Feuillet : 3"), 1);
        EXPECT_EQ(t.count("Nom du Juge : Albert"), 3);
        EXPECT_TRUE(t.contains("Exposition : Expo"));
        EXPECT_TRUE(t.contains("28"));
        EXPECT_FALSE(w.FramePrtJuge->isVisibleTo(&w));
        EXPECT_TRUE(w.CmdList->isEnabled());
        w.close();
    }
    // The page option is kept in the Tables table when printing; the last round had it on.
    EXPECT_EQ(valeur("SELECT Nbr FROM Tables WHERE Pos = 'PM' AND Arg = 'SoChgJuge'").toInt(), 1);
}

TEST_F(Feuilles, OverlapAndOptionRulesAreSaidBeforeAnythingIsPrinted) {
    // A wide left margin, the weight column and four blocks a page together leave too little
    // width, which is what the overlap message is about.
    ModVOLYRA::MargeGauche = 20;
    Affectation w;
    w.show();
    w.CmdPrtJuge->click();
    w.ChkPoids1->click();
    EXPECT_TRUE(w.ChkPoids2->isVisibleTo(&w));
    // Weights and EC/prize columns exclude each other: the second box gives its message and
    // unchecks itself, and the weights stay chosen.
    w.ChkEC->click();
    EXPECT_FALSE(w.ChkEC->isChecked());
    w.OptNbrCol[2]->click();
    // Counted beforehand, so the check does not depend on the recorder being empty.
    const size_t jobs = enregistreur().Jobs().size();
    lance(w);
    EXPECT_EQ(messages(), (QStringList{"Impossible de mettre colonne poids et EC/Prix",
                                       "ATTENTION vos choix entrainent un recouvrement"}));
    EXPECT_EQ(enregistreur().Jobs().size(), jobs);
    // The options stay open after a refusal, so that they can be changed and the printing started
    // again.
    EXPECT_TRUE(w.FramePrtJuge->isVisibleTo(&w));
    w.ChkPrtMax->click();
    w.TxtPrtLin->setText("0");
    // Clicked without queuing a printer answer, since zero lines must be refused before that
    // dialog is reached.
    w.CmdPrtLancer->click();
    EXPECT_EQ(messages().last(), "Nombre de ligne doit etre supérieur à zéros");
}

TEST_F(Feuilles, OnlyPositiveWeightsFilterOnTheFirstRing) {
    // Frees the 28 cages of SetUp, so that the three made below are the only ones with a judge and
    // thus the only candidates for a sheet.
    sql("UPDATE InsDet SET CodeJuge = 0");
    const qlonglong a = cage(40, "110101", 1), b = cage(41, "110101", 1), c = cage(42, "110101", 1);
    testkit::AjouteBague(db, {.cageId = a, .numero = "R1", .poids = 2.5});
    // The first ring decides. Cage 41 has a first ring of weight 0 and is left out although its
    // second weighs 3; cage 42 has no ring and is left out too.
    testkit::AjouteBague(db, {.cageId = b, .numero = "R2", .poids = 0});
    testkit::AjouteBague(db, {.cageId = b, .numero = "R3", .poids = 3}); // not the first ring
    (void)c;
    Affectation w;
    w.show();
    w.CmdPrtJuge->click();
    w.ChkPoids1->click();
    w.ChkPoids2->click();
    lance(w);
    const QStringList t = enregistreur().Last().Texts();
    EXPECT_TRUE(t.contains("40"));
    // Weights are printed with a decimal comma.
    EXPECT_TRUE(t.contains("2,5"));
    EXPECT_FALSE(t.contains("41"));
    EXPECT_FALSE(t.contains("42"));
    EXPECT_TRUE(t.contains("Poids"));
}

// The sheets in two to four blocks a page, plain, with weights and with the prize columns, with
// the longest judge name and show name, 5-digit cage numbers and the largest weights, printed to
// a PDF file from the printer dialog: no two words cross, none leaves the page.
TEST_F(Feuilles, TheLongestValuesStayWithinTheirBlocksAndCells) {
    using namespace testkit::longues;
    Allonge(db);
    // Moves the numbers 1 to 28 up to 99901 to 99928, so each has five digits; 99928 is the one
    // looked for in the PDF below.
    sql("UPDATE InsDet SET NCage = NCage + 99900");
    // One ring per cage, so that the weight column is filled at its widest on each line.
    sql("INSERT INTO Bague (CageID, NBague, Poids) SELECT CageID, ?, 99999.99 FROM InsDet", {Bague});
    ModVOLYRA::NomAssociation = "SOCIETE D'AVICULTURE DE SAINT-MAXIMIN-LA-SAINTE-BAUME";
    enum Option { Simple, Poids, EC };
    for (int colonnes = 0; colonnes < 3; ++colonnes)
        for (const Option option : {Simple, Poids, EC}) {
            if (option == EC && colonnes == 2) continue; // refused in four blocks
            SCOPED_TRACE(QString("%1 blocks, option %2").arg(colonnes + 2).arg(option).toStdString());
            // A new window for each of the eight combinations, so the options of one are not
            // clicked on top of another's.
            Affectation w;
            w.show();
            w.CmdPrtJuge->click();
            w.OptNbrCol[colonnes]->click();
            if (option == Poids) w.ChkPoids1->click();
            if (option == EC) w.ChkEC->click();
            const Lecture l = ImprimeParLeDialogue(
                dialogs, shows + "feuilles.pdf", [&] { w.CmdPrtLancer->click(); }, true);
            ASSERT_TRUE(l.imprime) << messages().join(" | ").toStdString();
            // Skipping leaves the whole test, so without the PDF tools the first combination is
            // checked for having printed and the others are not run.
            if (!pdfwords::PdfToolsAvailable()) GTEST_SKIP() << "poppler-utils is not installed";
            EXPECT_TRUE(pdfwords::Find(l.mots, "99928"));
            // The defects come back as one text, so a failure shows which words cross or leave the
            // page.
            EXPECT_EQ(l.Defauts(), "");
            w.close();
        }
}

TEST_F(Feuilles, NoCageWithAJudgeIsSaidBeforeThePrinterDialog) {
    sql("UPDATE InsDet SET CodeJuge = 0");
    Affectation w;
    w.show();
    w.CmdPrtJuge->click();
    w.CmdPrtLancer->click();
    EXPECT_EQ(messages(), QStringList{"Liste Vide"});
    // An empty list is noticed first, so the user does not choose a printer for nothing.
    EXPECT_TRUE(dialogs.Asked(ui::Question::ChoosePrinter).empty());
}

// ---- captions

TEST_F(Fenetres, EveryStateShowsItsCaptionsWhole) {
    juge(1, "Albert", "NONNNNNNNN");
    // One cage free and one held by Albert, so that both run lists have an entry when the captions
    // are measured.
    for (int n : {10, 11}) cage(n, "110101", n == 11 ? 1 : 0);
    {
        Voly_Jug w;
        w.resize(ui::Pixels(13500), ui::Pixels(7800));
        w.show();
        EXPECT_EQ(ui::test::LegendesCoupees(&w), QStringList()) << "liste";
        w.CmdNew->click();
        // A ticked speciality turns bold and its caption takes more room, so the boxes are
        // measured after a click on each.
        for (QCheckBox* c : w.ChkSpe) c->click();
        EXPECT_EQ(ui::test::LegendesCoupees(&w), QStringList()) << "création";
        w.CmdAnn->click();
        w.CmdActif->click();
        EXPECT_EQ(ui::test::LegendesCoupees(&w), QStringList()) << "actif";
    }
    for (const bool controle : {false, true}) {
        // Set before the window is built, as the mode decides which controls it shows.
        ModVOLYRA::ControleAffectation = controle;
        Affectation w;
        w.resize(ui::Pixels(11100), ui::Pixels(7300));
        w.show();
        // These labels show data such as a run's text or counts, not captions, and are left out of
        // the check.
        const QList<const QWidget*> donnees{w.LblNom, w.LblNbr1, w.LblNbr3};
        EXPECT_EQ(ui::test::LegendesCoupees(&w, donnees), QStringList()) << controle;
        // The states that follow belong to the assignment mode; the control view has neither the
        // run lists nor the buttons used for them.
        if (controle) continue;
        choisit(w.CmbAni, "1 - Volailles", [&] { w.CmbAni_Click(); });
        choisit(w.CmbJuge, "Albert", [&] { w.CmbJuge_Click(); });
        w.List1->setCurrentRow(0);
        w.List1_DblClick();
        EXPECT_EQ(ui::test::LegendesCoupees(&w, donnees), QStringList()) << "plage";
        // Choosing a category hides this button, so it is shown again to reach the sheet options
        // from here.
        w.CmdPrtJuge->show();
        w.CmdPrtJuge->click();
        w.ChkPoids1->click();
        w.ChkPrtMax->click();
        EXPECT_EQ(ui::test::LegendesCoupees(&w, donnees), QStringList()) << "feuilles";
        w.CmdPrtCancel->click();
        w.CmdList->click();
        EXPECT_EQ(ui::test::LegendesCoupees(&w, donnees), QStringList()) << "liste";
    }
}

} // namespace

#include "app/main/navigation.h"

namespace {

// The main window's entries open these windows; a second opening of the judges file reads the
// judges again, and the assignment window comes in the mode of the entry chosen.
TEST_F(Fenetres, TheMainWindowsEntriesOpenTheWindowsReadAgainEachTime) {
    // Makes the judges' windows known to the navigation by name; this has to come before the first
    // Ouvre.
    VolyraJudges::EnregistreFenetres(VolyraMain::EnregistreFenetre);
    QWidget principale;
    juge(1, "Albert");
    VolyraMain::Ouvre(QStringLiteral("MnuMaiJuge"), &principale);
    auto* j = qobject_cast<Voly_Jug*>(VolyraMain::Instance(QStringLiteral("Voly_Jug")));
    ASSERT_NE(j, nullptr);
    EXPECT_EQ(j->List->Rows(), 2);
    juge(2, "Bruno");
    VolyraMain::Ouvre(QStringLiteral("MnuMaiJuge"), &principale);
    // The same object, so the second opening reads the judges again in the existing window and
    // does not make another.
    EXPECT_EQ(VolyraMain::Instance(QStringLiteral("Voly_Jug")), j);
    EXPECT_EQ(j->List->Rows(), 3);
    VolyraMain::Ouvre(QStringLiteral("MnuGenControle"), &principale);
    auto* a = qobject_cast<Affectation*>(VolyraMain::Instance(QStringLiteral("Affectation")));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->windowTitle(), "Controle Affectation");
    VolyraMain::Ouvre(QStringLiteral("MnuGenAfe"), &principale);
    // Fetched again and not assumed to be the earlier window: two entries share this name, and the
    // pointer from before may not be the current one.
    a = qobject_cast<Affectation*>(VolyraMain::Instance(QStringLiteral("Affectation")));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->windowTitle(), "Affectation Juge");
    EXPECT_TRUE(a->CmbAni->isVisibleTo(a));
    // Closed by hand while the fixture's database is still there, and before `principale` goes out
    // of scope.
    delete a;
    delete j;
    // The registrations are global; emptying them keeps later tests from opening windows through
    // them.
    VolyraMain::EnregistreFenetre(QStringLiteral("Voly_Jug"), {});
    VolyraMain::EnregistreFenetre(QStringLiteral("Affectation"), {});
}

TEST_F(Fenetres, ADoubleClickSortsTheSelectedRowsOfTheListByJudge) {
    juge(1, "Zoe");
    juge(2, "Albert");
    // The race and the judge both change at 11, so the list has three groups, with Zoe's two apart
    // until they are sorted.
    cage(10, "110101", 1);
    cage(11, "110102", 2);
    cage(12, "110101", 1);
    ModVOLYRA::ControleAffectation = false;
    Affectation w;
    w.show();
    w.CmdList->click();
    ASSERT_EQ(w.GridJuge->Rows(), 4);
    // The selection runs from the current cell to the far corner: rows 1 to 3 over the four
    // columns, leaving out the header row, which must not be sorted in.
    w.GridJuge->SetRow(1);
    w.GridJuge->SetCol(0);
    w.GridJuge->SetRowSel(3);
    w.GridJuge->SetColSel(3);
    w.GridJuge_DblClick();
    EXPECT_EQ(testkit::Colonne(*w.GridJuge, Affectation::PjJuge), (QStringList{"Albert", "Zoe", "Zoe"}));
    // Whole rows move, not the judge column alone, and equal names keep their order: Zoe's 10-10
    // still comes before her 12-12.
    EXPECT_EQ(testkit::Colonne(*w.GridJuge, Affectation::PjCages), (QStringList{"11-11", "10-10", "12-12"}));
}

} // namespace
