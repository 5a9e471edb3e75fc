/*
 * Checks the password rules, the sold and buyer flag repairs, the credit reconciliation and the
 * windows built on them, against a small show database made afresh for each test. The fixture
 * fills in four exhibitors whose cages, sale lines and credits are chosen so that some agree and
 * some don't; the expected figures in the tests come from those rows. Window tests write an INI
 * file naming the database and script the answers to dialogs before calling Form_Load, while the
 * others open a Session directly. Results are mostly read back through a separate connection, so
 * they show what was really stored.
 */
#include "tools/soldmend/fenetres.h"
#include "tools/soldmend/soldmend.h"

#include "core/common/baseregistre.h"
#include "core/common/defregistre.h"
#include "core/common/fonction.h"
#include "core/common/globals.h"
#include "platform/crypto/crypto.h"
#include "platform/dao/dao.h"
#include "platform/registry/registry.h"
#include "platform/shell/shell.h"
#include "platform/shell/tests/isolated_home.h"
#include "platform/ui/grilleflex.h"
#include "platform/ui/scripted_dialogs.h"
#include "platform/ui/tests/legendes.h"
#include "schema/create.h"
#include "schema/showdb.h"

#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextStream>
#include <functional>
#include <gtest/gtest.h>

using namespace ModSoldMend;
using dao::Currency;

namespace {

Currency C(double v) {
    return Currency::fromDouble(v);
}

class SoldMendTest : public ::testing::Test {
protected:
    // Declared before path, which is built from it: members are initialised in order of
    // declaration.
    IsolatedHome home;
    QString path = home.path() + QStringLiteral("/show.mdb");

