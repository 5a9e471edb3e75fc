/*
 * Wraps OpenSSL digests, random bytes and PBKDF2, keeps an RC4 state of its own, and builds
 * password hashes on top. HashPassword draws a salt, derives a digest and writes both into one
 * text with the iteration count; VerifyPasswordHash reads these back, derives again and compares.
 * Failures reported by OpenSSL become std::runtime_error, whereas a malformed stored hash is just
 * a false answer.
 */
#include "platform/crypto/crypto.h"

#include <QStringList>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <stdexcept>
#include <utility>

namespace crypto {

QByteArray Md5(const QByteArray& data) {
    QByteArray digest(16, '\0');
    unsigned int length = 0;
    if (EVP_Digest(data.constData(), static_cast<size_t>(data.size()),
                   reinterpret_cast<unsigned char*>(digest.data()), &length, EVP_md5(), nullptr) != 1 ||
        length != 16)
        throw std::runtime_error("MD5 indisponible");
    return digest;
}

Rc4::Rc4(const QByteArray& key) {
    // The key schedule takes n % keyLength, so an empty key would divide by zero.
    if (key.isEmpty()) throw std::invalid_argument("clé RC4 vide");
    for (int n = 0; n < 256; ++n) s_[n] = static_cast<uint8_t>(n);
    uint8_t j = 0;
    const auto* k = reinterpret_cast<const uint8_t*>(key.constData());
    const qsizetype keyLength = key.size();
    for (int n = 0; n < 256; ++n) {
        j = static_cast<uint8_t>(j + s_[n] + k[n % keyLength]);
        std::swap(s_[n], s_[j]);
    }
}

// i_ and j_ live on between calls: ten bytes and then five get the same key stream as fifteen at
// once. Deciphering therefore needs a fresh object with the same key.
void Rc4::apply(char* data, qsizetype length) {
    for (qsizetype n = 0; n < length; ++n) {
        i_ = static_cast<uint8_t>(i_ + 1);
        j_ = static_cast<uint8_t>(j_ + s_[i_]);
        std::swap(s_[i_], s_[j_]);
        data[n] =
            static_cast<char>(static_cast<uint8_t>(data[n]) ^ s_[static_cast<uint8_t>(s_[i_] + s_[j_])]);
    }
}

QByteArray Rc4::apply(QByteArray data) {
    apply(data.data(), data.size());
    return data;
}

QByteArray BaseProviderRc4Key(const QByteArray& md5Digest) {
    // The zeros count as key bytes: the schedule repeats all 16 bytes, which gives another stream
    // than the 5 bytes alone.
    QByteArray key = md5Digest.left(5);
    key.append(11, '\0');
    return key;
}

QByteArray RandomBytes(int count) {
    QByteArray out(count, '\0');
    if (count > 0 && RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), count) != 1)
        throw std::runtime_error("générateur aléatoire indisponible");
    return out;
}

QByteArray Pbkdf2HmacSha256(const QByteArray& password, const QByteArray& salt, int iterations, int length) {
    QByteArray out(length, '\0');
    if (PKCS5_PBKDF2_HMAC(password.constData(), static_cast<int>(password.size()),
                          reinterpret_cast<const unsigned char*>(salt.constData()),
                          static_cast<int>(salt.size()), iterations, EVP_sha256(), length,
                          reinterpret_cast<unsigned char*>(out.data())) != 1)
        throw std::runtime_error("PBKDF2 indisponible");
    return out;
}

bool ConstantTimeEquals(const QByteArray& a, const QByteArray& b) {
    // CRYPTO_memcmp reads the same number of bytes from both sides, so unequal lengths have to be
    // settled first.
    if (a.size() != b.size()) return false;
    return CRYPTO_memcmp(a.constData(), b.constData(), static_cast<size_t>(a.size())) == 0;
}

namespace {
constexpr int HashIterations = 100000;
const QString HashPrefix = QStringLiteral("pbkdf2-sha256");
} // namespace

QString HashPassword(const QString& password) {
    const QByteArray salt = RandomBytes(16);
    const QByteArray digest = Pbkdf2HmacSha256(password.toUtf8(), salt, HashIterations, 32);
    // Base64 has no "$", so splitting the text there yields exactly four parts.
    return HashPrefix + QLatin1Char('$') + QString::number(HashIterations) + QLatin1Char('$') +
           QString::fromLatin1(salt.toBase64()) + QLatin1Char('$') + QString::fromLatin1(digest.toBase64());
}

bool IsPasswordHash(const QString& stored) {
    return stored.startsWith(HashPrefix + QLatin1Char('$'));
}

bool VerifyPasswordHash(const QString& password, const QString& stored) {
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != HashPrefix) return false;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    if (!ok || iterations < 1) return false;
    const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts[3].toLatin1());
    // An empty digest would ask for zero derived bytes and then equal them whatever the password.
    if (salt.isEmpty() || expected.isEmpty()) return false;
    // The count and the digest length come from the stored text, so hashes made with another
    // HashIterations still verify.
    return ConstantTimeEquals(
        Pbkdf2HmacSha256(password.toUtf8(), salt, iterations, static_cast<int>(expected.size())), expected);
}

} // namespace crypto
