#include "tools/tabledesk/frmtables.h"
#include "tools/tabledesk/tabledesk.h"

#include "core/common/apiini.h"
#include "core/common/baseregistre.h"
#include "core/common/defregistre.h"
#include "platform/shell/tests/isolated_home.h"
#include "platform/ui/grilleflex.h"
#include "platform/ui/scripted_dialogs.h"
#include "platform/ui/tests/legendes.h"
#include "schema/create.h"
#include "schema/showdb.h"

#include "platform/error/runerror.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace {

class TableDeskShow : public ::testing::Test {
protected:
    IsolatedHome home;
    QString job = home.folder("job");
    QString path = home.path() + "/show.mdb";
    ui::ScriptedDialogs dialogs;

    void SetUp() override {
        dao::Database db = schema::CreateDatabase(path, schema::ShowDatabase());
        for (const auto& [pos, arg, nbr] : std::vector<std::tuple<QString, QString, double>>{
                 {"FR", "FIXE", 5}, {"FR", "REDUC", 10}, {"SC", "CODE", 1}, {"DV", "CHF", 1.5}})
            db.Execute("INSERT INTO Tables (Pos, Arg, Txt, Nbr, \"On\") VALUES (?, ?, 'x', ?, 0)",
                       {pos, arg, nbr}, dao::dbFailOnError);
        BaseDeRegistre::EcritRegistreTexte(HKEY_CURRENT_USER, "SOFTWARE\\Volyra4", "DossierJob", job);
        APIINI::WriteINIString("VOLYRA", "Fichier", path, job + "VOLYRA.INI");
    }
    void TearDown() override {
        tabledesk::etat().RsTables.Close();
        tabledesk::etat().Db.Close();
        tabledesk::etat() = {};
    }
    static QVariant nbr(dao::Database& db, const QString& pos, const QString& arg) {
        return db.Scalar("SELECT Nbr FROM Tables WHERE Pos = ? AND Arg = ?", {pos, arg});
    }
};

TEST_F(TableDeskShow, RulesHideMPAndRefuseSC) {
    dao::Database db = dao::DBEngine::OpenDatabase(path);
    const QStringList postes = ModTableDesk::ListePostes(db);
    EXPECT_FALSE(postes.contains("MP"));
    for (const QString pos : {"DV", "FR", "SC"}) EXPECT_TRUE(postes.contains(pos)) << pos.toStdString();
    EXPECT_TRUE(ModTableDesk::LignesPoste(db, "SC").empty());
    EXPECT_TRUE(ModTableDesk::LignesPoste(db, "MP").empty());
    ASSERT_EQ(ModTableDesk::LignesPoste(db, "FR").size(), 2u);
    EXPECT_EQ(ModTableDesk::LignesPoste(db, "FR")[0].Arg, "FIXE");

    dao::Recordset rs = db.OpenRecordset("Tables", dao::dbOpenTable);
    rs.SetIndex("Clef");
    EXPECT_FALSE(ModTableDesk::ChargeDetail(rs, "SC", "CODE").Trouve);
    EXPECT_FALSE(ModTableDesk::ChargeDetail(rs, "MP", "VERSION").Trouve);
    for (const QString pos : {"SC", "MP"}) {
        EXPECT_THROW(ModTableDesk::EnregistreDetail(db, rs, pos, "NEW", nullptr, "", "1", false), RunError);
        EXPECT_THROW(ModTableDesk::SupprimeDetail(rs, pos, "CODE"), RunError);
    }
    EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM Tables WHERE Pos = 'SC'").toInt(), 1);

    // A number is written only when the text reads as one, with a decimal comma.
    const std::vector<std::pair<QString, QVariant>> cases{
        {"2,5", 2.5}, {"", 5.0}, {"1,2,3", 5.0}, {"abc", 5.0}};
    for (const auto& [text, expected] : cases) {
        db.Execute("UPDATE Tables SET Nbr = 5 WHERE Pos = 'FR' AND Arg = 'FIXE'");
        const ModTableDesk::Detail d = ModTableDesk::ChargeDetail(rs, "FR", "FIXE");
        EXPECT_EQ(ModTableDesk::EnregistreDetail(db, rs, "FR", "FIXE", &d, "t", text, true), "");
        EXPECT_EQ(nbr(db, "FR", "FIXE").toDouble(), expected.toDouble()) << text.toStdString();
    }
    EXPECT_EQ(ModTableDesk::ChargeDetail(rs, "DV", "CHF").Nbr, "1,5");
}