    void SetUp() override {
        // Machine facts are held outside the fixture, so a password set by an earlier test would
        // carry over into this one without this call.
        registry::ClearMachineFacts();
        dao::Database db = schema::CreateDatabase(path, schema::ShowDatabase());
        db.Execute(QStringLiteral("INSERT INTO Tables (Pos, Arg, Nbr) VALUES ('DV', 'CH', 1.5)"));
        // Leaves "S" as the only known cage type, so that type "X" of cage 12 takes the "Non
        // trouvé" branch of NomLot.
        db.Execute(QStringLiteral("DELETE FROM TypeCage"));
        db.Execute(QStringLiteral("INSERT INTO TypeCage (Type, Nom) VALUES ('S', 'Sujet')"));
        struct Ele {
            int code;
            const char* nom;
            bool achat, acheteur;
        } eles[] = {{1, "Durand", false, false},
                    {2, "Schmidt", true, false},
                    {3, "Keller", true, true},
                    {4, "Sans Inscription", false, false}};
        for (const Ele& e : eles)
            db.Execute(
                QStringLiteral(
                    "INSERT INTO Eleveur (CodeEle, Nom, NSoc, Achat, Acheteur) VALUES (?, ?, 1, ?, ?)"),
                {e.code, QString::fromUtf8(e.nom), e.achat, e.acheteur});
        // Durand, show currency: credit 20 for a cage of 20 that was sold twice.
        // Schmidt, currency CH at 1.5: a cage of 10 sold once, credit 15 (right once converted).
        // Keller, currency CH: a cage of 10 sold once, credit 10 (the price not converted).
        ent(db, 1, C(20), "", QVariant());
        ent(db, 2, C(15), "CH", 10.0f);
        ent(db, 3, C(10), "CH", 10.0f);
        // Cage 10 is flagged as sold with two "Ve" lines, while cage 12 is flagged with no sale
        // line at all. That makes Durand's two totals differ: 20 + 7 = 27 by flags, 20 + 20 = 40
        // by lines.
        cage(db, 1, 1, 10, C(20), true, 2, "S");
        cage(db, 1, 2, 11, C(5), false, 0, "S");
        cage(db, 1, 3, 12, C(7), true, 3, "X");
        cage(db, 2, 1, 20, C(10), true, 1, "S");
        cage(db, 3, 1, 30, C(10), true, 1, "S");
        // This exhibitor gets a sold cage and a sale line but no InsEnt row, so the joins of
        // ListeErreurs drop him and LitDetail leaves inscrit false.
        cage(db, 4, 1, 40, C(9), true, 1, "S");
        vente(db, 10, "Ve", C(25));
        vente(db, 10, "Ve", C(25));
        // A sale and its cancellation on an unsold cage: both lines must show in the history, but
        // neither is of type "Ve", so neither enters a total.
        vente(db, 11, "VA", C(6));
        vente(db, 11, "AV", C(-6));
        vente(db, 20, "Ve", C(12));
        vente(db, 30, "Ve", C(12));
        vente(db, 40, "Ve", C(11));
    }
    static void ent(dao::Database& db, int code, Currency cuv, const char* cdv, const QVariant& dev) {
        db.Execute(QStringLiteral("INSERT INTO InsEnt (CodeEle, CUV, CdV, CuVDev) VALUES (?, ?, ?, ?)"),
                   {code, QVariant::fromValue(cuv), QString::fromLatin1(cdv), dev});
    }
    static void cage(dao::Database& db, int code, int seq, int ncage, Currency prv, bool vendu, int nbr,
                     const char* type) {
        db.Execute(
            QStringLiteral("INSERT INTO InsDet (CodeEle, CodeAni, Type, Seq, NCage, PrV, Vendu, NbrVente) "
                           "VALUES (?, '110101', ?, ?, ?, ?, ?, ?)"),
            {code, QString::fromLatin1(type), seq, ncage, QVariant::fromValue(prv), vendu, nbr});
    }
    void vente(dao::Database& db, int ncage, const char* type, Currency pve) {
        // Without a new minute for each line, the two sales of cage 10 would share the same key.
        // As the counter goes straight into QTime, it must stay below 60.
        ++minute_; // the key of a sale line holds its date
        db.Execute(QStringLiteral("INSERT INTO Ventes (NCage, TypeVente, Date, Pve) VALUES (?, ?, ?, ?)"),
                   {ncage, QString::fromLatin1(type), QDateTime(QDate(2026, 11, 7), QTime(10, minute_)),
                    QVariant::fromValue(pve)});
    }
    // Opens its own connection, so the value comes from the database file and not from the
    // recordsets of the window or session under test.
    QVariant valeur(const QString& sql) {
        dao::Database db = dao::DBEngine::OpenDatabase(path);
        return db.Scalar(sql);
    }
    Session session() {
        Session s;
        s.Ouvre(path);
        return s;
    }
    // Sets up what Form_Load looks for: the job folder in the registry, and in it an INI whose
    // "Fichier" key names the test database. Folder and file name are joined directly, so the
    // folder path has to end with a separator.
    void ini() {
        const QString job = home.folder(QStringLiteral("job"));
        BaseDeRegistre::EcritRegistreTexte(HKEY_CURRENT_USER, QStringLiteral("SOFTWARE\\Volyra4"),
                                           QStringLiteral("DossierJob"), job);
        QFile f(job + QStringLiteral("Volyra.INI"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QTextStream(&f) << "[VOLYRA]\nFichier=" << path << "\n";
    }
    int minute_ = 0;
    // Sets the machine-wide value as a registry fact, because an ordinary write to
    // HKEY_LOCAL_MACHINE does not take effect in these tests. An empty string switches the lock
    // off, which lets window tests skip the password box.
    void motPasseStocke(const QString& v) {
        registry::SetMachineFact(CleMotPasse, ValeurMotPasse, registry::Value::Sz(v));
    }
};

TEST_F(SoldMendTest, DefaultPasswordIsASettingKeptOnlyHashed) {
    // Nothing stored: the shipped default applies, and only its digest is known.
    const QString enVigueur = MotPasseEnVigueur();
    EXPECT_TRUE(crypto::IsPasswordHash(enVigueur));
    EXPECT_TRUE(VerifieMotPasse(QStringLiteral("q38"), enVigueur));
    // Wrong case, a blank on either side, an empty entry and a shortened one must all fail: the
    // entry is neither trimmed nor folded before it is checked.
    for (const char* faux : {"Q38", "q38 ", " q38", "", "q3"})
        EXPECT_FALSE(VerifieMotPasse(QString::fromLatin1(faux), enVigueur)) << faux;
    // The machine's setting cannot be written here: it stays missing, the default stays in force.
    EXPECT_EQ(
        BaseDeRegistre::LitRegistre(HKEY_LOCAL_MACHINE, CleMotPasse, ValeurMotPasse, QStringLiteral("AUCUN")),
        QStringLiteral("AUCUN"));

    // The configured default, set by hand in the clear, is used in its protected form.
    BaseDeRegistre::EcritRegistreTexte(HKEY_CURRENT_USER, CleReglages, ValeurDefaut,
                                       QStringLiteral("Expo2026"));
    // The machine value is still missing, so this second call works out the default again and now
    // finds the user's setting ahead of the shipped one.
    const QString configure = MotPasseEnVigueur();
    EXPECT_TRUE(crypto::IsPasswordHash(configure));
    EXPECT_TRUE(VerifieMotPasse(QStringLiteral("Expo2026"), configure));
    EXPECT_FALSE(VerifieMotPasse(QStringLiteral("q38"), configure));
}

TEST_F(SoldMendTest, StoredPasswordInEachForm) {
    // A clear value is returned as it stands and compared byte for byte, so a different case is
    // refused. The accented password further down is checked against its digest instead.
    motPasseStocke(QStringLiteral("Clair"));
    EXPECT_TRUE(VerifieMotPasse(QStringLiteral("Clair"), MotPasseEnVigueur()));
    EXPECT_FALSE(VerifieMotPasse(QStringLiteral("clair"), MotPasseEnVigueur()));
    motPasseStocke(crypto::HashPassword(QStringLiteral("Haché")));
    EXPECT_TRUE(VerifieMotPasse(QStringLiteral("Haché"), MotPasseEnVigueur()));
    motPasseStocke(QString());
    // An empty stored value must come back empty and not be replaced by the default: it is the way
    // to switch the lock off.
    EXPECT_EQ(MotPasseEnVigueur(), QString());
}

TEST_F(SoldMendTest, PasswordBoxIsMaskedAsksAgainAndCancelEndsTheProgram) {
    ini();
    {
        ui::ScriptedDialogs d;
        // Two refused entries, then Cancel. An empty answer is a wrong password like another and
        // brings the box back; only Cancel makes Form_Load return false, hence three questions.
        d.AnswerText(QStringLiteral("Q38")).AnswerText(QString()).Cancel();
        soldmend::Main w;
        EXPECT_FALSE(w.Form_Load());
        const auto asked = d.Asked(ui::Question::InputBox);
        ASSERT_EQ(asked.size(), 3u);
        for (const ui::Question& q : asked) {
            EXPECT_TRUE(q.masked);
            EXPECT_EQ(q.text, QStringLiteral("Votre Mot de passe"));
            EXPECT_EQ(q.title, QStringLiteral("Correction Vente"));
        }
        EXPECT_EQ(d.Asked().size(), 3u); // no message in between
    }
    {
        ui::ScriptedDialogs d;
        // One wrong entry and then the right one: the box is asked twice and the window loads.
        d.AnswerText(QStringLiteral("x")).AnswerText(QStringLiteral("q38"));
        soldmend::Main w;
        EXPECT_TRUE(w.Form_Load());
        EXPECT_EQ(d.Asked().size(), 2u);
    }
    {
        // With an empty stored password the box must not appear at all, so no answer is scripted.
        motPasseStocke(QString());
        ui::ScriptedDialogs d;
        soldmend::Main w;
        EXPECT_TRUE(w.Form_Load());
        EXPECT_TRUE(d.Asked().empty());
    }
}

// No database named ends the program, told as it is: before Volyra was ever set up, that; after,
// the INI key that names none, in the INI of the job folder (of the program folder without one).
TEST_F(SoldMendTest, MissingDatabaseIsReportedAndEndsTheProgram) {
    const QString job = home.folder("job");
    const QString cle = QStringLiteral("SOFTWARE\\Volyra4");
    // Each row pairs a registry state with the message expected from it. A "Parametrage" that is
    // missing or "Non" gives the message for a program not set up, even with a job folder; "Oui"
    // gives the one naming the INI, looked for in the program folder when no job folder is set.
    const struct {
        const char* cas;
        const char* parametrage; // nullptr: no value
        bool dossierJob;
        QString dit;
    } cas[] = {
        {"jamais paramétré", nullptr, false, ModDefRegistre::TexteNonParametre("SoldMend")},
        {"premier démarrage inachevé", "Non", true, ModDefRegistre::TexteNonParametre("SoldMend")},
        {"paramétré, sans INI", "Oui", true,
         QStringLiteral("Aucune base de donnée n'est indiquée : la clé « Fichier » de ") + job +
             QStringLiteral("Volyra.INI est vide ou absente.")},
        {"paramétré sans dossier de travail", "Oui", false,
         QStringLiteral("Aucune base de donnée n'est indiquée : la clé « Fichier » de ") +
             ModFonction::AjouteBackslash(shell::ProgramFolder()) +
             QStringLiteral("Volyra.INI est vide ou absente.")},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.cas);
        // Both values are deleted first because the registry keeps what the previous row wrote,
        // and a row without a value needs it to be missing.
        BaseDeRegistre::SupprimeValeur(HKEY_CURRENT_USER, cle, "Parametrage");
        BaseDeRegistre::SupprimeValeur(HKEY_CURRENT_USER, cle, "DossierJob");
        if (c.parametrage)
            BaseDeRegistre::EcritRegistreTexte(HKEY_CURRENT_USER, cle, "Parametrage", c.parametrage);
        if (c.dossierJob) BaseDeRegistre::EcritRegistreTexte(HKEY_CURRENT_USER, cle, "DossierJob", job);
        ui::ScriptedDialogs d;
        soldmend::Main w;
        EXPECT_FALSE(w.Form_Load());
        // Exactly one message: the failure is told once, and the password box must not follow it.
        ASSERT_EQ(d.Asked().size(), 1u);
        EXPECT_EQ(d.Asked()[0].text, c.dit);
    }
}

TEST_F(SoldMendTest, SoldFlagRepairs) {
    struct Case {
        int cage;
        bool clique;
        bool oui;
        bool vendu;
        int nbr;
    } cases[] = {
        {12, true, true, true, 3},   // a count above 0 stays
        {11, true, true, true, 1},   // a count of 0 becomes 1
        {10, true, false, false, 0}, // "Non" clears both
        {30, false, false, true, 1}, // "Ok" without a click writes nothing
    };
    motPasseStocke(QString());
    ini();
    ui::ScriptedDialogs d;
    soldmend::Main w;
    ASSERT_TRUE(w.Form_Load());
    // The same window serves all the rows, so each pass also proves that "Ok" gives the cage box
    // back for the next search. Cage 12 keeps its count of 3, cage 11 goes from 0 to 1, cage 10
    // from 2 to 0, and cage 30 stays as it was.
    for (const Case& c : cases) {
        w.TxtCage->setText(QString::number(c.cage));
        w.TxtCage_DblClick();
        ASSERT_FALSE(w.Frame1->isHidden()) << c.cage;
        EXPECT_FALSE(w.TxtCage->isEnabled());
        // Index 1 is "Oui" and index 0 is "Non"; swapping them would invert the flag written.
        if (c.clique) w.OptVente[c.oui ? 1 : 0]->click();
        w.CmdOk_Click();
        EXPECT_TRUE(w.Frame1->isHidden());
        EXPECT_TRUE(w.TxtCage->isEnabled());
        const QString where = QStringLiteral(" FROM InsDet WHERE NCage = %1").arg(c.cage);
        EXPECT_EQ(valeur(QStringLiteral("SELECT Vendu") + where).toBool(), c.vendu) << c.cage;
        EXPECT_EQ(valeur(QStringLiteral("SELECT NbrVente") + where).toInt(), c.nbr) << c.cage;
    }
    EXPECT_TRUE(d.Asked().empty());

    // Escape closes the frame without writing.
    w.TxtCage->setText(QStringLiteral("20"));
    w.TxtCage_DblClick();
    // "Non" is chosen on a sold cage before Escape, so a write made on the click or on closing
    // would show as a cleared flag below.
    w.OptVente[0]->click();
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&w, &esc);
    EXPECT_TRUE(w.Frame1->isHidden());
    EXPECT_TRUE(valeur(QStringLiteral("SELECT Vendu FROM InsDet WHERE NCage = 20")).toBool());

