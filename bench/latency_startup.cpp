// The latency benchmark's start-up row: the time from posix_spawn to a viewable window of the
// process, VELKO and KMouth in turns on the same X server and window manager.
#include "bench/latency.h"

#include "bench/median.h"
#include "tests/support/Spawn.h"

#include <QFileInfo>
#include <QThread>

#include <cstdio>

using namespace latency;

bool LatencyBench::startupRows() {
    const QString velkoRuntime = privateDir(tmp_, QStringLiteral("startup-run"));
    const QProcessEnvironment velkoEnv = velkoEnvironment(velkoRuntime);
    // KMouth in a home of its own, speaking through the warm speech-dispatcher.
    const QString home = privateDir(tmp_, QStringLiteral("kmouth"));
    QProcessEnvironment kmouthEnv = speakingEnv(privateDir(tmp_, QStringLiteral("kmouth/run")));
    kmouthEnv.insert(QStringLiteral("HOME"), home);
    kmouthEnv.insert(kmouthMark, tmp_.path());
    const bool haveKmouth = QFileInfo::exists(kmouth) && !speechdAddress_.isEmpty();
    if (!haveKmouth) std::fprintf(stderr, "KMouth (or its speech-dispatcher) is missing\n");

    // Spawn to a viewable window; the program is then ended with everything it started, unless
    // `keep` takes it.
    auto startUp = [&](const QString& program, const QProcessEnvironment& e, QString* title,
                       pid_t* keep = nullptr) {
        xw_.watchWindows();
        QString error;
        const long long t0 = monotonicNs();
        const pid_t pid = spawnProgram(program, {}, e, nullptr, &error);
        if (pid <= 0) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return -1.0;
        }
        const long long shown = xw_.waitForWindow(pid, 120000, title);
        if (keep) {
            *keep = pid;
        } else {
            endProcess(pid);
            endProcessesMarked(kmouthMark, tmp_.path());
        }
        if (shown < 0) std::fprintf(stderr, "%s showed no window\n", qPrintable(program));
        return shown < 0 ? -1.0 : msBetween(t0, shown);
    };
    // One start of each first, not counted: the libraries are then in the page cache, and KMouth
    // has been through its first-start questions.
    QString title;
    if (startUp(QStringLiteral(VELKO_PATH), velkoEnv, &title) < 0) return false;
    std::fprintf(stderr, "start-up: VELKO's first window is \"%s\"\n", qPrintable(title));
    if (haveKmouth && !answerKmouthQuestions(kmouthEnv, startUp)) return false;
    std::vector<double> velko, km;
    for (int r = 0; r < rounds_; ++r) {
        for (int k = 0; k < 2; ++k) {
            if ((r + k) % 2 == 0) {
                velko.push_back(startUp(QStringLiteral(VELKO_PATH), velkoEnv, nullptr));
                if (velko.back() < 0) return false;
            } else if (haveKmouth) {
                km.push_back(startUp(kmouth, kmouthEnv, nullptr));
                if (km.back() < 0) return false;
            }
        }
        std::fprintf(stderr, "start-up round %d: VELKO %.1f ms, KMouth %.1f ms\n", r + 1,
                     velko.back(), km.empty() ? -1.0 : km.back());
    }
    figure("startup_velko_ms", median(velko));
    if (haveKmouth) {
        figure("startup_kmouth_ms", median(km));
        figure("startup_kmouth_velko_ratio", median(km) / median(velko), 2);
    }
    std::fflush(stdout);
    return true;
}

// KMouth's first start asks how it should speak and where its phrase books are; its defaults
// (speech-dispatcher) are what the comparison needs, so Return takes each page, as a person
// would who accepts them. The later starts open the main window at once.
template <typename StartUp>
bool LatencyBench::answerKmouthQuestions(const QProcessEnvironment& kmouthEnv, StartUp& startUp) {
    QString title;
    pid_t pid = -1;
    if (startUp(kmouth, kmouthEnv, &title, &pid) < 0) return false;
    for (int page = 0; page < 10 && title.contains(QStringLiteral("Initial Configuration"));
         ++page) {
        const QString wizard =
            xdotool(env_, {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                           QStringLiteral("--pid"), QString::number(pid)})
                .section(u'\n', 0, 0);
        xdotool(env_, {QStringLiteral("windowactivate"), QStringLiteral("--sync"), wizard,
                       QStringLiteral("key"), QStringLiteral("Return")});
        QThread::msleep(1000);
        xw_.watchWindows();
        if (xw_.waitForWindow(pid, 60000, &title) < 0) break;
    }
    // KMouth keeps its answers when it quits as a person quits it (Ctrl+Q); ended by a signal it
    // would ask them again at every start.
    if (!title.contains(QStringLiteral("Initial Configuration"))) {
        const QString main =
            xdotool(env_, {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                           QStringLiteral("--pid"), QString::number(pid)})
                .section(u'\n', 0, 0);
        xdotool(env_, {QStringLiteral("windowactivate"), QStringLiteral("--sync"), main,
                       QStringLiteral("key"), QStringLiteral("ctrl+q")});
        waitForExit(pid, 10000);
    }
    endProcess(pid);
    endProcessesMarked(kmouthMark, tmp_.path());
    std::fprintf(stderr, "start-up: KMouth's window after its first start is \"%s\"\n",
                 qPrintable(title));
    if (title.contains(QStringLiteral("Initial Configuration"))) {
        std::fprintf(stderr, "KMouth's first-start questions could not be answered\n");
        return false;
    }
    // A start that asks nothing, to see the main window comes first now.
    if (startUp(kmouth, kmouthEnv, &title) < 0) return false;
    std::fprintf(stderr, "start-up: KMouth's first window is \"%s\"\n", qPrintable(title));
    return !title.contains(QStringLiteral("Initial Configuration"));
}
