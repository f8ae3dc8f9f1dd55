/*
 * Gives the test helpers their workings. run and waitUntil wrap QProcess and polling for one-off
 * helper programs, and Child owns a long-lived process that it stops on demand or on destruction.
 * SessionBus, startSoundServer and XSession each start their server through a Child, then poll
 * until it answers. endProcessesMarked finds leftovers by scanning the environments in /proc for a
 * marker entry, so processes detached from their parents are found too. selectionOwned and
 * grabWindow each open a short xcb connection to the display named in the environment, ask one
 * thing and disconnect.
 */
#include "session.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QThread>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <utility>
#include <xcb/xcb.h>

RunResult run(const QString& program, const QStringList& args, const QProcessEnvironment& env,
              const QByteArray& input, int timeoutMs, const QString& workingDir) {
    // Static, so E2E_TRACE is read only once, on the first call.
    static const bool trace = qEnvironmentVariableIsSet("E2E_TRACE");
    if (trace)
        std::fprintf(stderr, "run: %s %s\n", qPrintable(program), qPrintable(args.join(u' ')));
    RunResult result;
    QProcess p;
    p.setProcessEnvironment(env);
    if (!workingDir.isEmpty()) p.setWorkingDirectory(workingDir);
    p.start(program, args);
    if (!p.waitForStarted(timeoutMs)) {
        result.err = p.errorString().toUtf8();
        return result;
    }
    if (!input.isEmpty()) p.write(input);
    // Closing the write channel even with no input gives the program end-of-file at once, so one
    // that reads standard input does not wait forever.
    p.closeWriteChannel();
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        // The bounded wait reaps the killed process; whatever it had written is not returned.
        p.waitForFinished(2000);
        result.err = "timed out: " + program.toUtf8();
        // Said at once: a helper that hangs is the first thing to know when a test fails.
        std::fprintf(stderr, "killed after %d ms: %s %s\n", timeoutMs, qPrintable(program),
                     qPrintable(args.join(u' ')));
        return result;
    }
    result.out = p.readAllStandardOutput();
    result.err = p.readAllStandardError();
    // A crash leaves exitCode at -1, so ok() is false even though QProcess reports some code.
    if (p.exitStatus() == QProcess::NormalExit) result.exitCode = p.exitCode();
    return result;
}

bool waitUntil(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        // done is checked once more past the deadline, so a condition that came true during the
        // last sleep still counts. With timeoutMs 120, the checks fall at about 0, 50, 100 and 150
        // ms, and the fifth one decides.
        if (clock.elapsed() > timeoutMs) return done();
        QThread::msleep(50);
    }
    return true;
}

void pause(int ms) {
    QThread::msleep(ms);
}

bool Child::start(const QString& program, const QStringList& args, const QProcessEnvironment& env,
                  QString* error, const QString& outputFile) {
    // Stopping first means a Child that is started again ends its earlier process before replacing
    // it.
    stop();
    process_ = std::make_unique<QProcess>();
    process_->setProcessEnvironment(env);
    process_->setProcessChannelMode(QProcess::SeparateChannels);
    // Standard error is thrown away; only standard output can be read back or sent to a file.
    process_->setStandardErrorFile(QProcess::nullDevice());
    if (!outputFile.isEmpty()) process_->setStandardOutputFile(outputFile);
    process_->start(program, args);
    if (process_->waitForStarted(10000)) return true;
    if (error) *error = program + QStringLiteral(": ") + process_->errorString();
    // A process that did not start within 10 s is dropped, so running() is then false and pid() is
    // 0.
    process_.reset();
    return false;
}

bool Child::running() const {
    return process_ && process_->state() != QProcess::NotRunning;
}

qint64 Child::pid() const {
    return process_ ? process_->processId() : 0;
}

bool Child::waitForEnd(int timeoutMs) {
    if (!running()) return true;
    return process_->waitForFinished(timeoutMs);
}

int Child::exitCode() const {
    return process_ ? process_->exitCode() : -1;
}

bool Child::crashed() const {
    return process_ && process_->exitStatus() == QProcess::CrashExit;
}

void Child::feed(const QByteArray& input) {
    if (!running()) return;
    process_->write(input);
    process_->waitForBytesWritten(5000);
    process_->closeWriteChannel();
}

QByteArray Child::readOutput() {
    // Bytes that waitForLine left behind come first and are handed out only once, because the
    // exchange empties the buffer.
    QByteArray out = std::exchange(unread_, QByteArray());
    if (!process_) return out;
    // A zero timeout lets QProcess take in what has already arrived without blocking.
    process_->waitForReadyRead(0);
    return out + process_->readAllStandardOutput();
}

QByteArray Child::waitForLine(int timeoutMs) {
    QByteArray out;
    waitUntil(
        [&] {
            out += readOutput();
            // Ending the wait when the process ends keeps a dead helper from costing the whole
            // timeout.
            return out.contains('\n') || !running();
        },
        timeoutMs);
    const qsizetype end = out.indexOf('\n');
    if (end < 0) return {};
    // With "42\nabc" read, "42" is returned and "abc" is kept for the next read.
    unread_ = out.mid(end + 1);
    return out.left(end);
}

