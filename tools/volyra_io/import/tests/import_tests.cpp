/*
 * Runs small XML files through the import against a fresh show database, then checks the rows
 * written, the exchange log, the anomaly flag, the refusal text and the questions asked. The
 * builders nest: Ligne makes a cage line, Inscription puts lines under a breeder, Fichier wraps
 * registrations into a document. ImportTest::Importe writes that to disk and imports it with
 * scripted dialog answers and a fixed start time. Database, log and questions carry over between
 * the imports of one test, so a test that imports several times has to clear whatever would
 * disturb its next check.
 */
#include "platform/dao/dao.h"
#include "platform/shell/tests/isolated_home.h"
#include "platform/ui/dialogs.h"
#include "tools/volyra_io/import/importation.h"
#include "tools/volyra_io/import/importeur.h"
#include "tools/volyra_io/import/tests/fixture.h"

#include <QDateTime>
#include <QStringConverter>
#include <deque>
#include <gtest/gtest.h>

using namespace VolyraIO;
using namespace VolyraIO::TestImport;

namespace {

// What the import handed to the error dialog: the title, the context text and the description of
// the error.
struct Question {
    QString titre, extra, description;
};

// The framework makes a new instance for each test, so each starts with its own home folder,
// database, log and answers.
class ImportTest : public ::testing::Test {
protected:
    IsolatedHome home;
    // Members are initialised in declaration order: the path needs home and the database needs the
    // path, so these three must stay in this order.
    QString path = home.path() + QStringLiteral("/show.mdb");
    dao::Database db = NouvelleShow(path);
    QStringList log;
    std::deque<int> reponses; // answers of the error dialog; Abort once they run out
    std::vector<Question> questions;
    QString refus; // why the last file was refused whole

    // Gives back the import's own result: true also for a refused file, false on Abort. The
    // context is new on each call, so the anomaly flag and the refusal speak of this file alone,
    // while log and questions go on growing.
    bool Importe(const QByteArray& xml, bool detail = false, bool* anomalie = nullptr) {
        ContexteImport ctx;
        ctx.db = &db;
        ctx.logDetail = detail;
        ctx.ecritLog = [this](const QString& l) { log << l; };
        OptionsImport opt;
        // A fixed start lets the tests expect an exact DerPrt, 14 November 2026 at 8:30, instead
        // of the present time.
        opt.debut = QDateTime(QDate(2026, 11, 14), QTime(8, 30));
        opt.demande = [this](const ModGestionErr::InfoErreur& e, const QString& t, const QString& x) {
            // Noted before the answer is chosen, so a question that finds no answer left is
            // recorded too.
            questions.push_back({t, x, e.Description});
            // An error nobody scripted ends the run, Importe gives false, and a test asserting
            // success fails.
            if (reponses.empty()) return ui::vbAbort;
            const int r = reponses.front();
            reponses.pop_front();
            return r;
        };
        const bool ok =
            ImportInscriptions(ctx, EcritFichier(home.path() + QStringLiteral("/Inscription.XML"), xml), opt);
        if (anomalie) *anomalie = ctx.anomalie;
        refus = ctx.refus;
        // Checked after aborted runs too. It has to be an EXPECT: the ASSERT macros return without
        // a value and do not compile in a function that gives a bool.
        EXPECT_EQ(Incoherences(db), QStringList());
        return ok;
    }
    // The table name is joined into the SQL text because a name cannot be a bound parameter.
    long long Compte(const QString& table) {
        return db.Scalar(QStringLiteral("SELECT Count(*) FROM ") + table).toLongLong();
    }
    QVariant Valeur(const QString& sql, const QVariantList& p = {}) { return db.Scalar(sql, p); }
    // Compares whole lines; LogueDebut is for lines whose end varies.
    bool Logue(const QString& ligne) const { return log.contains(ligne); }
    bool LogueDebut(const QString& debut) const {
        for (const QString& l : log)
            if (l.startsWith(debut)) return true;
        return false;
    }
};

// The declaration says UTF-8 whatever happens to the bytes afterwards; the encoding cases build on
// that.
QByteArray Fichier(const QByteArray& inscriptions) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Inscriptions>\n" + inscriptions +
           "</Inscriptions>\n";
}

// One registration: the breeder's attributes, the header's, and the cage lines (each with its rings).
QByteArray Inscription(const QByteArray& eleveur, const QByteArray& entete, const QByteArray& lignes) {
    // The breeder stands before the lines, the order the import needs to write them.
    return "<InsEnt " + entete + ">\n  <Eleveur " + eleveur + "/>\n  <InsDets>" + lignes +
           "</InsDets>\n</InsEnt>\n";
}

// Without rings the line is a self-closed element, with no Bagues container at all.
QByteArray Ligne(const QByteArray& attributs, const QByteArray& bagues = {}) {
    if (bagues.isEmpty()) return "<InsDet " + attributs + "/>";
    return "<InsDet " + attributs + "><Bagues>" + bagues + "</Bagues></InsDet>";
}

