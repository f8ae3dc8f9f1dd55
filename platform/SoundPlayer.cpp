/*
 * Queues sound as segments, one per run of blocks with the same rate and channel count, and only
 * the front segment is ever started or fed. A single-shot precise timer runs check(). check()
 * first moves past what has been heard while holding the loop's lock, then emits the marks and
 * drained() with the lock released. generation_ lets a slot that calls stop() end that emitting.
 * All of pulse_'s state is read and changed under LoopLock.
 */
#include "platform/SoundPlayer.h"

#include "platform/SoundPulse.h"

#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {
// While the server has not yet said how far it has played, the player looks again this often.
constexpr int unknownPollMs = 5;
// The longest wait between two looks while sound plays, so that a late estimate is caught up.
constexpr int longestPollMs = 50;

// Whether the server takes 16-bit sound of this rate and channel count.
bool playable(int rate, int channels) {
    // The upper bound also guards the uint8_t cast below: 300 channels would otherwise become 44.
    if (rate <= 0 || channels <= 0 || channels > int(PA_CHANNELS_MAX)) return false;
    const pa_sample_spec spec = {PA_SAMPLE_S16NE, uint32_t(rate), uint8_t(channels)};
    return pa_sample_spec_valid(&spec) != 0;
}

double bytesToMs(uint32_t bytes, const pa_sample_spec& spec) {
    return double(pa_bytes_to_usec(bytes, &spec)) / 1000.0;
}
} // namespace

SoundPlayer::SoundPlayer(QObject* parent, SoundPlayerOptions options)
    : QObject(parent), pulse_(std::make_unique<Pulse>()), timer_(new QTimer(this)) {
    timer_->setSingleShot(true);
    timer_->setTimerType(Qt::PreciseTimer);
    connect(timer_, &QTimer::timeout, this, &SoundPlayer::check);
    pulse_->owner = this;
    pulse_->options = std::move(options);
    pulse_->loop = pa_threaded_mainloop_new();
    // Without a loop every public call returns at once. The failure is queued, so it is emitted
    // only after the constructor returns and the caller has had a chance to connect to failed().
    if (!pulse_->loop || pa_threaded_mainloop_start(pulse_->loop) < 0) {
        if (pulse_->loop) pa_threaded_mainloop_free(pulse_->loop);
        pulse_->loop = nullptr;
        error_ = QStringLiteral("cannot start the sound thread");
        QMetaObject::invokeMethod(
            this, [this] { emit failed(error_); }, Qt::QueuedConnection);
        return;
    }
    LoopLock lock(pulse_->loop);
    pulse_->connect();
}

SoundPlayer::~SoundPlayer() = default;

void SoundPlayer::prepare(int rate, int channels) {
    if (!pulse_->loop || !playable(rate, channels)) return;
    LoopLock lock(pulse_->loop);
    pulse_->connect();
    // A queued segment already has its stream; only an idle player keeps a spare.
    if (pulse_->segments.empty()) pulse_->keepSpare(rate, channels);
}

void SoundPlayer::enqueue(int rate, int channels, std::span<const qint16> samples,
                          std::span<const SoundMark> marks) {
    if (!pulse_->loop || !playable(rate, channels)) return;
    // A trailing partial frame is dropped: 5 samples in stereo make 2 frames, and only 4 samples
    // are copied below.
    const qint64 frames = qint64(samples.size()) / channels;
    std::vector<SoundMark> sorted(marks.begin(), marks.end());
    // A stable sort keeps marks at the same frame in the order they were given.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const SoundMark& a, const SoundMark& b) { return a.frame < b.frame; });
    {
        LoopLock lock(pulse_->loop);
        pulse_->connect();
        if (!pulse_->context) return; // failed at once: told by failed()
        // A run whose sound has all been heard is over: what comes now starts a new one at once.
        advance();
        auto& segments = pulse_->segments;
        if (segments.empty() || segments.back().rate != rate ||
            segments.back().channels != channels) {
            segments.emplace_back();
            segments.back().rate = rate;
            segments.back().channels = channels;
        }
        Segment& seg = segments.back();
        for (const SoundMark& mark : sorted)
            seg.marks.push_back({seg.queued + std::clamp(mark.frame, qint64(0), frames), mark.id});
        seg.pending.insert(seg.pending.end(), samples.begin(),
                           samples.begin() + qsizetype(frames * channels));
        seg.queued += frames;
        // Later segments wait until advance() starts them.
        if (&seg == &segments.front()) {
            if (seg.stream)
                pulse_->feed(seg);
            else
                pulse_->start(seg);
        }
    }
    // New sound withdraws a drained notice that has not been told yet.
    drainedDue_ = false;
    schedule();
}