    // 999 is absent from the database, 0 is refused without a search, and "abc" isn't a number:
    // the first two share a message, the third has its own.
    for (const char* texte : {"999", "0", "abc"}) {
        w.TxtCage->setText(QString::fromLatin1(texte));
        w.TxtCage_DblClick();
        EXPECT_TRUE(w.Frame1->isHidden());
    }
    const QStringList texts = d.Texts();
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Cage non trouvé"), QStringLiteral("Cage non trouvé"),
                                  QStringLiteral("Le numéro de cage doit être un nombre entier")}));
}

TEST_F(SoldMendTest, BuyerFlagOfBreedersWhoBought) {
    Session s = session();
    // Of the two breeders with Achat set, Keller is already a buyer, so only Schmidt changes. The
    // second call returns 0 because the first left nothing to update.
    EXPECT_EQ(s.MetAJourAcheteurs(), 1);
    EXPECT_TRUE(valeur(QStringLiteral("SELECT Acheteur FROM Eleveur WHERE CodeEle = 2")).toBool());
    EXPECT_FALSE(valeur(QStringLiteral("SELECT Acheteur FROM Eleveur WHERE CodeEle = 1")).toBool());
    EXPECT_EQ(s.MetAJourAcheteurs(), 0);
}

TEST_F(SoldMendTest, ReconciliationConvertsByTheExhibitorsRateBeforeComparing) {
    Session s = session();
    const std::vector<CreditErrone> liste = ListeErreurs(s);
    // Schmidt's credit of 15 is his cage of 10 at 1.5: right, not listed. Keller's is not.
    ASSERT_EQ(liste.size(), 2u);
    // The list comes in CodeEle order, so the positions are stable: Durand is 1, Keller 3.
    EXPECT_EQ(liste[0].Nom, QStringLiteral("Durand"));
    EXPECT_EQ(liste[0].SommeDePrV, C(40)); // sold twice, counted twice
    EXPECT_EQ(liste[1].Nom, QStringLiteral("Keller"));
    // Keller's price of 10 at 1.5 gives 15 against a stored credit of 10, whereas Schmidt's same
    // price meets his credit of 15 exactly.
    EXPECT_EQ(liste[1].SommeDePrV, C(15));
    EXPECT_EQ(liste[1].CdV, QStringLiteral("CH"));
}