// Fees: FR/REDUC 10, FR/REDUC2 2, FR/FIXE 3, type S at 5; group 10 grants the member reduction.
TEST_F(ImportTest, FeeOfEachRegistrationIsCheckedToTheCent) {
    // Two S cages cost a member 2 x 4,5 = 9 in group 10, plus 3 fixed, less 2: 10. A non-member
    // pays 5 + 5 + 3 = 13. A member showing in group 20 gets no percentage but keeps the fixed
    // reduction: 10 + 3 - 2 = 11.
    struct Cas {
        const char* nom;
        const char* mbr;
        const char* prd;
        const char* lignes; // race codes separated by blanks, "g" a free cage of group 10
        // Expected when the stored price differs from the computed one at the cent: 10,004 passes
        // against 10, while 12 does not. With free cages alone, or no cage, a stored 99 raises
        // nothing and no price line is logged.
        bool anomalie;
        const char* ligneLog; // the "Prix enregistré" line, in every mode or detailed only
    } cas[] = {
        {"Membre Juste", "True", "10", "101001 101001", false,
         "Eleveur : Membre Juste Prix enregistré=(10) Prix calculé=(10)"},
        {"Membre Trop", "True", "12", "101001 101001", true,
         "Eleveur : Membre Trop Prix enregistré=(12) Prix calculé=(10)"},
        {"Non Membre", "False", "13", "101001 101001", false,
         "Eleveur : Non Membre Prix enregistré=(13) Prix calculé=(13)"},
        {"Groupe Sans Reduc", "True", "11", "201001 201001", false,
         "Eleveur : Groupe Sans Reduc Prix enregistré=(11) Prix calculé=(11)"},
        {"Au Centime", "True", "10,004", "101001 101001", false,
         "Eleveur : Au Centime Prix enregistré=(10,004) Prix calculé=(10)"},
        {"Gratuites", "True", "99", "g g", false, nullptr},
        {"Sans Ligne", "False", "99", "", false, nullptr},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        // Each case runs in both log modes and must give the same anomaly flag in both.
        for (bool detail : {false, true}) {
            QByteArray lignes;
            // Splitting a text without codes still gives one empty piece; it is skipped below,
            // which leaves a registration without lines.
            for (const QByteArray& code : QByteArray(c.lignes).split(' ')) {
                if (code == "g")
                    lignes += Ligne("CodeAni=\"101001\" Type=\"S\" Gratuit=\"True\"");
                else if (!code.isEmpty())
                    lignes += Ligne("CodeAni=\"" + code + "\" Type=\"S\"");
            }
            // The second mode imports the same breeder again. A header left from the first would
            // be reported as already existing and raise an anomaly of its own.
            db.Execute(QStringLiteral("DELETE FROM InsEnt"));
            db.Execute(QStringLiteral("DELETE FROM InsDet"));
            log.clear();
            bool anomalie = false;
            ASSERT_TRUE(Importe(Fichier(Inscription(QByteArray("Nom=\"") + c.nom + "\" Mbr=\"" + c.mbr + "\"",
                                                    QByteArray("PrD=\"") + c.prd + "\"", lignes)),
                                detail, &anomalie));
            EXPECT_EQ(anomalie, c.anomalie) << log.join(QLatin1Char('\n')).toStdString();
            if (c.ligneLog) {
                // An anomaly brings the price line in both modes; a price that matches shows in
                // the detailed log alone.
                EXPECT_EQ(Logue(QString::fromUtf8(c.ligneLog)), c.anomalie || detail);
            }
            // A case without an expected line must log no price line in either mode.
            EXPECT_FALSE(LogueDebut(QStringLiteral("Eleveur : ")) && !c.ligneLog);
            // The fee rows behind the computed price are logged with an anomaly, not merely
            // because the log is detailed.
            EXPECT_EQ(Logue(QStringLiteral("Frais fixe = 3")), c.anomalie);
        }
    }
}

TEST_F(ImportTest, DetailedLogFollowsTheRunningTotal) {
    ASSERT_TRUE(Importe(
        Fichier(Inscription("Nom=\"Dupont\" Mbr=\"True\"", "PrD=\"10\"",
                            Ligne("CodeAni=\"101001\" Type=\"S\"") + Ligne("CodeAni=\"101001\" Type=\"S\""))),
        true));
    // The 10 % comes off cage by cage: 5 counts as 4,5, and the second cage brings the total to 9.
    // The fixed fee and the fixed reduction are not part of this running total.
    EXPECT_TRUE(Logue(QStringLiteral("CodeAni=(101001) prix (5) total=(4,5) avec reduction membre")));
    EXPECT_TRUE(Logue(QStringLiteral("CodeAni=(101001) prix (5) total=(9) avec reduction membre")));
    // Log texts follow French usage: a decimal comma in the prices, and True written as Vrai.
    EXPECT_TRUE(Logue(QStringLiteral("Nom eleveur=(Dupont) Membre=(Vrai)")));
    EXPECT_TRUE(Logue(QStringLiteral("InsEnt.length=1")));
}

