/*
 * Runs KeyWarden against real bases in an isolated home and plays the user in its modal dialog. An
 * action is queued with OnDialog or NoDialog before the call, because KeyWarden does not return
 * until the dialog closes; the dialog's own event loop then runs the action. What is checked
 * afterwards is the returned password, SaveDay, the stored day record and, after a change, which
 * password opens the base. Questions asked through ui::dialogs() are recorded and answered by
 * dialogs_.
 */
#include "libs/keywarden/clskeywarden.h"
#include "libs/keywarden/frmkeywarden.h"
#include "libs/keywarden/modkeywarden.h"
#include "platform/crypto/cryptotesting.h"
#include "platform/crypto/passrecord.h"
#include "platform/dao/dao.h"
#include "platform/registry/registry.h"
#include "platform/shell/tests/isolated_home.h"
#include "platform/ui/scripted_dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

using PrjKeyWarden::AucunMotPasse;
using PrjKeyWarden::clsKeyWarden;
constexpr uint32_t HKCU = registry::HKEY_CURRENT_USER;

// QApplication keeps references to argc and argv for its whole life, so they are static like the
// application itself. One instance serves the whole run, since Qt allows no second one at a time.
QApplication& App() {
    static int argc = 1;
    static char name[] = "keywarden_tests";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

class KeyWarden : public ::testing::Test {
protected:
    void SetUp() override {
        App();
        base_ = Base(QStringLiteral("Expo.mdb"), QStringLiteral("secret"));
        // With no wait, a base in use is reported at once. The setting outlives the test, so
        // TearDown sets it to 10000 again.
        dao::DBEngine::SetBusyTimeout(0);
    }
    void TearDown() override { dao::DBEngine::SetBusyTimeout(10000); }

    // A database in the isolated home, protected by the password when one is given.
    QString Base(const QString& relative, const QString& password) {
        const QString path = QDir(home_.path()).filePath(relative);
        // The relative name may hold a folder, as in "autre/Expo.mdb", which must exist before the
        // base is created.
        QDir().mkpath(QFileInfo(path).path());
        dao::Database db = dao::DBEngine::CreateDatabase(
            path, password.isEmpty() ? QString() : QStringLiteral(";pwd=") + password);
        dao::TableDef table(QStringLiteral("Essai"));
        table.Fields.emplace_back(QStringLiteral("N"), dao::dbLong);
        db.CreateTable(table);
        db.Close();
        return path;
    }
    // Tells whether the password opens the base. A refusal must carry error 3031; another number
    // fails the test as well, so a base that is locked or missing is not taken for a wrong
    // password.
    static bool Opens(const QString& path, const QString& password) {
        try {
            dao::DBEngine::OpenDatabase(path, false, false, ModKeyWarden::Connexion(password)).Close();
            return true;
        } catch (const dao::Error& e) {
            EXPECT_EQ(e.Number(), 3031);
            return false;
        }
    }
    // Acts on the dialog once it is shown; a dialog the actions leave open is a failure, and is cancelled.
    static void OnDialog(std::function<void(frmKeyWarden&)> act) {
        // The action is copied into the timer because it runs after OnDialog has returned. Locals
        // that the action itself captures by reference must live until KeyWarden returns.
        QTimer::singleShot(0, [act] {
            frmKeyWarden* d = nullptr;
            // The dialog is a local variable of KeyWarden, so it can be reached only through the
            // application's list of windows.
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* f = qobject_cast<frmKeyWarden*>(w); f && f->isVisible()) d = f;
            if (!d) {
                ADD_FAILURE() << "no dialog";
                return;
            }
            act(*d);
            // Cancelling ends exec(); without it a failed action would leave the test waiting for
            // ever. It also covers an ASSERT in the action, which leaves the action but not the
            // test.
            if (d->isVisible()) {
                ADD_FAILURE() << "the dialog stayed open";
                d->CancelButton_Click();
            }
        });
    }
    static void Type(frmKeyWarden& d, const QString& password) { d.TxtKeyWarden[0]->setText(password); }
    // Must be followed by processEvents() after the call: when no dialog runs a loop, the timer is
    // still pending and would cancel the next dialog instead.
    static void NoDialog() {
        QTimer::singleShot(0, [] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* f = qobject_cast<frmKeyWarden*>(w); f && f->isVisible()) {
                    ADD_FAILURE() << "a dialog was shown";
                    f->CancelButton_Click();
                }
        });
    }
    static QString Valeur(const QString& nom) {
        return RecordMP::LitValeur(HKCU, ModKeyWarden::CleJour, nom);
    }
    // Spells the default prefix out rather than calling NomValeurPour, so that a change of the
    // stored name is noticed. The file must exist, as the canonical path is empty otherwise.
    QString NomParDefaut(const QString& path) const {
        return QStringLiteral("RQFrenchPrjKeyWarden") + QFileInfo(path).canonicalFilePath();
    }

    IsolatedHome home_; // the registry and the day's passwords of a test stay in its own folder
    ui::ScriptedDialogs dialogs_;
    QString base_;
    clsKeyWarden kw_;
};

