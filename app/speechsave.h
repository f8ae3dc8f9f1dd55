#pragma once
#include "engine/SpeechExport.h"
#include "platform/SoundFileWriter.h"
#include "reader/speechplan.h"

#include <QObject>
#include <memory>

// One save of a text's speech into a sound file, as the window's "Save speech as…" and
// velko-export both do it: the plan of the text's pieces, the export that runs their
// synthesizers, and the file it writes.
class SpeechSave : public QObject {
    Q_OBJECT
public:
    struct Request {
        QString text;       // as the main box reads it: every line break CR LF
        MarkupState markup; // the window's, copied: the plan resets it and keeps the tag voice
        QString voice;
        SpeechSettings settings;
        QString path;       // the sound file; its extension chooses the format
        QString enginePath; // the synthesizer
        int jobs = 0;       // synthesizers at a time; 0 for one per core
    };
    explicit SpeechSave(Request request, QObject* parent = nullptr);
    ~SpeechSave() override;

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
    Request request_;
    SpeechPlan plan_;
    SoundFileWriter writer_;
    std::unique_ptr<SpeechExport> export_;
};
