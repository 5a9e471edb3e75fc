// The rules of Volyra_IO without window: the web export files, the exchange locale, the start
// and its refusals, the log mail order.
#include "tools/volyra_io/tests/commun.h"

#include "core/common/defregistre.h"
#include "core/common/gestionerr.h"
#include "core/common/globals.h"
#include "core/common/postrunner.h"
#include "platform/sidefile/tests/planted.h"
#include "tools/volyra_io/demarrage.h"
#include "tools/volyra_io/exportation.h"
#include "tools/volyra_io/localeechange.h"
#include "tools/volyra_io/mailing.h"

#include <QDir>
#include <QDomDocument>
#include <QXmlStreamWriter>

using namespace volyraio_tests;

namespace {

// The show with known reference rows: two cage types, a category and a race group, a limit,
// the three fee rows, two control switches (one in capitals), a Null text, two races.
class ExportWeb : public testkit::ShowOuverte {
protected:
    // The export's target, which the tests here overwrite, replace by a link or remove.
    QString fichier;

    // The tables are emptied first so that the tests can compare exact lists. Several rows are
    // then inserted against their sort order, to show that the order in the file comes from the
    // queries.
    void SetUp() override {
        ShowOuverte::SetUp();
        fichier = shows + "ExportTab.XML";
        for (const char* t : {"TypeCage", "Categorie", "Cat_TypeCage", "Animaux"})
            sql(QStringLiteral("DELETE FROM ") + t);
        // Tables holds rows of several kinds told apart by Pos, so only the FR and PM rows are
        // replaced.
        sql("DELETE FROM Tables WHERE Pos IN ('FR', 'PM')");
        sql("INSERT INTO TypeCage (Type, Nom, Prix) VALUES ('2', 'Double', 7.5)");
        // The name holds the characters that XML must escape in an attribute: angle brackets,
        // quote, ampersand and apostrophe.
        sql("INSERT INTO TypeCage (Type, Nom, Prix) VALUES ('1', ?, 3)", {"Simple <\"&'>"});
        // A true Boolean goes in as -1 and a false one as 0; the export must write them as True
        // and False.
        sql("INSERT INTO Categorie (CodeCat, NomCat, ReducMbr) VALUES ('1', 'Volailles', -1)");
        sql("INSERT INTO Categorie (CodeCat, NomCat, ReducMbr) VALUES ('11', 'Grandes races', 0)");
        sql("INSERT INTO Cat_TypeCage (Cat, TypeCage, Mini, Maxi) VALUES ('1', '1', 1, 4)");
        ligne("FR", "REDUC2", QVariant(), 2, false);
        ligne("FR", "REDUC", QVariant(), 10, false);
        ligne("FR", "FIXE", "Frais\r\nfixes", 7.5, false);
        ligne("PM", "CtrlGPE", QVariant(), 0, true);
        ligne("PM", "CTRLX", QVariant(), 0, false);
        // A PM row that is not a control switch: the Controles section must leave it out.
        ligne("PM", "MAIL_DESTI", "expo@club.fr", 0, false);
        sql("INSERT INTO Animaux (CodeAni, Nom, Taille) VALUES ('120202', 'Lapin Bélier', 'M')");
        sql("INSERT INTO Animaux (CodeAni, Nom, Taille) VALUES ('110101', 'Coq Gaulois', 'G')");
    }
    // Inserts one row of Tables. An invalid QVariant is stored as Null, and "On" is quoted because
    // ON is an SQL keyword.
    void ligne(const QString& pos, const QString& arg, const QVariant& txt, double nbr, bool on) {
        sql("INSERT INTO Tables (Pos, Arg, Txt, Nbr, \"On\") VALUES (?, ?, ?, ?, ?)",
            {pos, arg, txt, nbr, on});
    }
    // Parses a written file. EXPECT is used because ASSERT cannot return from a function that
    // gives a value; on a parse failure the document comes back empty and the caller's checks fail
    // as well.
    QDomDocument lit(const QString& chemin) {
        QDomDocument doc;
        EXPECT_TRUE(doc.setContent(contenu(chemin))) << chemin.toStdString();
        return doc;
    }
    static QStringList enfants(const QDomElement& e) {
        QStringList noms;
        for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
            noms << c.tagName();
        return noms;
    }
    // The attributes come back from the DOM in no defined order, so the list is sorted to be
    // comparable.
    static QStringList attributs(const QDomElement& e) {
        QStringList out;
        const QDomNamedNodeMap a = e.attributes();
        for (int i = 0; i < a.count(); ++i) out << a.item(i).nodeName() + "=" + a.item(i).nodeValue();
        out.sort();
        return out;
    }
    // Keeps the log lines of the exports: one per section with its query, plus those of a failure
    // and of a False result.
    QStringList lignesExport() const {
        QStringList out;
        for (const QString& l : log())
            if (l.contains("ExportTab") || l.contains("RetourFonction")) out << l;
        return out;
    }
};

// Checks the raw text first, for what a parser would hide, then the parsed tree section by
// section.
TEST_F(ExportWeb, ExportTabHoldsEverySectionInOrderWithOneAttributePerField) {
    ASSERT_TRUE(VolyraIO::Export(db, fichier));
    const QString texte = contenu(fichier);
    // The declaration names no encoding; no whitespace between the elements.
    EXPECT_TRUE(texte.startsWith("<?xml version=\"1.0\"?><ExportVolyra><Types><Type "))
        << texte.left(80).toStdString();
    EXPECT_FALSE(texte.contains("\n<"));
    // From here the file is read back through a parser, so escaped characters must return as the
    // stored text.
    const QDomElement racine = lit(fichier).documentElement();
    EXPECT_EQ(racine.tagName(), "ExportVolyra");
    EXPECT_TRUE(racine.attributes().isEmpty());
    EXPECT_EQ(enfants(racine),
              QStringList({"Types", "Cats", "CatTypeCages", "Fraiss", "Reductions", "Controles"}));

    const QDomElement types = racine.firstChildElement("Types");
    EXPECT_EQ(enfants(types), QStringList({"Type", "Type"}));
    // In query order; the text escaped and read back as stored; a Null field gives no attribute.
    const QDomElement simple = types.firstChildElement();
    EXPECT_EQ(simple.attribute("Type"), "1");
    EXPECT_EQ(simple.attribute("Nom"), "Simple <\"&'>");
    EXPECT_EQ(simple.attribute("Prix"), "3");
    EXPECT_FALSE(simple.hasAttribute("NomCourt"));
    // The price 7.5 has a decimal comma because the exchange locale, when none is set, is French.
    EXPECT_EQ(simple.nextSiblingElement().attribute("Prix"), "7,5");

    const QDomElement cat = racine.firstChildElement("Cats").firstChildElement();
    EXPECT_EQ(cat.attribute("CodeCat"), "1");
    EXPECT_EQ(cat.attribute("ReducMbr"), "True");
    EXPECT_EQ(cat.nextSiblingElement().attribute("ReducMbr"), "False");
    EXPECT_EQ(attributs(racine.firstChildElement("CatTypeCages").firstChildElement()),
              QStringList({"Cat=1", "Maxi=4", "Mini=1", "TypeCage=1"}));

    // The fee row keeps its line break; REDUC before REDUC2; Like ignores the letter case.
    const QDomElement frais = racine.firstChildElement("Fraiss").firstChildElement("Frais");
    // A raw line break in an attribute is turned into spaces by an XML parser. Getting CR and LF
    // back shows that they were written as character references.
    EXPECT_EQ(attributs(frais),
              QStringList({"Arg=FIXE", "Nbr=7,5", "ON=False", "Pos=FR", "Txt=Frais\r\nfixes"}));
    // Each row is reduced to a short text. "REDUC/10/-" means Arg REDUC, Nbr 10 and no Txt
    // attribute, since its Txt is Null.
    QStringList reductions, controles;
    for (QDomElement e = racine.firstChildElement("Reductions").firstChildElement(); !e.isNull();
         e = e.nextSiblingElement())
        reductions << e.attribute("Arg") + "/" + e.attribute("Nbr") + "/" +
                          (e.hasAttribute("Txt") ? "Txt" : "-");
    for (QDomElement e = racine.firstChildElement("Controles").firstChildElement(); !e.isNull();
         e = e.nextSiblingElement())
        controles << e.attribute("Arg") + "/" + e.attribute("ON");
    EXPECT_EQ(reductions, QStringList({"REDUC/10/-", "REDUC2/2/-"}));
    // MAIL_DESTI is absent although its Pos is also PM: the section selects on the beginning of
    // Arg.
    EXPECT_EQ(controles, QStringList({"CtrlGPE/True", "CTRLX/False"}));
    // Six sections give six lines, so no failure line is among them.
    EXPECT_EQ(lignesExport().size(), 6);
}

TEST_F(ExportWeb, ExportAnimauxListsTheRacesInCodeOrder) {
    const QString animaux = shows + "ExportAnimaux.XML";
    ASSERT_TRUE(VolyraIO::ExportAnimaux(db, animaux));
    const QDomElement racine = lit(animaux).documentElement();
    EXPECT_EQ(enfants(racine), QStringList({"Races"}));
    const QDomElement race = racine.firstChildElement("Races").firstChildElement();
    EXPECT_EQ(race.tagName(), "Race");
    // 120202 was inserted first, so finding 110101 at the head shows the sort by code.
    EXPECT_EQ(race.attribute("CodeAni"), "110101");
    EXPECT_EQ(race.attribute("Nom"), "Coq Gaulois");
    EXPECT_EQ(race.nextSiblingElement().attribute("Nom"), "Lapin Bélier");
    // The log line holds the query and, after the slash, the name given to each row's element.
    EXPECT_EQ(lignesExport(), QStringList({"ExportTab SELECT * FROM Animaux ORDER BY CodeAni / Race"}));
}

// A link under the export's name (to a file or to nothing) is replaced, never written through.
TEST_F(ExportWeb, TheExportReplacesALinkUnderItsName) {
    // The two kinds run in the same test: a link whose target exists, then one whose target does
    // not.
    for (const planted::Kind sorte : {planted::Kind::LinkToFile, planted::Kind::DanglingLink}) {
        SCOPED_TRACE(int(sorte));
        // The number of the kind goes into the name, so each turn has its own place outside the
        // documents folder.
        const QString dehors = job + QStringLiteral("dehors%1").arg(int(sorte));
        const planted::Plant plant(sorte, fichier, dehors);
        ASSERT_TRUE(plant.Made());
        ASSERT_TRUE(VolyraIO::Export(db, fichier));
        EXPECT_EQ(lit(fichier).documentElement().tagName(), "ExportVolyra");
        QFile cible(dehors + "/target");
        // The target must be as it was: the planted bytes where there was a file, and still no
        // file behind the dangling link.
        EXPECT_EQ(cible.open(QIODevice::ReadOnly) ? cible.readAll() : QByteArray("absent"),
                  sorte == planted::Kind::LinkToFile ? planted::kBytes : QByteArray("absent"));
        // Frees the name for the link of the next turn.
        ASSERT_TRUE(QFile::remove(fichier));
    }
}

TEST_F(ExportWeb, SectionsWithoutRowsGiveNoContainer) {
    // Only the FIXE row goes. REDUC and REDUC2 share its Pos FR, so Reductions stays while Fraiss
    // disappears.
    sql("DELETE FROM Tables WHERE Pos = 'FR' AND Arg = 'FIXE'");
    sql("DELETE FROM Cat_TypeCage");
    ASSERT_TRUE(VolyraIO::Export(db, fichier));
    EXPECT_EQ(enfants(lit(fichier).documentElement()),
              QStringList({"Types", "Cats", "Reductions", "Controles"}));
}

TEST_F(ExportWeb, AFailingSectionStopsTheRunAndKeepsTheEarlierFile) {
    ASSERT_TRUE(VolyraIO::Export(db, fichier));
    const QString avant = contenu(fichier);
    // Cat_TypeCage feeds the third section, so the run fails after Types and Cats have already
    // been read.
    sql("DROP TABLE Cat_TypeCage");
    // This new row would appear in Types if the file were rewritten, so equal contents prove that
    // the earlier file was kept.
    sql("INSERT INTO TypeCage (Type, Nom, Prix) VALUES ('3', 'Triple', 9)");
    const int lignesAvant = static_cast<int>(lignesExport().size());
    EXPECT_FALSE(VolyraIO::Export(db, fichier));
    EXPECT_EQ(contenu(fichier), avant);
    const QStringList l = lignesExport().mid(lignesAvant);
    // The five lines are Types, Cats, the failing Cat_TypeCage, its error and the False result.
    // Nothing follows for the later sections, and the ASSERT protects the indexes below.
    ASSERT_EQ(l.size(), 5) << l.join("\n").toStdString();
    EXPECT_TRUE(l[2].startsWith("ExportTab SELECT * FROM Cat_TypeCage"));
    EXPECT_TRUE(l[3].startsWith("Erreur ExportTab ")) << l[3].toStdString();
    // The line must be longer than its prefix, which means that the cause of the error is given
    // too.
    EXPECT_GT(l[3].size(), QString("Erreur ExportTab ").size());
    EXPECT_EQ(l[4], "Erreur RetourFonction=False");
    // A failing query is logged without a box; telling the user is left to the caller, as the
    // window does with "Erreur Export Table".
    EXPECT_TRUE(dialogs.Asked().empty());
}

TEST_F(ExportWeb, ASaveThatFailsLeavesNoFileAndIsNeverASuccess) {
    // The folder does not exist, so each attempt to save fails.
    const QString absent = shows + "absent/ExportAnimaux.XML";
    // Retry writes again; Ignore goes on past the failed save, which is no success.
    dialogs.Answer(ui::vbRetry).Answer(ui::vbIgnore);
    EXPECT_FALSE(VolyraIO::ExportAnimaux(db, absent));
    // The first failure is answered by Retry, the second by Ignore: two boxes, and the result is
    // still False.
    ASSERT_EQ(dialogs.Asked().size(), 2u);
    EXPECT_EQ(dialogs.Asked()[0].title, "Form1.ExportAnimaux");
    EXPECT_FALSE(QFile::exists(absent));
    dialogs.Answer(ui::vbAbort);
    EXPECT_FALSE(VolyraIO::Export(db, shows + "absent/ExportTab.XML"));
    // The record was not cleared, so the box of this last call is at the end. Its title names the
    // function that failed.
    EXPECT_EQ(dialogs.Asked().back().title, "Form1.Export");
    // Looks for what an interrupted save could leave in the documents folder: a temporary file or
    // a partial export.
    EXPECT_TRUE(QDir(shows).entryList({"*.tmp", "*ExportTab*"}, QDir::Files).isEmpty());
}

// The setting is read again at each export, so changing it between two turns is enough. An unknown
// locale such as zz_ZZ gives the same comma as no setting.
TEST_F(ExportWeb, NumbersFollowTheExchangeLocaleBooleansNever) {
    struct Cas {
        const char* reglage; // empty: no setting
        const char* nombre;
    } cas[] = {{"", "7,5"}, {"fr_FR", "7,5"}, {"en_US", "7.5"}, {"zz_ZZ", "7,5"}};
    for (const Cas& c : cas) {
        if (*c.reglage)
            reg(CleRegistre, VolyraIO::CleLocaleEchange(), c.reglage);
        else
            BaseDeRegistre::SupprimeValeur(HKEY_CURRENT_USER, CleRegistre, VolyraIO::CleLocaleEchange());
        ASSERT_TRUE(VolyraIO::Export(db, fichier));
        const QDomElement racine = lit(fichier).documentElement();
        const QDomElement frais = racine.firstChildElement("Fraiss").firstChildElement();
        EXPECT_EQ(frais.attribute("Nbr"), c.nombre) << c.reglage;
        EXPECT_EQ(frais.attribute("ON"), "False") << c.reglage;
        EXPECT_EQ(racine.firstChildElement("Cats").firstChildElement().attribute("ReducMbr"), "True")
            << c.reglage;
    }
}

// TexteChamp is given the locale by its caller, and the field type decides the form: numbers and
// dates follow the locale, while Booleans and text do not.
TEST(TexteChamp, ValuesAsTheSiteReadsThem) {
    const QLocale fr = QLocale(QLocale::French, QLocale::France);
    QLocale en = QLocale(QLocale::English, QLocale::UnitedStates);
    // Without this option 1234567.25 would be written 1,234,567.25 in English, with separators
    // that the expected texts do not have.
    en.setNumberOptions(QLocale::OmitGroupSeparator);
    QLocale frSans = fr;
    frSans.setNumberOptions(QLocale::OmitGroupSeparator);
    const QDateTime soir(QDate(2025, 3, 5), QTime(14, 30));
    // A time of midnight counts as a date alone, so no time is written for it.
    const QDateTime minuit(QDate(2025, 3, 5), QTime(0, 0));
    struct Cas {
        QVariant valeur;
        int type;
        QString francais, anglais;
    } cas[] = {
        {true, dao::dbBoolean, "True", "True"},
        {false, dao::dbBoolean, "False", "False"},
        {QVariant(7.5f), dao::dbSingle, "7,5", "7.5"},
        {QVariant(0.1f), dao::dbSingle, "0,1", "0.1"},
        {1234567.25, dao::dbDouble, "1234567,25", "1234567.25"},
        {QVariant::fromValue(dao::Currency::fromDouble(12.5)), dao::dbCurrency, "12,5", "12.5"},
        {12345, dao::dbLong, "12345", "12345"},
        {soir, dao::dbDate, "05/03/2025 14:30:00", "3/5/2025 14:30:00"},
        {minuit, dao::dbDate, "05/03/2025", "3/5/2025"},
        {QString("Coq & poule"), dao::dbText, "Coq & poule", "Coq & poule"},
    };
    // The single 0.1f must give 0.1: widened to double it is about 0.100000001490116, so its text
    // has to be made with the precision of a single.
    for (const Cas& c : cas) {
        EXPECT_EQ(VolyraIO::TexteChamp(c.valeur, c.type, frSans), c.francais) << c.francais.toStdString();
        EXPECT_EQ(VolyraIO::TexteChamp(c.valeur, c.type, en), c.anglais) << c.anglais.toStdString();
    }
    // The text is null and not just empty. That is how a Null field can be told from an empty one
    // and left without an attribute.
    EXPECT_TRUE(VolyraIO::TexteChamp(QVariant(), dao::dbText, fr).isNull());
}

// The start on a station's registry, INI and folders, with the date of the run given.
class Demarrage : public testkit::VolyraTest {
protected:
    // Filled by the start: database, paths and options are read from it after each call.
    VolyraIO::Session s;
    QString base;
    // Ten seconds before the month ends, so the log's name has to come from the date passed in,
    // here month 1 of 2025.
    const QDateTime janvier{QDate(2025, 1, 31), QTime(23, 59, 50)};

