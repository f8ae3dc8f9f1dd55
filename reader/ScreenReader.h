#pragma once
#include "reader/markup.h"

class SynthDriver;
class TextView;

// The reader's stop state: a reading goes on only while it is Reading. After Stop the caret goes
// to the top; after Paused it stays where Pause put it.
enum class StopFlag : int { Reading = 0, Stop = 1, Paused = 9 };

// Reads the main text aloud from the caret, one unit at a time, selecting each unit while it is
// spoken. Stopping is cooperative: a stop request ends the piece being spoken and takes effect
// before the next unit.
class ScreenReader {
public:
    ScreenReader(SynthDriver& driver, TextView& mainText, MarkupState& markup, Speaker speak);

    // One reading, from the caret to the end of the text or to a stop request. `voice` is the
    // window's current voice, read afresh for every piece and set by markup tags. Returns at
    // once when a reading is already in progress (the one that runs goes on).
    void screenRead(QString& voice);
    // Pause: the piece ends, the reading stops before its next unit and the caret stays at the
    // start of the unit that was being spoken, where the next reading begins.
    void pause();
    // Stops the reading before its next unit with the caret going to the top, and ends the
    // piece being spoken.
    void halt();
    // Gives the main text the focus; a failure to do so changes nothing.
    void focus1();

    StopFlag stopFlag = StopFlag::Reading;
    bool readBusy = false; // a reading is in progress
    // During a reading the selection is the unit being read; what the user had selected when the
    // reading began is kept here (an empty length when nothing was).
    struct Range {
        int start = 0;
        int length = 0;
    } userSelection;

private:
    SynthDriver& driver_;
    TextView& mainText_;
    MarkupState& markup_;
    Speaker speak_;
};
