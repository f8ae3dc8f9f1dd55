#include "engine/SpeechExport.h"

#include "engine/ProcessSynthesis.h"
#include "engine/SynthWorkers.h"
#include "engine/WorkerSynthesis.h"
#include "platform/SoundSink.h"

#include <QTimer>
#include <QtEndian>

struct SpeechExport::Job {
    std::unique_ptr<PieceSynthesis> synthesis;
    SynthCommand command;
    QByteArray held; // sound that came before this piece's turn
    qsizetype textEnd = 0;
    bool library = false;  // the library speaks it now
    int libraryTries = 0;  // copies of voice processes it was given to
    qsizetype taken = 0;   // bytes of its sound taken (written or held), from every try
    qsizetype given = 0;   // bytes of its sound the try under way has given
    bool paused = false;   // its sound is not wanted yet
    qint64 lastChange = 0; // when its synthesis last gave something, on the export's clock
    bool complete() const { return synthesis->state() == PieceSynthesis::State::Done; }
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
    if (synthesis_ == Synthesis::Library && SynthWorkers::standFor(enginePath_)) {
        workers_ = std::make_unique<SynthWorkers>(
            voiceProgram_.isEmpty() ? SynthWorkers::voiceProgram() : voiceProgram_);
        // As many pieces of a voice at a time as run at all: a piece never waits in the socket
        // behind one whose sound is not wanted yet.
        workers_->setServers(jobs_);
    }
    clock_.start();
    lastWatch_ = 0;
    watchdog_.setInterval(std::max<qint64>(stallTime_.count() / 4, 10));
    connect(&watchdog_, &QTimer::timeout, this, &SpeechExport::watch);
    watchdog_.start();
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
    auto job = std::make_unique<Job>();
    job->command = piece.command;
    job->textEnd = piece.textEnd;
    Job* j = job.get();
    queue_.push_back(std::move(job));
    return startSynthesis(*j, true);
}

bool SpeechExport::startSynthesis(Job& job, bool library) {
    const QString text = job.command.text();
    Launch launch{job.command.args, std::nullopt};
    job.library = false;
    job.given = 0;
    job.paused = false;
    job.lastChange = clock_.elapsed();
    if (library && workers_ && job.command.endsWithText) {
        if (const std::optional<SynthRequest> request = synthRequestFor(job.command.args)) {
            ++job.libraryTries;
            const int fd = workers_->start(*request);
            if (fd >= 0) job.synthesis = std::make_unique<WorkerSynthesis>(fd, text);
            job.library = job.synthesis != nullptr;
        }
    }
    if (!job.synthesis) {
        launch = exportLaunch(job.command);
        QString error;
        job.synthesis = ProcessSynthesis::start(enginePath_, launch, text, &error);
        if (!job.synthesis) {
            // The job stays queued without a synthesis only until end() clears the queue.
            fail(error + u' ' + enginePath_);
            return false;
        }
    }
    Job* j = &job;
    connect(job.synthesis.get(), &PieceSynthesis::changed, this, [this, j] { onChanged(j); });
    emit pieceStarted(launch);
    return true;
}

void SpeechExport::onChanged(Job* job) {
    // The buffer keeps its room from one read to the next.
    QByteArray& samples = sampleBuffer_;
    samples.resize(0);
    PieceSynthesis& synthesis = *job->synthesis;
    job->lastChange = clock_.elapsed();
    synthesis.read(samples);
    // A try after another gives first what that one gave: the same samples, taken already.
    job->given += samples.size();
    const qsizetype fresh = std::clamp<qsizetype>(job->given - job->taken, 0, samples.size());
    samples.remove(0, samples.size() - fresh);
    job->taken += fresh;
    if (!samples.isEmpty()) {
        if (job == queue_.front().get()) {
            if (!deliver(*job, samples)) return;
        } else {
            job->held.append(samples);
            if (job->held.size() >= heldBytes) {
                synthesis.setReadingPaused(true);
                job->paused = true;
            }
        }
    }
    switch (synthesis.state()) {
    case PieceSynthesis::State::Running:
        return;
    case PieceSynthesis::State::Failed:
        if (job->library) {
            retry(*job, false);
            return;
        }
        fail(synthesis.error());
        return;
    case PieceSynthesis::State::Declined:
        // It made nothing: the program speaks the piece instead.
        retire(std::move(job->synthesis));
        startSynthesis(*job, false);
        return;
    case PieceSynthesis::State::Done:
        advance();
        return;
    }
}

void SpeechExport::retry(Job& job, bool stuck) {
    // A voice process stuck, or the copy that speaks the piece: both end, and the voice's next
    // piece starts a fresh one.
    if (stuck) workers_->restart(synthRequestFor(job.command.args)->voice);
    job.synthesis->terminate();
    retire(std::move(job.synthesis));
    startSynthesis(job, job.libraryTries < 2);
}

void SpeechExport::watch() {
    const qint64 now = clock_.elapsed();
    // A turn of the event loop that took long (a slow disk under the sink, say) held up the
    // reading too: what the synthesizers gave meanwhile has not been read yet.
    if (now - std::exchange(lastWatch_, now) > watchdog_.interval() * 2) {
        for (const auto& job : queue_)
            job->lastChange = now;
        return;
    }
    for (const auto& job : queue_) {
        if (!job->synthesis || job->paused ||
            job->synthesis->state() != PieceSynthesis::State::Running ||
            now - job->lastChange < stallTime_.count())
            continue;
        if (job->library) {
            retry(*job, true);
        } else {
            fail(tr("The synthesizer gave nothing for \"%1\" in %2 seconds.")
                     .arg(job->command.text().left(80))
                     .arg(stallTime_.count() / 1000));
        }
        // One at a time: the queue may have changed.
        return;
    }
}

bool SpeechExport::deliver(Job& job, QByteArray& bytes) {
    if (bytes.isEmpty()) return true;
    const WavFormat f = job.synthesis->format().value_or(WavFormat{});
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
    job.synthesis->setReadingPaused(false);
    job.paused = false;
    job.lastChange = clock_.elapsed();
    return true;
}

void SpeechExport::advance() {
    while (!done_ && !queue_.empty() && queue_.front()->complete()) {
        const qsizetype textEnd = queue_.front()->textEnd;
        retire(std::move(queue_.front()->synthesis));
        queue_.pop_front();
        emit progress(textEnd);
        if (!queue_.empty() && !takeHeldSound(*queue_.front())) return;
    }
    fill();
}

void SpeechExport::retire(std::unique_ptr<PieceSynthesis> synthesis) {
    // The synthesis may be the one whose signal is being handled: it goes on the next turn.
    disconnect(synthesis.get(), nullptr, this, nullptr);
    if (retired_.empty()) QTimer::singleShot(0, this, [this] { retired_.clear(); });
    retired_.push_back(std::move(synthesis));
}

void SpeechExport::fail(const QString& error) {
    end(Outcome::Failed, error);
}

void SpeechExport::end(Outcome outcome, const QString& error) {
    if (done_) return;
    done_ = true;
    watchdog_.stop();
    // Every process still running is ended now and collected once it has gone.
    for (auto& job : queue_) {
        if (!job->synthesis) continue;
        job->synthesis->terminate();
        retire(std::move(job->synthesis));
    }
    queue_.clear();
    if (workers_) workers_->shutdown();
    if (outcome != Outcome::Saved) sink_.abort();
    emit finished(outcome, error);
}
