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
    const bool selecting = session_.unitShown == UnitShown::Selection;
    PieceCursor cursor(session_.voicing());
    // Reading from the top starts a marked-up text afresh.
    if (pos == 0) cursor.startFromTop();
    box.setMark(TextView::Mark::Paused, 0, 0);
    box.setSelStart(int(pos));
    if (box.selStart() >= box.length()) box.setSelStart(0);

    // The focus stays where the user puts it: the unit shows without it.
    while (pos < box.length() && session_.state() == ReadingState::Reading) {
        // The text is taken afresh for every unit: an edit made while a unit was spoken counts
        // from the next unit on, at the same character position.
        QString unit;
        qsizetype len = 0;
        {
            const QString text = box.text();
            len = PieceCursor::unitLength(text, pos);
            session_.currentUnit = {int(pos), int(std::min(len, text.size() - pos))};
            if (selecting) {
                box.setSelStart(int(pos));
                box.setSelLength(int(len));
            } else {
                box.setMark(TextView::Mark::Reading, int(pos), int(len));
            }
            unit = text.mid(pos, len);
        }
        cursor.speakUnit(unit, [this](const SynthCommand& command) { speakPart(command); });
        pos += len;
    }
    box.setMark(TextView::Mark::Reading, 0, 0);
    // After Pause the caret stays where Pause put it, and the unit where the reading goes on
    // stays marked.
    const bool paused = session_.state() == ReadingState::Pausing;
    if (paused)
        box.setMark(TextView::Mark::Paused, box.selStart(), session_.currentUnit.length);
    else
        box.setSelStart(0);
    session_.setState(paused                                            ? ReadingState::Paused
                      : session_.state() == ReadingState::Stopping ? ReadingState::Stopped
                                                                        : ReadingState::Idle);
}

void ScreenReader::speakPart(const SynthCommand& command) {
    session_.announcePiece(command);
    driver_.runWait(command);
}

void ScreenReader::pause() {
    // The next reading begins again with the unit being spoken: during a reading the selection
    // starts there, unless the user moved the caret meanwhile; a marked unit leaves the caret
    // alone, so its start is taken from the session.
    const bool marked = session_.unitShown == UnitShown::Mark && session_.readBusy();
    const int unitStart = marked ? session_.currentUnit.start : mainText_.selStart();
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
