#pragma once
#include "reader/ReadingSession.h"

#include <functional>

class SynthDriver;
class TextView;
class WordFollower;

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
    // Speak pressed during a reading: the piece being spoken ends and the reading goes on; in
    // word mode the rest of the unit being heard is skipped and the next unit read.
    void skip();
    // Gives the main text the focus; a failure to do so changes nothing.
    void focus1();
    // Announces a piece (the command box shows it) and returns when it has been spoken; in word
    // mode, once it has been queued and the piece before it heard.
    void speakPart(const SynthCommand& command);

    // Word mode: with a follower, the pieces the library takes are spoken through it, and the
    // unit is shown when its sound begins, the word being heard marked inside it (the follower's
    // process path must run the driver). Null: every piece goes to the driver, as always.
    void setWordFollower(WordFollower* follower);
    // Whether the sound can be heard (false with the reason): asked once before each reading.
    using SoundCheck = std::function<bool(QString* why)>;
    void setSoundCheck(SoundCheck check) { soundCheck_ = std::move(check); }

private:
    void showUnit(int start, int length);
    bool wordMode() const;
    // Ends what is speaking: the driver's piece, and in word mode the sound at once.
    void stopSound();
    // Stops before the next unit with the caret back at the start of the unit being heard, where
    // the next reading begins; `focus` gives the text the focus as well.
    void keepUnit(bool focus);
    // The sound cannot be played: the reading stops as Pause stops it, saying why, rather than
    // going on in silence to the end.
    void soundLost(const QString& why);

    ReadingSession& session_;
    SynthDriver& driver_;
    TextView& mainText_;
    WordFollower* follower_ = nullptr;
    SoundCheck soundCheck_;
    // Word mode: the unit whose pieces are being queued (a piece ahead of the sound may already
    // belong to the unit after the one heard); the rest of it is not spoken; it is read again
    // from its start.
    int queuedUnit_ = 0;
    bool skipping_ = false;
    bool restartUnit_ = false;
};