TEST_F(ImportTest, SameFileTwiceWritesNoSecondRegistration) {
    const QByteArray xml = Fichier(
        Inscription("Nom=\"Dupont\" Ville=\"Colmar\"", "PrD=\"8\"",
                    Ligne("CodeAni=\"101001\" Type=\"S\"", "<Bague NBague=\"FR-1\" Poids=\"2,5\"/>")) +
        Inscription("Nom=\"Martin\"", "PrD=\"8\"", Ligne("CodeAni=\"201001\" Type=\"S\"")));
    // Starts true, so the false expected below has to come from the import.
    bool anomalie = true;
    ASSERT_TRUE(Importe(xml, false, &anomalie));
    // Each registration has one S cage at 5 plus the fixed 3, which is the stored 8. Without Mbr a
    // new breeder gets no reduction.
    EXPECT_FALSE(anomalie) << log.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Compte(QStringLiteral("InsEnt")), 2);
    EXPECT_EQ(Compte(QStringLiteral("InsDet")), 2);
    EXPECT_EQ(Compte(QStringLiteral("Bague")), 1);
    EXPECT_FLOAT_EQ(Valeur(QStringLiteral("SELECT Poids FROM Bague")).toFloat(), 2.5f);

    // Changed between the two runs, to tell a breeder written again from one left alone.
    db.Execute(QStringLiteral("UPDATE Eleveur SET Ville = 'Ailleurs'"));
    log.clear();
    ASSERT_TRUE(Importe(xml, false, &anomalie));
    // The headers that already exist are the anomaly. The unchanged counts below show that the
    // lines and rings under such a header are passed over with it.
    EXPECT_TRUE(anomalie);
    EXPECT_EQ(Compte(QStringLiteral("Eleveur")), 2);
    EXPECT_EQ(Compte(QStringLiteral("InsEnt")), 2);
    EXPECT_EQ(Compte(QStringLiteral("InsDet")), 2);
    EXPECT_EQ(Compte(QStringLiteral("Bague")), 1);
    EXPECT_TRUE(Logue(QStringLiteral("Erreur Entete inscription existe déjà CodeEle=(1 - Dupont)")));
    EXPECT_TRUE(Logue(QStringLiteral("Erreur Entete inscription existe déjà CodeEle=(2 - Martin)")));
    // The fee rows are logged here although both prices match, since the repeated headers raised
    // the anomaly.
    EXPECT_TRUE(Logue(QStringLiteral("Réduction membre % = 10%")));
    EXPECT_TRUE(Logue(QStringLiteral("Réduction membre fixe = 2")));
    EXPECT_EQ(log.last(), QStringLiteral("Fin importation inscription"));
    // The breeder is written again from the file.
    EXPECT_EQ(Valeur(QStringLiteral("SELECT Ville FROM Eleveur WHERE CodeEle = 1")).toString(),
              QStringLiteral("Colmar"));
}

TEST_F(ImportTest, RingsGoUnderTheCageIdOfTheirLine) {
    // Breeder 90 gets a header but no Eleveur row, so the codes of the imported breeders still
    // start at 1.
    db.Execute(QStringLiteral(
        "INSERT INTO InsEnt (CodeEle, Grp, Prp, PrD, Don, Nbc, CUV, NbrPoint, Recompense, ModeExp, "
        "ModeRet, Valeur, CuVDev, Retour) VALUES (90, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)"));
    // CageID is left to the database. This line takes one before the import starts, so that the
    // ids of the imported lines do not simply follow their Seq and a mix-up of the two would show.
    db.Execute(QStringLiteral(
        "INSERT INTO InsDet (CodeEle, CodeAni, Taille, Type, Seq, Ale, NCage, Jeune, Prv, PrtGpe, "
        "Pve, Vendu, NbrVente, Gratuit, NbrPoint, CodeJuge, NRec, NumeroPH, NCollec) "
        "VALUES (90, '101001', 'G', 'S', 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)"));
    ASSERT_TRUE(Importe(Fichier(
        Inscription("Nom=\"Dupont\"", "",
                    Ligne("CodeAni=\"101001\" Type=\"S\"", "<Bague NBague=\"A1\"/><Bague NBague=\"A2\"/>") +
                        Ligne("CodeAni=\"101001\" Type=\"S\"") +
                        Ligne("CodeAni=\"201001\" Type=\"G\"", "<Bague NBague=\"A3\"/>")) +
        Inscription("Nom=\"Martin\"", "",
                    Ligne("CodeAni=\"201001\" Type=\"S\"", "<Bague NBague=\"B1\"/>")))));
    // Goes from ring to line through CageID alone: a ring filed under the wrong id would appear
    // beside another breeder or line number, or not at all.
    dao::Recordset rs = db.OpenRecordset(
        QStringLiteral("SELECT d.CodeEle, d.Seq, b.NBague FROM Bague b JOIN InsDet d ON d.CageID = b.CageID "
                       "ORDER BY b.NBague"));
    QStringList vus;
    for (; !rs.Eof(); rs.MoveNext())
        vus << rs.Value(0).toString() + QLatin1Char('/') + rs.Value(1).toString() + QLatin1Char(' ') +
                   rs.Value(2).toString();
    // Seq starts again at 1 for each breeder and counts the lines without rings too: A3 is on
    // Dupont's third line, as the second has none.
    EXPECT_EQ(vus, (QStringList{QStringLiteral("1/1 A1"), QStringLiteral("1/1 A2"), QStringLiteral("1/3 A3"),
                                QStringLiteral("2/1 B1")}));
    // "X" and a missing size take the race's.
    EXPECT_EQ(Valeur(QStringLiteral("SELECT Taille FROM InsDet WHERE CodeEle = 1 AND Seq = 3")).toString(),
              QStringLiteral("N"));
}