TEST_F(SoldMendTest, CreditRepairs) {
    Session s = session();
    DetailEleveur d = LitDetail(s, 1);
    ASSERT_TRUE(d.inscrit);
    // Sold cages first, then by number; the cancelled sale shows but does not count.
    ASSERT_EQ(d.cages.size(), 3u);
    EXPECT_EQ(d.cages[0].NCage.toInt(), 10);
    EXPECT_EQ(d.cages[1].NCage.toInt(), 12);
    EXPECT_EQ(d.cages[2].NCage.toInt(), 11);
    EXPECT_EQ(d.cages[1].Lot, QStringLiteral("Non trouvé X"));
    EXPECT_EQ(d.ventes.size(), 4u);
    // Cages 10 and 12 are flagged: 20 + 7. The next total ignores flags and counts cage 10 once
    // for each of its two "Ve" lines: 20 + 20.
    EXPECT_EQ(d.CumulCages, C(27));
    EXPECT_EQ(d.CumulVentes, C(40));

    // The three refusals come before the write, and the stored credit is read afterwards to prove
    // that it is still 20. Here 33 is a valid amount but neither 27 nor 40.
    EXPECT_EQ(EcritCredit(s, 1, d, d.TexteCuV), Ecriture::Inchangee);
    EXPECT_EQ(EcritCredit(s, 1, d, QStringLiteral("33")), Ecriture::MontantInconnu);
    EXPECT_EQ(EcritCredit(s, 1, d, QStringLiteral("quarante")), Ecriture::PasUnNombre);
    EXPECT_EQ(valeur(QStringLiteral("SELECT CUV FROM InsEnt WHERE CodeEle = 1")).value<Currency>(), C(20));
    EXPECT_EQ(EcritCredit(s, 1, d, QStringLiteral("40")), Ecriture::Ecrite);
    EXPECT_EQ(valeur(QStringLiteral("SELECT CUV FROM InsEnt WHERE CodeEle = 1")).value<Currency>(), C(40));
    // Durand has no currency code, so the update leaves CuVDev out and it stays Null.
    EXPECT_TRUE(valeur(QStringLiteral("SELECT CuVDev FROM InsEnt WHERE CodeEle = 1")).isNull());

    // In the exhibitor's currency: the amount is converted, the credit in his currency follows.
    d = LitDetail(s, 3);
    EXPECT_EQ(d.CumulCages, C(15));
    EXPECT_EQ(EcritCredit(s, 3, d, QStringLiteral("15")), Ecriture::Ecrite);
    EXPECT_EQ(valeur(QStringLiteral("SELECT CUV FROM InsEnt WHERE CodeEle = 3")).value<Currency>(), C(15));
    // The division undoes the conversion: 15 / 1.5 = 10, compared as a float because it went
    // through a rate.
    EXPECT_FLOAT_EQ(valeur(QStringLiteral("SELECT CuVDev FROM InsEnt WHERE CodeEle = 3")).toFloat(), 10.0f);
    // Durand's 40 and Keller's 15 now equal the sums over their "Ve" lines, and Schmidt was right
    // from the start, so the list empties.
    EXPECT_TRUE(ListeErreurs(s).empty()); // both credits mended

    // No registration row: nothing can be written.
    EXPECT_FALSE(LitDetail(s, 4).inscrit);
}

