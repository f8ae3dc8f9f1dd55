#include "app/velkoForm.h"

#include "sources/ClipboardPasses.h"

#include <utility>

// Text handed over from outside the window (another program's selection, a command): it goes
// into the box as Paste puts it and is read from the top, with the session's voice and settings.
void velkoForm::readGiven(const QString& text) {
    if (session_.readBusy()) {
        // The reading under way ends first; the given text is read once it has.
        pendingGiven_ = text;
        if (!givenWaits_) {
            givenWaits_ = true;
            waitForIdle();
        }
        haltReading();
        return;
    }
    fileReading_->close();
    // As Paste rewrites the clipboard: the Unicode pass, else the 8-bit one.
    ClipPass pass = unicodePass(text);
    if (!pass.changed) pass = eightBitPass(text);
    mainView_->setText(pass.changed ? pass.text : text);
    mainView_->setSelStart(0);
    mainView_->setSelLength(0);
    speak_Click();
}

void velkoForm::waitForIdle() {
    connect(
        &session_, &ReadingSession::stateChanged, this,
        [this] {
            if (session_.readBusy()) return waitForIdle();
            givenWaits_ = false;
            readGiven(std::exchange(pendingGiven_, QString()));
        },
        Qt::SingleShotConnection);
}

void velkoForm::pauseGiven() {
    if (session_.readBusy()) Command6_Click();
}