void SoundPlayer::stop() {
    // A check() that is emitting marks sees the change and stops.
    ++generation_;
    due_.clear();
    drainedDue_ = false;
    timer_->stop();
    if (!pulse_->loop) return;
    LoopLock lock(pulse_->loop);
    if (pulse_->segments.empty()) return;
    const int rate = pulse_->segments.back().rate;
    const int channels = pulse_->segments.back().channels;
    for (Segment& seg : pulse_->segments)
        if (seg.stream) pulse_->silence(seg.stream);
    pulse_->segments.clear();
    // The spare keeps the format of the last segment queued.
    pulse_->keepSpare(rate, channels);
}

bool SoundPlayer::isActive() const {
    if (!due_.empty()) return true;
    if (!pulse_->loop) return false;
    LoopLock lock(pulse_->loop);
    return !pulse_->segments.empty();
}

bool SoundPlayer::isConnected() const {
    if (!pulse_->loop) return false;
    LoopLock lock(pulse_->loop);
    return pulse_->ready();
}

qint64 SoundPlayer::starvedCount() const {
    if (!pulse_->loop) return 0;
    LoopLock lock(pulse_->loop);
    return pulse_->starved;
}

SoundStreamFigures SoundPlayer::streamFigures() const {
    SoundStreamFigures figures;
    if (!pulse_->loop) return figures;
    LoopLock lock(pulse_->loop);
    pa_stream* stream = pulse_->segments.empty() ? pulse_->spare : pulse_->segments.front().stream;
    if (!stream || pa_stream_get_state(stream) != PA_STREAM_READY) return figures;
    const pa_sample_spec& spec = *pa_stream_get_sample_spec(stream);
    if (const pa_buffer_attr* attr = pa_stream_get_buffer_attr(stream)) {
        figures.queueMs = bytesToMs(attr->tlength, spec);
        figures.requestMs = bytesToMs(attr->minreq, spec);
        figures.startMs = bytesToMs(attr->prebuf, spec);
    }
    if (const pa_timing_info* info = pa_stream_get_timing_info(stream))
        figures.sinkMs = double(info->sink_usec) / 1000.0;
    return figures;
}

void SoundPlayer::reportFailure(const QString& reason) {
    error_ = reason;
    emit failed(reason);
    // Marks already due are still told after a failure.
    schedule();
}

void SoundPlayer::advance() {
    auto& segments = pulse_->segments;
    while (!segments.empty()) {
        Segment& seg = segments.front();
        const qint64 heard = pulse_->heard(seg);
        const bool done = heard >= seg.queued;
        // A mark is heard once the frame it stands at has been played.
        while (!seg.marks.empty() && (done || seg.marks.front().frame < heard)) {
            due_.push_back(seg.marks.front().id);
            seg.marks.pop_front();
        }
        if (!done) return;
        if (seg.stream) pulse_->retire(seg.stream);
        const int rate = seg.rate;
        const int channels = seg.channels;
        segments.pop_front();
        // The last segment gives the drained notice; otherwise the next format's stream is
        // started.
        if (segments.empty()) {
            drainedDue_ = true;
            pulse_->keepSpare(rate, channels);
        } else {
            pulse_->start(segments.front());
        }
    }
}

void SoundPlayer::check() {
    if (pulse_->loop) {
        LoopLock lock(pulse_->loop);
        advance();
    }
    const quint64 generation = generation_;
    while (!due_.empty()) {
        const qint64 id = due_.front();
        due_.pop_front();
        emit markHeard(id);
        // A slot called stop(), which cleared due_: end the telling here.
        if (generation != generation_) return;
    }
    if (drainedDue_) {
        drainedDue_ = false;
        // A slot may have queued more sound, and then drained() is not emitted.
        if (!isActive()) emit drained();
        if (generation != generation_) return;
    }
    schedule();
}

void SoundPlayer::schedule() {
    // Marks and notices waiting to be told are handled at once.
    if (!due_.empty() || drainedDue_) {
        timer_->start(0);
        return;
    }
    int ms = -1;
    if (pulse_->loop) {
        LoopLock lock(pulse_->loop);
        if (!pulse_->segments.empty()) {
            Segment& seg = pulse_->segments.front();
            ms = unknownPollMs;
            if (seg.timed()) {
                // Wake when the next mark, or the end, should have been played.
                const qint64 heard = pulse_->heard(seg);
                // Aims one frame past the mark. At 48000 Hz, heard 4790 and target 4800 wait 0.21
                // ms, which rounds up to 1 ms; heard 0 waits 100 ms, which is clamped to 50.
                const qint64 target = seg.marks.empty() ? seg.queued : seg.marks.front().frame + 1;
                const double wait = double(target - heard) * 1000.0 / seg.rate;
                ms = std::clamp(int(std::ceil(wait)), 1, longestPollMs);
            }
        }
    }
    // With nothing queued, or without a loop, the timer stops until enqueue() or a failure arms
    // it.
    if (ms < 0)
        timer_->stop();
    else
        timer_->start(ms);
}
