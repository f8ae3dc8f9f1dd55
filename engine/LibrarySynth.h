#pragma once
#include "engine/SynthRequest.h"

#include <QtGlobal>
#include <span>

// Where a word begins in the sound of a synthesis, as the library tells it.
struct SynthWord {
    int textPosition = 0; // the word's first character in the text, counted from 1
    int length = 0;       // in characters (code points)
    int audioMs = 0;      // where it is heard, in milliseconds from the start of the sound
    qint64 sample = 0;    // the same, in samples from the start
    bool operator==(const SynthWord&) const = default;
};

// What a synthesis makes, handed on in its order: the sample rate once, before anything else;
// then the samples (mono, 16-bit), each word's event among them after exactly `sample` samples
// (or, for a word past the last sample, after all of them).
class SynthOutput {
public:
    virtual ~SynthOutput() = default;
    virtual void begin(int sampleRate) = 0;
    virtual void sound(std::span<const qint16> samples) = 0;
    virtual void word(const SynthWord& word) = 0;
    // True once nothing more is wanted (nobody reads the sound): the synthesis stops early.
    virtual bool stopped() const { return false; }
};

// libespeak-ng in this process, driven with the calls the espeak-ng program makes for its
// arguments, in the same order. The library holds one synthesizer for the whole process: call
// these from one thread only. Its state carries from one text to the next (the pitch's flutter
// and the gain control of its wave generator, which nothing public resets), so only the first
// speak() after setVoice() sounds exactly as the program does; SynthWorkers speaks every piece
// in a process that has done initialize() and setVoice() with its memory as it was then.
namespace LibrarySynth {
// Loads the library's data and sets synchronous output, as the program does before its voice.
bool initialize();
// Selects the voice as the program does: by name, else as a language. False where the program
// would end without a sound.
bool setVoice(const QByteArray& name);
// Sets the request's parameters (all but its voice) and speaks its text into `out`, returning
// once everything has been handed on.
void speak(const SynthRequest& request, SynthOutput& out);
} // namespace LibrarySynth