TEST_F(TableDeskShow, WindowListsRefusesSCAndEscapeCancels) {
    tabledesk::frmTables w;
    ASSERT_TRUE(w.Form_Load({}));
    EXPECT_EQ(w.LblBase->text(), path);
    QStringList items;
    for (int i = 0; i < w.CmbPoste->count(); ++i) items << w.CmbPoste->itemText(i);
    EXPECT_FALSE(items.contains("MP"));
    EXPECT_TRUE(items.contains("SC"));
    w.show();
    // The captions show whole, in the list and in the detail; the label shows the database.
    EXPECT_EQ(ui::test::LegendesCoupees(&w, {w.LblBase}), QStringList());

    w.CmbPoste->setCurrentText("FR");
    w.CmbPoste_Click();
    ASSERT_TRUE(w.Grid->isVisible());
    ASSERT_EQ(w.Grid->Rows(), 3); // the caption row, then FIXE and REDUC
    EXPECT_EQ(w.Grid->TextMatrix(2, 0), "REDUC");

    w.CmbPoste->setCurrentText("SC");
    w.CmbPoste_Click();
    EXPECT_EQ(dialogs.Texts(), QStringList{"Poste Interdit"});
    EXPECT_FALSE(w.Grid->isVisible());
    bool opened = false;
    w.Montre = [&](tabledesk::frmDetail&) { opened = true; };
    w.CmdNew_Click(); // nothing opens on the refused Pos
    EXPECT_FALSE(opened);
    EXPECT_EQ(dialogs.Asked().size(), 1u);

    w.CmbPoste->setCurrentText("FR");
    w.CmbPoste_Click();
    bool shown = false;
    w.Montre = [&](tabledesk::frmDetail& d) {
        shown = true;
        EXPECT_TRUE(d.Text1_1->isReadOnly());
        EXPECT_EQ(d.Text1_1->text(), "FIXE");
        d.Text1_1->setText("AUTRE");
        d.show();
        EXPECT_EQ(ui::test::LegendesCoupees(&d), QStringList());
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&d, &esc);
        EXPECT_EQ(d.result(), QDialog::Rejected);
        EXPECT_FALSE(d.isVisible());
    };
    w.Grid_Click(1);
    EXPECT_TRUE(shown);
    EXPECT_EQ(dialogs.Asked().size(), 1u); // Escape asked nothing and deleted nothing
    dao::Database& db = tabledesk::etat().Db;
    EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM Tables WHERE Pos = 'FR'").toInt(), 2);

    // OK on an existing row stores its values under its own Arg.
    w.Montre = [](tabledesk::frmDetail& d) {
        d.Text1_2->setPlainText("nouveau");
        d.Text1_3->setText("7,5");
        d.Opt1->setChecked(true);
        d.OKButton_Click();
    };
    w.Grid_Click(1);
    EXPECT_EQ(db.Scalar("SELECT Txt FROM Tables WHERE Pos = 'FR' AND Arg = 'FIXE'").toString(), "nouveau");
    EXPECT_EQ(nbr(db, "FR", "FIXE").toDouble(), 7.5);

    // A new row takes the chosen Pos; "Supprimer" has nothing to delete there.
    w.Montre = [](tabledesk::frmDetail& d) {
        EXPECT_FALSE(d.CmdDelete->isEnabled());
        EXPECT_EQ(d.Text1_3->text(), "0");
        d.Text1_1->setText("NOUVEAU");
        d.OKButton_Click();
    };
    w.CmdNew_Click();
    EXPECT_EQ(db.Scalar("SELECT COUNT(*) FROM Tables WHERE Pos = 'FR' AND Arg = 'NOUVEAU'").toInt(), 1);
    EXPECT_EQ(w.Grid->Rows(), 4);
}

