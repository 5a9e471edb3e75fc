// The exchange files of the veterinary services: the XML export and its re-import, the
// semicolon and fixed-length imports with their rejected lines, and hostile files refused with
// nothing imported.
#include "app/veterinary/echanges.h"
#include "app/veterinary/servet.h"
#include "core/testkit/fixture.h"
#include "platform/crypto/ansi.h"
#include "platform/sidefile/tests/planted.h"

#include <QFile>

using namespace VolyraVeterinary;

namespace {

// Under the address sanitizer its shadow and quarantine fill the process: a memory bound says
// nothing of the reader there.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool MemoireMesurable = false;
#else
// False only when the compiler defines __SANITIZE_ADDRESS__. The peak-memory check on the large
// files is then skipped, while the checks on their rejected lines still run.
constexpr bool MemoireMesurable = true;
#endif

// Runs the exports and imports on real files in the job folder and on the SerVet table. A test
// fills the table with service, writes a file with fichier, runs an import, then compares the
// returned ResultatImport with what champ and compte read back. In that result refus speaks for
// the whole file and is empty when the file was accepted, rejets lists the lines or elements left
// out, and services counts the rows created or updated.
class Echanges : public testkit::ShowOuverte {
protected:
    // The day handed to the semicolon and fixed-length imports. As a constant it keeps the DtModif
    // expected on stamped rows independent of the clock.
    const QDate jour{2026, 12, 15};
    // Writing under a name already used truncates the earlier file. The QFile is local, so it is
    // flushed and closed on return, before an import opens the path. EXPECT_TRUE is needed here
    // because ASSERT_TRUE cannot stand in a function that returns a value.
    QString fichier(const QString& nom, const QByteArray& contenu) {
        const QString p = job + "/" + nom;
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(contenu);
        return p;
    }
    // The column name is joined into the statement because a bound parameter can only stand for a
    // value. NULL comes back as an empty string, so a comparison with "" does not tell the two
    // apart.
    QString champ(const QString& code, const QString& nom) {
        return db.Scalar("SELECT " + nom + " FROM SerVet WHERE CodeDep = ?", {code}).toString();
    }
    // An empty QVariant stores NULL in DtModif, which the XML import does not treat like an old
    // date. The fixed phone lets a test see whether an import kept it.
    void service(const QString& code, const QString& nom, const QVariant& date) {
        sql("INSERT INTO SerVet (CodeDep, Nom, Tel, DtModif) VALUES (?, ?, '0478000000', ?)",
            {code, nom, date});
    }
    // A fixed-length line of 197 characters.
    static QByteArray fixe(const QString& code, const QString& cdp, const QString& tel, const QString& mail,
                           const QString& ville = "LYON") {
        // The widths add up: 2 + 30 + 30 + 30 + 5 + 30 + 10 + 10 + 50 = 197, so the postal code
        // starts at offset 92 and the phone at 127. leftJustified pads but does not cut, so a
        // value longer than its column would shift every column after it.
        QString l = code.leftJustified(2) + QString("1 rue Vet").leftJustified(30) + QString(30, ' ') +
                    QString(30, ' ') + cdp.leftJustified(5) + ville.leftJustified(30) +
                    tel.leftJustified(10) + QString(10, ' ') + mail.leftJustified(50);
        return ansi::FromUnicode(l) + "\r\n";
    }
};

TEST_F(Echanges, TheExportReadsBackAndAReimportChangesNothing) {
    const QString chemin = job + "/ExportDSV.XML";
    // The table is still empty here, so the root element is expected alone and self-closed.
    ExportXML(db, chemin, "4.7.0");
    QFile vide(chemin);
    ASSERT_TRUE(vide.open(QIODevice::ReadOnly));
    EXPECT_EQ(vide.readAll().trimmed(), "<?xml version=\"1.0\"?>\n<SerVet VersionVolyra=\"4.7.0\"/>");
    vide.close();
    service("69", "DDPP du Rhône", QDateTime(QDate(2025, 2, 3), QTime()));
    // The ampersand, quotes and angle brackets must be escaped in the attribute and come back
    // unchanged from the import.
    service("01", "DDPP & Ain \"<>\"", QDateTime(QDate(2025, 2, 4), QTime()));
    ExportXML(db, chemin, "4.7.0");
    // The file carries the same dates as the table, and an equal date does not count as newer, so
    // nothing is written.
    EXPECT_EQ(ImportXML(db, chemin).services, 0);
    // With 01 gone and 69 still up to date, the same file must bring back exactly one service.
    sql("DELETE FROM SerVet WHERE CodeDep = '01'");
    const ResultatImport r = ImportXML(db, chemin);
    EXPECT_EQ(r.services, 1);
    EXPECT_EQ(r.refus, "");
    EXPECT_EQ(champ("01", "Nom"), "DDPP & Ain \"<>\"");
    EXPECT_EQ(db.Scalar("SELECT DtModif FROM SerVet WHERE CodeDep = '01'").toDate(), QDate(2025, 2, 4));
    EXPECT_EQ(champ("01", "Tel"), "0478000000");
}

// The job folder is open to every station: what stands under the export's name (a link, to a
// file or to nothing, a pipe) is replaced by the export, never followed nor written through.
TEST_F(Echanges, TheExportReplacesWhatStandsUnderItsNameAndFollowsNoLink) {
    const QString chemin = job + "/ExportDSV.XML";
    for (const planted::Kind sorte :
         {planted::Kind::LinkToFile, planted::Kind::DanglingLink, planted::Kind::Pipe}) {
        SCOPED_TRACE(int(sorte));
        // Each kind gets its own outside path, so a target left by one round cannot be taken for
        // the result of the next.
        const QString dehors = job + QStringLiteral("/dehors%1").arg(int(sorte));
        const planted::Plant plant(sorte, chemin, dehors);
        ASSERT_TRUE(plant.Made());
        ExportXML(db, chemin, "4.7.0");
        QFile f(chemin);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll().trimmed(), "<?xml version=\"1.0\"?>\n<SerVet VersionVolyra=\"4.7.0\"/>");
        // The link's target must still hold the planted bytes. For the dangling link and the pipe,
        // the word "absent" proves that the export created nothing at the outside path.
        QFile cible(dehors + "/target");
        EXPECT_EQ(cible.open(QIODevice::ReadOnly) ? cible.readAll() : QByteArray("absent"),
                  sorte == planted::Kind::LinkToFile ? planted::kBytes : QByteArray("absent"));
        // Frees the name for the next plant.
        ASSERT_TRUE(QFile::remove(chemin));
    }
}

