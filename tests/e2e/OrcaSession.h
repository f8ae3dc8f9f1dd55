#pragma once
// The Orca screen reader (Debian's orca, speaking through speech-dispatcher and its espeak-ng
// module) running on a desktop of its own for the tests: a D-Bus session with the accessibility
// bus, a sound server whose sinks keep the program's sound and Orca's apart, and what Orca said,
// read from its debug file.
#include "atspi.h"
#include "session.h"

#include <QByteArray>
#include <QList>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QString>
#include <QTime>

// One thing Orca said: the time it handed the text to its speech server (local time of day, from
// its debug file) and the text.
struct Utterance {
    QTime at;
    QString text;
};

// The "SPEECH OUTPUT" records of Orca's debug output `debugLog`, in order; `debugLog` ends where a
// record ends. A text of several lines keeps its line breaks.
QList<Utterance> speechOutput(const QByteArray& debugLog);

// The sound of the desktop as recorded so far, one sample a channel at a time: the program's sink
// and Orca's, on one clock.
struct Recording {
    int rate = 0;
    QList<qint16> program;
    QList<qint16> reader;
};

class OrcaSession {
public:
    // Where a program's sound goes; Orca's goes to a sink of its own.
    static constexpr const char* programSink = "velko";

    OrcaSession() = default;
    OrcaSession(const OrcaSession&) = delete;
    OrcaSession& operator=(const OrcaSession&) = delete;
    ~OrcaSession() { stop(); }

    // Starts everything for the X display of `base`, keeping homes, settings, sockets and logs in
    // `folder` (which must outlive the session): the buses (nothing set on them), the sound
    // server, and Orca, started plainly with settings of its own, so that it asks nothing, in a
    // process namespace of its own, so that another Orca of this user neither stops it nor is
    // touched by it. Returns once Orca has spoken its greeting; false with the reason in `error`.
    bool start(const QProcessEnvironment& base, const QString& folder, QString* error);
    // Ends Orca, its speech server, the sound server and the buses: every process the session
    // started, and those they started in turn.
    void stop();
    // `base` on the session's buses and sound server, its sound going to programSink.
    QProcessEnvironment programEnv(const QProcessEnvironment& base) const;

    // Everything Orca has said since it started, in order.
    QList<Utterance> said();
    // Waits until Orca says something that `pattern` finds, after its first `from` utterances;
    // the index of that utterance, or -1.
    qsizetype waitForSaid(const QRegularExpression& pattern, qsizetype from, int timeoutMs = 15000);

    // Records both sinks from now on, replacing any earlier recording; returns once the
    // recording has begun.
    bool startRecording(QString* error);
    // What has been recorded so far.
    const Recording& recording();
    void stopRecording();
    enum class Sink { Program, Reader };
    // Whether the last `quietMs` of the recording of `sink` are silent, now.
    bool quiet(Sink sink, int quietMs);
    // Waits until they are.
    bool waitUntilQuiet(Sink sink, int quietMs, int timeoutMs = 30000);

private:
    bool startSound(QString* error);
    bool startOrca(QString* error);

    QString folder_;
    QProcessEnvironment env_; // what the session's own processes run in
    AccessibilityBus bus_;
    Child sound_;
    Child orca_;
    Child recorder_;
    QString debugPath_;
    qint64 debugRead_ = 0;
    QByteArray debugPending_;
    QList<Utterance> said_;
    QString recordingPath_;
    qint64 recordingRead_ = 0;
    Recording recording_;
};
