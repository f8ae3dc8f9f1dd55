#pragma once
#include <QObject>
#include <QString>

#include <deque>
#include <memory>
#include <span>

class QTimer;

// A point of the queued sound that is told when it has been heard: `frame` counts frames from the
// start of the block it comes with (0 up to the block's length), `id` is the caller's.
struct SoundMark {
    qint64 frame = 0;
    qint64 id = 0;
};

struct SoundPlayerOptions {
    // The sound server ("unix:/path", as PULSE_SERVER takes it); empty for the desktop's own.
    QString server;
    // How far ahead of the sound card the sink mixes: what still sounds after stop() on a sink
    // that cannot take back what it mixed, and how long new sound may wait for its turn there.
    int sinkMs = 10;
    // How much the server holds beyond that: how long this program may be held up before the
    // sound breaks. stop() throws it away.
    int queueMs = 100;
};

// What the server made of the buffer asked for, and its delay now; zeros without a stream.
struct SoundStreamFigures {
    double queueMs = 0;   // the server's queue
    double requestMs = 0; // the least it asks for at a time: the sink's stretch
    double startMs = 0;   // what must be queued before the sound starts
    double sinkMs = 0;    // what the sink held ahead of the sound card when the server last said
};

// Plays 16-bit sound through the desktop's sound server (PulseAudio, or PipeWire serving its
// protocol) and tells when each mark of it is heard, following the sound card rather than the
// writing. Blocks queued while earlier ones play are one continuous stream: nothing is inserted
// between them. Every public function is called on the thread the player lives in, and every
// signal is emitted there, never from inside a call to one of its functions; the server's own
// thread only moves sound and reports failures.
class SoundPlayer : public QObject {
    Q_OBJECT
public:
    explicit SoundPlayer(QObject* parent = nullptr, SoundPlayerOptions options = {});
    // Silences whatever is playing and leaves the server.
    ~SoundPlayer() override;

    // Connects (again, after a failure) and opens a stream of this format ahead of need, so that
    // the first block of that format sounds at once.
    void prepare(int rate, int channels);
    // Queues `samples` (interleaved frames) after everything queued, with marks within them
    // (frames past the block's end count as its end). A block of another format than the one
    // before it follows once that one has been heard, on a stream of its own. Nothing is queued
    // for a rate or channel count the server cannot take.
    void enqueue(int rate, int channels, std::span<const qint16> samples,
                 std::span<const SoundMark> marks = {});
    // Silences at once and forgets what is queued: no mark of it is told afterwards, nor drained().
    void stop();

    // Something is queued that has not been heard, or a mark heard has not been told yet.
    bool isActive() const;
    // Connected to the server and able to open streams.
    bool isConnected() const;
    // Why the last failure happened.
    QString errorString() const { return error_; }
    // How often the sound broke because the server ran dry before the end of what was queued:
    // this program or the server was held up longer than the buffer lasts. (Running out because
    // nothing more was queued does not count.)
    qint64 starvedCount() const;
    SoundStreamFigures streamFigures() const;

signals:
    // The mark with this id has been heard (the sound card has played its frame). Marks are told
    // in the order they were queued, each once.
    void markHeard(qint64 id);
    // Everything queued has been heard, and nothing more is queued.
    void drained();
    // The server could not be reached, or dropped the stream or the connection: nothing queued
    // then will be heard, and its marks are not told.
    void failed(const QString& reason);

private:
    struct Pulse;
    void reportFailure(const QString& reason);
    // Tells the marks heard, and drained() when all is heard; then sets the timer for the next.
    void check();
    // Takes what has been heard off the queue. Needs the server's lock.
    void advance();
    void schedule();

    std::unique_ptr<Pulse> pulse_;
    QTimer* timer_ = nullptr;
    std::deque<qint64> due_; // marks heard and not told yet
    bool drainedDue_ = false;
    quint64 generation_ = 0; // counts stop(), so that a slot that stops ends the telling
    QString error_;
};
