#include "reader/ScreenReader.h"

#include "engine/SynthDriver.h"
#include "platform/TextView.h"
#include "reader/unitcut.h"

ScreenReader::ScreenReader(SynthDriver& driver, TextView& mainText, MarkupState& markup,
                           Speaker speak)
    : driver_(driver), mainText_(mainText), markup_(markup), speak_(std::move(speak)) {}

void ScreenReader::screenRead(QString& voice) {
    // A press of "Speak[Screen] " during a reading only cut the piece short; the reading that is
    // already in progress goes on.
    if (readBusy) return;
    readBusy = true;
    stopFlag = StopFlag::Reading;
    TextView& box = mainText_;
    qsizetype pos = box.selStart();
    userSelection = {int(pos), box.selLength()};
    // Reading from the top starts a marked-up text afresh.
    if (pos == 0) markup_.reset();
    box.setSelStart(int(pos));
    box.setFocus();
    if (box.selStart() >= box.length()) box.setSelStart(0);

    while (pos < box.length() && stopFlag == StopFlag::Reading) {
        // The text is taken afresh for every unit: an edit made while a unit was spoken counts
        // from the next unit on, at the same character position.
        QString unit;
        qsizetype len = 0;
        {
            const QString text = box.text();
            len = unitLength(cutUnit(text, pos), pos);
            box.setSelStart(int(pos));
            box.setSelLength(int(len));
            unit = text.mid(pos, len);
        }
        // The selection shows only while the box has the focus.
        box.setFocus();
        tagSpeak(markup_, unit, voice, speak_);
        pos += len;
    }
    // After Pause the caret stays where Pause put it.
    if (stopFlag != StopFlag::Paused) box.setSelStart(0);
    readBusy = false;
}

void ScreenReader::pause() {
    // During a reading the selection starts at the unit being spoken: the next reading begins
    // there again.
    const int unitStart = mainText_.selStart();
    stopFlag = StopFlag::Paused;
    driver_.stopSpeak();
    focus1();
    mainText_.setSelStart(unitStart);
}

void ScreenReader::halt() {
    driver_.stopSpeak();
    stopFlag = StopFlag::Stop;
}

void ScreenReader::focus1() {
    mainText_.setFocus();
}