#ifdef STATION
// A row written at another station while the detail window shows it (the sale desk handing out
// invoice numbers from N°/FACTURE): OK writes only what was typed here, keeps and tells the other
// station's value of a field typed at both, and writes nothing into a row deleted there. A Null
// text or flag left as shown takes the boxes' empty text and "Non", as OK stores them, unless
// another station stored one meanwhile; a text kept with CR LF line ends keeps them.
TEST_F(TableDeskShow, OKWritesOnlyWhatWasTypedSinceTheRowWasShown) {
    const QString supprime = "Supprimé sur un autre poste depuis son chargement :\r\nN°/FACTURE\r\n"
                             "Rien n'a été enregistré.";
    const struct Cas {
        const char* nom;
        const char* ligne;           // Txt, Nbr, On of the row as stored before the window shows it
        const char* autre;           // the other station's statement, nullptr: none
        const char* texte;           // typed here, nullptr: left as shown
        const char* nombre;          // typed here, nullptr: left as shown
        bool oui;                    // "Oui" chosen here (the row is stored with "Non" or Null)
        const char* stocke;          // Txt|Nbr|On then, nullptr: no row
        QString message;             // "" for none
        const char* lu = "l1\r\nl2"; // the text of a row given as "?"
    } cas[] = {
        {"the desk takes an invoice number, the text and the flag typed here", "'Factures', 41, 0",
         "UPDATE Tables SET Nbr = 42 WHERE Pos = 'N°' AND Arg = 'FACTURE'", "Factures 2026", nullptr, true,
         "Factures 2026|42|Oui", ""},
        {"the number at both stations", "'Factures', 41, 0",
         "UPDATE Tables SET Nbr = 42 WHERE Pos = 'N°' AND Arg = 'FACTURE'", "Factures 2026", "50", false,
         "Factures 2026|42|Non",
         "Modifié sur un autre poste depuis son chargement :\r\nN°/FACTURE, Nombre : 42 gardé, 50 saisi ici "
         "non enregistré"},
        {"the text at both stations, the number here", "'Factures', 41, 0",
         "UPDATE Tables SET Txt = 'Ventes' WHERE Pos = 'N°' AND Arg = 'FACTURE'", "Factures 2026", "2,5",
         false, "Ventes|2.5|Non",
         "Modifié sur un autre poste depuis son chargement :\r\nN°/FACTURE, Texte : Ventes gardé, Factures "
         "2026 saisi ici non enregistré"},
        {"deleted there", "'Factures', 41, 0", "DELETE FROM Tables WHERE Pos = 'N°' AND Arg = 'FACTURE'",
         "Factures 2026", "50", true, nullptr, supprime},
        {"alone, a row of Nulls and only the number typed", "NULL, 41, NULL", nullptr, nullptr, "42", false,
         "|42|Non", ""},
        {"alone, a row of Nulls left as shown", "NULL, NULL, NULL", nullptr, nullptr, nullptr, false,
         "|NULL|Non", ""},
        {"a Null text and flag left as shown, both stored there meanwhile", "NULL, 41, NULL",
         "UPDATE Tables SET Txt = 'Ventes', \"On\" = -1 WHERE Pos = 'N°' AND Arg = 'FACTURE'", nullptr,
         nullptr, false, "Ventes|41|Oui", ""},
        {"a text with CR LF left as shown", "?, 41, 0", nullptr, nullptr, nullptr, false, "l1\r\nl2|41|Non",
         ""},
        {"a text with CR LF, a line added", "?, 41, 0", nullptr, "l1\nl2\nl3", nullptr, false,
         "l1\r\nl2\r\nl3|41|Non", ""},
        {"a text with LF left as shown", "?, 41, 0", nullptr, nullptr, nullptr, false, "l1\nl2|41|Non", "",
         "l1\nl2"},
        {"a text with mixed line ends left as shown", "?, 41, 0", nullptr, nullptr, nullptr, false,
         "l1\r\nl2\nl3\r\n|41|Non", "", "l1\r\nl2\nl3\r\n"},
        {"a text with a lone CR left as shown", "?, 41, 0", nullptr, nullptr, nullptr, false, "l1\rl2|41|Non",
         "", "l1\rl2"},
        // A Null stored there after the load is that station's value, not one left as shown here.
        {"text and flag stored Null there, left as shown here", "'Factures', 41, 0",
         "UPDATE Tables SET Txt = NULL, \"On\" = NULL WHERE Pos = 'N°' AND Arg = 'FACTURE'", nullptr, nullptr,
         false, "NULL|41|NULL", ""},
        {"text stored Null there, typed here", "'Factures', 41, 0",
         "UPDATE Tables SET Txt = NULL WHERE Pos = 'N°' AND Arg = 'FACTURE'", "Ventes 2026", nullptr, false,
         "NULL|41|Non",
         "Modifié sur un autre poste depuis son chargement :\r\nN°/FACTURE, Texte : (vide) gardé, Ventes "
         "2026 "
         "saisi ici non enregistré"},
    };
    tabledesk::frmTables w;
    ASSERT_TRUE(w.Form_Load({}));
    dao::Database& db = tabledesk::etat().Db;
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        db.Execute("DELETE FROM Tables WHERE Pos = 'N°'");
        const QString ligne = QString::fromUtf8(c.ligne);
        db.Execute(QString("INSERT INTO Tables (Pos, Arg, Txt, Nbr, \"On\") VALUES ('N°', 'FACTURE', %1)")
                       .arg(ligne),
                   ligne.startsWith('?') ? QVariantList{QString::fromUtf8(c.lu)} : QVariantList{},
                   dao::dbFailOnError);
        w.CmbPoste->clear();
        w.CmbPoste->addItems(ModTableDesk::ListePostes(db));
        w.CmbPoste->setCurrentText("N°");
        w.CmbPoste_Click();
        ASSERT_EQ(w.Grid->TextMatrix(1, 0), "FACTURE");
        const qsizetype avant = dialogs.Texts().size();
        w.Montre = [&](tabledesk::frmDetail& d) {
            if (c.autre) {
                QProcess autre;
                autre.start(QStringLiteral(STATION), {"sql", path, QString::fromUtf8(c.autre)});
                ASSERT_TRUE(autre.waitForFinished(-1));
                ASSERT_EQ(autre.exitCode(), 0) << autre.readAllStandardError().toStdString();
            }
            if (c.texte) d.Text1_2->setPlainText(QString::fromUtf8(c.texte));
            if (c.nombre) d.Text1_3->setText(QString::fromUtf8(c.nombre));
            if (c.oui) d.Opt1->setChecked(true);
            d.OKButton_Click();
            EXPECT_EQ(d.result(), QDialog::Accepted);
        };
        w.Grid_Click(1);
        dao::Recordset rs =
            db.OpenRecordset("SELECT Txt, Nbr, \"On\" FROM Tables WHERE Pos = 'N°'", dao::dbOpenSnapshot);
        if (c.stocke) {
            ASSERT_FALSE(rs.Eof());
            const auto texte = [](const QVariant& v) {
                if (v.isNull()) return QString("NULL");
                if (v.typeId() == QMetaType::Bool) return QString(v.toBool() ? "Oui" : "Non");
                if (v.typeId() == QMetaType::Float || v.typeId() == QMetaType::Double)
                    return QString::number(v.toDouble());
                return v.toString();
            };
            EXPECT_EQ(texte(rs.Value(0)) + "|" + texte(rs.Value(1)) + "|" + texte(rs.Value(2)),
                      QString::fromUtf8(c.stocke));
        } else {
            EXPECT_TRUE(rs.Eof());
        }
        rs.Close();
        const QStringList dits = dialogs.Texts().mid(avant);
        EXPECT_EQ(dits, c.message.isEmpty() ? QStringList() : QStringList{c.message});
    }
}
#endif

