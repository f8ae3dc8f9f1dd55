/*
 * Reads a synthesizer's output from a pipe without blocking, woken by a QSocketNotifier that emits
 * changed whenever the pipe is readable. Each readInto call makes one read and hands the bytes to
 * SynthStream, which passes records to a SynthOutput; read wraps the caller's sample buffer and
 * format_ in such an output. error_, ended_ and the stream's state together decide state().
 */
#include "engine/WorkerSynthesis.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QtEndian>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

WorkerSynthesis::WorkerSynthesis(int fd, const QString& text) : fd_(fd), text_(text) {
    ::fcntl(fd_.get(), F_SETFL, ::fcntl(fd_.get(), F_GETFL) | O_NONBLOCK);
    notifier_ = new QSocketNotifier(fd_.get(), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &PieceSynthesis::changed);
}

WorkerSynthesis::~WorkerSynthesis() {
    close();
}

void WorkerSynthesis::close() {
    if (!fd_.valid()) return;
    // The notifier is disabled before the descriptor closes, so it never watches a number the
    // system may hand out again.
    notifier_->setEnabled(false);
    fd_.reset();
}

namespace {
// What the export keeps of a stream: its format and its samples. (The words go unused.)
struct Collected : SynthOutput {
    QByteArray& samples;
    std::optional<WavFormat>& format;
    Collected(QByteArray& s, std::optional<WavFormat>& f) : samples(s), format(f) {}
    // The format recorded is one channel of 16-bit samples at the rate the stream gives.
    void begin(int sampleRate) override { format = WavFormat{1, sampleRate, 16}; }
    void sound(std::span<const qint16> s) override {
        const qsizetype at = samples.size();
        samples.resize(at + qsizetype(s.size()) * 2);
        qToLittleEndian<qint16>(s.data(), qsizetype(s.size()), samples.data() + at);
    }
    void word(const SynthWord&) override {}
};
} // namespace

void WorkerSynthesis::read(QByteArray& samples) {
    Collected out(samples, format_);
    readInto(out);
}

void WorkerSynthesis::readInto(SynthOutput& out) {
    if (paused_ || !fd_.valid()) return;
    QByteArray& bytes = readBuffer();
    bytes.resize(readBytes);
    ssize_t n;
    do {
        n = ::read(fd_.get(), bytes.data(), size_t(readBytes));
    } while (n < 0 && errno == EINTR);
    if (n < 0 && errno == EAGAIN) return;
    if (n > 0) {
        if (!stream_.feed(QByteArrayView(bytes.constData(), n), out)) {
            error_ = QCoreApplication::translate("SpeechExport",
                                                 "The synthesizer's sound for \"%1\" came garbled.")
                         .arg(text_.left(80));
            close();
        }
        return;
    }
    // A read of 0 (the writer closed) or an error other than EAGAIN ends the piece; a stream still
    // Reading then means it stopped short.
    close();
    ended_ = true;
    if (stream_.state() == SynthStream::State::Reading)
        error_ = QCoreApplication::translate("SpeechExport",
                                             "The synthesizer ended before it had spoken \"%1\".")
                     .arg(text_.left(80));
}

PieceSynthesis::State WorkerSynthesis::state() const {
    // An error outranks the end, so a garbled stream stays Failed although ended_ was never set.
    if (!error_.isEmpty()) return State::Failed;
    if (!ended_) return State::Running;
    return stream_.state() == SynthStream::State::Declined ? State::Declined : State::Done;
}

void WorkerSynthesis::setReadingPaused(bool paused) {
    paused_ = paused;
    if (fd_.valid()) notifier_->setEnabled(!paused);
}

void WorkerSynthesis::terminate() {
    close();
}
