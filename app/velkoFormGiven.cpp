#include "app/velkoForm.h"

#include "sources/ClipboardPasses.h"

#include <utility>

// Text handed over from outside the window (another program's selection, a command): it goes
// into the box as Paste puts it and is read from the top, with the session's voice and settings.
void velkoForm::readGiven(const QString& text) {
    // The reading under way ends first; the given text is read once it has.
    if (afterReading([this, text] { readGiven(text); })) return;
    fileReading_->close();
    givenFile_.clear();
    // As Paste rewrites the clipboard: the Unicode pass, else the 8-bit one.
    ClipPass pass = unicodePass(text);
    if (!pass.changed) pass = eightBitPass(text);
    mainView_->setText(pass.changed ? pass.text : text);
    mainView_->setSelStart(0);
    mainView_->setSelLength(0);
    speak_Click();
}

bool velkoForm::afterReading(std::function<void()> then) {
    if (!session_.readBusy()) return false;
    pendingGiven_ = std::move(then);
    if (!givenWaits_) {
        givenWaits_ = true;
        waitForIdle();
    }
    haltReading();
    return true;
}

void velkoForm::waitForIdle() {
    connect(
        &session_, &ReadingSession::stateChanged, this,
        [this] {
            if (session_.readBusy()) return waitForIdle();
            givenWaits_ = false;
            if (const auto then = std::exchange(pendingGiven_, nullptr)) then();
        },
        Qt::SingleShotConnection);
}

void velkoForm::pauseGiven() {
    // A request still waiting for the reading to end came before the pause: it is dropped.
    pendingGiven_ = nullptr;
    givenFile_.clear();
    if (session_.readBusy()) Command6_Click();
}
