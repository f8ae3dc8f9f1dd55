/*
 * Handles the file-name box and the Speak[File] button. With key echo on, the box's typed and
 * arrow keys are spoken through driver_, and Enter loads the named file line by line into the text
 * box. Speak[File] instead gives a whole text file to the synthesizer as one command.
 */
#include "app/velkoForm.h"

#include "engine/SynthDriver.h"
#include "platform/Dialogs.h"
#include "platform/NumberText.h"
#include "sources/FileNameBox.h"
#include "sources/KeyCodes.h"
#include "sources/documents/DocumentText.h"

#include <QPushButton>

// The key's name is spoken before Enter loads the file, so Enter is echoed too when typedKeyName
// names it; key names always use the "en" voice, whatever the session's voice.
void velkoForm::Text2_KeyPress(int KeyAscii) {
    // A screen reader echoes keys itself: the program's echo is off then, unless chosen.
    const QString name = keyEcho() ? typedKeyName(KeyAscii) : QString();
    if (!name.isEmpty()) mesSpeak2(name, QStringLiteral("en"));
    if (KeyAscii == vk::Return) readflSB();
}

void velkoForm::Text2_KeyDown(int KeyCode, int) {
    const QString name = keyEcho() ? arrowKeyName(KeyCode, *fileNameView_) : QString();
    if (!name.isEmpty()) mesSpeak2(name, QStringLiteral("en"));
}

void velkoForm::mesSpeak2(const QString& a, const QString& v) {
    driver_.runNoWait(a, v);
}

void velkoForm::readflSB() {
    // On an error the text box keeps what it had, but Next is hidden first if the chunked reading
    // has ended.
    const LineStep step = fileReading_->readLines(fileNameView_->text());
    if (step.chunkedEnded) nextButton_->hide();
    if (!step.error.isEmpty()) {
        dialogs_.message(step.error);
        return;
    }
    if (step.lines.byteOrderMark) dialogs_.message(step.lines.text);
    mainView_->setText(step.lines.text);
    mainView_->setSelStart(0);
    sizeView_->setText(signPadded(mainView_->length()));
}

void velkoForm::flspeak_Click() {
    // Any speech under way stops even when no file is named and nothing more happens.
    driver_.stopSpeak();
    const QString& fileName = fileReading_->fileName();
    if (fileName.isEmpty()) return;
    // The synthesizer would read a document's bytes, not its text.
    if (isDocumentPath(fileName)) {
        dialogs_.message(
            tr("Speak[File] reads text files: a document is read with Speak[Screen]."));
        return;
    }
    QString error;
    const QString speakable = fileReading_->speakableFile(&error);
    if (speakable.isEmpty()) {
        dialogs_.message(error);
        return;
    }
    // The voice, pitch and speed are taken from the session at the moment of the click; the
    // command's shown form goes to the command box before runWait.
    const SynthCommand command =
        fileSpeakCommand(session_.voiceCode(), session_.settings().pitchValue,
                         session_.settings().speedValue, speakable);
    commandView_->setText(command.shown);
    driver_.runWait(command);
    reader_->focus1();
}
