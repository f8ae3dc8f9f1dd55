// A document's chapters, and where each file's reading stands between runs.
#include "app/velkoForm.h"

#include "platform/Dialogs.h"

void velkoForm::chapters_Click() {
    const DocumentStream* document = fileReading_->document();
    if (!fileReading_->inDocument() || !document) {
        dialogs_.message(fileReading_->inDocument()
                             ? tr("The document is still being read.")
                             : tr("Chapters come with a document: open one with File."));
        return;
    }
    const QList<DocumentChapter>& chapters = document->document().chapters;
    if (chapters.isEmpty()) {
        dialogs_.message(tr("This document has no chapters."));
        return;
    }
    const std::optional<int> chosen =
        dialogs_.choose(tr("Chapters"), chapterList(chapters),
                        int(std::max<qsizetype>(fileReading_->chapterHere(), 0)));
    if (!chosen) return;
    haltReading();
    fileReading_->goToChapter(*chosen);
    announce(chapters[*chosen].title);
}

void velkoForm::fromStart_Click() {
    if (!fileReading_->placeKept()) return;
    haltReading();
    readFL2(ChunkWanted::First);
    fileReading_->keepPlace(true);
    announce(tr("From the beginning"));
}

void velkoForm::announceContinued(const ReadingPlace& place) {
    announce(tr("Continued from part %1. Ctrl+B: from the beginning.").arg(place.chunk + 1));
}
