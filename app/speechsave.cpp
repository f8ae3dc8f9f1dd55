/*
 * Runs one speech save: start creates the file, then a SpeechExport pulls pieces from the plan and
 * writes them; its progress becomes thousandths and its finished signal passes on unchanged.
 */
#include "app/speechsave.h"

#include <QThread>

SpeechSave::SpeechSave(Request request, QObject* parent)
    : QObject(parent), request_(std::move(request)),
      plan_(request_.text, request_.markup, request_.voice, request_.settings) {}

SpeechSave::~SpeechSave() = default;

bool SpeechSave::start(QString* error) {
    // A repeated start returns true without making a second export.
    if (export_) return true;
    if (!writer_.create(request_.path, error)) return false;
    const int jobs = request_.jobs > 0 ? request_.jobs : QThread::idealThreadCount();
    export_ = std::make_unique<SpeechExport>(
        request_.enginePath, [this] { return plan_.next(); }, writer_, jobs);
    // The floor of 1 keeps an empty text from dividing by zero; textEnd 250 of length 1000 gives
    // 250 permille.
    const qsizetype length = std::max<qsizetype>(plan_.length(), 1);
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