TEST_F(SoldMendTest, ListWindowsShowTheTotals) {
    Session s = session();
    ui::ScriptedDialogs d;
    soldmend::Liste liste(s);
    ASSERT_TRUE(liste.Form_Load());
    // Row 0 of a grid holds the captions.
    ASSERT_EQ(liste.Grid1->Rows() - 1, 2);
    EXPECT_EQ(liste.Grid1->TextMatrix(0, 2), QStringLiteral("Cumul Vente"));
    soldmend::Liste2 detail(s, 1, QStringLiteral("Durand"));
    detail.Form_Load();
    EXPECT_EQ(detail.windowTitle(), QStringLiteral("Durand"));
    EXPECT_EQ(detail.Grid1->Rows() - 1, 3);
    // All four lines on Durand's cages are shown, the cancelled sale included, while the caption's
    // total of 40 counts just the two "Ve" lines.
    EXPECT_EQ(detail.Grid2->Rows() - 1, 4);
    EXPECT_TRUE(detail.LblHisto->text().startsWith(QStringLiteral("Historique des Ventes 40")));
    // 12 is a number but matches neither 27 nor 40, so the window reports it instead of storing
    // it.
    detail.TxtCuv->setText(QStringLiteral("12"));
    detail.CmdOk_Click();
    EXPECT_EQ(d.Texts(), QStringList{QStringLiteral("Montant Inconnu")});
    soldmend::Liste2 sans(s, 4, QStringLiteral("Sans Inscription"));
    sans.Form_Load();
    // Without a registration row there is no credit to update, so the button must be hidden.
    EXPECT_TRUE(sans.CmdOk->isHidden());
}

