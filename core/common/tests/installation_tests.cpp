// The first start of a program records where the mail program is, as the installer did.
#include "core/common/baseregistre.h"
#include "core/common/installation.h"
#include "core/common/postrunner.h"
#include "platform/shell/tests/isolated_home.h"
#include "platform/ui/scripted_dialogs.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

using ModPostRunner2::CleRegistrePostRunner;

namespace {

QString Lit(const char* valeur) {
    return BaseDeRegistre::LitRegistre(HKEY_CURRENT_USER, CleRegistrePostRunner(),
                                       QString::fromLatin1(valeur), QStringLiteral("AUCUN"));
}

TEST(Installation, TheMailProgramBesideIsRecordedOnceAndAUsersOwnSettingIsKept) {
    IsolatedHome home;
    ui::ScriptedDialogs dialogs;
    const QString dossier = home.folder("programmes");
    // No mail program in the folder: nothing is recorded.
    EXPECT_FALSE(ModInstallation::EnregistreProgrammes(dossier));
    EXPECT_EQ(Lit("Programme"), "AUCUN");
    {
        QFile f(dossier + "PostRunner3");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    EXPECT_TRUE(ModInstallation::EnregistreProgrammes(dossier));
    EXPECT_EQ(Lit("Programme"), dossier + "PostRunner3");
    EXPECT_TRUE(Lit("Version").startsWith("4.7"));
    EXPECT_TRUE(ModPostRunner2::InitPgmMail(true));
    EXPECT_TRUE(dialogs.Asked().empty());

    // Recorded once: a place the user set stays, even one that is gone.
    BaseDeRegistre::EcritRegistreTexte(HKEY_CURRENT_USER, CleRegistrePostRunner(), "Programme",
                                       "/opt/autre/PostRunner3");
    EXPECT_FALSE(ModInstallation::EnregistreProgrammes(dossier));
    EXPECT_EQ(Lit("Programme"), "/opt/autre/PostRunner3");
}

// Each program, started for the first time on a fresh account, records the mail program built
// beside it before anything else, so that none of them starts with "non trouvé".
TEST(Installation, TheFirstStartOfEveryProgramRecordsTheMailProgram) {
    const QString bin = QStringLiteral(VOLYRA_BIN_DIR);
    const QString attendu = bin + "/PostRunner3";
    for (const char* programme : {"Volyra4", "SchemaLift", "Transfert", "BaseProbe", "TableShuttle",
                                  "Volyra_IO", "BaseScout", "BaseSaver", "SQLVolyra", "CaseShift", "SoldMend",
                                  "Journal", "BaseBench", "TableDesk", "PostRunner3"}) {
        SCOPED_TRACE(programme);
        IsolatedHome home;
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        p.setProcessEnvironment(env);
        p.start(bin + "/" + programme, {});
        ASSERT_TRUE(p.waitForStarted(10000));
        QElapsedTimer t;
        t.start();
        while (Lit("Programme") == "AUCUN" && t.elapsed() < 20000) QThread::msleep(50);
        EXPECT_EQ(Lit("Programme"), attendu);
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished(10000);
        }
    }
}

} // namespace
