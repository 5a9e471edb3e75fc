#include "core/app/tests/ecranx.h"

#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Every dialog asked for during a job (the printer dialog of every print run first) comes above
// the progress window, on a window manager that keeps that window in front: the manager's order
// has the dialog above it even where the progress window covers it, and a click on the dialog's
// button reaches it.
TEST(DialogueDevant, EveryDialogAskedForDuringAJobComesAboveTheProgressWindowAndTakesTheClick) {
    const EcranX ecran;
    if (ecran.Affichage().isEmpty()) GTEST_SKIP() << "Xvfb and openbox are needed (scripts/setup)";
    for (const char* quoi : {"imprimante", "configuration", "message", "fichier", "saisie"}) {
        SCOPED_TRACE(quoi);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", ecran.Affichage());
        env.insert("QT_QPA_PLATFORM", "xcb");
        p.setProcessEnvironment(env);
        p.start(DIALOGUE_DEVANT, {QString::fromLatin1(quoi)});
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        QString dialogue, progression;
        QStringList pile, clic;
        for (const QString& l : QString::fromLatin1(p.readAllStandardOutput()).split('\n')) {
            const QString cle = l.section(' ', 0, 0), valeur = l.section(' ', 1);
            if (cle == "dialogue") dialogue = valeur;
            if (cle == "progression") progression = valeur;
            if (cle == "pile") pile = valeur.split(' ', Qt::SkipEmptyParts);
            if (cle == "clic") clic << valeur;
        }
        ASSERT_FALSE(dialogue.isEmpty());
        ASSERT_TRUE(pile.contains(dialogue)) << pile.join(' ').toStdString();
        ASSERT_TRUE(pile.contains(progression)) << pile.join(' ').toStdString();
        EXPECT_GT(pile.indexOf(dialogue), pile.indexOf(progression)) << pile.join(' ').toStdString();
        EXPECT_EQ(clic, QStringList{"recu"});
    }
}

} // namespace
