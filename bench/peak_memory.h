#pragma once
// The peak resident memory of this program since it started, in KB; -1 when it cannot be read.
// Not getrusage: its maximum carries over an exec from the parent that forked it, which may hold
// much more (the generated files of a benchmark).
#include <QByteArray>
#include <QFile>

inline long long peakKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}
