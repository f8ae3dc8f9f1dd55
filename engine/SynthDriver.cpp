#include "engine/SynthDriver.h"

#include "platform/ChildProcess.h"
#include "platform/Dialogs.h"

#include <QEventLoop>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

Launch launchFor(const SynthCommand& command) {
    if (!command.endsWithText) return {command.args, std::nullopt};
    QByteArray text = command.text().toUtf8();
    if (text.size() <= maxTextArgumentBytes) return {command.args, std::nullopt};
    return {command.options() << QStringLiteral("--stdin"), std::move(text)};
}

SynthDriver::SynthDriver(Dialogs& dialogs, QObject* parent) : QObject(parent), dialogs_(dialogs) {}

SynthDriver::~SynthDriver() = default;

std::optional<QString> findSynthesizer(const QStringList& locations, QString* error) {
    int lastError = ENOENT;
    for (const QString& location : locations) {
        int fd = ::open(QFile::encodeName(location).constData(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            ::close(fd);
            return location;
        }
        lastError = errno;
    }
    if (error)
        *error = QString::fromLocal8Bit(std::strerror(lastError)) + u' ' +
                 (locations.isEmpty() ? QString() : locations.last());
    return std::nullopt;
}

bool SynthDriver::findEngine(const QStringList& locations) {
    if (!enginePath_.isEmpty()) return true;
    QString error;
    if (std::optional<QString> found = findSynthesizer(locations, &error)) {
        enginePath_ = *found;
        return true;
    }
    if (!locations.isEmpty()) enginePath_ = locations.last();
    dialogs_.message(error);
    dialogs_.endProgram(1);
    return false;
}

void SynthDriver::runWait(const SynthCommand& command) {
    const Launch launch = launchFor(command);
    auto process = std::make_unique<ChildProcess>();
    QString error;
    if (!process->start(enginePath_, launch.args, &error,
                        launch.input ? &*launch.input : nullptr)) {
        dialogs_.message(error);
        dialogs_.endProgram(1);
        return;
    }
    ChildProcess* p = process.get();
    waiting_.append(p);
    emit processStarted(command.args);
    if (p->isRunning()) {
        // A nested loop keeps every window event served while the synthesizer speaks. It ends
        // with this process alone: a wait nested inside it ends with its own.
        QEventLoop loop;
        connect(p, &ChildProcess::finished, &loop, [this, &loop, &command] {
            emit processExited(command.args);
            loop.quit();
        });
        loop.exec();
    }
    waiting_.removeOne(p);
    emit processEnded();
}

bool SynthDriver::runNoWait(const QString& a, const QString& v) {
    const QStringList args = echoCommand(a, v).args;
    if (!ChildProcess::startDetached(enginePath_, args, nullptr)) return false;
    emit detachedStarted(args);
    return true;
}

void SynthDriver::stopSpeak() {
    for (ChildProcess* p : std::as_const(waiting_))
        p->terminate();
}
