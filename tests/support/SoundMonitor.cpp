/*
 * Runs parec on a source through spawnProgram. A reader thread appends its samples to samples_
 * and, for each read, a Block with the arrival time and the running sample count to blocks_, both
 * under mutex_. Queries turn monotonic times into sample indices through originNs(), and back
 * through timeOf() or outAt(). originNs() takes the smallest bound among the blocks within five
 * seconds of the index. The destructor ends parec first, so the reader sees end of file and can be
 * joined.
 */
#include "SoundMonitor.h"

#include "Spawn.h"

#include <QThread>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// Blocks this far on each side of a sample tell the moment it was made: far enough to take in
// many blocks that came without delay, near enough that the two clocks cannot drift apart.
constexpr long long windowSamples = 5LL * SoundMonitor::rate;
} // namespace

SoundMonitor::~SoundMonitor() {
    // Ending and reaping parec closes the pipe's writing end, so read returns 0, readLoop returns,
    // and the join below cannot hang.
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    if (reader_.joinable()) reader_.join();
    if (fd_ >= 0) ::close(fd_);
}

bool SoundMonitor::start(const QProcessEnvironment& env, const QString& source, QString* error) {
    // A short record latency makes the server hand over small blocks soon after it made them.
    const QStringList args = {QStringLiteral("--raw"),
                              QStringLiteral("--format=s16le"),
                              QStringLiteral("--rate=%1").arg(rate),
                              QStringLiteral("--channels=1"),
                              QStringLiteral("--latency-msec=5"),
                              QStringLiteral("--device=") + source};
    int out = -1;
    pid_ = spawnProgram(QStringLiteral("/usr/bin/parec"), args, env, &out, error);
    // A failed spawn leaves no reader thread and fd_ at -1.
    if (pid_ <= 0) return false;
    fd_ = out;
    reader_ = std::thread([this] { readLoop(); });
    // Recording has begun once the first blocks are in.
    for (int i = 0; i < 200; ++i) {
        {
            std::lock_guard lock(mutex_);
            if (blocks_.size() > 20) return true;
        }
        QThread::msleep(25);
    }
    if (error) *error = QStringLiteral("parec recorded nothing from ") + source;
    return false;
}

void SoundMonitor::readLoop() {
    char buffer[16384];
    // carry is 0 or 1: a sample cut by a read leaves its first byte in half.
    size_t carry = 0; // a byte of a sample cut between two reads
    char half = 0;
    while (true) {
        // A carried byte takes buffer[0], and the new data follows it. For example, a 5-byte read
        // gives 2 samples and carries byte 4. A following 3-byte read then makes 4 bytes, or 2
        // samples.
        const ssize_t n = ::read(fd_, buffer + carry, sizeof buffer - carry);
        // The time is taken right after read returns and stands for the block's arrival.
        const long long now = monotonicNs();
        if (n < 0 && errno == EINTR) continue;
        // End of file, or any error but EINTR, ends the thread.
        if (n <= 0) return;
        if (carry) buffer[0] = half;
        const size_t bytes = carry + size_t(n);
        const size_t whole = bytes / 2;
        std::lock_guard lock(mutex_);
        const auto* s = reinterpret_cast<const int16_t*>(buffer);
        samples_.insert(samples_.end(), s, s + whole);
        // endIndex is the running total of samples, so blocks_ is sorted by it for the binary
        // searches.
        blocks_.push_back({now, static_cast<long long>(samples_.size())});
        carry = bytes % 2;
        if (carry) half = buffer[bytes - 1];
    }
}

