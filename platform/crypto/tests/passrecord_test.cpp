/*
 * Follows a password from its fixed 37-character record to the form that is stored, and back.
 * Construit lays out the date, the length, the password and a filler; Encode puts "Y" before the
 * enciphered record or "X" before the scrambled one; Decode undoes either, and MotPasse gives the
 * password or nothing. The later tests write and read such text as a registry value, in a
 * temporary home folder. The filter box and its injected faults decide which stored form Encode
 * produces.
 */
#include "platform/crypto/cryptotesting.h"
#include "platform/crypto/passrecord.h"
#include "platform/error/runerror.h"

#include "platform/registry/registry.h"
#include "platform/registry/tests/fichiers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString kPhrase = QStringLiteral("JoelBrimwick");
// A day and month of one digit show both the order and the zero padding: 9 March 2024 is written
// "09032024".
const QDate kJour(2024, 3, 9);

// 8 characters of date, 3 of length and 26 shared by password and filler make 37. For "abc" the
// password starts at 11 and the filler at 14.
TEST(RecordMP, HasItsFixedLayout) {
    const QString r = RecordMP::Construit(QStringLiteral("abc"), kJour);
    EXPECT_EQ(r.size(), 37);
    EXPECT_TRUE(r.startsWith(QStringLiteral("09032024003abc")));
    const QString vide = RecordMP::Construit(QString(), kJour);
    EXPECT_EQ(vide.size(), 37);
    EXPECT_TRUE(vide.startsWith(QStringLiteral("09032024000")));
    // The filler's tail follows the password: an empty one carries it whole.
    EXPECT_TRUE(vide.endsWith(r.mid(14)));
    // A password of 26 fills the whole room, so no filler is left and the record is still 37 long.
    const QString plein = RecordMP::Construit(QString(26, QLatin1Char('z')), kJour);
    EXPECT_EQ(plein, QStringLiteral("09032024026") + QString(26, QLatin1Char('z')));
}

TEST(RecordMP, LongerThanTwentySixIsRefused) {
    // Written as try and catch because the error's number is checked as well as its type; FAIL
    // covers the case where nothing is thrown.
    try {
        RecordMP::Construit(QString(27, QLatin1Char('a')), kJour);
        FAIL();
    } catch (const RunError& e) {
        EXPECT_EQ(e.Number(), 5);
    }
}

TEST(RecordMP, ReadsBackThroughBothForms) {
    // The empty password must come back as a password that is empty, which MotPasse keeps apart
    // from no password at all. Blanks at the ends are lost: "  entouré  " comes back as "entouré".
    const QString passwords[] = {QString(), QStringLiteral("a"), QStringLiteral("abcdefghijklmnopqrstuvwxyz"),
                                 QStringLiteral("  entouré  "), QStringLiteral("Clé€")};
    for (const QString& p : passwords) {
        clsCryptoFilterBox f;
        const QString record = RecordMP::Construit(p, kJour);
        const QString y = RecordMP::Encode(f, kPhrase, record);
        ASSERT_TRUE(y.startsWith(QLatin1Char('Y')));
        // One letter for the form and 37 cipher characters, since RC4 keeps the length.
        EXPECT_EQ(y.size(), 38);
        EXPECT_EQ(RecordMP::Decode(f, kPhrase, y), record);
        EXPECT_EQ(RecordMP::MotPasse(RecordMP::Decode(f, kPhrase, y), kJour), p.trimmed());
        // Built by hand because Encode, with a working provider, gives the "Y" form.
        const QString x = QStringLiteral("X") + RecordMP::Brouille(record);
        EXPECT_EQ(RecordMP::MotPasse(RecordMP::Decode(f, kPhrase, x), kJour), p.trimmed());
    }
}

// The shift is the position counted from 1: a+1 is b, b+2 is d, c+3 is f. A result outside one
// byte is refused: 0xFF+1 is too large, and 1 in second place would become -1.
TEST(RecordMP, ScrambleShiftsByPosition) {
    EXPECT_EQ(RecordMP::Brouille(QStringLiteral("abc")), QStringLiteral("bdf"));
    EXPECT_EQ(RecordMP::Debrouille(QStringLiteral("bdf")), QStringLiteral("abc"));
    EXPECT_THROW(RecordMP::Brouille(QString(QChar(0xFF))), RunError);
    EXPECT_THROW(RecordMP::Debrouille(QStringLiteral("a\x01")), RunError);
}

