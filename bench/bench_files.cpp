// File and Next on a 1 GiB file: the time of each press (first chunk, and chunks deep inside the
// file) and the peak memory of the program, against the same presses on a 20 KB file. Each file
// is read in a child run of this program, so that the two peak figures are comparable; the two
// files take turns, one child each a round, and every figure is the median of its rounds.
// Usage: bench_files [rounds, 3 by default]. Machine-readable figures are the lines "@ key value".
#include "FormDriver.h"
#include "app/velkoForm.h"
#include "bench/median.h"
#include "bench/quiet_dialogs.h"
#include "engine/SynthDriver.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <map>
#include <sys/resource.h>
#include <vector>

namespace {
const qint64 bigSize = qint64(1) << 30;
const qint64 deepAt = qint64(900) << 20;
const qint64 smallSize = 20 * 1024;

// Lines of varied length with CR LF ends, `size` bytes in all.
QByteArray lines(qint64 size) {
    QByteArray b;
    for (int i = 0; b.size() < size; ++i)
        b += QByteArray(20 + i * 7 % 70, char('a' + i % 26)) + "\r\n";
    b.truncate(size);
    return b;
}

double msSince(const QElapsedTimer& t) {
    return double(t.nsecsElapsed()) / 1e6;
}

// Presses File on `path`, then Next; for the large file it then moves the file position deep
// inside and presses Next there several times. Prints one line per press for the reader of the
// logs, and for the parent the times of the handlers and the peak memory as "= name value".
int child(const QString& path, qint64 deep) {
    QuietDialogs dialogs;
    dialogs.chosen = path;
    SynthDriver synth;
    velkoForm form(synth, dialogs);
    FormDriver ui(form);
    QTemporaryDir lockDir;
    StartupConfig config;
    config.engineLocations = {QStringLiteral(BENCH_SYNTH_PATH)};
    config.lockPath = lockDir.filePath(QStringLiteral("velko.lock"));
    if (!form.Form_Load(config)) return 1;
    form.show();
    QCoreApplication::processEvents();

    double worst = 0;
    auto press = [&](const char* what, Button button) {
        QElapsedTimer t;
        t.start();
        ui.press(button);
        const double handler = msSince(t);
        QCoreApplication::processEvents();
        std::printf("press %-10s handler=%.3fms with_redraw=%.3fms chunk=%s\n", what, handler,
                    msSince(t), qPrintable(ui.text(Box::Size)));
        worst = std::max(worst, handler);
        return handler;
    };
    std::printf("= file_ms %.4f\n", press("File", Button::File));
    std::printf("= next_ms %.4f\n", press("Next", Button::Next));
    if (deep > 0) {
        FileSlot& slot = ui.files();
        slot.textFile.file().seek(deep);
        slot.bytesLeft = slot.textFile.size() - deep;
        std::vector<double> times;
        for (int i = 0; i < 20; ++i)
            times.push_back(press("Next-deep", Button::Next));
        std::printf("= deep_next_ms %.4f\n", median(times));
    }
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    std::printf("worst press %.3f ms\n", worst);
    std::printf("= peak_kb %ld\n", u.ru_maxrss);
    std::fflush(stdout);
    return 0;
}

// The figures of one child run, by name; its other lines go to standard error as progress.
std::map<QString, double> runChild(const QString& self, const QString& path, qint64 deep) {
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(self, {QStringLiteral("--child"), path, QString::number(deep)});
    p.waitForFinished(-1);
    std::map<QString, double> figures;
    const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
    for (const QString& line : out.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList w = line.split(u' ');
        if (w.size() == 3 && w[0] == u"=")
            figures[w[1]] = w[2].toDouble();
        else
            std::fprintf(stderr, "  %s\n", qPrintable(line));
    }
    return figures;
}
} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_QPA_FONTDIR"))
        qputenv("QT_QPA_FONTDIR", "/usr/share/fonts");
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() == 4 && args[1] == QStringLiteral("--child"))
        return child(args[2], args[3].toLongLong());
    const int rounds = args.size() > 1 ? std::max(1, args[1].toInt()) : 3;
    const QString self = QCoreApplication::applicationFilePath();

    QTemporaryDir dir;
    const QString big = dir.filePath(QStringLiteral("big.txt"));
    const QString small = dir.filePath(QStringLiteral("small.txt"));
    {
        // Sparse: lines at the start and around the deep position, holes between.
        QFile f(big);
        if (!f.open(QIODevice::WriteOnly)) return 1;
        const QByteArray block = lines(4 << 20);
        f.write(block);
        f.seek(deepAt);
        f.write(block);
        f.resize(bigSize);
        QFile s(small);
        if (!s.open(QIODevice::WriteOnly)) return 1;
        s.write(lines(smallSize));
    }
    // The two files take turns, the large one first in odd rounds.
    std::map<QString, std::vector<double>> bigRuns, smallRuns;
    for (int r = 0; r < rounds; ++r) {
        for (int k = 0; k < 2; ++k) {
            const bool large = (r + k) % 2 == 0;
            std::fprintf(stderr, "round %d: %s\n", r + 1, large ? "1 GiB file" : "20 KB file");
            const auto figures = large ? runChild(self, big, deepAt) : runChild(self, small, 0);
            if (!figures.count(QStringLiteral("peak_kb"))) return 1;
            for (const auto& [name, value] : figures)
                (large ? bigRuns : smallRuns)[name].push_back(value);
        }
    }
    QFile::remove(big);
    auto fig = [](const char* key, const std::vector<double>& values, int decimals = 4) {
        const double m = median(values);
        std::printf("@ %s %.*f\n", key, decimals, m);
        return m;
    };
    std::printf("@ files_rounds %d\n", rounds);
    fig("files_big_file_ms", bigRuns[QStringLiteral("file_ms")]);
    fig("files_big_next_ms", bigRuns[QStringLiteral("next_ms")]);
    fig("files_big_deep_next_ms", bigRuns[QStringLiteral("deep_next_ms")]);
    fig("files_small_file_ms", smallRuns[QStringLiteral("file_ms")]);
    fig("files_small_next_ms", smallRuns[QStringLiteral("next_ms")]);
    const double bigPeak = fig("files_big_peak_kb", bigRuns[QStringLiteral("peak_kb")], 0);
    const double smallPeak = fig("files_small_peak_kb", smallRuns[QStringLiteral("peak_kb")], 0);
    std::printf("@ files_peak_extra_kb %.0f\n", bigPeak - smallPeak);
    return 0;
}
