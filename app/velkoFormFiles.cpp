/*
 * Wires the File and Next buttons to fileReading_ and shows its results. The form asks
 * fileReading_ to open a file or read a chunk. The name, text, size and bytes-left boxes and the
 * Next button are then filled from the signals it sends back, and these reach the form only once
 * connectFileReading has run.
 */
#include "app/velkoForm.h"

#include "platform/Dialogs.h"
#include "platform/NumberText.h"
#include "sources/documents/DocumentText.h"

#include <QPushButton>

void velkoForm::Command5_Click() {
    // The reading stops before the dialog opens, so it stays stopped even when the dialog is
    // cancelled.
    haltReading();
    const std::optional<QString> chosen =
        dialogs_.openFile(tr("teksto(*.txt)"), QStringLiteral("*.txt"), {documentFilterName()});
    if (!chosen) {
        fileNameView_->setFocus();
        return;
    }
    fileReading_->open(*chosen);
}

void velkoForm::CommandNxt_Click() {
    readFL2(ChunkWanted::Next);
}

void velkoForm::haltReading() {
    reader_->halt();
}

void velkoForm::readFL2(ChunkWanted kbn) {
    // Next stays hidden until restKnown or chunkShown shows it again; the chunk is read from the
    // name in the box, not from fileReading_'s own name.
    nextButton_->hide();
    fileReading_->readChunk(kbn, fileNameView_->text());
}

void velkoForm::connectFileReading() {
    connect(fileReading_, &FileReading::fileNamed, this, &velkoForm::fileNamed);
    connect(fileReading_, &FileReading::chunkShown, this, &velkoForm::chunkShown);
    connect(fileReading_, &FileReading::restKnown, this, [this](bool nextShown, qint64 bytesLeft) {
        nextButton_->setVisible(nextShown);
        bytesLeftView_->setText(signPadded(bytesLeft));
    });
    connect(fileReading_, &FileReading::failed, this, &velkoForm::fileReadingFailed);
    connect(fileReading_, &FileReading::placeContinued, this, &velkoForm::announceContinued);
    connect(fileReading_, &FileReading::languageKnown, this,
            [this](const QString& language) { session_.takeVoiceFromLanguage(language); });
    connect(fileReading_, &FileReading::noticed, this, &velkoForm::announce);
    connect(fileReading_, &FileReading::loadingChanged, this,
            [this](bool loading) { dialogs_.setBusyPointer(loading); });
}

void velkoForm::fileNamed(const QString& path) {
    fileNameView_->setText(path);
    nextButton_->hide();
}

void velkoForm::chunkShown(const ShownChunk& chunk) {
    nextButton_->setVisible(chunk.nextShown);
    bytesLeftView_->setText(signPadded(chunk.bytesLeft));
    // The size box is empty while the text is replaced, and then shows the chunk's length.
    sizeView_->setText(QString());
    dialogs_.setBusyPointer(true);
    mainView_->setText(chunk.text);
    dialogs_.setBusyPointer(false);
    sizeView_->setText(signPadded(chunk.text.size()));
    // The title is composed afresh whether or not the name (or a document's language) asks for
    // a voice.
    TTLsettei();
    mainView_->setFocus();
    // The caret is set after the focus, at chunk.caret as boxCaret maps it into this text.
    mainView_->setSelStart(int(boxCaret(chunk.text, chunk.caret)));
}

void velkoForm::fileReadingFailed(FileReading::Failure failure, const QString& message) {
    // Unnamed clears the name and focuses the box; OpenFailed reports and clears it without moving
    // the focus; ReadFailed only focuses the box; Document only reports.
    switch (failure) {
    case FileReading::Failure::Unnamed:
        fileNameView_->setText(QString());
        fileNameView_->setFocus();
        break;
    case FileReading::Failure::OpenFailed:
        dialogs_.message(message);
        fileNameView_->setText(QString());
        break;
    case FileReading::Failure::ReadFailed:
        fileNameView_->setFocus();
        break;
    case FileReading::Failure::Document:
        dialogs_.message(message);
        break;
    }
}
