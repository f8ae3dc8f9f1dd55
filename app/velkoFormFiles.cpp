#include "app/velkoForm.h"

#include "platform/Dialogs.h"
#include "platform/NumberText.h"
#include "sources/TextFile.h"
#include "sources/documents/DocumentText.h"

#include <QPushButton>

void velkoForm::Command5_Click() {
    haltReading();
    const std::optional<QString> chosen =
        dialogs_.openFile(tr("teksto(*.txt)"), QStringLiteral("*.txt"), {documentFilterName()});
    if (!chosen) {
        fileNameView_->setFocus();
        return;
    }
    // A UTF-16 text file is read whole, as a document is: File cuts its chunks at single bytes.
    if (isDocumentPath(*chosen) || isUtf16File(*chosen)) {
        openDocument(*chosen);
        return;
    }
    fileName_ = *chosen;
    fileNameView_->setText(fileName_);
    if (fileName_.isEmpty()) {
        fileNameView_->setFocus();
        return;
    }
    const std::optional<FileKey> key = fileKeyOf(fileName_);
    loader_->cancel();
    startFileReading(key, false);
    const std::optional<ReadingPlace> kept = key ? places_->placeOf(*key) : std::nullopt;
    if (!kept || kept->atStart()) {
        readFL2(0);
        return;
    }
    nextButton_->hide();
    if (showChunk(readChunkStepAt(files_, fileName_, kept->chunk, kept->chunkStart), fileName_,
                  kept->caret))
        announceContinued(*kept);
}

void velkoForm::CommandNxt_Click() {
    readFL2(1);
}

void velkoForm::haltReading() {
    reader_->halt();
}

void velkoForm::readFL2(int kbn) {
    nextButton_->hide();
    if (placeInDocument_) {
        // A document's chunks come from its text, read whole.
        if (!document_) return;
        showChunk(document_->chunkStep(kbn == 0 ? 0 : shownChunk_ + 1), fileName_, 0);
        keepPlace(false);
        return;
    }
    const QString path = fileNameView_->text();
    if (showChunk(readChunkStep(files_, kbn == 0, path), path, 0)) keepPlace(false);
}

bool velkoForm::showChunk(const ChunkStep& step, const QString& path, qsizetype caret) {
    switch (step.outcome) {
    case ChunkStep::Outcome::NoPath:
    case ChunkStep::Outcome::SlotLost:
        return false;
    case ChunkStep::Outcome::OpenFailed:
        dialogs_.message(step.message);
        fileNameView_->setText(QString());
        return false;
    case ChunkStep::Outcome::ReadFailed:
        fileNameView_->setFocus();
        return false;
    case ChunkStep::Outcome::Read:
        break;
    }
    nextButton_->setVisible(step.nextShown);
    bytesLeftView_->setText(signPadded(step.bytesLeft));
    sizeView_->setText(QString());
    dialogs_.setBusyPointer(true);
    mainView_->setText(step.text);
    dialogs_.setBusyPointer(false);
    sizeView_->setText(signPadded(step.text.size()));
    shownChunk_ = step.chunk;
    shownChunkStart_ = step.chunkStart;
    shownText_ = step.text;

    fileName_ = path;
    // The title is composed afresh whether or not the name (or a document's language) asked for
    // a voice.
    const QString language = document_ ? document_->document().language : QString();
    if (!session_.takeVoiceFromFileName(fileName_) && !session_.takeVoiceFromLanguage(language))
        TTLsettei();
    mainView_->setFocus();
    mainView_->setSelStart(int(boxCaret(shownText_, caret)));
    return true;
}
