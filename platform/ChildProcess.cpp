/*
 * Runs one program at a time as a child and talks to it without blocking the event loop. start()
 * prepares standard input (a memory file, a pipe or nothing), an optional output pipe, argv and
 * the environment, then hands them to launchChild. The child's pid stays in pid_ until reap(),
 * collect() or the destructor waits for it. reap() also emits finished(), and it is driven by a
 * pidfd notifier or a polling timer set up in watch(). Input goes through pending_ and
 * flushInput() on a non-blocking pipe, and output is pulled by readOutput() when outNotifier_
 * fires.
 */
#include "platform/ChildProcess.h"

#include "platform/ChildLaunch.h"
#include "platform/MemoryFile.h"

#include <QFile>
#include <QProcess>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// The child gets this environment as it stands, or a filtered copy of it when the sound server is
// to be unreachable.
extern char** environ;

namespace {

QString errorText(int err) {
    return QString::fromLocal8Bit(std::strerror(err));
}

// Without the syscall number this fails with ENOSYS, so watch() falls back to polling.
int openPidfd(pid_t pid) {
#ifdef SYS_pidfd_open
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    errno = ENOSYS;
    return -1;
#endif
}

} // namespace

ChildProcess::ChildProcess(QObject* parent) : QObject(parent) {}

ChildProcess::~ChildProcess() {
    if (pid_ > 0) {
        // Never leave a zombie behind: end the child, with its group when it has one of its own
        // (still its own: the child has not been collected), and collect it.
        ::kill(ownGroup_ ? -pid_ : pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    closeOutput();
}

namespace {
// This program's environment with the sound server set to none that could answer: connecting
// to /dev/null fails at once, whatever the user's settings name.
std::vector<char*> withoutSoundServer(QByteArray& setting) {
    // The last entry of the returned vector points into `setting`, so `setting` must outlive it;
    // start() keeps both alive until launchChild returns.
    static const char name[] = "PULSE_SERVER=";
    setting = QByteArray(name) + "unix:/dev/null";
    std::vector<char*> env;
    // Any inherited PULSE_SERVER entry is dropped, so the one added below is the only one the
    // child sees.
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, name, sizeof name - 1) != 0) env.push_back(*e);
    env.push_back(setting.data());
    env.push_back(nullptr);
    return env;
}
} // namespace

bool ChildProcess::start(const QString& program, const QStringList& args, const Stdio& stdio,
                         QString* error) {
    const auto fail = [error](int err) {
        if (error) *error = errorText(err);
        return false;
    };
    // pid_ stays positive until the child has been collected, so a second start before that fails.
    if (pid_ > 0) return fail(EBUSY);
    // The child's ends are closed here once it has them; this end's are kept below.
    Fd input, writeEnd, output, readEnd;
    if (stdio.input == Stdio::Input::Memory) {
        input = memoryFile(stdio.memory, "velko-input");
        if (!input.valid()) return fail(errno);
    } else if (stdio.input == Stdio::Input::Pipe) {
        if (!openPipe(&input, &writeEnd)) return fail(errno);
    }
    if (stdio.outputPipe) {
        if (!openPipe(&readEnd, &output)) return fail(errno);
        // A larger pipe lets the child write longer stretches between two reads of this end.
        ::fcntl(output.get(), F_SETPIPE_SZ, 1 << 18);
    }

    // argv[0] is the path in the file-name encoding, while the arguments are converted to local
    // 8-bit.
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

    QByteArray setting;
    const std::vector<char*> env =
        stdio.noSoundServer ? withoutSoundServer(setting) : std::vector<char*>();
    // A child with an output pipe always gets a group of its own, so the destructor's kill reaches
    // the whole group.
    const bool ownGroup = stdio.ownGroup || stdio.outputPipe;
    pid_t pid = -1;
    const int rc =
        launchChild({path.constData(), argv.data(), env.empty() ? environ : env.data(), input.get(),
                     output.get(), stdio.descriptor3, ownGroup, endsWithProgram_},
                    &pid);
    // rc is the errno of the pipe, fork or exec that failed; launchChild has already waited for a
    // child whose exec failed.
    if (rc != 0) return fail(rc);
    pid_ = pid;
    ownGroup_ = ownGroup;
    // The previous run's signal and exit code are cleared.
    signal_ = 0;
    exitCode_ = 0;
    // Only reap() emits finished(), and only watch() connects it, so an unwatched child must be
    // checked with collect() or hasEnded().
    if (stdio.watched) watch();
    if (writeEnd.valid()) {
        inputFd_ = std::move(writeEnd);
        ::fcntl(inputFd_.get(), F_SETFL, ::fcntl(inputFd_.get(), F_GETFL) | O_NONBLOCK);
        writable_ = new QSocketNotifier(inputFd_.get(), QSocketNotifier::Write, this);
        // Enabled only while bytes are waiting in pending_.
        writable_->setEnabled(false);
        connect(writable_, &QSocketNotifier::activated, this, [this] { flushInput(); });
    }
    if (readEnd.valid()) {
        outFd_ = std::move(readEnd);
        ::fcntl(outFd_.get(), F_SETFL, ::fcntl(outFd_.get(), F_GETFL) | O_NONBLOCK);
        outNotifier_ = new QSocketNotifier(outFd_.get(), QSocketNotifier::Read, this);
        connect(outNotifier_, &QSocketNotifier::activated, this, &ChildProcess::outputReady);
    }
    return true;
}

