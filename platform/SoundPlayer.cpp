#include "platform/SoundPlayer.h"

#include <QTimer>

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
// While the server has not yet said how far it has played, the player looks again this often.
constexpr int unknownPollMs = 5;
// The longest wait between two looks while sound plays, so that a late estimate is caught up.
constexpr int longestPollMs = 50;
// Timing older than this is asked for again, though the clock carries it on well.
constexpr int staleTimingMs = 50;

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

void forget(pa_operation* op) {
    if (op) pa_operation_unref(op);
}

// Whether the server takes 16-bit sound of this rate and channel count.
bool playable(int rate, int channels) {
    if (rate <= 0 || channels <= 0 || channels > int(PA_CHANNELS_MAX)) return false;
    const pa_sample_spec spec = {PA_SAMPLE_S16NE, uint32_t(rate), uint8_t(channels)};
    return pa_sample_spec_valid(&spec) != 0;
}

double bytesToMs(uint32_t bytes, const pa_sample_spec& spec) {
    return double(pa_bytes_to_usec(bytes, &spec)) / 1000.0;
}
} // namespace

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

SoundPlayer::Pulse::~Pulse() {
    if (!loop) return;
    {
        LoopLock lock(loop);
        dropAll();
        if (context) {
            pa_context_set_state_callback(context, nullptr, nullptr);
            pa_context_disconnect(context);
            pa_context_unref(context);
            context = nullptr;
        }
    }
    pa_threaded_mainloop_stop(loop);
    pa_threaded_mainloop_free(loop);
}

void SoundPlayer::Pulse::connect() {
    if (context) {
        const pa_context_state_t state = pa_context_get_state(context);
        if (state != PA_CONTEXT_FAILED && state != PA_CONTEXT_TERMINATED) return;
        pa_context_set_state_callback(context, nullptr, nullptr);
        pa_context_unref(context);
        context = nullptr;
    }
    pa_proplist* props = pa_proplist_new();
    pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, "VELKO");
    pa_proplist_sets(props, PA_PROP_APPLICATION_ID, "velko");
    context = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(loop), "VELKO", props);
    pa_proplist_free(props);
    if (!context) {
        fail(QStringLiteral("cannot talk to a sound server"));
        return;
    }
    pa_context_set_state_callback(context, &Pulse::onContextState, this);
    // A program that speaks must not start a sound server of its own.
    const QByteArray server = options.server.toLocal8Bit();
    if (pa_context_connect(context, server.isEmpty() ? nullptr : server.constData(),
                           PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        const QString reason = QString::fromUtf8(pa_strerror(pa_context_errno(context)));
        pa_context_set_state_callback(context, nullptr, nullptr);
        pa_context_unref(context);
        context = nullptr;
        fail(QStringLiteral("no sound server: ") + reason);
    }
}

pa_stream* SoundPlayer::Pulse::open(int rate, int channels, QString* why) {
    const pa_sample_spec spec = {PA_SAMPLE_S16NE, uint32_t(rate), uint8_t(channels)};
    pa_channel_map map;
    pa_channel_map_init_extend(&map, unsigned(channels), PA_CHANNEL_MAP_DEFAULT);
    pa_proplist* props = pa_proplist_new();
    // Policies that lower music under a screen reader know speech by this role.
    pa_proplist_sets(props, PA_PROP_MEDIA_ROLE, "a11y");
    pa_stream* stream = pa_stream_new_with_proplist(context, "Speech", &spec, &map, props);
    pa_proplist_free(props);
    if (!stream) {
        *why = QString::fromUtf8(pa_strerror(pa_context_errno(context)));
        return nullptr;
    }
    pa_stream_set_state_callback(stream, &Pulse::onStreamState, this);
    pa_stream_set_write_callback(stream, &Pulse::onWritable, this);
    pa_stream_set_underflow_callback(stream, &Pulse::onUnderflow, this);
    // The sink mixes `sinkMs` ahead of the sound card (the server's early-request mode sets its
    // latency to the request size): that is what still sounds after stop() where the sink cannot
    // take back what it mixed, and how long new sound may wait for its turn. The server's queue
    // holds up to `queueMs` more, so that this program may be held up that long before the sound
    // breaks; stop() throws that queue away, and the marks follow the sound card, so its length
    // costs nothing. Playback starts with the first frame written: a block is always written as
    // far as there is room, and a longer start would only hold back a short block.
    pa_buffer_attr attr;
    attr.maxlength = uint32_t(-1);
    attr.tlength = uint32_t(pa_usec_to_bytes(pa_usec_t(options.queueMs) * 1000, &spec));
    attr.prebuf = uint32_t(pa_frame_size(&spec));
    attr.minreq = uint32_t(pa_usec_to_bytes(pa_usec_t(options.sinkMs) * 1000, &spec));
    attr.fragsize = uint32_t(-1);
    // Started corked, so that an idle stream neither plays silence nor keeps the sound card busy.
    // The player asks for the server's timing itself, so that it knows when each answer came.
    const auto flags = pa_stream_flags_t(PA_STREAM_START_CORKED | PA_STREAM_EARLY_REQUESTS);
    if (pa_stream_connect_playback(stream, nullptr, &attr, flags, nullptr, nullptr) < 0) {
        *why = QString::fromUtf8(pa_strerror(pa_context_errno(context)));
        drop(stream);
        return nullptr;
    }
    return stream;
}

