// Where the sound card stands in a stream, from what the sound server last said: the highlight
// follows the card, a headset's latency included.
#include "CoreSupport.h"
#include "platform/SoundPosition.h"

TEST(SoundPosition, TheFrameHeardIsWhatTheSinkTookLessItsLatencyCarriedOnByTheAnswersAge) {
    constexpr int rate = 22050;
    constexpr qint64 second = 2 * rate; // bytes of a second of 16-bit mono
    struct Case {
        const char* name;
        PlaybackTiming timing;
        int channels;
        qint64 written;
        HeardPosition expected;
    } const cases[] = {
        {"a sink with no latency, just answered", {second, 0, 0, true}, 1, 3 * rate, {rate, false}},
        {"a sound card's 20 ms", {second, 20'000, 0, true}, 1, 3 * rate, {rate - 441, false}},
        // A Bluetooth headset: a quarter of a second still to come out of it.
        {"a headset's 250 ms", {second, 250'000, 0, true}, 1, 3 * rate, {rate - 5513, false}},
        {"a headset's 400 ms, the answer 40 ms old",
         {second, 400'000, 40'000, true},
         1,
         3 * rate,
         {rate - 8820 + 882, false}},
        {"the answer is old: asked again",
         {second, 0, 60'000, true},
         1,
         3 * rate,
         {rate + 1323, true}},
        {"the latency longer than what was taken",
         {second / 4, 400'000, 0, true},
         1,
         rate,
         {0, false}},
        {"not started: the clock does not run, asked again",
         {second, 100'000, 30'000, false},
         1,
         3 * rate,
         {rate - 2205, true}},
        {"all taken: the rest plays out within the sink",
         {second, 300'000, 200'000, false},
         1,
         rate,
         {rate - 2205, true}},
        {"never past what was written", {second, 0, 30'000, true}, 1, rate, {rate, false}},
        {"two channels: a frame is four bytes",
         {2 * second, 250'000, 0, true},
         2,
         rate,
         {rate - 5513, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HeardPosition at = heardPosition(c.timing, rate, c.channels, c.written);
        EXPECT_EQ(at.frames, c.expected.frames);
        EXPECT_EQ(at.askAgain, c.expected.askAgain);
    }
}
