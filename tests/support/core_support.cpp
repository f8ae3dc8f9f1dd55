#include "core_support.h"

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
    if (inputAnswers.empty()) return QString();
    QString a = inputAnswers.front();
    inputAnswers.pop_front();
    return a;
}

std::optional<QString> ScriptedDialogs::openFile(const QString& filterName,
                                                 const QString& pattern) {
    openFileFilters.append(filterName + u'|' + pattern);
    if (openFileAnswers.empty()) return std::nullopt;
    std::optional<QString> answer = openFileAnswers.front();
    openFileAnswers.pop_front();
    return answer;
}

namespace {
// Every process the kernel lists, with what `fields` keeps of its stat line after the name (the
// name may hold spaces and brackets, so it is read after the last one).
template <typename Keep> void forEachProcess(Keep keep) {
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number) continue;
        QFile stat(QStringLiteral("/proc/") + entry + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly)) continue;
        const QByteArray line = stat.readAll();
        keep(pid, line.mid(line.lastIndexOf(')') + 2).split(' '));
    }
}
} // namespace

namespace fake {
namespace {
QString logPath() {
    return QString::fromLocal8Bit(qgetenv("FAKE_ESPEAK_LOG"));
}

QString unescape(const QString& s) {
    QString out;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == u'\\' && i + 1 < s.size()) {
            const QChar n = s[++i];
            out += n == u'n'   ? QChar(u'\n')
                   : n == u'r' ? QChar(u'\r')
                   : n == u'u' ? QChar(0x1f)
                               : n;
        } else {
            out += s[i];
        }
    }
    return out;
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
    QList<QStringList> entries;
    QFile f(logPath());
    if (!f.open(QIODevice::ReadOnly)) return entries;
    const QByteArray all = f.readAll();
    for (const QByteArray& line : all.split('\n')) {
        if (line.isEmpty()) continue;
        QStringList args;
        for (const QString& a : QString::fromLocal8Bit(line).split(QChar(0x1f)))
            args.append(unescape(a));
        entries.append(args);
    }
    return entries;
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
    QList<qint64> pids;
    const QByteArray program = QFile::encodeName(path());
    forEachProcess([&](qint64 pid, const QList<QByteArray>& fields) {
        if (fields.isEmpty() || fields[0] == "Z" || fields[0] == "X") return;
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (!cmdline.open(QIODevice::ReadOnly)) return;
        QList<QByteArray> args = cmdline.readAll().split('\0');
        if (!args.isEmpty() && args.last().isEmpty()) args.removeLast();
        if (args.size() >= 2 && args.first() == program && args.last() == text.toUtf8())
            pids.append(pid);
    });
    return pids;
}

bool terminationPending(qint64 pid) {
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
    const QByteArray self = QByteArray::number(::getpid());
    // state ppid ...
    forEachProcess([&](qint64 pid, const QList<QByteArray>& fields) {
        if (fields.size() > 1 && fields[1] == self) pids.append(int(pid));
    });
    return pids;
}

void setUpFakeSynthesizer() {
    // Lives as long as the test program.
    static QTemporaryDir logDir;
    qputenv("FAKE_ESPEAK_LOG", QFile::encodeName(logDir.filePath(QStringLiteral("fake.log"))));
}
