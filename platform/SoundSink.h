#pragma once
#include <QString>
#include <span>

// Where exported speech goes: told its format once, before the first samples, then given the
// samples in order. Each call returns false with the reason in `error` when it fails.
class SoundSink {
public:
    virtual ~SoundSink() = default;
    virtual bool begin(int sampleRate, int channels, QString* error) = 0;
    // 16-bit samples, the channels of a frame one after another.
    virtual bool write(std::span<const qint16> samples, QString* error) = 0;
    // Everything has been written: the sound is complete where its reader expects it.
    virtual bool commit(QString* error) = 0;
    // Nothing of this sound is to be kept.
    virtual void abort() = 0;
};
