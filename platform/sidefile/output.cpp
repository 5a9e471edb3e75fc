/*
 * Writes a file so that its name keeps the old content until the new one is complete.
 * `ReplacingFile` gathers the bytes in `buffer_`, hands them to a `Replacement`, and `commit`
 * syncs that and puts it in place. Where the folder refuses a temporary file and `fallback_`
 * allows it, `OpenToWrite` opens the file itself and the bytes go straight into it, the old
 * content being gone from the opening on. The order is open, write or seek, then `commit`; ending
 * without it abandons the replacement. Failures travel as errno values until `failed` or
 * `NotPlaced` words them.
 */
#include "platform/sidefile/output.h"

#include <QByteArrayView>
#include <QtGlobal>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sidefile {

namespace {

// The system's reasons are in the language of its locale: the common ones said in French.
QString reason(int err) {
    switch (err) {
    case ENOENT:
        return QStringLiteral("le dossier n'existe pas");
    case EACCES:
    case EPERM:
        return QStringLiteral("accès refusé");
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("disque plein");
    case EROFS:
        return QStringLiteral("support en lecture seule");
    case EISDIR:
        return QStringLiteral("un dossier porte ce nom");
    case EIO:
        return QStringLiteral("erreur d'entrée-sortie");
    // `ReplacingFile::open` passes this code itself when the name holds something other than a
    // file, hence a wording that differs from the system's.
    case EEXIST:
        return QStringLiteral("ce qui porte ce nom n'est pas un fichier ordinaire");
    default:
        return QString::fromLocal8Bit(std::strerror(err));
    }
}

} // namespace

// `err` counts only when the temporary file was not supplanted, and `keptAt` only when it was; an
// empty `keptAt` leaves out the last part of the message.
QString NotPlaced(int err, bool supplanted, const QByteArray& keptAt) {
    if (!supplanted) return QStringLiteral("le fichier ne peut pas être mis à sa place : ") + reason(err);
    return QStringLiteral("le fichier ne peut pas être mis à sa place : son fichier temporaire a été "
                          "remplacé par un autre (un lien ou un fichier mis à son nom par un autre "
                          "programme ou un autre compte), rien n'a été mis en place") +
           (keptAt.isEmpty() ? QString()
                             : QStringLiteral(" ; un autre programme occupe le nom sans cesse : le "
                                              "fichier qui y était est gardé sous « %1 »")
                                   .arg(QFile::decodeName(keptAt)));
}

// Opens through `Open` and hands the descriptor to `file`, which then owns and closes it. On
// failure the descriptor is closed, errno tells the cause, and `found` is filled in all the same,
// so that a caller can tell a foreign object under the name from a refusal.
bool OpenToWrite(QFile& file, QIODevice::OpenMode mode, mode_t perms, Found* found) {
    const QByteArray name = QFile::encodeName(file.fileName());
    Options options;
    options.mode = perms;
    Found what = Found::Missing;
    const int fd = Open(name, options, &what);
    if (found) *found = what;
    if (fd < 0) return false;
    // The descriptor is already open, so truncation and appending are applied to it here: with
    // Truncate the content is cut to zero, with Append alone O_APPEND is added, with neither the
    // old bytes stay and are written over from the start.
    const int flags = ::fcntl(fd, F_GETFL);
    int err = 0;
    // Open gives a file this process may not write read-only: nothing could be written into it.
    if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY)
        err = flags < 0 ? errno : EACCES;
    else if ((mode & QIODevice::Truncate)
                 ? ::ftruncate(fd, 0) != 0
                 : (mode & QIODevice::Append) && ::fcntl(fd, F_SETFL, flags | O_APPEND) != 0)
        err = errno;
    else if (!file.open(fd, mode, QFileDevice::AutoCloseHandle))
        err = EINVAL;
    if (err == 0) return true;
    ::close(fd);
    // Set after the close, which may itself change errno.
    errno = err;
    return false;
}

ReplacingFile::ReplacingFile(const QString& name) : name_(name) {}

ReplacingFile::~ReplacingFile() {
    cancelWriting();
}

// Returns false in every case, so that callers can return its result. A full disk becomes
// `ResourceError` whatever the step, and a refused opening `PermissionsError`. For example,
// `OpenError` with EACCES reads "le fichier ne peut pas être créé : accès refusé", while
// `OpenError` with ENOSPC reads "erreur d'écriture : disque plein".
bool ReplacingFile::failed(QFileDevice::FileError kind, int cause) {
    if (cause == ENOSPC || cause == EDQUOT) kind = QFileDevice::ResourceError;
    if (kind == QFileDevice::OpenError && (cause == EACCES || cause == EPERM || cause == EROFS))
        kind = QFileDevice::PermissionsError;
    error_ = kind;
    const QString step = kind == QFileDevice::RenameError
                             ? QStringLiteral("le fichier ne peut pas être mis à sa place")
                         : kind == QFileDevice::OpenError || kind == QFileDevice::PermissionsError
                             ? QStringLiteral("le fichier ne peut pas être créé")
                             : QStringLiteral("erreur d'écriture");
    setErrorString(step + QStringLiteral(" : ") + reason(cause));
    return false;
}

