/*
 * Keeps one context on its own threaded main loop, so that whether the server stands can be read
 * without a round trip. The context is touched only with the loop's lock held. No state callback
 * is set: its state is read only when asked. When the loop cannot be made or started, `loop` stays
 * null, standing() is always false, and answers() falls back to a fresh probe every time.
 */
#include "platform/SoundServerWatch.h"

#include "platform/SoundServerProbe.h"

#include <pulse/pulseaudio.h>

struct SoundServerWatch::Pulse {
    QString server;
    pa_threaded_mainloop* loop = nullptr;
    pa_context* context = nullptr; // touched with the loop's lock held

    // Needs the lock.
    void connect() {
        // Any earlier context goes first, so a reconnect replaces it rather than keeping two.
        drop();
        context = pa_context_new(pa_threaded_mainloop_get_api(loop), "VELKO");
        // With no context, standing() reports false until answers() tries again.
        if (!context) return;
        const QByteArray address = server.toLocal8Bit();
        // A program that speaks must not start a sound server of its own.
        if (pa_context_connect(context, address.isEmpty() ? nullptr : address.constData(),
                               PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
            drop();
    }
    void drop() {
        if (!context) return;
        pa_context_disconnect(context);
        pa_context_unref(context);
        context = nullptr;
    }
    bool standing() const { return context && pa_context_get_state(context) == PA_CONTEXT_READY; }
};

SoundServerWatch::SoundServerWatch(QString server) : pulse_(std::make_unique<Pulse>()) {
    pulse_->server = std::move(server);
    pulse_->loop = pa_threaded_mainloop_new();
    if (!pulse_->loop || pa_threaded_mainloop_start(pulse_->loop) < 0) {
        if (pulse_->loop) pa_threaded_mainloop_free(pulse_->loop);
        pulse_->loop = nullptr;
        return;
    }
    pa_threaded_mainloop_lock(pulse_->loop);
    pulse_->connect();
    pa_threaded_mainloop_unlock(pulse_->loop);
}

SoundServerWatch::~SoundServerWatch() {
    if (!pulse_->loop) return;
    pa_threaded_mainloop_lock(pulse_->loop);
    pulse_->drop();
    pa_threaded_mainloop_unlock(pulse_->loop);
    // The loop is stopped only after the lock is released.
    pa_threaded_mainloop_stop(pulse_->loop);
    pa_threaded_mainloop_free(pulse_->loop);
}

bool SoundServerWatch::standing() const {
    if (!pulse_->loop) return false;
    pa_threaded_mainloop_lock(pulse_->loop);
    const bool standing = pulse_->standing();
    pa_threaded_mainloop_unlock(pulse_->loop);
    return standing;
}

bool SoundServerWatch::answers(int timeoutMs, QString* why) {
    if (standing()) {
        why->clear();
        return true;
    }
    // The probe makes its own blocking connection, up to `timeoutMs`, outside the loop's lock.
    if (!soundServerAnswers(pulse_->server, timeoutMs, why)) return false;
    // It answers again: the connection is kept from now on.
    if (pulse_->loop) {
        pa_threaded_mainloop_lock(pulse_->loop);
        pulse_->connect();
        pa_threaded_mainloop_unlock(pulse_->loop);
    }
    return true;
}
