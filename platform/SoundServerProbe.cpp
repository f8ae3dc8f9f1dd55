/*
 * Checks once whether a sound server answers, on a private non-threaded main loop and context that
 * are freed before returning. The context connects without starting a server, then the loop runs
 * until the context is ready, fails, or the deadline passes. `why` starts with a generic reason
 * and is replaced by the library's error or the timeout message; it is cleared only when the
 * server answered.
 */
#include "platform/SoundServerProbe.h"

#include <pulse/pulseaudio.h>

bool soundServerAnswers(const QString& server, int timeoutMs, QString* why) {
    pa_mainloop* loop = pa_mainloop_new();
    if (!loop) {
        *why = QStringLiteral("cannot talk to a sound server");
        return false;
    }
    pa_context* context = pa_context_new(pa_mainloop_get_api(loop), "VELKO");
    bool answered = false;
    *why = QStringLiteral("cannot talk to a sound server");
    const QByteArray address = server.toLocal8Bit();
    if (context && pa_context_connect(context, address.isEmpty() ? nullptr : address.constData(),
                                      PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) {
        // The deadline is on the monotonic clock, so a change of wall time neither shortens nor
        // lengthens the wait.
        const pa_usec_t deadline = pa_rtclock_now() + pa_usec_t(timeoutMs) * 1000;
        for (;;) {
            const pa_context_state_t state = pa_context_get_state(context);
            if (state == PA_CONTEXT_READY) {
                answered = true;
                break;
            }
            // The good states are the connecting ones and ready; only failed or terminated end the
            // loop here.
            if (!PA_CONTEXT_IS_GOOD(state)) {
                *why = QString::fromUtf8(pa_strerror(pa_context_errno(context)));
                break;
            }
            const pa_usec_t now = pa_rtclock_now();
            if (now >= deadline) {
                *why = QStringLiteral("the sound server does not answer");
                break;
            }
            // Each wait ends by the deadline at the latest.
            if (pa_mainloop_prepare(loop, int(deadline - now)) < 0 || pa_mainloop_poll(loop) < 0 ||
                pa_mainloop_dispatch(loop) < 0)
                break;
        }
        // Reached on success, failure or timeout alike, so a half-made connection is closed too.
        pa_context_disconnect(context);
    } else if (context) {
        *why = QString::fromUtf8(pa_strerror(pa_context_errno(context)));
    }
    if (context) pa_context_unref(context);
    pa_mainloop_free(loop);
    if (answered) why->clear();
    return answered;
}
