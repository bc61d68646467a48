/*
 * Turns SIGTERM, SIGINT and SIGHUP into a Qt signal. The handler writes the signal's number as one
 * byte into a socket pair, a notifier on the other end wakes the event loop, and readSignal drains
 * the bytes, arms the time bound and emits received.
 */
#include "core/platform/termination_signals.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
// The self-pipe: the handler may only write a byte, the loop reads it.
int g_pipe[2] = {-1, -1};

extern "C" void onTerminationSignal(int signalNumber) {
    // The write may change errno, which the interrupted code may be about to check.
    const int saved = errno;
    const char number = char(signalNumber);
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &number, 1);
    errno = saved;
}

}  // namespace

TerminationSignals::TerminationSignals(std::chrono::milliseconds stopBound, QObject *parent)
    : QObject(parent), m_stopBound(stopBound) {
    // Non-blocking at both ends: the handler can't hang on a full buffer, and the read loop in
    // readSignal ends once the buffer is empty.
    if (g_pipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_pipe) != 0)
        return;
    m_notifier = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &TerminationSignals::readSignal);
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : kSignals)
        ::sigaction(number, &action, nullptr);
}

TerminationSignals::~TerminationSignals() {
    if (!m_notifier)
        return;
    for (const int number : kSignals)
        ::signal(number, SIG_DFL);
}

void TerminationSignals::readSignal() {
    char number = 0;
    int last = 0;
    while (::read(g_pipe[0], &number, 1) == 1)
        last = number;
    if (last == 0 || m_stopping)
        return;
    m_stopping = true;
    // Past the bound the process ends whatever the event loop is doing.
    std::thread([bound = m_stopBound, last] {
        // Works on captured copies, so the bound holds even after the object is gone. SIGTERM (15)
        // gives exit status 143.
        std::this_thread::sleep_for(bound);
        ::_exit(128 + last);
    }).detach();
    Q_EMIT received(last);
}

#include "moc_termination_signals.cpp"
