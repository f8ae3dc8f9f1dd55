// Real speech: a text of 50 English sentences read by the program sentence by sentence with the
// real espeak-ng, into a sound server's null sink that plays in real time, beside two references
// in the same run: a plain loop that starts espeak-ng once per sentence with the very arguments
// the program used (the floor for one process per sentence), and "espeak-ng -f" on the whole text
// (the synthesizer reading by itself). The three take turns in every round; each figure is the
// median of its rounds. The sound server (PulseAudio, with nothing but the null sink) is started
// here in a folder of its own and ends with this program, whatever way it ends. Every ratio is
// taken between medians of this one run. (The first sound after a press, beside espeak-ng started
// directly, is bench_latency's: it needs the real window under an X server.)
// Usage: bench_speech [rounds, 3 by default]. Machine-readable figures are the lines "@ key value".
#include "FormDriver.h"
#include "app/velkoForm.h"
#include "bench/median.h"
#include "bench/quiet_dialogs.h"
#include "bench/sentences.h"
#include "engine/SynthDriver.h"
#include "platform/TextView.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {
const char* const synthesizer = "/usr/bin/espeak-ng";

constexpr int sentenceCount = int(std::size(sentences));

// PulseAudio with a null sink and a socket in `dir`, started directly from an argument list. The
// kernel ends it when this program ends (PR_SET_PDEATHSIG), so it never outlives the benchmark.
class SoundServer {
public:
    bool start(const QString& dir, QString* error) {
        const std::string runtime = QFile::encodeName(dir).toStdString();
        socket_ = runtime + "/native";
        std::vector<std::string> env;
        for (char** e = environ; e && *e; ++e) {
            const std::string s = *e;
            if (s.starts_with("HOME=") || s.starts_with("XDG_RUNTIME_DIR=") ||
                s.starts_with("PULSE_"))
                continue;
            env.push_back(s);
        }
        env.push_back("HOME=" + runtime);
        env.push_back("XDG_RUNTIME_DIR=" + runtime);
        env.push_back("PULSE_RUNTIME_PATH=" + runtime + "/pulse");
        std::vector<std::string> args = {
            "pulseaudio", "-n", "--daemonize=no", "--system=false", "--exit-idle-time=-1",
            "--use-pid-file=false", "--log-target=stderr",
            // Without rewinds the null sink keeps a short fixed latency; with them, a stream that
            // follows another at once waits up to two seconds before it plays.
            "--load=module-null-sink sink_name=bench norewinds=1",
            "--load=module-native-protocol-unix auth-anonymous=1 socket=" + socket_};
        std::vector<char*> argv, envp;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        const std::string log = runtime + "/server.log";
        const pid_t parent = getpid();

        pid_ = fork();
        if (pid_ < 0) {
            *error = QStringLiteral("fork failed");
            return false;
        }
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != parent) _exit(1);
            const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (fd >= 0) {
                dup2(fd, 1);
                dup2(fd, 2);
            }
            execvpe(argv[0], argv.data(), envp.data());
            _exit(127);
        }
        // Ready once its socket exists.
        for (int i = 0; i < 200; ++i) {
            if (QFileInfo::exists(QString::fromStdString(socket_))) return true;
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;
                break;
            }
            QThread::msleep(50);
        }
        QFile f(QString::fromStdString(log));
        *error = QStringLiteral("the sound server did not start: ") +
                 (f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString());
        return false;
    }

    QByteArray address() const { return QByteArray("unix:") + socket_.c_str(); }

    ~SoundServer() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        for (int i = 0; i < 60; ++i) {
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) return;
            QThread::msleep(50);
        }
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }

private:
    pid_t pid_ = -1;
    std::string socket_;
};