TEST(RecordMP, OnlyTheDayItWasBuiltCountsWhenAsked) {
    const QString r = RecordMP::Construit(QStringLiteral("pw"), kJour.addDays(-1));
    EXPECT_FALSE(RecordMP::MotPasse(r, kJour).has_value());
    EXPECT_EQ(RecordMP::MotPasse(r), QStringLiteral("pw")) << "the store ignores the date";
    // Passing no date leaves the day unchecked, so this refusal comes from the rest of the record.
    EXPECT_FALSE(RecordMP::MotPasse(QStringLiteral("09032024x1 abc"), std::nullopt).has_value());
    EXPECT_FALSE(RecordMP::MotPasse(QStringLiteral("0903202X003abc"), kJour).has_value());
    // A plain record with no "X" or "Y" in front is read as it stands.
    clsCryptoFilterBox f;
    EXPECT_EQ(RecordMP::MotPasse(
                  RecordMP::Decode(f, kPhrase, RecordMP::Construit(QStringLiteral("abc"), kJour)), kJour),
              QStringLiteral("abc"));
}

// The filler after the password is known: a record whose length, filler or phrase is not the
// one it was built with is no record rather than another password.
TEST(RecordMP, AnAlteredRecordIsNoRecord) {
    const QString record = RecordMP::Construit(QStringLiteral("secret"), kJour);
    // The untouched record must be readable first, or the refusals below would prove nothing.
    ASSERT_EQ(RecordMP::MotPasse(record, kJour), QStringLiteral("secret"));
    // A length made shorter, or a byte of the filler changed.
    for (const auto& [at, c] : {std::pair{10, '5'}, {10, '0'}, {17, '#'}, {20, '#'}, {36, '#'}}) {
        // "secret" has 6 letters, so index 10 is the last digit of "006" and the filler runs from
        // 17 to 36. The cases turn the length into 5 or 0, then change the filler at its start,
        // inside it and at its end.
        QString altered = record;
        altered[at] = QLatin1Char(c);
        EXPECT_FALSE(RecordMP::MotPasse(altered, kJour).has_value()) << at;
    }
    EXPECT_FALSE(RecordMP::MotPasse(record.left(36), kJour).has_value());
    EXPECT_FALSE(RecordMP::MotPasse(QStringLiteral("09032024003abcfiller"), kJour).has_value());
    // The length 99 is a valid number but goes beyond the 26 characters there are.
    EXPECT_FALSE(
        RecordMP::MotPasse(QStringLiteral("09032024099") + QString(26, QLatin1Char('x'))).has_value());
    clsCryptoFilterBox f;
    const QString y = RecordMP::Encode(f, kPhrase, record);
    // RC4 does not notice a wrong key and simply gives other characters; the record's own layout
    // is what exposes the wrong phrase.
    EXPECT_FALSE(
        RecordMP::MotPasse(RecordMP::Decode(f, QStringLiteral("AutrePhrase"), y), kJour).has_value());
}

// When enciphering fails, the box gives the record back unchanged. Storing that behind "Y" would
// leave the password in clear and unreadable by Decode, so the "X" form is stored instead, and it
// still reads back.
TEST(RecordMP, FilterGivingTheRecordBackStoresTheScrambledForm) {
    crypto::ScopedFaultyProvider fault(crypto::FaultyStep::Encrypt, crypto::NTE_BAD_KEY);
    clsCryptoFilterBox f;
    const QString record = RecordMP::Construit(QStringLiteral("abc"), kJour);
    QString phase;
    const QString v = RecordMP::Encode(f, kPhrase, record, &phase);
    EXPECT_EQ(v, QStringLiteral("X") + RecordMP::Brouille(record));
    EXPECT_EQ(phase, QStringLiteral("Phase 4"));
    EXPECT_EQ(RecordMP::MotPasse(RecordMP::Decode(f, kPhrase, v), kJour), QStringLiteral("abc"));
}