void Child::stop() {
    if (!running()) return;
    process_->terminate();
    // SIGTERM gets three seconds; after that SIGKILL and another three-second wait.
    if (!process_->waitForFinished(3000)) {
        process_->kill();
        process_->waitForFinished(3000);
    }
}

bool SessionBus::start(const QProcessEnvironment& base, QString* error) {
    // The bus writes its address once it listens.
    if (!daemon_.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--session"), QStringLiteral("--nofork"),
                        QStringLiteral("--print-address=1")},
                       base, error))
        return false;
    // With --print-address=1 the daemon writes its address to file descriptor 1, which is this
    // Child's standard output, as a single line.
    address_ = QString::fromUtf8(daemon_.waitForLine().trimmed());
    if (!address_.isEmpty()) return true;
    if (error) *error = QStringLiteral("dbus-daemon gave no address");
    return false;
}

QProcessEnvironment SessionBus::env(const QProcessEnvironment& base) const {
    // A copy of base with only the bus address set.
    QProcessEnvironment e = base;
    e.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address_);
    return e;
}

bool startSoundServer(Child& server, QProcessEnvironment& env, const QString& dir,
                      const QStringList& modules, QString* error) {
    if (!QDir().mkpath(dir)) {
        if (error) *error = QStringLiteral("cannot make ") + dir;
        return false;
    }
    // The folder holds the server's socket, so only its owner may use it.
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString socket = dir + QStringLiteral("/native");
    QProcessEnvironment serverEnv = env;
    // Pointing HOME and the XDG folders at dir keeps the server from reading or writing anything
    // of the user's.
    for (const char* name : {"HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "XDG_STATE_HOME"})
        serverEnv.insert(QString::fromLatin1(name), dir);
    // Without DISPLAY the server does not attach itself to an X display.
    serverEnv.remove(QStringLiteral("DISPLAY"));
    // -n skips the default configuration, so only the modules listed here load; an exit-idle time
    // of -1 keeps the server running with no clients.
    QStringList args = {QStringLiteral("-n"),
                        QStringLiteral("--daemonize=no"),
                        QStringLiteral("--system=false"),
                        QStringLiteral("--exit-idle-time=-1"),
                        QStringLiteral("--use-pid-file=false"),
                        QStringLiteral("--disable-shm=yes")};
    for (const QString& module : modules)
        args.append(QStringLiteral("--load=") + module);
    // The native protocol goes last, with anonymous access on a socket inside dir; that socket
    // becomes PULSE_SERVER.
    args.append(QStringLiteral("--load=module-native-protocol-unix auth-anonymous=1 socket=") +
                socket);
    if (!server.start(QStringLiteral("pulseaudio"), args, serverEnv, error)) return false;
    env.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + socket);
    // The poll ends on a pactl success or on the server's exit; the second running() check tells
    // the two apart, so a server that died yields false.
    if (waitUntil([&] {
            return run(QStringLiteral("pactl"), {QStringLiteral("info")}, env).ok() ||
                   !server.running();
        }) &&
        server.running())
        return true;
    if (error) *error = QStringLiteral("the sound server did not come up");
    return false;
}

namespace {
// Processes carrying the mark that have not ended yet.
QList<pid_t> marked(const QByteArray& entry) {
    QList<pid_t> found;
    const pid_t self = ::getpid();
    for (const QString& name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool numeric = false;
        const pid_t pid = pid_t(name.toInt(&numeric));
        // Non-numeric entries of /proc are not processes; the test program itself is skipped so it
        // never signals itself.
        if (!numeric || pid == self) continue;
        QFile environ(QStringLiteral("/proc/%1/environ").arg(pid));
        // Processes whose environment cannot be read (another user's, or one already gone) are
        // passed over.
        if (!environ.open(QIODevice::ReadOnly)) continue;
        if (environ.readAll().split('\0').contains(entry) && !processEnded(pid)) found.append(pid);
    }
    return found;
}
} // namespace

void endProcessesMarked(const QString& variable, const QString& value) {
    // "variable=value" in the local 8-bit encoding: the form of one NUL-separated entry in
    // /proc/<pid>/environ.
    const QByteArray entry = (variable + u'=' + value).toLocal8Bit();
    // Each round scans afresh, signals all it finds and waits up to 3 s, so SIGKILL reaches only
    // processes that outlived SIGTERM, including ones started in the meantime.
    for (const int sig : {SIGTERM, SIGKILL}) {
        const QList<pid_t> left = marked(entry);
        if (left.isEmpty()) return;
        for (const pid_t pid : left)
            ::kill(pid, sig);
        if (waitUntil([&] { return marked(entry).isEmpty(); }, 3000)) return;
    }
}

bool selectionOwned(const QProcessEnvironment& env, const char* selection) {
    const QByteArray display = env.value(QStringLiteral("DISPLAY")).toLocal8Bit();
    xcb_connection_t* x = xcb_connect(display.constData(), nullptr);
    bool owned = false;
    if (!xcb_connection_has_error(x)) {
        const xcb_intern_atom_cookie_t name =
            xcb_intern_atom(x, 1, uint16_t(std::strlen(selection)), selection);
        if (xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(x, name, nullptr)) {
            // An atom no client has made yet names no selection anyone owns.
            if (atom->atom != XCB_ATOM_NONE) {
                const xcb_get_selection_owner_cookie_t ask = xcb_get_selection_owner(x, atom->atom);
                if (xcb_get_selection_owner_reply_t* owner =
                        xcb_get_selection_owner_reply(x, ask, nullptr)) {
                    owned = owner->owner != XCB_NONE;
                    std::free(owner);
                }
            }
            std::free(atom);
        }
    }
    // The connection is freed even when it failed, as xcb requires.
    xcb_disconnect(x);
    return owned;
}

QImage grabWindow(const QProcessEnvironment& env, const QString& window, QRect area) {
    const QByteArray display = env.value(QStringLiteral("DISPLAY")).toLocal8Bit();
    xcb_connection_t* x = xcb_connect(display.constData(), nullptr);
    QImage image;
    if (!xcb_connection_has_error(x)) {
        // The window id is parsed as a decimal number; the plane mask ~0u asks for every plane.
        const xcb_get_image_cookie_t ask = xcb_get_image(
            x, XCB_IMAGE_FORMAT_Z_PIXMAP, xcb_window_t(window.toUInt()), int16_t(area.x()),
            int16_t(area.y()), uint16_t(area.width()), uint16_t(area.height()), ~0u);
        if (xcb_get_image_reply_t* reply = xcb_get_image_reply(x, ask, nullptr)) {
            // A 24-bit screen (as the session's) holds a pixel in 32 bits, blue first: as
            // QImage::Format_RGB32 does on this machine.
            const int length = xcb_get_image_data_length(reply);
            // Only a depth-24 reply packed at 4 bytes per pixel is taken; a 10×2 area must bring
            // exactly 80 bytes, and anything else leaves the image null.
            if (reply->depth == 24 && length == area.width() * area.height() * 4) {
                image = QImage(area.size(), QImage::Format_RGB32);
                const uint8_t* data = xcb_get_image_data(reply);
                // The rows are copied into the QImage's own memory, so the image stays valid after
                // the reply is freed.
                for (int row = 0; row < area.height(); ++row)
                    std::memcpy(image.scanLine(row), data + row * area.width() * 4,
                                size_t(area.width()) * 4);
            }
            std::free(reply);
        }
    }
    xcb_disconnect(x);
    return image;
}

bool XSession::start(QString* error, QSize screen) {
    // On a loaded machine the session has once failed to come up (openbox never answered): it is
    // started afresh, up to three times in all, before the tests are given up.
    for (int attempt = 1;; ++attempt) {
        if (startOnce(error, screen)) return true;
        // Both children are stopped after a failed attempt so the next one starts clean; `error`
        // keeps the last attempt's reason.
        windowManager_.stop();
        server_.stop();
        if (attempt == 3) return false;
    }
}

bool XSession::startOnce(QString* error, QSize screen) {
    // -displayfd 1 makes Xvfb write its chosen display number to standard output, and -nolisten
    // tcp leaves it reachable only locally.
    const QProcessEnvironment base = QProcessEnvironment::systemEnvironment();
    // Xvfb picks a free display number and writes it to standard output once it is ready.
    if (!server_.start(QStringLiteral("Xvfb"),
                       {QStringLiteral("-displayfd"), QStringLiteral("1"),
                        QStringLiteral("-screen"), QStringLiteral("0"),
                        QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height()),
                        QStringLiteral("-nolisten"), QStringLiteral("tcp")},
                       base, error))
        return false;
    const QByteArray number = server_.waitForLine().trimmed();
    if (number.isEmpty()) {
        if (error) *error = QStringLiteral("Xvfb did not report a display");
        return false;
    }
    // A reported "99" becomes ":99"; env() reads display_, so it must be set before openbox
    // starts.
    display_ = u':' + QString::fromLatin1(number);

    if (!windowManager_.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")}, env(),
                              error))
        return false;
    // The window manager is up once it answers as one.
    if (!waitUntil(
            [&] { return run(QStringLiteral("wmctrl"), {QStringLiteral("-m")}, env()).ok(); })) {
        if (error) *error = QStringLiteral("openbox did not come up on ") + display_;
        return false;
    }
    return true;
}

QProcessEnvironment XSession::env() const {
    // Built from the system environment on each call, so changes made to an earlier result never
    // carry over.
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("DISPLAY"), display_);
    e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // Nothing here may reach the desktop session the tests were started from.
    e.remove(QStringLiteral("WAYLAND_DISPLAY"));
    e.remove(QStringLiteral("XAUTHORITY"));
    e.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    e.remove(QStringLiteral("PULSE_SERVER"));
    return e;
}
