#include "reader/ScreenReader.h"

#include "engine/SynthDriver.h"
#include "platform/TextView.h"

void ScreenReader::screenRead() {
    // A press of "Speak[Screen] " during a reading only cut the piece short; the reading that is
    // already in progress goes on.
    if (session_.readBusy()) return;
    session_.setState(ReadingState::Reading);
    TextView& box = mainText_;
    qsizetype pos = box.selStart();
    session_.userSelection = {int(pos), box.selLength()};
    PieceCursor cursor(session_.voicing());
    // Reading from the top starts a marked-up text afresh.
    if (pos == 0) cursor.startFromTop();
    box.setSelStart(int(pos));
    box.setFocus();
    if (box.selStart() >= box.length()) box.setSelStart(0);

    while (pos < box.length() && session_.state() == ReadingState::Reading) {
        // The text is taken afresh for every unit: an edit made while a unit was spoken counts
        // from the next unit on, at the same character position.
        QString unit;
        qsizetype len = 0;
        {
            const QString text = box.text();
            len = PieceCursor::unitLength(text, pos);
            box.setSelStart(int(pos));
            box.setSelLength(int(len));
            unit = text.mid(pos, len);
        }
        // The selection shows only while the box has the focus.
        box.setFocus();
        cursor.speakUnit(unit, [this](const SynthCommand& command) { speakPart(command); });
        pos += len;
    }
    // After Pause the caret stays where Pause put it.
    const bool paused = session_.state() == ReadingState::Pausing;
    if (!paused) box.setSelStart(0);
    session_.setState(paused                                       ? ReadingState::Paused
                      : session_.state() == ReadingState::Stopping ? ReadingState::Stopped
                                                                   : ReadingState::Idle);
}

void ScreenReader::speakPart(const SynthCommand& command) {
    session_.announcePiece(command);
    driver_.runWait(command);
}

void ScreenReader::pause() {
    // During a reading the selection starts at the unit being spoken: the next reading begins
    // there again.
    const int unitStart = mainText_.selStart();
    session_.setState(session_.readBusy() ? ReadingState::Pausing : ReadingState::Paused);
    driver_.stopSpeak();
    focus1();
    mainText_.setSelStart(unitStart);
}

void ScreenReader::halt() {
    driver_.stopSpeak();
    session_.setState(session_.readBusy() ? ReadingState::Stopping : ReadingState::Stopped);
}

void ScreenReader::focus1() {
    mainText_.setFocus();
}
