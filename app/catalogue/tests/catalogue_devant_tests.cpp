// The catalogue window on a real window manager (a virtual X server with openbox): the boxes of a
// run come over the window the user works in, never with the main window raised over it.
#include "app/catalogue/tests/fixture.h"
#include "core/app/tests/ecranx.h"
#include "core/common/globals.h"
#include "platform/shell/tests/standin.h"

#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

class CatalogueDevant : public CatalogueTest {};

// The Word route with its index, the index's update stopped and the new catalogue taken, the
// desktop unable to open it: every box of the run, the last one too ("… pas pu être ouvert"),
// stands over "Catalogue", which stays over the main window, and belongs to "Catalogue".
TEST_F(CatalogueDevant, EveryBoxOfAStoppedIndexUpdateComesOverTheCatalogueWindow) {
    const EcranX ecran;
    if (ecran.Affichage().isEmpty()) GTEST_SKIP() << "Xvfb and openbox are needed (scripts/setup)";
    troisCages();
    {
        QFile precedent(shows + "Catalog.docx");
        ASSERT_TRUE(precedent.open(QIODevice::WriteOnly));
        precedent.write("the catalogue filled by the previous run");
    }
    const QString suite = home.folder("suite");
    const QString pids = home.path() + "/suite.log";
    ASSERT_TRUE(standin::Script(suite + "soffice", "echo $$ >> '" + pids.toUtf8() + "'\nsleep 30\n"));

    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", ecran.Affichage());
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("PATH", suite + ":" + env.value("PATH"));
    p.setProcessEnvironment(env);
    p.start(CATALOGUE_DEVANT, {path, job, shows, bin, pids});
    ASSERT_TRUE(p.waitForFinished(180000));
    const QString sortie = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0) << sortie.toStdString() << p.readAllStandardError().toStdString();
    QStringList boites;
    for (const QString& l : sortie.split('\n', Qt::SkipEmptyParts)) {
        if (!l.startsWith("boite ")) continue;
        SCOPED_TRACE(l.toStdString());
        const QStringList champs = l.split(" | ");
        ASSERT_EQ(champs.size(), 4);
        boites << champs[0].mid(6);
        const QStringList ids = champs[1].split(' ');
        const QStringList pile = champs[3].split(' ');
        ASSERT_EQ(ids.size(), 3);
        for (const QString& id : ids) ASSERT_TRUE(pile.contains(id));
        EXPECT_GT(pile.indexOf(ids[0]), pile.indexOf(ids[1])); // the box over "Catalogue"
        EXPECT_GT(pile.indexOf(ids[1]), pile.indexOf(ids[2])); // "Catalogue" over the main window
        EXPECT_EQ(champs[2], "Voly_Cat");
    }
    EXPECT_EQ(boites,
              (QStringList{"Voulez vous générer le fichier INDEX.DOC", "Voulez vous vraiment Annuler",
                           "Mise à jour de l'index arrêtée", "Le document Catalog.docx a été enregistré"}))
        << sortie.toStdString();
    EXPECT_TRUE(sortie.contains("\nfin\n")) << sortie.toStdString();
    EXPECT_FALSE(sortie.contains("clic perdu")) << sortie.toStdString();
}

} // namespace
