#pragma once
// For the tests of writers that put a document in place under a name another program may place:
// the things such a name may hold that the document replaces (a link to a file, a link to nothing,
// a pipe), the pipe's other end held open meanwhile (a writer that goes through it fills it
// instead of hanging the test), and what the link pointed to looked at afterwards.
#include "platform/sidefile/tests/planted.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <atomic>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace planted {

inline const std::vector<Case>& Replaced() {
    static const std::vector<Case> cases{{Kind::LinkToFile, "a link to a file"},
                                         {Kind::DanglingLink, "a link to nothing"},
                                         {Kind::Pipe, "a pipe"}};
    return cases;
}

// While it lives, reads whatever is written into the pipe under `name` (nothing when `name` holds
// no pipe).
class PipeEnd {
public:
    explicit PipeEnd(const QString& name)
        : fd_(::open(QFile::encodeName(name).constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC)) {
        struct stat st {};
        if (fd_ >= 0 && (::fstat(fd_, &st) != 0 || !S_ISFIFO(st.st_mode))) {
            ::close(fd_);
            fd_ = -1;
        }
        if (fd_ < 0) return;
        reader_ = std::thread([this] {
            char buffer[65536];
            while (!stop_) {
                pollfd p{fd_, POLLIN, 0};
                if (::poll(&p, 1, 20) <= 0) continue;
                const ssize_t n = ::read(fd_, buffer, sizeof buffer);
                if (n > 0) through_ += n;
            }
        });
    }
    ~PipeEnd() {
        stop_ = true;
        if (reader_.joinable()) reader_.join();
        if (fd_ >= 0) ::close(fd_);
    }
    PipeEnd(const PipeEnd&) = delete;
    PipeEnd& operator=(const PipeEnd&) = delete;
    // Bytes written through the pipe so far.
    long long Through() const { return through_; }

private:
    int fd_;
    std::atomic<bool> stop_{false};
    std::atomic<long long> through_{0};
    std::thread reader_;
};

// Empty when the file a link pointed to from `outside` is as it was, and nothing was made where a
// link to nothing pointed; otherwise what was done there.
inline QString Outside(Kind kind, const QString& outside) {
    QFile target(outside + "/target");
    const bool there = target.open(QIODevice::ReadOnly);
    if (kind == Kind::LinkToFile)
        return there && target.readAll() == kBytes ? QString()
                                                   : QStringLiteral("the file pointed to was written");
    return there ? QStringLiteral("a file was made where the link points") : QString();
}

// Plants `kind` under `name` (what it points to in `outside`), has `write` put its document there
// with the pipe's other end open, and says what went wrong: empty when the name holds a regular
// file of its own afterwards and nothing went through the plant.
inline QString Replacing(Kind kind, const QString& name, const QString& outside,
                         const std::function<void()>& write) {
    const Plant plant(kind, name, outside);
    if (!plant.Made()) return QStringLiteral("nothing could be planted");
    long long through = 0;
    {
        const PipeEnd pipe(name);
        write();
        through = pipe.Through();
    }
    if (through != 0) return QStringLiteral("the document went through the pipe");
    const QString done = Outside(kind, outside);
    if (!done.isEmpty()) return done;
    struct stat st {};
    if (::lstat(QFile::encodeName(name).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return QStringLiteral("the name holds no file of its own");
    return {};
}

} // namespace planted
