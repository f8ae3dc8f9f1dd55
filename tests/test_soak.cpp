// A long reading: a text of 1 MB read to its end with a synthesizer that exits at once. Nothing
// may pile up on the way: no process left behind, and memory at the end close to what it was
// after the first units. Prints its figures.
#include "support.h"

#include "reader/unitcut.h"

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
    TextView& box = form->text1();
    box.setText(text);
    const qint64 atStart = residentKiB();

    // The text box lays out each part of the text the first time it is shown and keeps that
    // layout. It is shown unit by unit once beforehand, as the reading will, so that what the
    // reading adds is the reading's own.
    for (qsizetype pos = 0; pos < text.size();) {
        const qsizetype length = unitLength(cutUnit(text, pos), pos);
        box.setSelStart(int(pos));
        box.setSelLength(int(length));
        box.setFocus();
        QCoreApplication::processEvents();
        pos += length;
    }
    const qint64 laidOut = residentKiB();

    box.setSelStart(0);
    int units = 0;
    qint64 after100 = -1;
    QObject::connect(shell.get(), &Fshellsub::processStarted, [&] {
        if (++units == 100) after100 = residentKiB();
    });
    QElapsedTimer clock;
    clock.start();
    form->speak_Click();
    const qint64 ms = clock.elapsed();
    const qint64 atEnd = residentKiB();
    const int children = int(childProcesses().size());

    std::printf("soak: %d units of a %lld-character text in %.1f s (%.2f ms a unit)\n", units,
                qlonglong(text.size()), double(ms) / 1000, double(ms) / qMax(units, 1));
    std::printf("soak: resident memory %lld KiB with the text, %lld KiB once laid out\n", atStart,
                laidOut);
    std::printf("soak: resident memory %lld KiB after 100 units, %lld KiB at the end (%+.1f %%)\n",
                after100, atEnd, 100.0 * double(atEnd - after100) / double(qMax(after100, 1LL)));
    std::printf("soak: synthesizer processes left running or unreaped: %d\n", children);

    // Read to its end: the reading is over, the caret back at the top, the text as it was.
    EXPECT_EQ(shell->state.readBusy, 0);
    EXPECT_EQ(shell->state.stopFlag, 0);
    EXPECT_EQ(box.selStart(), 0);
    EXPECT_EQ(box.text(), text);
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_EQ(children, 0);
    ASSERT_GT(units, 100);
    if (!sanitized) {
        EXPECT_LE(atEnd, after100 * 11 / 10);
    }
}
