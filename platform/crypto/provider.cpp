/*
 * Keeps the context, hash and key of a cryptographic provider as plain members. Calls must go in
 * order: acquiring allows hashing, the hashed bytes give the key, and the key allows enciphering;
 * a step out of turn returns an NTE_ code. NewProvider takes its object from the installed
 * factory, or makes a BaseProvider when there is none.
 */
#include "platform/crypto/provider.h"

#include "platform/crypto/crypto.h"

#include <algorithm>

namespace crypto {

BaseProvider::~BaseProvider() = default;

qint32 BaseProvider::AcquireContext(bool) {
    acquired_ = true;
    return 0;
}

void BaseProvider::ReleaseContext() {
    acquired_ = false;
    DestroyHash();
    DestroyKey();
}

qint32 BaseProvider::ContainerName(QByteArray& name) {
    if (!acquired_) return NTE_BAD_UID;
    name.clear();
    return 0;
}

qint32 BaseProvider::CreateHash() {
    if (!acquired_) return NTE_BAD_UID;
    hashing_ = true;
    hashed_.clear();
    return 0;
}

qint32 BaseProvider::HashData(const QByteArray& data) {
    if (!hashing_) return NTE_BAD_HASH;
    // Pieces are gathered and digested only in DeriveKey, so several calls count as one text.
    hashed_.append(data);
    return 0;
}

void BaseProvider::DestroyHash() {
    hashing_ = false;
    hashed_.clear();
}

qint32 BaseProvider::DeriveKey() {
    if (!hashing_) return NTE_BAD_HASH;
    key_ = BaseProviderRc4Key(Md5(hashed_));
    return 0;
}

void BaseProvider::DestroyKey() {
    key_.clear();
}

qint32 BaseProvider::Encrypt(QByteArray& buffer, qsizetype dataLength) {
    if (key_.isEmpty()) return NTE_BAD_KEY;
    // A fresh Rc4 starts at the first key stream byte on each call, which lets Decrypt reuse
    // Encrypt.
    Rc4(key_).apply(buffer.data(), std::min(dataLength, buffer.size()));
    return 0;
}

qint32 BaseProvider::Decrypt(QByteArray& buffer) {
    return Encrypt(buffer, buffer.size());
}

qint32 BaseProvider::GetUserKey(int) {
    return acquired_ ? NTE_NO_KEY : NTE_BAD_UID;
}

qint32 BaseProvider::GenKey(int) {
    return acquired_ ? 0 : NTE_BAD_UID;
}

qint32 BaseProvider::SignHash(int, QByteArray*, qsizetype& length) {
    length = 0;
    return hashing_ ? NTE_NO_KEY : NTE_BAD_HASH;
}

qint32 BaseProvider::VerifySignature(const QByteArray&) {
    return NTE_NO_KEY;
}

namespace {
ProviderFactory& Factory() {
    // Built on first use, so start-up order across files does not matter.
    static ProviderFactory factory;
    return factory;
}
} // namespace

std::unique_ptr<BaseProvider> NewProvider() {
    if (Factory()) return Factory()();
    return std::make_unique<BaseProvider>();
}

void SetProviderFactory(ProviderFactory factory) {
    Factory() = std::move(factory);
}

} // namespace crypto
