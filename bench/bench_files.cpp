// File and Next on a 1 GiB file: the time of each press (first chunk, and chunks deep inside the
// file) and the peak memory of the program, against the same presses on a 20 KB file. Each file
// is read in a child run of this program, so that the two peak figures are comparable.
#include "FormDriver.h"
#include "app/velkoForm.h"
#include "bench/quiet_dialogs.h"
#include "engine/SynthDriver.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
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
// inside and presses Next there several times. Prints one line per press and the peak memory.
int child(const QString& path, qint64 deep) {
    QuietDialogs dialogs;
    dialogs.chosen = path;
    SynthDriver synth(dialogs);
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
    press("File", Button::File);
    press("Next", Button::Next);
    if (deep > 0) {
        FileSlot& slot = ui.files();
        slot.textFile.file().seek(deep);
        slot.bytesLeft = slot.textFile.size() - deep;
        std::vector<double> times;
        for (int i = 0; i < 20; ++i)
            times.push_back(press("Next-deep", Button::Next));
        std::sort(times.begin(), times.end());
        std::printf("deep Next: median=%.3fms worst=%.3fms\n", times[times.size() / 2],
                    times.back());
    }
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    std::printf("worst press %.3fms target<=5ms %s\n", worst, worst <= 5 ? "met" : "NOT MET");
    std::printf("peak_kb %ld\n", u.ru_maxrss);
    std::fflush(stdout);
    return 0;
}

long runChild(const QString& self, const QString& path, qint64 deep) {
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(self, {QStringLiteral("--child"), path, QString::number(deep)});
    p.waitForFinished(-1);
    const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
    std::fputs(qPrintable(out), stdout);
    const qsizetype at = out.lastIndexOf(QStringLiteral("peak_kb "));
    return at < 0 ? -1 : out.mid(at + 8).trimmed().toLong();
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
    std::printf("-- 1 GiB file (%lld bytes), deep chunks from byte %lld\n", bigSize, deepAt);
    const long bigPeak = runChild(QCoreApplication::applicationFilePath(), big, deepAt);
    std::printf("-- 20 KB file (%lld bytes)\n", smallSize);
    const long smallPeak = runChild(QCoreApplication::applicationFilePath(), small, 0);
    QFile::remove(big);
    if (bigPeak < 0 || smallPeak < 0) return 1;
    const long extra = bigPeak - smallPeak;
    std::printf("peak memory: 1 GiB file %ld KB, 20 KB file %ld KB, difference %ld KB "
                "target<=5120KB %s\n",
                bigPeak, smallPeak, extra, extra <= 5120 ? "met" : "NOT MET");
    return 0;
}
