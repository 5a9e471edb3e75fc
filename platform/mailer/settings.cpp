/*
 * Loads and saves the mailer's settings as values of one registry key, and keeps the password
 * there sealed with AES-256-GCM under a key held in a separate file. LoadSettings reads the plain
 * values, then asks passwordKey for the existing key and passes it to decipher; SaveSettings
 * writes the plain values first, then seals a new password with a key that passwordKey may create.
 * The registry value and the key file belong together: a password sealed under one key cannot be
 * read with another. Failures come back as French texts through the optional error pointer.
 */
#include "platform/mailer/settings.h"

#include "platform/crypto/crypto.h"
#include "platform/registry/registry.h"
#include "platform/sidefile/sidefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mailer {

namespace {

// Stored layout: mark (4 bytes), nonce (12), tag (16), then the cipher text, as long as the
// password in UTF-8. An 8-byte password thus takes 40 bytes. encipher and decipher both build on
// these lengths, so changing one makes passwords already stored unreadable.
const QByteArray Magic = QByteArrayLiteral("PR3\x01");
// Authenticated with the password but not stored: decipher must feed the same bytes, or the tag
// check fails.
const QByteArray Aad = QByteArrayLiteral("PostRunner3");
constexpr int KeyLength = 32;
// GCM's default nonce length in OpenSSL, which is why no call sets it on the context.
constexpr int NonceLength = 12;
constexpr int TagLength = 16;

// A missing value reads as an empty text, so callers cannot tell the two apart. A number comes
// back in decimal, which lets LoadSettings accept a port stored either way.
QString readText(const registry::Key& key, const QString& name) {
    registry::Value v;
    if (registry::RegQueryValueEx(key, name, v) != registry::ERROR_SUCCESS) return {};
    if (v.type == registry::REG_DWORD) return QString::number(v.dword);
    return v.text;
}

// Sets error on failure alone, so that writes chained with && keep the text of the one that
// failed.
bool writeText(const registry::Key& key, const QString& name, const QString& text, QString* error) {
    const long rc = registry::RegSetValueEx(key, name, registry::Value::Sz(text));
    if (rc != registry::ERROR_SUCCESS && error)
        *error = QStringLiteral("Le paramètre %1 ne peut pas être enregistré (erreur %2)").arg(name).arg(rc);
    return rc == registry::ERROR_SUCCESS;
}

// The key, created on first use; none when it cannot be read or made. It is read only as a
// regular file under its name, never through a link nor from a pipe, and no further than a key.
// A key that another user can read, or that is not the user's own, no longer protects the
// password: it is never used, and neither is what is no file. A new password gets a new key in
// their place.
std::optional<QByteArray> passwordKey(bool create, QString* error) {
    const QString path = KeyFile();
    const sidefile::Content c = sidefile::Read(QFile::encodeName(path), KeyLength);
    // A file longer than a key (EFBIG) still counts as opened: it then goes through the owner and
    // mode check, and is reported as damaged instead of unreadable.
    const bool opened = c.found == sidefile::Found::Usable && (c.error == 0 || c.error == EFBIG);
    // One permission bit for group or others is enough: mode 0640 is exposed, 0600 is not. The
    // state in c.st is consulted only for a file that was opened.
    const bool exposed = opened && (c.st.st_uid != ::geteuid() || (c.st.st_mode & (S_IRWXG | S_IRWXO)) != 0);
    const bool missing = c.found == sidefile::Found::Missing && c.error == ENOENT;
    const auto fail = [error](const QString& text) -> std::optional<QByteArray> {
        if (error) *error = text;
        return std::nullopt;
    };
    // A private key of the right length is reused even when create is set, so a new password does
    // not by itself change the key. Any other length is an error in both modes, and the file stays
    // where it is.
    if (opened && !exposed) {
        if (c.error == 0 && c.bytes.size() == KeyLength) return c.bytes;
        return fail(QStringLiteral("La clé du mot de passe est endommagée : %1").arg(path));
    }
    // Any other read error stops here even when create is set: the file may hold a good key, so it
    // is neither removed nor replaced.
    if (!exposed && !missing && c.found != sidefile::Found::Other)
        return fail(QStringLiteral("La clé du mot de passe ne peut pas être lue : %1 (%2)")
                        .arg(path, QString::fromLocal8Bit(std::strerror(c.error))));
    // Without create nothing on disk is touched; each of the three states left (exposed, not a
    // regular file, missing) gets its own text.
    if (!create) {
        if (exposed)
            return fail(
                QStringLiteral("La clé du mot de passe %1 est lisible par d'autres utilisateurs : elle "
                               "n'est pas utilisée. Saisissez de nouveau le mot de passe.")
                    .arg(path));
        if (!missing)
            return fail(
                QStringLiteral("La clé du mot de passe %1 n'est pas un fichier ordinaire (un lien, un "
                               "tube, un dossier ou un périphérique) : elle n'est pas utilisée. "
                               "Saisissez de nouveau le mot de passe.")
                    .arg(path));
        return fail(QStringLiteral("La clé du mot de passe est introuvable : %1").arg(path));
    }
    // A new password: what stood under the name goes (a link itself, never what it leads to).
    if (!missing) QFile::remove(path);
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QByteArray key = crypto::RandomBytes(KeyLength);
    // Created readable by the user alone, and never over an existing file nor through a link.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    // A short write counts as a failure, since a partial key would be refused as damaged at the
    // next read. fsync comes before the caller stores a password sealed under this key.
    const bool written =
        fd >= 0 && ::write(fd, key.constData(), key.size()) == key.size() && ::fsync(fd) == 0;
    if (fd >= 0) ::close(fd);
    if (!written) {
        // Removed only if this call created it: when open failed, whatever stands under the name
        // is not ours.
        if (fd >= 0) QFile::remove(path);
        return fail(QStringLiteral("La clé du mot de passe ne peut pas être créée : %1").arg(path));
    }
    return key;
}

QByteArray encipher(const QByteArray& key, const QString& password) {
    const QByteArray plain = password.toUtf8();
    // A fresh nonce for each sealing, because the key is reused and GCM must never see the same
    // nonce twice under one key.
    const QByteArray nonce = crypto::RandomBytes(NonceLength);
    QByteArray cipher(plain.size(), Qt::Uninitialized);
    QByteArray tag(TagLength, Qt::Uninitialized);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int len = 0;
    // The order matters: key and nonce, then the additional data (null output), then the password,
    // and the tag only after the final call. The && chain stops at the first step that fails, a
    // context that could not be allocated included.
    bool ok =
        ctx &&
        EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr,
                           reinterpret_cast<const unsigned char*>(key.constData()),
                           reinterpret_cast<const unsigned char*>(nonce.constData())) == 1 &&
        EVP_EncryptUpdate(ctx, nullptr, &len, reinterpret_cast<const unsigned char*>(Aad.constData()),
                          Aad.size()) == 1 &&
        EVP_EncryptUpdate(ctx, reinterpret_cast<unsigned char*>(cipher.data()), &len,
                          reinterpret_cast<const unsigned char*>(plain.constData()), plain.size()) == 1 &&
        EVP_EncryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(cipher.data()) + len, &len) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, TagLength, tag.data()) == 1;
    EVP_CIPHER_CTX_free(ctx);
    QByteArray clear = plain;
    OPENSSL_cleanse(clear.data(), clear.size());
    // An empty result means failure and nothing else: even an empty password would give the 32
    // bytes that precede the cipher text.
    return ok ? Magic + nonce + tag + cipher : QByteArray();
}