void SoundPlayer::Pulse::start(Segment& seg) {
    if (seg.stream || seg.queued == 0 || !ready()) return;
    pa_stream* stream = nullptr;
    QString why;
    if (spare && wantRate == seg.rate && wantChannels == seg.channels)
        std::swap(stream, spare);
    else if (!(stream = open(seg.rate, seg.channels, &why)))
        return fail(why); // which ends `seg`
    seg.stream = stream;
    feed(seg);
}

void SoundPlayer::Pulse::feed(Segment& seg) {
    if (!seg.stream || pa_stream_get_state(seg.stream) != PA_STREAM_READY) return;
    const size_t frameBytes = sizeof(qint16) * size_t(seg.channels);
    const size_t room = pa_stream_writable_size(seg.stream);
    if (room == size_t(-1)) return;
    const size_t frames =
        std::min(room / frameBytes, (seg.pending.size() - seg.head) / size_t(seg.channels));
    if (frames > 0) {
        if (pa_stream_write(seg.stream, seg.pending.data() + seg.head, frames * frameBytes, nullptr,
                            0, PA_SEEK_RELATIVE) < 0) {
            fail(QString::fromUtf8(pa_strerror(pa_context_errno(context))));
            return;
        }
        seg.head += frames * size_t(seg.channels);
        seg.written += qint64(frames);
        // Written sound is dropped from the front once it is half of what is held.
        if (seg.head == seg.pending.size()) {
            seg.pending.clear();
            seg.head = 0;
        } else if (seg.head * 2 > seg.pending.size()) {
            seg.pending.erase(seg.pending.begin(), seg.pending.begin() + qsizetype(seg.head));
            seg.head = 0;
        }
    }
    if (!seg.uncorked && seg.written > 0) {
        forget(pa_stream_cork(seg.stream, 0, nullptr, nullptr));
        seg.uncorked = true;
        askTiming(seg, true);
    }
}

void SoundPlayer::Pulse::askTiming(Segment& seg, bool distrust) {
    if (distrust)
        seg.trusted = seg.asked + 1;
    else if (seg.answered < seg.asked)
        return; // one question at a time is enough
    pa_operation* op = pa_stream_update_timing_info(seg.stream, &Pulse::onTimed, this);
    if (!op) return; // asked again at the next look
    pa_operation_unref(op);
    ++seg.asked;
}

