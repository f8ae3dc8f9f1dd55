#include "platform/ChildLaunch.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
struct Child {
    const ChildLaunch& l;
    pid_t parent;
    int errorFd;          // the exec failure's errno is written here
    const sigset_t* mask; // the signal mask the program starts with
};

[[noreturn]] void runChild(const Child& c) {
    const ChildLaunch& l = c.l;
    if (l.endsWithParent) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The parent may have ended before the request was made.
        if (::getppid() != c.parent) ::_exit(127);
    }
    if (l.ownGroup) ::setpgid(0, 0);
    // A program started with its standard streams closed hands out their numbers again: a
    // stream meant for the child may sit on 0 to 3 already, or where another is to go. Each is
    // first given a number above 3, so that every dup2 below makes a copy, which is not closed
    // on exec.
    const auto above3 = [](int fd) { return fd < 0 ? fd : ::fcntl(fd, F_DUPFD_CLOEXEC, 4); };
    const int in = above3(l.inputFd >= 0 ? l.inputFd : ::open("/dev/null", O_RDONLY | O_CLOEXEC));
    const int null = above3(::open("/dev/null", O_WRONLY | O_CLOEXEC));
    const int out = l.outputFd >= 0 ? above3(l.outputFd) : null;
    const int third = above3(l.descriptor3);
    const int errorFd = above3(c.errorFd);
    int err = 0;
    if (in < 0 || null < 0 || out < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 ||
        ::dup2(null, 2) < 0 || (l.descriptor3 >= 0 && (third < 0 || ::dup2(third, 3) < 0)))
        err = errno;
    // What was opened here is close-on-exec, and so is whatever else this program holds open:
    // only the copies on 0 to 3 reach the program.
    ::close_range(l.descriptor3 >= 0 ? 4U : 3U, ~0U, CLOSE_RANGE_CLOEXEC);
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
    ::sigprocmask(SIG_SETMASK, c.mask, nullptr);
    if (err == 0) {
        ::execve(l.path, l.argv, l.envp);
        err = errno;
    }
    [[maybe_unused]] auto n = ::write(errorFd, &err, sizeof err);
    ::_exit(127);
}
} // namespace

int launchChild(const ChildLaunch& l, pid_t* pid) {
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return errno;
    // Signals wait until the child has put back the default handlers.
    sigset_t all, old;
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &old);
    const Child child{l, ::getpid(), report[1], &old};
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
