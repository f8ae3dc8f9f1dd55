/*
 * Starts programs with posix_spawn, with input and errors on /dev/null and output on a pipe or
 * /dev/null. It then waits for them or ends them by process id, timed on the monotonic clock.
 * spawnProgram() returns the child's id, which waitForExit() or endProcess() later reap.
 */
#include "Spawn.h"

#include <QFile>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

long long monotonicNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    // For example, 2 s and 5 ns give 2000000005.
    return static_cast<long long>(t.tv_sec) * 1'000'000'000LL + t.tv_nsec;
}

pid_t spawnProgram(const QString& program, const QStringList& args, const QProcessEnvironment& env,
                   int* out, QString* error) {
    // argStore and envStore own the bytes that argv and envp point into, so they must outlive the
    // posix_spawn call. The program path is both argv[0] and the path executed; posix_spawn does
    // not search PATH.
    std::vector<QByteArray> argStore = {QFile::encodeName(program)};
    for (const QString& a : args)
        argStore.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& a : argStore)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<QByteArray> envStore;
    for (const QString& e : env.toStringList())
        envStore.push_back(e.toLocal8Bit());
    std::vector<char*> envp;
    for (QByteArray& e : envStore)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    int pipeFds[2] = {-1, -1};
    // Both pipe ends are close-on-exec; the child keeps only the copy dup2 puts on descriptor 1,
    // which does not inherit the flag.
    if (out && ::pipe2(pipeFds, O_CLOEXEC) != 0) {
        if (error) *error = QString::fromLocal8Bit(std::strerror(errno));
        return -1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (out)
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int rc =
        posix_spawn(&pid, argStore[0].constData(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its writing end so that the reader sees end of file when the child ends.
    // The reading end is handed out only on success and closed otherwise.
    if (out) {
        ::close(pipeFds[1]);
        if (rc == 0)
            *out = pipeFds[0];
        else
            ::close(pipeFds[0]);
    }
    if (rc != 0) {
        if (error)
            *error = program + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(rc));
        return -1;
    }
    return pid;
}

bool waitForExit(pid_t pid, int timeoutMs) {
    const long long deadline = monotonicNs() + timeoutMs * 1'000'000LL;
    while (true) {
        const pid_t r = ::waitpid(pid, nullptr, WNOHANG);
        // ECHILD means the process is already reaped or is not a child; either counts as ended.
        if (r == pid || (r < 0 && errno == ECHILD)) return true;
        if (monotonicNs() > deadline) return false;
        // Checks every 5 ms until the deadline.
        QThread::msleep(5);
    }
}

void endProcess(pid_t pid, int graceMs) {
    // Keeps a failed spawn's -1 away from kill, where 0 and -1 address many processes.
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    if (waitForExit(pid, graceMs)) return;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}
