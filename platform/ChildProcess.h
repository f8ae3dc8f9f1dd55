#pragma once
#include "platform/Fd.h"

#include <QByteArray>
#include <QObject>
#include <QStringList>
#include <sys/types.h>

class QSocketNotifier;
class QTimer;

// One child process started directly from an argument list (never through a shell), with its
// standard streams on /dev/null (or standard input fed from memory or a pipe, standard output read
// through a pipe), and no other descriptor of this program but one it is given as its descriptor
// 3. Its end is signalled through the event loop, so waiting for it costs no CPU. By default it
// ends (SIGKILL) when this program ends, however this program ends: a synthesizer must not go on
// speaking for a window that is gone. Only startDetached makes a process that outlives the
// program.
class ChildProcess : public QObject {
    Q_OBJECT
public:
    explicit ChildProcess(QObject* parent = nullptr);
    ~ChildProcess() override;

    // Whether the next start ends with this program (the default). The kernel ties the child to
    // the thread that starts it, so start it from a thread that lives as long as the program.
    void setEndsWithProgram(bool ends) { endsWithProgram_ = ends; }

    // What the child's standard streams are. Standard error always goes to /dev/null.
    struct Stdio {
        enum class Input {
            Null,   // /dev/null
            Memory, // `memory`, read whole from the start
            Pipe,   // a pipe that stays open: what writeInput() is given reaches the child as it
                    // reads, and closeInput() ends the input once all of it is written; writing
                    // never blocks the event loop
        };
        Input input = Input::Null;
        QByteArray memory;
        // Standard output on a pipe that this end reads: outputReady() tells when readOutput()
        // has something. The pipe's reading end belongs to this object alone, so a child whose
        // reader is gone dies of SIGPIPE at its next write. Such a child gets a process group
        // of its own: a Ctrl+C on the terminal reaches this program, which ends the child
        // itself, rather than killing it in the middle of its output.
        bool outputPipe = false;
        // A descriptor the child gets as its descriptor 3 (a copy: this one stays the caller's),
        // or -1.
        int descriptor3 = -1;
        // A process group of its own (as an output pipe gives): ending the child ends the group.
        bool ownGroup = false;
        // Whether its end is collected through the event loop and told by finished(). Without,
        // the owner asks collect() when it wants to know.
        bool watched = true;
        // The child only writes pipes and files: a library that opens a sound device whatever it
        // is asked (libespeak-ng 1.51 does, through pcaudiolib, even for synchronous output) is
        // pointed at a sound server that is not there and goes on at once, rather than waiting
        // on one that does not answer.
        bool noSoundServer = false;
    };

    // Starts `program` with `args` and its streams as `stdio` says, and waits until the program
    // runs. On failure (the program cannot be executed, say) returns false and puts the system's
    // description of the error into `error`.
    bool start(const QString& program, const QStringList& args, const Stdio& stdio, QString* error);
    // False when the bytes cannot reach the child: its input is closed, or it has stopped
    // reading (it ended).
    bool writeInput(const QByteArray& bytes);
    void closeInput();
    bool isRunning() const { return pid_ > 0; }
    // Whether the child has ended, collected or not: isRunning() holds until finished() has been
    // signalled through the event loop.
    bool hasEnded() const;
    pid_t pid() const { return pid_; }
    // Asks the child to end (SIGTERM); finished() follows when it has.
    void terminate();
    // Collects the child if it has ended, without waiting, for a child not watched: true once
    // it has been collected. Its process group (if it has one) is left to itself: what its
    // other members were doing goes on.
    bool collect();
    // Whether the ended child ended through a signal, and which; its exit code otherwise.
    bool killedBySignal() const { return signal_ != 0; }
    int exitSignal() const { return signal_; }
    int exitCode() const { return exitCode_; }

    // Appends to `out` what the pipe holds, at most `max` bytes. Returns false once the pipe has
    // reached its end (every copy of its writing end closed) or failed.
    bool readOutput(QByteArray& out, qsizetype max);
    bool outputOpen() const { return outFd_.valid(); }
    // Stops or resumes outputReady(), so that a child that writes faster than its output is used
    // waits on a full pipe.
    void setReadingPaused(bool paused);

    // Starts a process that is never waited for and goes on after this program has ended.
    static bool startDetached(const QString& program, const QStringList& args, QString* error);

signals:
    void finished();
    void outputReady();

private:
    void reap();
    void closeOutput();
    // Writes what is pending as far as the pipe takes it; closes the pipe when asked to and all
    // is written. False once the child no longer reads.
    bool flushInput();

    void watch();
    bool collected(int status);

    bool endsWithProgram_ = true;
    Fd inputFd_; // the write end of the input pipe
    QByteArray pending_;
    bool closeWhenWritten_ = false;
    QSocketNotifier* writable_ = nullptr;
    pid_t pid_ = -1;
    bool ownGroup_ = false;
    Fd pidfd_;
    Fd outFd_;
    int exitCode_ = 0;
    int signal_ = 0;
    QSocketNotifier* outNotifier_ = nullptr;
    QSocketNotifier* notifier_ = nullptr;
    QTimer* poll_ = nullptr;
};
