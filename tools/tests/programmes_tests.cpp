// Each tool program started as the user starts it, on the show that the INI file of the job
// folder names, then its main window closed: the process ends by itself with 0 and leaves the
// show free for an exclusive opening (a compaction, an upgrade).
#include "core/common/apiini.h"
#include "core/common/baseregistre.h"
#include "core/common/defregistre.h"
#include "core/testkit/programme.h"
#include "platform/shell/tests/isolated_home.h"
#include "schema/create.h"
#include "schema/showdb.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

TEST(Programmes, EachProgramEndsWhenItsWindowClosesAndFreesTheShow) {
    struct Cas {
        const char* programme;
        QStringList actions; // up to the window's close
    };
    const std::vector<Cas> cas{
        {"SchemaLift", {"clic CmdQuit"}},      {"Transfert", {"clic CmdQuit"}},
        {"BaseProbe", {"ferme Form1"}},        {"TableShuttle", {"ferme frmTableShuttle"}},
        {"BaseScout", {"ferme frmBaseScout"}}, {"BaseSaver", {"clic CmdQuit"}},
        {"SQLVolyra", {"ferme frmSQL"}},       {"SoldMend", {"saisie q38", "clic CmdClose"}},
        {"TableDesk", {"ferme frmTables"}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.programme);
        IsolatedHome home;
        const QString job = home.folder("job");
        const QString path = home.folder("Expo") + "Expo.mdb";
        schema::CreateDatabase(path, schema::ShowDatabase()).Close();
        BaseDeRegistre::EcritRegistreTexte(HKEY_CURRENT_USER, "SOFTWARE\\Volyra4", "DossierJob", job);
        APIINI::WriteINIString("VOLYRA", "Fichier", path, job + "Volyra.INI");
        testkit::Programme p(QString::fromLatin1(c.programme));
        ASSERT_TRUE(p.Lance({}, c.actions));
        ASSERT_TRUE(p.Fini()) << p.Trace();
        EXPECT_TRUE(p.ToutFait()) << p.Trace();
        EXPECT_TRUE(p.Normal());
        EXPECT_EQ(p.Code(), 0) << p.Trace();
        EXPECT_TRUE(testkit::ShowLibre(path));
    }
}

// Each tool that works on the show of the INI file, started before Volyra was ever set up (an
// empty home, a French locale): it says that Volyra is not set up yet and what to do, in one box,
// and ends by itself once the box is answered, having made no settings file.
TEST(Programmes, BeforeVolyraIsSetUpEachToolSaysSoAndEnds) {
    for (const char* programme : {"SoldMend", "Volyra_IO", "TableDesk", "Transfert"}) {
        SCOPED_TRACE(programme);
        IsolatedHome home;
        const QByteArray langue = qgetenv("LANG");
        qputenv("LANG", "fr_FR.UTF-8");
        testkit::Programme p(QString::fromLatin1(programme));
        const bool lance = p.Lance({}, {"boite OK"});
        qputenv("LANG", langue);
        ASSERT_TRUE(lance);
        ASSERT_TRUE(p.Fini()) << p.Trace();
        EXPECT_TRUE(p.Normal());
        EXPECT_TRUE(p.ToutFait()) << p.Trace();
        QStringList boites;
        for (const QString& l : p.Rapport())
            if (l.startsWith("boite ")) boites << l.section(" | ", 1);
        EXPECT_EQ(
            boites,
            QStringList{ModDefRegistre::TexteNonParametre(QString::fromLatin1(programme)).replace('\n', ' ')})
            << p.Trace();
        EXPECT_EQ(p.Code(), 1) << p.Trace();
        EXPECT_TRUE(QDir(home.path()).entryList({"*.INI", "*.ini", "*.TXT"}, QDir::Files).isEmpty());
    }
}

} // namespace
