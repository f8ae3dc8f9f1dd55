#include "app/velkoForm.h"

#include "engine/SynthDriver.h"
#include "platform/Dialogs.h"
#include "platform/SoundFormat.h"
#include "reader/SpeechSave.h"
#include "sources/documents/DocumentStream.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>

void velkoForm::saveSpeech_Click() {
    if (saving_) return;
    // The user's selection, or else the whole text, as the reader reads it, with a copy of the
    // session's voicing: the session itself is never changed. During a reading the selection is
    // the unit being read: the user's is the one made before the reading began.
    TextView& box = *mainView_;
    const ReadingSession::Range selected =
        session_.readBusy() ? session_.userSelection
                            : ReadingSession::Range{box.selStart(), box.selLength()};
    // A word the search found is selected, but not by the user's hand: offered, not chosen.
    const bool found = foundSelection_ && foundSelection_->start == selected.start &&
                       foundSelection_->length == selected.length;
    SaveOption selectionOnly{
        tr("Selection only"),
        selected.length > 0
            ? tr("Selected characters: %1. Ticked, they alone are saved; unticked, the whole text.")
                  .arg(selected.length)
            : tr("Nothing is selected: the whole text is saved."),
        selected.length > 0, selected.length > 0 && !found};
    const std::optional<QString> path = dialogs_.saveFile(
        tr("Save speech as…", "dialog title"), tr("Sound"), soundFilePatterns(), &selectionOnly);
    if (!path || path->isEmpty()) return;

    QString text = box.text();
    saveIsSelection_ = selectionOnly.enabled && selectionOnly.checked;
    if (saveIsSelection_) text = text.mid(selected.start, selected.length);
    startSave(
        new SpeechSave(std::move(text), session_.voicing(), *path, driver_.enginePath(), 0, this),
        QFileInfo(*path).fileName());
}

void velkoForm::saveChapters_Click() {
    if (saving_) return;
    const DocumentStream* document = fileReading_->document();
    if (!document || document->document().chapters.isEmpty()) {
        dialogs_.message(document ? tr("This document has no chapters.")
                                  : tr("Chapters come with a document: open one with File."));
        return;
    }
    const std::optional<QString> path = dialogs_.saveFile(
        tr("Save chapters as…", "dialog title"), tr("Sound"), soundFilePatterns(), nullptr);
    if (!path || path->isEmpty()) return;
    const std::optional<SoundFormat> format = soundFormatFor(*path);
    if (!format) {
        dialogs_.message(unknownFormatMessage(*path));
        return;
    }
    // "book.mp3" asks for the folder "book" of files "01 title.mp3", "02 title.mp3", ...
    saveIsSelection_ = false;
    const QFileInfo chosen(*path);
    const QString folder = chosen.dir().filePath(chosen.completeBaseName());
    startSave(new BookSave(bookFromDocument(document->document(), fileReading_->fileName()),
                           session_.voicing(), BookTarget{folder, true, *format},
                           driver_.enginePath(), 0, this),
              QFileInfo(folder).fileName());
}

void velkoForm::startSave(BookSave* save, const QString& shownName) {
    savePath_ = shownName;
    saving_ = save;
    connect(saving_, &BookSave::finished, this, &velkoForm::speechSaved);
    QString error;
    if (!saving_->start(&error)) {
        saving_->deleteLater();
        saving_ = nullptr;
        dialogs_.message(error);
        return;
    }
    saveSpeechItem_->setEnabled(false);
    saveChaptersItem_->setEnabled(false);
    saveProgress_ =
        dialogs_.progress(tr("Saving the speech as %1").arg(shownName), [this] { cancelSave(); });
    // Said as well as shown, at a pace a listener can follow.
    savePace_ = ProgressPace();
    saveClock_.start();
    connect(saving_, &BookSave::progress, this, [this](int permille) {
        if (saveProgress_) saveProgress_->setProgress(permille);
        if (savePace_.tell(permille, saveClock_.elapsed()))
            announce(tr("Saving: %1 %").arg(permille / 10));
    });
}

void velkoForm::speechSaved(SpeechExport::Outcome outcome, const QString& error) {
    saveProgress_.reset();
    saveSpeechItem_->setEnabled(true);
    saveChaptersItem_->setEnabled(true);
    // Finished is emitted from within the save: it goes on a later turn.
    if (saving_) saving_->deleteLater();
    saving_ = nullptr;
    if (outcome == SpeechExport::Outcome::Failed) dialogs_.message(error);
    if (outcome == SpeechExport::Outcome::Saved)
        announce((saveIsSelection_ ? tr("Saved the selection to %1") : tr("Saved to %1"))
                     .arg(savePath_));
}

void velkoForm::cancelSave() {
    if (saving_) saving_->cancel();
}
