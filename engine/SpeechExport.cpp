#include "engine/SpeechExport.h"

#include "platform/ChildProcess.h"
#include "platform/SoundSink.h"

#include <QTimer>
#include <QtEndian>
#include <csignal>
#include <cstring>

namespace {
// One read of a pipe takes at most this much: about six seconds of speech.
constexpr qsizetype readBytes = qsizetype(1) << 18;
} // namespace

struct SpeechExport::Job {
    ChildProcess process;
    WavStream wav;
    QByteArray held; // sound that came before this piece's turn
    QString text;
    qsizetype textEnd = 0;
    bool outputEnded = false;
    bool exited = false;
    bool complete() const { return outputEnded && exited; }
};

Launch exportLaunch(const SynthCommand& command) {
    Launch launch = launchFor(command);
    // Options first: the piece's own arguments keep the text last. A voice may ask for its
    // phonemes (-x and the like), which would otherwise go to standard output amid the sound.
    launch.args.prepend(QStringLiteral("--phonout=/dev/null"));
    launch.args.prepend(QStringLiteral("--stdout"));
    return launch;
}

SpeechExport::SpeechExport(QString enginePath, PieceSource pieces, SoundSink& sink, int jobs,
                           QObject* parent)
    : QObject(parent), enginePath_(std::move(enginePath)), pieces_(std::move(pieces)), sink_(sink),
      jobs_(std::max(jobs, 1)) {}

SpeechExport::~SpeechExport() {
    if (started_ && !done_) sink_.abort();
}

void SpeechExport::start() {
    if (started_) return;
    started_ = true;
    QTimer::singleShot(0, this, &SpeechExport::fill);
}

void SpeechExport::cancel() {
    if (active()) end(Outcome::Cancelled, QString());
}

int SpeechExport::running() const {
    int n = 0;
    for (const auto& job : queue_)
        if (!job->complete()) ++n;
    return n;
}

void SpeechExport::fill() {
    while (!done_ && !sourceEnded_ && running() < jobs_ &&
           qsizetype(queue_.size()) < jobs_ + heldExtra) {
        std::optional<ExportPiece> piece = pieces_();
        if (!piece) {
            sourceEnded_ = true;
            break;
        }
        if (!launch(*piece)) return;
    }
    if (done_ || !sourceEnded_ || !queue_.empty()) return;
    if (!format_) {
        end(Outcome::Failed, tr("Nothing in the text makes a sound."));
        return;
    }
    QString error;
    if (!sink_.commit(&error)) {
        end(Outcome::Failed, error);
        return;
    }
    end(Outcome::Saved, QString());
}

bool SpeechExport::launch(const ExportPiece& piece) {
    const Launch launch = exportLaunch(piece.command);
    auto job = std::make_unique<Job>();
    job->text = piece.command.text();
    job->textEnd = piece.textEnd;
    Job* j = job.get();
    connect(&j->process, &ChildProcess::outputReady, this, [this, j] { onOutput(j); });
    connect(&j->process, &ChildProcess::finished, this, [this, j] { onExited(j); });
    QString error;
    ChildProcess::Stdio stdio;
    stdio.outputPipe = true;
    if (launch.input) {
        stdio.input = ChildProcess::Stdio::Input::Memory;
        stdio.memory = *launch.input;
    }
    if (!j->process.start(enginePath_, launch.args, stdio, &error)) {
        fail(error + u' ' + enginePath_);
        return false;
    }
    queue_.push_back(std::move(job));
    emit pieceStarted(launch);
    return true;
}

void SpeechExport::onOutput(Job* job) {
    // The buffers keep their room from one read to the next: a read is often a few kilobytes.
    QByteArray& bytes = readBuffer_;
    QByteArray& samples = sampleBuffer_;
    bytes.resize(0);
    samples.resize(0);
    if (!job->process.readOutput(bytes, readBytes)) job->outputEnded = true;
    if (!job->wav.feed(bytes, samples) && job->wav.state() == WavStream::State::Failed) {
        fail(job->wav.error());
        return;
    }
    if (job == queue_.front().get()) {
        if (!deliver(*job, samples)) return;
    } else {
        job->held.append(samples);
        if (job->held.size() >= heldBytes) job->process.setReadingPaused(true);
    }
    if (job->complete()) advance();
}

void SpeechExport::onExited(Job* job) {
    job->exited = true;
    if (job->process.killedBySignal()) {
        fail(tr("The synthesizer ended with signal %1 (%2) while speaking \"%3\".")
                 .arg(job->process.exitSignal())
                 .arg(QString::fromLocal8Bit(strsignal(job->process.exitSignal())))
                 .arg(job->text.left(80)));
        return;
    }
    if (job->complete()) advance();
}

bool SpeechExport::deliver(Job& job, QByteArray& bytes) {
    if (bytes.isEmpty()) return true;
    const WavFormat& f = *job.wav.format();
    QString error;
    if (!format_) {
        if (!sink_.begin(f.sampleRate, f.channels, &error)) {
            fail(error);
            return false;
        }
        format_ = f;
    } else if (f != *format_) {
        fail(tr("The synthesizer gave one piece %1 Hz, %2 channels and another %3 Hz, "
                "%4 channels; a sound file has one format.")
                 .arg(format_->sampleRate)
                 .arg(format_->channels)
                 .arg(f.sampleRate)
                 .arg(f.channels));
        return false;
    }
    samples_.resize(size_t(bytes.size() / 2));
    qFromLittleEndian<qint16>(bytes.constData(), qsizetype(samples_.size()), samples_.data());
    if (!sink_.write(samples_, &error)) {
        fail(error);
        return false;
    }
    return true;
}

bool SpeechExport::takeHeldSound(Job& job) {
    QByteArray held = std::exchange(job.held, QByteArray());
    if (!deliver(job, held)) return false;
    job.process.setReadingPaused(false);
    return true;
}

void SpeechExport::advance() {
    while (!done_ && !queue_.empty() && queue_.front()->complete()) {
        const qsizetype textEnd = queue_.front()->textEnd;
        retire(std::move(queue_.front()));
        queue_.pop_front();
        emit progress(textEnd);
        if (!queue_.empty() && !takeHeldSound(*queue_.front())) return;
    }
    fill();
}

void SpeechExport::retire(std::unique_ptr<Job> job) {
    // The job may be the one whose signal is being handled: it goes on the next turn.
    disconnect(&job->process, nullptr, this, nullptr);
    if (retired_.empty()) QTimer::singleShot(0, this, [this] { retired_.clear(); });
    retired_.push_back(std::move(job));
}

void SpeechExport::fail(const QString& error) {
    end(Outcome::Failed, error);
}

void SpeechExport::end(Outcome outcome, const QString& error) {
    if (done_) return;
    done_ = true;
    // Every process still running is ended now and collected once it has gone.
    for (auto& job : queue_) {
        job->process.terminate();
        retire(std::move(job));
    }
    queue_.clear();
    if (outcome != Outcome::Saved) sink_.abort();
    emit finished(outcome, error);
}
