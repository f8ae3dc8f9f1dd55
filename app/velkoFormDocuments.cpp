// Documents read with File, their chapters, and where each file's reading stands between runs.
#include "app/velkoForm.h"

#include "platform/Dialogs.h"
#include "platform/NumberText.h"

#include <QPushButton>

void velkoForm::startFileReading(std::optional<FileKey> key, bool document) {
    // What the last file's reading reached is kept before another begins.
    keepPlace(true);
    document_.reset();
    placeKey_ = std::move(key);
    placeInDocument_ = document;
}

void velkoForm::openDocument(const QString& path) {
    // Nothing changes until the document shows it can be read.
    loadingPath_ = path;
    loadingKey_ = fileKeyOf(path);
    loadingPlace_ = loadingKey_ ? places_->placeOf(*loadingKey_) : std::nullopt;
    if (loadingPlace_ && loadingPlace_->atStart()) loadingPlace_.reset();
    dialogs_.setBusyPointer(true);
    loader_->load(path, loadingPlace_ ? loadingPlace_->offset : 0);
}

void velkoForm::documentChunkReady(const DocumentChunk& chunk) {
    dialogs_.setBusyPointer(false);
    startFileReading(loadingKey_, true);
    files_.textFile.close();
    files_.bytesLeft = 0;
    fileNameView_->setText(loadingPath_);
    ChunkStep step;
    step.outcome = ChunkStep::Outcome::Read;
    step.text = chunk.text;
    step.chunk = chunk.chunk;
    step.chunkStart = chunk.chunkStart;
    // Next waits for the whole document.
    showChunk(step, loadingPath_, chunk.caret);
    if (chunk.language && voiceCodeFromAnyName(loadingPath_).isEmpty())
        session_.takeVoiceFromLanguage(*chunk.language);
    if (loadingPlace_) announceContinued(*loadingPlace_);
}

void velkoForm::documentFinished(const DocumentStream& stream) {
    dialogs_.setBusyPointer(false);
    document_ = stream;
    const ChunkStep shown = document_->chunkStep(shownChunk_);
    nextButton_->setVisible(shown.nextShown);
    bytesLeftView_->setText(signPadded(shown.bytesLeft));
    // What was passed over, and which voice reads when the document did not choose one.
    QStringList notices = document_->document().notices;
    notices.append(session_.takeDocumentVoice(fileName_, document_->document().language));
    notices.removeAll(QString());
    if (!notices.isEmpty()) announce(notices.join(u' '));
}

void velkoForm::documentFailed(const QString& message) {
    dialogs_.setBusyPointer(false);
    dialogs_.message(message);
    // A document that failed after its first chunk was shown has no more to give: no Next, no
    // chapters, no place kept.
    if (placeInDocument_ && !document_) startFileReading(std::nullopt, false);
}

void velkoForm::chapters_Click() {
    if (!placeInDocument_ || !document_) {
        dialogs_.message(placeInDocument_
                             ? tr("The document is still being read.")
                             : tr("Chapters come with a document: open one with File."));
        return;
    }
    const QList<DocumentChapter>& chapters = document_->document().chapters;
    if (chapters.isEmpty()) {
        dialogs_.message(tr("This document has no chapters."));
        return;
    }
    const qint64 here = document_->offsetOf(shownChunk_, chunkCaret());
    const std::optional<int> chosen =
        dialogs_.choose(tr("Chapters"), chapterList(chapters),
                        int(std::max<qsizetype>(chapterAt(chapters, here), 0)));
    if (!chosen) return;
    haltReading();
    const ChunkPlace place = document_->chapterPlace(*chosen);
    showChunk(document_->chunkStep(place.chunk), fileName_, place.caret);
    keepPlace(false);
    announce(chapters[*chosen].title);
}

void velkoForm::fromStart_Click() {
    if (!placeKey_) return;
    haltReading();
    readFL2(0);
    keepPlace(true);
    announce(tr("From the beginning"));
}

void velkoForm::keepPlace(bool now) {
    if (!placeKey_ || (placeInDocument_ && !document_)) return;
    const qsizetype caret = chunkCaret();
    places_->record(*placeKey_, placeInDocument_ ? document_->placeAt(shownChunk_, caret)
                                                 : ReadingPlace{shownChunk_, shownChunkStart_,
                                                                caret, shownChunkStart_, -1});
    if (now) places_->writeNow();
}

qsizetype velkoForm::chunkCaret() const {
    return textCaret(shownText_, mainView_->selStart());
}

void velkoForm::announceContinued(const ReadingPlace& place) {
    announce(tr("Continued from part %1. Ctrl+B: from the beginning.").arg(place.chunk + 1));
}