    // Only the mail program's path is written here. Each test sets the rest of the station itself,
    // since what is missing from it is the point of the case.
    void SetUp() override {
        VolyraTest::SetUp();
        base = nouvelleBase();
        // The mail program is found: its messages are not part of these cases.
        reg(ModPostRunner2::CleRegistrePostRunner(), "Programme", "/bin/true");
    }
    // Runs the start with bin as the program's folder, which is where it turns when the job folder
    // is missing or invalid.
    VolyraIO::Issue demarre(const QDateTime& quand) { return VolyraIO::Demarrage(s, bin, quand); }
    QStringList logsEchange(const QString& dossier) const {
        return QDir(dossier).entryList({"Log_VolyIO*"}, QDir::Files);
    }
    // Drops the first tab-separated field of each line and keeps the text, so the lines can be
    // compared exactly.
    QStringList lignesEchange() const {
        QStringList out;
        for (const QString& l : contenu(NomFichierLog).split("\r\n", Qt::SkipEmptyParts))
            out << l.section('\t', 1);
        return out;
    }
};

TEST_F(Demarrage, ACompleteStartOpensTheBaseAndLogsIntoTheMonthFile) {
    stationParametree(job, shows, base);
    reg(Cle4, "Volyra_IOLogDetail", "1");
    ASSERT_EQ(demarre(janvier), VolyraIO::Issue::Demarre);
    EXPECT_TRUE(dialogs.Asked().empty()) << boites().join("|").toStdString();
    // Month and year follow each other without separator or leading zero: 1 and 2025 give 12025.
    EXPECT_EQ(NomFichierLog, job + "Log_VolyIO12025.TXT");
    EXPECT_EQ(lignesEchange(),
              QStringList({"Ouverture Volyra_IO V" + VolyraIO::TexteVersion(), "RegVoly=SOFTWARE\\Volyra4"}));
    EXPECT_EQ(FichierIni, job + "Volyra.INI");
    EXPECT_EQ(s.NomBase, base);
    EXPECT_TRUE(s.Db.isOpen());
    EXPECT_EQ(s.FichierXml, shows + "Inscription.XML");
    EXPECT_TRUE(s.LogDetail);
    EXPECT_TRUE(s.MailPresent);
    // The file chosen at the start stays the log past midnight.
    EXPECT_EQ(VolyraIO::NomLogEchange(job, QDate(2024, 12, 1)), job + "Log_VolyIO122024.TXT");
    EXPECT_EQ(VolyraIO::NomLogEchange(job, QDate(2024, 11, 30)), job + "Log_VolyIO112024.TXT");
}

TEST_F(Demarrage, WithoutTheMainProgramsSetUpNothingIsWritten) {
    struct Cas {
        const char* nom;
        const char* parametrage4;   // nullptr: no value
        const char* parametrageVer; // the version key's own value
    } cas[] = {{"missing", nullptr, nullptr},
               {"Non", "Non", nullptr},
               {"version key without job folder", "Non", "Oui"}};
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        dialogs.Clear();
        // The registry lasts from one case to the next, so the value of the previous case is
        // removed before a new one is written.
        BaseDeRegistre::SupprimeValeur(HKEY_CURRENT_USER, Cle4, "Parametrage");
        if (c.parametrage4) reg(Cle4, "Parametrage", c.parametrage4);
        if (c.parametrageVer) reg(CleVersion(), "Parametrage", c.parametrageVer);
        // The job folder is valid in each case, so the refusal can only come from Parametrage. In
        // the last case the version key says Oui but has no job folder, and the Non of Volyra4
        // decides.
        reg(Cle4, "DossierJob", job);
        EXPECT_EQ(demarre(janvier), VolyraIO::Issue::NonParametre);
        EXPECT_EQ(boites(), QStringList({ModDefRegistre::TexteNonParametre("Volyra_IO")}));
        EXPECT_EQ(dialogs.Asked()[0].title, "Volyra");
        // A refused start leaves no trace: neither log nor INI, in the job folder or in the
        // program's folder.
        EXPECT_TRUE(logsEchange(job).isEmpty());
        EXPECT_TRUE(logsEchange(bin).isEmpty());
        EXPECT_FALSE(QFile::exists(job + "Volyra.INI"));
        EXPECT_FALSE(QFile::exists(bin + "Volyra.INI"));
    }
}

