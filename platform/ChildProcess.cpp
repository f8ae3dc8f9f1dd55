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
#include <sys/mman.h>
#include <sys/prctl.h>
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

// Everything the child needs, made ready before the fork: between fork and exec the child only
// makes system calls.
struct Launch {
    const char* path;
    char* const* argv;
    int inputFd;         // standard input, or -1 for /dev/null
    int outputFd;        // standard output, or -1 for /dev/null
    bool ownGroup;       // a process group of its own
    bool endsWithParent; // SIGKILL when the parent ends
    pid_t parent;
    int errorFd;          // the exec failure's errno is written here
    const sigset_t* mask; // the signal mask the program starts with
};

[[noreturn]] void runChild(const Launch& l) {
    if (l.endsWithParent) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The parent may have ended before the request was made.
        if (::getppid() != l.parent) ::_exit(127);
    }
    if (l.ownGroup) ::setpgid(0, 0);
    // A program started with its standard streams closed hands out their numbers again: a
    // stream meant for the child may sit on 0, 1 or 2 already, or where another is to go. Each
    // is first given a number above 2, so that every dup2 below makes a copy, which is not
    // closed on exec.
    const auto above2 = [](int fd) { return fd < 0 ? fd : ::fcntl(fd, F_DUPFD_CLOEXEC, 3); };
    const int in = above2(l.inputFd >= 0 ? l.inputFd : ::open("/dev/null", O_RDONLY | O_CLOEXEC));
    const int null = above2(::open("/dev/null", O_WRONLY | O_CLOEXEC));
    const int out = l.outputFd >= 0 ? above2(l.outputFd) : null;
    const int errorFd = above2(l.errorFd);
    int err = 0;
    if (in < 0 || null < 0 || out < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 ||
        ::dup2(null, 2) < 0)
        err = errno;
    // What was opened here is close-on-exec; only its copies on 0, 1 and 2 reach the program.
    // A handler of this program must not run here once signals come through again.
    for (int sig = 1; sig < NSIG; ++sig) {
        struct sigaction sa {};
        if (::sigaction(sig, nullptr, &sa) != 0 || sa.sa_handler == SIG_DFL ||
            sa.sa_handler == SIG_IGN)
            continue;
        struct sigaction dfl {};
        dfl.sa_handler = SIG_DFL;
        ::sigaction(sig, &dfl, nullptr);
    }
    ::sigprocmask(SIG_SETMASK, l.mask, nullptr);
    if (err == 0) {
        ::execve(l.path, l.argv, environ);
        err = errno;
    }
    [[maybe_unused]] auto n = ::write(errorFd, &err, sizeof err);
    ::_exit(127);
}

// Starts the child and waits until it has run the program (or failed to): 0 or an errno value.
int launch(const Launch& l, pid_t* pid) {
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return errno;
    // Signals wait until the child has put back the default handlers.
    sigset_t all, old;
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &old);
    Launch child = l;
    child.errorFd = report[1];
    child.mask = &old;
    // vfork: the parent's memory is not copied, which a large text would make slow for every
    // piece spoken; the child only makes system calls until the exec and touches nothing of
    // the parent's but its own copy of the signal handlers.
    const pid_t forked = ::vfork();
    if (forked == 0) runChild(child);
    const int forkError = forked < 0 ? errno : 0;
    ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
    ::close(report[1]);
    int err = forkError;
    if (forked > 0) {
        ssize_t got;
        do {
            got = ::read(report[0], &err, sizeof err);
        } while (got < 0 && errno == EINTR);
        if (got != ssize_t(sizeof err)) err = 0; // the exec closed the pipe: the program runs
        if (err != 0) ::waitpid(forked, nullptr, 0);
    }
    ::close(report[0]);
    *pid = forked;
    return err;
}

} // namespace

ChildProcess::ChildProcess(QObject* parent) : QObject(parent) {}