TEST_F(ImportTest, NewBreedersGetCodesAboveTheHighestAndTheCounterFollows) {
    // A new code is one above the highest stored; the counter serves when the table is empty. A
    // run raises the counter to the last code given and does not lower it. Highest 57 with counter
    // 80 gives 58 and 59 and leaves 80, while an empty table with counter 80 gives 81 and 82 and
    // leaves 82.
    struct Cas {
        const char* nom;
        int plusHaut; // 0: empty table
        int compteur; // -1: no row N°/ELEVEUR
        // For Premier and Second, in the order of the file.
        int codes[2];
        int compteurApres;
    } cas[] = {
        {"highest 57, counter 80", 57, 80, {58, 59}, 80},
        {"empty table, counter 80", 0, 80, {81, 82}, 82},
        {"neither", 0, -1, {1, 2}, 2},
        {"counter below the highest", 57, 10, {58, 59}, 59},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        db.Execute(QStringLiteral("DELETE FROM Eleveur"));
        // Codes such as 58 come back in a later case, where a header left behind would count as an
        // existing registration.
        db.Execute(QStringLiteral("DELETE FROM InsEnt"));
        db.Execute(QStringLiteral("DELETE FROM Tables WHERE Pos = 'N°'"));
        if (c.plusHaut) AjouteEleveur(db, c.plusHaut, QStringLiteral("Ancien"));
        // With -1 the row stays out and the import has to create it; the case then expects 2 in
        // it, the last code given.
        if (c.compteur >= 0)
            db.Execute(QStringLiteral("INSERT INTO Tables (Pos, Arg, Nbr) VALUES ('N°', 'ELEVEUR', ?)"),
                       {c.compteur});
        // Two new breeders in one file show that the second code builds on the first, not on the
        // state before the run.
        ASSERT_TRUE(
            Importe(Fichier(Inscription("Nom=\"Premier\"", "", "") + Inscription("Nom=\"Second\"", "", ""))));
        EXPECT_EQ(Valeur(QStringLiteral("SELECT CodeEle FROM Eleveur WHERE Nom = 'Premier'")).toInt(),
                  c.codes[0]);
        EXPECT_EQ(Valeur(QStringLiteral("SELECT CodeEle FROM Eleveur WHERE Nom = 'Second'")).toInt(),
                  c.codes[1]);
        EXPECT_EQ(
            Valeur(QStringLiteral("SELECT Nbr FROM Tables WHERE Pos = 'N°' AND Arg = 'ELEVEUR'")).toInt(),
            c.compteurApres);
    }
}

TEST_F(ImportTest, KnownBreederKeepsWhatTheFileDoesNotCarry) {
    // The stored row differs from the import's defaults, for example Mme against Mr and club 2
    // against club 1, so a field wrongly reset would be seen.
    AjouteEleveur(db, 7, QStringLiteral("Dupont Jean"));
    ASSERT_TRUE(
        Importe(Fichier(Inscription("Nom=\"DUPONT JEAN\" Ville=\"Sélestat\" Tag2=\"true\"", "", ""))));
    // The name is matched whatever its letter case, so no second breeder appears.
    EXPECT_EQ(Compte(QStringLiteral("Eleveur")), 1);
    dao::Recordset rs = db.OpenRecordset(QStringLiteral("SELECT * FROM Eleveur WHERE CodeEle = 7"));
    ASSERT_FALSE(rs.Eof());
    EXPECT_EQ(rs.Value(QStringLiteral("Nom")).toString(),
              QStringLiteral("DUPONT JEAN")); // the file's letter case
    EXPECT_EQ(rs.Value(QStringLiteral("Ville")).toString(), QStringLiteral("Sélestat"));
    // AjouteEleveur stores Tag2 as false, so this true comes from the file.
    EXPECT_TRUE(rs.Value(QStringLiteral("Tag2")).toBool());
    // Not in the file: left as stored, not reset to the defaults.
    EXPECT_TRUE(rs.Value(QStringLiteral("Tag1")).toBool());
    EXPECT_TRUE(rs.Value(QStringLiteral("Mbr")).toBool());
    EXPECT_EQ(rs.Value(QStringLiteral("NSoc")).toInt(), 2);
    EXPECT_EQ(rs.Value(QStringLiteral("Pol")).toString(), QStringLiteral("Mme"));
    EXPECT_EQ(rs.Value(QStringLiteral("Memo")).toString(), QStringLiteral("Fidèle"));
    // Registered by this run: his last show is the run's start, whatever he had before.
    EXPECT_EQ(rs.Value(QStringLiteral("DerPrt")).toDateTime(), QDateTime(QDate(2026, 11, 14), QTime(8, 30)));
    // The header goes under the code already stored, not under a new one.
    EXPECT_EQ(Valeur(QStringLiteral("SELECT CodeEle FROM InsEnt")).toInt(), 7);
}