// The attributes of a service stand in the file's order, at every run.
TEST_F(Echanges, TheExportWritesTheAttributesOfAServiceInTheirOrder) {
    sql("INSERT INTO SerVet (CodeDep, Nom, Adr1, Adr2, Adr3, CdP, Ville, Pays, Ind, Tel, Fax, DtModif, Mail) "
        "VALUES ('69', 'DDPP', 'A1', 'A2', 'A3', '69000', 'LYON', 'France', '33', '0478000000', "
        "'0478000001', ?, 'ddpp69@example.org')",
        {QDateTime(QDate(2025, 2, 3), QTime())});
    // The file's order is not that of the columns in the statement above: Nom comes before Dep.
    const QByteArray attendu = "<DSV Nom=\"DDPP\" Dep=\"69\" Adr1=\"A1\" Adr2=\"A2\" Adr3=\"A3\" "
                               "Cdp=\"69000\" Ville=\"LYON\" Pays=\"France\" Ind=\"33\" Tel=\"0478000000\" "
                               "Fax=\"0478000001\" DtModif=\"" +
                               DateEchange(QDate(2025, 2, 3)).toUtf8() + "\" Mail=\"ddpp69@example.org\"/>";
    const QString chemin = job + "/ExportDSV.XML";
    // Five exports in a row must give the same bytes; a failure shows the number of its run.
    for (int run = 0; run < 5; ++run) {
        ExportXML(db, chemin, "4.7.0");
        QFile f(chemin);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // Compared without trimming, so the one-space indent and the final line end are part of
        // the expected format.
        EXPECT_EQ(f.readAll(),
                  "<?xml version=\"1.0\"?>\n<SerVet VersionVolyra=\"4.7.0\">\n " + attendu + "\n</SerVet>\n")
            << run;
    }
}

