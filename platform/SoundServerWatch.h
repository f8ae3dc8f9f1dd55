#pragma once
#include <QString>

#include <memory>

// Whether the sound server answers, known without asking it at every reading: a connection to it
// is kept, and the server is asked (as soundServerAnswers does) only when that connection is not
// standing, which is then made again. So a reading that begins while the server is there waits
// for no round trip to it.
class SoundServerWatch {
public:
    // `server` as PULSE_SERVER takes it; empty for the desktop's own. Connects at once, without
    // waiting for the answer.
    explicit SoundServerWatch(QString server = {});
    ~SoundServerWatch();
    SoundServerWatch(const SoundServerWatch&) = delete;
    SoundServerWatch& operator=(const SoundServerWatch&) = delete;

    // True at once while the kept connection stands; otherwise whether the server answers within
    // `timeoutMs` (false with the reason in `why`).
    bool answers(int timeoutMs, QString* why);
    // Whether the kept connection stands now.
    bool standing() const;

private:
    struct Pulse;
    std::unique_ptr<Pulse> pulse_;
};
