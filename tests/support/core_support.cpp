/*
 * Helpers the tests share: ScriptedDialogs answers prompts and file choices from queues a test
 * fills, recording every call, and the fake namespace steers the fake engine through environment
 * variables and through files beside its log. A test sets the speaking time or mode before a run
 * and reads each run's arguments back from the log. With hold on, a speech goes on until release
 * creates its file, while pidsSpeaking and terminationPending look at that process through /proc.
 */
#include "core_support.h"

#include "processes.h"

#include "engine/commandline.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <csignal>
#include <unistd.h>

QString ScriptedDialogs::input(const QString& prompt, const QString& title, const QString& answer) {
    inputCalls.append({prompt, title, answer});
    // With no answer queued, the prompt returns an empty string.
    if (inputAnswers.empty()) return QString();
    QString a = inputAnswers.front();
    inputAnswers.pop_front();
    return a;
}

std::optional<QString> ScriptedDialogs::openFile(const QString& filterName,
                                                 const QString& pattern) {
    openFileFilters.append(filterName + u'|' + pattern);
    // With no answer queued, the choice comes back as nullopt.
    if (openFileAnswers.empty()) return std::nullopt;
    std::optional<QString> answer = openFileAnswers.front();
    openFileAnswers.pop_front();
    return answer;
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
    // Any release files left from an earlier hold are removed either way, so a new hold starts
    // with none.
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
    // Only the empty file's existence counts: its name is the text whose held speech may go on,
    // and nothing is written into it.
    f.open(QIODevice::WriteOnly);
}

namespace {
// A line of /proc/<pid>/status, after its name.
QByteArray statusField(qint64 pid, const QByteArray& name) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return {};
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(name + ':')) return line.mid(name.size() + 1).trimmed();
    return {};
}
} // namespace

QList<qint64> pidsSpeaking(const QString& text) {
    // A held stand-in names its process in a file beside its release file while it speaks.
    QFile file(holdDir() + u'/' + text + QStringLiteral(".pid"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    const qint64 pid = file.readAll().trimmed().toLongLong();
    const QByteArray state = statusField(pid, "State");
    // A pid of zero or less, a process with no status, a zombie (Z) or a dead one (X) all count as
    // not speaking.
    if (pid <= 0 || state.isEmpty() || state.startsWith('Z') || state.startsWith('X')) return {};
    return {pid};
}

bool terminationPending(qint64 pid) {
    // Signal n is bit n-1 of the hexadecimal SigPnd (pending for the thread) and ShdPnd (pending
    // for the process) masks; SIGTERM, 15, is bit 14, 0x4000.
    const quint64 term = quint64(1) << (SIGTERM - 1);
    for (const char* field : {"SigPnd", "ShdPnd"})
        if (statusField(pid, field).toULongLong(nullptr, 16) & term) return true;
    return false;
}

bool waitForLog(int n, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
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

SynthCommand commandOf(const QStringList& args) {
    return {args, joinArguments(args)};
}

QList<int> childProcesses() {
    QList<int> pids;
    // Children waiting for text are left out here and listed by readySynthesizers instead.
    for (qint64 pid : childrenOf(::getpid()))
        if (!waitingForText(pid)) pids.append(int(pid));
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
