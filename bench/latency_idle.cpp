// The latency benchmark's idle row: what the program and its synthesizer processes cost while
// nothing is spoken.
#include "bench/latency.h"

#include "tests/support/Spawn.h"

#include <QDir>
#include <QFile>
#include <QThread>

#include <algorithm>

using namespace latency;

namespace {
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
} // namespace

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
