#include "platform/ChildProcess.h"

#include <QFile>
#include <QProcess>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

QString errorText(int err) {
    return QString::fromLocal8Bit(std::strerror(err));
}

int openPidfd(pid_t pid) {
#ifdef SYS_pidfd_open
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    errno = ENOSYS;
    return -1;
#endif
}

// An anonymous in-memory file holding `data`, positioned at its start.
int memoryFile(const QByteArray& data) {
    int fd = ::memfd_create("velko-input", MFD_CLOEXEC);
    if (fd < 0) return -1;
    qsizetype done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ::close(fd);
            return -1;
        }
        done += n;
    }
    ::lseek(fd, 0, SEEK_SET);
    return fd;
}

} // namespace

ChildProcess::ChildProcess(QObject* parent) : QObject(parent) {}

ChildProcess::~ChildProcess() {
    if (pid_ > 0) {
        // Never leave a zombie behind: end the child and collect it.
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    if (pidfd_ >= 0) ::close(pidfd_);
    closeOutput();
}

bool ChildProcess::start(const QString& program, const QStringList& args, QString* error,
                         const QByteArray* input) {
    return spawn(program, args, error, input, -1);
}

bool ChildProcess::startReading(const QString& program, const QStringList& args, QString* error,
                                const QByteArray* input) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        if (error) *error = errorText(errno);
        return false;
    }
    // A larger pipe lets the child write longer stretches between two reads of this end.
    ::fcntl(fds[1], F_SETPIPE_SZ, 1 << 18);
    const bool started = spawn(program, args, error, input, fds[1]);
    ::close(fds[1]);
    if (!started) {
        ::close(fds[0]);
        return false;
    }
    ::fcntl(fds[0], F_SETFL, ::fcntl(fds[0], F_GETFL) | O_NONBLOCK);
    outFd_ = fds[0];
    outNotifier_ = new QSocketNotifier(outFd_, QSocketNotifier::Read, this);
    connect(outNotifier_, &QSocketNotifier::activated, this, &ChildProcess::outputReady);
    return true;
}

bool ChildProcess::readOutput(QByteArray& out, qsizetype max) {
    if (outFd_ < 0) return false;
    const qsizetype old = out.size();
    out.resize(old + max);
    ssize_t n;
    do {
        n = ::read(outFd_, out.data() + old, size_t(max));
    } while (n < 0 && errno == EINTR);
    out.resize(old + std::max<qsizetype>(n, 0));
    if (n > 0 || (n < 0 && errno == EAGAIN)) return true;
    closeOutput();
    return false;
}

void ChildProcess::setReadingPaused(bool paused) {
    if (outNotifier_) outNotifier_->setEnabled(!paused && outFd_ >= 0);
}

void ChildProcess::closeOutput() {
    if (outNotifier_) outNotifier_->setEnabled(false);
    if (outFd_ >= 0) ::close(outFd_);
    outFd_ = -1;
}

bool ChildProcess::spawn(const QString& program, const QStringList& args, QString* error,
                         const QByteArray* input, int outputFd) {
    const QByteArray path = QFile::encodeName(program);
    std::vector<QByteArray> store;
    store.reserve(size_t(args.size()) + 1);
    store.push_back(path);
    for (const QString& a : args)
        store.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& a : store)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    int inputFd = -1;
    if (input) {
        inputFd = memoryFile(*input);
        if (inputFd < 0) {
            if (error) *error = errorText(errno);
            return false;
        }
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (inputFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, inputFd, 0);
    else
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (outputFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, outputFd, 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);

    // A child whose output this end reads gets a process group of its own: a Ctrl+C on the
    // terminal reaches this program, which ends the child itself, rather than killing the child
    // in the middle of its output.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    if (outputFd >= 0) {
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
    }
    pid_t pid = -1;
    int rc = posix_spawn(&pid, path.constData(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (inputFd >= 0) ::close(inputFd);
    if (rc != 0) {
        if (error) *error = errorText(rc);
        return false;
    }
    pid_ = pid;
    pidfd_ = openPidfd(pid);
    if (pidfd_ >= 0) {
        notifier_ = new QSocketNotifier(pidfd_, QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, &ChildProcess::reap);
    } else {
        // Kernels without pidfd: look now and then, still without keeping a core busy.
        poll_ = new QTimer(this);
        poll_->setInterval(5);
        connect(poll_, &QTimer::timeout, this, &ChildProcess::reap);
        poll_->start();
    }
    return true;
}

void ChildProcess::reap() {
    if (pid_ <= 0) return;
    pid_t r;
    int status = 0;
    do {
        r = ::waitpid(pid_, &status, WNOHANG);
    } while (r < 0 && errno == EINTR);
    if (r == 0) return; // still running
    pid_ = -1;
    if (r > 0 && WIFSIGNALED(status)) signal_ = WTERMSIG(status);
    if (r > 0 && WIFEXITED(status)) exitCode_ = WEXITSTATUS(status);
    if (notifier_) notifier_->setEnabled(false);
    if (poll_) poll_->stop();
    emit finished();
}

void ChildProcess::terminate() {
    if (pid_ > 0) ::kill(pid_, SIGTERM);
}

bool ChildProcess::startDetached(const QString& program, const QStringList& args, QString* error) {
    QProcess p;
    p.setProgram(program);
    p.setArguments(args);
    p.setStandardInputFile(QProcess::nullDevice());
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    if (p.startDetached()) return true;
    if (error) *error = p.errorString();
    return false;
}
