#include "core/app/geometrie.h"
#include "core/app/tests/ecranx.h"
#include "core/app/tests/fixture.h"
#include "core/common/baseregistre.h"
#include "platform/shell/shell.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <memory>

namespace {

using ModVOLYRA::TwipsParPixel;

class Geometrie : public AppTest {
protected:
    long stocke(const char* quoi) {
        return BaseDeRegistre::LitRegistre(HKEY_CURRENT_USER, ModSizeFrm::CleTaille,
                                           QStringLiteral("Size_Voly_Cycles_") + quoi, "-1")
            .toLong();
    }
    // One start of the program on that display: the frame's and the inside's top left once framed.
    std::pair<QPoint, QPoint> demarre(const QString& affichage, bool faite) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", affichage);
        env.insert("QT_QPA_PLATFORM", "xcb");
        p.setProcessEnvironment(env);
        p.start(FENETRE_CYCLES, faite ? QStringList{"--faite"} : QStringList{});
        EXPECT_TRUE(p.waitForFinished(90000)); // the child's own patience is 50 s
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        const QStringList v =
            QString::fromLatin1(p.readAllStandardOutput()).simplified().remove(',').split(' ');
        if (v.size() != 4) {
            ADD_FAILURE() << v.join(' ').toStdString();
            return {};
        }
        return {QPoint(v[0].toInt(), v[1].toInt()), QPoint(v[2].toInt(), v[3].toInt())};
    }
};

// A window saved and put back at every start stays where it was, its title bar included, on a
// window manager that frames the window once it is shown; whether or not the window existed for
// the window system before it was put back.
TEST_F(Geometrie, AWindowSavedAndRestoredAtEveryStartStaysWhereItWas) {
    const EcranX ecran;
    if (ecran.Affichage().isEmpty()) GTEST_SKIP() << "Xvfb and openbox are needed (scripts/setup)";
    for (const bool faite : {false, true}) {
        SCOPED_TRACE(faite ? "made before placed" : "placed before made");
        const QPoint place(100, 317);
        BaseDeRegistre::EcritRegistreLong(HKEY_CURRENT_USER, ModSizeFrm::CleTaille, "Size_Voly_Cycles_Left",
                                          place.x() * TwipsParPixel);
        BaseDeRegistre::EcritRegistreLong(HKEY_CURRENT_USER, ModSizeFrm::CleTaille, "Size_Voly_Cycles_Top",
                                          place.y() * TwipsParPixel);
        for (int n = 1; n <= 5; ++n) {
            const auto [cadre, interieur] = demarre(ecran.Affichage(), faite);
            EXPECT_EQ(cadre, place) << "start " << n;
            EXPECT_GT(interieur.y(), cadre.y()) << "start " << n << ": no title bar"; // framed
            EXPECT_EQ(stocke("Left"), place.x() * TwipsParPixel) << "start " << n;
            EXPECT_EQ(stocke("Top"), place.y() * TwipsParPixel) << "start " << n;
        }
    }
}

// Under a window manager that draws titles in the desktop's font, a title shows whole in a window
// and in a message box as wide as the kit makes them for it (the tool programs' long titles, and
// the box BaseProbe shows over its report when a show is handed to it).
TEST_F(Geometrie, ATitleShowsWholeInAWindowAndABoxOfTheKitsWidth) {
    const EcranX ecran;
    if (ecran.Affichage().isEmpty()) GTEST_SKIP() << "Xvfb and openbox are needed (scripts/setup)";
    const QStringList titres = {QStringLiteral("Outils Base de Donnée 4.7 - 32bits"),
                                QStringLiteral("Cohérence base de donnée Version 4.7.0")};
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", ecran.Affichage());
    env.insert("QT_QPA_PLATFORM", "xcb");
    p.setProcessEnvironment(env);
    p.start(FENETRE_TITRES, titres);
    ASSERT_TRUE(p.waitForFinished(600000)); // two titles, each waiting as long as the machine needs
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    QStringList attendu;
    for (const QString& t : titres) attendu << "entier fenetre " + t << "entier boite " + t;
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts), attendu);
}

} // namespace
