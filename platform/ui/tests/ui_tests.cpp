#include "platform/ui/appelant.h"
#include "platform/ui/bouton.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/forme.h"
#include "platform/ui/grilleflex.h"
#include "platform/ui/scripted_dialogs.h"
#include "platform/ui/tests/attente.h"
#include "platform/ui/tests/legendes.h"
#include "platform/ui/traductions.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFontDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <functional>
#include <vector>

#include <gtest/gtest.h>

using namespace ui;

namespace {

TEST(ScriptedDialogs, AnswersInOrderAndRecordsEveryQuestion) {
    ScriptedDialogs d;
    d.Answer(vbYes).AnswerText("/tmp/a.mdb").Cancel();
    EXPECT_EQ(&dialogs(), &d);
    EXPECT_EQ(dialogs().MsgBox("Mettre à niveau ?", vbYesNo + vbQuestion, "titre"), vbYes);
    QString path;
    FileRequest r;
    r.title = "Ouvre Base de Donnée";
    EXPECT_TRUE(dialogs().OpenFile(r, path));
    EXPECT_EQ(path, "/tmp/a.mdb");
    QString text = "inchangé";
    EXPECT_FALSE(dialogs().InputBox("Nom", "t", "x", text));
    EXPECT_EQ(text, "inchangé");
    ASSERT_EQ(d.Asked().size(), 3u);
    EXPECT_EQ(d.Asked()[0].style, vbYesNo + vbQuestion);
    EXPECT_EQ(d.Asked()[1].file.title, "Ouvre Base de Donnée");
    EXPECT_EQ(d.Unanswered(), 0);
}

TEST(ScriptedDialogs, AnEmptyQueueGivesTheSafeAnswer) {
    ScriptedDialogs d;
    struct Case {
        int style;
        int expected;
    } cases[] = {{vbOKOnly, vbOK},          {vbOKCancel, vbCancel},       {vbAbortRetryIgnore, vbAbort},
                 {vbYesNoCancel, vbCancel}, {vbYesNo + vbQuestion, vbNo}, {vbRetryCancel, vbCancel}};
    for (const Case& c : cases) EXPECT_EQ(dialogs().MsgBox("?", c.style, "t"), c.expected) << c.style;
    EXPECT_EQ(dialogs().ErrorBox("e", "t", true), vbAbort);
    EXPECT_EQ(dialogs().Message("m", "t", MessageOuiNon), vbNo);
    EXPECT_EQ(dialogs().Message("m", "t", MessageOk), vbYes);
    QString out;
    EXPECT_FALSE(dialogs().ChooseFolder("/", "Dossier", out));
    EXPECT_EQ(d.Unanswered(), 10);
}

TEST(ScriptedDialogs, ScopesNest) {
    ScriptedDialogs outer;
    {
        ScriptedDialogs inner;
        EXPECT_EQ(&dialogs(), &inner);
    }
    EXPECT_EQ(&dialogs(), &outer);
}

TEST(Dialogs, FiltersBecomeQtNameFilters) {
    EXPECT_EQ(QtFilters("Base de Donnée (*.MDB)|*.MDB|Tous fichiers (*.*)|*.*"),
              (QStringList{"Base de Donnée (*.MDB)", "Tous fichiers (*)"}));
    EXPECT_EQ(QtFilters("Textes|*.txt;*.csv"), QStringList{"Textes (*.txt *.csv)"});
}

// The real error dialog refuses its close box and returns the button pressed.
TEST(QtDialogs, TheAskingErrorBoxCannotBeClosedWithoutAChoice) {
    QtDialogs real;
    int closeAttempts = 0;
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        if (closeAttempts < 3) {
            ++closeAttempts;
            box->close();
            return;
        }
        for (QAbstractButton* b : box->buttons())
            if (b->text() == "Réessayer") b->click();
    });
    timer.start();
    EXPECT_EQ(real.ErrorBox("Erreur N° 3024", "Init_Files", true), vbRetry);
    EXPECT_EQ(closeAttempts, 3);
}

TEST(QtDialogs, TheCloseBoxOfAQuestionGivesItsSafeAnswer) {
    QtDialogs real;
    QTimer::singleShot(50, [] {
        if (QWidget* w = QApplication::activeModalWidget()) w->close();
    });
    EXPECT_EQ(real.MsgBox("Mettre à niveau ?", vbYesNo + vbQuestion, "t"), vbNo);
}

