/*
 * Runs a small SMTP server on a background thread that starts in the constructor and ends in
 * Stop(), which the destructor also calls. That thread accepts a client, then session() answers
 * its commands through readLine() and reply(), filling one Received that is copied into the shared
 * list after each DATA. The test works from its own thread: it sets refusals and holds, and reads
 * the messages back. A mutex covers the lists and the hold count, and atomics carry the stop and
 * holding flags. The waits are short so that a stop is soon noticed.
 */
#pragma once
// A small SMTP server on 127.0.0.1 and a free port, for tests: it takes every message (one
// session at a time), records envelope, credentials and data, can refuse a recipient, and can
// hold a client in the middle of a mail (no answer to its sender) until released.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class SmtpListener {
public:
    struct Received {
        QString from;
        QStringList recipients;
        QByteArray data; // as the client sent it, dots unstuffed
        QString user;
        QString password;
    };

    explicit SmtpListener(bool offerAuth = true) : offerAuth_(offerAuth) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the kernel pick a free port; getsockname() below reads back its choice.
        addr.sin_port = 0;
        ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(fd_, 4);
        socklen_t len = sizeof addr;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        // Started last, in the body: run() needs fd_ at once, and mutex_, rejected_ and messages_,
        // declared after thread_, are built by then.
        thread_ = std::thread([this] { run(); });
    }
    ~SmtpListener() { Stop(); }
    SmtpListener(const SmtpListener&) = delete;
    SmtpListener& operator=(const SmtpListener&) = delete;

    int Port() const { return port_; }
    void RejectRecipient(const QString& address) {
        std::lock_guard lock(mutex_);
        rejected_ << address;
    }
    // Once `count` messages are taken, the next one waits at its sender for Release().
    void HoldAfter(int count) {
        std::lock_guard lock(mutex_);
        holdAfter_ = count;
    }
    void Release() { HoldAfter(-1); }
    // A client is being held.
    bool Holding() const { return holding_; }
    // Copies under the lock, since the server thread may append while the test reads.
    std::vector<Received> Messages() const {
        std::lock_guard lock(mutex_);
        return messages_;
    }
    void Stop() {
        // The first call alone does the work, so the destructor after an explicit Stop() neither
        // joins nor closes twice.
        if (stop_.exchange(true)) return;
        // Joined before the close, because run() polls and accepts on fd_ until it returns.
        thread_.join();
        ::close(fd_);
    }