TEST_F(Echanges, TheXmlImportUpdatesOnlyNewerServicesAndListsWhatDoesNotFit) {
    service("69", "Ancien", QDateTime(QDate(2025, 1, 1), QTime()));
    service("38", "Sans date", QVariant());
    const QString d = DateEchange(QDate(2025, 6, 1));
    // Five elements, each with its own outcome: 69 is newer than its row, 38 meets a row without a
    // date, 05 is nested in another element and has an empty date, 07 has a name of 31 characters,
    // and 08 has an unreadable date.
    const QString xml =
        "<?xml version=\"1.0\"?><SerVet><DSV Dep=\"69\" Nom=\"Nouveau\" Tel=\"abc\" DtModif=\"" + d +
        "\" Mail=\"\"/><DSV Dep=\"38\" Nom=\"Jamais\" DtModif=\"" + d +
        "\"/><a><DSV Dep=\"05\" Nom=\"Sans date\" Tel=\"0492000000\" DtModif=\"\"/></a>"
        "<DSV Dep=\"07\" Nom=\"" +
        QString(31, 'x') + "\" DtModif=\"" + d +
        "\"/><DSV Dep=\"08\" Nom=\"Mauvaise date\" DtModif=\"pas une date\"/></SerVet>";
    const ResultatImport r = ImportXML(db, fichier("dsv.xml", xml.toUtf8()));
    // 69 updated and 05 created. 38 is passed over, and 07 and 08 go to the list of rejects.
    EXPECT_EQ(r.services, 2);
    EXPECT_EQ(champ("69", "Nom"), "Nouveau");
    EXPECT_EQ(champ("69", "Tel"), "0478000000"); // not a number: kept
    // An empty Mail attribute is replaced by an address built from the department code.
    EXPECT_EQ(champ("69", "Mail"), "ddpp69@agriculture.gouv.fr");
    EXPECT_EQ(champ("38", "Nom"), "Sans date"); // no stored date: never updated
    EXPECT_EQ(champ("05", "Tel"), "0492000000");
    // A new service whose date is empty is stored with 1 January 2020.
    EXPECT_EQ(db.Scalar("SELECT DtModif FROM SerVet WHERE CodeDep = '05'").toDate(), QDate(2020, 1, 1));
    EXPECT_EQ(compte("SerVet", "CodeDep IN ('07', '08')"), 0);
    EXPECT_TRUE(r.rejets.contains("DSV 07 Valeur trop longue pour Nom")) << r.rejets.toStdString();
    EXPECT_TRUE(r.rejets.contains("DSV 08 Date invalide pas une date")) << r.rejets.toStdString();
    // None of the elements has an Adr1 attribute. The lack is logged and does not reject the
    // service.
    EXPECT_TRUE(log().contains("Erreur LectureAttribut pour Adr1"));
}

TEST_F(Echanges, HostileXmlFilesAreRefusedWholeWithNothingImported) {
    const QByteArray debut = "<?xml version=\"1.0\"?>";
    // A valid service placed ahead of the bad part in the XML cases. An import that wrote rows
    // while still reading would leave 01 behind, and the row count would show it.
    const QByteArray dsv = "<DSV Dep=\"01\" Nom=\"A\"/>";
    // The nesting case is well-formed XML and is refused for its 100 levels. In the encoding case
    // no encoding is declared, so the text is read as UTF-8, where the byte F4 cannot be followed
    // by the letter n.
    const std::pair<const char*, QByteArray> cas[] = {
        {"tronqué", debut + "<SerVet>" + dsv + "<DSV Dep=\"02\" Nom=\"B"},
        {"entité externe", debut + "<!DOCTYPE SerVet [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><SerVet>" +
                               dsv + "<DSV Dep=\"02\" Nom=\"&x;\"/></SerVet>"},
        {"entité inconnue", debut + "<SerVet>" + dsv + "<DSV Dep=\"02\" Nom=\"&x;\"/></SerVet>"},
        {"imbrication", debut + QByteArray("<a>").repeated(100) + dsv + QByteArray("</a>").repeated(100)},
        {"encodage", debut + "<SerVet>" + dsv + "<DSV Dep=\"02\" Nom=\"R\xf4ne\"/></SerVet>"},
        {"pas du XML", "Dep;Nom\r\n01;A\r\n"},
    };
    for (const auto& [quoi, contenu] : cas) {
        const ResultatImport r = ImportXML(db, fichier("h.xml", contenu));
        EXPECT_TRUE(r.refus.contains("n'est pas un fichier XML valide"))
            << quoi << " " << r.refus.toStdString();
        EXPECT_EQ(r.services, 0) << quoi;
        EXPECT_EQ(compte("SerVet"), 0) << quoi;
    }
}