TEST_F(Demarrage, AVersionKeyWithoutJobFolderFallsBackToVolyra4ForEveryValue) {
    const QString autres = home.folder("autres");
    reg(CleVersion(), "Parametrage", "Oui");
    reg(CleVersion(), "DossierDocuments", autres);
    // The two keys hold opposite values, so each check below shows which key was read.
    reg(CleVersion(), "Volyra_IOLogDetail", "0");
    stationParametree(job, shows, base);
    reg(Cle4, "Volyra_IOLogDetail", "1");
    ASSERT_EQ(demarre(janvier), VolyraIO::Issue::Demarre);
    EXPECT_EQ(CleRegistre, Cle4);
    EXPECT_EQ(s.DossierDocuments, shows);
    EXPECT_TRUE(s.LogDetail);
    // The key chosen at the start also serves for writing, so the setting is stored where the next
    // start will look for it.
    VolyraIO::SauveLogDetail(false);
    EXPECT_EQ(litReg(Cle4, "Volyra_IOLogDetail"), "0");
}

TEST_F(Demarrage, WithoutJobFolderTheProgramFoldersIniNamesTheDocuments) {
    const QString autres = home.folder("autres");
    reg(Cle4, "Parametrage", "Oui");
    // The registry names another documents folder on purpose. The result is shows all the same,
    // because without a job folder the database named in the INI of bin decides.
    reg(Cle4, "DossierDocuments", autres);
    iniFichier(bin + "Volyra.INI", "Fichier", base);
    ASSERT_EQ(demarre(janvier), VolyraIO::Issue::Demarre);
    EXPECT_EQ(s.DossierDocuments, shows);
    EXPECT_EQ(MonDossierJob, bin);
    EXPECT_EQ(FichierIni, bin + "Volyra.INI");
    EXPECT_EQ(logsEchange(bin), QStringList({"Log_VolyIO12025.TXT"}));
    EXPECT_EQ(s.NomBase, base);
}

