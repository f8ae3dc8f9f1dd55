#include "CoreSupport.h"

#include "Processes.h"

#include "engine/CommandLine.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <csignal>
#include <sndfile.h>
#include <unistd.h>

// Every call is recorded, even when no answer is queued; then an empty QString is returned.
QString ScriptedDialogs::input(const QString& prompt, const QString& title, const QString& answer) {
    inputCalls.append({prompt, title, answer});
    if (inputAnswers.empty()) return QString();
    QString a = inputAnswers.front();
    inputAnswers.pop_front();
    return a;
}

namespace {
// The next scripted answer of a file dialog; cancelled when none is queued.
std::optional<QString> nextAnswer(std::deque<std::optional<QString>>& answers) {
    // A queued nullopt stands for a cancelled dialog and is consumed like a given answer, so each
    // call takes exactly one entry.
    if (answers.empty()) return std::nullopt;
    const bool given = answers.front().has_value();
    const QString answer = given ? *answers.front() : QString();
    answers.pop_front();
    if (!given) return std::nullopt;
    return answer;
}
} // namespace

std::optional<QString> ScriptedDialogs::openFile(const QString& filterName, const QString& pattern,
                                                 const QStringList& moreFilters) {
    // The filter is recorded as "name|pattern", followed by any further filters.
    openFileFilters.append(QStringList{filterName + u'|' + pattern} + moreFilters);
    return nextAnswer(openFileAnswers);
}

std::optional<int> ScriptedDialogs::choose(const QString& title, const QStringList& items,
                                           int current) {
    choices.append({title, items, current});
    if (chooseAnswers.empty()) return std::nullopt;
    const std::optional<int> answer = chooseAnswers.front();
    chooseAnswers.pop_front();
    return answer;
}

std::optional<QString> ScriptedDialogs::saveFile(const QString& title, const QString& filterName,
                                                 const QString& patterns, SaveOption* option) {
    saveFileCalls.append(title + u'|' + filterName + u'|' + patterns);
    saveFileOptions.append(option ? std::optional<SaveOption>(*option) : std::nullopt);
    // A checkbox answer is taken only when an option is passed, and it is consumed even when the
    // option is disabled; then checked keeps its value. The option recorded just above is its
    // state before the answer.
    if (option && !saveOptionAnswers.empty()) {
        if (option->enabled) option->checked = saveOptionAnswers.front();
        saveOptionAnswers.pop_front();
    }
    return nextAnswer(saveFileAnswers);
}

namespace {
// The box as the window holds it: gone (closed) when the window lets it go.
class HeldProgress : public ProgressBox {
public:
    explicit HeldProgress(std::shared_ptr<ScriptedProgress> box) : box_(std::move(box)) {}
    // The record is shared with the test, so it outlives this holder and shows open turning false
    // once the window destroys the box.
    ~HeldProgress() override { box_->open = false; }
    void setProgress(int permille) override { box_->values.append(permille); }

private:
    std::shared_ptr<ScriptedProgress> box_;
};
} // namespace

std::unique_ptr<ProgressBox> ScriptedDialogs::progress(const QString& label,
                                                       std::function<void()> cancelled) {
    auto box = std::make_shared<ScriptedProgress>();
    box->label = label;
    box->open = true;
    box->cancelled = std::move(cancelled);
    progressBoxes.append(box);
    return std::make_unique<HeldProgress>(box);
}

namespace fake {
namespace {
QString logPath() {
    return QString::fromLocal8Bit(qgetenv("FAKE_ESPEAK_LOG"));
}

} // namespace

QString path() {
    return QStringLiteral(FAKE_ESPEAK_PATH);
}
void reset() {
    clearLog();
    setSpeakMs(0);
    setMode("");
    hold(false);
    qunsetenv("FAKE_ESPEAK_SAMPLES");
}

void setSpeakMs(int ms) {
    qputenv("FAKE_ESPEAK_MS", QByteArray::number(ms));
}
void setMode(const char* mode) {
    qputenv("FAKE_ESPEAK_MODE", mode);
}

QList<QStringList> log() {
    return readFakeLog(logPath());
}

void clearLog() {
    QFile::remove(logPath());
}

namespace {
QString holdDir() {
    return QFileInfo(logPath()).dir().filePath(QStringLiteral("hold"));
}
} // namespace

void hold(bool on) {
    // Removing the folder first releases every held start, since each one waits only while the
    // folder exists; turning hold on again starts with an empty folder.
    QDir(holdDir()).removeRecursively();
    if (on) {
        QDir().mkpath(holdDir());
        qputenv("FAKE_ESPEAK_HOLD", QFile::encodeName(holdDir()));
    } else {
        qunsetenv("FAKE_ESPEAK_HOLD");
    }
}

void release(const QString& text) {
    QFile f(holdDir() + u'/' + text);
    // Opening for writing creates the empty file, and its mere existence ends the start whose last
    // logged argument equals text.
    f.open(QIODevice::WriteOnly);
}

namespace {
// A line of /proc/<pid>/status, after its name.
QByteArray statusField(qint64 pid, const QByteArray& name) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    // An unreadable status, as for a process already gone, yields an empty field.
    if (!status.open(QIODevice::ReadOnly)) return {};
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(name + ':')) return line.mid(name.size() + 1).trimmed();
    return {};
}
} // namespace

