// Each tool program started as the user starts it, on the show that the INI file of the job
// folder names, then its main window closed: the process ends by itself with 0 and leaves the
// show free for an exclusive opening (a compaction, an upgrade).
#include "core/common/apiini.h"
#include "core/common/baseregistre.h"
#include "core/common/defregistre.h"
#include "core/testkit/programme.h"
#include "platform/registry/registry.h"
#include "platform/shell/tests/isolated_home.h"
#include "schema/create.h"
#include "schema/showdb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// A show in a folder of its own, named by the INI file of the job folder.
struct ShowDuJob {
    QString job, path;
    explicit ShowDuJob(const IsolatedHome& home)
        : job(home.folder("job")), path(home.folder("Expo") + "Expo.mdb") {
        schema::CreateDatabase(path, schema::ShowDatabase()).Close();
        APIINI::WriteINIString("VOLYRA", "Fichier", path, job + "Volyra.INI");
    }
};

// The texts of the message boxes the program showed, in order.
QStringList Boites(const testkit::Programme& p) {
    QStringList out;
    for (const QString& l : p.Rapport())
        if (l.startsWith("boite ")) out << l.section(" | ", 1);
    return out;
}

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
        const auto [job, path] = ShowDuJob(home);
        BaseDeRegistre::EcritRegistreTexte(HKEY_CURRENT_USER, "SOFTWARE\\Volyra4", "DossierJob", job);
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
        EXPECT_EQ(
            Boites(p),
            QStringList{ModDefRegistre::TexteNonParametre(QString::fromLatin1(programme)).replace('\n', ' ')})
            << p.Trace();
        EXPECT_EQ(p.Code(), 1) << p.Trace();
        EXPECT_TRUE(QDir(home.path()).entryList({"*.INI", "*.ini", "*.TXT"}, QDir::Files).isEmpty());
    }
}

// TableDesk started where the user's settings file cannot be used (a folder under its name, a file
// over 64 MiB): one box says what is wrong with it and why, once, however many settings the
// program reads and writes; then the program says only what is true. Given the folder of an INI
// naming a show, it works on that show; given nothing, it says that there is no INI, not that
// Volyra was never set up (a first start would not help: its settings could not be kept either).
TEST(Programmes, SettingsThatCannotBeUsedAreToldOnceAndNotTakenForAFirstStart) {
    const struct Cas {
        const char* nom;
        std::function<bool(const QString&)> place;
        QString boite;
    } cas[] = {
        {"un dossier sous son nom", [](const QString& f) { return QDir().mkpath(f); },
         "Les réglages du programme ne peuvent pas être enregistrés dans le fichier %1 : un dossier porte "
         "son "
         "nom, et aucun fichier ne peut prendre sa place. Ceux qui seront changés pendant cette session ne "
         "seront pas conservés."},
        {"plus de 64 Mo",
         [](const QString& f) {
             QFile(f).open(QIODevice::WriteOnly);
             return ::truncate(QFile::encodeName(f).constData(), 64 * 1024 * 1024 + 1) == 0;
         },
         "Le fichier des réglages %1 est endommagé ou illisible. Les réglages du programme ne peuvent être "
         "ni "
         "lus ni enregistrés tant qu'il n'est pas réparé ou remplacé ; il est conservé tel quel."},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        IsolatedHome home;
        const auto [job, path] = ShowDuJob(home);
        QDir().mkpath(QFileInfo(registry::UserFile()).path());
        ASSERT_TRUE(c.place(registry::UserFile()));
        const QString boite = c.boite.arg(registry::UserFile());

        testkit::Programme p("TableDesk");
        ASSERT_TRUE(p.Lance({job}, {"boite OK", "ferme frmTables"}));
        ASSERT_TRUE(p.Fini()) << p.Trace();
        EXPECT_TRUE(p.ToutFait()) << p.Trace();
        EXPECT_EQ(Boites(p), QStringList{boite}) << p.Trace();
        EXPECT_EQ(p.Code(), 0) << p.Trace();
        EXPECT_TRUE(testkit::ShowLibre(path));

        testkit::Programme q("TableDesk");
        ASSERT_TRUE(q.Lance({}, {"boite OK", "boite OK"}));
        ASSERT_TRUE(q.Fini()) << q.Trace();
        EXPECT_TRUE(q.ToutFait()) << q.Trace();
        const QStringList vues = Boites(q);
        ASSERT_EQ(vues.size(), 2) << q.Trace();
        EXPECT_EQ(vues[0], boite);
        EXPECT_TRUE(vues[1].startsWith("Le fichier INI n'existe pas ")) << q.Trace();
        EXPECT_EQ(q.Code(), 1) << q.Trace();
        EXPECT_TRUE(QFileInfo(registry::UserFile()).exists()); // kept as it stands
    }
}

} // namespace