qint64 SoundPlayer::Pulse::heard(Segment& seg) {
    if (!seg.timed()) return seg.heard;
    const pa_timing_info* info = pa_stream_get_timing_info(seg.stream);
    if (!info || info->read_index_corrupt) return seg.heard;
    // Where the sound card is, from the server's last answer rather than from
    // pa_stream_get_time(), whose smoothed time runs ahead of the sound as a stream starts and
    // stops short of its end once the stream has run dry. The frame playing when the server
    // answered is what the sink had taken, less what it still held ahead of the card; while the
    // stream runs, the clock carries it on from the answer's arrival (the server's own time stamp
    // is on the wall clock, which may be set meanwhile). Once the sink has taken all that was
    // written, the rest plays out within what it holds, so the clock carries it on as well (at
    // worst late, never early); before the stream has started it stays.
    const double taken = double(info->read_index) / double(sizeof(qint16) * size_t(seg.channels));
    double frames = taken - double(info->sink_usec) * seg.rate / 1e6;
    const pa_usec_t age = pa_rtclock_now() - seg.answeredAt;
    const bool allTaken = taken >= double(seg.written);
    if (info->playing || allTaken) frames += double(age) * seg.rate / 1e6;
    // A stream that has not started yet, or timing that is old, is asked again.
    if (age > pa_usec_t(staleTimingMs) * 1000 || !(info->playing || allTaken))
        askTiming(seg, false);
    seg.heard = std::max(seg.heard, std::min(qint64(std::floor(frames)), seg.written));
    return seg.heard;
}

void SoundPlayer::Pulse::keepSpare(int rate, int channels) {
    if (spare && wantRate == rate && wantChannels == channels) return;
    if (spare) drop(spare);
    spare = nullptr;
    wantRate = rate;
    wantChannels = channels;
    openSpare();
}

void SoundPlayer::Pulse::openSpare() {
    QString why;
    if (wantRate > 0 && !spare && ready() && !(spare = open(wantRate, wantChannels, &why)))
        fail(why);
}

void SoundPlayer::Pulse::retire(pa_stream* stream) {
    pa_stream_set_state_callback(stream, nullptr, nullptr);
    pa_stream_set_write_callback(stream, nullptr, nullptr);
    pa_stream_set_underflow_callback(stream, nullptr, nullptr);
    pa_operation* op = pa_stream_drain(stream, &Pulse::onDrained, this);
    if (!op) {
        drop(stream);
        return;
    }
    pa_operation_unref(op);
    retiring.push_back(stream);
}

void SoundPlayer::Pulse::silence(pa_stream* stream) {
    if (pa_stream_get_state(stream) == PA_STREAM_READY) {
        forget(pa_stream_cork(stream, 1, nullptr, nullptr));
        forget(pa_stream_flush(stream, nullptr, nullptr));
    }
    drop(stream);
}

void SoundPlayer::Pulse::drop(pa_stream* stream) {
    pa_stream_set_state_callback(stream, nullptr, nullptr);
    pa_stream_set_write_callback(stream, nullptr, nullptr);
    pa_stream_set_underflow_callback(stream, nullptr, nullptr);
    const pa_stream_state_t state = pa_stream_get_state(stream);
    if (state == PA_STREAM_CREATING || state == PA_STREAM_READY) pa_stream_disconnect(stream);
    pa_stream_unref(stream);
}

void SoundPlayer::Pulse::dropAll() {
    for (Segment& seg : segments)
        if (seg.stream) silence(seg.stream);
    segments.clear();
    if (spare) drop(spare);
    spare = nullptr;
    for (pa_stream* stream : retiring)
        silence(stream);
    retiring.clear();
}

void SoundPlayer::Pulse::fail(const QString& reason) {
    dropAll();
    QMetaObject::invokeMethod(
        owner, [player = owner, reason] { player->reportFailure(reason); }, Qt::QueuedConnection);
}

void SoundPlayer::Pulse::onContextState(pa_context* context, void* self) {
    auto* pulse = static_cast<Pulse*>(self);
    switch (pa_context_get_state(context)) {
    case PA_CONTEXT_READY:
        if (!pulse->segments.empty())
            pulse->start(pulse->segments.front());
        else
            pulse->openSpare();
        break;
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
        pulse->fail(QStringLiteral("no sound server: ") +
                    QString::fromUtf8(pa_strerror(pa_context_errno(context))));
        break;
    default:
        break;
    }
}