std::optional<QString> decipher(const QByteArray& key, const QByteArray& stored) {
    // Guards the cuts below: with fewer than 32 bytes there is no whole nonce and tag. Exactly 32
    // is accepted and stands for an empty password.
    if (!stored.startsWith(Magic) || stored.size() < Magic.size() + NonceLength + TagLength)
        return std::nullopt;
    const QByteArray nonce = stored.mid(Magic.size(), NonceLength);
    QByteArray tag = stored.mid(Magic.size() + NonceLength, TagLength);
    const QByteArray cipher = stored.mid(Magic.size() + NonceLength + TagLength);
    QByteArray plain(cipher.size(), Qt::Uninitialized);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int len = 0;
    // The tag must be set before the final call, which is the one that checks it. A replaced key
    // or an altered byte makes that call fail, and the bytes already deciphered are then not used.
    const bool ok =
        ctx &&
        EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr,
                           reinterpret_cast<const unsigned char*>(key.constData()),
                           reinterpret_cast<const unsigned char*>(nonce.constData())) == 1 &&
        EVP_DecryptUpdate(ctx, nullptr, &len, reinterpret_cast<const unsigned char*>(Aad.constData()),
                          Aad.size()) == 1 &&
        EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char*>(plain.data()), &len,
                          reinterpret_cast<const unsigned char*>(cipher.constData()), cipher.size()) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, TagLength, tag.data()) == 1 &&
        EVP_DecryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(plain.data()) + len, &len) == 1;
    EVP_CIPHER_CTX_free(ctx);
    if (!ok) return std::nullopt;
    const QString password = QString::fromUtf8(plain);
    OPENSSL_cleanse(plain.data(), plain.size());
    return password;
}

} // namespace