// The missing file is noticed before the dialog is built, so SaveDay keeps the value it had on
// entry.
TEST_F(KeyWarden, AMissingFileGivesTwoNulsWithoutADialog) {
    kw_.SaveDay = true;
    NoDialog();
    EXPECT_EQ(kw_.KeyWarden(QDir(home_.path()).filePath(QStringLiteral("absente.mdb"))), AucunMotPasse());
    EXPECT_TRUE(kw_.SaveDay);
    QCoreApplication::processEvents();
}

TEST_F(KeyWarden, AWrongPasswordKeepsTheDialogThenTheRightOneIsReturned) {
    kw_.frmCaption = QStringLiteral("Base protégée");
    OnDialog([](frmKeyWarden& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Base protégée"));
        EXPECT_EQ(d.Stb1Panel1->text(), QStringLiteral("Expo.mdb"));
        EXPECT_TRUE(d.CmdChange->isHidden());
        EXPECT_TRUE(d.ChkSave->isHidden());
        Type(d, QStringLiteral("faux"));
        // The refusal happens inside the same exec(), so the action can go on and type again in
        // the dialog that is still shown.
        d.OKButton_Click();
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(d.Stb2Panel1->text(), QStringLiteral("Mot de passe invalide"));
        Type(d, QStringLiteral("secret"));
        d.OKButton_Click();
    });
    EXPECT_EQ(kw_.KeyWarden(base_), QStringLiteral("secret"));
    EXPECT_FALSE(kw_.SaveDay);
    EXPECT_TRUE(Valeur(NomParDefaut(base_)).isEmpty()) << "nothing remembered without the box";
}

TEST_F(KeyWarden, ARememberedPasswordIsGivenForTheDayUnlessForced) {
    kw_.AfficheSaveKeyWarden = true;
    OnDialog([](frmKeyWarden& d) {
        Type(d, QStringLiteral("secret"));
        d.ChkSave->setChecked(true);
        d.OKButton_Click();
    });
    EXPECT_EQ(kw_.KeyWarden(base_), QStringLiteral("secret"));
    EXPECT_TRUE(kw_.SaveDay);
    // Only the leading letter is checked here; the rest of the stored value is enciphered.
    EXPECT_TRUE(Valeur(NomParDefaut(base_)).startsWith(QLatin1Char('Y')));

    clsKeyWarden again;
    NoDialog();
    EXPECT_EQ(again.KeyWarden(base_), QStringLiteral("secret"));
    QCoreApplication::processEvents();

    // The valid record from the first call is still stored, so getting the two NULs after a cancel
    // shows that it was not read.
    again.ForcePW = true;
    OnDialog([](frmKeyWarden& d) { d.CancelButton_Click(); });
    EXPECT_EQ(again.KeyWarden(base_), AucunMotPasse());
}

// The record is built and enciphered as MemoriseJour would do it, with the default phrase and the
// default name; only the date differs. The refusal can therefore come from nothing but the day.
TEST_F(KeyWarden, YesterdaysRecordIsRefused) {
    clsCryptoFilterBox f;
    const QString hier = RecordMP::Construit(QStringLiteral("secret"), QDate::currentDate().addDays(-1));
    RecordMP::EcritValeur(HKCU, ModKeyWarden::CleJour, NomParDefaut(base_),
                          RecordMP::Encode(f, ModKeyWarden::PhraseParDefaut, hier));
    bool shown = false;
    OnDialog([&](frmKeyWarden& d) {
        shown = true;
        d.CancelButton_Click();
    });
    EXPECT_EQ(kw_.KeyWarden(base_), AucunMotPasse());
    EXPECT_TRUE(shown);
    // Read on a later day, the record is deleted: the password no longer sits in the settings.
    EXPECT_TRUE(Valeur(NomParDefaut(base_)).isEmpty());
}

