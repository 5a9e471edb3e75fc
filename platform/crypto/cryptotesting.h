#pragma once
// For tests: a provider one step of which fails with a given code (or throws), installed
// for the lifetime of a ScopedFaultyProvider (a failing Encrypt leaves the buffer untouched),
// and passwords made to give a chosen cipher byte.
#include "platform/crypto/ansi.h"
#include "platform/crypto/cryptofilterbox.h"
#include "platform/crypto/provider.h"

#include <stdexcept>

namespace crypto {

enum class FaultyStep { Acquire, CreateHash, HashData, DeriveKey, Encrypt, Decrypt, GetUserKey, Verify };

class FaultyProvider : public BaseProvider {
public:
    FaultyProvider(FaultyStep step, qint32 code, bool throws) : step_(step), code_(code), throws_(throws) {}

    qint32 AcquireContext(bool newKeySet) override {
        return Fault(FaultyStep::Acquire) ? code_ : BaseProvider::AcquireContext(newKeySet);
    }
    qint32 CreateHash() override {
        return Fault(FaultyStep::CreateHash) ? code_ : BaseProvider::CreateHash();
    }
    qint32 HashData(const QByteArray& data) override {
        return Fault(FaultyStep::HashData) ? code_ : BaseProvider::HashData(data);
    }
    qint32 DeriveKey() override { return Fault(FaultyStep::DeriveKey) ? code_ : BaseProvider::DeriveKey(); }
    qint32 Encrypt(QByteArray& buffer, qsizetype length) override {
        return Fault(FaultyStep::Encrypt) ? code_ : BaseProvider::Encrypt(buffer, length);
    }
    qint32 Decrypt(QByteArray& buffer) override {
        return Fault(FaultyStep::Decrypt) ? code_ : BaseProvider::Decrypt(buffer);
    }
    qint32 GetUserKey(int) override { return Fault(FaultyStep::GetUserKey) ? code_ : 0; }
    // The signature key is there; the check answers the chosen code (0: valid).
    qint32 VerifySignature(const QByteArray&) override { return Fault(FaultyStep::Verify) ? code_ : 0; }

private:
    bool Fault(FaultyStep step) const {
        if (step != step_) return false;
        if (throws_) throw std::runtime_error("panne simulée");
        return true;
    }
    FaultyStep step_;
    qint32 code_;
    bool throws_;
};

class ScopedFaultyProvider {
public:
    explicit ScopedFaultyProvider(FaultyStep step, qint32 code = NTE_BAD_KEY, bool throws = false) {
        SetProviderFactory([=] { return std::make_unique<FaultyProvider>(step, code, throws); });
    }
    ~ScopedFaultyProvider() { SetProviderFactory({}); }
    ScopedFaultyProvider(const ScopedFaultyProvider&) = delete;
    ScopedFaultyProvider& operator=(const ScopedFaultyProvider&) = delete;
};

// The key stream under a phrase: the filter enciphers every text under it from its first byte.
inline QByteArray KeyStream(const QString& phrase, int length) {
    clsCryptoFilterBox f;
    f.Password = phrase;
    f.InBuffer = QString(length, QChar(0));
    f.Encrypt();
    return ansi::FromUnicode(f.OutBuffer());
}

// A password of `length` letters whose record (11 characters before it) enciphers to `target`
// at one position from `first` on; the letter put there is printable and no blank.
inline QString PasswordGivingCipherByte(const QString& phrase, int length, int first, char target) {
    const QByteArray stream = KeyStream(phrase, 11 + length);
    for (int at = first; at < 11 + length; ++at) {
        const auto c = static_cast<unsigned char>(stream[at] ^ target);
        if ((c > 0x20 && c < 0x7F) || c >= 0xA1) {
            QString p(length, QLatin1Char('p'));
            p[at - 11] = ansi::ToUnicode(QByteArray(1, static_cast<char>(c)))[0];
            return p;
        }
    }
    return QString();
}

} // namespace crypto