// These texts are shown in the settings window and also stored in the registry, so each must stay
// one that SecurityFromText recognises.
QString SecurityText(Security s) {
    switch (s) {
    case Security::None:
        return QStringLiteral("Aucune");
    case Security::StartTls:
        return QStringLiteral("STARTTLS");
    case Security::Tls:
        return QStringLiteral("SSL/TLS");
    }
    // Reached only by a value outside the enum; SecurityFromText gives none for the empty text.
    return {};
}

// Case and surrounding blanks do not count: " ssl " gives Tls. An unknown text gives none, and the
// caller chooses what to fall back on.
std::optional<Security> SecurityFromText(const QString& text) {
    const QString t = text.trimmed().toUpper();
    if (t == QLatin1String("AUCUNE") || t == QLatin1String("AUCUN") || t == QLatin1String("NON"))
        return Security::None;
    if (t == QLatin1String("STARTTLS")) return Security::StartTls;
    if (t == QLatin1String("SSL/TLS") || t == QLatin1String("SSL") || t == QLatin1String("TLS"))
        return Security::Tls;
    return std::nullopt;
}

QString ClearPasswordWarning(const Settings& s) {
    // An account of blanks counts as none, in line with the trimming done when it is saved and
    // loaded.
    if (s.security != Security::None || s.account.trimmed().isEmpty() || s.password.isEmpty()) return {};
    return QStringLiteral(
               "Attention : avec la sécurité « Aucune », le mot de passe du compte %1 passe en clair "
               "sur le réseau. Choisissez STARTTLS ou SSL/TLS si le serveur le permet.")
        .arg(s.account.trimmed());
}

// Follows the registry file's folder: if that file is moved elsewhere without its key, the stored
// password can no longer be read.
QString KeyFile() {
    return QFileInfo(registry::UserFile()).absolutePath() + QStringLiteral("/PostRunner3.cle");
}

Settings LoadSettings(QString* error) {
    Settings s;
    registry::Key key;
    // No registry key yet is not an error: the defaults are returned (port 587, STARTTLS), with an
    // empty server, so HasServer() is false.
    if (registry::RegOpenKeyEx(registry::HKEY_CURRENT_USER, CleRegistre, key) != registry::ERROR_SUCCESS)
        return s;
    s.server = readText(key, QStringLiteral("Serveur")).trimmed();
    bool ok = false;
    const int port = readText(key, QStringLiteral("Port")).toInt(&ok);
    // "0", "70000" or a text that is no number leaves the default 587.
    if (ok && port > 0 && port < 65536) s.port = port;
    // A missing or unknown text falls back to STARTTLS, never to an unencrypted connection.
    s.security = SecurityFromText(readText(key, QStringLiteral("Securite"))).value_or(Security::StartTls);
    s.account = readText(key, QStringLiteral("Compte")).trimmed();
    s.sender = readText(key, QStringLiteral("UserName")).trimmed();
    // This word in the sender value stands for no address.
    if (s.sender == QLatin1String("AUCUN")) s.sender.clear();
    registry::Value stored;
    if (registry::RegQueryValueEx(key, QStringLiteral("MotDePasse"), stored) == registry::ERROR_SUCCESS &&
        !stored.bytes.isEmpty()) {
        // Loading never creates a key: a new one could not open what is already stored.
        const auto k = passwordKey(false, error);
        const auto password = k ? decipher(*k, stored.bytes) : std::nullopt;
        // The general text is set only when a key was found; otherwise passwordKey has already
        // given the precise reason, which must not be overwritten.
        if (password)
            s.password = *password;
        else if (k && error)
            *error =
                QStringLiteral("Le mot de passe enregistré ne peut pas être lu : saisissez-le de nouveau");
    }
    registry::RegCloseKey(key);
    return s;
}

