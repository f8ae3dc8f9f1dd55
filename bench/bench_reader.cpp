// The reader's own cost per unit. Texts are read to the end with a stand-in synthesizer that
// exits at once. Printed per unit: the whole reading, the synthesizer's own runs (from its start
// to the end of its wait), the program's own time (the difference), and beside them the floor: a
// bare posix_spawn + waitpid of the same stand-in, taken all through every reading. Every
// figure is a median over the readings of one size; the sizes take turns in every round, so that
// a busier stretch of the machine falls on each of them and the ratios between the largest and
// the smallest size compare readings of the same stretch.
// Usage: bench_reader [--rounds N] [--label NAME] [--text prose|paragraph] [KB ...]
//        (3 rounds and 10 1024 10240 KB by default; a text of 10 KB or less is read 7 times a
//        round)
// The platform is Qt's (QT_QPA_PLATFORM, offscreen when unset): run it under an X server with
// xcb to see what a real display costs. Machine-readable figures are the lines "@ key value".
#include "FormDriver.h"
#include "app/velkoForm.h"
#include "bench/median.h"
#include "bench/quiet_dialogs.h"
#include "engine/SynthDriver.h"
#include "platform/TextView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <limits>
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

// One paragraph of about `size` characters: sentences without a single line break.
QString paragraph(qsizetype size) {
    QString s = prose(size);
    s.replace(QStringLiteral("\r\n\r\n"), QStringLiteral(" "));
    s.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    return s;
}

// One bare start and wait of the stand-in, as plain C++ does it: the floor of a unit.
bool bareSpawn(const QByteArray& path) {
    char* argv[] = {const_cast<char*>(path.constData()), const_cast<char*>("-v"),
                    const_cast<char*>("en"), const_cast<char*>("unit"), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, path.constData(), nullptr, nullptr, argv, environ) != 0) return false;
    return waitpid(pid, nullptr, 0) == pid;
}

struct Figures {
    qint64 units = 0;
    double totalUs = 0, synthUs = 0; // wall time per unit
    double cpuUs = 0;                // the program's own processor time per unit
    double floorUs = 0;              // one bare start and wait
    double ownUs() const { return totalUs - synthUs; }
};

double cpuUsNow() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e6 +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
}

// Reads the text to the end. After every other unit, between the end of one synthesizer run and
// the next unit, the stand-in is started bare once: the floor is thus taken all through the
// reading, on the machine as the reading finds it, and its time (wall and processor) is taken
// out of the reading's.
Figures readToEnd(FormDriver& ui, SynthDriver& synth, const QString& text,
                  const QByteArray& synthPath) {
    ui.setText(Box::Main, text);
    ui.view(Box::Main).setSelStart(0);
    qint64 units = 0, synthNs = 0, floorNs = 0, floorRuns = 0;
    double floorCpuUs = 0;
    bool failed = false;
    QElapsedTimer run;
    auto started = QObject::connect(&synth, &SynthDriver::processStarted, [&] {
        ++units;
        run.start();
    });
    auto ended = QObject::connect(&synth, &SynthDriver::processEnded, [&] {
        synthNs += run.nsecsElapsed();
        if (units % 2) return;
        const double cpu0 = cpuUsNow();
        QElapsedTimer bare;
        bare.start();
        failed = !bareSpawn(synthPath) || failed;
        floorNs += bare.nsecsElapsed();
        floorCpuUs += cpuUsNow() - cpu0;
        ++floorRuns;
    });
    const double cpu0 = cpuUsNow();
    QElapsedTimer total;
    total.start();
    ui.press(Button::Speak);
    const qint64 totalNs = total.nsecsElapsed() - floorNs;
    const double cpu = cpuUsNow() - cpu0 - floorCpuUs;
    QObject::disconnect(started);
    QObject::disconnect(ended);
    Figures f;
    f.units = failed ? 0 : units;
    if (f.units > 0 && floorRuns > 0) {
        f.totalUs = double(totalNs) / 1e3 / double(units);
        f.synthUs = double(synthNs) / 1e3 / double(units);
        f.cpuUs = cpu / double(units);
        f.floorUs = double(floorNs) / 1e3 / double(floorRuns);
    }
    return f;
}

// The readings of one size, each with its floor.
struct Series {
    explicit Series(qsizetype size) : kb(size) {}
    qsizetype kb;
    QString text;
    qint64 units = 0;
    std::vector<double> total, synth, own, cpu, floor;
    double above() const { return median(total) - median(floor); }
};

