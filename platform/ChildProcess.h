#pragma once
#include <QByteArray>
#include <QObject>
#include <QStringList>
#include <sys/types.h>

class QSocketNotifier;
class QTimer;

// One child process started directly from an argument list (never through a shell), with its
// standard streams on /dev/null (or standard input fed from memory, standard output read through
// a pipe). Its end is signalled through the event loop, so waiting for it costs no CPU.
class ChildProcess : public QObject {
    Q_OBJECT
public:
    explicit ChildProcess(QObject* parent = nullptr);
    ~ChildProcess() override;

    // Starts `program` with `args`. On failure returns false and puts the system's description of
    // the error into `error`. `input`, when not null, becomes the child's standard input.
    bool start(const QString& program, const QStringList& args, QString* error,
               const QByteArray* input = nullptr);
    // Starts as start() does, with the child's standard output on a pipe that this end reads:
    // outputReady() tells when readOutput() has something. The pipe's reading end belongs to
    // this object alone, so a child whose reader is gone dies of SIGPIPE at its next write.
    bool startReading(const QString& program, const QStringList& args, QString* error,
                      const QByteArray* input = nullptr);
    bool isRunning() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    // Asks the child to end (SIGTERM); finished() follows when it has.
    void terminate();
    // Whether the ended child ended through a signal, and which; its exit code otherwise.
    bool killedBySignal() const { return signal_ != 0; }
    int exitSignal() const { return signal_; }
    int exitCode() const { return exitCode_; }

    // Appends to `out` what the pipe holds, at most `max` bytes. Returns false once the pipe has
    // reached its end (every copy of its writing end closed) or failed.
    bool readOutput(QByteArray& out, qsizetype max);
    bool outputOpen() const { return outFd_ >= 0; }
    // Stops or resumes outputReady(), so that a child that writes faster than its output is used
    // waits on a full pipe.
    void setReadingPaused(bool paused);

    // Starts a process that is never waited for and goes on after this program has ended.
    static bool startDetached(const QString& program, const QStringList& args, QString* error);

signals:
    void finished();
    void outputReady();

private:
    bool spawn(const QString& program, const QStringList& args, QString* error,
               const QByteArray* input, int outputFd);
    void reap();
    void closeOutput();

    pid_t pid_ = -1;
    int pidfd_ = -1;
    int outFd_ = -1;
    int exitCode_ = 0;
    int signal_ = 0;
    QSocketNotifier* notifier_ = nullptr;
    QSocketNotifier* outNotifier_ = nullptr;
    QTimer* poll_ = nullptr;
};
