#include "core/app/modword.h"
#include "core/app/progression.h"
#include "core/app/tests/fixture.h"
#include "core/testkit/graines.h"
#include "platform/shell/shell.h"
#include "platform/shell/tests/standin.h"
#include "platform/word/package.h"
#include "platform/word/templates.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>

#include <stdexcept>
#include <vector>

namespace {

QString IniValue(const QString& key) {
    return APIINI::GetINIString(key, QStringLiteral("AUCUN"));
}

TEST_F(AppTest, TheTempoIsReadWithinItsBounds) {
    struct Case {
        const char* stored;
        int seconds;
    } cases[] = {{"30", 30}, {"abc", 0}, {"", 0}, {"-5", 0}, {"500", 180}, {"12.6", 13}};
    for (const Case& c : cases) {
        APIINI::WriteINIString(SectionIni, QStringLiteral("TemporisationAttente"),
                               QString::fromLatin1(c.stored), FichierIni);
        EXPECT_EQ(ModVOLYRA::TemporisationLue(), c.seconds) << c.stored;
    }
}

TEST_F(AppTest, TheTempoShowsAndIsRemembered) {
    Voly_Ann w;
    w.ActiveTempo(true); // no key: the bar stays at 0 and nothing is written
    EXPECT_EQ(w.HSTempo->value(), 0);
    EXPECT_EQ(w.LblTempo->text(), QStringLiteral("Tempo 0 à 180s"));
    EXPECT_EQ(IniValue(QStringLiteral("TemporisationAttente")), QStringLiteral("AUCUN"));
    APIINI::WriteINIString(SectionIni, QStringLiteral("TemporisationAttente"), QStringLiteral("30"),
                           FichierIni);
    Voly_Ann again;
    again.ActiveTempo(true);
    EXPECT_EQ(again.LblTempo->text(), QStringLiteral("Tempo 0 à 180s = 30s"));
    again.HSTempo->setValue(60);
    EXPECT_EQ(IniValue(QStringLiteral("TemporisationAttente")), QStringLiteral("60"));
    EXPECT_TRUE(again.HSTempo->isVisibleTo(&again));
    again.ActiveTempo(false);
    EXPECT_FALSE(again.HSTempo->isVisibleTo(&again));
}

TEST_F(AppTest, CancelAsksAndEveryLoadStartsUncancelled) {
    {
        Voly_Ann w;
        dialogs.Answer(ui::vbNo);
        w.CmdAnn_Click();
        EXPECT_FALSE(AnnuleTraitement);
        dialogs.Answer(ui::vbYes);
        w.CmdAnn_Click();
        EXPECT_TRUE(AnnuleTraitement);
        EXPECT_EQ(Reponse, ui::vbYes);
        EXPECT_EQ(dialogs.Asked().back().text, QStringLiteral("Voulez vous vraiment Annuler"));
    }
    Voly_Ann next;
    EXPECT_FALSE(AnnuleTraitement);
}

TEST_F(AppTest, TheWaitFollowsTheBarAndEndsOnCancel) {
    Voly_Ann w;
    w.HSTempo->setValue(30);
    const QDateTime start(QDate(2026, 12, 31), QTime(23, 59, 50));
    int turns = 0;
    // A clock that moves 10 seconds a turn; at the second turn the user moves the bar to 60.
    w.Maintenant = [&] {
        ++turns;
        if (turns == 2) w.HSTempo->setValue(60);
        return start.addSecs(10 * (turns - 1));
    };
    w.Attente();
    EXPECT_EQ(turns, 7); // the start, then turns until 60 seconds later, across midnight
    EXPECT_EQ(w.Status(), QStringLiteral("Attente : 00:00:50 il est 00:00:50"));

    turns = 0;
    AnnuleTraitement = true;
    w.Attente();
    EXPECT_EQ(turns, 2); // the start and one turn
}

TEST_F(AppTest, TheBarShowsTheNearestPercentWithinItsBounds) {
    struct Case {
        long fait;
        long total;
        int pourcent;
    } cases[] = {{0, 10, 0},    {1, 3, 33},       {2, 3, 67},
                 {1, 8, 12}, // halves to even
                 {3, 8, 38},    {199, 200, 100},  {1, 200, 0},
                 {10, 10, 100}, {11, 10, 100},    {-1, 10, 0},
                 {0, 0, 100},   {5, 0, 100}, // nothing to do
                 {0, -3, 100},  {1, 40000000, 0}, {30000000, 40000000, 75}};
    for (const Case& c : cases)
        EXPECT_EQ(ModVOLYRA::Pourcentage(c.fait, c.total), c.pourcent) << c.fait << " / " << c.total;
}

TEST_F(AppTest, TheWindowIsDisabledDuringTheJobAndPutBackAfterItEvenWhenItFails) {
    QWidget proprietaire;
    proprietaire.show();
    for (const bool echoue : {false, true}) {
        SCOPED_TRACE(echoue ? "the job throws" : "the job ends");
        bool fait = false;
        const auto job = [&] {
            ModVOLYRA::EnProgression p(&proprietaire, QStringLiteral("Titre"), QStringLiteral("Statut"));
            EXPECT_FALSE(proprietaire.isEnabled());
            Voly_Ann* ann = proprietaire.findChild<Voly_Ann*>();
            ASSERT_EQ(ann, &p.Ann());
            EXPECT_TRUE(ann->isVisible());
            EXPECT_TRUE(ann->CmdAnn->isEnabled()); // over a disabled owner, Annuler still works
            EXPECT_EQ(ann->windowTitle(), QStringLiteral("Titre"));
            EXPECT_EQ(ann->Status(), QStringLiteral("Statut"));
            EXPECT_TRUE(ann->Gag->isVisible());
            EXPECT_EQ(ann->Gag->value(), 0);
            p.Avance(1, 4);
            EXPECT_EQ(ann->Gag->value(), 25);
            fait = true;
            if (echoue) throw std::runtime_error("panne");
        };
        if (echoue)
            EXPECT_THROW(job(), std::runtime_error);
        else
            job();
        EXPECT_TRUE(fait);
        EXPECT_TRUE(proprietaire.isEnabled());
        EXPECT_EQ(proprietaire.findChild<Voly_Ann*>(), nullptr);
        EXPECT_EQ(ProgressionsVisibles(), 0);
    }
}

TEST_F(AppTest, AnnulerReachesTheJobThroughTheBarUnlessTheJobCannotStop) {
    QWidget proprietaire;
    proprietaire.show();
    {
        ModVOLYRA::EnProgression p(&proprietaire);
        EXPECT_EQ(p.Ann().windowTitle(), QStringLiteral("Patience !!!"));
        dialogs.Answer(ui::vbYes); // "Voulez vous vraiment Annuler": Oui
        QTimer::singleShot(0, p.Ann().CmdAnn, &QPushButton::click);
        p.Barre(1, 2); // the bar alone lets no event run
        EXPECT_EQ(p.Ann().Gag->value(), 50);
        EXPECT_FALSE(AnnuleTraitement);
        p.Avance(2, 2);
        EXPECT_TRUE(AnnuleTraitement);
    }
    {
        ModVOLYRA::EnProgression p(&proprietaire, QString(), QString(), ModVOLYRA::Annulation::Aucune);
        EXPECT_FALSE(AnnuleTraitement); // each progress window starts uncancelled
        EXPECT_FALSE(p.Ann().CmdAnn->isEnabled());
        p.Ann().CmdAnn->click();
        EXPECT_FALSE(AnnuleTraitement);
    }
    EXPECT_TRUE(proprietaire.isEnabled());
    {
        // Without a window to cover, the progress window stands on its own.
        ModVOLYRA::EnProgression p(nullptr, QStringLiteral("Liste"));
        EXPECT_EQ(ProgressionsVisibles(), 1);
        EXPECT_TRUE(p.Ann().CmdAnn->isEnabled());
    }
    EXPECT_EQ(ProgressionsVisibles(), 0);
}

// A job of many items repaints the bar at most every 50 ms, whatever their number, and still
// shows its first and its last item.
TEST_F(AppTest, TheBarRepaintsAtMostEveryFiftyMillisecondsAndShowsTheEnd) {
    QWidget proprietaire;
    proprietaire.show();
    ModVOLYRA::EnProgression p(&proprietaire);
    int changes = 0;
    QObject::connect(p.Ann().Gag, &QProgressBar::valueChanged, [&] { ++changes; });
    constexpr long total = 200000;
    QElapsedTimer horloge;
    horloge.start();
    p.Avance(1, total);
    EXPECT_EQ(changes, 0); // 1 of 200,000 is still 0 %
    for (long i = 2; i < total; ++i) p.Avance(i, total);
    EXPECT_LE(changes, horloge.elapsed() / 50 + 1);
    p.Avance(total, total);
    EXPECT_EQ(p.Ann().Gag->value(), 100);
}

// A window that shows its progress in itself moves its own bar and text through the same busy
// state, under the same pace, and no shared window appears.
TEST_F(AppTest, AWindowsOwnBarAndTextMoveAtTheSamePace) {
    QWidget proprietaire;
    QProgressBar barre(&proprietaire);
    proprietaire.show();
    std::vector<int> textes;
    {
        ModVOLYRA::EnProgression p(
            &proprietaire, {.progression = false, .sablier = true, .barre = &barre, .pourcent = [&](int v) {
                                textes.push_back(v);
                            }});
        EXPECT_EQ(p.Progression(), nullptr);
        EXPECT_EQ(ProgressionsVisibles(), 0);
        int changes = 0;
        QObject::connect(&barre, &QProgressBar::valueChanged, [&] { ++changes; });
        constexpr long total = 200000;
        QElapsedTimer horloge;
        horloge.start();
        p.Barre(1, 4);
        EXPECT_EQ(barre.value(), 25);
        for (long i = 2; i < total; ++i) p.Avance(i, total);
        p.Avance(total, total);
        EXPECT_LE(changes, horloge.elapsed() / 50 + 3);
        EXPECT_EQ(barre.value(), 100);
        ASSERT_FALSE(textes.empty());
        EXPECT_EQ(textes.front(), 25);
        EXPECT_EQ(textes.back(), 100);
        EXPECT_LE(static_cast<qint64>(textes.size()), horloge.elapsed() / 50 + 3);
    }
    EXPECT_TRUE(proprietaire.isEnabled());
}

TEST_F(AppTest, DocumentsComeFromTheTemplates) {
    ModWord::ModelesParDefaut();
    const QString catalogue = job + word::TemplateFileName(word::TemplateKind::Catalogue);
    ASSERT_TRUE(QFile::exists(catalogue));
    ASSERT_TRUE(ModWord::OuvreWord(catalogue, true));
    ASSERT_TRUE(ModWord::AppWord);
    EXPECT_TRUE(ModWord::AppWord->HasStyle(QStringLiteral("Titre 1")));
    EXPECT_TRUE(dialogs.Asked().empty());

    // A missing template is reported; Abandonner then gives false, Ignorer a plain document.
    const QString absent = job + QStringLiteral("Absent.dotx");
    dialogs.Answer(ui::vbOK).Answer(ui::vbAbort);
    EXPECT_FALSE(ModWord::OuvreWord(absent, true));
    ASSERT_GE(dialogs.Asked().size(), 2u);
    EXPECT_TRUE(dialogs.Asked()[0].text.startsWith(QStringLiteral("Ce fichier modèle n'existe pas")));
    EXPECT_EQ(dialogs.Asked()[0].title, ModVOLYRA::TitreApplication()); // titled like every other box
    EXPECT_EQ(dialogs.Asked()[1].title, QStringLiteral(".OuvreWord_1"));
    dialogs.Answer(ui::vbOK).Answer(ui::vbIgnore);
    EXPECT_TRUE(ModWord::OuvreWord(absent, true));
    EXPECT_TRUE(ModWord::AppWord->HasStyle(QStringLiteral("Normal")));

    // A template that inflates far beyond a real one is refused with the reason, and the
    // document open stays as it was.
    ASSERT_TRUE(ModWord::OuvreWord(catalogue, true));
    const word::Document* ouvert = ModWord::AppWord.get();
    word::Package gonfle = word::Package::Read(catalogue);
    QByteArray texte = gonfle.Get(QStringLiteral("word/document.xml"));
    texte.insert(texte.indexOf("</w:body>"), QByteArray("<w:p/>").repeated(2 << 20));
    gonfle.Put(QStringLiteral("word/document.xml"), texte);
    const QString modele = job + QStringLiteral("Gonfle.dotx");
    gonfle.Write(modele);
    dialogs.Clear();
    dialogs.Answer(ui::vbAbort);
    EXPECT_FALSE(ModWord::OuvreWord(modele, true));
    ASSERT_EQ(dialogs.Asked().size(), 1u);
    EXPECT_TRUE(
        dialogs.Asked()[0].text.startsWith(QStringLiteral("Erreur N° 5151\nLe document ne peut pas être lu")))
        << dialogs.Asked()[0].text.toStdString();
    EXPECT_TRUE(dialogs.Asked()[0].text.contains(QStringLiteral("word/document.xml (trop grande")))
        << dialogs.Asked()[0].text.toStdString();
    EXPECT_EQ(ModWord::AppWord.get(), ouvert);
    EXPECT_TRUE(ModWord::AppWord->HasStyle(QStringLiteral("Titre 1")));
}

TEST_F(AppTest, ADocumentNothingOpensIsNamedWithItsFolder) {
    const QString chemin = shows + QStringLiteral("Catalog.docx");
    const auto rien = [](const QString&, QString* erreur) {
        *erreur = QStringLiteral("Pas d'association enregistrée pour ce type de fichier");
        return false;
    };
    EXPECT_FALSE(ModWord::MontreDocument(chemin, rien));
    ASSERT_EQ(dialogs.Asked().size(), 1u);
    const QString texte = dialogs.Asked()[0].text;
    EXPECT_TRUE(texte.contains(QStringLiteral("Catalog.docx"))) << texte.toStdString();
    EXPECT_TRUE(texte.contains(QDir::toNativeSeparators(QFileInfo(chemin).absolutePath())))
        << texte.toStdString();
    EXPECT_TRUE(texte.contains(QStringLiteral("Pas d'association"))) << texte.toStdString();
    EXPECT_TRUE(log().last().contains(chemin));

    dialogs.Clear();
    EXPECT_TRUE(ModWord::MontreDocument(chemin, [](const QString&, QString*) { return true; }));
    EXPECT_TRUE(dialogs.Asked().empty());
}

} // namespace