bool ReplacingFile::open(OpenMode mode) {
    // Only WriteOnly is accepted, with or without Truncate; reading, appending or a second opening
    // fails with EINVAL.
    if (isOpen() || (mode & ~QIODevice::Truncate) != QIODevice::WriteOnly)
        return failed(QFileDevice::OpenError, EINVAL);
    const QByteArray name = QFile::encodeName(name_);
    size_ = 0;
    broken_ = supplanted_ = false;
    error_ = QFileDevice::NoError;
    // A file that stands there gives the new one its permissions, as when it is written over.
    struct stat st {};
    // `lstat` does not follow a link, so a link under the name does not pass on the permissions of
    // its target.
    const bool there = ::lstat(name.constData(), &st) == 0 && S_ISREG(st.st_mode);
    replacement_ = std::make_unique<Replacement>(name);
    if (replacement_->Open(there ? st.st_mode & 0777 : 0666)) {
        // Creation modes are cut by the umask (0664 under 022 gives 0644); `fchmod` is not, so the
        // old permissions are carried over whole.
        if (there) ::fchmod(replacement_->Descriptor(), st.st_mode & 0777);
        return QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }
    // Kept before `reset`, whose clean-up may change errno.
    const int err = errno;
    replacement_.reset();
    // Only a refusal of rights leads to writing in place. A full disk, for instance, fails at once
    // and leaves the old file untouched.
    if (fallback_ && (err == EACCES || err == EPERM || err == EROFS)) {
        direct_.setFileName(name_);
        Found found = Found::Missing;
        if (OpenToWrite(direct_, QIODevice::WriteOnly | QIODevice::Truncate, 0666, &found))
            return QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
        return failed(QFileDevice::OpenError, found == Found::Other ? EEXIST : errno);
    }
    return failed(QFileDevice::OpenError, err);
}

// Returns `len` once the bytes are gathered, so a disk error may show only at a later write, a
// seek or `commit`.
qint64 ReplacingFile::writeData(const char* data, qint64 len) {
    if (broken_) return -1;
    // Gathered: a painter writes a document in pieces of a few bytes, each a round trip to a
    // network folder when handed alone.
    if (buffer_.size() + len > BufferSize && !flush()) return -1;
    // The buffer is empty here, since anything in it plus such a length would have been flushed
    // above. The large block is borrowed without a copy, and `flush` clears `buffer_` even on
    // failure, so the borrowed pointer does not outlive the call.
    if (len >= BufferSize) {
        buffer_ = QByteArray::fromRawData(data, len);
        if (!flush()) return -1;
    } else {
        buffer_.append(data, len);
    }
    // `pos()` is still the position before this write. After 100 bytes, a seek to 10 and a write
    // of 4, the size stays max(100, 14) = 100.
    size_ = std::max(size_, pos() + len);
    return len;
}

bool ReplacingFile::flush() {
    if (broken_) return false;
    if (buffer_.isEmpty()) return true;
    // A short write may fail without setting errno; zeroing it first keeps an older value from
    // being reported, and EIO stands in when none was set.
    errno = 0;
    const bool ok = direct_.isOpen() ? direct_.write(buffer_) == buffer_.size()
                                     : replacement_ && replacement_->Write(QByteArrayView(buffer_));
    buffer_.clear();
    if (ok) return true;
    failed(QFileDevice::WriteError, errno ? errno : EIO);
    // The gathered bytes are lost at this point, so later writes are refused and `commit` cannot
    // place a file with a hole in it.
    broken_ = true;
    return false;
}

bool ReplacingFile::seek(qint64 pos) {
    // Gathered bytes belong at the old position, so they must go out before the descriptor moves.
    if (!isOpen() || pos < 0 || !flush()) return false;
    const bool moved =
        direct_.isOpen() ? direct_.seek(pos) : ::lseek(replacement_->Descriptor(), pos, SEEK_SET) == pos;
    return moved && QIODevice::seek(pos);
}

// On success through a replacement, `held` is filled by `Replacement::Commit`; it is set to -1
// first, so the early failures and the direct path leave no descriptor in it.
bool ReplacingFile::commit(int* held) {
    if (held) *held = -1;
    if (!isOpen()) return failed(QFileDevice::WriteError, EBADF);
    flush();
    // The base class's `close` is named on purpose: this class's own would warn and drop the
    // replacement about to be placed.
    QIODevice::close();
    if (broken_) {
        cancelWriting();
        return false; // the failed write said why
    }
    if (direct_.isOpen()) {
        const bool synced = direct_.flush() && Sync(direct_.handle());
        const int err = errno;
        direct_.close();
        if (!synced || direct_.error() != QFileDevice::NoError)
            return failed(QFileDevice::WriteError, synced ? EIO : err);
        return true;
    }
    // Synced first, so that a failure there is told as the write it is, not as the rename; the
    // rename then syncs no more.
    if (!replacement_->Sync()) {
        const int err = errno;
        replacement_.reset();
        return failed(QFileDevice::WriteError, err);
    }
    const bool placed = replacement_->Commit(held);
    const int err = errno;
    // Both answers are read before `reset` destroys the object that holds them.
    supplanted_ = replacement_->Supplanted();
    const QByteArray keptAt = replacement_->KeptAt();
    replacement_.reset();
    if (placed) return true;
    failed(QFileDevice::RenameError, err);
    // Must follow `failed`, which sets its own shorter text along with the error kind.
    setErrorString(NotPlaced(err, supplanted_, keptAt));
    return false;
}

// May be called at any stage and more than once. It drops the replacement, but bytes already
// written directly into the file stay there.
void ReplacingFile::cancelWriting() {
    buffer_.clear();
    replacement_.reset();
    if (direct_.isOpen()) direct_.close();
    if (isOpen()) QIODevice::close();
}

// Closing is not finishing here: the content is abandoned, and a `commit` afterwards fails with
// EBADF because the device is no longer open.
void ReplacingFile::close() {
    qWarning("ReplacingFile::close : %s n'est pas mis à sa place sans commit()", qUtf8Printable(name_));
    cancelWriting();
}

} // namespace sidefile