TEST_F(Demarrage, AnInvalidJobFolderLogsInTheProgramFolderAndReadsNoIni) {
    const QString absent = home.path() + "/absent/";
    stationParametree(job, shows, base);
    // Replaces the valid job folder just written. The good INI still exists in job, but nothing
    // points to it any more.
    reg(Cle4, "DossierJob", absent);
    EXPECT_EQ(demarre(janvier), VolyraIO::Issue::BaseInaccessible);
    // There must be at least two boxes before the indexes below are used: the wrong folder, then
    // the database that cannot be opened.
    ASSERT_GE(boites().size(), 2);
    EXPECT_EQ(boites()[0], "Le paramètrage de votre DossierJob est incorrecte\r\n"
                           "Utilisez le menu Fichier/Parametrage dossier dans Volyra");
    EXPECT_EQ(FichierIni, absent + "Volyra.INI");
    // The INI path keeps the invalid folder, so no database name is found and NomBase is AUCUN.
    // The log moves to bin, so the failure can still be written down.
    EXPECT_EQ(NomFichierLog, bin + "Log_VolyIO12025.TXT");
    EXPECT_EQ(s.NomBase, "AUCUN");
    EXPECT_TRUE(boites()[1].startsWith("La base de donnée Volyra ne peut pas être ouverte :"));
}

