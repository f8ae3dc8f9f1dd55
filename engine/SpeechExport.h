#pragma once
#include "engine/SynthCommand.h"
#include "engine/WavStream.h"

#include <QElapsedTimer>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class PieceSynthesis;
class SoundSink;
class SynthWorkers;

// How a piece's synthesizer is started for an export: the piece's own launch (its arguments, and
// its text on standard input when too long for an argument), with the sound written as WAV to
// standard output and any phoneme listing a voice asks for sent away from it.
Launch exportLaunch(const SynthCommand& command);

// Turns the pieces of a text into one sound: a synthesizer process for each piece, several at a
// time, their sound handed to the sink in the pieces' order as it arrives. When the synthesizer
// is the espeak-ng program of the library this program is built with, a piece whose arguments
// the library takes is spoken by the library in a voice process (SynthWorkers), one server of it
// for each of the `jobs` pieces spoken at a time, which
// spares the program's start and voice load and makes the same samples; any other piece, and
// one the library declines, is spoken by the program. Only a bounded window of pieces is ever
// held: at most `jobs` processes speak, and at most `jobs + heldExtra` pieces are planned ahead
// of the one being written, each holding at most heldBytes of sound (a process whose sound is
// not wanted yet waits on its full pipe). A piece the library fails to speak (its process ended
// or stuck) is spoken again by a fresh copy, then by the program; what came of it already is not
// taken twice, since every try makes the same samples. Everything happens on the event loop of
// the calling thread, which stays free meanwhile; the processes are not those of a SynthDriver,
// so a reading in progress goes on undisturbed.
class SpeechExport : public QObject {
    Q_OBJECT
public:
    enum class Outcome { Saved, Cancelled, Failed };
    // Library: through the library where it can stand for the program, as above; Processes:
    // the program for every piece.
    enum class Synthesis { Library, Processes };
    static constexpr int heldExtra = 2;
    static constexpr qsizetype heldBytes = qsizetype(2) << 20;
    // A piece whose synthesis gives nothing for this long, while its sound is wanted, is stuck
    // (a process stopped, or one that never answers): the library's is given to a fresh voice
    // process, the program's fails the export. Far above what any load makes of a piece.
    static constexpr std::chrono::milliseconds stallTime{30000};

    SpeechExport(QString enginePath, PieceSource pieces, SoundSink& sink, int jobs,
                 QObject* parent = nullptr);
    // Ends every process still running; a sink not committed yet is aborted.
    ~SpeechExport() override;

    // Before start().
    void setSynthesis(Synthesis synthesis) { synthesis_ = synthesis; }
    // The voice program the library's pieces are spoken in (SynthWorkers::voiceProgram()).
    void setVoiceProgram(const QString& program) { voiceProgram_ = program; }
    // How long a piece may give nothing (stallTime).
    void setStallTime(std::chrono::milliseconds time) { stallTime_ = time; }
    // Begins on the next turn of the event loop; finished() follows, once.
    void start();
    // Ends every process and aborts the sink; finished(Cancelled) follows at once.
    void cancel();
    bool active() const { return started_ && !done_; }

signals:
    // Every piece up to the unit ending at `textEnd` is in the sink.
    void progress(qsizetype textEnd);
    // A piece's synthesizer has been started: the arguments it got, and its input (when the
    // library speaks the piece, the piece's own arguments and no input).
    void pieceStarted(const Launch& launch);
    // The sink is committed (Saved), aborted (Cancelled, Failed). A receiver may delete this
    // object only later (deleteLater), not from within the signal.
    void finished(SpeechExport::Outcome outcome, const QString& error);

private:
    struct Job;
    void fill();
    bool launch(const ExportPiece& piece);
    bool startSynthesis(Job& job, bool library);
    void onChanged(Job* job);
    void advance();
    void retry(Job& job, bool stuck);
    void watch();
    bool deliver(Job& job, QByteArray& bytes);
    bool takeHeldSound(Job& job);
    void retire(std::unique_ptr<PieceSynthesis> synthesis);
    void fail(const QString& error);
    void end(Outcome outcome, const QString& error);
    int running() const;

    QString enginePath_;
    PieceSource pieces_;
    SoundSink& sink_;
    int jobs_;
    Synthesis synthesis_ = Synthesis::Library;
    QString voiceProgram_;
    std::chrono::milliseconds stallTime_ = stallTime;
    QTimer watchdog_;
    QElapsedTimer clock_;
    qint64 lastWatch_ = 0;                   // when watch() last looked, on clock_
    std::unique_ptr<SynthWorkers> workers_;  // when the library stands for the program
    std::deque<std::unique_ptr<Job>> queue_; // in the pieces' order; the first is written
    // Ended, to be destroyed on the next turn.
    std::vector<std::unique_ptr<PieceSynthesis>> retired_;
    bool sourceEnded_ = false;
    bool started_ = false;
    bool done_ = false;
    std::optional<WavFormat> format_; // the sound's format, from its first piece
    QByteArray sampleBuffer_;
    std::vector<qint16> samples_;
};