// Starts the synthesizer with `args`, its standard streams on /dev/null as the program's are,
// and waits for it. False if it could not start or did not end normally.
bool runSynthesizer(const QStringList& args) {
    std::vector<QByteArray> store = {QByteArray(synthesizer)};
    for (const QString& a : args)
        store.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& a : store)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (int fd = 0; fd < 3; ++fd)
        posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd ? O_WRONLY : O_RDONLY, 0);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, synthesizer, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return false;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double secondsSince(const QElapsedTimer& t) {
    return double(t.nsecsElapsed()) / 1e9;
}
} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    if (!QFileInfo::exists(QString::fromLatin1(synthesizer))) {
        std::fprintf(stderr, "%s is not installed\n", synthesizer);
        return 1;
    }
    QTemporaryDir tmp;
    if (!tmp.isValid()) return 1;
    const QString runtime = tmp.filePath(QStringLiteral("sound"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    SoundServer server;
    QString error;
    if (!server.start(runtime, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    // Every synthesizer started from here on plays into the null sink.
    qputenv("PULSE_SERVER", server.address());
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));

    QApplication app(argc, argv);
    QuietDialogs dialogs;
    SynthDriver synth;
    velkoForm form(synth, dialogs);
    FormDriver ui(form);
    StartupConfig config;
    config.engineLocations = {QString::fromLatin1(synthesizer)};
    config.lockPath = tmp.filePath(QStringLiteral("velko.lock"));
    if (!form.Form_Load(config)) return 1;
    form.show();

    QString text;
    for (int i = 0; i < sentenceCount; ++i) {
        text += QLatin1String(sentences[i]);
        text += (i + 1) % 5 == 0 ? QStringLiteral("\r\n") : QStringLiteral(" ");
    }
    const QString textPath = tmp.filePath(QStringLiteral("text.txt"));
    {
        QFile f(textPath);
        if (!f.open(QIODevice::WriteOnly)) return 1;
        f.write(text.toUtf8());
    }
    const QStringList wholeArgs = {QStringLiteral("-v"), QStringLiteral("en"), QStringLiteral("-p"),
                                   QStringLiteral("50"), QStringLiteral("-f"), textPath};

    // The length of the speech itself: the same text synthesized into a file.
    double audioS = 0;
    {
        const QString wav = tmp.filePath(QStringLiteral("text.wav"));
        QStringList args = wholeArgs;
        args.insert(4, QStringLiteral("-w"));
        args.insert(5, wav);
        if (!runSynthesizer(args)) return 1;
        audioS = double(QFileInfo(wav).size() - 44) / (22050.0 * 2);
    }

    // The program's reading. The argument lists of its synthesizer runs make the loop.
    std::vector<QStringList> perSentence;
    bool failed = false;
    auto velko = [&] {
        std::vector<QStringList> seen;
        auto c = QObject::connect(&synth, &SynthDriver::processStarted, &form,
                                  [&](const Launch& launch) {
                                      // The loop starts each with its text as an argument.
                                      QStringList args = launch.args;
                                      if (launch.input) {
                                          args.removeAll(QStringLiteral("--stdin"));
                                          args << QString::fromUtf8(*launch.input);
                                      }
                                      seen.push_back(args);
                                  });
        ui.setText(Box::Main, text);
        ui.view(Box::Main).setSelStart(0);
        QElapsedTimer t;
        t.start();
        ui.press(Button::Speak);
        const double s = secondsSince(t);
        QObject::disconnect(c);
        if (perSentence.empty()) perSentence = seen;
        if (int(seen.size()) != sentenceCount) {
            std::fprintf(stderr, "the program started the synthesizer %d times for %d sentences\n",
                         int(seen.size()), sentenceCount);
            failed = true;
        }
        return s;
    };
    auto loop = [&] {
        QElapsedTimer t;
        t.start();
        for (const QStringList& args : perSentence)
            failed = !runSynthesizer(args) || failed;
        return secondsSince(t);
    };
    auto whole = [&] {
        QElapsedTimer t;
        t.start();
        failed = !runSynthesizer(wholeArgs) || failed;
        return secondsSince(t);
    };

    // The three take turns, so that a slower stretch of the machine falls on each in turn; the
    // program goes first in the first round, which gives the loop its argument lists.
    std::vector<double> tv, tl, tw;
    for (int r = 0; r < rounds; ++r) {
        for (int k = 0; k < 3; ++k) {
            switch ((r + k) % 3) {
            case 0:
                tv.push_back(velko());
                break;
            case 1:
                tl.push_back(loop());
                break;
            default:
                tw.push_back(whole());
                break;
            }
            if (failed) return 1;
        }
        std::fprintf(stderr, "round %d: VELKO %.2f s, loop %.2f s, -f %.2f s\n", r + 1, tv.back(),
                     tl.back(), tw.back());
    }
    const double v = median(tv), l = median(tl), w = median(tw);
    // What the program adds to each sentence over each reference: the difference spread over
    // the sentences.
    const double overLoopMs = (v - l) / sentenceCount * 1000;
    const double overWholeMs = (v - w) / sentenceCount * 1000;
    std::printf("real speech, %d sentences (%.1f s of speech), median of %d rounds:\n",
                sentenceCount, audioS, rounds);
    std::printf("  VELKO %.2f s, loop of espeak-ng per sentence %.2f s, espeak-ng -f %.2f s\n", v,
                l, w);
    std::printf("  VELKO / -f %.3f (%.1f ms a sentence more); VELKO / loop %.3f (%.1f ms a "
                "sentence more); loop / -f %.3f\n",
                v / w, overWholeMs, v / l, overLoopMs, l / w);
    const std::pair<const char*, double> figures[] = {
        {"speech_sentences", double(sentenceCount)},
        {"speech_rounds", double(rounds)},
        {"speech_audio_s", audioS},
        {"speech_velko_s", v},
        {"speech_loop_s", l},
        {"speech_whole_s", w},
        {"speech_velko_whole_ratio", v / w},
        {"speech_velko_over_whole_ms_per_sentence", overWholeMs},
        {"speech_velko_loop_ratio", v / l},
        {"speech_velko_over_loop_ms_per_sentence", overLoopMs},
        {"speech_loop_whole_ratio", l / w}};
    for (const auto& [key, value] : figures)
        std::printf("@ %s %.4f\n", key, value);
    return 0;
}
