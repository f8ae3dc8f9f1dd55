#include "platform/SoundPulse.h"
#include "platform/SoundPosition.h"

#include <algorithm>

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
    // stops short of its end once the stream has run dry. The clock carries the answer on from
    // its arrival (the server's own time stamp is on the wall clock, which may be set meanwhile).
    PlaybackTiming timing;
    timing.readIndexBytes = info->read_index;
    timing.sinkUsec = qint64(info->sink_usec);
    timing.ageUsec = qint64(pa_rtclock_now() - seg.answeredAt);
    timing.playing = info->playing != 0;
    const HeardPosition at = heardPosition(timing, seg.rate, seg.channels, seg.written);
    if (at.askAgain) askTiming(seg, false);
    seg.heard = std::max(seg.heard, at.frames);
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
