#pragma once
// Starting and ending the programs a latency benchmark times: started directly with posix_spawn
// (never through a shell), so that the moment just before the start is known to the nanosecond.
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <sys/types.h>

// CLOCK_MONOTONIC in nanoseconds: the clock of the kernel's process events and of the recorder.
long long monotonicNs();

// Starts `program` with `args` in `env`, its standard input and error on /dev/null; its standard
// output goes to a pipe whose reading end is put in `*out`, or to /dev/null when `out` is null.
// The process id, or -1 with the reason in `error`.
pid_t spawnProgram(const QString& program, const QStringList& args, const QProcessEnvironment& env,
                   int* out, QString* error);
// Waits for the end of a child; false if it is still running after `timeoutMs`.
bool waitForExit(pid_t pid, int timeoutMs);
// SIGTERM, then SIGKILL if it has not ended within `graceMs`; always reaped.
void endProcess(pid_t pid, int graceMs = 3000);