// A NUL inside the cipher would cut the value short if it were stored or read as a terminated
// string. The helper supplies a password whose record has such a byte, and an empty answer from it
// stops the test.
TEST_F(KeyWarden, ARecordWhoseCipherHoldsANulIsRememberedWhole) {
    const QString password = crypto::PasswordGivingCipherByte(ModKeyWarden::PhraseParDefaut, 8, 11, '\0');
    ASSERT_FALSE(password.isEmpty());
    const QString base = Base(QStringLiteral("nul/Nul.mdb"), password);
    kw_.SaveDay = true;
    OnDialog([&](frmKeyWarden& d) {
        Type(d, password);
        d.OKButton_Click();
    });
    ASSERT_EQ(kw_.KeyWarden(base), password);
    // Confirms that the stored value really holds the NUL; without this the second call would
    // prove nothing about it.
    EXPECT_TRUE(Valeur(NomParDefaut(base)).contains(QChar(0)));
    clsKeyWarden again;
    NoDialog();
    EXPECT_EQ(again.KeyWarden(base), password);
    QCoreApplication::processEvents();
}

// Both ways out return the two NULs with the box ticked, and they differ in SaveDay alone: a
// cancel reports the tick, the close box reports false.
TEST_F(KeyWarden, CancellingReportsTheBoxButTheCloseBoxDoesNot) {
    kw_.AfficheSaveKeyWarden = true;
    OnDialog([](frmKeyWarden& d) {
        d.ChkSave->setChecked(true);
        d.CancelButton_Click();
    });
    EXPECT_EQ(kw_.KeyWarden(base_), AucunMotPasse());
    EXPECT_TRUE(kw_.SaveDay);

    OnDialog([](frmKeyWarden& d) {
        d.ChkSave->setChecked(true);
        d.close();
    });
    EXPECT_EQ(kw_.KeyWarden(base_), AucunMotPasse());
    EXPECT_FALSE(kw_.SaveDay);
}

// An empty password is a valid result and differs from the two NULs that mean none was obtained,
// so a caller must compare with AucunMotPasse() and not test for emptiness.
TEST_F(KeyWarden, AnUnprotectedBaseOpensWithAnEmptyPassword) {
    const QString libre = Base(QStringLiteral("Libre.mdb"), QString());
    OnDialog([](frmKeyWarden& d) { d.OKButton_Click(); });
    EXPECT_EQ(kw_.KeyWarden(libre), QString());
}

// AfficheSaveKeyWarden stays false, so the box is hidden, yet SaveDay ticks it. OKButton_Click
// looks at the tick and not at the visibility, and the record is written.
TEST_F(KeyWarden, ATickedHiddenBoxStillRemembers) {
    kw_.SaveDay = true;
    OnDialog([](frmKeyWarden& d) {
        EXPECT_TRUE(d.ChkSave->isHidden());
        EXPECT_TRUE(d.ChkSave->isChecked());
        Type(d, QStringLiteral("secret"));
        d.OKButton_Click();
    });
    EXPECT_EQ(kw_.KeyWarden(base_), QStringLiteral("secret"));
    EXPECT_TRUE(kw_.SaveDay);
    EXPECT_EQ(ModKeyWarden::LitJour(Valeur(NomParDefaut(base_))), QStringLiteral("secret"));
}

