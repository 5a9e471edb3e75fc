#pragma once
// The few cryptographic primitives the programs need, on OpenSSL's libcrypto.
// RC4 is our own: OpenSSL 3 moved it to the legacy provider, and the day record needs it.
#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

namespace crypto {

// MD5 of the bytes (16 bytes).
QByteArray Md5(const QByteArray& data);

// RC4 stream cipher; the same call enciphers and deciphers.
class Rc4 {
public:
    explicit Rc4(const QByteArray& key);
    // XORs the key stream into the bytes, in place; the stream goes on across calls.
    void apply(char* data, qsizetype length);
    QByteArray apply(QByteArray data);

private:
    std::array<uint8_t, 256> s_{};
    uint8_t i_ = 0;
    uint8_t j_ = 0;
};

// The RC4 key that the base cryptographic provider derives from an MD5 digest by default:
// 40 bits (the first 5 bytes of the digest) followed by an 88-bit salt of zeros, 16 bytes in all.
QByteArray BaseProviderRc4Key(const QByteArray& md5Digest);

// Bytes from the system's cryptographically secure generator.
QByteArray RandomBytes(int count);

// PBKDF2 with HMAC-SHA-256.
QByteArray Pbkdf2HmacSha256(const QByteArray& password, const QByteArray& salt, int iterations, int length);

// Compares two byte strings in a time that does not depend on where they differ.
bool ConstantTimeEquals(const QByteArray& a, const QByteArray& b);

// The one-way stored form of a password: "pbkdf2-sha256$<iterations>$<salt>$<digest>" (Base64),
// with a fresh 16-byte salt each time.
QString HashPassword(const QString& password);
// True when the text has that stored form (and so is not a password kept in the clear).
bool IsPasswordHash(const QString& stored);
// True when the stored form was made from this password; false for a malformed form.
bool VerifyPasswordHash(const QString& password, const QString& stored);

} // namespace crypto
