// The latency benchmark's candidates started and waited for: the X session, the sound server and
// its recorder, speech-dispatcher, the program itself; the press of "Speak[Screen] " and the wait
// for the synthesizer runs it starts.
#include "bench/latency.h"

#include "tests/support/Spawn.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

using namespace latency;

void latency::figure(const char* key, double value, int decimals) {
    // The value is rounded to `decimals` places: figure("x", 12.36, 1) prints "@ x 12.4".
    std::printf("@ %s %.*f\n", key, decimals, value);
}

// A folder only its owner may enter, as runtime folders must be.
QString latency::privateDir(const QTemporaryDir& tmp, const QString& name) {
    const QString dir = tmp.filePath(name);
    QDir().mkpath(dir);
    // The permissions are set after mkpath, so a folder of that name that already exists is
    // narrowed too; the path is returned whatever either call did.
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return dir;
}

QStringList latency::synthesizerOptions(const QStringList& programArgs, const QString& text) {
    // Options already seen are kept in their order: {"-v","en","-p","50","--stdin",text} becomes
    // {"-v","en","-p","50"}.
    if (programArgs.isEmpty())
        return {QStringLiteral("-v"), QStringLiteral("en"), QStringLiteral("-p"),
                QStringLiteral("50")};
    QStringList options = programArgs;
    options.removeAll(QStringLiteral("--stdin"));
    options.removeAll(text);
    return options;
}

LatencyBench::~LatencyBench() {
    // The program is ended first, then endProcessesMarked is given the mark and this run's folder,
    // the pair that setUp put into the environment every started process inherits.
    velko_.reset();
    endProcessesMarked(runMark, tmp_.path());
}

bool LatencyBench::setUp(QString* error) {
    if (!tmp_.isValid()) {
        *error = QStringLiteral("no temporary folder");
        return false;
    }
    if (!QFileInfo::exists(synthesizer)) {
        *error = synthesizer + QStringLiteral(" is not installed");
        return false;
    }
    // The order matters: env_ is copied from the X session, and the mark goes in before anything
    // else is started so that every later environment carries it. The sound server comes before
    // the recorder, which listens to the monitor of its sink.
    if (!x_.start(error) || !xw_.open(x_.display(), error)) return false;
    env_ = x_.env();
    env_.insert(runMark, tmp_.path());
    if (!startSoundServer(error)) return false;
    if (!monitor_.start(env_, sinkName + QStringLiteral(".monitor"), error)) return false;
    QString why;
    // Process events are optional: without them the runs are judged by sound alone. This process
    // is watched so that what it starts is seen.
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
    // The server's home and runtime folders are all the private folder, so it touches no settings
    // or sockets of the user's session; it gets no DISPLAY.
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
    // Only now does env_ name the server, so every later child plays to it; pactl info is retried
    // until the server answers.
    env_.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + socket);
    if (!waitUntil(
            [&] { return run(QStringLiteral("pactl"), {QStringLiteral("info")}, env_).ok(); })) {
        *error = QStringLiteral("the sound server did not come up");
        return false;
    }
    return true;
}

void LatencyBench::startSpeechDispatcher() {
    // Leaving speechdAddress_ empty is what marks the speech-dispatcher row as left out.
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
    // The address is set only once the socket file exists, and cleared again when the first spoken
    // line fails.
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

bool LatencyBench::startVelko(const QString& dir, const QString& text, bool followWords) {
    const QString runtimeDir = privateDir(tmp_, dir);
    // The file is written before the program starts, into the folder that velkoEnvironment makes
    // its XDG_CONFIG_HOME, so it is read at start-up.
    if (followWords) {
        // The settings file the program keeps its choices in, as the Audio menu leaves it.
        const QString settings = runtimeDir + QStringLiteral("/config/velko");
        QDir().mkpath(settings);
        QFile f(settings + QStringLiteral("/velko.conf"));
        if (!f.open(QIODevice::WriteOnly) || f.write("[speech]\nfollowWords=true\n") < 0) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(f.fileName()));
            return false;
        }
    }
    velko_ = std::make_unique<Velko>(velkoEnvironment(runtimeDir));
    QString error;
    if (!velko_->start(QStringLiteral(VELKO_PATH), &error)) {
        std::fprintf(stderr, "VELKO: %s\n", qPrintable(error));
        return false;
    }
    // The program's own pid is watched so that endedSince can find its synthesizer children.
    if (haveEvents_) events_.watch(pid_t(velko_->process().pid()));
    velko_->click(place::Text1);
    // Selecting all first makes the typed text replace whatever the box held.
    velko_->key({QStringLiteral("ctrl+a")});
    velko_->type(text);
    int x = 0, y = 0;
    xw_.originOf(velko_->windowId().toULong(), &x, &y);
    // speakAt_ is in screen coordinates: the window's origin plus the centre of the button within
    // the window.
    speakAt_ = QPoint(x, y) + velko_->inWindow(place::speak).center();
    return true;
}

void LatencyBench::waitForQuiet(int quietMs) {
    const long long deadline = monotonicNs() + 30'000'000'000LL;
    // Every 50 ms, lastSoundBefore is asked about the last quietMs; a negative answer means quiet
    // and ends the wait. After 30 s it returns anyway.
    while (monotonicNs() < deadline) {
        const long long now = monotonicNs();
        if (monitor_.lastSoundBefore(now - quietMs * 1'000'000LL, now) < 0) return;
        QThread::msleep(50);
    }
}

long long LatencyBench::pressSpeak() {
    // The caret goes to the start so that the reading begins with the first sentence.
    velko_->key({QStringLiteral("ctrl+Home")});
    xw_.moveTo(speakAt_.x(), speakAt_.y());
    // The button sees the pointer come in before it is pressed, as with a person's hand.
    QThread::msleep(100);
    // The quiet is awaited after the pointer has come in, so the press itself falls in silence;
    // the moment returned is the click's.
    waitForQuiet();
    return xw_.click();
}

std::vector<ProcEvents::Child> LatencyBench::endedSince(long long pressNs) const {
    std::vector<ProcEvents::Child> ended;
    for (const ProcEvents::Child& c : events_.children(pid_t(velko_->process().pid())))
        if (c.exitNs > pressNs) ended.push_back(c);
    std::sort(ended.begin(), ended.end(),
              [](const auto& a, const auto& b) { return a.exitNs < b.exitNs; });
    return ended;
}

bool LatencyBench::waitForRuns(std::size_t runs, long long pressNs) {
    // Without process events the reading counts as done once sound has followed the press and then
    // stopped for 1.5 s, within 120 s.
    if (!haveEvents_) return monitor_.waitForSoundThenQuiet(pressNs, 1500, 120000);
    const bool done = waitUntil([&] { return endedSince(pressNs).size() >= runs; }, 120000);
    // The last run's sound may still be playing when its process has ended; waiting for quiet
    // keeps it out of the next candidate's recording.
    if (done) waitForQuiet();
    return done;
}

QProcessEnvironment LatencyBench::speakingEnv(const QString& runtimeDir) const {
    QProcessEnvironment e = env_;
    e.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
    return e;
}

QProcessEnvironment LatencyBench::velkoEnvironment(const QString& runtimeDir) const {
    QProcessEnvironment e = speakingEnv(runtimeDir);
    // The settings folder lies inside the runtime folder, so a fresh runtime folder means
    // first-start settings.
    e.insert(QStringLiteral("XDG_CONFIG_HOME"), runtimeDir + QStringLiteral("/config"));
    return e;
}