// Here the box stops before enciphering and its output stays empty. That is not the record given
// back, so the scrambled form is not used and nothing follows the "Y".
TEST(RecordMP, UnusableProviderStoresALoneY) {
    crypto::ScopedFaultyProvider fault(crypto::FaultyStep::Acquire, crypto::NTE_BAD_KEY);
    clsCryptoFilterBox f;
    EXPECT_EQ(RecordMP::Encode(f, kPhrase, RecordMP::Construit(QStringLiteral("abc"), kJour)),
              QStringLiteral("Y"));
}

// The decimal separator is dropped, so 1.25 with two decimals becomes 125 and then "00125". A
// number too long for the width loses its leading digits: 12345 in 3 gives "345".
TEST(RecordMP, FormatNumeroPadsOrKeepsTheEnd) {
    EXPECT_EQ(RecordMP::FormatNumero(7, 3, 0), QStringLiteral("007"));
    EXPECT_EQ(RecordMP::FormatNumero(26, 3, 0), QStringLiteral("026"));
    EXPECT_EQ(RecordMP::FormatNumero(1.25, 5, 2), QStringLiteral("00125"));
    EXPECT_EQ(RecordMP::FormatNumero(12345, 3, 0), QStringLiteral("345"));
}

} // namespace

namespace {

// Points the home and XDG folders at a temporary one before each test, so that the user's real
// registry file is neither read nor changed.
class RecordValue : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so nothing is written without
        // the temporary folder.
        ASSERT_TRUE(tmp_.isValid());
        for (const char* var : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                                "XDG_STATE_HOME", "XDG_RUNTIME_DIR"})
            qputenv(var, tmp_.path().toLocal8Bit());
    }
    QTemporaryDir tmp_;
};

TEST_F(RecordValue, BinaryValueComesBackWhole) {
    const QString key = QStringLiteral("SOFTWARE\\Essai\\Coffre");
    // NUL bytes and blanks at both ends are cipher bytes like any other.
    const QString texte =
        QStringLiteral(" Y") + QChar(0) + QStringLiteral("é€ ") + QChar(0) + QStringLiteral("  ");
    ASSERT_EQ(RecordMP::EcritValeur(registry::HKEY_CURRENT_USER, key, QStringLiteral("MP"), texte), 0);
    EXPECT_EQ(RecordMP::LitValeur(registry::HKEY_CURRENT_USER, key, QStringLiteral("MP")), texte);
    // A missing value reads as an empty string, not as an error.
    EXPECT_EQ(RecordMP::LitValeur(registry::HKEY_CURRENT_USER, key, QStringLiteral("Absent")), QString());
}

// A user's registry file beyond a bound refuses the record's write, and its status text says that
// bound as the registry found it, not a damage.
TEST_F(RecordValue, AFileBeyondABoundIsToldByItsBound) {
    // QFile creates the file but not its folder, which the new temporary home does not have yet.
    QDir().mkpath(QFileInfo(registry::UserFile()).path());
    QFile f(registry::UserFile());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // 513 is one level past the bound of 512 that the message below names.
    ASSERT_TRUE(f.write(registre_fichiers::Profond(513)) > 0);
    // Closing flushes the content to disk before the registry reads the file.
    f.close();
    const long rc = RecordMP::EcritValeur(registry::HKEY_CURRENT_USER, QStringLiteral("SOFTWARE\\Essai"),
                                          QStringLiteral("MP"), QStringLiteral("Y"));
    EXPECT_EQ(rc, registry::ERROR_BADDB);
    EXPECT_EQ(RecordMP::TexteStatut(rc),
              "La base de registre ne peut être écrite : une clé y est à plus de 512 "
              "niveaux de profondeur, et il est gardé tel quel.");
}

// A refusal comes back as a status code and not as an exception, so a caller that ignores the
// result would take the record for stored.
TEST_F(RecordValue, RefusedWriteGivesItsStatus) {
    EXPECT_EQ(RecordMP::EcritValeur(registry::HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Essai"),
                                    QStringLiteral("MP"), QStringLiteral("Y")),
              registry::ERROR_ACCESS_DENIED);
}

} // namespace
