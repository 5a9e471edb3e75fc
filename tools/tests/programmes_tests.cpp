// Each tool program started as the user starts it, on the show that the INI file of the job
// folder names, then its main window closed: the process ends by itself with 0 and leaves the
// show free for an exclusive opening (a compaction, an upgrade).
#include "core/common/apiini.h"
#include "core/common/avisreglages.h"
#include "core/common/baseregistre.h"
#include "core/common/defregistre.h"
#include "core/testkit/programme.h"
#include "platform/registry/registry.h"
#include "platform/registry/tests/fichiers.h"
#include "platform/shell/tests/isolated_home.h"
#include "schema/create.h"
#include "schema/showdb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <pwd.h>
#include <sys/stat.h>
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
// naming a show, it works on that show; given nothing, it says that its settings cannot be read,
// not that Volyra was never set up (a first start would not help: its settings could not be kept
// either) nor anything of the INI of its own folder, which it was never given.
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
         "Le fichier des réglages %1 va au-delà de ce que le registre lit : il dépasse 64 Mo. Les réglages "
         "du programme ne peuvent être ni lus ni enregistrés tant qu'il ne revient pas en deçà de cette "
         "borne ; il est conservé tel quel."},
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
        EXPECT_EQ(Boites(q), (QStringList{boite, ModAvisReglages::TexteNonLus("TableDesk")})) << q.Trace();
        EXPECT_EQ(q.Code(), 1) << q.Trace();
        EXPECT_TRUE(QFileInfo(registry::UserFile()).exists()); // kept as it stands
    }
}

// The tools that start on the show of the INI file, each with the action that ends it once its
// window is open. Those that find no show end after their boxes (TableDesk, SoldMend, Volyra_IO
// and BaseSaver, which proposes no show, backup folder or clean-up of its own in its place); the
// others open their window (Transfert proposes a show to carry over, TableShuttle and SQLVolyra
// one to choose).
struct Outil {
    const char* nom;
    const char* ini; // the INI's name as the tool asks for it (found without regard to case)
    const char* fermeture;
    bool sansIniSArrete;
    bool sansRegistreSArrete;
};
const Outil kOutils[] = {
    {"TableDesk", "VOLYRA.INI", "", true, true},
    {"SoldMend", "Volyra.INI", "", true, true},
    {"Volyra_IO", "Volyra.INI", "", true, true},
    {"Transfert", "Volyra.INI", "clic CmdQuit", false, false},
    {"TableShuttle", "Volyra.INI", "ferme frmTableShuttle", false, false},
    {"SQLVolyra", "VOLYRA.INI", "ferme frmSQL", false, false},
    {"BaseSaver", "Volyra.INI", "clic CmdQuit", true, true},
};

// Runs the tool, answering every box, and compares the boxes it showed, in order, with the
// settings' box and then, for a tool that finds no show, with its saying that its settings cannot
// be read: nothing of a key missing from a file, nor of a file it was never given.
void BoitesAuDemarrage(const Outil& o, bool sArrete, const QString& boite, bool droitsOrdinaires = false) {
    testkit::Programme p(QString::fromLatin1(o.nom));
    p.droitsOrdinaires = droitsOrdinaires;
    QStringList attendues{boite};
    if (sArrete) attendues << ModAvisReglages::TexteNonLus(QString::fromLatin1(o.nom));
    QStringList actions{"boite OK"};
    actions << (sArrete ? QStringLiteral("boite OK") : QString::fromLatin1(o.fermeture));
    ASSERT_TRUE(p.Lance({}, actions));
    ASSERT_TRUE(p.Fini()) << p.Trace();
    EXPECT_TRUE(p.ToutFait()) << p.Trace();
    EXPECT_TRUE(p.Normal());
    EXPECT_EQ(p.Code() != 0, sArrete) << p.Trace();
    EXPECT_EQ(Boites(p), attendues) << p.Trace();
}

// Volyra set up for the user in a home of its own, its job folder holding the INI of the show.
struct Parametre {
    IsolatedHome home;
    ShowDuJob show{home};
    Parametre() {
        const QString cle = "SOFTWARE\\Volyra4";
        BaseDeRegistre::EcritRegistreTexte(HKEY_CURRENT_USER, cle, "DossierJob", show.job);
        BaseDeRegistre::EcritRegistreTexte(HKEY_CURRENT_USER, cle, "DossierDocuments",
                                           home.folder("Documents"));
        BaseDeRegistre::EcritRegistreTexte(HKEY_CURRENT_USER, cle, "Parametrage", "Oui");
    }
};

