#pragma once
// A context of the base cryptographic provider as the filter class drives it, step by step:
// one MD5 hash, an RC4 key derived from it as the provider does by default (40 bits, zero
// salt), and the user's key pairs. Every step answers 0 when it succeeded, else the error
// code the provider would give, so that callers report failures as they always have.
// A verification context keeps no key pair, so signing finds no key.
// Tests derive from BaseProvider to make one step fail, and install it with SetProviderFactory.
#include <QByteArray>
#include <functional>
#include <memory>

namespace crypto {

// Error codes of the provider, as signed 32-bit numbers.
inline constexpr qint32 NTE_BAD_HASH = static_cast<qint32>(0x80090002u);
inline constexpr qint32 NTE_BAD_KEY = static_cast<qint32>(0x80090003u);
inline constexpr qint32 NTE_BAD_SIGNATURE = static_cast<qint32>(0x80090006u);
inline constexpr qint32 NTE_NO_KEY = static_cast<qint32>(0x8009000Du);
inline constexpr qint32 NTE_BAD_UID = static_cast<qint32>(0x80090001u);

inline constexpr int AT_KEYEXCHANGE = 1;
inline constexpr int AT_SIGNATURE = 2;

class BaseProvider {
public:
    virtual ~BaseProvider();

    virtual qint32 AcquireContext(bool newKeySet);
    virtual void ReleaseContext();
    virtual qint32 ContainerName(QByteArray& name);

    virtual qint32 CreateHash();
    virtual qint32 HashData(const QByteArray& data);
    virtual void DestroyHash();
    virtual qint32 DeriveKey();
    virtual void DestroyKey();
    // In place over the first dataLength bytes; the length does not change (RC4 is a stream).
    virtual qint32 Encrypt(QByteArray& buffer, qsizetype dataLength);
    virtual qint32 Decrypt(QByteArray& buffer);

    virtual qint32 GetUserKey(int keySpec);
    virtual qint32 GenKey(int keySpec);
    // With no buffer, gives the signature's length only.
    virtual qint32 SignHash(int keySpec, QByteArray* signature, qsizetype& length);
    virtual qint32 VerifySignature(const QByteArray& signature);

private:
    bool acquired_ = false;
    bool hashing_ = false;
    QByteArray hashed_;
    QByteArray key_;
};

using ProviderFactory = std::function<std::unique_ptr<BaseProvider>()>;

// A new context object from the current factory.
std::unique_ptr<BaseProvider> NewProvider();
// Replaces where contexts come from; an empty factory restores the base provider.
void SetProviderFactory(ProviderFactory factory);

} // namespace crypto
