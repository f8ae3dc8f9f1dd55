// Latency as a person meets it, measured on the real program from outside: it runs under an X
// server of this benchmark's own (Xvfb with openbox) and speaks into a sound server of its own
// (PulseAudio with a null sink that plays in real time), whose monitor is recorded with the time
// of every sample. Nothing of the machine's display or sound card is used. The rows:
//  - first sound after pressing "Speak[Screen] " (a click made through XTest at a known moment),
//    beside espeak-ng started directly with the very arguments the program used, and spd-say
//    with its speech-dispatcher daemon already warm;
//  - silence between the sentences of a 10-sentence text read by the program, beside
//    "espeak-ng -f" on the same text;
//  - idle cost: memory and processor time of the program and of its synthesizer processes while
//    nothing is spoken;
//  - start-up to a mapped window, beside KMouth, on the same X server and window manager.
// The candidates of a row take turns in every round; each figure is the median of its rounds,
// and every ratio or difference is taken between figures of this one run. The kernel's process
// events split the program's share from the synthesizer's (root only; without them those rows
// are left out). Prints "@ key value" lines, one figure each.
// Usage: bench_latency [rounds, 5 by default]
#include "bench/proc_events.h"
#include "bench/sentences.h"
#include "bench/sound_monitor.h"
#include "bench/spawn.h"
#include "bench/x_watch.h"
#include "tests/e2e/driver.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <unistd.h>

