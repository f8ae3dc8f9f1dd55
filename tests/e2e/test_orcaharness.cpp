// The parts of the screen-reader tests that decide something, without a desktop: what Orca's debug
// file says it said, where a recording holds sound, and how much two voices overlap.
#include "OrcaSession.h"
#include "e2e.h"
#include "soundoverlap.h"

#include <gtest/gtest.h>

TEST(OrcaHarness, SpeechOutputReadsEveryUtteranceOfTheDebugFileWithItsTimeAndNothingElse) {
    const QByteArray log =
        "23:03:29.704776 - SPEECH OUTPUT: 'The reader speaks.'{'established': False}\n"
        "23:03:29.705001 - SPEECH DISPATCHER: Speaking '<speak>The reader speaks.</speak>' \n"
        "                  ORCA rate 5.0, pitch 5.0, volume 5.0, language en\n"
        "23:03:29.708783 - SPEECH OUTPUT: 'k ' {'established': False}\n"
        "23:03:30.000001 - SPEECH OUTPUT: 'It's here' voice=system{'established': False, "
        "'family': {'name': 'x'}}\n"
        "23:03:31.100000 - SPEECH OUTPUT: 'First line\n"
        "                  second line'{'established': False}\n"
        "\n"
        "vvvvv PROCESS OBJECT EVENT focus: vvvvv\n"
        "23:03:31.200000 - SPEECH OUTPUT: 'Ĉu ŝi?'{'established': False}";
    const QList<Utterance> said = speechOutput(log);
    QStringList texts;
    for (const Utterance& u : said)
        texts.append(u.text);
    EXPECT_EQ(texts, (QStringList{"The reader speaks.", "k ", "It's here",
                                  "First line\nsecond line", QString::fromUtf8("Ĉu ŝi?")}));
    ASSERT_FALSE(said.isEmpty());
    EXPECT_EQ(said[0].at, QTime(23, 3, 29, 704));
    EXPECT_EQ(said.constLast().at, QTime(23, 3, 31, 200));
}

TEST(OrcaHarness, SoundIntervalsAreTheFramesAboveTheThresholdJoined) {
    // 1000 samples a second, frames of 10 ms: 10 samples.
    QList<qint16> samples(100, 0);
    samples += QList<qint16>(50, 1000);  // 0.10 to 0.15 s
    samples += QList<qint16>(100, 0);    // silence
    samples += QList<qint16>(30, -2000); // 0.25 to 0.28 s, negative counts as loud
    samples += QList<qint16>(40, 200);   // too quiet to count
    samples += QList<qint16>(5, 500);    // half a frame at the end: 0.32 to 0.325 s
    EXPECT_EQ(soundIntervals(samples, 1000),
              (QList<Interval>{{0.10, 0.15}, {0.25, 0.28}, {0.32, 0.325}}));
    EXPECT_TRUE(soundIntervals(QList<qint16>(300, 0), 1000).isEmpty());
}

TEST(OrcaHarness, OverlapShareIsThePartOfTheFirstVoicesTimeTheSecondSharesInIt) {
    const struct {
        const char* what;
        QList<Interval> sound;
        QList<Interval> other;
        double share;
    } cases[] = {
        {"apart", {{0, 1}, {2, 3}}, {{1, 2}, {3, 4}}, 0},
        {"covered", {{1, 2}}, {{0, 5}}, 1},
        {"half of one", {{0, 2}}, {{1, 3}}, 0.5},
        {"pieces over two", {{0, 2}, {4, 6}}, {{1, 1.5}, {1.8, 4.5}}, 0.3},
        {"the other silent", {{0, 2}}, {}, 0},
        {"nothing to share", {}, {{0, 1}}, 0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(overlapShare(c.sound, c.other), c.share, 1e-9) << c.what;
    EXPECT_DOUBLE_EQ(totalSeconds({{0, 2}, {4, 6.5}}), 4.5);
}