TEST_F(ImportTest, NewBreederTakesTheDefaultsAndTheFileInTheExchangeLocale) {
    // Dates are read day first and numbers with a decimal comma: 03/02/2024 is 3 February, and
    // 12,5 is twelve and a half.
    ASSERT_TRUE(Importe(Fichier(
        Inscription("Nom=\"Neuf\" Grp=\"4\" DerAchat=\"03/02/2024\" DerPrt=\"12/11/2025 18:05:00\"",
                    "Prp=\"12,5\" Don=\"1,25\" Nbc=\"2\" Valeur=\"-3\" Txt=\"Merci\" Retour=\"true\"", ""))));
    dao::Recordset e = db.OpenRecordset(QStringLiteral("SELECT * FROM Eleveur"));
    ASSERT_FALSE(e.Eof());
    EXPECT_EQ(e.Value(QStringLiteral("Pol")).toString(), QStringLiteral("Mr"));
    EXPECT_EQ(e.Value(QStringLiteral("CdP")).toString(), QStringLiteral("00000"));
    // The file names no club: the breeder gets club 1, which the fixture calls Aucune.
    EXPECT_EQ(e.Value(QStringLiteral("NSoc")).toInt(), 1);
    EXPECT_EQ(e.Value(QStringLiteral("JouA")).toString(), QStringLiteral("A"));
    EXPECT_EQ(e.Value(QStringLiteral("Grp")).toInt(), 4);
    EXPECT_EQ(e.Value(QStringLiteral("DerAchat")).toDateTime().date(), QDate(2024, 2, 3));
    // A DerPrt in the file wins over the start of the run.
    EXPECT_EQ(e.Value(QStringLiteral("DerPrt")).toDateTime(), QDateTime(QDate(2025, 11, 12), QTime(18, 5)));
    dao::Recordset h = db.OpenRecordset(QStringLiteral("SELECT * FROM InsEnt"));
    ASSERT_FALSE(h.Eof());
    EXPECT_DOUBLE_EQ(h.Value(QStringLiteral("Prp")).value<dao::Currency>().toDouble(), 12.5);
    EXPECT_DOUBLE_EQ(h.Value(QStringLiteral("Don")).value<dao::Currency>().toDouble(), 1.25);
    EXPECT_DOUBLE_EQ(h.Value(QStringLiteral("Valeur")).value<dao::Currency>().toDouble(), -3);
    EXPECT_EQ(h.Value(QStringLiteral("Nbc")).toInt(), 2);
    EXPECT_TRUE(h.Value(QStringLiteral("Retour")).toBool());
    EXPECT_EQ(h.Value(QStringLiteral("CDV")).toString(), QString());

    // Without DerPrt the breeder takes the start of the run.
    ASSERT_TRUE(Importe(Fichier(Inscription("Nom=\"Autre\"", "", ""))));
    EXPECT_EQ(Valeur(QStringLiteral("SELECT DerPrt FROM Eleveur WHERE Nom = 'Autre'")).toDateTime(),
              QDateTime(QDate(2026, 11, 14), QTime(8, 30)));
}

TEST_F(ImportTest, BooleanAttributesAreTrueOnlyForTrueAndLowerCaseTrue) {
    // Prt and Tag1 have opposite defaults. A value that is present sets both alike, while a
    // missing one leaves them different, so TRUE or Vrai can be seen to count as false and not as
    // missing.
    struct Cas {
        const char* attribut; // for Prt (default True) and Tag1 (default False)
        bool attendu;
        bool attenduTag1;
    } cas[] = {
        {"=\"True\"", true, true}, {"=\"true\"", true, true},   {"=\"TRUE\"", false, false},
        {"=\"1\"", false, false},  {"=\"Vrai\"", false, false}, {"=\"\"", false, false},
        {nullptr, true, false}, // missing: the default
    };
    // One breeder for each value, named B0, B1 and so on, carries it in both attributes; a single
    // file holds them together.
    QByteArray inscriptions;
    int i = 0;
    for (const Cas& c : cas) {
        QByteArray ele = "Nom=\"B" + QByteArray::number(i++) + "\"";
        if (c.attribut) ele += QByteArray(" Prt") + c.attribut + " Tag1" + c.attribut;
        inscriptions += Inscription(ele, "", "");
    }
    ASSERT_TRUE(Importe(Fichier(inscriptions)));
    // Starts again at 0 so that the names meet the cases in the order used to build the file.
    i = 0;
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.attribut ? c.attribut : "absent");
        const QVariantList nom{QStringLiteral("B") + QString::number(i++)};
        EXPECT_EQ(Valeur(QStringLiteral("SELECT Prt FROM Eleveur WHERE Nom = ?"), nom).toBool(), c.attendu);
        EXPECT_EQ(Valeur(QStringLiteral("SELECT Tag1 FROM Eleveur WHERE Nom = ?"), nom).toBool(),
                  c.attenduTag1);
    }
}

TEST_F(ImportTest, OverLongValuesAreCutWithALogLine) {
    bool anomalie = false;
    // The 8 is one S cage at 5 plus the fixed 3, so the fee raises no anomaly that could be
    // mistaken for an effect of the cuts.
    ASSERT_TRUE(Importe(Fichier(Inscription("Nom=\"Dupont\" CdP=\"6800012\"", "PrD=\"8\"",
                                            Ligne("CodeAni=\"1010012\" Type=\"S\"",
                                                  "<Bague NBague=\"123456789012345678901\"/>"))),
                        false, &anomalie));
    EXPECT_TRUE(Logue(QStringLiteral("Longueur de la zone (CodeAni) dépasse la limite de (6) pour la valeur "
                                     "(1010012) longueur réel = (7)")));
    EXPECT_TRUE(Logue(QStringLiteral(
        "Longueur de la zone (CdP) dépasse la limite de (5) pour la valeur (6800012) longueur réel = (7)")));
    // The race is looked up with the cut code: 1010012 becomes 101001, which exists, so no missing
    // race is reported.
    EXPECT_EQ(Valeur(QStringLiteral("SELECT CodeAni FROM InsDet")).toString(), QStringLiteral("101001"));
    EXPECT_EQ(Valeur(QStringLiteral("SELECT CdP FROM Eleveur")).toString(), QStringLiteral("68000"));
    // A ring number keeps 20 characters; of the 21 given, the final 1 is lost.
    EXPECT_EQ(Valeur(QStringLiteral("SELECT NBague FROM Bague")).toString(),
              QStringLiteral("12345678901234567890"));
    EXPECT_FALSE(anomalie) << log.join(QLatin1Char('\n')).toStdString(); // a cut is no anomaly
}

