#pragma once
#include "engine/EngineState.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QStringList>

class ChildProcess;
class Dialogs;
class TextView;

// What the engine and the reader need of the main window.
class FormLink {
public:
    virtual ~FormLink() = default;
    virtual TextView& text1() = 0; // the text being read
    virtual TextView& text4() = 0; // the command box
};

// The engine driver and the screen reader: locates, starts, waits for and stops the synthesizer,
// speaks phrases, and reads the main text unit by unit.
class Fshellsub : public QObject {
    Q_OBJECT
public:
    explicit Fshellsub(Dialogs& dialogs, QObject* parent = nullptr);
    ~Fshellsub() override;

    EngineState state;

    // --- engine driver ---
    // Sets enginePath to the first of `locations` that opens for reading. With none, reports the
    // error of the last open and ends the program; returns false then.
    bool findEngine(const QStringList& locations);
    // Runs a command line that begins with enginePath and returns when that process has ended,
    // serving window events meanwhile. `input`, when given, becomes the process's standard input.
    void runWait(const QString& command, const QByteArray* input = nullptr);
    // Starts the synthesizer on `a` in voice `v` and returns at once. False if it cannot start.
    bool runNoWait(const QString& a, const QString& v);
    // Ends every synthesizer that a runWait is waiting for; returns at once.
    void stopSpeak();
    // Number of runWait calls now waiting.
    int waitingCount() const { return int(waiting_.size()); }

    // --- phrase speaker ---
    void speakPart(const QString& text, const QString& voice);

    // --- screen reader ---
    void tagSpeak(const QString& unit, QString& voice);
    void screenRead(FormLink& window, QString& voice);
    void focus1();

signals:
    // A synthesizer has been started by runWait with these arguments (after the path).
    void processStarted(const QStringList& args);
    // A runWait has seen its process end.
    void processEnded();

private:
    Dialogs& dialogs_;
    QList<ChildProcess*> waiting_;
};