namespace {
const QString synthesizer = QStringLiteral("/usr/bin/espeak-ng");
const QString spdSay = QStringLiteral("/usr/bin/spd-say");
const QString speechDispatcher = QStringLiteral("/usr/bin/speech-dispatcher");
const QString kmouth = QStringLiteral("/usr/bin/kmouth");
const QString sinkName = QStringLiteral("latency");
// Every process this benchmark starts carries the mark, so that none outlives it.
const QString runMark = QStringLiteral("VELKO_BENCH_LATENCY");
// KMouth's helpers carry a mark of their own, so that they can be ended after each start.
const QString kmouthMark = QStringLiteral("VELKO_BENCH_KMOUTH");

const QString firstSentence = QStringLiteral("The quick brown fox jumps over the lazy dog.");
// Ten sentences make ten synthesizer runs and nine boundaries.
constexpr int textSentences = 10;
constexpr int boundaries = textSentences - 1;

double msBetween(long long fromNs, long long toNs) {
    return double(toNs - fromNs) / 1e6;
}

void figure(const char* key, double value, int decimals = 1) {
    std::printf("@ %s %.*f\n", key, decimals, value);
}

// A folder only its owner may enter, as runtime folders must be.
QString privateDir(const QTemporaryDir& tmp, const QString& name) {
    const QString dir = tmp.filePath(name);
    QDir().mkpath(dir);
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return dir;
}

// Processor time of all threads of a process (ns, as the scheduler counts it: finer than the
// clock ticks of /proc/PID/stat) and its resident memory (KB); the time is -1 when it is gone.
struct Usage {
    long long cpuNs = -1;
    long long rssKb = 0;
};

Usage usageOf(qint64 pid) {
    Usage u;
    const QString dir = QStringLiteral("/proc/%1").arg(pid);
    for (const QString& task :
         QDir(dir + QStringLiteral("/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile schedstat(dir + QStringLiteral("/task/") + task + QStringLiteral("/schedstat"));
        if (!schedstat.open(QIODevice::ReadOnly)) continue;
        u.cpuNs = std::max(u.cpuNs, 0LL) + schedstat.readAll().split(' ').value(0).toLongLong();
    }
    QFile status(dir + QStringLiteral("/status"));
    if (!status.open(QIODevice::ReadOnly)) return u;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            u.rssKb = line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return u;
}

// The descendants of a process, as the kernel lists each one's children.
QList<qint64> descendantsOf(qint64 pid) {
    QList<qint64> all;
    for (qint64 child : childrenOf(pid)) {
        all.append(child);
        all.append(descendantsOf(child));
    }
    return all;
}

// The options the program gave its synthesizer (voice, pitch, speed), without the text and
// without a --stdin: the text is handed over differently by each candidate. The defaults of the
// program when it has not been seen yet.
QStringList synthesizerOptions(const QStringList& programArgs, const QString& text) {
    if (programArgs.isEmpty())
        return {QStringLiteral("-v"), QStringLiteral("en"), QStringLiteral("-p"),
                QStringLiteral("50")};
    QStringList options = programArgs;
    options.removeAll(QStringLiteral("--stdin"));
    options.removeAll(text);
    return options;
}

class LatencyBench {
public:
    explicit LatencyBench(int rounds) : rounds_(rounds) {}
    ~LatencyBench() {
        velko_.reset();
        endProcessesMarked(runMark, tmp_.path());
    }

    int runAll() {
        QString error;
        if (!setUp(&error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        if (!startupRows() || !startVelko() || !firstSoundRows() || !gapRows() || !idleRows())
            return 1;
        figure("monitor_delivery_ms", monitor_.deliveryMs());
        return 0;
    }

private:
    bool setUp(QString* error);
    bool startSoundServer(QString* error);
    void startSpeechDispatcher();
    bool startupRows();
    template <typename StartUp>
    bool answerKmouthQuestions(const QProcessEnvironment& kmouthEnv, StartUp& startUp);
    bool startVelko();
    bool firstSoundRows();
    bool gapRows();
    bool idleRows();

    // Waits until nothing has been heard for `quietMs`, so that the next candidate starts in
    // silence.
    void waitForQuiet(int quietMs = 300) {
        const long long deadline = monotonicNs() + 30'000'000'000LL;
        while (monotonicNs() < deadline) {
            const long long now = monotonicNs();
            if (monitor_.lastSoundBefore(now - quietMs * 1'000'000LL, now) < 0) return;
            QThread::msleep(50);
        }
    }
    // Presses "Speak[Screen] " with the caret at the start of the text; the moment of the press.
    long long pressSpeak() {
        velko_->key({QStringLiteral("ctrl+Home")});
        xw_.moveTo(speakAt_.x(), speakAt_.y());
        // The button sees the pointer come in before it is pressed, as with a person's hand.
        QThread::msleep(100);
        waitForQuiet();
        return xw_.click();
    }
    // The program's synthesizer processes that ended after `pressNs`, in the order they ended.
    // One started ahead of the press and waiting for its text counts too.
    std::vector<ProcEvents::Child> endedSince(long long pressNs) const {
        std::vector<ProcEvents::Child> ended;
        for (const ProcEvents::Child& c : events_.children(pid_t(velko_->process().pid())))
            if (c.exitNs > pressNs) ended.push_back(c);
        std::sort(ended.begin(), ended.end(),
                  [](const auto& a, const auto& b) { return a.exitNs < b.exitNs; });
        return ended;
    }
    // Waits until `runs` of the program's synthesizer processes have ended since the press; then
    // the recording of the reading is complete. Without process events: until the sound that
    // followed the press has been over for 1.5 s.
    bool waitForRuns(size_t runs, long long pressNs) {
        if (!haveEvents_) return monitor_.waitForSoundThenQuiet(pressNs, 1500, 120000);
        const bool done = waitUntil([&] { return endedSince(pressNs).size() >= runs; }, 120000);
        if (done) waitForQuiet();
        return done;
    }
    // The environment of a program that speaks: the X session, the sound server, the mark.
    QProcessEnvironment speakingEnv(const QString& runtimeDir) const {
        QProcessEnvironment e = env_;
        e.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
        return e;
    }

    const int rounds_;
    QTemporaryDir tmp_;
    XSession x_;
    Child sound_;
    Child speechd_;
    SoundMonitor monitor_;
    ProcEvents events_;
    bool haveEvents_ = false;
    XWatch xw_;
    QProcessEnvironment env_;
    QString speechdAddress_;
    std::unique_ptr<Velko> velko_;
    QPoint speakAt_;
    QStringList velkoArgs_; // the synthesizer arguments of the program's first reading
};

bool LatencyBench::setUp(QString* error) {
    if (!tmp_.isValid()) {
        *error = QStringLiteral("no temporary folder");
        return false;
    }
    if (!QFileInfo::exists(synthesizer)) {
        *error = synthesizer + QStringLiteral(" is not installed");
        return false;
    }
    if (!x_.start(error) || !xw_.open(x_.display(), error)) return false;
    env_ = x_.env();
    env_.insert(runMark, tmp_.path());
    if (!startSoundServer(error)) return false;
    if (!monitor_.start(env_, sinkName + QStringLiteral(".monitor"), error)) return false;
    QString why;
    haveEvents_ = events_.start(&why);
    if (haveEvents_)
        events_.watch(::getpid());
    else
        std::fprintf(stderr, "no process events (%s): the split rows are left out\n",
                     qPrintable(why));
    startSpeechDispatcher();
    return true;
}

bool LatencyBench::startSoundServer(QString* error) {
    const QString dir = privateDir(tmp_, QStringLiteral("sound"));
    const QString socket = dir + QStringLiteral("/native");
    QProcessEnvironment serverEnv = env_;
    for (const char* name : {"HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "XDG_STATE_HOME"})
        serverEnv.insert(QString::fromLatin1(name), dir);
    serverEnv.remove(QStringLiteral("DISPLAY"));
    // Without rewinds the null sink keeps a short fixed latency; with them, a stream that
    // follows another at once waits up to two seconds before it plays.
    if (!sound_.start(QStringLiteral("pulseaudio"),
                      {QStringLiteral("-n"), QStringLiteral("--daemonize=no"),
                       QStringLiteral("--system=false"), QStringLiteral("--exit-idle-time=-1"),
                       QStringLiteral("--use-pid-file=false"),
                       QStringLiteral("--load=module-null-sink sink_name=") + sinkName +
                           QStringLiteral(" norewinds=1"),
                       QStringLiteral("--load=module-native-protocol-unix auth-anonymous=1 "
                                      "socket=") +
                           socket},
                      serverEnv, error))
        return false;
    env_.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + socket);
    if (!waitUntil(
            [&] { return run(QStringLiteral("pactl"), {QStringLiteral("info")}, env_).ok(); })) {
        *error = QStringLiteral("the sound server did not come up");
        return false;
    }
    return true;
}

void LatencyBench::startSpeechDispatcher() {
    if (!QFileInfo::exists(speechDispatcher) || !QFileInfo::exists(spdSay)) {
        std::fprintf(stderr, "speech-dispatcher is not installed: its row is left out\n");
        return;
    }
    const QString dir = privateDir(tmp_, QStringLiteral("speechd"));
    QDir().mkpath(dir + QStringLiteral("/log"));
    QProcessEnvironment e = env_;
    for (const char* name : {"HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME"})
        e.insert(QString::fromLatin1(name), dir);
    const QString socket = dir + QStringLiteral("/speechd.sock");
    // In the foreground, never ending for want of clients, on a socket of its own.
    QString error;
    if (!speechd_.start(speechDispatcher,
                        {QStringLiteral("--run-single"), QStringLiteral("--timeout"),
                         QStringLiteral("0"), QStringLiteral("--communication-method"),
                         QStringLiteral("unix_socket"), QStringLiteral("--socket-path"), socket,
                         QStringLiteral("--pid-file"), dir + QStringLiteral("/pid"),
                         QStringLiteral("--log-dir"), dir + QStringLiteral("/log"),
                         QStringLiteral("--log-level"), QStringLiteral("1")},
                        e, &error) ||
        !waitUntil([&] { return QFileInfo::exists(socket); })) {
        std::fprintf(stderr, "speech-dispatcher did not start (%s): its row is left out\n",
                     qPrintable(error));
        return;
    }
    speechdAddress_ = QStringLiteral("unix_socket:") + socket;
    env_.insert(QStringLiteral("SPEECHD_ADDRESS"), speechdAddress_);
    // Warm: its output module has started and spoken once.
    const RunResult warm =
        run(spdSay, {QStringLiteral("-w"), QStringLiteral("Ready.")}, env_, {}, 30000);
    if (!warm.ok()) {
        std::fprintf(stderr, "spd-say failed: %s\n", warm.err.constData());
        speechdAddress_.clear();
    }
}

bool LatencyBench::startupRows() {
    const QString velkoRuntime = privateDir(tmp_, QStringLiteral("startup-run"));
    const QProcessEnvironment velkoEnv = speakingEnv(velkoRuntime);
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

bool LatencyBench::startVelko() {
    velko_ = std::make_unique<Velko>(speakingEnv(privateDir(tmp_, QStringLiteral("run"))));
    QString error;
    if (!velko_->start(QStringLiteral(VELKO_PATH), &error)) {
        std::fprintf(stderr, "VELKO: %s\n", qPrintable(error));
        return false;
    }
    if (haveEvents_) events_.watch(pid_t(velko_->process().pid()));
    velko_->click(place::Text1);
    velko_->key({QStringLiteral("ctrl+a")});
    velko_->type(firstSentence);
    int x = 0, y = 0;
    xw_.originOf(velko_->windowId().toULong(), &x, &y);
    speakAt_ = QPoint(x, y) + velko_->inWindow(place::speak).center();
    return true;
}

bool LatencyBench::firstSoundRows() {
    std::vector<double> velko, direct, spd, pressToExec, execToSound, directExecToSound;

    auto viaVelko = [&] {
        const long long press = pressSpeak();
        if (!waitForRuns(1, press)) {
            std::fprintf(stderr, "no synthesizer run after the press at (%d, %d), sound %s\n",
                         speakAt_.x(), speakAt_.y(),
                         monitor_.firstSoundAfter(press) < 0 ? "none" : "heard");
            return false;
        }
        const long long heard = monitor_.firstSoundAfter(press);
        if (heard < 0) return false;
        velko.push_back(msBetween(press, heard));
        if (haveEvents_) {
            const ProcEvents::Child c = endedSince(press).front();
            if (velkoArgs_.isEmpty()) velkoArgs_ = c.args;
            // A synthesizer started ahead of the press has no share of this delay to split.
            if (c.execNs > press) {
                pressToExec.push_back(msBetween(press, c.execNs));
                execToSound.push_back(msBetween(c.execNs, heard));
            }
        }
        return true;
    };
    auto viaSynthesizer = [&] {
        const QStringList args = synthesizerOptions(velkoArgs_, firstSentence) << firstSentence;
        waitForQuiet();
        QString error;
        const long long t0 = monotonicNs();
        const pid_t pid = spawnProgram(synthesizer, args, env_, nullptr, &error);
        if (pid <= 0 || !waitForExit(pid, 60000)) return false;
        const long long heard = monitor_.firstSoundAfter(t0);
        if (heard < 0) return false;
        direct.push_back(msBetween(t0, heard));
        if (haveEvents_)
            for (const ProcEvents::Child& c : events_.children(::getpid()))
                if (c.pid == pid) directExecToSound.push_back(msBetween(c.execNs, heard));
        return true;
    };
    auto viaSpdSay = [&] {
        if (speechdAddress_.isEmpty()) return true;
        waitForQuiet();
        QString error;
        const long long t0 = monotonicNs();
        const pid_t pid =
            spawnProgram(spdSay, {QStringLiteral("-w"), firstSentence}, env_, nullptr, &error);
        if (pid <= 0 || !waitForExit(pid, 60000) || !monitor_.waitForSoundThenQuiet(t0, 300, 30000))
            return false;
        spd.push_back(msBetween(t0, monitor_.firstSoundAfter(t0)));
        return true;
    };

    // The program goes first in the first round: the synthesizer is then started with its
    // arguments.
    for (int r = 0; r < rounds_; ++r) {
        for (int k = 0; k < 3; ++k) {
            const int which = (r + k) % 3;
            const bool ok = which == 0 ? viaVelko() : which == 1 ? viaSynthesizer() : viaSpdSay();
            if (!ok) {
                std::fprintf(stderr, "first sound: candidate %d failed in round %d\n", which,
                             r + 1);
                return false;
            }
        }
        std::fprintf(stderr,
                     "first sound round %d: VELKO %.1f ms, espeak-ng %.1f ms, spd-say %.1f ms\n",
                     r + 1, velko.back(), direct.back(), spd.empty() ? -1.0 : spd.back());
    }
    std::fprintf(stderr, "the program ran: espeak-ng %s\n", qPrintable(velkoArgs_.join(u' ')));
    const double v = median(velko), d = median(direct);
    figure("first_sound_velko_ms", v);
    figure("first_sound_espeak_ms", d);
    figure("first_sound_velko_minus_espeak_ms", v - d);
    figure("first_sound_velko_espeak_ratio", v / d, 2);
    if (!spd.empty()) {
        figure("first_sound_spd_say_ms", median(spd));
        figure("first_sound_velko_spd_say_ratio", v / median(spd), 2);
    }
    if (!pressToExec.empty()) {
        figure("velko_press_to_synth_exec_ms", median(pressToExec));
        figure("velko_synth_exec_to_sound_ms", median(execToSound));
    }
    if (!directExecToSound.empty()) figure("espeak_exec_to_sound_ms", median(directExecToSound));
    std::fflush(stdout);
    return true;
}

bool LatencyBench::gapRows() {
    QString text;
    for (int i = 0; i < textSentences; ++i)
        text += (i ? QStringLiteral(" ") : QString()) + QString::fromLatin1(sentences[i]);
    const QString textPath = tmp_.filePath(QStringLiteral("ten.txt"));
    {
        QFile f(textPath);
        if (!f.open(QIODevice::WriteOnly)) return false;
        f.write(text.toUtf8());
    }
    // The same voice and pitch as the program's runs.
    QStringList wholeArgs = synthesizerOptions(velkoArgs_, firstSentence);
    wholeArgs << QStringLiteral("-f") << textPath;
    velko_->click(place::Text1);
    velko_->key({QStringLiteral("ctrl+a")});
    velko_->type(text);

    // The nine longest silences of a reading are its sentence boundaries: the pauses inside a
    // sentence without commas are far shorter.
    auto boundaryGaps = [&](long long fromNs, long long toNs, std::vector<double>& into) {
        std::vector<double> s = monitor_.silences(fromNs, toNs, 20);
        if (int(s.size()) < boundaries) return false;
        std::sort(s.begin(), s.end(), std::greater<>());
        std::fprintf(stderr, "  boundaries %.0f to %.0f ms, the longest other silence %.0f ms\n",
                     s[boundaries - 1], s[0], int(s.size()) > boundaries ? s[boundaries] : 0.0);
        into.insert(into.end(), s.begin(), s.begin() + boundaries);
        return true;
    };
    std::vector<double> velko, whole, processGaps;
    auto viaVelko = [&] {
        const long long press = pressSpeak();
        if (!waitForRuns(size_t(textSentences), press)) return false;
        if (haveEvents_) {
            const std::vector<ProcEvents::Child> c = endedSince(press);
            if (c.size() != size_t(textSentences))
                std::fprintf(stderr, "%d synthesizer processes ended while reading 10 sentences\n",
                             int(c.size()));
            // From one synthesizer's end to the next one's start, where the next one was not
            // started ahead.
            for (size_t i = 1; i < c.size(); ++i)
                if (c[i].execNs > c[i - 1].exitNs)
                    processGaps.push_back(msBetween(c[i - 1].exitNs, c[i].execNs));
        }
        return boundaryGaps(press, monotonicNs(), velko);
    };
    auto viaWhole = [&] {
        waitForQuiet();
        QString error;
        const long long t0 = monotonicNs();
        const pid_t pid = spawnProgram(synthesizer, wholeArgs, env_, nullptr, &error);
        if (pid <= 0 || !waitForExit(pid, 120000)) return false;
        waitForQuiet();
        return boundaryGaps(t0, monotonicNs(), whole);
    };
    for (int r = 0; r < rounds_; ++r) {
        for (int k = 0; k < 2; ++k) {
            if (!((r + k) % 2 == 0 ? viaVelko() : viaWhole())) {
                std::fprintf(stderr, "silence between sentences: round %d failed\n", r + 1);
                return false;
            }
        }
        std::fprintf(stderr, "gap round %d done\n", r + 1);
    }
    const double v = median(velko), w = median(whole);
    figure("gap_velko_ms", v);
    figure("gap_espeak_f_ms", w);
    figure("gap_difference_ms", v - w);
    if (!processGaps.empty()) figure("gap_velko_synth_exit_to_exec_ms", median(processGaps), 2);
    std::fflush(stdout);
    return true;
}

bool LatencyBench::idleRows() {
    // After the readings: what the program and its synthesizer processes cost while nothing is
    // spoken.
    waitForQuiet(1000);
    const qint64 pid = velko_->process().pid();
    const QList<qint64> synth = descendantsOf(pid);
    const Usage start = usageOf(pid);
    std::vector<Usage> synthStart;
    for (qint64 p : synth)
        synthStart.push_back(usageOf(p));
    const long long t0 = monotonicNs();
    QThread::sleep(10);
    const Usage end = usageOf(pid);
    const double ns = double(monotonicNs() - t0);
    long long synthNs = 0, synthRss = 0;
    for (qsizetype i = 0; i < synth.size(); ++i) {
        const Usage u = usageOf(synth[i]);
        if (u.cpuNs < 0 || synthStart[size_t(i)].cpuNs < 0) continue;
        synthNs += u.cpuNs - synthStart[size_t(i)].cpuNs;
        synthRss += u.rssKb;
    }
    figure("idle_velko_rss_kb", double(end.rssKb), 0);
    figure("idle_velko_cpu_pct", double(end.cpuNs - start.cpuNs) / ns * 100, 3);
    figure("idle_synth_processes", double(synth.size()), 0);
    figure("idle_synth_rss_kb", double(synthRss), 0);
    figure("idle_synth_cpu_pct", double(synthNs) / ns * 100, 3);
    return true;
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    LatencyBench bench(rounds);
    std::printf("@ rounds %d\n", rounds);
    return bench.runAll();
}