QList<qint64> pidsSpeaking(const QString& text) {
    // A held stand-in names its process in a file beside its release file until it ends.
    QList<qint64> pids;
    // The dot keeps text "ab" from matching "abc.7.pid"; for "ab.4242.pid", mid leaves "4242.pid"
    // and chopped(4) leaves "4242".
    const QString prefix = text + u'.';
    const QDir dir(holdDir());
    for (const QString& name : dir.entryList({QStringLiteral("*.pid")}, QDir::Files)) {
        if (!name.startsWith(prefix)) continue;
        const QString number = name.mid(prefix.size()).chopped(4);
        bool ok = false;
        const qint64 pid = number.toLongLong(&ok);
        if (!ok || pid <= 0) continue;
        const QByteArray state = statusField(pid, "State");
        // A file can outlive its process, for example after SIGKILL, so zombie, dead or vanished
        // processes are skipped.
        if (state.isEmpty() || state.startsWith('Z') || state.startsWith('X')) continue;
        pids.append(pid);
    }
    return pids;
}

bool terminationPending(qint64 pid) {
    // SigPnd and ShdPnd are hexadecimal masks with signal n at bit n-1: SIGTERM, 15, is bit 14,
    // 0x4000.
    const quint64 term = quint64(1) << (SIGTERM - 1);
    for (const char* field : {"SigPnd", "ShdPnd"})
        if (statusField(pid, field).toULongLong(nullptr, 16) & term) return true;
    return false;
}

bool waitForLog(int n, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    // The whole log file is read again on each round.
    while (log().size() < n) {
        if (clock.elapsed() > timeoutMs) return false;
        // The log is a file the stand-in appends to: look again shortly, serving events.
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}
} // namespace fake

bool serveEventsUntil(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs) return false;
        // Each round waits at most 20 ms, so the timeout is checked even when no event comes.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

ProgramRun runProgram(const QString& program, const QStringList& args, int timeoutMs) {
    QProcess p;
    p.start(program, args);
    ProgramRun run;
    // On timeout the run is returned as default-constructed, with no output read.
    if (!p.waitForFinished(timeoutMs)) return run;
    // A process ended by a signal reports -1 as its code.
    run.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    run.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(p.readAllStandardError());
    return run;
}

SoundRead readSound(const QString& path) {
    SoundRead r;
    SF_INFO info{};
    SNDFILE* f = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!f) {
        r.error = QString::fromUtf8(sf_strerror(nullptr));
        return r;
    }
    r.ok = true;
    r.format = info.format;
    r.rate = info.samplerate;
    r.channels = info.channels;
    r.frames = info.frames;
    r.samples.resize(size_t(info.frames * info.channels));
    // The buffer is shrunk to the count actually read, which can be less than the header
    // announced.
    r.samples.resize(size_t(sf_read_short(f, r.samples.data(), sf_count_t(r.samples.size()))));
    sf_close(f);
    return r;
}

// Every perByte-th sample's low byte is taken: with perByte 10 and text "hi", samples 0 and 10
// hold 'h' and 'i'.
QString fakeSpoken(const std::vector<qint16>& samples, int perByte) {
    QByteArray bytes;
    for (size_t i = 0; i < samples.size(); i += size_t(perByte))
        bytes += char(samples[i]);
    return QString::fromUtf8(bytes);
}

SynthCommand commandOf(const QStringList& args) {
    return {args, joinArguments(args)};
}

namespace {
// Whether the child was started to wait for a text ("--stdin" among its arguments).
bool startedToWait(qint64 pid) {
    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
    // /proc cmdline separates arguments with NUL bytes.
    return cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().split('\0').contains("--stdin");
}
} // namespace

QList<int> childProcesses() {
    QList<int> pids;
    for (qint64 pid : childrenOf(::getpid())) {
        // One made ready just now may not have reached its read yet: it is given the time to,
        // or to end.
        if (startedToWait(pid)) {
            QElapsedTimer clock;
            clock.start();
            // Polls every 2 ms for up to 5 seconds.
            while (!waitingForText(pid) && !processEnded(pid) && clock.elapsed() < 5000)
                QThread::msleep(2);
        }
        // Synthesizers blocked waiting for their text are left out; readySynthesizers lists
        // exactly those.
        if (!waitingForText(pid)) pids.append(int(pid));
    }
    return pids;
}

QList<int> readySynthesizers() {
    QList<int> pids;
    for (qint64 pid : childrenOf(::getpid()))
        if (waitingForText(pid)) pids.append(int(pid));
    return pids;
}

void setUpFakeSynthesizer() {
    // Lives as long as the test program.
    static QTemporaryDir logDir;
    qputenv("FAKE_ESPEAK_LOG", QFile::encodeName(logDir.filePath(QStringLiteral("fake.log"))));
}

QString launchText(const Launch& launch) {
    if (launch.input) return QString::fromUtf8(*launch.input);
    return launch.args.isEmpty() ? QString() : launch.args.last();
}

QList<QStringList> readyArguments() {
    QList<QStringList> all;
    for (int pid : readySynthesizers()) {
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (!cmdline.open(QIODevice::ReadOnly)) continue;
        QStringList args;
        // mid(1) drops the program name, and empty pieces, such as the one after the trailing NUL,
        // are skipped.
        for (const QByteArray& a : cmdline.readAll().split('\0').mid(1))
            if (!a.isEmpty()) args.append(QString::fromUtf8(a));
        all.append(args);
    }
    return all;
}
