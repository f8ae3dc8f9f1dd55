// The reader's own cost per unit. Texts of 10 KB, 1 MB and 10 MB are read to the end with a
// stand-in synthesizer that exits at once. Printed per unit: the whole reading, the synthesizer's
// own runs (from its start to the end of its wait), the program's own time (the difference), and
// beside them the floor: a bare posix_spawn + waitpid of the same stand-in.
// Usage: bench_reader [largest size in KB, 10240 by default]
#include "FormDriver.h"
#include "app/velkoForm.h"
#include "bench/quiet_dialogs.h"
#include "engine/SynthDriver.h"
#include "platform/TextView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <random>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char** environ;

namespace {
// Prose of about `size` characters: sentences of 3 to 24 words, some clauses, lines of about 70
// characters joined by single line breaks, and a paragraph break every few sentences.
QString prose(qsizetype size) {
    static const char* const words[] = {"the",   "reader", "speaks", "every", "unit", "of",
                                        "text",  "aloud",  "while",  "it",    "is",   "shown",
                                        "Dr.",   "Smith",  "came",   "home",  "late", "and",
                                        "found", "a",      "letter", "10:30", "3.5",  "kilos"};
    static const char* const ends[] = {". ", "? ", "! ", ": "};
    std::mt19937 rng(7);
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    QString s;
    s.reserve(size + 200);
    qsizetype lineStart = 0;
    int sentences = 0;
    while (s.size() < size) {
        const int n = 3 + pick(22);
        for (int w = 0; w < n; ++w) {
            s += QLatin1String(words[pick(int(std::size(words)))]);
            if (w + 1 == n) break;
            if (pick(9) == 0) s += u',';
            if (s.size() - lineStart > 70) {
                s += u"\r\n";
                lineStart = s.size();
            } else {
                s += u' ';
            }
        }
        s += QLatin1String(ends[pick(7) < 4 ? 0 : pick(4)]);
        if (++sentences % (3 + pick(4)) == 0) {
            s.chop(1);
            s += u"\r\n\r\n";
            lineStart = s.size();
        }
    }
    return s;
}

// The floor: one bare start and wait of the stand-in, in microseconds.
double bareSpawnUs(const QByteArray& path, int runs) {
    char* argv[] = {const_cast<char*>(path.constData()), const_cast<char*>("-v"),
                    const_cast<char*>("en"), const_cast<char*>("unit"), nullptr};
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < runs; ++i) {
        pid_t pid = -1;
        if (posix_spawn(&pid, path.constData(), nullptr, nullptr, argv, environ) != 0) return -1;
        waitpid(pid, nullptr, 0);
    }
    return double(t.nsecsElapsed()) / 1e3 / runs;
}

struct Figures {
    qint64 units = 0;
    double totalUs = 0, synthUs = 0; // wall time per unit
    double cpuUs = 0;                // the program's own processor time per unit
    double ownUs() const { return totalUs - synthUs; }
};

double cpuUsNow() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e6 +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
}

Figures readToEnd(FormDriver& ui, SynthDriver& synth, const QString& text) {
    ui.setText(Box::Main, text);
    ui.view(Box::Main).setSelStart(0);
    qint64 units = 0;
    qint64 synthNs = 0;
    QElapsedTimer run;
    auto started = QObject::connect(&synth, &SynthDriver::processStarted, [&] {
        ++units;
        run.start();
    });
    auto ended = QObject::connect(&synth, &SynthDriver::processEnded,
                                  [&] { synthNs += run.nsecsElapsed(); });
    const double cpu0 = cpuUsNow();
    QElapsedTimer total;
    total.start();
    ui.press(Button::Speak);
    const qint64 totalNs = total.nsecsElapsed();
    const double cpu = cpuUsNow() - cpu0;
    QObject::disconnect(started);
    QObject::disconnect(ended);
    Figures f;
    f.units = units;
    if (units > 0) {
        f.totalUs = double(totalNs) / 1e3 / double(units);
        f.synthUs = double(synthNs) / 1e3 / double(units);
        f.cpuUs = cpu / double(units);
    }
    return f;
}
} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const qsizetype largestKb = argc > 1 ? std::atol(argv[1]) : 10240;
    QTemporaryDir tmp;
    QuietDialogs dialogs;
    SynthDriver synth(dialogs);
    velkoForm form(synth, dialogs);
    FormDriver ui(form);
    StartupConfig config;
    config.engineLocations = {QStringLiteral(BENCH_SYNTH_PATH)};
    config.lockPath = tmp.filePath(QStringLiteral("velko.lock"));
    if (!form.Form_Load(config)) return 1;
    form.show();

    // The machine may be busy: each size is read a few times and the best run counts, and the
    // floor is measured again beside each size.
    std::printf("%8s %7s %11s %11s %11s %11s %11s %11s\n", "size", "units", "total/unit",
                "synth/unit", "own/unit", "cpu/unit", "floor", "total-floor");
    double ownSmall = 0, ownLarge = 0, cpuSmall = 0, cpuLarge = 0;
    bool met = true;
    for (qsizetype kb : {qsizetype(10), qsizetype(1024), qsizetype(10240)}) {
        if (kb > largestKb) break;
        const QString text = prose(kb * 1024);
        const int repeats = kb <= 10 ? 20 : kb <= 1024 ? 2 : 1;
        Figures best;
        for (int r = 0; r < repeats; ++r) {
            const Figures f = readToEnd(ui, synth, text);
            if (r == 0 || f.totalUs < best.totalUs) best = f;
        }
        const double floorUs = bareSpawnUs(QByteArrayLiteral(BENCH_SYNTH_PATH), 2000);
        const double above = best.totalUs - floorUs;
        std::printf("%6lldKB %7lld %9.1fus %9.1fus %9.1fus %9.1fus %9.1fus %9.1fus\n",
                    (long long)kb, (long long)best.units, best.totalUs, best.synthUs, best.ownUs(),
                    best.cpuUs, floorUs, above);
        std::fflush(stdout);
        met = met && above <= 1000.0;
        if (kb == 10) {
            ownSmall = best.ownUs();
            cpuSmall = best.cpuUs;
        }
        ownLarge = best.ownUs();
        cpuLarge = best.cpuUs;
    }
    const double ratio = ownSmall > 0 ? ownLarge / ownSmall : 0;
    std::printf("own time per unit, largest / 10 KB: %.2f (target <= 1.5): %s\n", ratio,
                ratio <= 1.5 ? "met" : "NOT MET");
    std::printf("own processor time per unit, largest / 10 KB: %.2f\n",
                cpuSmall > 0 ? cpuLarge / cpuSmall : 0);
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    std::printf("peak resident memory: %ld MB\n", u.ru_maxrss / 1024);
    std::printf("total above the floor <= 1 ms per unit at every size: %s\n",
                met ? "met" : "NOT MET");
    return 0;
}