// While a window is kept in front (a run's progress window), a message box comes in front too;
// otherwise it is an ordinary window.
TEST(QtDialogs, AMessageBoxStandsInFrontOfAWindowKeptInFront) {
    QtDialogs real;
    const auto devant = [&real] {
        bool enAvant = false;
        QTimer::singleShot(50, [&enAvant] {
            QWidget* w = QApplication::activeModalWidget();
            ASSERT_NE(w, nullptr);
            enAvant = w->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
            w->close();
        });
        real.MsgBox("Erreur", vbOKOnly, "t");
        return enAvant;
    };
    EXPECT_FALSE(devant());
    QWidget progression;
    progression.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    progression.show();
    EXPECT_TRUE(devant());
}

// Runs a dialog and closes it once shown; the window it was shown over, and its width.
struct Montree {
    QWidget* parent = nullptr;
    int largeur = 0;
};
Montree FermeDesQueMontree(const std::function<void()>& ouvre) {
    Montree m;
    QTimer::singleShot(50, [&m] {
        QWidget* w = QApplication::activeModalWidget();
        ASSERT_NE(w, nullptr);
        m.parent = w->parentWidget();
        m.largeur = w->width();
        w->close();
    });
    ouvre();
    return m;
}

// A box belongs to the window it is shown from, not to the main window: when it closes, that
// window is active again with the focus on the control that had it.
TEST(QtDialogs, ABoxGivesTheFocusBackToTheWindowItWasShownFrom) {
    QtDialogs real;
    QWidget principale;
    real.SetOwner(&principale);
    principale.show();
    QWidget saisie;
    auto* premier = new QLineEdit(&saisie);
    auto* second = new QLineEdit(&saisie);
    second->move(0, 40);
    saisie.show();
    saisie.activateWindow();
    second->setFocus();
    ASSERT_TRUE(test::Attend([&] { return QApplication::activeWindow() == &saisie; }));
    ASSERT_EQ(QApplication::focusWidget(), second);
    for (int question = 0; question < 2; ++question) {
        const Montree m = FermeDesQueMontree([&] {
            if (question == 0)
                real.Message("Prix à Zéros", "t", MessageOk);
            else
                real.MsgBox("Continuer ?", vbYesNo, "t");
        });
        EXPECT_EQ(m.parent, &saisie) << question;
        EXPECT_TRUE(test::Attend([&] { return QApplication::activeWindow() == &saisie; })) << question;
        EXPECT_EQ(QApplication::focusWidget(), second) << question;
    }
    EXPECT_NE(premier, nullptr);
}

// A short text makes no box narrower than its title needs, nor than the program's own box.
TEST(QtDialogs, ABoxShowsItsTitleWhole) {
    QtDialogs real;
    for (const QString& titre : {QStringLiteral("Volyra4"), QStringLiteral("Saisie N° Bague - Volyra 4.7 - "
                                                                           "Exposition avicole")}) {
        const int largeur =
            FermeDesQueMontree([&] { real.MsgBox("Aucun Eleveur inscrit", vbOKOnly, titre); }).largeur;
        EXPECT_GE(largeur, LargeurTitre(titre)) << titre.toStdString();
        EXPECT_GE(largeur, Pixels(4770)) << titre.toStdString();
    }
}

