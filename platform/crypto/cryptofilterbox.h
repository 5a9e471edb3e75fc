#pragma once
// The filter class of the password libraries: enciphers and deciphers a text under a pass
// phrase (RC4 keyed from the MD5 of the phrase, as the base provider derives it), and offers
// signing and checking with the context's signature key. The caller fills the properties,
// runs one operation and reads OutBuffer, Status and MsgError back.
// Texts travel as Windows-1252 bytes, one byte per character.
#include <QString>
#include <functional>

class clsCryptoFilterBox {
public:
    // Runs the key-container check: Status 0 when it succeeded, else 3.
    clsCryptoFilterBox();

    QString MsgError;
    QString InBuffer;
    QString Signature;
    QString Password;

    const QString& OutBuffer() const { return outBuffer_; }
    // 0 at the start of an operation, 1 after Encrypt/Decrypt/Sign (whatever happened) and
    // after a Validate that found the signature invalid, 2 after a valid one, 3 after a failed creation.
    long Status() const { return status_; }

    void Sign();
    void Validate();
    void Encrypt();
    void Decrypt();

    // Called once for each run-time failure inside Encrypt, before it is handled, with the
    // error number, its description, "Encrypt" and MsgError as it stood (the store logs it).
    std::function<void(int, const QString&, const QString&, const QString&)> OnEncryptFailure;

private:
    bool InitUser();

    QString outBuffer_;
    long status_ = 0;
};
