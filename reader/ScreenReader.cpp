#include "reader/ScreenReader.h"

#include "engine/SynthDriver.h"
#include "platform/TextView.h"
#include "reader/WordFollower.h"

void ScreenReader::screenRead() {
    // A press of "Speak[Screen] " during a reading only cut the piece short; the reading that is
    // already in progress goes on.
    if (session_.readBusy()) return;
    session_.setState(ReadingState::Reading);
    session_.soundLost.clear();
    TextView& box = mainText_;
    qsizetype pos = box.selStart();
    session_.userSelection = {int(pos), box.selLength()};
    PieceCursor cursor(session_.voicing());
    // Reading from the top starts a marked-up text afresh.
    if (pos == 0) cursor.startFromTop();
    box.setMark(TextView::Mark::Paused, 0, 0);
    box.setSelStart(int(pos));
    if (box.selStart() >= box.length()) box.setSelStart(0);
    // A synthesizer without a sound server reads on in silence to the end: the reading does not
    // begin, and the caret stays where it is.
    QString why;
    if (soundCheck_ && pos < box.length() && !soundCheck_(&why)) {
        session_.currentUnit = {int(pos), int(PieceCursor::unitLength(box.text(), pos))};
        soundLost(why);
    }

    // The focus stays where the user puts it: the unit shows without it.
    while (pos < box.length() && session_.state() == ReadingState::Reading) {
        // The text is taken afresh for every unit: an edit made while a unit was spoken counts
        // from the next unit on, at the same character position.
        QString unit;
        qsizetype len = 0;
        {
            const QString text = box.text();
            len = PieceCursor::unitLength(text, pos);
            unit = text.mid(pos, len);
            // In word mode the unit shows when its sound begins, the one before it still heard.
            if (wordMode()) {
                follower_->beginUnit(unit, int(pos));
                queuedUnit_ = int(pos);
                skipping_ = false;
            } else {
                session_.currentUnit = {int(pos), int(std::min(len, text.size() - pos))};
                showUnit(int(pos), int(len));
            }
        }
        cursor.speakUnit(unit, [this](const SynthCommand& command) { speakPart(command); });
        if (std::exchange(restartUnit_, false)) continue;
        pos += len;
    }
    // The last unit is heard to its end.
    if (follower_) follower_->waitPending(0);
    box.setMark(TextView::Mark::Word, 0, 0);
    box.setMark(TextView::Mark::Reading, 0, 0);
    // After Pause the caret stays where Pause put it, and the unit where the reading goes on
    // stays marked.
    const bool paused = session_.state() == ReadingState::Pausing;
    if (paused)
        box.setMark(TextView::Mark::Paused, box.selStart(), session_.currentUnit.length);
    else
        box.setSelStart(0);
    session_.setState(paused                                       ? ReadingState::Paused
                      : session_.state() == ReadingState::Stopping ? ReadingState::Stopped
                                                                   : ReadingState::Idle);
}

void ScreenReader::speakPart(const SynthCommand& command) {
    if (wordMode()) {
        // Pause and Stop silence at once: the rest of the unit is not spoken; nor after a skip.
        if (session_.state() != ReadingState::Reading || skipping_) return;
        session_.announcePiece(command);
        // The next piece is synthesized while this one plays.
        if (follower_->queue(command)) {
            follower_->waitPending(1);
            return;
        }
        // The program speaks it once everything before it has been heard.
        follower_->waitPending(0);
        if (session_.state() == ReadingState::Reading) driver_.runWait(command);
        return;
    }
    session_.announcePiece(command);
    driver_.runWait(command);
}

void ScreenReader::showUnit(int start, int length) {
    if (session_.unitShown == UnitShown::Selection) {
        mainText_.setSelStart(start);
        mainText_.setSelLength(length);
    } else {
        mainText_.setMark(TextView::Mark::Reading, start, length);
    }
}

void ScreenReader::setWordFollower(WordFollower* follower) {
    if (follower_) QObject::disconnect(follower_, nullptr, &session_, nullptr);
    follower_ = follower;
    if (!follower_) return;
    // The connections are the session's: they go with the follower or the session.
    QObject::connect(follower_, &WordFollower::unitHeard, &session_, [this](int start, int length) {
        session_.currentUnit = {start, length};
        mainText_.setMark(TextView::Mark::Word, 0, 0);
        showUnit(start, length);
    });
    QObject::connect(follower_, &WordFollower::wordHeard, &session_, [this](int start, int length) {
        mainText_.setMark(TextView::Mark::Word, start, length);
    });
    QObject::connect(follower_, &WordFollower::failed, &session_, [this](const QString& why) {
        if (session_.state() == ReadingState::Reading) soundLost(why);
    });
}

bool ScreenReader::wordMode() const {
    return follower_ != nullptr;
}

void ScreenReader::pause() {
    session_.soundLost.clear();
    keepUnit(true);
}

void ScreenReader::keepUnit(bool focus) {
    // The next reading begins again with the unit being spoken: during a reading the selection
    // starts there, unless the user moved the caret meanwhile; a marked unit leaves the caret
    // alone, so its start is taken from the session.
    const bool marked = session_.unitShown == UnitShown::Mark && session_.readBusy();
    const int unitStart = marked ? session_.currentUnit.start : mainText_.selStart();
    session_.setState(session_.readBusy() ? ReadingState::Pausing : ReadingState::Paused);
    stopSound();
    if (focus) focus1();
    mainText_.setSelStart(unitStart);
}

void ScreenReader::soundLost(const QString& why) {
    session_.soundLost = why;
    keepUnit(false);
}

void ScreenReader::skip() {
    driver_.stopSpeak();
    if (!wordMode() || !session_.readBusy()) return;
    follower_->stop();
    skipping_ = true;
    // The piece queued ahead began the next unit: that unit is read again from its start.
    restartUnit_ = queuedUnit_ != session_.currentUnit.start;
}

void ScreenReader::halt() {
    stopSound();
    session_.setState(session_.readBusy() ? ReadingState::Stopping : ReadingState::Stopped);
}

void ScreenReader::focus1() {
    mainText_.setFocus();
}

void ScreenReader::stopSound() {
    driver_.stopSpeak();
    if (follower_) follower_->stop();
}
