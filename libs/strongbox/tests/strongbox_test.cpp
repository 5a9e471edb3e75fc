/*
 * Checks clsStrongboxStore from end to end: a password is saved, the raw registry value is
 * inspected, and the password is read back. The fixture gives each test its own temporary folder,
 * key text and scripted dialogs, so the log, the stored bytes and the boxes shown can be examined
 * separately. Some tests write the value directly through RecordMP, to get old, short, damaged or
 * altered records that SaveMP would not produce. Others make the crypto provider fail for a
 * limited scope.
 */
#include "libs/strongbox/strongboxstore.h"
#include "platform/crypto/cryptotesting.h"
#include "platform/crypto/passrecord.h"
#include "platform/registry/registry.h"
#include "platform/ui/scripted_dialogs.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using StrongboxStore::clsStrongboxStore;
constexpr uint32_t HKCU = registry::HKEY_CURRENT_USER;
const QString kSection = QStringLiteral("SOFTWARE\\Essai\\Coffre");
const QString kNom = QStringLiteral("MotPasse");

class Strongbox : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp_.isValid());
        // Must happen before the first save or read: NomFichierLog looks up TEMP at each call, and
        // a log left by another run would break the checks that expect an empty one.
        for (const char* var : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                                "XDG_STATE_HOME", "XDG_RUNTIME_DIR", "TEMP"})
            qputenv(var, tmp_.path().toLocal8Bit());
        store_.ClefCryptage = QStringLiteral("ClefDuClub");
    }

    // Gives a default Value when the key cannot be opened, so a missing value shows up as a failed
    // comparison in the test.
    registry::Value Stored() const {
        registry::Key k;
        registry::Value v;
        if (registry::RegOpenKeyEx(HKCU, kSection, k) == 0) registry::RegQueryValueEx(k, kNom, v);
        return v;
    }
    // A log that was never created also reads as empty, which is what a save without errors leaves
    // behind.
    static QString Log() {
        QFile f(StrongboxStore::NomFichierLog());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    QTemporaryDir tmp_;
    ui::ScriptedDialogs dialogs_;
    clsStrongboxStore store_;
};

TEST_F(Strongbox, PasswordsComeBackAsSaved) {
    // Place 11 of the cipher is where the password begins, after the 8 characters and the 3-digit
    // length that open the record. A NUL there would shorten the value if it were handled as a C
    // string.
    const QString withNul = crypto::PasswordGivingCipherByte(store_.ClefCryptage, 10, 11, '\0');
    // A cipher that ends with the byte of a blank: trimming would cut the password's last letter.
    const QString endingInBlank = crypto::PasswordGivingCipherByte(store_.ClefCryptage, 26, 36, ' ');
    ASSERT_FALSE(withNul.isEmpty());
    ASSERT_FALSE(endingInBlank.isEmpty());
    // The two texts differ only for the password with blanks around it, which comes back without
    // them.
    const struct {
        QString saved;
        QString read;
    } cases[] = {
        {QString(), QString()},
        {QStringLiteral("a"), QStringLiteral("a")},
        {QStringLiteral("abcdefghijklmnopqrstuvwxyz"), QStringLiteral("abcdefghijklmnopqrstuvwxyz")},
        {QStringLiteral("  entouré  "), QStringLiteral("entouré")},
        {withNul, withNul},
        {endingInBlank, endingInBlank},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(store_.SaveMP(c.saved, HKCU, kSection, kNom)) << c.saved.toStdString();
        const registry::Value v = Stored();
        EXPECT_EQ(v.type, registry::REG_BINARY);
        // One marker byte plus a record of 37: 8 characters, 3 digits of length and a password
        // field of 26. The size is the same for an empty password and for one of 26 letters.
        EXPECT_EQ(v.bytes.size(), 38);
        EXPECT_EQ(v.bytes.at(0), 'Y');
        // A second object shares nothing but the key text, so the password has to come from the
        // registry and not from the first object.
        clsStrongboxStore other;
        other.ClefCryptage = store_.ClefCryptage;
        EXPECT_EQ(other.ReadMP(HKCU, kSection, kNom), c.read) << c.saved.toStdString();
    }
    // Looks at what the last case stored, so endingInBlank has to stay at the end of the table.
    EXPECT_TRUE(Stored().bytes.endsWith(' '));
    EXPECT_TRUE(Log().isEmpty());
    EXPECT_TRUE(dialogs_.Asked().empty());
}