private:
    // One line without its CR LF; none when the client went away or the listener stops.
    std::optional<QByteArray> readLine(int fd, QByteArray& buffer) {
        while (!stop_) {
            // The buffer is searched before the socket is polled: one read can bring several
            // lines, and those left over stay for the next call.
            const qsizetype end = buffer.indexOf("\r\n");
            if (end >= 0) {
                const QByteArray line = buffer.left(end);
                buffer.remove(0, end + 2);
                return line;
            }
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            char chunk[4096];
            const ssize_t n = ::read(fd, chunk, sizeof chunk);
            if (n <= 0) return std::nullopt;
            buffer.append(chunk, n);
        }
        return std::nullopt;
    }
    static void reply(int fd, const QByteArray& text) {
        const QByteArray line = text + "\r\n";
        // A client killed meanwhile: no signal for the test.
        (void)!::send(fd, line.constData(), size_t(line.size()), MSG_NOSIGNAL);
    }
    // "MAIL FROM:<a@b>" has its brackets at 10 and 14, so mid(11, 3) gives "a@b"; the empty sender
    // "<>" gives an empty string.
    static QString address(const QByteArray& command) {
        const qsizetype open = command.indexOf('<');
        const qsizetype close = command.indexOf('>', open);
        return QString::fromUtf8(command.mid(open + 1, close - open - 1));
    }
    void plainCredentials(const QByteArray& b64, Received& r) {
        // PLAIN packs identity, user and password with NUL between them: "\0bob\0pw" splits into
        // "", "bob" and "pw". Any other number of parts leaves the credentials as they were.
        const QList<QByteArray> parts = QByteArray::fromBase64(b64).split('\0');
        if (parts.size() == 3) {
            r.user = QString::fromUtf8(parts[1]);
            r.password = QString::fromUtf8(parts[2]);
        }
    }

    void session(int fd) {
        QByteArray buffer;
        Received current;
        reply(fd, "220 localhost ESMTP test");
        while (auto line = readLine(fd, buffer)) {
            // Upper case serves only to recognise commands; addresses and base64 are taken from
            // the line as received.
            const QByteArray upper = line->toUpper();
            if (upper.startsWith("EHLO") || upper.startsWith("HELO")) {
                reply(fd, offerAuth_ ? "250-localhost\r\n250-AUTH PLAIN\r\n250 8BITMIME"
                                     : "250-localhost\r\n250 8BITMIME");
            } else if (upper.startsWith("AUTH PLAIN")) {
                // The credentials may follow the command, or come on a line of their own after an
                // empty 334 challenge.
                QByteArray b64 = line->mid(10).trimmed();
                if (b64.isEmpty()) {
                    reply(fd, "334 ");
                    const auto next = readLine(fd, buffer);
                    if (!next) break;
                    b64 = *next;
                }
                plainCredentials(b64, current);
                reply(fd, "235 2.7.0 Authentication successful");
            } else if (upper.startsWith("MAIL FROM:")) {
                while (!stop_) {
                    {
                        // The lock ends with this block, before the sleep, so that Release() can
                        // change the count meanwhile.
                        std::lock_guard lock(mutex_);
                        if (holdAfter_ < 0 || int(messages_.size()) < holdAfter_) break;
                    }
                    holding_ = true;
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
                holding_ = false;
                current.from = address(*line);
                // User and password are kept, so later mails of the session carry them too.
                current.recipients.clear();
                reply(fd, "250 2.1.0 Ok");
            } else if (upper.startsWith("RCPT TO:")) {
                const QString to = address(*line);
                bool refused = false;
                {
                    std::lock_guard lock(mutex_);
                    // The match is exact, case included. A refused recipient is left out, but the
                    // session goes on with the others.
                    refused = rejected_.contains(to);
                }
                if (refused) {
                    reply(fd, "550 5.1.1 Destinataire inconnu");
                } else {
                    current.recipients << to;
                    reply(fd, "250 2.1.5 Ok");
                }
            } else if (upper == "DATA") {
                reply(fd, "354 End data with <CR><LF>.<CR><LF>");
                QByteArray data;
                while (auto dataLine = readLine(fd, buffer)) {
                    if (*dataLine == ".") break;
                    // A client doubles a leading dot: "..fin" is stored as ".fin". The lone dot
                    // was tested first, and readLine() removed the CR LF put back here.
                    data += (dataLine->startsWith('.') ? dataLine->mid(1) : *dataLine) + "\r\n";
                }
                current.data = data;
                {
                    std::lock_guard lock(mutex_);
                    // Recorded before the 250 goes out, so a client told Ok already has its mail
                    // in Messages().
                    messages_.push_back(current);
                }
                reply(fd, "250 2.0.0 Ok: queued");
            } else if (upper == "QUIT") {
                reply(fd, "221 2.0.0 Bye");
                break;
            } else if (upper == "RSET" || upper == "NOOP") {
                reply(fd, "250 2.0.0 Ok");
            } else {
                reply(fd, "502 5.5.2 Error: command not recognized");
            }
        }
        ::close(fd);
    }

    void run() {
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            const int client = ::accept(fd_, nullptr, nullptr);
            if (client >= 0) session(client);
        }
    }

    bool offerAuth_;
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<bool> holding_{false};
    // Negative for no hold. With 1, the first mail passes (0 taken) and the second waits (1
    // taken).
    int holdAfter_ = -1;
    std::thread thread_;
    // Guards holdAfter_, rejected_ and messages_; mutable so that the const Messages() can lock
    // it.
    mutable std::mutex mutex_;
    QStringList rejected_;
    std::vector<Received> messages_;
};
