// CPU used by the program while it waits for a synthesizer that speaks for 3 s, as a fraction
// of the wall time of the wait; the median of several waits.
// Usage: bench_wait [rounds, 3 by default]. Machine-readable figures are the lines "@ key value".
#include "bench/median.h"
#include "engine/SynthDriver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>
#include <vector>

namespace {
double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    qputenv("BENCH_SYNTH_MS", "3000");
    SynthDriver synth;
    if (!synth.findEngine({QStringLiteral(BENCH_SYNTH_PATH)})) return 1;
    std::vector<double> percent;
    for (int r = 0; r < rounds; ++r) {
        const double cpu0 = cpuSeconds();
        QElapsedTimer wall;
        wall.start();
        synth.runWait(
            {{QStringLiteral("-v"), QStringLiteral("en"), QStringLiteral("x")}, {}, true});
        const double wallS = double(wall.nsecsElapsed()) / 1e9;
        const double cpu = cpuSeconds() - cpu0;
        std::printf("wait %d: wall %.3f s, cpu %.4f s, %.3f %%\n", r + 1, wallS, cpu,
                    100.0 * cpu / wallS);
        percent.push_back(100.0 * cpu / wallS);
    }
    std::printf("@ wait_rounds %d\n@ wait_cpu_pct %.4f\n", rounds, median(percent));
    return 0;
}
