// The mail program as the tests stop it: POSTRUNNER3_STOP="<step>:<n>:<file>" stops it the n-th
// time it reaches that step of its hand-over, once it has written its process number to <file>;
// the test then kills it, as a user or a power cut would.
#include "platform/mailer/mailorder.h"

#include <QByteArray>
#include <QList>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

QByteArray step;
int remaining = 0;
QByteArray report;

void reached(const char* name) {
    if (step != name || --remaining != 0) return;
    const QByteArray pid = QByteArray::number(::getpid()) + '\n';
    const int fd = ::open(report.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0 || ::write(fd, pid.constData(), size_t(pid.size())) != pid.size()) std::abort();
    ::close(fd);
    ::raise(SIGSTOP);
}

const bool installed = [] {
    const QList<QByteArray> parts = qgetenv("POSTRUNNER3_STOP").split(':');
    if (parts.size() != 3) return false;
    step = parts[0];
    remaining = parts[1].toInt();
    report = parts[2];
    mailorder::RunPoint = &reached;
    return true;
}();

} // namespace