TEST_F(KeyWarden, RecordsAreKeyedByTheFullPath) {
    // Same file name in another folder, with another password: a record keyed by the name alone
    // would hand the first base's password to this one.
    const QString twin = Base(QStringLiteral("autre/Expo.mdb"), QStringLiteral("jumeau"));
    kw_.Clef = QStringLiteral("Outil_");
    kw_.SaveDay = true;
    OnDialog([](frmKeyWarden& d) {
        Type(d, QStringLiteral("secret"));
        d.OKButton_Click();
    });
    ASSERT_EQ(kw_.KeyWarden(base_), QStringLiteral("secret"));
    // Clef takes the place of the whole default prefix; it is not added to it.
    EXPECT_EQ(ModKeyWarden::NomValeur, QStringLiteral("Outil_") + QFileInfo(base_).canonicalFilePath());
    EXPECT_FALSE(Valeur(ModKeyWarden::NomValeur).isEmpty());

    // The base of the same name elsewhere has no record: it asks.
    bool shown = false;
    OnDialog([&](frmKeyWarden& d) {
        shown = true;
        Type(d, QStringLiteral("jumeau"));
        d.OKButton_Click();
    });
    EXPECT_EQ(kw_.KeyWarden(twin), QStringLiteral("jumeau"));
    EXPECT_TRUE(shown);
}

// The record is written under the default phrase, then the setting is changed. The second call
// finds the record but cannot read it, so it falls back to asking.
TEST_F(KeyWarden, ThePassPhraseIsASetting) {
    kw_.SaveDay = true;
    OnDialog([](frmKeyWarden& d) {
        Type(d, QStringLiteral("secret"));
        d.OKButton_Click();
    });
    ASSERT_EQ(kw_.KeyWarden(base_), QStringLiteral("secret"));
    // Under another phrase the record no longer reads.
    registry::Key k;
    registry::RegCreateKeyEx(HKCU, ModKeyWarden::CleComposant, k);
    registry::RegSetValueEx(k, ModKeyWarden::ValeurPhrase,
                            registry::Value::Sz(QStringLiteral("AutrePhrase")));
    bool shown = false;
    OnDialog([&](frmKeyWarden& d) {
        shown = true;
        d.CancelButton_Click();
    });
    clsKeyWarden again;
    EXPECT_EQ(again.KeyWarden(base_), AucunMotPasse());
    EXPECT_TRUE(shown);
}

// Walks through the whole change: a wrong current password, then the right one, then two new ones
// that differ, then the same two. With SaveDay set, the box is ticked from the start, so the
// record must hold the new password and not the old one.
TEST_F(KeyWarden, ChangingThePasswordLeavesTheBaseOnlyUnderTheNewOne) {
    kw_.ChangeKeyWarden = true;
    kw_.SaveDay = true;
    OnDialog([](frmKeyWarden& d) {
        EXPECT_FALSE(d.CmdChange->isHidden());
        Type(d, QStringLiteral("faux"));
        d.CmdChange_Click();
        EXPECT_EQ(d.Stb2Panel1->text(), QStringLiteral("Mot de passe invalide"));
        EXPECT_TRUE(d.FrameNew->isHidden());
        Type(d, QStringLiteral("secret"));
        d.CmdChange_Click();
        // Stops the action if the change page did not open, since what follows types into it;
        // OnDialog then cancels the dialog.
        ASSERT_FALSE(d.FrameNew->isHidden());
        EXPECT_TRUE(d.Frame->isHidden());
        EXPECT_EQ(d.FrameNew->y(), 0);
        EXPECT_EQ(d.TxtKeyWarden[1]->maxLength(), 14);
        d.TxtKeyWarden[1]->setText(QStringLiteral("neuf"));
        d.TxtKeyWarden[2]->setText(QStringLiteral("Neuf"));
        // The two texts differ by the case of one letter, which is enough to be refused.
        d.CmdChkOk_Click();
        EXPECT_EQ(d.Stb2Panel1->text(), QStringLiteral("les nouveaux mots de passe ne sont pas identique"));
        d.TxtKeyWarden[2]->setText(QStringLiteral("neuf"));
        d.CmdChkOk_Click();
    });
    EXPECT_EQ(kw_.KeyWarden(base_), QStringLiteral("neuf"));
    EXPECT_FALSE(Opens(base_, QStringLiteral("secret")));
    EXPECT_TRUE(Opens(base_, QStringLiteral("neuf")));
    EXPECT_EQ(ModKeyWarden::LitJour(Valeur(NomParDefaut(base_))), QStringLiteral("neuf"));
}

