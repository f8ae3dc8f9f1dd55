// A long reading: a text of 1 MB read to its end with a synthesizer that exits at once. Nothing
// may pile up on the way: no process left behind, and nothing leaked (the sanitizer build's
// LeakSanitizer judges that). Prints its figures, memory growth over the whole reading among them.
#include "WindowSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>
#include <unistd.h>

namespace {
// Resident memory of this process, in KiB.
qint64 residentKiB() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * (::sysconf(_SC_PAGESIZE) / 1024) : -1;
}

// About `size` characters of prose: sentences of one to three clauses, now and then with a
// comma, in lines joined by single line breaks and paragraphs.
QString prose(qsizetype size) {
    static const char* const clauses[] = {
        "la leganto legas la tekston unuon post unuo kaj montras ciun frazon",
        "Dr. Smith came home at 10:30 and found a letter of 3.5 kilos",
        "nobody in the village could say why the bells had rung twice",
        "the synthesizer speaks each piece and the window stays awake meanwhile",
    };
    static const char* const ends[] = {". ", "? ", "! ", ".\r\n", ".\r\n\r\n"};
    QString s;
    s.reserve(size + 400);
    for (unsigned i = 0; s.size() < size; ++i) {
        s += QLatin1String(clauses[i % 4]);
        for (unsigned k = 0; k < i % 3; ++k)
            s += QLatin1String(k % 2 ? " and " : ", ") + QLatin1String(clauses[(i + k + 1) % 4]);
        s += QLatin1String(ends[(i * 7) % 5]);
    }
    return s;
}

#if defined(__SANITIZE_ADDRESS__)
// Freed memory is held back for a while, so resident memory says nothing; and every start costs
// many times more, so a shorter text does for LeakSanitizer.
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif
} // namespace

TEST_F(FormTest, AMegabyteTextIsReadToItsEndWithNothingLeftBehind) {
    const QString text = prose(sanitized ? 64 << 10 : 1 << 20);
    TextView& box = ui->view(Box::Main);
    // The baseline is taken before the box has laid out any of the text: laying out each unit
    // as it is selected is part of what the reading costs.
    box.setText(text);
    const qint64 atStart = residentKiB();

    int units = 0;
    qint64 after100 = -1;
    QObject::connect(synth.get(), &SynthDriver::processStarted, [&] {
        if (++units == 100) after100 = residentKiB();
    });
    QElapsedTimer clock;
    clock.start();
    ui->press(Button::Speak);
    const qint64 ms = clock.elapsed();
    const qint64 atEnd = residentKiB();
    const int children = int(childProcesses().size());

    std::printf("soak: %d units of a %lld-character text in %.1f s (%.2f ms a unit)\n", units,
                qlonglong(text.size()), double(ms) / 1000, double(ms) / qMax(units, 1));
    std::printf("soak: resident memory %lld KiB with the text in the box, %lld KiB after 100 "
                "units, %lld KiB at the end: %+lld KiB over the whole reading (%+.1f %%)\n",
                atStart, after100, atEnd, atEnd - atStart,
                100.0 * double(atEnd - atStart) / double(qMax(atStart, 1LL)));
    std::printf("soak: synthesizer processes left running or unreaped: %d\n", children);

    // Read to its end: the reading is over, the caret back at the top, the text as it was.
    EXPECT_FALSE(ui->session().readBusy());
    EXPECT_EQ(ui->session().stopFlag(), StopFlag::Reading);
    EXPECT_EQ(box.selStart(), 0);
    EXPECT_EQ(box.text(), text);
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_EQ(children, 0);
    ASSERT_GT(units, 100);
    // What memory the reading keeps is printed above; whether any of it leaks is for the
    // LeakSanitizer of the sanitizer build to judge.
}