TEST_F(ImportTest, ReferenceRowsMissingAreAnomalies) {
    db.Execute(QStringLiteral("DELETE FROM Tables WHERE Pos = 'FR' AND Arg = 'FIXE'"));
    bool anomalie = false;
    ASSERT_TRUE(Importe(
        Fichier(Inscription("Nom=\"Dupont\"", "PrD=\"10\"",
                            Ligne("CodeAni=\"999999\" Type=\"S\"") + Ligne("CodeAni=\"999999\" Type=\"Z\"") +
                                Ligne("CodeAni=\"101001\" Type=\"G\" Taille=\"X\""))),
        false, &anomalie));
    EXPECT_TRUE(anomalie);
    EXPECT_TRUE(Logue(QStringLiteral("Erreur : Poste table frais fixe non trouvé")));
    EXPECT_EQ(log.filter(QStringLiteral("Erreur : Code Race (999999) non trouvé")).size(),
              1); // once per run of codes
    EXPECT_TRUE(Logue(QStringLiteral("Erreur : Type de cage (Z) non trouvé")));
    // A missing fee row counts as 0, and the run goes on.
    EXPECT_TRUE(Logue(QStringLiteral("Frais fixe = 0")));
    // Dupont is no member: 5 for the S cage, 0 for the unknown type Z and 8 for the G cage make
    // 13, with no fixed fee to add, against the stored 10.
    EXPECT_TRUE(Logue(QStringLiteral("Eleveur : Dupont Prix enregistré=(10) Prix calculé=(13)")));
    // An unknown race has no size to give; the line is written all the same, with 0.
    EXPECT_EQ(Valeur(QStringLiteral("SELECT Taille FROM InsDet WHERE Seq = 1")).toString(),
              QStringLiteral("0"));
    // The X of the file is replaced by the size of race 101001.
    EXPECT_EQ(Valeur(QStringLiteral("SELECT Taille FROM InsDet WHERE Seq = 3")).toString(),
              QStringLiteral("G"));
}

