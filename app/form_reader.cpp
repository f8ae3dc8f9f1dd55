#include "app/velkoForm.h"

#include "engine/SynthDriver.h"
#include "engine/commandline.h"
#include "platform/Dialogs.h"
#include "sources/keycodes.h"

#include <cerrno>
#include <cstring>

void velkoForm::speak_Click() {
    sizeView->setText(signPadded(mainView->length()));
    driver_.stopSpeak();
    reader->screenRead(voiceCode);
    reader->focus1();
}

void velkoForm::Command6_Click() {
    reader->pause();
}

void velkoForm::Text4_KeyPress(int KeyAscii) {
    // Every other key reaches the box as usual.
    if (KeyAscii != vk::Return) return;
    // The one place where typed text becomes the synthesizer's arguments: exactly as typed, with
    // no cleaning and nothing added.
    const QString typed = commandView->text();
    reader->focus1();
    const QStringList args = splitArguments(typed);
    if (argumentsFit(args))
        driver_.runWait({args, typed});
    else
        dialogs_.message(QString::fromLocal8Bit(std::strerror(E2BIG)));
    reader->focus1();
}
