#include "platform/sidefile/sidefile.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <map>
#include <unistd.h>
#include <utility>

namespace sidefile {

namespace {

// This process's open databases. Never destroyed: a connection kept until the program ends (in a
// global, made before this) is closed after every static made during the run has gone.
struct Databases {
    QMutex mutex;
    std::map<std::pair<dev_t, ino_t>, int> count;
};
Databases& held() {
    static Databases* const d = new Databases;
    return *d;
}

} // namespace

void Hold(dev_t device, ino_t inode) {
    Databases& d = held();
    QMutexLocker l(&d.mutex);
    ++d.count[{device, inode}];
}

void Release(dev_t device, ino_t inode) {
    Databases& d = held();
    QMutexLocker l(&d.mutex);
    const auto it = d.count.find({device, inode});
    if (it != d.count.end() && --it->second == 0) d.count.erase(it);
}

bool Held(const struct stat& st) {
    Databases& d = held();
    QMutexLocker l(&d.mutex);
    return d.count.count({st.st_dev, st.st_ino}) > 0;
}

bool Plain(const struct stat& st) {
    return S_ISREG(st.st_mode) && st.st_nlink == 1;
}

QByteArray ThroughHandle(int fd) {
    return "/proc/self/fd/" + QByteArray::number(fd);
}

int Look(const QByteArray& name, const Options& options, Found* found, bool* made) {
    const int keep = options.inherited ? 0 : O_CLOEXEC;
    const int access = options.readOnly ? O_RDONLY : O_RDWR;
    const int links = options.follow ? 0 : O_NOFOLLOW;
    *made = false;
    // A file removed by another program between the two looks is made again, a few times at most.
    for (int tries = 0;; ++tries) {
        *found = Found::Missing;
        if (options.make) {
            const int fd =
                ::open(name.constData(), access | O_CREAT | O_EXCL | O_NOFOLLOW | keep, options.mode);
            if (fd >= 0) {
                *found = Found::Usable;
                *made = true;
                return fd;
            }
            if (errno != EEXIST) return -1; // a folder nothing may be made in, and no file there
        }
        // Neither reads, nor writes, nor waits for a pipe's writer; its closing ends no lock.
        const int at = ::open(name.constData(), O_PATH | links | O_CLOEXEC);
        if (at < 0) {
            if (errno == ENOENT && options.make && tries < 3) continue;
            return -1;
        }
        struct stat st {};
        if (::fstat(at, &st) != 0 || !(options.alone ? Plain(st) : S_ISREG(st.st_mode)) || Held(st) ||
            (options.also && !options.also(st))) {
            ::close(at);
            *found = Found::Other;
            errno = EEXIST;
            return -1;
        }
        *found = Found::Usable;
        return at;
    }
}

int Open(const QByteArray& name, const Options& options, Found* found) {
    bool made = false;
    const int at = Look(name, options, found, &made);
    if (at < 0 || made) return at;
    const int keep = options.inherited ? 0 : O_CLOEXEC;
    const int access = options.readOnly ? O_RDONLY : O_RDWR;
    const auto reopen = [&](const QByteArray& file, int flags) {
        int fd = ::open(file.constData(), access | keep | O_NOCTTY | flags);
        if (fd < 0 && !options.readOnly && (errno == EACCES || errno == EROFS))
            fd = ::open(file.constData(), O_RDONLY | keep | O_NOCTTY | flags);
        return fd;
    };
    // The very file looked at, through its handle.
    int fd = reopen(ThroughHandle(at), 0);
    if (fd < 0 && errno == ENOENT) {
        // No /proc: the name again, kept only when it is still the file looked at.
        struct stat st {
        }, again{};
        fd = ::fstat(at, &st) == 0 ? reopen(name, (options.follow ? 0 : O_NOFOLLOW) | O_NONBLOCK) : -1;
        if (fd >= 0 && (::fstat(fd, &again) != 0 || again.st_dev != st.st_dev || again.st_ino != st.st_ino)) {
            ::close(fd);
            fd = -1;
            *found = Found::Other;
            errno = EEXIST;
        }
    }
    const int err = errno;
    ::close(at);
    if (fd < 0) {
        errno = err;
        return -1;
    }
    return fd;
}

namespace {
// A reader writes nothing: another name of a file costs nothing, unless it is a database here.
Options toRead(bool follow) {
    Options options;
    options.make = false;
    options.readOnly = true;
    options.alone = false;
    options.follow = follow;
    return options;
}
} // namespace

Content Read(const QByteArray& name, qsizetype limit, bool follow) {
    Content c;
    const int fd = Open(name, toRead(follow), &c.found);
    if (fd < 0) {
        c.error = errno;
        return c;
    }
    if (::fstat(fd, &c.st) != 0) c.error = errno;
    // One byte beyond the limit tells a longer file.
    QByteArray bytes(c.error ? 0 : std::min<qsizetype>(limit, c.st.st_size) + 1, Qt::Uninitialized);
    qsizetype got = 0;
    while (!c.error) {
        if (got == bytes.size()) {
            if (got > limit) break;
            bytes.resize(std::min<qsizetype>(limit + 1, got * 2 + 4096));
        }
        const ssize_t n = ::read(fd, bytes.data() + got, static_cast<size_t>(bytes.size() - got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) c.error = errno;
        if (n <= 0) break;
        got += n;
    }
    ::close(fd);
    if (!c.error && got > limit) c.error = EFBIG;
    if (!c.error) {
        bytes.truncate(got);
        c.bytes = std::move(bytes);
    }
    return c;
}

int OpenToRead(const QByteArray& name, Found* found) {
    Found seen = Found::Missing;
    const int fd = Open(name, toRead(true), &seen);
    if (found) *found = seen;
    return fd;
}

bool OpenToRead(QFile& file, Found* found) {
    const int fd = OpenToRead(QFile::encodeName(file.fileName()), found);
    if (fd < 0) return false;
    if (file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) return true;
    const int err = errno;
    ::close(fd);
    errno = err;
    return false;
}

void Tell(const QByteArray& name, const char* consequence) {
    // Never destroyed either: a connection closing as the program ends may meet a journal's name
    // holding something else.
    struct Told {
        QMutex mutex;
        QSet<QByteArray> names;
    };
    static Told* const told = new Told;
    {
        QMutexLocker l(&told->mutex);
        if (told->names.contains(name)) return;
        told->names.insert(name);
    }
    qWarning("« %s » n'est pas un fichier ordinaire à lui seul (un lien, un dossier, un tube ou un "
             "autre nom du même fichier) : il n'est ni lu ni écrit ; %s",
             name.constData(), consequence);
}

} // namespace sidefile
