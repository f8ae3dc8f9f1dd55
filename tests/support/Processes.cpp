#include "Processes.h"

#include <QFile>

QList<qint64> childrenOf(qint64 pid) {
    // Only the children of the task whose id is the pid itself, listed as numbers separated by
    // spaces.
    QFile file(QStringLiteral("/proc/%1/task/%1/children").arg(pid));
    QList<qint64> children;
    if (!file.open(QIODevice::ReadOnly)) return children;
    for (const QByteArray& child : file.readAll().split(' '))
        if (!child.trimmed().isEmpty()) children.append(child.trimmed().toLongLong());
    return children;
}

bool processEnded(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    // A process with no stat file is gone.
    if (!stat.open(QIODevice::ReadOnly)) return true;
    // The state follows the name, which is in brackets and may itself hold brackets.
    const QByteArray line = stat.readAll();
    // For "12 (a) b) Z 1", the last ')' is the one after b, and the state is two bytes past it: Z.
    // A line with no ')' also counts as ended.
    const qsizetype close = line.lastIndexOf(')');
    return close < 0 || line.mid(close + 2, 1) == "Z";
}

bool waitingForText(qint64 pid) {
    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
    QFile syscall(QStringLiteral("/proc/%1/syscall").arg(pid));
    // "0 0x0 " in the syscall file means system call 0 with first argument 0.
    return !processEnded(pid) && cmdline.open(QIODevice::ReadOnly) &&
           cmdline.readAll().split('\0').contains("--stdin") && syscall.open(QIODevice::ReadOnly) &&
           syscall.readAll().startsWith("0 0x0 ");
}

QList<qint64> busyChildrenOf(qint64 pid) {
    QList<qint64> busy;
    for (qint64 child : childrenOf(pid))
        if (!processEnded(child) && !waitingForText(child)) busy.append(child);
    return busy;
}

namespace {
QString unescape(const QString& s) {
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        // A backslash at the very end is kept as it is.
        if (s[i] != u'\\' || i + 1 == s.size()) {
            out += s[i];
            continue;
        }
        const QChar n = s[++i];
        out += n == u'n' ? QChar(u'\n') : n == u'r' ? QChar(u'\r') : n == u'u' ? QChar(0x1f) : n;
    }
    return out;
}
} // namespace

QList<QStringList> readFakeLog(const QString& path) {
    QList<QStringList> entries;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return entries;
    // Empty lines are skipped, including the one after a final newline. The split on 0x1F comes
    // before unescaping, so an escaped separator stays inside its argument.
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.isEmpty()) continue;
        QStringList args;
        for (const QString& a : QString::fromUtf8(line).split(QChar(0x1f)))
            args.append(unescape(a));
        entries.append(args);
    }
    return entries;
}
