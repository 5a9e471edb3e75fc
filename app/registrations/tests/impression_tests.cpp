// The two printed registrations on the recording printer: the registration shown (columns,
// heading, address, memo, page breaks) and the list of every participant's saved cages; then the
// two buttons of the window (printer dialog cancelled, no participant, a printer fault).
#include "app/registrations/impression.h"
#include "app/registrations/tests/fixture.h"
#include "app/registrations/voly_ins.h"
#include "core/testkit/longues.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <cmath>

namespace {

using namespace VolyraRegistrations;

const QString crlf = QStringLiteral("\r\n");

// A grid as the window shows it before the numbering: 11 columns, captions in row 0.
TextesGrille grille(int lignes) {
    TextesGrille g = {{"Type" + crlf + "Cage", "Gratuit", "Jeune", "Animal", "Prix" + crlf + "Vente",
                       "Code" + crlf + "Devise", "GPE", "Type" + crlf + "Cage", "Taille" + crlf + "Cage",
                       "CageID", "Collec"}};
    for (int i = 1; i <= lignes; ++i)
        g.push_back({"Simple", "G0", "J1", QString("11010%1-Coq -/- Gaulois").arg(i % 10), "12,50", "EU",
                     "P1", "1", "A", QString::number(1000000 + i), "0"});
    return g;
}

const EtapeImpression direct = [](const std::function<void()>& f) {
    f();
    return true;
};

class Impression : public InscriptionTest {
protected:
    print::RecordingBackend* rec = nullptr;
    void SetUp() override {
        InscriptionTest::SetUp();
        rec = &enregistreur();
        ModVOLYRA::NomPolice = "Arial";
    }
    const print::RecordedJob& job() const { return rec->Last(); }
    // Every drawing of a text, in order.
    std::vector<const print::RecordedOp*> ops(const QString& texte, int page = 0) const {
        std::vector<const print::RecordedOp*> out;
        for (const print::RecordedOp& o : job().ops)
            if (o.kind == print::RecordedOp::Text && o.text == texte && (page == 0 || o.page == page))
                out.push_back(&o);
        return out;
    }
    const print::RecordedOp& op(const QString& texte) const {
        const print::RecordedOp* o = job().FindText(texte);
        if (!o) throw std::runtime_error(("not drawn: " + texte).toStdString());
        return *o;
    }
};

const Adresse dupont{"DUPONT Jean", "12 rue des Lilas", "", "67000", "Strasbourg", "France"};

TEST_F(Impression, TheAddressIsAlwaysFiveLinesAndIsReadWithTheCountry) {
    const struct {
        Adresse a;
        QStringList lignes;
    } cas[] = {
        {dupont, {"DUPONT Jean", "12 rue des Lilas", "", "67000 Strasbourg", "France"}},
        {{"X", "", "", "", "", ""}, {"X", "", "", " ", ""}},
        {{}, {"", "", "", " ", ""}},
    };
    for (const auto& c : cas) EXPECT_EQ(TexteAdresse(c.a).split(crlf), c.lignes);
    sql("UPDATE Eleveur SET Adr1 = '12 rue des Lilas', CdP = '67000', Ville = 'Strasbourg', Pays = 'France' "
        "WHERE CodeEle = 1");
    const std::optional<Adresse> lue = LitAdresse(db, 1);
    ASSERT_TRUE(lue);
    EXPECT_EQ(TexteAdresse(*lue), TexteAdresse(dupont));
    EXPECT_FALSE(LitAdresse(db, 99));
}

TEST_F(Impression, TheSevenColumnsStandAtTheirPlacesUnderTheAddressAndTheMemo) {
    // Cell x and caption x (57 further right) of the printed columns, as the layout fixes them.
    const long cellules[] = {5, 850, 1700, 2551, 8502, 9636, 10769};
    // The memo window keeps lone line feeds, the stored registrations may hold CR LF.
    for (const QString& memo : {QString(), "Arrivée samedi" + crlf + "Cages à part" + crlf + "Payé",
                                QString("Arrivée samedi\nCages à part\nPayé")}) {
        SCOPED_TRACE(memo.toStdString());
        ASSERT_TRUE(ImprimeInscription(grille(2), TexteAdresse(dupont), memo, direct, {}));
        ASSERT_TRUE(job().ended);
        EXPECT_EQ(job().PageCount(), 1);
        EXPECT_TRUE(
            op("Edition Inscription le : " + QLocale().toString(QDate::currentDate(), QLocale::ShortFormat))
                .from == QPointF(500, 500));

        // The address at x 2800, five lines whether or not some are empty.
        const print::RecordedOp& nom = op("DUPONT Jean");
        const double lh = op("12 rue des Lilas").from.y() - nom.from.y();
        ASSERT_GT(lh, 0);
        EXPECT_EQ(nom.from.x(), 2800);
        EXPECT_EQ(op("67000 Strasbourg").from.y(), nom.from.y() + 3 * lh);
        EXPECT_EQ(op("France").from.y(), nom.from.y() + 4 * lh);
        double bas = std::lround(nom.from.y() + 5 * lh);
        if (!memo.isEmpty()) {
            // One empty line under the address, then the memo at x 50, line by line.
            const print::RecordedOp& m = op("Arrivée samedi");
            EXPECT_EQ(m.from, QPointF(50, nom.from.y() + 6 * lh));
            EXPECT_EQ(op("Payé").from, QPointF(50, m.from.y() + 2 * lh));
            bas = std::lround(m.from.y() + 3 * lh);
        }
        const double legendes = bas + 500;

        const std::vector<const print::RecordedOp*> types = ops("Type");
        ASSERT_EQ(types.size(), 1u) << "the type-slot column is not printed";
        const QStringList premieres = {"Type", "Gratuit", "Jeune", "Animal", "Prix", "GPE", "Taille"};
        for (int i = 0; i < 7; ++i) {
            const print::RecordedOp& l = op(premieres[i]);
            EXPECT_EQ(l.from, QPointF(cellules[i] + 57, legendes)) << premieres[i].toStdString();
        }
        EXPECT_EQ(op("Vente").from, QPointF(8502 + 57, legendes + lh));
        for (const char* absent : {"Code", "Devise", "EU", "CageID", "Collec", "1000001"})
            EXPECT_TRUE(ops(absent).empty()) << absent;

        // The cells of each line on one y, the second race name under the first; two lines a row.
        const std::vector<const print::RecordedOp*> simples = ops("Simple");
        ASSERT_EQ(simples.size(), 2u);
        const double y1 = simples[0]->from.y();
        EXPECT_GT(y1, legendes + lh);
        const QStringList cellules1 = {"Simple", "G0", "J1", "110101-Coq", "12,50", "P1", "A"};
        for (int i = 0; i < 7; ++i) {
            const auto o = ops(cellules1[i]);
            ASSERT_FALSE(o.empty());
            EXPECT_EQ(o.front()->from, QPointF(cellules[i], y1)) << cellules1[i].toStdString();
        }
        const std::vector<const print::RecordedOp*> seconds = ops("Gaulois");
        ASSERT_EQ(seconds.size(), 2u);
        EXPECT_EQ(seconds[0]->from.x(), 2551);
        EXPECT_NEAR(seconds[0]->from.y(), y1 + lh, 1);
        EXPECT_NEAR(simples[1]->from.y(), y1 + 2 * lh, 1);
    }
}

TEST_F(Impression, ALongRegistrationRepeatsTheWholeHeadingOnEveryPage) {
    const int lignes = 60;
    ASSERT_TRUE(ImprimeInscription(grille(lignes), TexteAdresse(dupont), "Mémo", direct, {}));
    const int pages = job().PageCount();
    ASSERT_GE(pages, 2);
    const double bas = print::printer().ScaleHeight() - 500;
    int rangees = 0;
    for (int page = 1; page <= pages; ++page) {
        SCOPED_TRACE(page);
        for (const char* t : {"DUPONT Jean", "France", "Mémo", "Gratuit", "Taille", "Cage"})
            EXPECT_FALSE(ops(t, page).empty()) << t;
        const double sousLegendes = ops("Taille", page).front()->from.y();
        const auto simples = ops("Simple", page);
        ASSERT_FALSE(simples.empty());
        EXPECT_GT(simples.front()->from.y(), sousLegendes);
        // A line starts only above the foot of the page.
        for (const auto* s : simples) EXPECT_LE(s->from.y(), bas);
        rangees += static_cast<int>(simples.size());
    }
    EXPECT_EQ(rangees, lignes);
}

TEST_F(Impression, AGridWithoutLinesGivesOneEmptyPage) {
    ASSERT_TRUE(ImprimeInscription(grille(0), TexteAdresse(dupont), "Mémo", direct, {}));
    EXPECT_TRUE(job().ended);
    EXPECT_EQ(job().PageCount(), 1);
    EXPECT_TRUE(job().Texts().isEmpty());
}

class Liste : public Impression {
protected:
    QLocale avant;
    void SetUp() override {
        Impression::SetUp();
        // Prices print as the station writes numbers.
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        // Taking part: MARTIN (two cages, one of a race missing from the races), DUPONT, and
        // ZORRO whose only cage names a missing race; BERNARD has cages but does not take part.
        sql("UPDATE Eleveur SET Prt = -1");
        eleveur(3, "ZORRO", false, true);
        eleveur(4, "BERNARD", false, false);
        cage(2, 1, "210101");
        cage(2, 2, "999999");
        cage(2, 3, "110102");
        cage(1, 1, "110101");
        cage(3, 1, "999999");
        cage(4, 1, "110101");
        sql("UPDATE InsDet SET PrtGPE = -1 WHERE CodeEle = 2 AND Seq = 3");
    }
    void TearDown() override {
        QLocale::setDefault(avant);
        Impression::TearDown();
    }
};

TEST_F(Liste, ListsTheParticipantsByNameWithTheirSavedCagesMovedByTheMargin) {
    const std::vector<Participant> p = LitParticipants(db);
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(p[0].nom, "DUPONT Jean");
    EXPECT_EQ(p[2].nom, "ZORRO");
    std::vector<int> rangs;
    ImprimeListeInscriptions(db, p, 10, [&](int r) { rangs.push_back(r); });
    EXPECT_EQ(rangs, (std::vector<int>{1, 2, 3}));
    ASSERT_TRUE(job().ended);
    const double mm = print::TwipsParMillimetre;
    const long prix = std::lround(110 * mm);
    const QString titre =
        "Edition Inscription le : " + QLocale().toString(QDate::currentDate(), QLocale::ShortFormat);
    EXPECT_EQ(job().Texts(), (QStringList{titre, "Prix", "GPE", "Taille", "DUPONT Jean", "110101-Coq", "12,5",
                                          "Non", "A", "MARTIN Paul", "210101-Lapin", "12,5", "Non", "A",
                                          "110102-Coq", "12,5", "Oui", "A"}));
    EXPECT_EQ(op(titre).from, QPointF(500, 500));
    EXPECT_TRUE(op(titre).font.bold);
    EXPECT_EQ(op("Prix").from.x(), prix);
    EXPECT_NEAR(op("GPE").from.x(), prix + 1133.6, 1e-6);
    EXPECT_NEAR(op("Taille").from.x(), prix + 1983.8, 1e-6);
    EXPECT_NEAR(op("DUPONT Jean").from.x(), 20 * mm, 1e-6);
    EXPECT_FALSE(op("DUPONT Jean").font.bold);
    EXPECT_NEAR(op("110101-Coq").from.x(), 10 * mm, 1e-6);
    EXPECT_EQ(op("110101-Coq").from.y(), op("12,5").from.y());
}

TEST_F(Liste, ABreederOverAPageBreakKeepsHisNameOnceUnderARepeatedHeading) {
    for (int seq = 4; seq < 80; ++seq) cage(2, seq, "110102");
    ImprimeListeInscriptions(db, LitParticipants(db), 0, {});
    const int pages = job().PageCount();
    ASSERT_GE(pages, 2);
    for (int page = 1; page <= pages; ++page) EXPECT_EQ(ops("Prix", page).size(), 1u) << page;
    EXPECT_EQ(ops("MARTIN Paul").size(), 1u);
    EXPECT_EQ(ops("110102-Coq").size(), 77u);
}

// ---- The buttons of the window ----------------------------------------------------------------

class Boutons : public Liste {
protected:
    std::unique_ptr<Voly_Ins> f;
    void TearDown() override {
        f.reset();
        Liste::TearDown();
    }
    Voly_Ins& fenetre() {
        f = std::make_unique<Voly_Ins>();
        f->show();
        return *f;
    }
    Voly_Ins& charge(const QString& nom) {
        Voly_Ins& w = fenetre();
        w.CmbEle->setCurrentText(nom);
        w.CmbEle_Click();
        return w;
    }
    int questionsImprimante() const {
        return static_cast<int>(dialogs.Asked(ui::Question::ChoosePrinter).size());
    }
};

TEST_F(Boutons, TheSinglePrintoutDrawsTheGridAsShownAndACancelledDialogPrintsNothing) {
    inscription(1);
    sql("UPDATE Eleveur SET Pays = 'Belgique' WHERE CodeEle = 1");
    Voly_Ins& w = charge("DUPONT Jean");
    ASSERT_TRUE(w.CmdPrint->isVisibleTo(&w));
    // A line added in the editor and not saved is printed as it is shown.
    w.MnuGriAdd_Click();
    w.TxtCode->setText("210101");
    w.CmbTaille->setCurrentIndex(0);
    w.CmbType->setCurrentIndex(0);
    w.CmdValide2_Click();
    ASSERT_EQ(w.Grid->Rows(), 3);
    const size_t jobs = rec->Jobs().size();
    dialogs.Cancel();
    w.CmdPrint->click();
    EXPECT_EQ(questionsImprimante(), 1);
    EXPECT_EQ(rec->Jobs().size(), jobs);

    dialogs.AnswerPrinter({});
    w.CmdPrint->click();
    ASSERT_EQ(rec->Jobs().size(), jobs + 1);
    EXPECT_TRUE(job().ended);
    EXPECT_FALSE(ops("Belgique").empty());
    EXPECT_FALSE(ops("110101-Coq").empty());
    EXPECT_FALSE(ops("Gaulois").empty());
    EXPECT_FALSE(ops("210101-Lapin").empty());
    EXPECT_TRUE(w.isEnabled());
}

// Both printouts from the window's buttons, printed to a PDF file from the printer dialog with
// the longest names, address, races and cage type and the largest price: no two words cross and
// none leaves the page.
TEST_F(Boutons, TheLongestValuesStayWithinTheirColumns) {
    namespace lg = testkit::longues;
    inscription(1);
    lg::Allonge(db);
    sql("UPDATE Eleveur SET Prt = -1, Eleveur = -1");
    sql("UPDATE InsDet SET PrV = 99999.99, PrtGPE = -1, Taille = 'W'");
    for (const bool liste : {true, false}) {
        SCOPED_TRACE(liste ? "liste" : "inscription");
        // The registration shown, or the list from a window that shows none.
        Voly_Ins& w = liste ? fenetre() : charge(lg::Nom.left(29) + "1");
        QPushButton* bouton = liste ? w.CmdListe : w.CmdPrint;
        ASSERT_TRUE(bouton->isVisibleTo(&w));
        ASSERT_TRUE(bouton->isEnabled());
        const lg::Lecture l =
            lg::ImprimeParLeDialogue(dialogs, shows + "inscription.pdf", [&] { bouton->click(); });
        ASSERT_TRUE(l.imprime);
        if (!pdfwords::PdfToolsAvailable()) GTEST_SKIP() << "poppler-utils is not installed";
        EXPECT_TRUE(pdfwords::Find(l.mots, "WAMBRECHIES-MONTMORENCY"));
        EXPECT_EQ(l.Defauts(), "");
    }
}

TEST_F(Boutons, TheListButtonAsksNothingWithoutParticipantAndNothingIsPrintedWhenCancelled) {
    Voly_Ins& w = fenetre();
    ASSERT_TRUE(w.CmdListe->isVisibleTo(&w));
    const size_t jobs = rec->Jobs().size();
    dialogs.Cancel();
    w.CmdListe->click();
    EXPECT_EQ(questionsImprimante(), 1);
    EXPECT_EQ(rec->Jobs().size(), jobs);
    sql("UPDATE Eleveur SET Prt = 0");
    w.CmdListe->click();
    EXPECT_EQ(questionsImprimante(), 1);
    EXPECT_EQ(rec->Jobs().size(), jobs);
    EXPECT_EQ(dialogs.Unanswered(), 0);
}

TEST_F(Boutons, APrinterFaultIsReportedAndLeavesTheWindowUsable) {
    inscription(1);
    Voly_Ins& w = fenetre();
    // The list has no question of its own: the fault is shown and nothing is sent.
    size_t jobs = rec->Jobs().size();
    rec->FailNextJob();
    dialogs.AnswerPrinter({});
    w.CmdListe->click();
    EXPECT_EQ(rec->Jobs().size(), jobs);
    EXPECT_TRUE(boites().back().contains("hors ligne"));
    EXPECT_TRUE(w.isEnabled());
    EXPECT_FALSE(print::printer().JobOpen());

    // The single printout asks Abandonner / Réessayer / Ignorer: Réessayer prints, Abandonner drops
    // the job.
    w.CmbEle->setCurrentText("DUPONT Jean");
    w.CmbEle_Click();
    ASSERT_TRUE(w.CmdPrint->isVisibleTo(&w));
    for (const int reponse : {ui::vbRetry, ui::vbAbort}) {
        SCOPED_TRACE(reponse);
        jobs = rec->Jobs().size();
        rec->FailNextJob();
        dialogs.AnswerPrinter({}).Answer(reponse);
        w.CmdPrint->click();
        const auto messages = dialogs.Asked(ui::Question::Message);
        ASSERT_FALSE(messages.empty());
        EXPECT_EQ(messages.back().title, "Voly_Ins.CmdPrint_Click");
        EXPECT_TRUE(messages.back().text.startsWith("Erreur N° 482"));
        EXPECT_EQ(rec->Jobs().size(), reponse == ui::vbRetry ? jobs + 1 : jobs);
        if (reponse == ui::vbRetry) {
            EXPECT_TRUE(job().ended);
            EXPECT_FALSE(ops("DUPONT Jean").empty());
        }
        EXPECT_TRUE(w.isEnabled());
        EXPECT_FALSE(print::printer().JobOpen());
    }
}

} // namespace