TEST_F(Demarrage, AnInvalidDocumentsFolderIsReplacedByTheProgramFolder) {
    stationParametree(job, home.path() + "/absent/", base);
    ASSERT_EQ(demarre(janvier), VolyraIO::Issue::Demarre);
    // A wrong documents folder is told but does not end the start: the database path comes from
    // the INI of the job folder, which is valid.
    EXPECT_EQ(boites(), QStringList({"Le paramètrage de votre DossierDocuments est incorrecte\r\n"
                                     "Utilisez le menu Fichier/Parametrage dossier dans Volyra"}));
    EXPECT_EQ(s.DossierDocuments, bin);
    EXPECT_EQ(s.FichierXml, bin + "Inscription.XML");
}

TEST_F(Demarrage, AShowDatabaseThatCannotBeOpenedEndsTheStartClearly) {
    // A database that exists but asks for a password, to tell a refused opening from a missing
    // file.
    const QString protegee = nouvelleBase("Protegee.mdb", "MS Access;pwd=secret");
    struct Cas {
        const char* nom;
        QString fichier; // empty: no key "Fichier"
        const char* raison;
    } cas[] = {{"no key", QString(), "Aucune base de donnée n'est définie"},
               {"missing file", shows + "Absente.mdb", "Le fichier n'existe pas."},
               {"password", protegee, "Erreur N° 3031"}};
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        dialogs.Clear();
        // The INI of the previous case must go, or its database name could serve the next one.
        QFile::remove(job + "Volyra.INI");
        stationParametree(job, shows, c.fichier);
        // stationParametree has just written the key with an empty value, so the file is removed
        // again to have no key at all.
        if (c.fichier.isEmpty()) QFile::remove(job + "Volyra.INI");
        EXPECT_EQ(demarre(janvier), VolyraIO::Issue::BaseInaccessible);
        // One box tells both the reason and the end of the program, with no second message after
        // it.
        ASSERT_EQ(boites().size(), 1);
        EXPECT_TRUE(boites()[0].startsWith("La base de donnée Volyra ne peut pas être ouverte :"))
            << boites()[0].toStdString();
        EXPECT_TRUE(boites()[0].contains(c.raison)) << boites()[0].toStdString();
        EXPECT_TRUE(boites()[0].endsWith("Le programme Volyra_IO s'arrête."));
        EXPECT_FALSE(s.Db.isOpen());
        // The log is already open when the database is tried, so the failure is its last line.
        EXPECT_TRUE(lignesEchange().last().startsWith("Erreur ouverture base "));
    }
}

