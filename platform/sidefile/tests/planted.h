#pragma once
// What a user or another program may have left under a side file's name, for the tests of the
// programs that keep one: each kind is planted under the name, and afterwards whatever it points
// to outside is looked at, to see that nothing was followed, made, written or locked through it.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QtGlobal>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace planted {

enum class Kind { LinkToFile, DanglingLink, HardLink, Pipe, Folder };

struct Case {
    Kind kind;
    const char* label;
};

inline const std::vector<Case>& Cases() {
    static const std::vector<Case> cases{{Kind::LinkToFile, "a link to a file"},
                                         {Kind::DanglingLink, "a link to nothing"},
                                         {Kind::HardLink, "another name of a file"},
                                         {Kind::Pipe, "a pipe"},
                                         {Kind::Folder, "a folder"}};
    return cases;
}

// The file outside a link points to: its bytes, and whether a lock is held on it by anyone.
inline const QByteArray kBytes = QByteArrayLiteral("the user's own file\n");

class Plant {
public:
    // Puts `kind` under `name`; what it points to lies in `outside`, a folder of its own.
    Plant(Kind kind, const QString& name, const QString& outside)
        : kind_(kind), name_(QFile::encodeName(name)), target_(QFile::encodeName(outside + "/target")) {
        QDir().mkpath(outside);
        if (kind == Kind::LinkToFile || kind == Kind::HardLink) {
            QFile f(QFile::decodeName(target_));
            ok_ = f.open(QIODevice::WriteOnly) && f.write(kBytes) == kBytes.size();
        }
        if (ok_) {
            switch (kind) {
            case Kind::LinkToFile:
            case Kind::DanglingLink:
                ok_ = ::symlink(target_.constData(), name_.constData()) == 0;
                break;
            case Kind::HardLink:
                ok_ = ::link(target_.constData(), name_.constData()) == 0;
                break;
            case Kind::Pipe:
                ok_ = ::mkfifo(name_.constData(), 0600) == 0;
                break;
            case Kind::Folder:
                ok_ = ::mkdir(name_.constData(), 0700) == 0;
                break;
            }
        }
    }
    bool Made() const { return ok_; }

    // Empty when what was planted stands as it was and nothing was done through it; otherwise what
    // was done.
    QString Done() const {
        struct stat st {};
        if (::lstat(name_.constData(), &st) != 0) return QStringLiteral("the name was removed");
        const bool same = kind_ == Kind::Pipe       ? S_ISFIFO(st.st_mode)
                          : kind_ == Kind::Folder   ? S_ISDIR(st.st_mode)
                          : kind_ == Kind::HardLink ? S_ISREG(st.st_mode) && st.st_nlink == 2
                                                    : S_ISLNK(st.st_mode);
        if (!same) return QStringLiteral("what stood under the name was replaced");
        if (kind_ == Kind::Folder && !QDir(QFile::decodeName(name_)).isEmpty())
            return QStringLiteral("something was made in the folder");
        if (kind_ == Kind::DanglingLink)
            return ::lstat(target_.constData(), &st) == 0
                       ? QStringLiteral("a file was made where the link points")
                       : QString();
        if (kind_ == Kind::LinkToFile || kind_ == Kind::HardLink) {
            QFile f(QFile::decodeName(target_));
            if (!f.open(QIODevice::ReadOnly) || f.readAll() != kBytes)
                return QStringLiteral("the file pointed to was written");
            const int fd = ::open(target_.constData(), O_RDONLY | O_CLOEXEC);
            const bool locked = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0;
            if (fd >= 0) ::close(fd);
            if (locked) return QStringLiteral("the file pointed to is locked");
        }
        return {};
    }

    // Takes the plant away, leaving the name free.
    void Remove() const {
        if (::rmdir(name_.constData()) != 0) ::unlink(name_.constData());
    }

private:
    Kind kind_;
    QByteArray name_;
    QByteArray target_;
    bool ok_ = true;
};

// What the program writes to the log while the object lives.
class LogCapture {
public:
    LogCapture() : before_(qInstallMessageHandler(&LogCapture::keep)) { text_().clear(); }
    ~LogCapture() { qInstallMessageHandler(before_); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    QByteArray text() const { return text_(); }

private:
    static QByteArray& text_() {
        static QByteArray t;
        return t;
    }
    static void keep(QtMsgType, const QMessageLogContext&, const QString& message) {
        text_() += message.toUtf8() + '\n';
    }
    QtMessageHandler before_;
};

} // namespace planted
