/*
 * Carries SIGTERM, SIGINT and SIGHUP from a signal handler to the event loop through one pipe: the
 * handler writes a byte, and the notifier on the reading end drains it and emits requested().
 */
#include "platform/ExitSignals.h"

#include <QSocketNotifier>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {
int pipeFds[2] = {-1, -1};

// Only write() is used here, since it may be called from a handler; the writing end is
// non-blocking, so a full pipe drops the byte instead of hanging the handler.
void onSignal(int) {
    const char b = 1;
    [[maybe_unused]] auto n = ::write(pipeFds[1], &b, 1);
}
} // namespace

ExitSignals::ExitSignals(QObject* parent) : QObject(parent) {
    if (pipeFds[0] < 0 && ::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) return;
    notifier_ = new QSocketNotifier(pipeFds[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        char buf[16];
        // Reads until the pipe is empty, so several signals that arrive before the loop runs give
        // one requested().
        while (::read(pipeFds[0], buf, sizeof buf) > 0) {
        }
        emit requested();
    });
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sig, &sa, nullptr);
}

ExitSignals::~ExitSignals() {
    struct sigaction sa {};
    sa.sa_handler = SIG_DFL;
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sig, &sa, nullptr);
}
