#pragma once
#include "engine/LibrarySynth.h"

#include <QByteArray>
#include <QByteArrayView>

// How a synthesis that runs in another process ends its stream: with everything spoken, or
// declined, having made nothing, because the library cannot speak it exactly as the program
// would (the program is to speak it instead).
enum class SynthEnding : quint8 { Spoken = 0, Declined = 1 };

// A synthesis's output written as a stream of records (the sample rate, samples, words, the
// end) to a pipe, for a SynthStream in another process of this program. The records are held in
// a buffer of the writer's own, which a process forked for one piece keeps on its stack (every
// page such a process writes costs it a fault), and written once it is full; the first sound is
// written at once, since a listener waits for it. Writes block while the pipe is full, so a
// reader that waits holds the writer back.
class SynthStreamWriter : public SynthOutput {
public:
    explicit SynthStreamWriter(int fd) : fd_(fd) {}
    void begin(int sampleRate) override;
    void sound(std::span<const qint16> samples) override;
    void word(const SynthWord& word) override;
    // Once a write has failed (the reader gone).
    bool stopped() const override { return failed_; }
    // Writes the end and everything still held. False when the pipe would take no more.
    bool finish(SynthEnding ending);

private:
    char* room(size_t size);
    bool flush();

    int fd_;
    char buffer_[16 * 1024];
    size_t size_ = 0;
    bool failed_ = false;
    bool soundSent_ = false;
};

// Reads the stream of a SynthStreamWriter as it arrives, in pieces of any size, handing on what
// each record says in its order.
class SynthStream {
public:
    enum class State { Reading, Spoken, Declined, Failed };

    // Takes the next bytes; what they complete goes to `out`. False once the stream has failed
    // (bytes that are no record, or any after the end).
    bool feed(QByteArrayView bytes, SynthOutput& out);
    State state() const { return state_; }

    // No record of samples is larger than this.
    static constexpr quint32 maxRecordSamples = 1 << 20;

private:
    qsizetype parse(const char* data, qsizetype size, SynthOutput& out);

    State state_ = State::Reading;
    QByteArray pending_; // the start of a record whose end has not come yet
    std::vector<qint16> samples_;
};
