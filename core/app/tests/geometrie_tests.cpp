#include "core/app/geometrie.h"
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

// A virtual X server with a window manager that frames its windows (a title bar above each),
// for as long as the object lives.
class EcranX {
public:
    EcranX() {
        const QString xvfb = shell::FindOnPath("Xvfb"), wm = shell::FindOnPath("openbox");
        if (xvfb.isEmpty() || wm.isEmpty()) return;
        for (int n = 90 + static_cast<int>(QCoreApplication::applicationPid() % 400), essais = 0; essais < 20;
             ++n, ++essais) {
            if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)) ||
                QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)))
                continue;
            serveur_.start(
                xvfb, {QStringLiteral(":%1").arg(n), "-nolisten", "tcp", "-screen", "0", "1280x1024x24"});
            if (!serveur_.waitForStarted(5000)) return;
            for (int i = 0; i < 100 && serveur_.state() == QProcess::Running &&
                            !QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n));
                 ++i)
                QThread::msleep(50);
            if (serveur_.state() != QProcess::Running) continue; // taken meanwhile
            affichage_ = QStringLiteral(":%1").arg(n);
            break;
        }
        if (affichage_.isEmpty()) return;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", affichage_);
        gestionnaire_.setProcessEnvironment(env);
        // The manager runs its start command once it has taken the screen.
        const QString pret = dossier_.filePath("pret");
        gestionnaire_.start(wm, {"--startup", shell::FindOnPath("touch") + " " + pret});
        bool ok = gestionnaire_.waitForStarted(5000);
        for (int i = 0; ok && i < 600 && !QFile::exists(pret); ++i) QThread::msleep(50);
        if (!ok || !QFile::exists(pret)) affichage_.clear();
    }
    ~EcranX() {
        for (QProcess* p : {&gestionnaire_, &serveur_}) {
            if (p->state() == QProcess::NotRunning) continue;
            p->terminate();
            if (!p->waitForFinished(5000)) {
                p->kill();
                p->waitForFinished(5000);
            }
        }
    }
    const QString& Affichage() const { return affichage_; }

private:
    QTemporaryDir dossier_;
    QProcess serveur_, gestionnaire_;
    QString affichage_;
};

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
        EXPECT_TRUE(p.waitForFinished(30000));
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
    ASSERT_TRUE(p.waitForFinished(120000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    QStringList attendu;
    for (const QString& t : titres) attendu << "entier fenetre " + t << "entier boite " + t;
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts), attendu);
}

} // namespace