void SoundPlayer::Pulse::onStreamState(pa_stream* stream, void* self) {
    auto* pulse = static_cast<Pulse*>(self);
    switch (pa_stream_get_state(stream)) {
    case PA_STREAM_READY:
        if (!pulse->segments.empty() && pulse->segments.front().stream == stream)
            pulse->feed(pulse->segments.front());
        break;
    case PA_STREAM_FAILED:
    case PA_STREAM_TERMINATED:
        // A connection that fails takes its streams along: that is told once, as the connection's.
        if (pulse->ready())
            pulse->fail(QStringLiteral("the sound server ended the stream: ") +
                        QString::fromUtf8(pa_strerror(pa_context_errno(pulse->context))));
        break;
    default:
        break;
    }
}

void SoundPlayer::Pulse::onWritable(pa_stream* stream, size_t, void* self) {
    auto* pulse = static_cast<Pulse*>(self);
    if (!pulse->segments.empty() && pulse->segments.front().stream == stream)
        pulse->feed(pulse->segments.front());
}

void SoundPlayer::Pulse::onUnderflow(pa_stream* stream, void* self) {
    auto* pulse = static_cast<Pulse*>(self);
    if (pulse->segments.empty()) return;
    Segment& seg = pulse->segments.front();
    if (seg.stream != stream) return;
    // Where the sink ran dry: before the end of what the server had been given, when the server
    // itself was held up; before the end of what was queued, when this program was.
    const int64_t at = pa_stream_get_underflow_index(stream);
    const auto given = int64_t(seg.written) * int64_t(sizeof(qint16)) * seg.channels;
    if (seg.written == seg.queued && (at < 0 || at >= given)) return;
    // The sound broke while there was more: the clock ran on meanwhile, and is not trusted again
    // until the server tells where it is.
    ++pulse->starved;
    pulse->askTiming(seg, true);
}

void SoundPlayer::Pulse::onTimed(pa_stream* stream, int, void* self) {
    auto* pulse = static_cast<Pulse*>(self);
    if (pulse->segments.empty() || pulse->segments.front().stream != stream) return;
    ++pulse->segments.front().answered;
    pulse->segments.front().answeredAt = pa_rtclock_now();
}

void SoundPlayer::Pulse::onDrained(pa_stream* stream, int, void* self) {
    auto* pulse = static_cast<Pulse*>(self);
    const auto it = std::find(pulse->retiring.begin(), pulse->retiring.end(), stream);
    if (it == pulse->retiring.end()) return;
    pulse->retiring.erase(it);
    pulse->drop(stream);
}

SoundPlayer::SoundPlayer(QObject* parent, SoundPlayerOptions options)
    : QObject(parent), pulse_(std::make_unique<Pulse>()), timer_(new QTimer(this)) {
    timer_->setSingleShot(true);
    timer_->setTimerType(Qt::PreciseTimer);
    connect(timer_, &QTimer::timeout, this, &SoundPlayer::check);
    pulse_->owner = this;
    pulse_->options = std::move(options);
    pulse_->loop = pa_threaded_mainloop_new();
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
    if (pulse_->segments.empty()) pulse_->keepSpare(rate, channels);
}

void SoundPlayer::enqueue(int rate, int channels, std::span<const qint16> samples,
                          std::span<const SoundMark> marks) {
    if (!pulse_->loop || !playable(rate, channels)) return;
    const qint64 frames = qint64(samples.size()) / channels;
    std::vector<SoundMark> sorted(marks.begin(), marks.end());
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
        if (&seg == &segments.front()) {
            if (seg.stream)
                pulse_->feed(seg);
            else
                pulse_->start(seg);
        }
    }
    drainedDue_ = false;
    schedule();
}

void SoundPlayer::stop() {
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
        if (generation != generation_) return;
    }
    if (drainedDue_) {
        drainedDue_ = false;
        if (!isActive()) emit drained();
        if (generation != generation_) return;
    }
    schedule();
}

void SoundPlayer::schedule() {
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
                const qint64 target = seg.marks.empty() ? seg.queued : seg.marks.front().frame + 1;
                const double wait = double(target - heard) * 1000.0 / seg.rate;
                ms = std::clamp(int(std::ceil(wait)), 1, longestPollMs);
            }
        }
    }
    if (ms < 0)
        timer_->stop();
    else
        timer_->start(ms);
}
