#pragma once
#include "engine/phrase.h"

class SynthDriver;
class TextView;

// Speaks one piece of text: builds its command with the current settings, shows the command's
// options in the command box and waits until the synthesizer has spoken it.
class PhraseSpeaker {
public:
    PhraseSpeaker(SynthDriver& driver, const SpeechSettings& settings, TextView& commandBox)
        : driver_(driver), settings_(settings), commandBox_(commandBox) {}

    // Returns when the piece has been spoken, or at once when it has nothing worth speaking.
    void speakPart(const QString& text, const QString& voice, AsideMode asideMode);

private:
    SynthDriver& driver_;
    const SpeechSettings& settings_;
    TextView& commandBox_;
};
