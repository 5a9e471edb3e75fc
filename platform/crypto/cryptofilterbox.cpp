/*
 * Runs each operation on a short-lived provider context: acquire, hash the bytes, then derive a
 * key and cipher, or sign or verify. A step that fails generally leaves its code in MsgError, and
 * exceptions are caught and turned into messages too. Context undoes the steps that its flags mark
 * as done, whichever way the operation ends. Status and MsgError are reset at the start of an
 * operation, so callers read them before starting the next.
 */
#include "platform/crypto/cryptofilterbox.h"

#include "platform/crypto/ansi.h"
#include "platform/crypto/provider.h"
#include "platform/error/runerror.h"

#include <memory>
#include <stdexcept>

namespace {

QString StepFailure(qint32 code, const char* call) {
    return QStringLiteral("Error %1 during %2!").arg(code).arg(QLatin1String(call));
}

// Holds one provider context for one operation and lets it go in every case.
class Context {
public:
    Context() : p_(crypto::NewProvider()) {}
    // Runs on early returns and exceptions alike, and lets go of the key and hash before the
    // context they belong to.
    ~Context() {
        if (key) p_->DestroyKey();
        if (hash) p_->DestroyHash();
        if (acquired) p_->ReleaseContext();
    }
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;
    crypto::BaseProvider* operator->() { return p_.get(); }

    // The caller raises each flag only after its step succeeded; a step done without its flag gets
    // no call of its own from the destructor.
    bool acquired = false;
    bool hash = false;
    bool key = false;

private:
    std::unique_ptr<crypto::BaseProvider> p_;
};

// Acquires a verification context and hashes the bytes; on failure leaves the message.
bool AcquireAndHash(Context& ctx, const QString& text, QString& msg) {
    if (const qint32 e = ctx->AcquireContext(false)) {
        msg = StepFailure(e, "CryptAcquireContext");
        return false;
    }
    ctx.acquired = true;
    if (const qint32 e = ctx->CreateHash()) {
        msg = StepFailure(e, "CryptCreateHash");
        return false;
    }
    ctx.hash = true;
    if (const qint32 e = ctx->HashData(ansi::FromUnicode(text))) {
        msg = StepFailure(e, "CryptHashData");
        return false;
    }
    return true;
}

// The key of Encrypt and Decrypt: the RC4 key derived from the hash of the pass phrase.
bool DeriveKey(Context& ctx, const QString& password, QString& msg) {
    if (!AcquireAndHash(ctx, password, msg)) return false;
    if (const qint32 e = ctx->DeriveKey()) {
        msg = StepFailure(e, "CryptDeriveKey");
        return false;
    }
    ctx.key = true;
    // The key no longer needs the hash; lowering the flag keeps the destructor from destroying it
    // a second time.
    ctx->DestroyHash();
    ctx.hash = false;
    return true;
}

} // namespace

clsCryptoFilterBox::clsCryptoFilterBox() {
    // Success wipes the notes InitUser left, such as the one on a created key pair; failure keeps
    // them and adds a line.
    if (InitUser()) {
        MsgError.clear();
        status_ = 0;
    } else {
        MsgError += QStringLiteral("\nInitUser failed");
        status_ = 3;
    }
}

void clsCryptoFilterBox::Encrypt() {
    status_ = 0;
    MsgError.clear();
    try {
        Context ctx;
        if (DeriveKey(ctx, Password, MsgError)) {
            const QByteArray data = ansi::FromUnicode(InBuffer);
            // The buffer is twice the data, padded with blanks, but only the first half is
            // enciphered and returned: a 37-character text takes 74 bytes and comes back as 37.
            QByteArray buffer = data + QByteArray(data.size(), ' ');
            if (const qint32 e = ctx->Encrypt(buffer, data.size())) MsgError = StepFailure(e, "CryptEncrypt");
            // Copied out even after a failed CryptEncrypt step. A provider that leaves the buffer
            // untouched thus returns the input, which RecordMP::Encode recognises and stores in
            // its "X" form.
            outBuffer_ = ansi::ToUnicode(buffer.left(data.size()));
        }
    } catch (const std::exception& e) {
        if (OnEncryptFailure)
            OnEncryptFailure(RunError::NumberOf(e), RunError::DescriptionOf(e), QStringLiteral("Encrypt"),
                             MsgError);
        MsgError = QStringLiteral("ErrEncrypt ") + RunError::DescriptionOf(e);
    }
    status_ = 1;
}

