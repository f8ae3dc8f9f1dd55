/*
 * Starts a private dbus-daemon through spawnProgram and takes its address from the first line it
 * prints. It also opens named connections to a bus and closes them together. start() reports
 * failure only through the returned struct: address stays empty and error says why.
 */
#include "PrivateBus.h"

#include "Spawn.h"
#include <utility>

#include <QStandardPaths>
#include <unistd.h>

PrivateBus PrivateBus::start() {
    PrivateBus bus;
    const QString program = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    // When dbus-daemon is not found, the error is only the program's name.
    if (program.isEmpty()) {
        bus.error = QStringLiteral("dbus-daemon");
        return bus;
    }
    int out = -1;
    bus.daemon = spawnProgram(program,
                              {QStringLiteral("--session"), QStringLiteral("--nofork"),
                               QStringLiteral("--print-address=1")},
                              QProcessEnvironment::systemEnvironment(), &out, &bus.error);
    if (bus.daemon < 0) return bus;
    // The daemon writes its address once it listens.
    QByteArray line;
    char c = 0;
    // Reads one byte at a time up to the first newline, blocking until the daemon prints or closes
    // its output; end of output or a failed read also ends the line.
    while (::read(out, &c, 1) == 1 && c != '\n')
        line.append(c);
    ::close(out);
    bus.address = QString::fromUtf8(line);
    if (bus.address.isEmpty()) bus.error = QStringLiteral("dbus-daemon gave no address");
    return bus;
}

void PrivateBus::stop() {
    // daemon is -1 after a failed start, and is reset here, so a second stop does nothing.
    if (daemon > 0) endProcess(daemon);
    daemon = -1;
}

QDBusConnection BusConnections::open(const QString& address) {
    // Names are the process's own: unique across every test that opens connections.
    static int count = 0;
    // The counter never resets, so the names c1, c2, … never repeat, and Qt keys connections by
    // name.
    const QString name = QStringLiteral("c%1").arg(++count);
    names_.append(name);
    return QDBusConnection::connectToBus(address, name);
}

void BusConnections::closeAll() {
    // Empties names_ before disconnecting, so a second closeAll disconnects nothing.
    for (const QString& name : std::exchange(names_, {}))
        QDBusConnection::disconnectFromBus(name);
}
