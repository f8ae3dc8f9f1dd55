/*
 * Runs pulseaudio as a child QProcess inside a private temporary folder, which serves as its home,
 * runtime, configuration and state folder. The server loads a null sink at the class rate and a
 * unix socket protocol module that listens in that folder. start() builds the environment and the
 * arguments, then waits for the socket file to appear. stop() ends the process; start() calls it
 * on failure, and so does the destructor. address() and environment() point clients at the socket
 * that start() creates.
 */
#include "NullSinkServer.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <csignal>
#include <sys/prctl.h>

bool NullSinkServer::start(QString* error) {
    if (!dir_.isValid()) {
        *error = QStringLiteral("no temporary folder for the sound server");
        return false;
    }
    // Limits the folder to its owner, because it becomes the server's runtime folder and holds its
    // socket.
    QFile::setPermissions(dir_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString dir = dir_.path();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Points home and the XDG folders at the temporary folder, then drops the variables that name
    // a display, another server or another runtime path.
    for (const char* name : {"HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "XDG_STATE_HOME"})
        env.insert(QString::fromLatin1(name), dir);
    for (const char* name : {"DISPLAY", "PULSE_SERVER", "PULSE_RUNTIME_PATH"})
        env.remove(QString::fromLatin1(name));
    server_.setProcessEnvironment(env);
    // Output and errors share one log file, which is read back into `error` when start fails.
    const QString log = dir + QStringLiteral("/server.log");
    server_.setStandardOutputFile(log);
    server_.setStandardErrorFile(log);
    // The server ends with the program that started it, even one that is killed.
    server_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    server_.start(QStringLiteral("pulseaudio"),
                  {QStringLiteral("-n"), QStringLiteral("--daemonize=no"),
                   QStringLiteral("--system=false"), QStringLiteral("--exit-idle-time=-1"),
                   QStringLiteral("--use-pid-file=false"), QStringLiteral("--log-target=stderr"),
                   QStringLiteral("--load=module-null-sink sink_name=velko_sink rate=%1 "
                                  "channels=1 format=s16le norewinds=%2")
                       .arg(rate)
                       .arg(rewinds_ ? 0 : 1),
                   QStringLiteral("--load=module-native-protocol-unix auth-anonymous=1 socket=") +
                       dir + QStringLiteral("/native")});
    // Ready once its socket exists.
    const QString socket = dir + QStringLiteral("/native");
    // Checks every 10 ms, at most 1000 times (about 10 s), and gives up early if the process stops
    // running.
    if (server_.waitForStarted())
        for (int i = 0; i < 1000 && server_.state() == QProcess::Running; ++i) {
            if (QFileInfo::exists(socket)) return true;
            QThread::msleep(10);
        }
    // An unopenable log adds nothing after the QProcess error string.
    QFile f(log);
    *error = QStringLiteral("the sound server did not start: ") + server_.errorString() +
             QStringLiteral("\n") +
             (f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString());
    // Also ends a server that runs but never made its socket.
    stop();
    return false;
}

void NullSinkServer::stop() {
    // Before start, or after an earlier stop, this returns at once.
    if (server_.state() == QProcess::NotRunning) return;
    server_.terminate();
    // Gives SIGTERM 3 s; after SIGKILL it waits with QProcess's default time-out.
    if (!server_.waitForFinished(3000)) {
        server_.kill();
        server_.waitForFinished();
    }
}

QProcessEnvironment NullSinkServer::environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PULSE_SERVER"), address());
    return env;
}
