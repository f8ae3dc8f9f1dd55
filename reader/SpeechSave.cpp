/*
 * Saves a text's speech into one sound file: start() creates the file, then runs an export that
 * pulls the text's pieces one at a time and writes their sound, passing on its progress in
 * thousandths of the text and its end.
 */
#include "reader/SpeechSave.h"

#include <QThread>

SpeechSave::SpeechSave(QString text, Voicing voicing, QString path, QString enginePath, int jobs,
                       QObject* parent)
    : QObject(parent), pieces_(std::move(text), std::move(voicing)), path_(std::move(path)),
      enginePath_(std::move(enginePath)), jobs_(jobs) {}

SpeechSave::~SpeechSave() = default;

bool SpeechSave::start(QString* error) {
    if (export_) return true;
    if (!writer_.create(path_, error)) return false;
    const int jobs = jobs_ > 0 ? jobs_ : QThread::idealThreadCount();
    export_ = std::make_unique<SpeechExport>(
        enginePath_, [this] { return pieces_.next(); }, writer_, jobs);
    export_->setSynthesis(synthesis_);
    // At least 1, so an empty text never divides by zero: with a length of 200, a text end of 50
    // gives 250, and an end past the length gives 1000.
    const qsizetype length = std::max<qsizetype>(pieces_.length(), 1);
    connect(export_.get(), &SpeechExport::progress, this, [this, length](qsizetype textEnd) {
        emit progress(int(std::min<qsizetype>(textEnd, length) * 1000 / length));
    });
    connect(export_.get(), &SpeechExport::finished, this, &SpeechSave::finished);
    export_->start();
    return true;
}

void SpeechSave::cancel() {
    if (export_) export_->cancel();
}