// A program the job waits for, as the office suite converting a document for seconds: the window
// under the busy state keeps repainting, the bar shows that it runs at a few steps a second (not
// a repaint at every frame of an animation, for a wait of minutes), and Annuler stops it with the
// processes it started.
TEST_F(AppTest, UnderTheBusyStateAProgramsWaitKeepsTheWindowPaintedAndAnnulerStopsIt) {
    QTemporaryDir dossier;
    const QString pids = dossier.filePath("pids");
    const QString suite = dossier.filePath("suite");
    ASSERT_TRUE(standin::Script(suite, "echo $$ > '" + pids.toUtf8() + "'\nsleep 30 &\necho $! >> '" +
                                           pids.toUtf8() + "'\nwait\n"));
    QWidget proprietaire;
    proprietaire.resize(300, 200);
    proprietaire.show();
    QApplication::processEvents();
    const testkit::Peintures peintures(&proprietaire);
    ModVOLYRA::Occupation o;
    o.titre = QStringLiteral("Impression Lettre");
    o.statut = QStringLiteral("Impression par la suite bureautique");
    ModVOLYRA::EnProgression p(&proprietaire, o);
    Voly_Ann& ann = p.Ann();
    ann.Gag->setValue(40);
    QApplication::processEvents();
    const testkit::Peintures barre(ann.Gag);
    bool pendant = false;
    QSet<int> valeurs;
    QObject::connect(ann.Gag, &QProgressBar::valueChanged, [&](int v) { valeurs.insert(v); });
    QTimer repeint;
    QObject::connect(&repeint, &QTimer::timeout, &proprietaire, [&] { proprietaire.update(); });
    repeint.start(50);
    // Once the program and its child have run for a second and the window was repainted, the
    // user stops it.
    QElapsedTimer attente;
    int peinturesBarre = 0;
    qint64 duree = 0;
    QTimer annule;
    QObject::connect(&annule, &QTimer::timeout, [&] {
        if (standin::Pids(pids).size() < 2) return;
        if (!attente.isValid()) attente.start();
        if (peintures.n < 3 || attente.elapsed() < 1500) return;
        annule.stop();
        peinturesBarre = barre.n;
        duree = attente.elapsed();
        pendant = !proprietaire.isEnabled() && ann.isVisible() && ann.Status() == o.statut;
        dialogs.Answer(ui::vbYes); // "Voulez vous vraiment Annuler": Oui
        ann.CmdAnn->click();
    });
    annule.start(20);
    QElapsedTimer horloge;
    horloge.start();
    QString erreur;
    EXPECT_EQ(shell::RunAndWait(suite, {}, &erreur), shell::Stopped);
    EXPECT_LT(horloge.elapsed(), 10000);
    EXPECT_EQ(erreur, QStringLiteral("Arrêté à votre demande"));
    EXPECT_TRUE(pendant);
    EXPECT_GE(peintures.n, 3);
    // The bar moved, and no more often than its steps allow (a late timer only makes fewer).
    EXPECT_GE(valeurs.size(), 2);
    EXPECT_GE(peinturesBarre, 1);
    EXPECT_LE(peinturesBarre, duree / 200 + 4) << duree << " ms";
    EXPECT_TRUE(p.ProgrammeArrete());
    EXPECT_EQ(ann.Gag->maximum(), 100);
    EXPECT_EQ(ann.Gag->value(), 40);
    for (const qint64 pid : standin::Pids(pids)) EXPECT_FALSE(standin::Alive(pid)) << pid;
    // The job's next program is not started after the stop.
    EXPECT_EQ(shell::RunAndWait(suite, {}), shell::Stopped);
    EXPECT_EQ(standin::Pids(pids).size(), 2);
}

// A job that cannot stop waits for its program to the end, whatever the shared flag says.
TEST_F(AppTest, AJobThatCannotStopWaitsForItsProgramToTheEnd) {
    QTemporaryDir dossier;
    const QString suite = dossier.filePath("suite");
    ASSERT_TRUE(standin::Script(suite, "sleep 0.3\nexit 4\n"));
    QWidget proprietaire;
    proprietaire.show();
    ModVOLYRA::EnProgression p(&proprietaire, QString(), QString(), ModVOLYRA::Annulation::Aucune);
    AnnuleTraitement = true;
    EXPECT_EQ(shell::RunAndWait(suite, {}), 4);
    EXPECT_FALSE(p.ProgrammeArrete());
}
