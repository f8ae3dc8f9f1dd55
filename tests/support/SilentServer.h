#pragma once
#include <QString>

// A unix socket that takes connections and never answers, as a hung sound server does: a client
// that connected would wait on it. Connections are left waiting to be accepted, so that the
// test can tell whether anyone connected.
class SilentServer {
public:
    explicit SilentServer(const QString& path);
    ~SilentServer();
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;

    bool listening() const { return fd_ >= 0; }
    // Whether a client has connected since the last call.
    bool connected();

private:
    int fd_ = -1;
};
