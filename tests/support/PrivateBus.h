#pragma once
// A session bus of the test's own: a dbus-daemon started as a program is (never through a shell),
// so that services and their callers meet on it as two programs do on the desktop's.
#include <QDBusConnection>
#include <QString>
#include <QStringList>
#include <sys/types.h>

struct PrivateBus {
    QString address; // empty when the bus could not be started
    QString error;   // why
    pid_t daemon = -1;

    // Starts the daemon and waits until it listens.
    static PrivateBus start();
    // Ends the daemon.
    void stop();
};

// Connections to a bus, each one of its own as another program's is; closed when this goes.
class BusConnections {
public:
    BusConnections() = default;
    BusConnections(const BusConnections&) = delete;
    BusConnections& operator=(const BusConnections&) = delete;
    ~BusConnections() { closeAll(); }

    QDBusConnection open(const QString& address);
    void closeAll();

private:
    QStringList names_;
};