TEST_F(Strongbox, AnotherKeyTextDoesNotGiveThePassword) {
    store_.SaveMP(QStringLiteral("secret"), HKCU, kSection, kNom);
    clsStrongboxStore other;
    other.ClefCryptage = QStringLiteral("AutreClef");
    // Only the difference is checked, as the result of deciphering with another key text is not
    // fixed.
    EXPECT_NE(other.ReadMP(HKCU, kSection, kNom), QStringLiteral("secret"));
}

TEST_F(Strongbox, ASavedPasswordStaysOnLaterDays) {
    clsCryptoFilterBox f;
    const QString old = RecordMP::Construit(QStringLiteral("ancien"), QDate(2019, 5, 4));
    // Written through RecordMP because SaveMP always stamps the current date.
    ASSERT_EQ(RecordMP::EcritValeur(HKCU, kSection, kNom, RecordMP::Encode(f, store_.ClefCryptage, old)), 0);
    EXPECT_EQ(store_.ReadMP(HKCU, kSection, kNom), QStringLiteral("ancien"));
}

TEST_F(Strongbox, TooLongAPasswordIsLoggedAndNotStored) {
    store_.SaveMP(QStringLiteral("avant"), HKCU, kSection, kNom);
    const QByteArray before = Stored().bytes;
    // 27 is one more than the password field holds. The error is raised while the phase is still
    // "Phase 1", before EcritValeur is reached, so the earlier bytes stay.
    EXPECT_FALSE(store_.SaveMP(QString(27, QLatin1Char('a')), HKCU, kSection, kNom));
    EXPECT_EQ(Stored().bytes, before);
    EXPECT_TRUE(Log().contains(
        QStringLiteral(" - SaveMot Erreur : 5 Argument ou appel de procédure incorrect Phase 1\r\n")))
        << Log().toStdString();
}

TEST_F(Strongbox, AMissingKeyIsCreatedAndTheFileStaysPrivate) {
    const QString deep = QStringLiteral("SOFTWARE\\Nouveau\\Chemin\\Profond");
    ASSERT_TRUE(store_.SaveMP(QStringLiteral("x"), HKCU, deep, kNom));
    EXPECT_EQ(store_.ReadMP(HKCU, deep, kNom), QStringLiteral("x"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(registry::UserFile()).constData(), &st), 0);
    // Read and write for the owner, nothing for the group or others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(Strongbox, ARefusedWriteIsReported) {
    EXPECT_FALSE(store_.SaveMP(QStringLiteral("x"), registry::HKEY_LOCAL_MACHINE, kSection, kNom));
    // The name is "WriteBinaryTest" because the enciphered text starts with "Y", and the 5 is the
    // status EcritValeur returned. "Phase 5" shows that Encode had already moved the phase on.
    EXPECT_TRUE(Log().contains(QStringLiteral("WriteBinaryTest Erreur : 5 Accès refusé. Phase 5")))
        << Log().toStdString();
}

TEST_F(Strongbox, MissingOrShortValuesGiveNothingQuietly) {
    EXPECT_EQ(store_.ReadMP(HKCU, kSection, kNom), QString());
    // Exactly 8 characters, the longest value LitMotPasse turns away before calling Decode; no
    // error is raised, so no box appears.
    RecordMP::EcritValeur(HKCU, kSection, kNom, QStringLiteral("Y1234567"));
    EXPECT_EQ(store_.ReadMP(HKCU, kSection, kNom), QString());
    EXPECT_TRUE(dialogs_.Asked().empty());
}

TEST_F(Strongbox, ADamagedValueAsksAbortRetryIgnore) {
    // "X" then codes that unscramble below 0.
    RecordMP::EcritValeur(HKCU, kSection, kNom, QStringLiteral("X") + QString(12, QChar(1)));
    // The answer is queued before the read, which asks for it while it runs. The 13 characters
    // stored pass the length check, so the failure comes from decoding.
    dialogs_.Answer(ui::vbAbort);
    EXPECT_EQ(store_.ReadMP(HKCU, kSection, kNom), QString());
    ASSERT_EQ(dialogs_.Asked().size(), 1u);
    EXPECT_EQ(dialogs_.Asked()[0].title, QStringLiteral("clsStrongboxStore.ReadMP"));
    EXPECT_TRUE(dialogs_.Asked()[0].text.startsWith(QStringLiteral("5")))
        << dialogs_.Asked()[0].text.toStdString();
    EXPECT_TRUE(
        dialogs_.Asked()[0].text.contains(QStringLiteral("Argument ou appel de procédure incorrect")));
}

