/*
 * Finds, starts, waits for and stops the synthesizer as a child process. findEngine fixes its path
 * once, and runWait starts the process through ChildProcess and serves window events in a nested
 * loop until it ends. The waiting_ list is shared between runWait and stopSpeak; processes that
 * runNoWait starts detached never enter it, so stopSpeak cannot end them.
 */
#include "engine/Fshellsub.h"

#include "engine/commandline.h"
#include "platform/ChildProcess.h"
#include "platform/Dialogs.h"
#include "platform/TextView.h"

#include <QEventLoop>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

Fshellsub::Fshellsub(Dialogs& dialogs, QObject* parent) : QObject(parent), dialogs_(dialogs) {}

Fshellsub::~Fshellsub() = default;

bool Fshellsub::findEngine(const QStringList& locations) {
    // A path already found is kept, and no location is tested again.
    if (!state.enginePath.isEmpty()) return true;
    int lastError = ENOENT;
    for (const QString& location : locations) {
        state.enginePath = location;
        // Only opening for reading is tested; O_CLOEXEC keeps the descriptor out of any child
        // started while it is open.
        int fd = ::open(QFile::encodeName(location).constData(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            ::close(fd);
            return true;
        }
        lastError = errno;
    }
    // With no locations the report is ENOENT's text with nothing after it.
    dialogs_.message(QString::fromLocal8Bit(std::strerror(lastError)) + u' ' +
                     (locations.isEmpty() ? QString() : locations.last()));
    dialogs_.endProgram(1);
    return false;
}

void Fshellsub::runWait(const QString& command, const QByteArray* input) {
    const QStringList args = commandArguments(command, state.enginePath);
    // The process is owned here and destroyed when runWait returns, after it has left waiting_.
    auto process = std::make_unique<ChildProcess>();
    QString error;
    if (!process->start(state.enginePath, args, &error, input)) {
        dialogs_.message(error);
        dialogs_.endProgram(1);
        return;
    }
    ChildProcess* p = process.get();
    waiting_.append(p);
    emit processStarted(args);
    if (p->isRunning()) {
        // A nested loop keeps every window event served while the synthesizer speaks. A wait
        // nested inside this one returns first; this one then ends as soon as its own process has.
        QEventLoop loop;
        connect(p, &ChildProcess::finished, &loop, &QEventLoop::quit);
        loop.exec();
    }
    waiting_.removeOne(p);
    emit processEnded();
}

bool Fshellsub::runNoWait(const QString& a, const QString& v) {
    return ChildProcess::startDetached(state.enginePath, {QStringLiteral("-v"), v, a}, nullptr);
}

void Fshellsub::stopSpeak() {
    for (ChildProcess* p : std::as_const(waiting_))
        p->terminate();
}

void Fshellsub::focus1() {
    if (state.mainWindow) state.mainWindow->text1().setFocus();
}
