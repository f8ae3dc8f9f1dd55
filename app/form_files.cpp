/*
 * Opens a text file and reads it into the main view one chunk at a time. Command5_Click picks the
 * file and reads from the start, and CommandNxt_Click reads the next chunk. readFL2 shows the
 * chunk and its size and the bytes left, and switches to the voice the step reports when that
 * voice is known.
 */
#include "app/velkoForm.h"

#include "platform/Dialogs.h"

#include <QPushButton>

void velkoForm::Command5_Click() {
    // Reading is halted before the file dialog opens.
    haltReading();
    const std::optional<QString> chosen =
        dialogs_.openFile(QStringLiteral("teksto(*.txt)"), QStringLiteral("*.txt"));
    if (!chosen) {
        fileNameView->setFocus();
        return;
    }
    fileName = *chosen;
    fileNameView->setText(fileName);
    // An empty choice is treated like a cancelled one.
    if (fileName.isEmpty()) {
        fileNameView->setFocus();
        return;
    }
    readFL2(0);
}

void velkoForm::CommandNxt_Click() {
    readFL2(1);
}

void velkoForm::haltReading() {
    reader->halt();
}

void velkoForm::readFL2(int kbn) {
    // The button is hidden first, so it stays hidden on every failure path below.
    nextButton->hide();
    const QString path = fileNameView->text();
    // kbn 0 starts again from the beginning of the file; 1 reads on from where the last chunk
    // ended.
    const ChunkStep step = readChunkStep(files, kbn == 0, path);
    switch (step.outcome) {
    case ChunkStep::Outcome::NoPath:
    case ChunkStep::Outcome::SlotLost:
        return;
    case ChunkStep::Outcome::OpenFailed:
        dialogs_.message(step.message);
        fileNameView->setText(QString());
        return;
    case ChunkStep::Outcome::ReadFailed:
        fileNameView->setFocus();
        return;
    case ChunkStep::Outcome::Read:
        break;
    }
    nextButton->setVisible(step.nextShown);
    bytesLeftView->setText(signPadded(step.bytesLeft));
    sizeView->setText(QString());
    // The busy pointer covers filling the view, which can be slow for a large chunk.
    dialogs_.setBusyPointer(true);
    mainView->setText(step.text);
    dialogs_.setBusyPointer(false);
    sizeView->setText(signPadded(step.text.size()));

    fileName = path;
    const int row = voiceRowForCode(languages.langCodes, step.voiceCode);
    // A voice code that isn't in the table leaves the current voice as it was.
    if (row >= 0) {
        voiceCode = languages.langCodes[row];
        voiceLabel = languages.langLabels[row];
    }
    TTLsettei();
    prepareSynthesizer();
    mainView->setFocus();
    mainView->setSelStart(0);
}
