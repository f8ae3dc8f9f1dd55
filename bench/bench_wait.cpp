// CPU used by the program while it waits for a synthesizer that speaks for 3 s, as a fraction
// of the wall time of the wait.
#include "bench/quiet_dialogs.h"
#include "engine/SynthDriver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <sys/resource.h>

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
    qputenv("BENCH_SYNTH_MS", "3000");
    QuietDialogs dialogs;
    SynthDriver synth(dialogs);
    if (!synth.findEngine({QStringLiteral(BENCH_SYNTH_PATH)})) return 1;
    const double cpu0 = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    synth.runWait({{QStringLiteral("-v"), QStringLiteral("en"), QStringLiteral("x")}, {}, true});
    const double wallS = double(wall.nsecsElapsed()) / 1e9;
    const double cpu = cpuSeconds() - cpu0;
    std::printf("cpu_while_waiting wall=%.3fs cpu=%.4fs fraction=%.3f%% target<1%% %s\n", wallS,
                cpu, 100.0 * cpu / wallS, cpu / wallS < 0.01 ? "met" : "NOT MET");
    return 0;
}