ChildProcess::~ChildProcess() {
    if (inputFd_ >= 0) ::close(inputFd_);
    if (pid_ > 0) {
        // Never leave a zombie behind: end the child and collect it.
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    if (pidfd_ >= 0) ::close(pidfd_);
    closeOutput();
}

namespace {
// Closes the descriptors it holds when it goes.
struct Fds {
    std::vector<int> fds;
    int add(int fd) {
        if (fd >= 0) fds.push_back(fd);
        return fd;
    }
    int release(int fd) {
        std::erase(fds, fd);
        return fd;
    }
    ~Fds() {
        for (int fd : fds)
            ::close(fd);
    }
};
} // namespace

bool ChildProcess::start(const QString& program, const QStringList& args, const Stdio& stdio,
                         QString* error) {
    const auto fail = [error](int err) {
        if (error) *error = errorText(err);
        return false;
    };
    if (pid_ > 0) return fail(EBUSY);
    // The child's ends are closed here once it has them; this end's are kept below.
    Fds fds;
    int inputFd = -1, writeEnd = -1, outputFd = -1, readEnd = -1;
    if (stdio.input == Stdio::Input::Memory) {
        inputFd = fds.add(memoryFile(stdio.memory));
        if (inputFd < 0) return fail(errno);
    } else if (stdio.input == Stdio::Input::Pipe) {
        int p[2];
        if (::pipe2(p, O_CLOEXEC) != 0) return fail(errno);
        inputFd = fds.add(p[0]);
        writeEnd = fds.add(p[1]);
    }
    if (stdio.outputPipe) {
        int p[2];
        if (::pipe2(p, O_CLOEXEC) != 0) return fail(errno);
        readEnd = fds.add(p[0]);
        outputFd = fds.add(p[1]);
        // A larger pipe lets the child write longer stretches between two reads of this end.
        ::fcntl(outputFd, F_SETPIPE_SZ, 1 << 18);
    }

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

    pid_t pid = -1;
    const int rc = launch({path.constData(), argv.data(), inputFd, outputFd, stdio.outputPipe,
                           endsWithProgram_, ::getpid(), -1, nullptr},
                          &pid);
    if (rc != 0) return fail(rc);
    pid_ = pid;
    signal_ = 0;
    exitCode_ = 0;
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
    if (writeEnd >= 0) {
        inputFd_ = fds.release(writeEnd);
        ::fcntl(inputFd_, F_SETFL, ::fcntl(inputFd_, F_GETFL) | O_NONBLOCK);
        writable_ = new QSocketNotifier(inputFd_, QSocketNotifier::Write, this);
        writable_->setEnabled(false);
        connect(writable_, &QSocketNotifier::activated, this, [this] { flushInput(); });
    }
    if (readEnd >= 0) {
        outFd_ = fds.release(readEnd);
        ::fcntl(outFd_, F_SETFL, ::fcntl(outFd_, F_GETFL) | O_NONBLOCK);
        outNotifier_ = new QSocketNotifier(outFd_, QSocketNotifier::Read, this);
        connect(outNotifier_, &QSocketNotifier::activated, this, &ChildProcess::outputReady);
    }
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

bool ChildProcess::writeInput(const QByteArray& bytes) {
    if (inputFd_ < 0) return false;
    pending_ += bytes;
    return flushInput();
}

void ChildProcess::closeInput() {
    closeWhenWritten_ = true;
    flushInput();
}

namespace {
// write() without the SIGPIPE that a reader gone away would send: that would end this program.
ssize_t writeQuietly(int fd, const char* data, size_t size) {
    sigset_t pipe, old;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    ::pthread_sigmask(SIG_BLOCK, &pipe, &old);
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EPIPE) {
        const int err = errno;
        const timespec now{};
        ::sigtimedwait(&pipe, nullptr, &now);
        errno = err;
    }
    ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
    return n;
}
} // namespace

bool ChildProcess::flushInput() {
    if (inputFd_ < 0) return false;
    bool reading = true;
    while (!pending_.isEmpty()) {
        const ssize_t n = writeQuietly(inputFd_, pending_.constData(), size_t(pending_.size()));
        if (n > 0) {
            pending_.remove(0, n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) {
            writable_->setEnabled(true); // the rest when the child has read some
            return true;
        }
        pending_.clear(); // the child no longer reads
        reading = false;
        break;
    }
    writable_->setEnabled(false);
    if (closeWhenWritten_) {
        writable_->deleteLater();
        writable_ = nullptr;
        ::close(inputFd_);
        inputFd_ = -1;
    }
    return reading;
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

bool ChildProcess::hasEnded() const {
    if (pid_ <= 0) return true;
    // Looked at without collecting it: reap() does that when its turn comes.
    siginfo_t info{};
    return ::waitid(P_PID, id_t(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid != 0;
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