// What stands under the name is the one that stood there, as it was.
void ResteTelQuel(const QString& nom, const struct stat& avant) {
    struct stat apres {};
    ASSERT_EQ(::lstat(QFile::encodeName(nom).constData(), &apres), 0);
    EXPECT_EQ(apres.st_ino, avant.st_ino);
    EXPECT_EQ(apres.st_size, avant.st_size);
    EXPECT_EQ(apres.st_mode, avant.st_mode);
    EXPECT_EQ(apres.st_uid, avant.st_uid);
}

// Volyra set up for the user, its INI naming a show, and under the INI's name something that is
// no settings file: each tool says once what stands there and that it is not used, then that its
// settings cannot be read; nothing of a key missing from a file, nor of a file that does not
// exist. What stands there is left as it was.
TEST(Programmes, WhatStandsUnderTheIniNameIsToldForWhatItIs) {
    const struct Cas {
        const char* nom;
        std::function<bool(const QString& ini, const QString& ailleurs)> place;
        const char* quoi;
    } cas[] = {
        {"un lien vers un INI valable",
         [](const QString& ini, const QString& ailleurs) {
             return QFile::rename(ini, ailleurs) && QFile::link(ailleurs, ini);
         },
         "c'est un lien symbolique, qui n'est pas suivi"},
        {"un tube",
         [](const QString& ini, const QString&) {
             return QFile::remove(ini) && ::mkfifo(QFile::encodeName(ini).constData(), 0600) == 0;
         },
         "c'est un tube (FIFO), non un fichier"},
        {"un dossier",
         [](const QString& ini, const QString&) { return QFile::remove(ini) && QDir().mkdir(ini); },
         "c'est un dossier, non un fichier"},
        {"un INI valable de 9 Mo",
         [](const QString& ini, const QString&) {
             QFile f(ini);
             return f.open(QIODevice::Append) &&
                    f.write("Remplissage=" + QByteArray(9 << 20, 'x') + "\r\n") > (9 << 20);
         },
         "il dépasse 8 Mo, bien plus qu'un fichier de paramètres n'en tient"},
    };
    for (const Cas& c : cas) {
        for (const Outil& o : kOutils) {
            SCOPED_TRACE(std::string(c.nom) + ", " + o.nom);
            const Parametre volyra;
            const ShowDuJob& show = volyra.show;
            const QString ini = show.job + "Volyra.INI";
            ASSERT_TRUE(c.place(ini, volyra.home.folder("ailleurs") + "Volyra.INI"));
            struct stat avant {};
            ASSERT_EQ(::lstat(QFile::encodeName(ini).constData(), &avant), 0);

            const QString boite =
                QStringLiteral(
                    "Le fichier de paramètres %1 n'est pas utilisé : %2. Ses paramètres sont pris à "
                    "leurs valeurs par défaut, et ceux qui seront changés pendant cette session ne "
                    "seront pas conservés ; il est laissé tel quel.")
                    .arg(show.job + o.ini, c.quoi);
            BoitesAuDemarrage(o, o.sansIniSArrete, boite);
            ResteTelQuel(ini, avant);
        }
    }
}

// A user's registry file that is sound but goes beyond one of the registry's bounds: each tool
// says which bound it passes (not that it is damaged), once, then that its settings cannot be
// read; nothing of the INI or the folders of its own, which it was never given. The file is kept.
TEST(Programmes, ARegistryFileBeyondABoundIsToldByTheBoundItPasses) {
    using registry::Bound;
    const struct Cas {
        const char* nom;
        QByteArray octets; // empty: a sound file made 100 MB long
        Bound borne;
    } cas[] = {
        {"100 Mo", {}, Bound::Size},
        {"100 001 clés", registre_fichiers::Cles(100001), Bound::Keys},
        {"100 001 valeurs", registre_fichiers::Valeurs(100001), Bound::Values},
        {"513 niveaux", registre_fichiers::Profond(513), Bound::Depth},
    };
    for (const Cas& c : cas) {
        for (const Outil& o : kOutils) {
            SCOPED_TRACE(std::string(c.nom) + ", " + o.nom);
            IsolatedHome home;
            const QString fichier = registry::UserFile();
            QDir().mkpath(QFileInfo(fichier).path());
            {
                QFile f(fichier);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                ASSERT_TRUE(f.write(c.octets.isEmpty() ? registre_fichiers::Entete() : c.octets) > 0);
                if (c.octets.isEmpty()) {
                    ASSERT_TRUE(f.resize(qint64(100) << 20));
                }
            }
            const qint64 taille = QFileInfo(fichier).size();
            const QString boite =
                QStringLiteral("Le fichier des réglages %1 va au-delà de ce que le registre lit : %2. Les "
                               "réglages du programme ne peuvent être ni lus ni enregistrés tant qu'il ne "
                               "revient pas en deçà de cette borne ; il est conservé tel quel.")
                    .arg(fichier, registry::BoundText(c.borne, false));
            BoitesAuDemarrage(o, o.sansRegistreSArrete, boite);
            EXPECT_EQ(QFileInfo(fichier).size(), taille);
        }
    }
}