TEST_F(Echanges, TheSemicolonImportTakesWindowsTextAndListsShortLines) {
    service("05", "Hautes-Alpes", QDateTime(QDate(2025, 1, 1), QTime()));
    const QString long40 = QString(30, 'a') + QString(10, 'b');
    // Eight columns are expected: code, name, mail, address, postal code, town, phone, fax. The
    // line for 69 has seven, the postal code of 38 has six digits and the phone of 2A has eleven.
    // The line for 38 ends with a bare line feed, which must also separate lines.
    const QByteArray contenu =
        ansi::FromUnicode("5;Direction Hautes-Alpes;;1 rue X,BP 3;05000;GAP;04 92 00 00 00;\r\n"
                          "1;Ain;;" +
                          long40 +
                          ",suite;01000;Bourg;;0474000000;x\r\n"
                          "69;Rhône;;a;69000;Lyon;04\r\n"
                          "38;Isère;;a;380000;Grenoble;;\n"
                          "2A;Corse;c@x.fr;a,b,c,d;20000;Ajaccio;12345678901;\r\n");
    const ResultatImport r = ImportCSV(db, fichier("dsv.csv", contenu), jour);
    EXPECT_EQ(r.refus, "");
    EXPECT_EQ(r.services, 2);
    // The code 5 of the file is padded to 05 and so finds the stored row instead of creating a
    // second one.
    EXPECT_EQ(champ("05", "Nom"), "Direction Hautes-Alpes");
    EXPECT_EQ(champ("05", "Mail"), "ddpp05@agriculture.gouv.fr");
    EXPECT_EQ(champ("05", "Adr1"), "1 rue X");
    EXPECT_EQ(champ("05", "Adr2"), "BP 3");
    EXPECT_EQ(champ("05", "Adr3"), "");
    EXPECT_EQ(champ("05", "Tel"), "0492000000");
    // An empty fax is stored as 0.
    EXPECT_EQ(champ("05", "Fax"), "0");
    // This format carries no date, so an updated row takes the day of the import.
    EXPECT_EQ(db.Scalar("SELECT DtModif FROM SerVet WHERE CodeDep = '05'").toDate(), jour);
    // The address is split at its commas, and a piece over 30 characters runs on into the next
    // field: 30 letters a fill Adr1, then the 10 letters b are joined with "suite" in Adr2,
    // without the comma.
    EXPECT_EQ(champ("01", "Adr1"), QString(30, 'a'));
    EXPECT_EQ(champ("01", "Adr2"), QString(10, 'b') + "suite");
    EXPECT_TRUE(r.rejets.contains("Erreur Nombre de colonne 69;Rhône;;a;69000;Lyon;04\r\n"));
    EXPECT_TRUE(r.rejets.contains("Valeur trop longue pour CdP"));
    EXPECT_TRUE(r.rejets.contains("Valeur trop longue pour Tel"));
    EXPECT_EQ(compte("SerVet", "CodeDep IN ('69', '38', '2A')"), 0);
}

