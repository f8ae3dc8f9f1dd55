#pragma once
#include <QtGlobal>

// What the sound server last said of a stream's playback, and how long ago it said it.
struct PlaybackTiming {
    qint64 readIndexBytes = 0; // what the sink had taken of the stream
    qint64 sinkUsec = 0;       // what the sink held ahead of the sound card then (its latency)
    qint64 ageUsec = 0;        // since the answer came, on the monotonic clock
    bool playing = false;      // the stream was playing when the server answered
};

struct HeardPosition {
    qint64 frames = 0;     // of the stream that the sound card has played, from 0 to `written`
    bool askAgain = false; // the answer is old, or came before the stream started
};

// The timing older than this is asked for again, though the clock carries it on well.
inline constexpr qint64 staleTimingUsec = 50'000;

// How far the sound card has played a stream of 16-bit sound (`rate`, `channels`) of which
// `written` frames have been handed to the server. The frame playing when the server answered is
// what the sink had taken, less what it still held ahead of the card: a Bluetooth headset's
// hundreds of milliseconds are waited for. While the stream plays, the clock carries it on from
// the answer's arrival; once the sink has taken all that was written, the rest plays out within
// what it holds, so the clock carries it on as well (at worst late, never early); before the
// stream has started it stays.
HeardPosition heardPosition(const PlaybackTiming& timing, int rate, int channels, qint64 written);
