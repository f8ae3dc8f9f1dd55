// Latency as a person meets it, measured on the real program from outside: it runs under an X
// server of this benchmark's own (Xvfb with openbox) and speaks into a sound server of its own
// (PulseAudio with a null sink that plays in real time), whose monitor is recorded with the time
// of every sample. Nothing of the machine's display or sound card is used. The rows:
//  - first sound after pressing "Speak[Screen] " (a click made through XTest at a known moment),
//    beside espeak-ng started directly with the very arguments the program used, and spd-say
//    with its speech-dispatcher daemon already warm;
//  - silence between the sentences of a 10-sentence text read by the program, beside
//    "espeak-ng -f" on the same text;
//  - idle cost: memory and processor time of the program and of its synthesizer processes while
//    nothing is spoken;
//  - start-up to a mapped window, beside KMouth, on the same X server and window manager;
//  - with "Follow each word" on, in a second start of the program: the first sound, the sound
//    heard after Pause, the silence between sentences, and when each word's highlight appears
//    on the screen against the moment its sound is heard.
// The candidates of a row take turns in every round; each figure is the median of its rounds,
// and every ratio or difference is taken between figures of this one run. The kernel's process
// events split the program's share from the synthesizer's (root only; without them those rows
// are left out). Prints "@ key value" lines, one figure each. This file runs the rows in order;
// latency.h says where each part lives.
// Usage: bench_latency [--words] [rounds, 5 by default]; with --words only the first sound, the
// silence between sentences and the word rows.
#include "bench/latency.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int LatencyBench::runAll() {
    QString error;
    if (!setUp(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    if (wordsOnly_) {
        if (!startVelko(QStringLiteral("run"), latency::firstSentence) || !firstSoundRows() ||
            !gapRows() || !wordRows())
            return 1;
    } else if (!startupRows() || !startVelko(QStringLiteral("run"), latency::firstSentence) ||
               !firstSoundRows() || !gapRows() || !idleRows() || !wordRows()) {
        return 1;
    }
    latency::figure("monitor_delivery_ms", monitor_.deliveryMs());
    return 0;
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int arg = 1;
    const bool wordsOnly = argc > arg && std::strcmp(argv[arg], "--words") == 0;
    if (wordsOnly) ++arg;
    const int rounds = argc > arg ? std::max(1, std::atoi(argv[arg])) : 5;
    LatencyBench bench(rounds, wordsOnly);
    std::printf("@ rounds %d\n", rounds);
    return bench.runAll();
}
