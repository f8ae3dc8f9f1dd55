#pragma once
#include "engine/SpeechExport.h"
#include "platform/SoundFileWriter.h"
#include "reader/PieceCursor.h"

#include <QObject>
#include <memory>

// One save of a text's speech into a sound file, as the window's "Save speech as…" and
// velko-export both do it: the pieces of the text read from the top with a copy of a session's
// voicing, the export that runs their synthesizers, and the file it writes.
class SpeechSave : public QObject {
    Q_OBJECT
public:
    // `text` as the main box reads it (every line break CR LF); `voicing` a copy of the session's:
    // the save's own reading starts from it and leaves the session alone. The extension of
    // `path` chooses the format. `jobs` synthesizers run at a time; 0 for one per core.
    SpeechSave(QString text, Voicing voicing, QString path, QString enginePath, int jobs = 0,
               QObject* parent = nullptr);
    ~SpeechSave() override;

    // Before start(): through the library where it can stand for the synthesizer (the default),
    // or the synthesizer for every piece.
    void setSynthesis(SpeechExport::Synthesis synthesis) { synthesis_ = synthesis; }
    // Checks the file's name and folder, then starts; false with the reason when the file cannot
    // be written (nothing is started then).
    bool start(QString* error);
    void cancel();

signals:
    // How much of the text is in the file, in thousandths.
    void progress(int permille);
    // Once, at the end: the file is in place (Saved), or nothing of it is left (Cancelled,
    // Failed with the reason in `error`). Delete this object only later (deleteLater).
    void finished(SpeechExport::Outcome outcome, const QString& error);

private:
    PiecesFromTop pieces_;
    QString path_;
    QString enginePath_;
    int jobs_;
    SpeechExport::Synthesis synthesis_ = SpeechExport::Synthesis::Library;
    SoundFileWriter writer_;
    std::unique_ptr<SpeechExport> export_;
};
