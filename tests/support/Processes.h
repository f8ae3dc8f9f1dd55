#pragma once
// What the kernel says of processes, for tests and benchmarks that watch the synthesizers a
// program starts. Qt Core only.
#include <QList>
#include <QStringList>

// The children of a process, as the kernel lists them.
QList<qint64> childrenOf(qint64 pid);
// Gone, or ended and waiting to be reaped.
bool processEnded(qint64 pid);
// A synthesizer made ready for a text and waiting for it: started with "--stdin" and blocked
// reading its standard input (the read system call on descriptor 0). The program keeps one such
// on purpose; it speaks nothing until given a text.
bool waitingForText(qint64 pid);
// The children of a process that are at work: not ended, and not waiting for a text.
QList<qint64> busyChildrenOf(qint64 pid);

// The stand-in synthesizer's log: one argument list a line, the arguments separated by 0x1F with
// backslash, CR, LF and the separator escaped as \\, \r, \n and \u.
QList<QStringList> readFakeLog(const QString& path);
