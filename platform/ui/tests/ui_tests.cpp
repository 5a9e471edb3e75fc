#include "platform/ui/bouton.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/scripted_dialogs.h"
#include "platform/ui/tests/legendes.h"
#include "platform/ui/traductions.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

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
    };
    QStringList attendu;
    for (const Cas& c : cas) {
        c.controle->setGeometry(0, 0, c.largeur, 41);
        if (c.coupee) attendu << c.controle->objectName();
    }
    QStringList noms;
    for (const QString& l : test::LegendesCoupees(&fenetre)) noms << l.section(QLatin1Char(' '), 0, 0);
    noms.sort();
    attendu.sort();
    EXPECT_EQ(noms, attendu);
    // A control that shows data is left out.
    EXPECT_EQ(
        test::LegendesCoupees(&fenetre, {cas[0].controle, cas[2].controle, cas[4].controle, cas[6].controle}),
        QStringList());
}

} // namespace