// Each block bounds the origin by its arrival less the duration of samples up to its end. For
// example, a block ending at sample 22050 that arrived at 10.2 s gives 9.2 s. The searches keep
// the blocks whose endIndex lies in [index−5 s, index+5 s]. When none do, all blocks are used;
// when there are no blocks, the origin is 0.
long long SoundMonitor::originNs(long long index) const {
    if (blocks_.empty()) return 0;
    auto from = std::lower_bound(blocks_.begin(), blocks_.end(), index - windowSamples,
                                 [](const Block& b, long long v) { return b.endIndex < v; });
    auto to = std::upper_bound(from, blocks_.end(), index + windowSamples,
                               [](long long v, const Block& b) { return v < b.endIndex; });
    if (from == to) {
        from = blocks_.begin();
        to = blocks_.end();
    }
    long long best = LLONG_MAX;
    for (auto b = from; b != to; ++b)
        best = std::min(best, b->arrivalNs - b->endIndex * 1'000'000'000LL / rate);
    return best;
}

long long SoundMonitor::indexAt(long long ns) const {
    const long long last = static_cast<long long>(samples_.size());
    // Estimates the index with the origin at the recording's end, then refines it with the origin
    // around that estimate, and clamps the result to [0, size].
    long long index = (ns - originNs(last)) * rate / 1'000'000'000LL;
    index = (ns - originNs(index)) * rate / 1'000'000'000LL;
    return std::clamp(index, 0LL, last);
}

long long SoundMonitor::loudAt(long long fromNs, long long toNs, bool last, bool out,
                               int threshold) const {
    std::lock_guard lock(mutex_);
    const long long from = indexAt(fromNs);
    const long long to = toNs < 0 ? static_cast<long long>(samples_.size()) : indexAt(toNs);
    const auto loud = [&](long long i) { return std::abs(int(samples_[size_t(i)])) > threshold; };
    // Scans back from to−1 for the last loud sample, or forward from `from` for the first.
    long long i = last ? to - 1 : from;
    while (i >= from && i < to && !loud(i))
        i += last ? -1 : 1;
    if (i < from || i >= to) return -1;
    return out ? outAt(i) : timeOf(i);
}

long long SoundMonitor::outAt(long long index) const {
    // Finds the first block whose endIndex exceeds index, which is the block holding the sample.
    // With blocks ending at 100 and 250, index 100 falls in the second block: start 100, and time
    // equals its arrival.
    const auto b = std::upper_bound(blocks_.begin(), blocks_.end(), index,
                                    [](long long v, const Block& blk) { return v < blk.endIndex; });
    // An index at or past the recording's end.
    if (b == blocks_.end()) return -1;
    const long long start = b == blocks_.begin() ? 0 : std::prev(b)->endIndex;
    return b->arrivalNs + (index - start) * 1'000'000'000LL / rate;
}

bool SoundMonitor::waitForSoundThenQuiet(long long fromNs, int quietMs, int timeoutMs) const {
    // Checks every 20 ms: once sound follows fromNs, it succeeds when the recording's end lies at
    // least quietMs past the last loud sample.
    const long long deadline = monotonicNs() + timeoutMs * 1'000'000LL;
    while (monotonicNs() < deadline) {
        QThread::msleep(20);
        const long long first = firstSoundAfter(fromNs);
        if (first < 0) continue;
        long long recordedTo = 0;
        {
            std::lock_guard lock(mutex_);
            recordedTo = timeOf(static_cast<long long>(samples_.size()));
        }
        const long long last = lastSoundBefore(first, recordedTo);
        if (recordedTo - last >= quietMs * 1'000'000LL) return true;
    }
    return false;
}

std::vector<double> SoundMonitor::silences(long long fromNs, long long toNs, double minMs,
                                           int threshold) const {
    std::lock_guard lock(mutex_);
    std::vector<double> found;
    // For example, minMs 50 gives 1102 samples (1102.5 truncated).
    const long long minSamples = static_cast<long long>(minMs * rate / 1000);
    long long lastLoud = -1;
    for (long long i = indexAt(fromNs), end = indexAt(toNs); i < end; ++i) {
        if (std::abs(int(samples_[size_t(i)])) <= threshold) continue;
        // Gaps are measured from one loud sample to the next, so silence before the first or after
        // the last loud sample is never counted.
        if (lastLoud >= 0 && i - lastLoud >= minSamples)
            found.push_back(double(i - lastLoud) * 1000.0 / rate);
        lastLoud = i;
    }
    return found;
}

double SoundMonitor::deliveryMs() const {
    std::lock_guard lock(mutex_);
    std::vector<double> lags;
    // Every 50th block is plenty for a median, and keeps this quick over a long recording.
    for (size_t b = 0; b < blocks_.size(); b += 50)
        lags.push_back(double(blocks_[b].arrivalNs - timeOf(blocks_[b].endIndex)) / 1e6);
    if (lags.empty()) return 0;
    std::nth_element(lags.begin(), lags.begin() + long(lags.size() / 2), lags.end());
    return lags[lags.size() / 2];
}

std::vector<int16_t> SoundMonitor::samplesBetween(long long fromNs, long long toNs) const {
    std::lock_guard lock(mutex_);
    const auto from = samples_.begin() + indexAt(fromNs);
    // max makes the result empty when toNs maps before fromNs.
    return std::vector<int16_t>(from, std::max(from, samples_.begin() + indexAt(toNs)));
}
