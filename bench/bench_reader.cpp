// The reader's own cost per unit. Texts are read to the end with a stand-in synthesizer that
// exits at once. Printed per unit: the whole reading, the synthesizer's own runs (from its start
// to the end of its wait), the program's own time (the difference), and beside them the floor: a
// bare posix_spawn + waitpid of the same stand-in. Every figure is a median: of several readings
// of the text, and of as many batches of bare starts, taken in turns.
// Usage: bench_reader [--label NAME] [--text prose|paragraph] [KB ...]   (10 1024 10240 by default)
// The platform is Qt's (QT_QPA_PLATFORM, offscreen when unset): run it under an X server with
// xcb to see what a real display costs. Machine-readable figures are the lines "@ key value".
#include "FormDriver.h"
#include "app/velkoForm.h"
#include "bench/quiet_dialogs.h"
#include "engine/SynthDriver.h"
#include "platform/TextView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <algorithm>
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

// One paragraph of about `size` characters: sentences without a single line break.
QString paragraph(qsizetype size) {
    QString s = prose(size);
    s.replace(QStringLiteral("\r\n\r\n"), QStringLiteral(" "));
    s.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    return s;
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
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
    QString label = QGuiApplication::platformName();
    bool oneParagraph = false;
    std::vector<qsizetype> sizes;
    const QStringList args = QCoreApplication::arguments().mid(1);
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == u"--label" && i + 1 < args.size())
            label = args[++i];
        else if (args[i] == u"--text" && i + 1 < args.size())
            oneParagraph = args[++i] == u"paragraph";
        else
            sizes.push_back(args[i].toLongLong());
    }
    if (sizes.empty()) sizes = {10, 1024, 10240};
    const char* kind = oneParagraph ? "paragraph" : "prose";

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

    std::printf("%s, %s text\n%8s %7s %11s %11s %11s %11s %11s %11s\n", qPrintable(label), kind,
                "size", "units", "total/unit", "synth/unit", "own/unit", "cpu/unit", "floor",
                "total-floor");
    // The figures of the smallest and the largest size, for the ratios.
    double aboveSmall = 0, aboveLarge = 0, ownSmall = 0, ownLarge = 0, cpuSmall = 0, cpuLarge = 0;
    const QByteArray synthPath = QByteArrayLiteral(BENCH_SYNTH_PATH);
    for (std::size_t k = 0; k < sizes.size(); ++k) {
        const qsizetype kb = sizes[k];
        const QString text = oneParagraph ? paragraph(kb * 1024) : prose(kb * 1024);
        const int repeats = kb <= 10 ? 21 : kb <= 1024 ? 3 : 1;
        std::vector<double> total, synthUs, own, cpu, floor;
        qint64 units = 0;
        for (int r = 0; r < repeats; ++r) {
            const Figures f = readToEnd(ui, synth, text);
            units = f.units;
            total.push_back(f.totalUs);
            synthUs.push_back(f.synthUs);
            own.push_back(f.ownUs());
            cpu.push_back(f.cpuUs);
            // A batch of bare starts beside each reading, so that both see the same machine.
            floor.push_back(bareSpawnUs(synthPath, int(std::clamp<qint64>(units, 200, 2000))));
        }
        const double totalUs = median(total), floorUs = median(floor);
        const double above = totalUs - floorUs;
        std::printf("%6lldKB %7lld %9.1fus %9.1fus %9.1fus %9.1fus %9.1fus %9.1fus\n",
                    (long long)kb, (long long)units, totalUs, median(synthUs), median(own),
                    median(cpu), floorUs, above);
        const QString key =
            QStringLiteral("reader_%1_%2_%3kb_").arg(label, QLatin1String(kind)).arg(kb);
        const std::pair<const char*, double> figures[] = {
            {"units", double(units)}, {"total_us", totalUs},   {"synth_us", median(synthUs)},
            {"own_us", median(own)},  {"cpu_us", median(cpu)}, {"floor_us", floorUs},
            {"above_floor_us", above}};
        for (const auto& [name, value] : figures)
            std::printf("@ %s%s %.3f\n", qPrintable(key), name, value);
        std::fflush(stdout);
        if (k == 0) {
            aboveSmall = above;
            ownSmall = median(own);
            cpuSmall = median(cpu);
        }
        aboveLarge = above;
        ownLarge = median(own);
        cpuLarge = median(cpu);
    }
    if (sizes.size() > 1) {
        const QString key = QStringLiteral("reader_%1_%2_").arg(label, QLatin1String(kind));
        std::printf("largest / smallest size: time above the floor %.2f, own time %.2f, own "
                    "processor time %.2f\n",
                    aboveSmall > 0 ? aboveLarge / aboveSmall : 0,
                    ownSmall > 0 ? ownLarge / ownSmall : 0, cpuSmall > 0 ? cpuLarge / cpuSmall : 0);
        std::printf("@ %sabove_floor_ratio %.3f\n", qPrintable(key),
                    aboveSmall > 0 ? aboveLarge / aboveSmall : 0);
        std::printf("@ %sown_ratio %.3f\n", qPrintable(key),
                    ownSmall > 0 ? ownLarge / ownSmall : 0);
        std::printf("@ %scpu_ratio %.3f\n", qPrintable(key),
                    cpuSmall > 0 ? cpuLarge / cpuSmall : 0);
    }
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    std::printf("@ reader_%s_%s_peak_rss_mb %ld\n", qPrintable(label), kind, u.ru_maxrss / 1024);
    return 0;
}