// The INI or the user's registry file kept to itself by another account (owner-only rights, as
// the settings writer gives every INI) in a folder both accounts use, or the registry file behind
// a folder that account keeps to itself: each tool, run with an ordinary account's rights, says
// once that it cannot read it and why (the rights and their owner), never that it is missing, then
// that its settings cannot be read. The file is left as it was.
TEST(Programmes, SettingsThisAccountMayNotReadAreToldByTheirRights) {
    if (::geteuid() != 0) GTEST_SKIP() << "a file of another account can only be made by root";
    if (const QString pourquoi = testkit::Programme::PourquoiPasDroitsOrdinaires(); !pourquoi.isEmpty())
        GTEST_SKIP() << pourquoi.toStdString();
    constexpr uid_t autre = 4242;
    const struct passwd* compte = ::getpwuid(autre);
    const QString proprietaire = compte ? QStringLiteral("compte « %1 »").arg(compte->pw_name)
                                        : QStringLiteral("compte n° %1").arg(autre);
    const QString fichierGarde = QStringLiteral("ce compte n'a pas le droit de le lire ; ses droits "
                                                "(rw-------, propriétaire : %1) n'en laissent la "
                                                "lecture qu'à son propriétaire")
                                     .arg(proprietaire);
    const QString dossierGarde = QStringLiteral(
        "ce compte n'a pas le droit de passer par son dossier %1 ; ses droits (rwx------, propriétaire : %2) "
        "n'en laissent le passage qu'à son propriétaire");
    const auto ini = [](const QString& fichier, const QString& quoi) {
        return QStringLiteral("Le fichier de paramètres %1 n'est pas utilisé : %2. Ses paramètres sont pris "
                              "à leurs valeurs par défaut, et ceux qui seront changés pendant cette session "
                              "ne seront pas conservés ; il est laissé tel quel.")
            .arg(fichier, quoi);
    };
    const auto registre = [](const QString& quoi) {
        return QStringLiteral(
                   "Le fichier des réglages %1 n'est pas lu : %2. Les réglages du programme ne "
                   "peuvent être ni lus ni enregistrés tant que ce compte ne peut le lire ; il est "
                   "conservé tel quel.")
            .arg(registry::UserFile(), quoi);
    };
    const struct Cas {
        const char* nom;
        bool duRegistre; // the registry file, else the INI
        bool dossier;    // its folder kept by the other account, else the file
    } cas[] = {
        {"l'INI", false, false},
        {"le registre", true, false},
        {"le dossier du registre", true, true},
    };
    for (const Cas& c : cas) {
        for (const Outil& o : kOutils) {
            SCOPED_TRACE(std::string(c.nom) + ", " + o.nom);
            const Parametre volyra;
            const ShowDuJob& show = volyra.show;
            const QString fichier = c.duRegistre ? registry::UserFile() : show.job + "Volyra.INI";
            const QString dossier = QFileInfo(fichier).absolutePath();
            const QString garde = c.dossier ? dossier : fichier;
            ASSERT_EQ(::chown(QFile::encodeName(garde).constData(), autre, autre), 0);
            ASSERT_EQ(::chmod(QFile::encodeName(garde).constData(), c.dossier ? 0700 : 0600), 0);
            struct stat avant {};
            ASSERT_EQ(::lstat(QFile::encodeName(fichier).constData(), &avant), 0);

            const QString quoi = c.dossier ? dossierGarde.arg(dossier, proprietaire) : fichierGarde;
            BoitesAuDemarrage(o, c.duRegistre ? o.sansRegistreSArrete : o.sansIniSArrete,
                              c.duRegistre ? registre(quoi) : ini(show.job + o.ini, quoi), true);
            ResteTelQuel(fichier, avant);
        }
    }
}

} // namespace
