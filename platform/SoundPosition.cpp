/*
 * Estimates the frame the sound card has reached from the server's last timing report, clamped to
 * the frames written.
 */
#include "platform/SoundPosition.h"

#include <algorithm>
#include <cmath>

HeardPosition heardPosition(const PlaybackTiming& timing, int rate, int channels, qint64 written) {
    // Bytes become frames: 19200 bytes in stereo are 4800 frames, and 100 ms of sink latency at
    // 48000 Hz takes 4800 off.
    const double taken = double(timing.readIndexBytes) / double(sizeof(qint16) * size_t(channels));
    double frames = taken - double(timing.sinkUsec) * rate / 1e6;
    const bool allTaken = taken >= double(written);
    const bool runs = timing.playing || allTaken;
    if (runs) frames += double(timing.ageUsec) * rate / 1e6;
    HeardPosition position;
    position.frames = std::clamp(qint64(std::floor(frames)), qint64(0), written);
    position.askAgain = timing.ageUsec > staleTimingUsec || !runs;
    return position;
}
