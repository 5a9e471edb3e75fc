#include "platform/sidefile/sidefile.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSet>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace sidefile {

bool Plain(const struct stat& st) {
    return S_ISREG(st.st_mode) && st.st_nlink == 1;
}

int Open(const QByteArray& name, const Options& options, Found* found) {
    const int keep = options.inherited ? 0 : O_CLOEXEC;
    const int access = options.readOnly ? O_RDONLY : O_RDWR;
    // A file removed by another program between the two looks is made again, a few times at most.
    for (int tries = 0;; ++tries) {
        *found = Found::Missing;
        if (options.make) {
            const int made =
                ::open(name.constData(), access | O_CREAT | O_EXCL | O_NOFOLLOW | keep, options.mode);
            if (made >= 0) {
                *found = Found::Usable;
                return made;
            }
            if (errno != EEXIST) return -1; // a folder nothing may be made in, and no file there
        }
        const int at = ::open(name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        if (at < 0) {
            if (errno == ENOENT && options.make && tries < 3) continue;
            return -1;
        }
        struct stat st {};
        if (::fstat(at, &st) != 0 || !(options.alone ? Plain(st) : S_ISREG(st.st_mode)) ||
            (options.also && !options.also(st))) {
            ::close(at);
            *found = Found::Other;
            errno = EEXIST;
            return -1;
        }
        const auto reopen = [&](const QByteArray& file, int flags) {
            int fd = ::open(file.constData(), access | keep | O_NOCTTY | flags);
            if (fd < 0 && !options.readOnly && (errno == EACCES || errno == EROFS))
                fd = ::open(file.constData(), O_RDONLY | keep | O_NOCTTY | flags);
            return fd;
        };
        // The very file looked at, through its handle.
        int fd = reopen("/proc/self/fd/" + QByteArray::number(at), 0);
        if (fd < 0 && errno == ENOENT) {
            // No /proc: the name again, kept only when it is still the file looked at.
            fd = reopen(name, O_NOFOLLOW | O_NONBLOCK);
            struct stat again {};
            if (fd >= 0 &&
                (::fstat(fd, &again) != 0 || again.st_dev != st.st_dev || again.st_ino != st.st_ino)) {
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
        *found = Found::Usable;
        return fd;
    }
}

void Tell(const QByteArray& name, const char* consequence) {
    static QMutex mutex;
    static QSet<QByteArray> told;
    {
        QMutexLocker l(&mutex);
        if (told.contains(name)) return;
        told.insert(name);
    }
    qWarning("« %s » n'est pas un fichier ordinaire à lui seul (un lien, un dossier, un tube ou un "
             "autre nom du même fichier) : il n'est ni lu ni écrit ; %s",
             name.constData(), consequence);
}

} // namespace sidefile
