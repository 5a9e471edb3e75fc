/*
 * Holds the hash, the ciphers and the Windows-1252 conversion to fixed answers, since a change in
 * their output would leave text enciphered earlier unreadable. The key test chains the hash into
 * the key derivation, the same path the filter box's password takes. Random bytes have no fixed
 * answer, so only their length and the difference between two draws are checked.
 */
#include "platform/crypto/ansi.h"
#include "platform/crypto/crypto.h"

#include <gtest/gtest.h>

namespace {

// fromHex skips characters that are not hex digits, so a mistyped constant gives other or fewer
// bytes instead of an error.
QByteArray Hex(const char* hex) {
    return QByteArray::fromHex(hex);
}

TEST(Md5, MatchesTheReferenceVectors) {
    const struct {
        const char* text;
        const char* digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(crypto::Md5(QByteArray(c.text)).toHex(), QByteArray(c.digest)) << c.text;
}

TEST(Rc4, MatchesPublishedVectors) {
    const struct {
        QByteArray key;
        QByteArray plain;
        const char* cipher;
    } cases[] = {
        {"Key", "Plaintext", "bbf316e8d940af0ad3"},
        {"Wiki", "pedia", "1021bf0420"},
        {"Secret", "Attack at dawn", "4543cb48deea40ac797757fb1333"},
        // The 40-bit key of the published test vectors for RC4, first 16 bytes of its stream.
        {Hex("0102030405"), QByteArray(16, '\0'), "b2396305f03dc027ccc3524a0a1118a8"},
    };
    for (const auto& c : cases) {
        // Each direction gets a new object because apply moves the key stream on. RC4 only XORs
        // that stream, so one operation both enciphers and deciphers.
        EXPECT_EQ(crypto::Rc4(c.key).apply(c.plain).toHex(), QByteArray(c.cipher)) << c.key.constData();
        EXPECT_EQ(crypto::Rc4(c.key).apply(Hex(c.cipher)), c.plain);
    }
}

TEST(Rc4, StreamGoesOnAcrossCalls) {
    crypto::Rc4 whole(Hex("0102030405"));
    crypto::Rc4 pieces(Hex("0102030405"));
    const QByteArray data(40, 'x');
    // The cut at 13 leaves 27 bytes for the second call. If that call restarted the stream, the
    // result would differ from byte 13 on.
    QByteArray split = pieces.apply(data.left(13));
    split += pieces.apply(data.mid(13));
    EXPECT_EQ(split, whole.apply(data));
}

// Five digest bytes and eleven zeros make a 16-byte key. The zeros count: RC4 keyed with the five
// bytes alone gives another stream.
TEST(BaseProviderKey, IsFortyBitsOfTheDigestThenZeroSalt) {
    const QByteArray key = crypto::BaseProviderRc4Key(crypto::Md5("JoelBrimwick"));
    EXPECT_EQ(key.toHex(), QByteArray("097de4a26f0000000000000000000000"));
}

// Cipher bytes travel as text in the filter box, so even byte values with no Windows-1252
// character must survive the round trip.
TEST(Ansi, EveryByteComesBackUnchanged) {
    QByteArray all;
    for (int b = 0; b < 256; ++b) all.append(static_cast<char>(b));
    const QString text = ansi::ToUnicode(all);
    EXPECT_EQ(text.size(), 256);
    EXPECT_TRUE(ansi::IsRepresentable(text));
    EXPECT_EQ(ansi::FromUnicode(text), all);
}

TEST(Ansi, MapsTheWindowsCharacters) {
    EXPECT_EQ(ansi::FromUnicode(QStringLiteral("é€Œ…")), Hex("e9808c85"));
    EXPECT_EQ(ansi::ToUnicode(Hex("e9808c85")), QStringLiteral("é€Œ…"));
    // A character outside the code page becomes "?", still one byte.
    EXPECT_EQ(ansi::FromUnicode(QStringLiteral("aŁb")), QByteArray("a?b"));
    EXPECT_FALSE(ansi::IsRepresentable(QStringLiteral("aŁb")));
}

// SHA-256 gives 32 bytes, so asking for 64 makes the function compute and join two blocks.
TEST(Pbkdf2, MatchesTheReferenceVector) {
    EXPECT_EQ(crypto::Pbkdf2HmacSha256("passwd", "salt", 1, 64).toHex(),
              QByteArray("55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
                         "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783"));
}

TEST(Random, GivesTheLengthAskedAndDiffers) {
    const QByteArray a = crypto::RandomBytes(32);
    EXPECT_EQ(a.size(), 32);
    EXPECT_NE(a, crypto::RandomBytes(32));
    EXPECT_TRUE(crypto::RandomBytes(0).isEmpty());
}

TEST(ConstantTime, ComparesWholeStrings) {
    EXPECT_TRUE(crypto::ConstantTimeEquals("abc", "abc"));
    EXPECT_FALSE(crypto::ConstantTimeEquals("abc", "abd"));
    // A common prefix is not enough: the lengths must match too.
    EXPECT_FALSE(crypto::ConstantTimeEquals("abc", "abcd"));
    EXPECT_TRUE(crypto::ConstantTimeEquals("", ""));
}

} // namespace