TEST_F(SoldMendTest, EveryWindowShowsItsCaptionsWhole) {
    motPasseStocke(QString());
    ini();
    ui::ScriptedDialogs d;
    soldmend::Main w;
    ASSERT_TRUE(w.Form_Load());
    Session s = session();
    soldmend::Liste liste(s);
    ASSERT_TRUE(liste.Form_Load());
    soldmend::Liste2 detail(s, 1, QStringLiteral("Durand"));
    detail.Form_Load();
    // The titles of the two lists carry their totals; they are checked whole with them.
    const struct {
        const char* etat;
        QWidget* fenetre;
        std::function<void()> prepare;
    } cas[] = {
        {"Correction Vendu", &w, {}},
        {"Correction Vendu, une cage", &w,
         [&] {
             w.TxtCage->setText(QStringLiteral("12"));
             w.TxtCage_DblClick();
         }},
        {"Liste", &liste, {}},
        {"Liste2", &detail, {}},
    };
    for (const auto& c : cas) {
        if (c.prepare) c.prepare();
        // Shown before the check so that the layout has its real sizes; captions are then measured
        // as the user would see them.
        c.fenetre->show();
        EXPECT_EQ(ui::test::LegendesCoupees(c.fenetre), QStringList()) << c.etat;
    }
    // Guards against an empty success: had the frame or the button stayed hidden, their captions
    // might not have been examined.
    EXPECT_TRUE(w.Frame1->isVisible());
    EXPECT_TRUE(detail.CmdOk->isVisible());
    EXPECT_TRUE(d.Asked().empty());
}

} // namespace
