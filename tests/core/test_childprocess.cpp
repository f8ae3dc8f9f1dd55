// A waited-for child ends with the program that started it, however that program ends.
#include "core_support.h"
#include "platform/ChildProcess.h"
#include "processes.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {
bool waitForEnd(pid_t pid, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!processEnded(pid)) {
        if (clock.elapsed() > timeoutMs) return processEnded(pid);
        QThread::msleep(20);
    }
    return true;
}

// A copy of this test program starts the stand-in (speaking for a minute) and is killed; the
// stand-in's process id, or -1.
pid_t startInAProgramThatIsKilled(bool endsWithProgram) {
    int report[2];
    if (::pipe(report) != 0) return -1;
    const pid_t program = ::fork();
    if (program == 0) {
        ::close(report[0]);
        ChildProcess child;
        child.setEndsWithProgram(endsWithProgram);
        pid_t pid = -1;
        if (child.start(fake::path(), {QStringLiteral("kept")}, nullptr)) pid = child.pid();
        [[maybe_unused]] auto n = ::write(report[1], &pid, sizeof pid);
        // Killed: no destructor, no exit sequence.
        ::raise(SIGKILL);
    }
    ::close(report[1]);
    pid_t pid = -1;
    if (program < 0 || ::read(report[0], &pid, sizeof pid) != ssize_t(sizeof pid)) pid = -1;
    ::close(report[0]);
    if (program > 0) ::waitpid(program, nullptr, 0);
    return pid;
}
} // namespace

TEST(ChildProcess, AWaitedForChildEndsWhenTheProgramIsKilled) {
    fake::setSpeakMs(60000);
    const pid_t speaking = startInAProgramThatIsKilled(true);
    fake::setSpeakMs(0);
    ASSERT_GT(speaking, 0);
    EXPECT_TRUE(waitForEnd(speaking, 10000)) << "the stand-in goes on speaking";
}