TEST_F(Echanges, TheFixedImportNamesNewServicesDatesThemAndKeepsWhatItDoesNotCarry) {
    service("69", "Rhône gardé", QDateTime(QDate(2025, 1, 1), QTime()));
    // 69 exists and comes with a blank phone and mail, 01 is new, 02 has a letter in its postal
    // code, and the last line is far shorter than 197 characters.
    const QByteArray contenu = fixe("69", "69000", "          ", "", "LYON CEDEX") +
                               fixe("01", "01000", "0474000000", "ain@x.fr", "Bourg en Bresse") +
                               fixe("02", "A2000", "", "") + "0299 trop court\r\n";
    const ResultatImport r = ImportFixe(db, fichier("dsv.txt", contenu), jour);
    EXPECT_EQ(r.services, 2);
    // The format has no name column, so an existing service keeps its name.
    EXPECT_EQ(champ("69", "Nom"), "Rhône gardé");
    EXPECT_EQ(champ("69", "Tel"), "0478000000");
    EXPECT_EQ(champ("69", "Ville"), "LYON CEDEX");
    EXPECT_EQ(champ("69", "Mail"), "ddpp69@agriculture.gouv.fr");
    // Unlike the semicolon import, an update here leaves the stored date alone; the day is stamped
    // on new services only.
    EXPECT_EQ(db.Scalar("SELECT DtModif FROM SerVet WHERE CodeDep = '69'").toDate(), QDate(2025, 1, 1));
    EXPECT_EQ(champ("01", "Nom"), "Dir. des Services Vétérinaires");
    EXPECT_EQ(champ("01", "Tel"), "0474000000");
    EXPECT_EQ(champ("01", "Ville"), "Bourg en Bresse");
    EXPECT_EQ(db.Scalar("SELECT DtModif FROM SerVet WHERE CodeDep = '01'").toDate(), jour);
    // The message quotes the first 32 characters of the line, which are the code (2) and the first
    // address column (30).
    const QString ligne02 = QString::fromLatin1(fixe("02", "A2000", "", "")).left(32);
    EXPECT_TRUE(r.rejets.contains("Erreur Code postal A2000" + ligne02 + "\r\n"));
    // A line of the wrong length is listed after the length found, here 15.
    EXPECT_TRUE(r.rejets.contains("15 0299 trop court\r\n")) << r.rejets.toStdString();
}

// A NUL byte, which no text field can hold, leaves its line out, not the file.
TEST_F(Echanges, ANulByteRejectsItsLineAlone) {
    // Both importers share one signature, so the same checks run on each through a function
    // pointer.
    const struct {
        const char* nom;
        QByteArray contenu;
        ResultatImport (*importe)(dao::Database&, const QString&, const QDate&, const Avance&);
    } cas[] = {
        {"dsv.csv",
         QByteArray("01;Ain;;a;01000;Bourg;0474000000;0\r\n02;Ai") + QByteArray(1, '\0') +
             "sne;;a;02000;Laon;0323000000;0\r\n",
         ImportCSV},
        {"dsv.txt",
         fixe("01", "01000", "0474000000", "") +
             fixe("02", "02000", "0323000000", "").replace(10, 1, QByteArray(1, '\0')),
         ImportFixe},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.nom);
        sql("DELETE FROM SerVet");
        // The empty last argument is the progress callback; default arguments do not apply through
        // a function pointer.
        const ResultatImport r = c.importe(db, fichier(c.nom, c.contenu), jour, {});
        EXPECT_EQ(r.refus, "");
        EXPECT_EQ(r.services, 1);
        EXPECT_EQ(compte("SerVet", "CodeDep = '01'"), 1);
        EXPECT_EQ(compte("SerVet", "CodeDep = '02'"), 0);
        EXPECT_EQ(r.rejetes, 1);
        EXPECT_TRUE(r.rejets.startsWith("Caractère nul dans la ligne 02")) << r.rejets.toStdString();
        EXPECT_TRUE(r.rejets.contains("<NUL>"));
    }
}