void figure(const QString& key, double value) {
    std::printf("@ %s %.3f\n", qPrintable(key), value);
}
} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QString label = QGuiApplication::platformName();
    bool oneParagraph = false;
    int rounds = 3;
    std::vector<Series> series;
    const QStringList args = QCoreApplication::arguments().mid(1);
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == u"--label" && i + 1 < args.size())
            label = args[++i];
        else if (args[i] == u"--text" && i + 1 < args.size())
            oneParagraph = args[++i] == u"paragraph";
        else if (args[i] == u"--rounds" && i + 1 < args.size())
            rounds = std::max(1, args[++i].toInt());
        else
            series.emplace_back(args[i].toLongLong());
    }
    if (series.empty())
        for (const qsizetype kb : {10, 1024, 10240})
            series.emplace_back(kb);
    const char* kind = oneParagraph ? "paragraph" : "prose";
    for (Series& s : series)
        s.text = oneParagraph ? paragraph(s.kb * 1024) : prose(s.kb * 1024);

    QTemporaryDir tmp;
    QuietDialogs dialogs;
    SynthDriver synth;
    velkoForm form(synth, dialogs);
    FormDriver ui(form);
    StartupConfig config;
    config.engineLocations = {QStringLiteral(BENCH_SYNTH_PATH)};
    config.lockPath = tmp.filePath(QStringLiteral("velko.lock"));
    if (!form.Form_Load(config)) return 1;
    form.show();

    const QByteArray synthPath = QByteArrayLiteral(BENCH_SYNTH_PATH);
    for (int r = 0; r < rounds; ++r) {
        for (Series& s : series) {
            // The small texts are over in a moment: more readings of them steady their median.
            const int readings = s.kb <= 10 ? 7 : 1;
            for (int k = 0; k < readings; ++k) {
                const Figures f = readToEnd(ui, synth, s.text, synthPath);
                if (f.units == 0) {
                    std::fprintf(stderr, "the reading of %lld KB failed\n", (long long)s.kb);
                    return 1;
                }
                s.units = f.units;
                s.total.push_back(f.totalUs);
                s.synth.push_back(f.synthUs);
                s.own.push_back(f.ownUs());
                s.cpu.push_back(f.cpuUs);
                s.floor.push_back(f.floorUs);
            }
            std::fprintf(stderr, "round %d, %lld KB: %.1f us a unit, floor %.1f us\n", r + 1,
                         (long long)s.kb, s.total.back(), s.floor.back());
        }
    }

    std::printf("%s, %s text, medians of %d rounds\n%8s %7s %11s %11s %11s %11s %11s %11s\n",
                qPrintable(label), kind, rounds, "size", "units", "total/unit", "synth/unit",
                "own/unit", "cpu/unit", "floor", "total-floor");
    const QString prefix = QStringLiteral("reader_%1_%2_").arg(label, QLatin1String(kind));
    figure(prefix + QStringLiteral("rounds"), rounds);
    for (const Series& s : series) {
        std::printf("%6lldKB %7lld %9.1fus %9.1fus %9.1fus %9.1fus %9.1fus %9.1fus\n",
                    (long long)s.kb, (long long)s.units, median(s.total), median(s.synth),
                    median(s.own), median(s.cpu), median(s.floor), s.above());
        const QString key = prefix + QStringLiteral("%1kb_").arg(s.kb);
        const std::pair<const char*, double> figures[] = {
            {"units", double(s.units)},    {"readings", double(s.total.size())},
            {"total_us", median(s.total)}, {"synth_us", median(s.synth)},
            {"own_us", median(s.own)},     {"cpu_us", median(s.cpu)},
            {"floor_us", median(s.floor)}, {"above_floor_us", s.above()}};
        for (const auto& [name, value] : figures)
            figure(key + QLatin1String(name), value);
    }
    if (series.size() > 1) {
        const Series& small = series.front();
        const Series& large = series.back();
        // A ratio to nothing is no figure: it is printed as not a number, which bench.sh refuses.
        auto ratio = [](double a, double b) {
            return b > 0 ? a / b : std::numeric_limits<double>::quiet_NaN();
        };
        const double above = ratio(large.above(), small.above());
        const double own = ratio(median(large.own), median(small.own));
        const double cpu = ratio(median(large.cpu), median(small.cpu));
        std::printf("%lld KB / %lld KB: time above the floor %.2f, own time %.2f, own processor "
                    "time %.2f\n",
                    (long long)large.kb, (long long)small.kb, above, own, cpu);
        figure(prefix + QStringLiteral("above_floor_ratio"), above);
        figure(prefix + QStringLiteral("own_ratio"), own);
        figure(prefix + QStringLiteral("cpu_ratio"), cpu);
    }
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    figure(prefix + QStringLiteral("peak_rss_mb"), double(u.ru_maxrss) / 1024);
    return 0;
}
