#pragma once
// Points HOME, the XDG folders and TMPDIR into a fresh temporary folder for the life of the
// object, so that registry, INI files, logs, documents and a program's temporary files of a test
// never touch the user's own nor outlive the test, and puts the previous values back afterwards.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdlib>
#include <map>
#include <ostream>
#include <string>

// Readable texts in test failures.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

class IsolatedHome {
public:
    IsolatedHome() {
        const QString root = dir_.path();
        set("HOME", root);
        set("XDG_CONFIG_HOME", root + QStringLiteral("/.config"));
        set("XDG_DATA_HOME", root + QStringLiteral("/.local/share"));
        set("XDG_CACHE_HOME", root + QStringLiteral("/.cache"));
        set("XDG_STATE_HOME", root + QStringLiteral("/.local/state"));
        set("XDG_RUNTIME_DIR", root + QStringLiteral("/run"));
        set("TMPDIR", root + QStringLiteral("/tmp"));
        for (const char* sub :
             {".config", ".local/share", ".cache", ".local/state", "run", "Documents", "tmp"})
            QDir(root).mkpath(QString::fromLatin1(sub));
        QFile::setPermissions(root + QStringLiteral("/run"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    ~IsolatedHome() {
        for (const auto& [name, value] : saved_) {
            if (value.has)
                ::setenv(name.c_str(), value.text.c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }
    IsolatedHome(const IsolatedHome&) = delete;
    IsolatedHome& operator=(const IsolatedHome&) = delete;

    QString path() const { return dir_.path(); }
    QString documents() const { return dir_.path() + QStringLiteral("/Documents"); }
    // A sub-folder of the temporary folder, made when missing; with a trailing separator.
    QString folder(const QString& name) const {
        QDir(dir_.path()).mkpath(name);
        return dir_.path() + QLatin1Char('/') + name + QLatin1Char('/');
    }

private:
    struct Saved {
        bool has = false;
        std::string text;
    };
    void set(const char* name, const QString& value) {
        if (!saved_.count(name)) {
            const char* old = std::getenv(name);
            saved_[name] = Saved{old != nullptr, old ? old : ""};
        }
        ::setenv(name, value.toLocal8Bit().constData(), 1);
    }

    QTemporaryDir dir_;
    std::map<std::string, Saved> saved_;
};
