#pragma once
#include "reader/ReadingSession.h"

class SynthDriver;
class TextView;

// Reads the main text aloud from the caret, one unit at a time, selecting each unit while it is
// spoken. Stopping is cooperative: a stop request ends the piece being spoken and takes effect
// before the next unit. Where the reading stands is the session's.
class ScreenReader {
public:
    ScreenReader(ReadingSession& session, SynthDriver& driver, TextView& mainText)
        : session_(session), driver_(driver), mainText_(mainText) {}

    // One reading, from the caret to the end of the text or to a stop request, in the session's
    // voice, read afresh for every piece and set by markup tags. Returns at once when a reading
    // is already in progress (the one that runs goes on).
    void screenRead();
    // Pause: the piece ends, the reading stops before its next unit and the caret stays at the
    // start of the unit that was being spoken, where the next reading begins.
    void pause();
    // Stops the reading before its next unit with the caret going to the top, and ends the
    // piece being spoken.
    void halt();
    // Gives the main text the focus; a failure to do so changes nothing.
    void focus1();
    // Announces a piece (the command box shows it) and returns when it has been spoken.
    void speakPart(const SynthCommand& command);

private:
    ReadingSession& session_;
    SynthDriver& driver_;
    TextView& mainText_;
};
