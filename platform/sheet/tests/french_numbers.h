#pragma once
// The C library's numbers in French (a decimal comma) for the life of the object, as a program
// started under LANG=fr_FR.UTF-8 has them once Qt has read the environment. Where the system has
// no French locale, one is compiled once with localedef into a temporary folder that LOCPATH
// names. Active() tells whether the comma is in force; a test without it proves nothing.
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

class FrenchNumbers {
public:
    FrenchNumbers() : previous_(std::setlocale(LC_NUMERIC, nullptr)) {
        if (!std::setlocale(LC_NUMERIC, Name) && compiled()) std::setlocale(LC_NUMERIC, Name);
        char text[16];
        std::snprintf(text, sizeof text, "%.1f", 45.5);
        active_ = std::string(text) == "45,5";
    }
    ~FrenchNumbers() { std::setlocale(LC_NUMERIC, previous_.c_str()); }
    FrenchNumbers(const FrenchNumbers&) = delete;
    FrenchNumbers& operator=(const FrenchNumbers&) = delete;

    bool Active() const { return active_; }
    static constexpr const char* Name = "fr_FR.UTF-8";

private:
    // The locale compiled into a folder of this process, named by LOCPATH for what follows.
    static bool compiled() {
        static QTemporaryDir folder;
        static const bool done = [] {
            const QString localedef = QStandardPaths::findExecutable(QStringLiteral("localedef"));
            if (localedef.isEmpty() || !folder.isValid()) return false;
            QProcess p;
            p.start(localedef, {QStringLiteral("-i"), QStringLiteral("fr_FR"), QStringLiteral("-f"),
                                QStringLiteral("UTF-8"), folder.filePath(QString::fromLatin1(Name))});
            if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
                return false;
            return ::setenv("LOCPATH", QFile::encodeName(folder.path()).constData(), 1) == 0;
        }();
        return done;
    }

    std::string previous_;
    bool active_ = false;
};