// The mail order handed to the mail program, read back from its file.
class MailLog : public testkit::ShowOuverte {
protected:
    // The paths that will be attached. This set-up creates neither file, since the tests only
    // check that the order names them.
    QString xml, journal;
    void SetUp() override {
        ShowOuverte::SetUp();
        xml = shows + "Inscription.XML";
        journal = job + "Log_VolyIO12025.TXT";
        // /bin/true ends at once with success, so the start counts as done and the order's file
        // remains to be read.
        ModPostRunner2::PgmPostRunner = "/bin/true";
        ModPostRunner2::VersionPostRunner = "AUCUN";
        iniFichier(FichierIni, "MailAssistance", "support@volyra.example");
        ModPostRunner2::FichierOrdre.clear();
    }
    // Reads the file again at each call, because each sending writes its own order and sets
    // FichierOrdre.
    QDomElement ordre() {
        QDomDocument doc;
        EXPECT_TRUE(doc.setContent(contenu(ModPostRunner2::FichierOrdre)))
            << ModPostRunner2::FichierOrdre.toStdString();
        return doc.documentElement();
    }
};

TEST_F(MailLog, TheOrderCarriesTheFileAndTheLogToTheTypedAddress) {
    // The sender is the text of the row PM/MAIL_DESTI; the recipient is the typed address.
    sql("INSERT INTO Tables (Pos, Arg, Txt) VALUES ('PM', 'MAIL_DESTI', 'expo@club.fr')");
    QString dest = "jean.dupont@orange.fr";
    ASSERT_EQ(VolyraIO::EnvoieLog(db, dest, path, xml, journal), VolyraIO::EnvoiLog::Envoye);
    // The address is passed by reference and may be replaced. One that passes the check comes back
    // unchanged.
    EXPECT_EQ(dest, "jean.dupont@orange.fr");
    const QDomElement r = ordre();
    EXPECT_EQ(r.tagName(), "PostRunner3");
    EXPECT_FALSE(r.hasAttribute("Programme"));
    EXPECT_EQ(r.attribute("Expediteur"), "expo@club.fr");
    EXPECT_EQ(r.attribute("Attente"), "0");
    EXPECT_EQ(r.attribute("DeletePJ"), "False");
    const QDomElement m = r.firstChildElement("Mail");
    EXPECT_EQ(m.attribute("Objet"), "Envoi Log de Volyra_IO");
    EXPECT_EQ(m.attribute("BodyHtml"), "False");
    EXPECT_EQ(m.attribute("AccuseRecep"), "False");
    QStringList lignes, pj;
    for (QDomElement l = m.firstChildElement("Texte").firstChildElement("Ligne"); !l.isNull();
         l = l.nextSiblingElement("Ligne"))
        lignes << l.text();
    // The text names the versions, the database and the folders, which tell the reader where the
    // log comes from. It ends with an empty line.
    EXPECT_EQ(lignes, QStringList({"Envoi fichier fichier Import et Log du programme Volyra_IO V" +
                                       VolyraIO::TexteVersion(),
                                   "Nom base Volyra = " + path, "Nom MonDossierJob = " + job,
                                   "Nom DossierPgm = " + bin, "Version de PostRunner3 = AUCUN", ""}));
    const QDomElement d = m.firstChildElement("Destinataires").firstChildElement("Destinataire");
    EXPECT_EQ(d.attribute("Adresse"), "jean.dupont@orange.fr");
    EXPECT_EQ(d.attribute("Nom"), "");
    EXPECT_TRUE(d.nextSiblingElement().isNull());
    for (QDomElement p = m.firstChildElement("PiecesJointes").firstChildElement("PJ"); !p.isNull();
         p = p.nextSiblingElement("PJ"))
        pj << p.text();
    // Both files are attached, the registrations before the log.
    EXPECT_EQ(pj, QStringList({xml, journal}));
    EXPECT_TRUE(m.firstChildElement("DestinataireCCs").isNull());
}

