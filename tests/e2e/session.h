#pragma once
// Helpers for driving real programs from a test: helper programs run to their end, processes the
// test owns and always ends, and an X server of its own with a window manager.
#include "Processes.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

// What a helper program run to its end gave back.
struct RunResult {
    int exitCode = -1; // -1 when it did not start, crashed or was killed for taking too long
    QByteArray out;
    QByteArray err;
    bool ok() const { return exitCode == 0; }
};

// Runs `program` with `args` directly (never through a shell) and waits for its end; one that
// outlives `timeoutMs` is killed. `input` becomes its standard input.
// `workingDir`, when given, is its working folder.
RunResult run(const QString& program, const QStringList& args, const QProcessEnvironment& env,
              const QByteArray& input = {}, int timeoutMs = 15000, const QString& workingDir = {});

// Checks `done` every 50 ms until it holds or `timeoutMs` has passed; the result of the last check.
bool waitUntil(const std::function<bool()>& done, int timeoutMs = 15000);

// Sleeps; only for checks that something does NOT happen within a time.
void pause(int ms);

// A process started by a test. It is ended (SIGTERM, then SIGKILL) when the owner goes, whatever
// the test's outcome.
class Child {
public:
    Child() = default;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() { stop(); }

    // False, with the reason in `error`, if it could not be started. With `outputFile`, its
    // standard output goes to that file instead of to readOutput.
    bool start(const QString& program, const QStringList& args, const QProcessEnvironment& env,
               QString* error = nullptr, const QString& outputFile = {});
    bool running() const;
    qint64 pid() const;
    // Waits for the end; false if it is still running after `timeoutMs`.
    bool waitForEnd(int timeoutMs);
    int exitCode() const;
    bool crashed() const;
    // Writes to its standard input and closes it.
    void feed(const QByteArray& input);
    // Reads what it has written so far to standard output.
    QByteArray readOutput();
    // Waits for a whole line on its standard output and returns it without the line end; empty
    // when it ends or writes none in time. What follows the line is left for readOutput.
    QByteArray waitForLine(int timeoutMs = 15000);
    // Asks it to end with SIGTERM and waits; SIGKILL if it does not.
    void stop();

private:
    std::unique_ptr<QProcess> process_;
    QByteArray unread_;
};

// A D-Bus session bus of the test's own (dbus-daemon), which ends with the object.
class SessionBus {
public:
    // Started in `base`; false with the reason in `error`.
    bool start(const QProcessEnvironment& base, QString* error);
    // `base` pointed at this bus.
    QProcessEnvironment env(const QProcessEnvironment& base) const;

private:
    Child daemon_;
    QString address_;
};

// Starts a PulseAudio server of its own in `server`, keeping its socket, state and configuration in
// `dir`, with `modules` loaded (each "name arguments") besides the native protocol; returns once it
// answers. `env` is pointed at it (PULSE_SERVER); false with the reason in `error`.
bool startSoundServer(Child& server, QProcessEnvironment& env, const QString& dir,
                      const QStringList& modules, QString* error);

// Ends every process whose environment holds `variable`=`value` (the processes a test started,
// and the ones they started in turn, detached ones included): SIGTERM, then SIGKILL.
void endProcessesMarked(const QString& variable, const QString& value);

// Whether some client owns the X selection named `selection` on the display of `env`.
bool selectionOwned(const QProcessEnvironment& env, const char* selection);

// The pixels of `area` of `window` (an X window id; `area` in its own coordinates) on the display
// of `env`, as the X server holds them now; a null image when they cannot be read.
QImage grabWindow(const QProcessEnvironment& env, const QString& window, QRect area);

// An X server (Xvfb on a display number it picks itself) with the openbox window manager. Both
// end with the session.
class XSession {
public:
    // `screen` is the screen's size in pixels.
    bool start(QString* error, QSize screen = QSize(1024, 768));
    // This process's environment pointed at the session's display.
    QProcessEnvironment env() const;
    QString display() const { return display_; }

private:
    bool startOnce(QString* error, QSize screen);

    Child server_;
    Child windowManager_;
    QString display_;
};
