#pragma once
// The player's side over libpulse, shared by its files only: the runs of sound and their streams,
// the server's lock, and the part of the player that the server's thread also runs.
#include "platform/SoundPlayer.h"

#include <pulse/pulseaudio.h>

#include <deque>
#include <vector>

// One run of continuous sound, on a stream of its own whose positions start at 0: the blocks
// queued while it plays join it, so that the server plays them without a seam.
struct Segment {
    int rate = 0;
    int channels = 0;
    pa_stream* stream = nullptr;
    std::vector<qint16> pending; // queued, not written yet, from `head` on
    size_t head = 0;
    qint64 queued = 0;  // frames queued in all
    qint64 written = 0; // frames handed to the server
    qint64 heard = 0;   // frames played by the sound card, as far as known
    bool uncorked = false;
    // Requests for the server's timing: sent, answered, and the first whose answer is trusted
    // (none before the stream was uncorked, or after it ran dry, know where the sound is).
    int asked = 0;
    int answered = 0;
    int trusted = 0;
    pa_usec_t answeredAt = 0;    // on the monotonic clock
    std::deque<SoundMark> marks; // frames counted from the segment's start

    bool timed() const { return trusted > 0 && answered >= trusted; }
};

// Holds the threaded main loop's lock for a scope.
class LoopLock {
public:
    explicit LoopLock(pa_threaded_mainloop* loop) : loop_(loop) {
        pa_threaded_mainloop_lock(loop_);
    }
    ~LoopLock() { pa_threaded_mainloop_unlock(loop_); }
    LoopLock(const LoopLock&) = delete;
    LoopLock& operator=(const LoopLock&) = delete;

private:
    pa_threaded_mainloop* loop_;
};

inline void forget(pa_operation* op) {
    if (op) pa_operation_unref(op);
}

// The side of the player that the server's thread also runs: everything here is touched only
// with the threaded main loop's lock held (its callbacks run with it held).
struct SoundPlayer::Pulse {
    SoundPlayer* owner = nullptr;
    SoundPlayerOptions options;
    pa_threaded_mainloop* loop = nullptr;
    pa_context* context = nullptr;
    std::deque<Segment> segments; // the first one plays
    // A stream opened ahead of need for the format the next sound most likely has.
    pa_stream* spare = nullptr;
    int wantRate = 0;
    int wantChannels = 0;
    // Streams whose sound has been heard, left to play out the last of it before they go.
    std::vector<pa_stream*> retiring;
    qint64 starved = 0;

    ~Pulse();
    void connect();
    bool ready() const { return context && pa_context_get_state(context) == PA_CONTEXT_READY; }
    // A stream of this format, corked; null with the reason in `why`.
    pa_stream* open(int rate, int channels, QString* why);
    // Gives the first segment its stream and its first sound. Like feed(), it may fail, which
    // ends every segment: the caller touches none afterwards.
    void start(Segment& seg);
    void feed(Segment& seg);
    // Asks the server for its timing; with `distrust`, no answer to an earlier question is used.
    void askTiming(Segment& seg, bool distrust);
    qint64 heard(Segment& seg);
    void keepSpare(int rate, int channels);
    void openSpare();
    void retire(pa_stream* stream);
    void silence(pa_stream* stream);
    void drop(pa_stream* stream);
    void dropAll();
    void fail(const QString& reason);

    static void onContextState(pa_context* context, void* self);
    static void onStreamState(pa_stream* stream, void* self);
    static void onWritable(pa_stream* stream, size_t bytes, void* self);
    static void onUnderflow(pa_stream* stream, void* self);
    static void onDrained(pa_stream* stream, int success, void* self);
    static void onTimed(pa_stream* stream, int success, void* self);
};
