#pragma once
#include "engine/SynthCommand.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

class ChildProcess;
class QTimer;

// How runNoWait starts its synthesizer.
enum class NoWait {
    Prepared, // the text goes to a synthesizer made ready for it beforehand, when there is one
    Alone,    // a synthesizer of its own, started now ("Bye": the program ends right after it)
};

// The first of `locations` that opens for reading. With none, nullopt and the last failure as
// the system describes it, followed by that location, in `error`.
std::optional<QString> findSynthesizer(const QStringList& locations, QString* error);

// The synthesizer as a process: finds it, runs it and waits for it while the window's events are
// served, runs it without waiting, and stops what is speaking.
class SynthDriver : public QObject {
    Q_OBJECT
public:
    explicit SynthDriver(QObject* parent = nullptr);
    ~SynthDriver() override;

    // Sets the synthesizer's path to the first of `locations` that opens for reading. With none,
    // returns false with the error of the last open in `error`: the caller decides what follows.
    bool findEngine(const QStringList& locations, QString* error = nullptr);
    const QString& enginePath() const { return enginePath_; }

    // Runs the synthesizer with `command` and returns when that process has ended, serving window
    // events meanwhile. A start that fails is announced (startFailed) and returns at once. The text
    // of a piece goes to a synthesizer made ready with the piece's options beforehand when there is
    // one (it has loaded its voice already, so the sound comes sooner).
    void runWait(const SynthCommand& command);
    // Starts the synthesizer on `text` in voice `voice` and returns at once; the process is never
    // waited for and goes on after the program. False if it cannot start.
    bool runNoWait(const QString& text, const QString& voice, NoWait how = NoWait::Prepared);
    // Makes a synthesizer ready with `options` for the next piece, ending one made ready with
    // others. Done shortly after the call, so that a run of calls (a bar dragged) starts one.
    void prepare(const QStringList& options);
    // Ends every synthesizer that a runWait is waiting for; returns at once.
    void stopSpeak();
    // Number of runWait calls now waiting.
    int waitingCount() const { return int(waiting_.size()); }

signals:
    // runWait has started a synthesizer: the arguments it really got, and what it reads on its
    // standard input.
    void processStarted(const Launch& launch);
    // The process that a runWait started so has ended; that wait returns next, unless a wait
    // nested inside it is still waiting for its own.
    void processExited(const Launch& launch);
    // A runWait returns.
    void processEnded();
    // runNoWait has started a synthesizer so.
    void detachedStarted(const Launch& launch);
    // runWait could not start the synthesizer: the system's reason. The program cannot read
    // aloud without it; the window ends it.
    void startFailed(const QString& error);

private:
    // A synthesizer started ahead of its text, and the options it was started with.
    struct Ready {
        std::unique_ptr<ChildProcess> process;
        QStringList options;
    };
    // Starts a synthesizer that reads its text from standard input.
    std::unique_ptr<ChildProcess> startReading(const QStringList& options, bool endsWithProgram,
                                               QString* error);
    // The synthesizer made ready with `options`, taken out, or null when there is none.
    std::unique_ptr<ChildProcess> takeReady(Ready& ready, const QStringList& options);
    void makeReady(Ready& ready, const QStringList& options, bool endsWithProgram);
    // A synthesizer reading `text` on its standard input: the one made ready with `options`,
    // or else a new one; null when none can start.
    std::unique_ptr<ChildProcess> startWithText(Ready& ready, const QStringList& options,
                                                const QByteArray& text, bool endsWithProgram,
                                                QString* error);

    QString enginePath_;
    QList<ChildProcess*> waiting_;
    Ready ready_;        // for the next piece runWait speaks
    Ready readyEcho_;    // for the next text runNoWait speaks
    QStringList wanted_; // the options the next prepare() makes ready
    QTimer* prepareSoon_ = nullptr;
    // Echoes started from a ready synthesizer, kept until they end so that each is collected.
    std::vector<std::unique_ptr<ChildProcess>> echoes_;
};