TEST_F(Strongbox, FallsBackToTheScrambleWhenTheFilterGivesTheRecordBack) {
    {
        // The fault ends with this block, so the read below runs with a working provider and
        // depends on the "X" marker alone to choose the unscrambling.
        crypto::ScopedFaultyProvider fault(crypto::FaultyStep::Encrypt);
        ASSERT_TRUE(store_.SaveMP(QStringLiteral("brouillé"), HKCU, kSection, kNom));
    }
    EXPECT_EQ(Stored().bytes.at(0), 'X');
    EXPECT_EQ(store_.ReadMP(HKCU, kSection, kNom), QStringLiteral("brouillé"));
}

TEST_F(Strongbox, AnUnusableProviderStoresALoneY) {
    crypto::ScopedFaultyProvider fault(crypto::FaultyStep::Acquire);
    ASSERT_TRUE(store_.SaveMP(QStringLiteral("x"), HKCU, kSection, kNom));
    EXPECT_EQ(Stored().bytes, QByteArray("Y"));
    // One character is under the length limit of LitMotPasse, so the read ends before the provider
    // is needed, although the fault is still active.
    EXPECT_EQ(store_.ReadMP(HKCU, kSection, kNom), QString());
}

} // namespace

namespace {

// One changed digit of the length field makes the password swallow the start of the filler;
// what is left of the filler still matches, so only the password's own tail can tell it.
TEST_F(Strongbox, ALengthFieldMadeLargerReadsAsNoRecord) {
    clsCryptoFilterBox f;
    const QString record = RecordMP::Construit(QStringLiteral("secret"), QDate(2025, 3, 9));
    ASSERT_EQ(record.mid(8, 3), QStringLiteral("006"));
    // With "016" the password would be "secret" plus 10 characters of filler, with "007" plus a
    // single one, and "026" takes the whole field. A single swallowed character must be enough to
    // refuse the record.
    for (const char* longueur : {"016", "007", "026"}) {
        QString altere = record;
        altere.replace(8, 3, QString::fromLatin1(longueur));
        ASSERT_EQ(
            RecordMP::EcritValeur(HKCU, kSection, kNom, RecordMP::Encode(f, store_.ClefCryptage, altere)), 0);
        EXPECT_EQ(store_.ReadMP(HKCU, kSection, kNom), QString()) << longueur;
    }
    EXPECT_TRUE(dialogs_.Asked().empty());
}

// A password whose last character is the filler's at that place could not be told from a
// shorter one: it is refused when saved, rather than stored to read back as nothing.
TEST_F(Strongbox, APasswordEndingLikeTheFillerIsRefusedWhenSaved) {
    // Stored first so that the refused save has something to overwrite; unchanged bytes then prove
    // that nothing was written.
    ASSERT_TRUE(store_.SaveMP(QStringLiteral("avant"), HKCU, kSection, kNom));
    const QByteArray avant = Stored().bytes;
    // Saved with length 006, it would look the same as "secre" whose length was changed from 005
    // to 006.
    EXPECT_FALSE(store_.SaveMP(QStringLiteral("secre2"), HKCU, kSection, kNom)); // the filler's 6th is '2'
    EXPECT_EQ(Stored().bytes, avant);
    EXPECT_TRUE(Log().contains(QStringLiteral("SaveMot Erreur : 5 Mot de passe refusé")))
        << Log().toStdString();
    // Same length, with only the last character changed: the refusal depends on that character and
    // not on the rest of the password.
    ASSERT_TRUE(store_.SaveMP(QStringLiteral("secre3"), HKCU, kSection, kNom));
    EXPECT_EQ(store_.ReadMP(HKCU, kSection, kNom), QStringLiteral("secre3"));
}

} // namespace