TEST_F(ImportTest, MalformedOrHostileFilesImportNothing) {
    const QByteArray valide = Inscription("Nom=\"Dupont\"", "", Ligne("CodeAni=\"101001\" Type=\"S\""));
    // The registration inside is valid; its depth under 100 nested elements is what gets the file
    // refused.
    QByteArray profond = "<Inscriptions>";
    for (int i = 0; i < 100; ++i) profond += "<a>";
    profond += valide;
    for (int i = 0; i < 100; ++i) profond += "</a>";
    profond += "</Inscriptions>";
    struct Cas {
        const char* nom;
        QByteArray contenu;
        // A piece of the message, looked for both in the log line and in refus. The Latin-1 case
        // also pins the position: in the Eleveur line of that file the F is the 15th character, so
        // the bad byte stands in column 16.
        const char* raison;
    } cas[] = {
        {"truncated", Fichier(valide).left(60), ""},
        {"unclosed", "<Inscriptions>" + valide, ""},
        {"doctype",
         "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY e \"Dupont\">]><Inscriptions>" + valide +
             "</Inscriptions>",
         "DOCTYPE"},
        {"external entity",
         "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>"
         "<Inscriptions><InsEnt><Eleveur Nom=\"&e;\"/></InsEnt></Inscriptions>",
         "DOCTYPE"},
        {"undeclared entity", "<Inscriptions><InsEnt><Eleveur Nom=\"&e;\"/></InsEnt></Inscriptions>", ""},
        {"too deep", profond, "imbrication"},
        {"empty", "", ""},
        {"not xml", "Nom;Ville\nDupont;Colmar\n", ""},
        // The wrongly encoded byte is told where it stands, not at the declaration.
        {"latin-1 byte in a UTF-8 file",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Inscriptions>\n<InsEnt>\n<Eleveur "
         "Nom=\"F\xe9"
         "camp\"/>\n"
         "</InsEnt>\n</Inscriptions>\n",
         "ligne 4 colonne 16 : caractère mal encodé (octet 0xE9 invalide en UTF-8"},
        {"cut inside a character", Fichier(valide) + "<!-- \xc3", "caractère mal encodé (octet 0xC3"},
        {"unknown encoding", "<?xml version=\"1.0\" encoding=\"X-VOLYRA\"?><Inscriptions/>", "X-VOLYRA"},
        // A second document pasted after the first: its registrations would be lost unseen.
        {"two documents", Fichier(valide) + Fichier(valide), "contenu en trop après la fin du document"},
        {"text after the root", Fichier(valide) + "fin", "contenu en trop"},
        {"a value over a megabyte",
         Fichier(Inscription("Nom=\"" + QByteArray((1 << 20) + 10, 'a') + "\"", "", "")), "trop long"},
        {"a registration of 20001 elements",
         Fichier(Inscription("Nom=\"Dupont\"", "", Ligne("Type=\"S\"").repeated(20000))),
         "inscription trop grande"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        log.clear();
        bool anomalie = false;
        // A refusal is no Abort: the run reaches its end and gives true, and the news travels in
        // the anomaly flag and in refus.
        ASSERT_TRUE(Importe(c.contenu, false, &anomalie));
        EXPECT_TRUE(anomalie);
        // Some cases hold a whole valid registration before the fault, such as the two documents.
        // No row at all shows that the file is checked to its end before the first write.
        EXPECT_EQ(Compte(QStringLiteral("Eleveur")), 0);
        EXPECT_EQ(Compte(QStringLiteral("InsEnt")), 0);
        ASSERT_TRUE(
            LogueDebut(QStringLiteral("Erreur : fichier XML refusé, aucune inscription importée (ligne ")))
            << log.join(QLatin1Char('\n')).toStdString();
        // The reason must stand in the line that announces the refusal, not in a separate one.
        EXPECT_TRUE(log.filter(QStringLiteral("Erreur : fichier XML refusé"))
                        .first()
                        .contains(QString::fromUtf8(c.raison)));
        EXPECT_EQ(log.last(), QStringLiteral("Fin importation inscription"));
        // A refusal does not go through the error dialog; the caller gets it in refus.
        EXPECT_TRUE(questions.empty());
        EXPECT_TRUE(refus.startsWith(QStringLiteral("ligne "))) << refus.toStdString();
        EXPECT_TRUE(refus.contains(QString::fromUtf8(c.raison))) << refus.toStdString();
    }
    // Blanks, comments and processing instructions after the root are no fault; a file declared
    // in Latin-1 reads in Latin-1.
    ASSERT_TRUE(Importe(Fichier(Inscription("Nom=\"Apres\"", "", "")) + "<!-- fin -->\n<?fin x?>\n  \n"));
    EXPECT_EQ(refus, QString());
    // The literal is cut after \xe9 because the c and a that follow are hexadecimal digits too and
    // would be taken into the escape.
    ASSERT_TRUE(Importe("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><Inscriptions>" +
                        Inscription("Nom=\"F\xe9"
                                    "camp\"",
                                    "", "") +
                        "</Inscriptions>"));
    EXPECT_EQ(refus, QString());
    // Apres and Fécamp, as the refused files left no breeder.
    EXPECT_EQ(Compte(QStringLiteral("Eleveur")), 2);
    EXPECT_EQ(Valeur(QStringLiteral("SELECT Count(*) FROM Eleveur WHERE Nom = ?"), {QStringLiteral("Fécamp")})
                  .toInt(),
              1);
    // UTF-16 with its byte order mark, another encoding the reader takes.
    auto utf16 = QStringEncoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    // The text still declares UTF-8 while the bytes are UTF-16, so the byte order mark has to
    // prevail over the declaration.
    const QByteArray seize = utf16(QString::fromUtf8(Fichier(Inscription("Nom=\"Sélestat\"", "", ""))));
    ASSERT_TRUE(Importe(seize));
    EXPECT_EQ(refus, QString());
    EXPECT_EQ(
        Valeur(QStringLiteral("SELECT Count(*) FROM Eleveur WHERE Nom = ?"), {QStringLiteral("Sélestat")})
            .toInt(),
        1);
    // The query below names no breeder, so the table must hold the new one alone.
    db.Execute(QStringLiteral("DELETE FROM InsEnt"));
    db.Execute(QStringLiteral("DELETE FROM Eleveur"));
    // Predefined entities and character references are plain text.
    ASSERT_TRUE(Importe(Fichier(Inscription("Nom=\"Dupont &amp; Fils &#233;\"", "", ""))));
    EXPECT_EQ(Valeur(QStringLiteral("SELECT Nom FROM Eleveur")).toString(),
              QStringLiteral("Dupont & Fils é"));
}

TEST_F(ImportTest, LinesBeforeTheBreederAreNotWritten) {
    bool anomalie = false;
    ASSERT_TRUE(Importe(Fichier("<InsEnt><InsDets>" + Ligne("CodeAni=\"101001\" Type=\"S\"") +
                                "</InsDets><Eleveur Nom=\"Dupont\"/><Autre/></InsEnt>"),
                        false, &anomalie));
    EXPECT_TRUE(anomalie);
    // The line comes before Eleveur, when there is no breeder yet to file it under. The header is
    // still written once the breeder has been read.
    EXPECT_EQ(Compte(QStringLiteral("InsDet")), 0);
    EXPECT_EQ(Compte(QStringLiteral("InsEnt")), 1);
    EXPECT_TRUE(Logue(QStringLiteral("Nom de balise inconu Autre")));
}

// A failing write goes to the error dialog; whatever the answer, no registration is left half-written.
TEST_F(ImportTest, FailureInARegistrationLeavesItWholeOrOut) {
    // The second container numbers its lines from 1 again and collides on CodeEleSeq.
    const QByteArray xml =
        Fichier(Inscription("Nom=\"Premier\"", "", Ligne("CodeAni=\"101001\" Type=\"S\"")) +
                "<InsEnt><Eleveur Nom=\"Double\"/><InsDets>" +
                Ligne("CodeAni=\"101001\" Type=\"S\"", "<Bague NBague=\"R\"/>") + "</InsDets><InsDets>" +
                Ligne("CodeAni=\"201001\" Type=\"S\"") + "</InsDets></InsEnt>" +
                Inscription("Nom=\"Dernier\"", "", Ligne("CodeAni=\"101001\" Type=\"S\"")));
    // A header refused by the database (Txt is 30 characters and the import sets no limit).
    const QByteArray entete =
        Fichier(Inscription("Nom=\"Premier\"", "", Ligne("CodeAni=\"101001\" Type=\"S\"")) +
                Inscription("Nom=\"Double\"", "Txt=\"" + QByteArray(40, 'x') + "\"",
                            Ligne("CodeAni=\"101001\" Type=\"S\"", "<Bague NBague=\"R\"/>")) +
                Inscription("Nom=\"Dernier\"", "", Ligne("CodeAni=\"101001\" Type=\"S\"")));
    // In alphabetical order, as the query below sorts by name.
    const QStringList tous{QStringLiteral("Dernier"), QStringLiteral("Premier")};
    struct Cas {
        const char* nom;
        QByteArray xml;
        // One answer for each question expected. A retry meets the same error again, so that case
        // is asked twice.
        std::vector<int> reponses;
        bool fin;
        // The breeders left at the end. Double is missing from each list, so the breeder's row
        // goes with the failed registration. Ignore carries on to Dernier; Abort stops there and
        // keeps Premier, which was already complete.
        QStringList eleveurs;
    } cas[] = {
        {"ignore", xml, {ui::vbIgnore}, true, tous},
        {"retry then ignore", xml, {ui::vbRetry, ui::vbIgnore}, true, tous},
        {"abort", xml, {ui::vbAbort}, false, {QStringLiteral("Premier")}},
        {"header refused, ignore", entete, {ui::vbIgnore}, true, tous},
        {"header refused, abort", entete, {ui::vbAbort}, false, {QStringLiteral("Premier")}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        // The same names come back in each case, and a header from the case before would count as
        // an existing registration.
        for (const char* t : {"Bague", "InsDet", "InsEnt", "Eleveur"})
            db.Execute(QStringLiteral("DELETE FROM ") + t);
        log.clear();
        questions.clear();
        reponses.assign(c.reponses.begin(), c.reponses.end());
        bool anomalie = false;
        EXPECT_EQ(Importe(c.xml, false, &anomalie), c.fin);
        // As many questions as answers: none was left over, and the queue did not run dry into the
        // default Abort.
        ASSERT_EQ(questions.size(), c.reponses.size());
        // Form1 is the default of nomFenetre, which Importe leaves as it is.
        EXPECT_EQ(questions[0].titre, QStringLiteral("Form1.ImportInscriptions"));
        EXPECT_EQ(questions[0].extra, QStringLiteral("Erreur ImportInscriptions.LectureXML"));
        QStringList eleveurs;
        dao::Recordset rs = db.OpenRecordset(QStringLiteral("SELECT Nom FROM Eleveur ORDER BY Nom"));
        for (; !rs.Eof(); rs.MoveNext()) eleveurs << rs.Value(0).toString();
        EXPECT_EQ(eleveurs, c.eleveurs);
        // Nothing of the failed registration: neither its header, nor its first line, nor its ring.
        EXPECT_EQ(Compte(QStringLiteral("InsEnt")), c.eleveurs.size());
        // Premier and Dernier have one line each, so the lines, like the headers, equal the number
        // of breeders.
        EXPECT_EQ(Compte(QStringLiteral("InsDet")), c.eleveurs.size());
        // The only ring in either file belongs to the failed registration.
        EXPECT_EQ(Compte(QStringLiteral("Bague")), 0);
        // A failure that was ignored must leave a trace for the user: the anomaly flag and a line
        // with the breeder's code.
        if (c.fin) {
            EXPECT_TRUE(anomalie);
            EXPECT_TRUE(LogueDebut(QStringLiteral("Erreur : inscription non importée CodeEle=(")));
        }
    }
}

TEST_F(ImportTest, NumbersOutsideTheExchangeLocaleGoToTheErrorDialog) {
    // Both faults are in the second registration: 12.5 has a point where a comma is expected, and
    // 99999 is too large for Nbc. Each asks its own question.
    reponses = {ui::vbIgnore, ui::vbIgnore};
    ASSERT_TRUE(Importe(Fichier(Inscription("Nom=\"Un\"", "Prp=\"7,5\"", "") +
                                Inscription("Nom=\"Deux\"", "Prp=\"12.5\" Nbc=\"99999\"", ""))));
    // Here Ignore passes over one value and the registration is still written, unlike a failed
    // write, where Ignore gives up the whole registration.
    ASSERT_EQ(questions.size(), 2u);
    EXPECT_TRUE(questions[0].description.contains(QStringLiteral("Prp")));
    EXPECT_TRUE(questions[1].description.contains(QStringLiteral("Nbc")));
    // Ignored: the value of the previous registration stays.
    EXPECT_DOUBLE_EQ(
        Valeur(QStringLiteral("SELECT Prp FROM InsEnt WHERE CodeEle = 2")).value<dao::Currency>().toDouble(),
        7.5);
}

} // namespace
