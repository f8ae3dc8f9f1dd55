#pragma once
// Records a sound server's monitor source (parec, raw 16-bit mono) for the whole benchmark and
// tells, on the monotonic clock, when sound was there: the moment of the first sound after an
// instant, and the silent stretches of a stretch of time.
//
// The recorder gets the samples in blocks, each some time after the server made it. The time of
// one sample is not the arrival of its block: the server makes samples at a fixed rate, so every
// block gives an upper bound for "the moment sample 0 was made" (its arrival less the length of
// all samples up to its end), and the smallest of these bounds over the blocks around a sample
// is that moment, less the scheduling delays of the recorder and of this program.
#include <QProcessEnvironment>
#include <QString>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <sys/types.h>
#include <thread>
#include <vector>

class SoundMonitor {
public:
    static constexpr int rate = 22050;

    SoundMonitor() = default;
    SoundMonitor(const SoundMonitor&) = delete;
    SoundMonitor& operator=(const SoundMonitor&) = delete;
    ~SoundMonitor();

    // Starts recording `source` of the server that `env` names; false with the reason in `error`.
    bool start(const QProcessEnvironment& env, const QString& source, QString* error);

    // The monotonic time (ns) of the first sample louder than `threshold` made at or after
    // `fromNs`; -1 when there is none yet.
    long long firstSoundAfter(long long fromNs, int threshold = defaultThreshold) const {
        return loudAt(fromNs, -1, false, false, threshold);
    }
    // The monotonic time (ns) of the last sample louder than `threshold` made before `toNs` and
    // at or after `fromNs`; -1 when there is none.
    long long lastSoundBefore(long long fromNs, long long toNs,
                              int threshold = defaultThreshold) const {
        return loudAt(fromNs, toNs, true, false, threshold);
    }
    // Waits until the recording holds sound after `fromNs` that has been followed by `quietMs` of
    // silence, so that a whole reading that began after `fromNs` is in. False after `timeoutMs`.
    bool waitForSoundThenQuiet(long long fromNs, int quietMs, int timeoutMs) const;
    // The silent stretches (ms) between the first and the last sound of [fromNs, toNs), at least
    // `minMs` long, in the order they were heard.
    std::vector<double> silences(long long fromNs, long long toNs, double minMs,
                                 int threshold = defaultThreshold) const;
    // How long the recorder got its blocks after the server made their last sample: median, ms.
    double deliveryMs() const;
    // The samples made in [fromNs, toNs).
    std::vector<int16_t> samplesBetween(long long fromNs, long long toNs) const;
    // As firstSoundAfter() and lastSoundBefore(), but the moment the sink let the sample out. A
    // sink that mixes a stretch ahead hands it to the recorder at once, and the stretch's first
    // sample is the one playing then, the others following at the sample rate: the times above
    // put a block's last sample at its arrival, and so its first one a block too early. These put
    // the first sample of the block that brought it at that block's arrival: late by the
    // recorder's delivery (deliveryMs()), and by more when the recorder was held up.
    long long firstSoundOut(long long fromNs, int threshold = defaultThreshold) const {
        return loudAt(fromNs, -1, false, true, threshold);
    }
    long long lastSoundOut(long long fromNs, long long toNs,
                           int threshold = defaultThreshold) const {
        return loudAt(fromNs, toNs, true, true, threshold);
    }

    static constexpr int defaultThreshold = 300; // about 1 % of full scale

private:
    struct Block {
        long long arrivalNs;
        long long endIndex; // samples recorded up to the end of this block
    };
    void readLoop();
    // The moment sample 0 was made, as the blocks around `index` tell it. Needs mutex_.
    long long originNs(long long index) const;
    long long timeOf(long long index) const {
        return originNs(index) + index * 1'000'000'000LL / rate;
    }
    long long indexAt(long long ns) const;
    // The arrival of the block that brought sample `index`, plus the time from that block's first
    // sample to it. Needs mutex_.
    long long outAt(long long index) const;
    // The time (or with `out`, the moment let out) of the first (or `last`) sample louder than
    // `threshold` made in [fromNs, toNs) (to the end for toNs -1); -1 when there is none.
    long long loudAt(long long fromNs, long long toNs, bool last, bool out, int threshold) const;

    pid_t pid_ = -1;
    int fd_ = -1;
    std::atomic<bool> stop_{false};
    std::thread reader_;
    mutable std::mutex mutex_;
    std::vector<int16_t> samples_;
    std::vector<Block> blocks_;
};
