/*
 * Handles the file-name box. Each typed key or arrow move is spoken by name in English through the
 * driver, without waiting. Return loads a step of lines from the named file into the main view and
 * updates the size shown. The speak button speaks the whole file through a synthesizer command,
 * with the current voice, pitch and speed.
 */
#include "app/velkoForm.h"

#include "engine/SynthDriver.h"
#include "platform/Dialogs.h"
#include "sources/filebox.h"
#include "sources/keycodes.h"

#include <QPushButton>

void velkoForm::Text2_KeyPress(int KeyAscii) {
    const QString name = typedKeyName(KeyAscii);
    if (!name.isEmpty()) mesSpeak2(name, QStringLiteral("en"));
    // Return loads only after its own name has been spoken.
    if (KeyAscii == vk::Return) readflSB();
}

void velkoForm::Text2_KeyDown(int KeyCode, int) {
    const QString name = arrowKeyName(KeyCode, *fileNameView);
    if (!name.isEmpty()) mesSpeak2(name, QStringLiteral("en"));
}

void velkoForm::mesSpeak2(const QString& a, const QString& v) {
    driver_.runNoWait(a, v);
}

void velkoForm::readflSB() {
    const LineStep step = readLineStep(files, fileNameView->text());
    fileName = step.fileName;
    // The next button is hidden when the chunked reading has ended, even if the step also reports
    // an error.
    if (step.chunkedEnded) nextButton->hide();
    if (!step.error.isEmpty()) {
        dialogs_.message(step.error);
        return;
    }
    if (step.lines.byteOrderMark) dialogs_.message(step.lines.text);
    mainView->setText(step.lines.text);
    mainView->setSelStart(0);
    sizeView->setText(signPadded(mainView->length()));
}

void velkoForm::flspeak_Click() {
    // Any speech in progress is stopped first, even when no file is named.
    driver_.stopSpeak();
    if (fileName.isEmpty()) return;
    const SynthCommand command =
        fileSpeakCommand(voiceCode, speech.pitchValue, speech.speedValue, fileName);
    // The command is shown in its box before it runs.
    commandView->setText(command.shown);
    driver_.runWait(command);
    reader->focus1();
}
