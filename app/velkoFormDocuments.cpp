// A document's chapters, and where each file's reading stands between runs.
#include "app/velkoForm.h"

#include "platform/Dialogs.h"
#include "platform/widgets/Announcer.h"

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
    // The chapter being read: during a reading, the unit's (marked, it leaves the caret where the
    // reading began); else the caret's.
    const qsizetype here = fileReading_->chapterHere(
        session_.readBusy() ? std::optional<int>(session_.currentUnit.start) : std::nullopt);
    const std::optional<int> chosen =
        dialogs_.choose(tr("Chapters"), chapterList(chapters), int(std::max<qsizetype>(here, 0)));
    if (!chosen) return;
    haltReading();
    fileReading_->goToChapter(*chosen);
    // Shown, not spoken: the text takes the focus with the caret on the chapter's heading, which a
    // screen reader reads then; spoken as well, the title would be heard twice.
    statusLine_->display(chapters[*chosen].title);
    statusShowsReading_ = false;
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