// Every dialog follows the rule of the boxes. The window the user works in opened a list, which
// hides itself to print while a job's progress shows: the box or dialog belongs to the window the
// list came from, and that window is in front again when it closes, not the main window.
TEST(QtDialogs, EveryDialogBelongsToTheWindowInUseWhenItsListHidesToPrint) {
    QtDialogs real;
    (void)dialogs(); // the dialogs in use follow the windows from the program's start
    QWidget principale;
    real.SetOwner(&principale);
    principale.show();
    QWidget cheques;
    cheques.show();
    struct Cas {
        const char* nom;
        std::function<void()> ouvre;
    };
    QString texte;
    QFont police;
    QColor couleur(Qt::red);
    PrinterChoice imprimante;
    const std::vector<Cas> cas{
        {"MsgBox", [&] { real.MsgBox("Continuer ?", vbYesNo, "t"); }},
        {"Message", [&] { real.Message("Prix à Zéros", "t", MessageOk); }},
        {"InputBox", [&] { real.InputBox("Nom", "t", "", texte); }},
        {"OpenFile", [&] { real.OpenFile({}, texte); }},
        {"SaveFile", [&] { real.SaveFile({}, texte); }},
        {"ChooseFolder", [&] { real.ChooseFolder(QDir::tempPath(), "t", texte); }},
        {"ChoosePrinter", [&] { real.ChoosePrinter(imprimante); }},
        {"ChooseFont", [&] { real.ChooseFont(police); }},
        {"ChooseColor", [&] { real.ChooseColor(couleur); }},
    };
    for (const Cas& c : cas) {
        QDialog liste(&cheques);
        liste.show();
        liste.activateWindow();
        ASSERT_TRUE(test::Attend([&] { return QApplication::activeWindow() == &liste; })) << c.nom;
        liste.hide();
        QDialog progression(&liste, Qt::Tool);
        progression.setProperty(ProprieteProgression, true);
        progression.show();
        EXPECT_EQ(FermeDesQueMontree(c.ouvre).parent, &cheques) << c.nom;
        EXPECT_TRUE(test::Attend([&] { return QApplication::activeWindow() == &cheques; })) << c.nom;
    }
}

// While a job runs, its boxes belong to its window, whichever window has the focus meanwhile (the
// window manager gives it to the main window when the disabled job window refuses it), except
// for a dialog open over the job's window, which takes them; once the job is over, the active
// window takes them again.
TEST(QtDialogs, TheBoxesOfAJobBelongToItsWindowWhereverTheFocusWent) {
    QtDialogs real;
    QWidget principale;
    real.SetOwner(&principale);
    principale.show();
    QWidget catalogue;
    catalogue.show();
    const auto active = [](QWidget& w) {
        w.activateWindow();
        return test::Attend([&] { return QApplication::activeWindow() == &w; });
    };
    const auto boite = [&] { return FermeDesQueMontree([&] { real.MsgBox("Continuer ?", vbYesNo, "t"); }); };
    {
        const FenetreDuTravail travail(&catalogue);
        catalogue.setEnabled(false);
        ASSERT_TRUE(active(principale));
        EXPECT_EQ(boite().parent, &catalogue);
        // A dialog open over the job's window (a printer dialog) takes the boxes asked from it.
        QDialog dialogue(&catalogue);
        QWidget* parent = nullptr;
        QTimer::singleShot(50, [&] {
            parent = boite().parent;
            dialogue.reject();
        });
        dialogue.exec();
        EXPECT_EQ(parent, &dialogue);
        catalogue.setEnabled(true);
    }
    ASSERT_TRUE(active(principale));
    EXPECT_EQ(boite().parent, &principale);
}

// OK without a change keeps the font as it was, even under a name that another family stands in
// for: the dialog shows that family, the name stays.
TEST(QtDialogs, TheFontDialogShowsTheCurrentFontAndKeepsItsName) {
    QFont::insertSubstitution("Arial", "Liberation Sans");
    QtDialogs real;
    QFont police("Arial");
    police.setPointSize(12);
    QString montree;
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* dlg = qobject_cast<QFontDialog*>(QApplication::activeModalWidget());
        if (!dlg) return;
        montree = dlg->currentFont().family();
        dlg->accept();
    });
    timer.start();
    ASSERT_TRUE(real.ChooseFont(police));
    EXPECT_EQ(montree, "Liberation Sans");
    EXPECT_EQ(police.family(), "Arial");
    EXPECT_EQ(police.pointSize(), 12);
}

// "Print to File (PDF)" in the printer dialog: the file is the choice, whatever printer is named.
TEST(QtDialogs, AFileChosenInThePrinterDialogIsPartOfTheChoice) {
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName("/tmp/liste.pdf");
    printer.setPageOrientation(QPageLayout::Landscape);
    PrinterChoice choice;
    ChoiceFromPrinter(printer, choice);
    EXPECT_EQ(choice.outputFile, "/tmp/liste.pdf");
    EXPECT_TRUE(choice.landscape);
    printer.setOutputFileName(QString());
    ChoiceFromPrinter(printer, choice);
    EXPECT_TRUE(choice.outputFile.isEmpty());
}

