// Start-up: the time from starting the program to its window shown and painted, on the offscreen
// platform, beside the same time for a bare Qt program that shows one empty window, and for that
// window with one line of text (which adds the font system's first use). All are built with a
// probe that reports the moment the window is shown and ends the process (startup_probe.cpp);
// the program's own start-up code is unchanged. They are started in turn, and the figure of each
// is the median of its runs, and each ratio is taken between the medians of this one run. The
// start- up that users compare, to a mapped window beside KMouth's, is bench_latency's. Usage:
// bench_startup [runs, 15 by default]. Machine-readable figures are the lines "@ key value".
#include "bench/median.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {
long long monotonicNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

// The environment of the children: this one's, on the offscreen platform, with a runtime folder
// of their own (the program's single-instance lock goes there) and a settings folder inside it
// (every start is a first start, whatever the user chose).
std::vector<std::string> childEnvironment(const QByteArray& runtimeDir) {
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e) {
        const std::string s = *e;
        if (s.starts_with("QT_QPA_PLATFORM=") || s.starts_with("XDG_RUNTIME_DIR=") ||
            s.starts_with("XDG_CONFIG_HOME="))
            continue;
        env.push_back(s);
    }
    env.push_back("QT_QPA_PLATFORM=offscreen");
    env.push_back("XDG_RUNTIME_DIR=" + runtimeDir.toStdString());
    env.push_back("XDG_CONFIG_HOME=" + runtimeDir.toStdString() + "/config");
    return env;
}

// Starts `program`, reads its "shown_ns" line and returns the milliseconds from just before the
// start to that moment; -1 when the program ends without it or takes more than 30 s. The
// program's messages go to `errorLog`, which is shown only when it fails.
double timeToShown(const char* program, const char* arg, std::vector<std::string>& env,
                   const char* errorLog) {
    std::vector<char*> envp;
    for (std::string& s : env)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(program), const_cast<char*>(arg), nullptr};

    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, errorLog, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const long long start = monotonicNs();
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, program, &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (rc != 0) {
        std::fprintf(stderr, "%s: %s\n", program, std::strerror(rc));
        close(out[0]);
        return -1;
    }

    std::string text;
    char buf[256];
    const long long deadline = start + 30'000'000'000LL;
    while (true) {
        const long long left = (deadline - monotonicNs()) / 1'000'000;
        pollfd p{out[0], POLLIN, 0};
        if (left <= 0 || poll(&p, 1, int(left)) <= 0) {
            kill(pid, SIGKILL);
            text.clear();
            break;
        }
        const ssize_t n = read(out[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buf, size_t(n));
    }
    close(out[0]);
    waitpid(pid, nullptr, 0);
    const size_t at = text.find("shown_ns ");
    if (at == std::string::npos) {
        std::fprintf(stderr, "%s: no window shown\n", program);
        if (FILE* f = std::fopen(errorLog, "r")) {
            while (fgets(buf, sizeof buf, f))
                std::fputs(buf, stderr);
            std::fclose(f);
        }
        return -1;
    }
    return double(std::atoll(text.c_str() + at + 9) - start) / 1e6;
}
} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    QTemporaryDir runtime;
    if (!runtime.isValid()) return 1;
    std::vector<std::string> env = childEnvironment(QFile::encodeName(runtime.path()));
    const QByteArray log = QFile::encodeName(runtime.filePath(QStringLiteral("messages")));
    auto velkoMs = [&] { return timeToShown(VELKO_START_PATH, nullptr, env, log.constData()); };
    auto bareMs = [&] { return timeToShown(BARE_WINDOW_PATH, nullptr, env, log.constData()); };
    auto labelMs = [&] { return timeToShown(BARE_WINDOW_PATH, "label", env, log.constData()); };

    // One unmeasured start of each first: the libraries and fonts are then in the page cache.
    if (velkoMs() < 0 || bareMs() < 0 || labelMs() < 0) return 1;
    std::vector<double> velko, bare, label;
    for (int i = 0; i < runs; ++i) {
        velko.push_back(velkoMs());
        bare.push_back(bareMs());
        label.push_back(labelMs());
        if (velko.back() < 0 || bare.back() < 0 || label.back() < 0) return 1;
    }
    const double mv = median(velko), mb = median(bare), ml = median(label), ratio = mv / mb;
    std::printf("start to window shown, median of %d runs: VELKO %.1f ms, bare Qt window %.1f ms, "
                "ratio %.2f (target <= 1.5): %s\n",
                runs, mv, mb, ratio, ratio <= 1.5 ? "met" : "NOT MET");
    std::printf("  the bare window with one line of text %.1f ms: ratio %.2f\n", ml, mv / ml);
    std::printf("@ offscreen_startup_runs %d\n@ offscreen_startup_velko_ms %.2f\n"
                "@ offscreen_startup_bare_ms %.2f\n@ offscreen_startup_velko_bare_ratio %.3f\n"
                "@ offscreen_startup_label_ms %.2f\n@ offscreen_startup_velko_label_ratio %.3f\n",
                runs, mv, mb, ratio, ml, mv / ml);
    return 0;
}
