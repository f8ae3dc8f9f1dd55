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
    const std::optional<QString> path =
        dialogs_.saveFile(tr("Save speech as…", "dialog title"), tr("Sound"), soundFilePatterns());
    if (!path || path->isEmpty()) return;

    // The user's selection when there is one, else the whole text, as the reader reads it, with
    // a copy of the session's voicing: the session itself is never changed. During a reading the
    // selection is the unit being read: the user's is the one made before the reading began.
    TextView& box = *mainView_;
    const ReadingSession::Range selected =
        session_.readBusy() ? session_.userSelection
                            : ReadingSession::Range{box.selStart(), box.selLength()};
    QString text = box.text();
    if (selected.length > 0) text = text.mid(selected.start, selected.length);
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
    const std::optional<QString> path = dialogs_.saveFile(tr("Save chapters as…", "dialog title"),
                                                          tr("Sound"), soundFilePatterns());
    if (!path || path->isEmpty()) return;
    const std::optional<SoundFormat> format = soundFormatFor(*path);
    if (!format) {
        dialogs_.message(unknownFormatMessage(*path));
        return;
    }
    // "book.mp3" asks for the folder "book" of files "01 title.mp3", "02 title.mp3", ...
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
    connect(saving_, &BookSave::progress, this, [this](int permille) {
        if (saveProgress_) saveProgress_->setProgress(permille);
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
    if (outcome == SpeechExport::Outcome::Saved) announce(tr("Saved to %1").arg(savePath_));
}

void velkoForm::cancelSave() {
    if (saving_) saving_->cancel();
}