TEST_F(MailLog, AnAddressThatFailsTheCheckGoesToTheDefaultRecipient) {
    // Three ways to fail the check: no at sign, a space in the name, and a domain without a dot.
    for (const char* tape : {"jean.dupont", "jean dupont@orange.fr", "jean@fr"}) {
        QString dest = tape;
        ASSERT_EQ(VolyraIO::EnvoieLog(db, dest, path, xml, journal), VolyraIO::EnvoiLog::Envoye) << tape;
        // The caller's text now holds the address really used, which lets the window show it after
        // the sending.
        EXPECT_EQ(dest, "support@volyra.example");
        const QDomElement r = ordre();
        EXPECT_EQ(r.attribute("Expediteur"), "") << "no row PM/MAIL_DESTI";
        EXPECT_EQ(r.firstChildElement("Mail")
                      .firstChildElement("Destinataires")
                      .firstChildElement()
                      .attribute("Adresse"),
                  "support@volyra.example");
    }
}

TEST_F(MailLog, NoUsableRecipientSendsNothingAndAFailedStartIsTold) {
    // With no default left, a wrong address has nothing to fall back on.
    iniFichier(FichierIni, "MailAssistance", "");
    QString dest = "pas une adresse";
    EXPECT_EQ(VolyraIO::EnvoieLog(db, dest, path, xml, journal), VolyraIO::EnvoiLog::AdresseInvalide);
    // The check comes before the order is prepared, so no file is written and none is waiting.
    EXPECT_TRUE(ModPostRunner2::FichierOrdre.isEmpty());
    EXPECT_FALSE(ModPostRunner2::OrdreEnAttente());
    // The address is valid this time, so the failure can only come from the path of the mail
    // program.
    dest = "jean.dupont@orange.fr";
    ModPostRunner2::PgmPostRunner = home.path() + "/absent/PostRunner3";
    EXPECT_EQ(VolyraIO::EnvoieLog(db, dest, path, xml, journal), VolyraIO::EnvoiLog::Echec);
    // The single box belongs to the failed start; the refused address was reported by its result
    // alone.
    ASSERT_EQ(boites().size(), 1);
    EXPECT_TRUE(boites()[0].startsWith("CallPostRunner Erreur : "));
}

} // namespace
