#pragma once
#include "reader/BookSave.h"

// One save of a plain text's speech into one sound file, without tags, as the window's "Save
// speech as…" does it for the main box: `text` as the box reads it (every line break CR LF). The
// extension of `path` chooses the format.
class SpeechSave : public BookSave {
    Q_OBJECT
public:
    SpeechSave(QString text, Voicing voicing, QString path, QString enginePath, int jobs = 0,
               QObject* parent = nullptr)
        : BookSave(Book{std::move(text), {}, {}, {}}, std::move(voicing),
                   BookTarget{std::move(path)}, std::move(enginePath), jobs, parent) {}
};
