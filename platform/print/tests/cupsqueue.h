#pragma once
// A real printer queue for tests: a private CUPS server of the test's own (configuration, spool,
// logs and socket in a temporary folder, no port) with one cups-pdf queue whose PDF files go into
// that folder, and the pages of a PDF as pixels to measure where the ink lies.
//
// cups-pdf reads its settings from /etc/cups and runs only as root: the server runs in a mount
// namespace of its own where the folder's settings stand in for /etc/cups, so nothing of the
// machine's printing changes. Without root, or without cups and cups-pdf (scripts/setup installs
// them), there is no server and Why() says so.
//
// The program's printer finds its queues through the libcups of its process, which keeps the
// first server it asked: the printing runs in a child process of the test program
// (Server::RunInChild), started with CUPS_SERVER naming the private server.
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRectF>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <optional>

namespace cupsqueue {

inline constexpr const char* FolderVariable = "VOLYRA_TEST_QUEUE_FOLDER";
inline const QString QueueName = QStringLiteral("VolyraPdf");

// The queue's folder when this process is the child of Server::RunInChild; empty otherwise.
inline QString FolderOfChild() {
    return qEnvironmentVariable(FolderVariable);
}

// Jobs that cups-pdf wrote whole into the queue's folder.
inline int Finished(const QString& folder) {
    QFile f(folder + QStringLiteral("/log/cups-pdf-") + QueueName + QStringLiteral("_log"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    return static_cast<int>(f.readAll().count("PDF creation successfully finished"));
}

// The PDF files of the first `count` jobs the queue of `folder` finished, in their order; fewer
// when the time ran out first.
inline QStringList WaitForPdfs(const QString& folder, int count, int milliseconds = 90000) {
    QElapsedTimer clock;
    clock.start();
    while (Finished(folder) < count && clock.elapsed() < milliseconds) QThread::msleep(100);
    QStringList files;
    for (const QFileInfo& f :
         QDir(folder + QStringLiteral("/out"))
             .entryInfoList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Time | QDir::Reversed))
        files << f.absoluteFilePath();
    return files;
}

// The server's own log, for a failure's message.
inline QString Log(const QString& folder) {
    QFile f(folder + QStringLiteral("/log/error_log"));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll().right(4000));
}

class Server {
public:
    Server() { start(); }
    ~Server() { stop(); }
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Why there is no server; empty when it runs with its queue.
    QString Why() const { return why_; }
    // In a folder that only the test's user (root) may enter: the server takes print jobs and
    // administration through its socket from whoever reaches it.
    QString Socket() const { return dir_.filePath(QStringLiteral("socket/cups.sock")); }

    // Runs the current test again in a child process, which prints to the queue and reads back
    // what it wrote (FolderOfChild): the child's output when it failed, empty when it passed.
    QString RunInChild() const {
        const ::testing::TestInfo* t = ::testing::UnitTest::GetInstance()->current_test_info();
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CUPS_SERVER"), Socket());
        env.insert(QString::fromLatin1(FolderVariable), dir_.path());
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=") + QString::fromLatin1(t->test_suite_name()) +
                     QLatin1Char('.') + QString::fromLatin1(t->name())});
        if (!child.waitForFinished(120000)) {
            child.kill();
            child.waitForFinished(5000);
            return QStringLiteral("the child did not end: ") + QString::fromUtf8(child.readAll());
        }
        const QString output = QString::fromUtf8(child.readAll());
        // A filter that found no test would pass too.
        if (child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0 &&
            output.contains(QStringLiteral("[  PASSED  ] 1 test")))
            return {};
        return output.isEmpty() ? QStringLiteral("the child printed nothing") : output;
    }

