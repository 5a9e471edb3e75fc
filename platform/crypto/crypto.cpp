#include "platform/crypto/crypto.h"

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
    if (a.size() != b.size()) return false;
    return CRYPTO_memcmp(a.constData(), b.constData(), static_cast<size_t>(a.size())) == 0;
}

} // namespace crypto
