/*
 * Drives the filter box through its public fields (Password and InBuffer in, OutBuffer, MsgError
 * and Status out) and makes one provider step fail at a time. Status is 0 after a good creation, 3
 * after a failed one and 2 for a valid signature. It is 1 after the other operations whether they
 * worked or not, so failure shows in MsgError. A ScopedFaultyProvider acts on boxes while it is in
 * scope, so where it is declared decides which calls meet the fault.
 */
#include "platform/crypto/ansi.h"
#include "platform/crypto/cryptofilterbox.h"
#include "platform/crypto/cryptotesting.h"

#include <gtest/gtest.h>

namespace {

using crypto::FaultyStep;
using crypto::ScopedFaultyProvider;

TEST(FilterBox, CreationSucceedsWithTheBaseProvider) {
    clsCryptoFilterBox f;
    EXPECT_EQ(f.Status(), 0);
    EXPECT_TRUE(f.MsgError.isEmpty());
}

// The è is one byte in Windows-1252, so the 12 characters give 12 cipher bytes; UTF-8 would give
// 13 and another result.
TEST(FilterBox, EnciphersAsTheBaseProviderDerivesItsKey) {
    clsCryptoFilterBox f;
    f.Password = QStringLiteral("JoelBrimwick");
    f.InBuffer = QStringLiteral("Volière 2024");
    f.Encrypt();
    EXPECT_EQ(f.Status(), 1);
    EXPECT_TRUE(f.MsgError.isEmpty());
    // RC4 under MD5("JoelBrimwick")[0..4] + 11 zero bytes, over the Windows-1252 bytes.
    EXPECT_EQ(ansi::FromUnicode(f.OutBuffer()).toHex(), QByteArray("a3886a93daed36340b49bc20"));

    // A second box shows that deciphering needs only the password and the cipher text, nothing
    // kept in the first box.
    clsCryptoFilterBox g;
    g.Password = f.Password;
    g.InBuffer = f.OutBuffer();
    g.Decrypt();
    EXPECT_EQ(g.Status(), 1);
    EXPECT_EQ(g.OutBuffer(), QStringLiteral("Volière 2024"));
}

TEST(FilterBox, EmptyTextGivesEmptyCipher) {
    clsCryptoFilterBox f;
    f.Password = QStringLiteral("x");
    f.Encrypt();
    EXPECT_EQ(f.Status(), 1);
    EXPECT_TRUE(f.OutBuffer().isEmpty());
    EXPECT_TRUE(f.MsgError.isEmpty());
}

TEST(FilterBox, ProviderFailuresAreReportedByStep) {
    // 0x80090003 read as a signed 32-bit number is -2146893821, the figure in the messages below.
    const qint32 code = crypto::NTE_BAD_KEY;
    const struct {
        FaultyStep step;
        const char* message;
    } cases[] = {
        {FaultyStep::Acquire, "Error -2146893821 during CryptAcquireContext!"},
        {FaultyStep::CreateHash, "Error -2146893821 during CryptCreateHash!"},
        {FaultyStep::HashData, "Error -2146893821 during CryptHashData!"},
        {FaultyStep::DeriveKey, "Error -2146893821 during CryptDeriveKey!"},
    };
    for (const auto& c : cases) {
        clsCryptoFilterBox f;
        f.InBuffer = QStringLiteral("abc");
        f.Encrypt(); // a good result first, to see what a failed one keeps
        const QString earlier = f.OutBuffer();
        // Installed after the box was created and used once, so the fault is only met if the box
        // takes a new context for each operation.
        ScopedFaultyProvider fault(c.step, code);
        f.Encrypt();
        EXPECT_EQ(f.Status(), 1);
        EXPECT_EQ(f.MsgError, QString::fromLatin1(c.message));
        EXPECT_EQ(f.OutBuffer(), earlier) << "Encrypt keeps what it had when it stops early";
        f.Decrypt();
        EXPECT_EQ(f.Status(), 1);
        EXPECT_EQ(f.MsgError, QString::fromLatin1(c.message));
        EXPECT_TRUE(f.OutBuffer().isEmpty()) << "Decrypt empties it first";
    }
}

// After this failure OutBuffer holds the plain text, not a cipher. A caller must check MsgError,
// or compare with its input, before storing the result.
TEST(FilterBox, FailedEncipheringGivesTheTextBack) {
    ScopedFaultyProvider fault(FaultyStep::Encrypt, crypto::NTE_BAD_KEY);
    clsCryptoFilterBox f;
    f.InBuffer = QStringLiteral("secret");
    f.Encrypt();
    EXPECT_EQ(f.Status(), 1);
    EXPECT_EQ(f.OutBuffer(), QStringLiteral("secret"));
    EXPECT_EQ(f.MsgError, QStringLiteral("Error -2146893821 during CryptEncrypt!"));
}

// Unlike Encrypt, a failed Decrypt does not hand its input back, so cipher text cannot pass for
// deciphered text.
TEST(FilterBox, FailedDecipheringGivesNothing) {
    ScopedFaultyProvider fault(FaultyStep::Decrypt, crypto::NTE_BAD_KEY);
    clsCryptoFilterBox f;
    f.InBuffer = QStringLiteral("secret");
    f.Decrypt();
    EXPECT_EQ(f.Status(), 1);
    EXPECT_TRUE(f.OutBuffer().isEmpty());
    EXPECT_EQ(f.MsgError, QStringLiteral("Error -2146893821 during CryptDecrypt!"));
}

TEST(FilterBox, RunTimeFailureIsReportedAndHookedOnce) {
    // The code is 0 because this step throws instead of returning an error, which leads to the
    // hook and not to a "during Crypt…" message.
    ScopedFaultyProvider fault(FaultyStep::Encrypt, 0, /*throws=*/true);
    clsCryptoFilterBox f;
    int calls = 0;
    QString routine;
    f.OnEncryptFailure = [&](int number, const QString&, const QString& name, const QString&) {
        ++calls;
        routine = name;
        // The hook gets the run-time error's number, while MsgError gets "Err", the routine's name
        // and the error's text.
        EXPECT_EQ(number, 5);
    };
    f.InBuffer = QStringLiteral("abc");
    f.Encrypt();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(routine, QStringLiteral("Encrypt"));
    EXPECT_EQ(f.Status(), 1);
    EXPECT_EQ(f.MsgError, QStringLiteral("ErrEncrypt panne simulée"));
}

// NTE_NO_KEY is -2146893811 as a signed number. Sign meets it when signing the hash, Validate
// earlier, when it asks for the user's key, hence the two different step names.
TEST(FilterBox, SigningFindsNoKeyInAVerificationContext) {
    clsCryptoFilterBox f;
    f.InBuffer = QStringLiteral("texte");
    f.Sign();
    EXPECT_EQ(f.Status(), 1);
    EXPECT_EQ(f.MsgError, QStringLiteral("Error -2146893811 during CryptSignHash"));
    EXPECT_TRUE(f.Signature.isEmpty());
    f.Validate();
    EXPECT_EQ(f.Status(), 1);
    EXPECT_EQ(f.MsgError, QStringLiteral("Error -2146893811 during CryptGetUserKey!"));
}

TEST(FilterBox, ValidateTellsAValidSignatureFromABadOne) {
    {
        // Code 0 makes the verification itself succeed. The key lookup before it must get through
        // as well, although it fails with the base provider in the test above.
        ScopedFaultyProvider good(FaultyStep::Verify, 0);
        clsCryptoFilterBox f;
        f.Validate();
        EXPECT_EQ(f.Status(), 2);
        EXPECT_TRUE(f.MsgError.isEmpty());
    }
    {
        // A bad signature and a broken provider both leave Status at 1; only the empty MsgError
        // tells the mismatch apart.
        ScopedFaultyProvider bad(FaultyStep::Verify, crypto::NTE_BAD_SIGNATURE);
        clsCryptoFilterBox f;
        f.Validate();
        EXPECT_EQ(f.Status(), 1);
        EXPECT_TRUE(f.MsgError.isEmpty()) << "a mismatch is no error";
    }
    {
        ScopedFaultyProvider broken(FaultyStep::Verify, crypto::NTE_BAD_KEY);
        clsCryptoFilterBox f;
        f.Validate();
        EXPECT_EQ(f.Status(), 1);
        EXPECT_EQ(f.MsgError, QStringLiteral("Error -2146893821 during CryptVerifySignature!"));
    }
}

TEST(FilterBox, CreationFailsWhenNoContextCanBeAcquired) {
    // Must come before the box, whose constructor already acquires a context. The message joins
    // the provider's failure and the constructor's own on two lines.
    ScopedFaultyProvider fault(FaultyStep::Acquire, crypto::NTE_BAD_KEY);
    clsCryptoFilterBox f;
    EXPECT_EQ(f.Status(), 3);
    EXPECT_EQ(f.MsgError, QStringLiteral("Error creating key container! -2146893821\nInitUser failed"));
}

} // namespace