TEST(QtTranslations, TheStandardDialogsSpeakTheProgramsLanguage) {
    const struct {
        int langue;
        const char* annuler;
    } cases[] = {{0, "Annuler"}, {2, "Cancelar"}, {1, "Cancel"}, {0, "Annuler"}};
    for (const auto& c : cases) {
        EXPECT_TRUE(ChargeTraductionsQt(c.langue)) << c.langue;
        QDialogButtonBox boutons(QDialogButtonBox::Cancel);
        EXPECT_EQ(boutons.button(QDialogButtonBox::Cancel)->text().remove('&'), QString::fromUtf8(c.annuler))
            << c.langue;
    }
    ChargeTraductionsQt(1);
}

// The routine every program runs first: Qt's own buttons in French, whatever was loaded before.
TEST(QtTranslations, EveryProgramStartsWithTheStandardDialogsInFrench) {
    ChargeTraductionsQt(1);
    PrepareProgramme();
    QDialogButtonBox boutons(QDialogButtonBox::Cancel);
    EXPECT_EQ(boutons.button(QDialogButtonBox::Cancel)->text().remove('&'), QStringLiteral("Annuler"));
    ChargeTraductionsQt(1);
}

// A caption wider than its button stands on several lines; one that cannot stands cut.
TEST(BoutonCommande, ACaptionWrapsAtWordsWithinTheButton) {
    QFont police("Liberation Sans", 12);
    police.setBold(true);
    BoutonCommande deuxMots("Contrôle Affectation");
    deuxMots.setFont(police);
    deuxMots.setGeometry(0, 0, 153, 41);
    EXPECT_GT(deuxMots.fontMetrics().horizontalAdvance(deuxMots.text()), deuxMots.ZoneLegende().width());
    EXPECT_TRUE(deuxMots.LegendeTient());
    BoutonCommande unMot("Anticonstitutionnellement");
    unMot.setFont(police);
    unMot.setGeometry(0, 0, 153, 41);
    EXPECT_FALSE(unMot.LegendeTient());
    BoutonCommande troisLignes("Un deux trois quatre cinq six sept huit neuf");
    troisLignes.setFont(police);
    troisLignes.setGeometry(0, 0, 153, 41);
    EXPECT_FALSE(troisLignes.LegendeTient());
}