// No database named ends the program, told as it is: Volyra never set up, no INI file, or an INI
// that names none.
TEST_F(TableDeskShow, NoDatabaseInTheIniEndsTheProgram) {
    const QString ini = job + "VOLYRA.INI";
    const struct {
        const char* cas;
        const char* parametrage; // nullptr: no value
        bool fichier;            // the INI file is there, naming no database
        QString dit;
    } cas[] = {
        {"paramétré", "Oui", true, "Pas de nom de base de document dans le fichier INI\n" + ini},
        {"paramétré, sans INI", "Oui", false, "Le fichier INI n'existe pas\n" + ini},
        {"jamais paramétré", nullptr, false, ModDefRegistre::TexteNonParametre("TableDesk")},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.cas);
        dialogs.Clear();
        BaseDeRegistre::SupprimeValeur(HKEY_CURRENT_USER, "SOFTWARE\\Volyra4", "Parametrage");
        if (c.parametrage)
            BaseDeRegistre::EcritRegistreTexte(HKEY_CURRENT_USER, "SOFTWARE\\Volyra4", "Parametrage",
                                               c.parametrage);
        QFile::remove(ini);
        if (c.fichier) APIINI::WriteINIString("VOLYRA", "Fichier", "AUCUN", ini);
        tabledesk::frmTables w;
        EXPECT_FALSE(w.Form_Load({}));
        EXPECT_EQ(dialogs.Texts(), QStringList{c.dit});
    }
}

} // namespace
