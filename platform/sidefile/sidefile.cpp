#include "platform/sidefile/sidefile.h"

#include <QDir>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <map>
#include <pwd.h>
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

namespace {

// An account or a group as the user knows it ("compte « nobody »"): by its name, by its number
// where the system has none.
template <typename Entry, typename Id>
QString known(const char* kind, Id id, int (*get)(Id, Entry*, char*, size_t, Entry**), char* Entry::*name) {
    Entry entry{};
    Entry* found = nullptr;
    char buffer[4096];
    if (get(id, &entry, buffer, sizeof buffer, &found) == 0 && found)
        return QStringLiteral("%1 « %2 »").arg(QLatin1String(kind), QString::fromLocal8Bit(entry.*name));
    return QStringLiteral("%1 n° %2").arg(QLatin1String(kind)).arg(id);
}
QString account(uid_t uid) {
    return known<struct passwd, uid_t>("compte", uid, ::getpwuid_r, &passwd::pw_name);
}
QString group(gid_t gid) {
    return known<struct group, gid_t>("groupe", gid, ::getgrgid_r, &group::gr_name);
}

// The rights as a listing shows them ("rw-r-----") and their owner.
QString rightsOf(const struct stat& st) {
    QString text;
    for (int shift = 6; shift >= 0; shift -= 3) {
        text += st.st_mode & (S_IROTH << shift) ? QLatin1Char('r') : QLatin1Char('-');
        text += st.st_mode & (S_IWOTH << shift) ? QLatin1Char('w') : QLatin1Char('-');
        text += st.st_mode & (S_IXOTH << shift) ? QLatin1Char('x') : QLatin1Char('-');
    }
    return text + QStringLiteral(", propriétaire : ") + account(st.st_uid);
}

// What the rights of `st` say of `what` ("la lecture", "le passage"), given by `bit` for others
// (S_IROTH, S_IXOTH), which this account was refused.
QString refusedBy(const struct stat& st, mode_t bit, const QString& what) {
    const bool owner = st.st_mode & (bit << 6), members = st.st_mode & (bit << 3);
    if (st.st_mode & bit)
        return QStringLiteral("ses droits (%1) le permettent à tous, mais le système le refuse à ce compte")
            .arg(rightsOf(st));
    const QString who = owner && members ? QStringLiteral("qu'à son propriétaire et au ") + group(st.st_gid)
                        : owner          ? QStringLiteral("qu'à son propriétaire")
                        : members        ? QStringLiteral("qu'au ") + group(st.st_gid)
                                         : QStringLiteral("à aucun compte");
    return QStringLiteral("ses droits (%1) n'en laissent %2 %3").arg(rightsOf(st), what, who);
}

} // namespace

QString WhyUnreadable(const QByteArray& name, int error) {
    if (error == 0 || error == ENOENT || error == ENOTDIR) return QString();
    if (error != EACCES && error != EPERM)
        return QStringLiteral("le système en a refusé la lecture (%1)")
            .arg(QString::fromLocal8Bit(std::strerror(error)));
    // The first folder on its way that this account may not pass, if one is; the file otherwise.
    const QString path = QDir::cleanPath(QDir::current().absoluteFilePath(QFile::decodeName(name)));
    for (qsizetype slash = path.indexOf(QLatin1Char('/'), 1); slash > 0;
         slash = path.indexOf(QLatin1Char('/'), slash + 1)) {
        const QByteArray folder = QFile::encodeName(path.left(slash));
        struct stat st {};
        if (::faccessat(AT_FDCWD, folder.constData(), X_OK, AT_EACCESS) != 0 && errno == EACCES &&
            ::stat(folder.constData(), &st) == 0)
            return QStringLiteral("ce compte n'a pas le droit de passer par son dossier %1 ; ")
                       .arg(path.left(slash)) +
                   refusedBy(st, S_IXOTH, QStringLiteral("le passage"));
    }
    struct stat st {};
    if (::stat(name.constData(), &st) == 0)
        return QStringLiteral("ce compte n'a pas le droit de le lire ; ") +
               refusedBy(st, S_IROTH, QStringLiteral("la lecture"));
    return QStringLiteral("le système en refuse la lecture à ce compte");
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
