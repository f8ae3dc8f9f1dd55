#include "platform/ChildProcess.h"

#include <QFile>
#include <QProcess>
#include <QSocketNotifier>
#include <QTimer>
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
}

bool ChildProcess::start(const QString& program, const QStringList& args, QString* error,
                         const QByteArray* input) {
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
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);

    pid_t pid = -1;
    int rc = posix_spawn(&pid, path.constData(), &actions, nullptr, argv.data(), environ);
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
    do {
        r = ::waitpid(pid_, nullptr, WNOHANG);
    } while (r < 0 && errno == EINTR);
    if (r == 0) return; // still running
    pid_ = -1;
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
