#pragma once
#include "engine/SynthCommand.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QStringList>
#include <optional>

class ChildProcess;
class Dialogs;

// How a command reaches the synthesizer's process: its arguments, and what it reads on its
// standard input.
struct Launch {
    QStringList args;
    std::optional<QByteArray> input;
    bool operator==(const Launch&) const = default;
};

// A text longer than this (in UTF-8 bytes) goes to the synthesizer on its standard input: the
// system refuses a single argument beyond 128 KiB.
inline constexpr qsizetype maxTextArgumentBytes = 100000;

// The launch of a command. A text too long to be an argument is handed over on standard input
// with "--stdin", which makes the synthesizer read it whole; without that option it would read
// its input in pieces of about a thousand bytes and break words between them.
Launch launchFor(const SynthCommand& command);

// The first of `locations` that opens for reading. With none, nullopt and the last failure as
// the system describes it, followed by that location, in `error`.
std::optional<QString> findSynthesizer(const QStringList& locations, QString* error);

// The synthesizer as a process: finds it, runs it and waits for it while the window's events are
// served, runs it without waiting, and stops what is speaking.
class SynthDriver : public QObject {
    Q_OBJECT
public:
    explicit SynthDriver(Dialogs& dialogs, QObject* parent = nullptr);
    ~SynthDriver() override;

    // Sets the synthesizer's path to the first of `locations` that opens for reading. With none,
    // reports the error of the last open and ends the program; returns false then.
    bool findEngine(const QStringList& locations);
    const QString& enginePath() const { return enginePath_; }

    // Runs the synthesizer with `command` and returns when that process has ended, serving window
    // events meanwhile. A start that fails is reported and ends the program.
    void runWait(const SynthCommand& command);
    // Starts the synthesizer on `a` in voice `v` and returns at once; the process is never waited
    // for and outlives the program. False if it cannot start.
    bool runNoWait(const QString& a, const QString& v);
    // Ends every synthesizer that a runWait is waiting for; returns at once.
    void stopSpeak();
    // Number of runWait calls now waiting.
    int waitingCount() const { return int(waiting_.size()); }

signals:
    // A synthesizer has been started by runWait for these arguments (the text last, wherever
    // the process reads it from).
    void processStarted(const QStringList& args);
    // The process that a runWait started for these arguments has ended; that wait returns next,
    // unless a wait nested inside it is still waiting for its own.
    void processExited(const QStringList& args);
    // A runWait returns.
    void processEnded();
    // runNoWait has started a synthesizer for these arguments.
    void detachedStarted(const QStringList& args);

private:
    Dialogs& dialogs_;
    QString enginePath_;
    QList<ChildProcess*> waiting_;
};