void clsCryptoFilterBox::Decrypt() {
    status_ = 0;
    MsgError.clear();
    // Emptied first, so that a failed run cannot show the text of an earlier one.
    outBuffer_.clear();
    try {
        Context ctx;
        if (DeriveKey(ctx, Password, MsgError)) {
            QByteArray buffer = ansi::FromUnicode(InBuffer);
            if (const qint32 e = ctx->Decrypt(buffer))
                MsgError = StepFailure(e, "CryptDecrypt");
            else
                outBuffer_ = ansi::ToUnicode(buffer);
        }
    } catch (const std::exception& e) {
        MsgError = QStringLiteral("ErrDecrypt ") + RunError::DescriptionOf(e);
    }
    status_ = 1;
}

void clsCryptoFilterBox::Sign() {
    status_ = 0;
    MsgError.clear();
    Signature.clear();
    try {
        Context ctx;
        if (AcquireAndHash(ctx, InBuffer, MsgError)) {
            qsizetype length = 0;
            // Passing no buffer asks only for the length; the second call fills a buffer of that
            // size.
            ctx->SignHash(crypto::AT_SIGNATURE, nullptr, length);
            QByteArray signature(length, '\0');
            if (const qint32 e = ctx->SignHash(crypto::AT_SIGNATURE, &signature, length))
                MsgError = QStringLiteral("Error %1 during CryptSignHash").arg(e);
            Signature = ansi::ToUnicode(signature.left(length));
        }
    } catch (const std::exception& e) {
        MsgError = QStringLiteral("ErrSign ") + RunError::DescriptionOf(e);
    }
    status_ = 1;
}

void clsCryptoFilterBox::Validate() {
    status_ = 0;
    MsgError.clear();
    bool valid = true;
    try {
        Context ctx;
        if (!AcquireAndHash(ctx, InBuffer, MsgError)) {
            valid = false;
        } else if (const qint32 e = ctx->GetUserKey(crypto::AT_SIGNATURE)) {
            valid = false;
            MsgError = StepFailure(e, "CryptGetUserKey");
        } else {
            ctx.key = true;
            if (const qint32 v = ctx->VerifySignature(ansi::FromUnicode(Signature))) {
                valid = false;
                // A signature that does not match is an answer rather than a failure: Status 1
                // with an empty MsgError means a mismatch, with a text it means a step failed.
                if (v != crypto::NTE_BAD_SIGNATURE) MsgError = StepFailure(v, "CryptVerifySignature");
            }
        }
    } catch (const std::exception& e) {
        valid = false;
        MsgError = QStringLiteral("ErrValidate ") + RunError::DescriptionOf(e);
    }
    status_ = valid ? 2 : 1;
}

bool clsCryptoFilterBox::InitUser() {
    MsgError.clear();
    try {
        Context ctx;
        // Any non-zero code leads to the attempt to create the container; only a failure of that
        // attempt is final.
        if (ctx->AcquireContext(false) != 0) {
            if (const qint32 e = ctx->AcquireContext(true)) {
                MsgError = QStringLiteral("Error creating key container! %1").arg(e);
                status_ = 3;
                return false;
            }
            ctx.acquired = true;
            QByteArray name;
            if (const qint32 e = ctx->ContainerName(name)) {
                MsgError = QStringLiteral("Error getting user name! %1").arg(e);
                name.clear();
            }
            // The name may carry a terminating NUL, which must not enter the message.
            const qsizetype nul = name.indexOf('\0');
            MsgError =
                QStringLiteral("Create key container ") + ansi::ToUnicode(nul < 0 ? name : name.left(nul));
        }
        ctx.acquired = true;
        for (const int keySpec : {crypto::AT_SIGNATURE, crypto::AT_KEYEXCHANGE}) {
            // Only the presence of both keys matters here, so a key found or generated is let go
            // at once and ctx.key stays false. With BaseProvider both lookups give NTE_NO_KEY,
            // GenKey gives 0, and the constructor ends with Status 0.
            const qint32 e = ctx->GetUserKey(keySpec);
            if (e == crypto::NTE_NO_KEY) {
                MsgError = QStringLiteral("Create key exchange key pair");
                if (const qint32 g = ctx->GenKey(keySpec)) {
                    MsgError += QStringLiteral("\nError during CryptGenKey! %1").arg(g);
                    status_ = 3;
                    return false;
                }
                ctx->DestroyKey();
            } else if (e != 0) {
                const QString text = QStringLiteral("Error during CryptGetUserKey! %1").arg(e);
                // The exchange key's failure replaces the earlier text; the signature key's adds to it.
                MsgError = keySpec == crypto::AT_SIGNATURE ? MsgError + QStringLiteral("\n") + text : text;
                status_ = 3;
                return false;
            } else {
                ctx->DestroyKey();
            }
        }
        return true;
    } catch (const std::exception& e) {
        MsgError = QStringLiteral("ErrInitUser ") + RunError::DescriptionOf(e);
        status_ = 3;
        return false;
    }
}
