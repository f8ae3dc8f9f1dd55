// A waited-for child ends with the program that started it, however that program ends.
#include "CoreSupport.h"
#include "Processes.h"
#include "platform/ChildProcess.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <csignal>
#include <fcntl.h>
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
        if (child.start(fake::path(), {QStringLiteral("kept")}, {}, nullptr)) pid = child.pid();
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

// Started by a program whose standard streams are closed, the child still gets its input and its
// output: the descriptors opened for them take the free numbers 0, 1 and 2, and must not reach
// the child closed on exec.
TEST(ChildProcess, TheChildGetsItsStreamsWhenThisProgramHasNone) {
    QByteArray heard;
    bool started = false;
    // In a copy of this program, so that its own streams can be closed safely.
    int report[2];
    ASSERT_EQ(::pipe2(report, O_CLOEXEC), 0);
    const pid_t program = ::fork();
    if (program == 0) {
        for (int fd = 0; fd < 3; ++fd)
            ::close(fd);
        ChildProcess child;
        ChildProcess::Stdio stdio;
        stdio.input = ChildProcess::Stdio::Input::Memory;
        stdio.memory = "given";
        stdio.outputPipe = true;
        QByteArray out;
        if (child.start(fake::path(), {QStringLiteral("--stdout")}, stdio, nullptr)) {
            while (child.readOutput(out, 1 << 16))
                ::usleep(1000);
        }
        // Reported as its length, then the bytes.
        const qint32 size = qint32(out.size());
        [[maybe_unused]] auto a = ::write(report[1], &size, sizeof size);
        [[maybe_unused]] auto b = ::write(report[1], out.constData(), size_t(out.size()));
        ::_exit(0);
    }
    ::close(report[1]);
    qint32 size = -1;
    if (::read(report[0], &size, sizeof size) == ssize_t(sizeof size) && size >= 0) {
        started = true;
        heard.resize(size);
        qsizetype got = 0;
        while (got < size) {
            const ssize_t n = ::read(report[0], heard.data() + got, size_t(size - got));
            if (n <= 0) break;
            got += n;
        }
        heard.resize(got);
    }
    ::close(report[0]);
    ::waitpid(program, nullptr, 0);
    ASSERT_TRUE(started);
    // The stand-in's sound spells what it read on its input: a WAV header, then "given".
    std::vector<qint16> samples;
    for (qsizetype i = 44; i + 1 < heard.size(); i += 2)
        samples.push_back(qint16(quint8(heard[i]) | (quint8(heard[i + 1]) << 8)));
    EXPECT_EQ(fakeSpoken(samples), QStringLiteral("given"));
}