private:
    static QString tool(const QString& name, const QStringList& folders) {
        return QStandardPaths::findExecutable(name, folders);
    }

    bool write(const QString& name, const QString& text) {
        QFile f(dir_.filePath(name));
        return f.open(QIODevice::WriteOnly) && f.write(text.toUtf8()) >= 0 && f.flush();
    }

    void start() {
        const QStringList sbin = {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"),
                                  QStringLiteral("/usr/bin")};
        const QString cupsd = tool(QStringLiteral("cupsd"), sbin);
        const QString lpadmin = tool(QStringLiteral("lpadmin"), sbin);
        const QString unshare = tool(QStringLiteral("unshare"), sbin);
        const QString ppd = QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd");
        if (cupsd.isEmpty() || lpadmin.isEmpty() || unshare.isEmpty() ||
            !QFileInfo::exists(QStringLiteral("/usr/lib/cups/backend/cups-pdf")) || !QFileInfo::exists(ppd)) {
            why_ = QStringLiteral("cups, cups-pdf (printer-driver-cups-pdf) or unshare is not installed "
                                  "(scripts/setup installs them)");
            return;
        }
        if (geteuid() != 0) {
            why_ = QStringLiteral("cups-pdf runs only as root, and its settings only from /etc/cups: "
                                  "a private queue needs root (CI runs as root)");
            return;
        }
        if (!dir_.isValid()) {
            why_ = QStringLiteral("no temporary folder");
            return;
        }
        const QString d = dir_.path();
        // The filters run as the server's user (lp): they must reach the spool through the folder.
        QFile::setPermissions(d, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                     QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                     QFileDevice::ExeOther);
        for (const char* sub : {"etc/ppd", "spool/tmp", "cache", "state", "log", "out", "pdfspool", "socket"})
            QDir(d).mkpath(QString::fromLatin1(sub));
        if (!QFile::setPermissions(dir_.filePath(QStringLiteral("socket")), QFileDevice::ReadOwner |
                                                                                QFileDevice::WriteOwner |
                                                                                QFileDevice::ExeOwner)) {
            why_ = QStringLiteral("the socket's folder could not be closed to other users");
            return;
        }
        QFile::setPermissions(dir_.filePath(QStringLiteral("spool/tmp")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                  QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                  QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
        const bool written =
            write(
                QStringLiteral("etc/cupsd.conf"),
                QStringLiteral(
                    "Listen %1\nLogLevel info\nWebInterface No\nBrowsing No\nDefaultAuthType Basic\n"
                    "<Location />\n  Order deny,allow\n  Deny all\n  Allow localhost\n</Location>\n"
                    // Administration only by root, known by the socket's peer credentials.
                    "<Policy default>\n"
                    "  <Limit CUPS-Add-Modify-Printer CUPS-Delete-Printer CUPS-Add-Modify-Class "
                    "CUPS-Delete-Class CUPS-Set-Default Pause-Printer Resume-Printer Set-Printer-Attributes "
                    "Enable-Printer Disable-Printer Purge-Jobs CUPS-Accept-Jobs CUPS-Reject-Jobs>\n"
                    "    AuthType Default\n    Require user root\n    Order deny,allow\n  </Limit>\n"
                    "  <Limit Cancel-Job CUPS-Move-Job Hold-Job Release-Job Restart-Job Set-Job-Attributes>\n"
                    "    AuthType Default\n    Require user @OWNER root\n    Order deny,allow\n  </Limit>\n"
                    "  <Limit All>\n    Order deny,allow\n  </Limit>\n"
                    "</Policy>\n")
                    .arg(Socket())) &&
            write(QStringLiteral("etc/cups-files.conf"),
                  QStringLiteral(
                      "ServerRoot %1/etc\nRequestRoot %1/spool\nTempDir %1/spool/tmp\nCacheDir %1/cache\n"
                      "StateDir %1/state\nErrorLog %1/log/error_log\nAccessLog %1/log/access_log\n"
                      "PageLog %1/log/page_log\nPrintcap %1/printcap\nSandboxing Relaxed\n")
                      .arg(d)) &&
            write(QStringLiteral("etc/cups-pdf.conf"),
                  QStringLiteral("Out %1/out\nAnonDirName %1/out\nSpool %1/pdfspool\nLog %1/log\nLogType 3\n"
                                 "Grp root\nUserUMask 0022\n")
                      .arg(d));
        if (!written) {
            why_ = QStringLiteral("the server's settings could not be written in ") + d;
            return;
        }
        // The server is the process itself (unshare and the shell hand over by exec), so that
        // stopping it stops the server; it also ends with the test's process, should that be
        // killed first.
        const QString setpriv = tool(QStringLiteral("setpriv"), sbin);
        const QString lance = setpriv.isEmpty() ? QStringLiteral("exec \"$1\"")
                                                : QStringLiteral("exec \"$2\" --pdeathsig TERM \"$1\"");
        server_.emplace();
        server_->setProcessChannelMode(QProcess::MergedChannels);
        server_->start(unshare,
                       {QStringLiteral("-m"), QStringLiteral("--propagation"), QStringLiteral("private"),
                        QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                        QStringLiteral("mount --bind \"$0/etc\" /etc/cups && ") + lance +
                            QStringLiteral(" -f -c \"$0/etc/cupsd.conf\" -s \"$0/etc/cups-files.conf\""),
                        d, cupsd, setpriv});
        if (!server_->waitForStarted(10000)) {
            why_ = QStringLiteral("cupsd could not be started: ") + server_->errorString();
            server_.reset();
            return;
        }
        QElapsedTimer clock;
        clock.start();
        while (!QFileInfo::exists(Socket()) && server_->state() == QProcess::Running &&
               clock.elapsed() < 20000)
            QThread::msleep(50);
        if (!QFileInfo::exists(Socket())) {
            server_->waitForFinished(100);
            why_ = QStringLiteral("cupsd did not start: ") + QString::fromUtf8(server_->readAll()) +
                   Log(dir_.path());
            stop();
            return;
        }
        QProcess admin;
        admin.setProcessChannelMode(QProcess::MergedChannels);
        admin.start(lpadmin,
                    {QStringLiteral("-h"), Socket(), QStringLiteral("-p"), QueueName, QStringLiteral("-E"),
                     QStringLiteral("-v"), QStringLiteral("cups-pdf:/"), QStringLiteral("-P"), ppd});
        if (!admin.waitForFinished(30000) || admin.exitStatus() != QProcess::NormalExit ||
            admin.exitCode() != 0) {
            admin.kill();
            why_ = QStringLiteral("lpadmin could not add the queue: ") + QString::fromUtf8(admin.readAll()) +
                   Log(dir_.path());
            stop();
        }
    }

    void stop() {
        if (!server_) return;
        server_->terminate();
        if (!server_->waitForFinished(10000)) {
            server_->kill();
            server_->waitForFinished(5000);
        }
        server_.reset();
    }

    // Under /tmp itself: the server's user must pass through every folder above the spool, and a
    // test's own temporary folder is closed to others.
    QTemporaryDir dir_{QStringLiteral("/tmp/volyra-cups-XXXXXX")};
    std::optional<QProcess> server_;
    QString why_;
};

// A page of a PDF in grey levels, `dpi` dots per inch; empty without pdftoppm.
struct Page {
    int width = 0, height = 0, dpi = 0;
    QByteArray pixels;

    // The box of the ink inside `area` (millimetres from the paper's corner), in millimetres;
    // nothing when it is blank there.
    std::optional<QRectF> Ink(const QRectF& area) const {
        const double dots = dpi / 25.4;
        const int x0 = std::max(0, static_cast<int>(area.left() * dots));
        const int x1 = std::min(width - 1, static_cast<int>(area.right() * dots));
        const int y0 = std::max(0, static_cast<int>(area.top() * dots));
        const int y1 = std::min(height - 1, static_cast<int>(area.bottom() * dots));
        int left = width, right = -1, top = height, bottom = -1;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                if (static_cast<unsigned char>(pixels.at(y * width + x)) < 128) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        if (right < 0) return std::nullopt;
        return QRectF(QPointF(left / dots, top / dots), QPointF((right + 1) / dots, (bottom + 1) / dots));
    }
};

inline Page Render(const QString& path, int page = 1, int dpi = 144) {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (tool.isEmpty()) return {};
    QProcess p;
    p.start(tool, {QStringLiteral("-gray"), QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"),
                   QString::number(page), QStringLiteral("-l"), QString::number(page), path});
    p.waitForFinished(60000);
    const QByteArray pgm = p.readAllStandardOutput();
    // P5, its size, its maximum, then the pixels.
    const QList<QByteArray> head = pgm.left(64).split('\n');
    if (head.size() < 4 || head[0] != "P5") return {};
    Page r;
    r.width = head[1].split(' ').value(0).toInt();
    r.height = head[1].split(' ').value(1).toInt();
    r.dpi = dpi;
    r.pixels = pgm.mid(head[0].size() + head[1].size() + head[2].size() + 3);
    if (r.pixels.size() < static_cast<qsizetype>(r.width) * r.height) return {};
    return r;
}

// The start of a test that prints to a queue: in the test's own process it starts the private
// server and runs the test again in a child that prints to it, reporting what failed there, or
// skips the test when no server can be had; in the child it does nothing. The test goes on only
// in the child:
//     cupsqueue::PrintInChild();
//     const QString folder = cupsqueue::FolderOfChild();
//     if (folder.isEmpty()) return;
inline void PrintInChild() {
    if (!FolderOfChild().isEmpty()) return;
    const Server server;
    if (!server.Why().isEmpty()) GTEST_SKIP() << server.Why().toStdString();
    EXPECT_EQ(server.RunInChild(), QString());
}

} // namespace cupsqueue
