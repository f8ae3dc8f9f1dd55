#pragma once
#include "engine/SynthCommand.h"
#include "engine/WavStream.h"

#include <QObject>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class SoundSink;

// How a piece's synthesizer is started for an export: the piece's own launch (its arguments, and
// its text on standard input when too long for an argument), with the sound written as WAV to
// standard output and any phoneme listing a voice asks for sent away from it.
Launch exportLaunch(const SynthCommand& command);

// Turns the pieces of a text into one sound: a synthesizer process for each piece, several at a
// time, their sound handed to the sink in the pieces' order as it arrives. Only a bounded
// window of pieces is ever held: at most `jobs` processes run, and at most `jobs + heldExtra`
// pieces are planned ahead of the one being written, each holding at most heldBytes of sound
// (a process whose sound is not wanted yet waits on its full pipe). Everything happens on the
// event loop of the calling thread, which stays free meanwhile; the processes are not those of
// a SynthDriver, so a reading in progress goes on undisturbed.
class SpeechExport : public QObject {
    Q_OBJECT
public:
    enum class Outcome { Saved, Cancelled, Failed };
    static constexpr int heldExtra = 2;
    static constexpr qsizetype heldBytes = qsizetype(2) << 20;

    SpeechExport(QString enginePath, PieceSource pieces, SoundSink& sink, int jobs,
                 QObject* parent = nullptr);
    // Ends every process still running; a sink not committed yet is aborted.
    ~SpeechExport() override;

    // Begins on the next turn of the event loop; finished() follows, once.
    void start();
    // Ends every process and aborts the sink; finished(Cancelled) follows at once.
    void cancel();
    bool active() const { return started_ && !done_; }

signals:
    // Every piece up to the unit ending at `textEnd` is in the sink.
    void progress(qsizetype textEnd);
    // A piece's synthesizer has been started: the arguments it got, and its input.
    void pieceStarted(const Launch& launch);
    // The sink is committed (Saved), aborted (Cancelled, Failed). A receiver may delete this
    // object only later (deleteLater), not from within the signal.
    void finished(SpeechExport::Outcome outcome, const QString& error);

private:
    struct Job;
    void fill();
    bool launch(const ExportPiece& piece);
    void onOutput(Job* job);
    void onExited(Job* job);
    void advance();
    bool deliver(Job& job, QByteArray& bytes);
    bool takeHeldSound(Job& job);
    void retire(std::unique_ptr<Job> job);
    void fail(const QString& error);
    void end(Outcome outcome, const QString& error);
    int running() const;

    QString enginePath_;
    PieceSource pieces_;
    SoundSink& sink_;
    int jobs_;
    std::deque<std::unique_ptr<Job>> queue_;    // in the pieces' order; the first is written
    std::vector<std::unique_ptr<Job>> retired_; // ended, to be destroyed on the next turn
    bool sourceEnded_ = false;
    bool started_ = false;
    bool done_ = false;
    std::optional<WavFormat> format_; // the sound's format, from its first piece
    QByteArray readBuffer_, sampleBuffer_;
    std::vector<qint16> samples_;
};