// Files of many rejected lines or elements: memory stays that of one line, the list holds the
// first hundred and the count of the others, and goes to the log. Measured in a process of its own.
TEST_F(Echanges, RejectsAreListedCappedInBoundedMemoryWhateverTheFile) {
    // Writes whole blocks of about 1 MiB while the file stays under the size asked, and returns
    // the path with the number of patterns written. For the semicolon file a block holds 1048576 /
    // 5 = 209715 lines, and seven blocks fit under 8 MiB: 1468005 lines. The valid service at the
    // head must still be imported.
    const auto genere = [&](const QString& nom, const QByteArray& tete, const QByteArray& motif,
                            qint64 taille, const QByteArray& queue) {
        const QString p = job + "/" + nom;
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(tete);
        const QByteArray bloc = motif.repeated((1 << 20) / motif.size());
        qint64 n = 0;
        while (f.size() + bloc.size() < taille) {
            f.write(bloc);
            n += bloc.size() / motif.size();
        }
        f.write(queue);
        return std::pair{p, n};
    };
    const auto [csv, lignes] = genere("rejets.csv", "01;Ain;;a;01000;Bourg;0474000000;0\r\n", "a;b\r\n",
                                      qint64(8) << 20, QByteArray());
    const auto [xml, elements] =
        genere("rejets.xml", "<?xml version=\"1.0\"?><SerVet><DSV Dep=\"02\" Nom=\"Aisne\"/>",
               "<DSV Dep=\"03\" DtModif=\"x\"/>", qint64(15) << 20, "</SerVet>");
    autrePoste([&] {
        // Reads one field of the Linux status file: from "VmRSS:   1234 kB" it returns 1234, and 0
        // when the key is not found.
        const auto memoire = [](const char* cle) { // kB
            QFile f("/proc/self/status");
            EXPECT_TRUE(f.open(QIODevice::ReadOnly));
            for (const QByteArray& l : f.readAll().split('\n'))
                if (l.startsWith(cle)) return l.mid(qstrlen(cle)).trimmed().split(' ').first().toLongLong();
            return 0LL;
        };
        const long long avant = memoire("VmRSS:");
        // Both imports run while this array is initialised, so they are over when the peak is read
        // below.
        const struct {
            ResultatImport r;
            long long rejetes;
            const char* dernier;
            const char* reste;
        } cas[] = {
            {ImportCSV(ModVOLYRA::Db, csv, jour), lignes, "Erreur Nombre de colonne a;b\r\n",
             "(%1 autres lignes non listées)\r\n"},
            {ImportXML(ModVOLYRA::Db, xml), elements, "DSV 03 Date invalide x\r\n",
             "(%1 autres services non listés)\r\n"},
        };
        if (MemoireMesurable) {
            // VmHWM is the peak resident size, so a list built in full and then cut would show
            // too. Uncapped, the semicolon rejects alone would take 1468005 lines of 30 UTF-16
            // characters, about 88 million bytes, against a bound of 64 MiB.
            EXPECT_LT(memoire("VmHWM:") - avant, 64 * 1024);
        }
        for (const auto& c : cas) {
            SCOPED_TRACE(c.dernier);
            EXPECT_EQ(c.r.refus, "");
            EXPECT_EQ(c.r.services, 1);
            EXPECT_EQ(c.r.rejetes, c.rejetes);
            const QString reste = QString::fromUtf8(c.reste).arg(c.rejetes - RejetsListes);
            EXPECT_EQ(c.r.rejets, QString::fromUtf8(c.dernier).repeated(RejetsListes) + reste);
            // The join puts line ends between log entries only, so the last one is chopped from
            // the expected text.
            EXPECT_TRUE(log().join("\r\n").contains(QString::fromUtf8(c.dernier) + reste.chopped(2)));
        }
    });
    EXPECT_EQ(compte("SerVet", "CodeDep IN ('01', '02')"), 2);
}

TEST_F(Echanges, TheReaderFollowsTheEndOfTheName) {
    EXPECT_EQ(FormatDe("a.xml"), Format::Xml);
    EXPECT_EQ(FormatDe("a.Csv"), Format::Csv);
    EXPECT_EQ(FormatDe("a.txt"), Format::Fixe);
    // Any other ending, or none, falls back to the fixed-length reader. Case does not matter, as
    // "a.Csv" shows.
    EXPECT_EQ(FormatDe("sansextension"), Format::Fixe);
    EXPECT_EQ(LitDateEchange(DateEchange(QDate(1999, 12, 31))), QDate(1999, 12, 31));
}

} // namespace