bool SaveSettings(const Settings& s, bool savePassword, QString* error) {
    registry::Key key;
    const long rc = registry::RegCreateKeyEx(registry::HKEY_CURRENT_USER, CleRegistre, key);
    if (rc != registry::ERROR_SUCCESS) {
        if (error)
            *error = QStringLiteral("La clé %1 ne peut pas être créée (erreur %2)").arg(CleRegistre).arg(rc);
        return false;
    }
    // Stops at the first value that cannot be written; those before it stay written. The port goes
    // in as text, as LoadSettings reads it back.
    bool ok = writeText(key, QStringLiteral("Serveur"), s.server.trimmed(), error) &&
              writeText(key, QStringLiteral("Port"), QString::number(s.port), error) &&
              writeText(key, QStringLiteral("Securite"), SecurityText(s.security), error) &&
              writeText(key, QStringLiteral("Compte"), s.account.trimmed(), error);
    // The programs propose "UserName" as the sender unless it is missing: no empty value then.
    if (ok && s.sender.trimmed().isEmpty())
        registry::RegDeleteValue(key, QStringLiteral("UserName"));
    else if (ok)
        ok = writeText(key, QStringLiteral("UserName"), s.sender.trimmed(), error);
    // Without savePassword the stored password is left untouched. An empty password removes the
    // value but leaves the key file in place.
    if (ok && savePassword) {
        if (s.password.isEmpty()) {
            registry::RegDeleteValue(key, QStringLiteral("MotDePasse"));
        } else {
            const auto k = passwordKey(true, error);
            const QByteArray sealed = k ? encipher(*k, s.password) : QByteArray();
            ok = !sealed.isEmpty() &&
                 registry::RegSetValueEx(key, QStringLiteral("MotDePasse"),
                                         registry::Value::Binary(sealed)) == registry::ERROR_SUCCESS;
            // Without a key, the text from passwordKey stands.
            if (!ok && error && k) *error = QStringLiteral("Le mot de passe ne peut pas être enregistré");
        }
    }
    registry::RegCloseKey(key);
    return ok;
}

bool RegisterProgram(const QString& programPath, const QString& version, QString* error) {
    registry::Key key;
    const long rc = registry::RegCreateKeyEx(registry::HKEY_CURRENT_USER, CleRegistre, key);
    if (rc != registry::ERROR_SUCCESS) {
        if (error)
            *error = QStringLiteral("La clé %1 ne peut pas être créée (erreur %2)").arg(CleRegistre).arg(rc);
        return false;
    }
    const bool ok = writeText(key, QStringLiteral("Programme"), programPath, error) &&
                    writeText(key, QStringLiteral("Version"), version, error);
    registry::RegCloseKey(key);
    return ok;
}

bool RegisterProgramOnce(const QString& programPath, const QString& version, QString* error) {
    registry::Key key;
    if (registry::RegOpenKeyEx(registry::HKEY_CURRENT_USER, CleRegistre, key) == registry::ERROR_SUCCESS) {
        // The registry key alone proves nothing, since SaveSettings creates it without this value.
        // When a place is recorded, the version is left as it is too.
        const bool recorded = !readText(key, QStringLiteral("Programme")).isEmpty();
        registry::RegCloseKey(key);
        if (recorded) return true;
    }
    return RegisterProgram(programPath, version, error);
}

} // namespace mailer
