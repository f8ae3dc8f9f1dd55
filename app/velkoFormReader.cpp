#include "app/velkoForm.h"

#include "engine/CommandLine.h"
#include "engine/Phrase.h"
#include "engine/SynthDriver.h"
#include "platform/Dialogs.h"
#include "platform/NumberText.h"
#include "sources/KeyCodes.h"

#include <cerrno>
#include <cstring>

void velkoForm::speak_Click() {
    sizeView_->setText(signPadded(mainView_->length()));
    reader_->skip();
    reader_->screenRead();
    reader_->focus1();
}

void velkoForm::Command6_Click() {
    reader_->pause();
}

void velkoForm::Text4_KeyPress(int KeyAscii) {
    // Every other key reaches the box as usual.
    if (KeyAscii != vk::Return) return;
    // The one place where typed text becomes the synthesizer's arguments: exactly as typed, with
    // no cleaning and nothing added.
    const QString typed = commandView_->text();
    reader_->focus1();
    const QStringList args = splitArguments(typed);
    if (argumentsFit(args))
        driver_.runWait({args, typed});
    else
        dialogs_.message(QString::fromLocal8Bit(std::strerror(E2BIG)));
    reader_->focus1();
}
