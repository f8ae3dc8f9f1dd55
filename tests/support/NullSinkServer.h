#pragma once
// A PulseAudio server of a test's or a benchmark's own with nothing but a null sink, which plays in
// real time at the speech's format (16-bit mono at 22050 Hz), so that nothing is converted on the
// way and its monitor records exactly what was played. Its socket, state and configuration are in
// a temporary folder, and the kernel ends it when its owner ends, however that ends.
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

class NullSinkServer {
public:
    // Without rewinds the null sink mixes a short fixed stretch ahead and cannot take it back;
    // with them it mixes up to two seconds ahead and takes back what a new stream changes.
    explicit NullSinkServer(bool rewinds = false) : rewinds_(rewinds) {}
    NullSinkServer(const NullSinkServer&) = delete;
    NullSinkServer& operator=(const NullSinkServer&) = delete;
    ~NullSinkServer() { stop(); }

    static constexpr int rate = 22050;

    // Starts the server and waits for its socket; false with the server's messages in `error`.
    bool start(QString* error);
    // Ends it: SIGTERM, then SIGKILL if it lingers.
    void stop();
    // Where a client finds it, as PULSE_SERVER takes it.
    QString address() const {
        return QStringLiteral("unix:") + dir_.filePath(QStringLiteral("native"));
    }
    // The server's process id; 0 when it does not run.
    qint64 pid() const { return server_.processId(); }
    // The source that records what the sink plays.
    static QString monitor() { return QStringLiteral("velko_sink.monitor"); }
    // This program's environment with PULSE_SERVER naming this server.
    QProcessEnvironment environment() const;

private:
    bool rewinds_;
    QTemporaryDir dir_;
    QProcess server_;
};