// A box two lines high carries its caption on two lines beside the square, and a click on the
// second line ticks it as a click on the first does.
TEST(CaseACocher, ACaptionWrapsBesideTheSquareAndTheWholeBoxTicks) {
    QWidget fenetre;
    fenetre.resize(300, 100);
    auto* deuxLignes = new CaseACocher("Pour Word séparer les noms  des animaux", &fenetre);
    deuxLignes->setObjectName("ChkDeuxLignes");
    deuxLignes->setGeometry(0, 0, 168, 28);
    EXPECT_GT(deuxLignes->fontMetrics().horizontalAdvance(deuxLignes->text()),
              deuxLignes->ZoneLegende().width());
    EXPECT_TRUE(deuxLignes->LegendeTient());
    auto* uneLigne = new CaseACocher("Pour Word séparer les noms  des animaux", &fenetre);
    uneLigne->setObjectName("ChkUneLigne");
    uneLigne->setGeometry(0, 40, 168, 17);
    EXPECT_FALSE(uneLigne->LegendeTient());
    fenetre.show();
    const QPointF basDroite(deuxLignes->width() - 4, deuxLignes->height() - 3);
    for (const QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(t, basDroite, deuxLignes->mapToGlobal(basDroite), Qt::LeftButton,
                      t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(deuxLignes, &e);
    }
    EXPECT_TRUE(deuxLignes->isChecked());
    QStringList noms;
    for (const QString& l : test::LegendesCoupees(&fenetre)) noms << l.section(QLatin1Char(' '), 0, 0);
    EXPECT_EQ(noms, QStringList{uneLigne->objectName()});
}

// An option three lines high shows a database's path whole, wrapped where its lines are full; on
// one line the same path is cut, and a short caption stays on one line.
TEST(BoutonOption, APathWrapsOverTheOptionsHeight) {
    QWidget fenetre;
    fenetre.resize(300, 120);
    const QString chemin = "/home/secretaire/.local/share/Volyra/Shows/Exposition2026.mdb";
    auto* troisLignes = new BoutonOption(chemin, &fenetre);
    troisLignes->setObjectName("OptTroisLignes");
    troisLignes->setGeometry(0, 0, 224, 57);
    EXPECT_GT(troisLignes->fontMetrics().horizontalAdvance(chemin), troisLignes->ZoneLegende().width());
    EXPECT_TRUE(troisLignes->LegendeTient());
    auto* uneLigne = new BoutonOption(chemin, &fenetre);
    uneLigne->setObjectName("OptUneLigne");
    uneLigne->setGeometry(0, 60, 224, 17);
    EXPECT_FALSE(uneLigne->LegendeTient());
    auto* court = new BoutonOption("Base par défaut", &fenetre);
    court->setObjectName("OptCourt");
    court->setGeometry(0, 90, 224, 17);
    EXPECT_TRUE(court->LegendeTient());
    fenetre.show();
    QStringList noms;
    for (const QString& l : test::LegendesCoupees(&fenetre)) noms << l.section(QLatin1Char(' '), 0, 0);
    EXPECT_EQ(noms, QStringList{uneLigne->objectName()});
}

// What the window tests check: a caption cut by its place is named, one that fits is not.
TEST(Legendes, ACaptionCutByItsPlaceIsNamed) {
    QWidget fenetre;
    struct Cas {
        QWidget* controle;
        int largeur;
        bool coupee;
    };
    const auto nomme = [&](QWidget* w, const char* nom) {
        w->setObjectName(QString::fromLatin1(nom));
        return w;
    };
    const auto enroule = [](QLabel* l) {
        l->setWordWrap(true);
        return l;
    };
    const std::vector<Cas> cas = {
        {nomme(new QRadioButton("Par Code", &fenetre), "OptEtroit"), 40, true},
        {nomme(new QRadioButton("Par Code", &fenetre), "OptLarge"), 120, false},
        {nomme(new QPushButton("&Recharger la liste", &fenetre), "CmdEtroit"), 50, true},
        {nomme(new QPushButton("&Liste", &fenetre), "CmdLarge"), 80, false},
        {nomme(new QLabel("Trie Liste Animaux", &fenetre), "LblEtroit"), 30, true},
        {nomme(new QCheckBox("Log détaillée", &fenetre), "ChkLarge"), 150, false},
        {nomme(new BoutonCommande("Un deux trois quatre cinq six sept huit neuf", &fenetre),
               "CmdTroisLignes"),
         60, true},
        // A wrapped label needs its lines' height: four lines do not fit in 41 pixels, one does.
        {nomme(enroule(new QLabel("AV = Annulation Vente", &fenetre)), "LblEnrouleeBasse"), 30, true},
        {nomme(enroule(new QLabel("AV = Annulation Vente", &fenetre)), "LblEnrouleeLarge"), 200, false},
    };
    QStringList attendu;
    int haut = 0;
    for (const Cas& c : cas) {
        c.controle->setGeometry(0, haut, c.largeur, 41);
        haut += 45;
        if (c.coupee) attendu << c.controle->objectName();
    }
    QStringList noms;
    for (const QString& l : test::LegendesCoupees(&fenetre)) noms << l.section(QLatin1Char(' '), 0, 0);
    noms.sort();
    attendu.sort();
    EXPECT_EQ(noms, attendu);
    // A control that shows data is left out.
    EXPECT_EQ(test::LegendesCoupees(&fenetre, {cas[0].controle, cas[2].controle, cas[4].controle,
                                               cas[6].controle, cas[7].controle}),
              QStringList());
}

// Controls drawn over a neighbour are named by pairs; a frame holding its controls, a control set
// wholly on a neighbouring frame, a hidden control and the blank rest of a label are not.
TEST(Legendes, ControlsOverANeighbourAreNamed) {
    struct Cas {
        const char* quoi;
        std::function<void(QWidget&)> pose;
        QStringList attendu;
    };
    const auto place = [](QWidget* w, const char* nom, QRect r) {
        w->setObjectName(QString::fromLatin1(nom));
        w->setGeometry(r);
        return w;
    };
    const std::vector<Cas> cas = {
        {"label over the box before it",
         [&](QWidget& f) {
             place(new QLineEdit(&f), "TxtNum0", {10, 10, 126, 19});
             place(new QLabel("Bureau", &f), "LblNum1", {120, 10, 70, 19});
         },
         {"TxtNum0 sur LblNum1"}},
        {"label whose blank end reaches the next box",
         [&](QWidget& f) {
             place(new QLabel("Nom", &f), "LblNom", {10, 10, 120, 19});
             place(new QLineEdit(&f), "TxtNom", {100, 10, 100, 19});
         },
         {}},
        {"frame over the tops of buttons",
         [&](QWidget& f) {
             place(new QGroupBox("Modification", &f), "Frame1", {10, 10, 300, 200});
             place(new QPushButton("&Nouveau", &f), "CmdNew", {20, 205, 100, 33});
         },
         {"Frame1 sur CmdNew"}},
        {"frame holding its controls, and a button set on a frame",
         [&](QWidget& f) {
             auto* cadre = place(new QGroupBox("Modification", &f), "Frame1", {10, 10, 300, 200});
             place(new QPushButton("&Valider", cadre), "CmdValide", {10, 20, 100, 30});
             place(new QLineEdit(cadre), "TxtNom", {10, 60, 100, 19});
             place(new QPushButton("&Nouveau", &f), "CmdNew", {20, 150, 100, 33});
         },
         {}},
        {"editing frame shown over most of the list frame",
         [&](QWidget& f) {
             place(new QGroupBox("Taille Cage", &f), "FrameTai", {10, 10, 300, 250});
             place(new QGroupBox("Création", &f), "FrameTai2", {100, 100, 230, 100});
         },
         {}},
        {"two frames edge over edge",
         [&](QWidget& f) {
             place(new QGroupBox("Membre", &f), "FrmMbr", {10, 10, 120, 40});
             place(new QGroupBox("Participant", &f), "FrmPrt", {100, 10, 120, 40});
         },
         {"FrmMbr sur FrmPrt"}},
        {"option whose caption runs into the next one",
         [&](QWidget& f) {
             place(new QRadioButton("N° Ordre", &f), "OptOrdre", {10, 10, 120, 17});
             place(new QRadioButton("Taille", &f), "OptTaille", {60, 10, 80, 17});
         },
         {"OptOrdre sur OptTaille"}},
        {"hidden control",
         [&](QWidget& f) {
             place(new QPushButton("&Liste", &f), "CmdListe", {10, 10, 100, 33});
             place(new QPushButton("&Fermer", &f), "CmdFermer", {50, 10, 100, 33})->hide();
         },
         {}},
    };
    for (const Cas& c : cas) {
        QWidget fenetre;
        fenetre.resize(400, 300);
        c.pose(fenetre);
        EXPECT_EQ(test::LegendesCoupees(&fenetre), c.attendu) << c.quoi;
    }
}

// A heading wider than its column is named, as is a grid reaching past the right or bottom edge
// of its parent or of a frame above it, where its scroll bar stands; a heading on two lines that
// fit, a hidden column and a grid inside its parents are not.
TEST(Legendes, GridHeadingsAndGridsCutAreNamed) {
    QWidget fenetre;
    fenetre.setObjectName("Fenetre");
    fenetre.resize(400, 300);
    auto* dedans = new GrilleFlex(&fenetre);
    dedans->setObjectName("GrdDedans");
    dedans->setGeometry(10, 10, 300, 100);
    dedans->SetCols(3);
    dedans->SetTextMatrix(0, 0, "Code\r\nDevise");
    dedans->SetTextMatrix(0, 1, "Nom Court");
    dedans->SetTextMatrix(0, 2, "Cachée mais bien trop longue");
    dedans->SetColWidth(0, 1000);
    dedans->SetColWidth(1, 600);
    dedans->SetColWidth(2, 1);
    auto* cadre = new QGroupBox("Liste", &fenetre);
    cadre->setObjectName("FrameListe");
    cadre->setGeometry(250, 150, 200, 100);
    auto* coupee = new GrilleFlex(cadre);
    coupee->setObjectName("GrdCoupee");
    coupee->setGeometry(10, 20, 180, 70);
    fenetre.show();
    EXPECT_EQ(test::LegendesCoupees(&fenetre),
              (QStringList{"GrdDedans colonne 1 « Nom Court »", "GrdCoupee coupée par Fenetre"}));
    dedans->SetColWidth(1, 1500);
    cadre->setGeometry(10, 150, 200, 100);
    EXPECT_EQ(test::LegendesCoupees(&fenetre), QStringList());
    coupee->setGeometry(10, 20, 180, 90);
    EXPECT_EQ(test::LegendesCoupees(&fenetre), QStringList{"GrdCoupee coupée par FrameListe"});
}

} // namespace