// A password with a semicolon is refused while the base is open exclusively. CmdchgCancel_Click
// then closes it, and the last check needs that too: the base must open again, with the old
// password.
TEST_F(KeyWarden, ACancelledChangeLeavesThePassword) {
    kw_.ChangeKeyWarden = true;
    OnDialog([](frmKeyWarden& d) {
        Type(d, QStringLiteral("secret"));
        d.CmdChange_Click();
        d.TxtKeyWarden[1]->setText(QStringLiteral("a;b"));
        d.TxtKeyWarden[2]->setText(QStringLiteral("a;b"));
        d.CmdChkOk_Click();
        EXPECT_EQ(d.Stb2Panel1->text(),
                  QStringLiteral("Le mot de passe ne peut pas contenir de point-virgule"));
        d.CmdchgCancel_Click();
        EXPECT_TRUE(d.FrameNew->isHidden());
        EXPECT_FALSE(d.Frame->isHidden());
        d.CancelButton_Click();
    });
    EXPECT_EQ(kw_.KeyWarden(base_), AucunMotPasse());
    EXPECT_TRUE(Opens(base_, QStringLiteral("secret")));
}

TEST_F(KeyWarden, ABaseInUseCannotChangeItsPassword) {
    dao::Database other = dao::DBEngine::OpenDatabase(base_, false, false, ModKeyWarden::Connexion("secret"));
    // The pending transaction keeps the base in use, so the exclusive opening of CmdChange_Click
    // fails with 3356. It starts before the dialog and is rolled back only after it.
    other.BeginTrans(true);
    kw_.ChangeKeyWarden = true;
    OnDialog([](frmKeyWarden& d) {
        Type(d, QStringLiteral("secret"));
        d.CmdChange_Click();
        EXPECT_TRUE(d.FrameNew->isHidden());
        d.CancelButton_Click();
    });
    EXPECT_EQ(kw_.KeyWarden(base_), AucunMotPasse());
    other.Rollback();
    // The count is asserted before the first entry is read, since an empty list has none.
    ASSERT_EQ(dialogs_.Asked(ui::Question::MsgBox).size(), 1u);
    EXPECT_TRUE(
        dialogs_.Asked()[0].text.startsWith(QStringLiteral("Impossible de changer le mot de passe\n")));
    EXPECT_EQ(dialogs_.Asked()[0].style, ui::vbOKOnly);
}

TEST_F(KeyWarden, APasswordTooLongToRememberAsksAbortRetryIgnore) {
    // A day record takes at most 26 characters, so 27 is the shortest length that fails. The
    // password itself still opens the base.
    const QString longue(27, QLatin1Char('L'));
    const QString base = Base(QStringLiteral("Longue.mdb"), longue);
    kw_.SaveDay = true;
    // The answer is queued beforehand because the question comes up inside OKButton_Click. Ignore
    // skips the failed remembering and goes on to the step that accepts the password.
    dialogs_.Answer(ui::vbIgnore);
    OnDialog([&](frmKeyWarden& d) {
        Type(d, longue);
        d.OKButton_Click();
    });
    EXPECT_EQ(kw_.KeyWarden(base), longue);
    ASSERT_EQ(dialogs_.Asked().size(), 1u);
    EXPECT_EQ(dialogs_.Asked()[0].title, QStringLiteral("OKButton_Click"));
    // The box shows the number of the error on the first line and its text on the second.
    EXPECT_EQ(dialogs_.Asked()[0].text, QStringLiteral("5\nArgument ou appel de procédure incorrect"));
    EXPECT_EQ(dialogs_.Asked()[0].style, ui::vbAbortRetryIgnore + ui::vbQuestion);
}

// The guard keeps the provider failing until the end of the test, over both calls. The password
// still opens the base, so what is lost is the remembering alone.
TEST_F(KeyWarden, AnUnusableProviderAsksEveryTime) {
    crypto::ScopedFaultyProvider fault(crypto::FaultyStep::Acquire);
    kw_.SaveDay = true;
    for (int call = 0; call < 2; ++call) {
        bool shown = false;
        OnDialog([&](frmKeyWarden& d) {
            shown = true;
            Type(d, QStringLiteral("secret"));
            d.OKButton_Click();
        });
        EXPECT_EQ(kw_.KeyWarden(base_), QStringLiteral("secret"));
        EXPECT_TRUE(shown);
    }
    // The record holds its leading letter and no cipher. At 1 character it is not over the 8 that
    // KeyWarden requires, so the second call does not try to read it and asks again.
    EXPECT_EQ(Valeur(NomParDefaut(base_)), QStringLiteral("Y"));
}

} // namespace
