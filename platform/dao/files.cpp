// Files put in place whole: a database is built under a unique temporary name beside its target
// and then linked to the target name without replacing anything, so that no half-made file ever
// stands at the target name and no creator removes a file another one made.
#include "platform/dao/internal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace dao {
namespace {

const QString kTempMark = QStringLiteral(".volyra-");

[[noreturn]] void raiseFileError(int err, const QString& target) {
    if (err == EEXIST) Raise(3204, {target});
    if (err == ENOSPC || err == EDQUOT) Raise(3026, {target});
    Raise(3044, {target});
}

} // namespace

QString TempFileBeside(const QString& target) {
    return target + kTempMark + QUuid::createUuid().toString(QUuid::Id128).left(8) + QStringLiteral(".tmp");
}

void PutInPlace(const QString& temp, const QString& target) {
    const QByteArray from = QFile::encodeName(temp), to = QFile::encodeName(target);
    if (::link(from.constData(), to.constData()) == 0) {
        ::unlink(from.constData());
        return;
    }
    int err = errno;
    if (err == EEXIST || err == ENOSPC || err == EDQUOT || err == ENOENT) raiseFileError(err, target);
    // File systems without hard links.
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) return;
    err = errno;
    if (err != EINVAL && err != ENOSYS && err != EOPNOTSUPP) raiseFileError(err, target);
    // Neither: claim the name first, so that a second creator still finds it taken.
    int fd = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) raiseFileError(errno, target);
    ::close(fd);
    if (::rename(from.constData(), to.constData()) != 0) {
        err = errno;
        ::unlink(to.constData());
        raiseFileError(err, target);
    }
}

void CopyWholeFile(const QString& source, const QString& target) {
    const QByteArray to = QFile::encodeName(target);
    const int in = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0) Raise(3044, {source});
    const int out = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (out < 0) {
        const int err = errno;
        ::close(in);
        raiseFileError(err, target);
    }
    int err = 0;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) err = errno;
        if (n <= 0) break;
        for (ssize_t done = 0; done < n && !err;) {
            const ssize_t w = ::write(out, buffer + done, static_cast<size_t>(n - done));
            if (w < 0 && errno != EINTR) err = errno;
            if (w > 0) done += w;
        }
        if (err) break;
    }
    ::close(in);
    if (::close(out) != 0 && !err) err = errno;
    if (err) {
        ::unlink(to.constData());
        raiseFileError(err == EEXIST ? EIO : err, target);
    }
}

Snapshot::Snapshot(Database& source, const QString& beside) : path_(TempFileBeside(beside)) {
    if (!source.isOpen()) Raise(3420);
    const QString password = source.d_->password;
    if (!password.isEmpty()) connect_ = QStringLiteral(";pwd=") + password;
    guard_ = std::make_unique<ExclusiveUse>(path_);
    try {
        // A read transaction holds every writer's commit back while the file is copied; inside
        // the caller's own transaction, that one does.
        const bool own = source.TransactionDepth() == 0;
        if (own) source.BeginTrans();
        try {
            source.Scalar(QStringLiteral("SELECT count(*) FROM sqlite_master"));
            CopyWholeFile(source.Name(), path_);
        } catch (...) {
            if (own) source.Rollback();
            throw;
        }
        if (own) source.CommitTrans();
    } catch (...) {
        detail::removeTemp(path_);
        guard_.reset();
        throw;
    }
}

Snapshot::~Snapshot() {
    detail::removeTemp(path_);
    guard_.reset();
}

Database Snapshot::Open() const {
    return DBEngine::OpenDatabase(path_, false, true, connect_);
}

namespace detail {

void removeTemp(const QString& temp) {
    QFile::remove(temp);
    QFile::remove(temp + QStringLiteral("-journal"));
    QFile::remove(PresenceLock::fileOf(temp));
}

} // namespace detail

int RemoveLeftovers(const QString& folder) {
    static const QRegularExpression re(QStringLiteral("^(.+\\.volyra-[0-9a-f]{8}\\.tmp)(-journal|\\.lck)?$"));
    QDir dir(folder);
    QSet<QString> bases;
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        auto m = re.match(name);
        if (m.hasMatch()) bases.insert(dir.filePath(m.captured(1)));
    }
    int removed = 0;
    for (const QString& temp : std::as_const(bases)) {
        std::unique_ptr<detail::PresenceLock> lock;
        try {
            lock = detail::PresenceLock::take(temp, true, false);
        } catch (const Error&) {
            continue; // still being written by a live program
        }
        if (!lock || lock->borrowed()) continue;
        detail::removeTemp(temp);
        ++removed;
    }
    return removed;
}

} // namespace dao