void ChildProcess::watch() {
    pidfd_.reset(openPidfd(pid_));
    if (pidfd_.valid()) {
        notifier_ = new QSocketNotifier(pidfd_.get(), QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, &ChildProcess::reap);
        return;
    }
    // Kernels without pidfd: look now and then, still without keeping a core busy.
    poll_ = new QTimer(this);
    poll_->setInterval(5);
    connect(poll_, &QTimer::timeout, this, &ChildProcess::reap);
    poll_->start();
}

bool ChildProcess::readOutput(QByteArray& out, qsizetype max) {
    if (!outFd_.valid()) return false;
    const qsizetype old = out.size();
    // Room for max bytes is appended and then trimmed to what was read: with 10 bytes held, max
    // 4096 and a read of 100, out grows to 4106 and ends at 110.
    out.resize(old + max);
    ssize_t n;
    do {
        n = ::read(outFd_.get(), out.data() + old, size_t(max));
    } while (n < 0 && errno == EINTR);
    out.resize(old + std::max<qsizetype>(n, 0));
    // EAGAIN means no data yet with the pipe still open. A read of 0 (end of file) or any other
    // error closes this end for good.
    if (n > 0 || (n < 0 && errno == EAGAIN)) return true;
    closeOutput();
    return false;
}

void ChildProcess::setReadingPaused(bool paused) {
    // Once the output is closed the notifier stays off whatever `paused` says.
    if (outNotifier_) outNotifier_->setEnabled(!paused && outFd_.valid());
}

void ChildProcess::closeOutput() {
    if (outNotifier_) outNotifier_->setEnabled(false);
    outFd_.reset();
}

bool ChildProcess::writeInput(const QByteArray& bytes) {
    if (!inputFd_.valid()) return false;
    pending_ += bytes;
    return flushInput();
}

void ChildProcess::closeInput() {
    // If bytes are still pending, the descriptor closes later, when the write notifier's
    // flushInput() has emptied pending_.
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
    // The SIGPIPE raised while blocked is taken here with a zero timeout, so it is not delivered
    // when the mask is restored. errno is saved because that call can overwrite it.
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

// Returns false once the child has stopped reading; in that case everything still pending has been
// dropped.
bool ChildProcess::flushInput() {
    if (!inputFd_.valid()) return false;
    bool reading = true;
    while (!pending_.isEmpty()) {
        const ssize_t n =
            writeQuietly(inputFd_.get(), pending_.constData(), size_t(pending_.size()));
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
    // Reached only with pending_ empty or discarded, so a requested close never cuts off queued
    // bytes.
    if (closeWhenWritten_) {
        writable_->deleteLater();
        writable_ = nullptr;
        inputFd_.reset();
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
    // A waitpid error counts as collected with status 0.
    collected(r > 0 ? status : 0);
    if (notifier_) notifier_->setEnabled(false);
    if (poll_) poll_->stop();
    emit finished();
}

bool ChildProcess::collected(int status) {
    pid_ = -1;
    // At most one of signal_ and exitCode_ is nonzero; a status that is neither exited nor
    // signalled leaves both at 0.
    signal_ = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 0;
    return true;
}

bool ChildProcess::collect() {
    if (pid_ <= 0) return true;
    pid_t r;
    int status = 0;
    do {
        r = ::waitpid(pid_, &status, WNOHANG);
    } while (r < 0 && errno == EINTR);
    // True when the child is gone (or waitpid failed), false while it still runs.
    return r != 0 && collected(r > 0 ? status : 0);
}

bool ChildProcess::hasEnded() const {
    if (pid_ <= 0) return true;
    // Looked at without collecting it: reap() does that when its turn comes.
    siginfo_t info{};
    // WNOWAIT leaves the child waitable; si_pid stays 0 while it has not exited.
    return ::waitid(P_PID, id_t(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid != 0;
}

void ChildProcess::terminate() {
    // Sends SIGTERM to the child only, not to its group.
    if (pid_ > 0) ::kill(pid_, SIGTERM);
}

// Not tracked in pid_ or watched; QProcess runs it apart from this object.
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
