#include "engine/SynthDriver.h"

#include "engine/CommandLine.h"
#include "platform/ChildProcess.h"

#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace {
// A launch's input as the child's standard input.
ChildProcess::Stdio stdioFor(const Launch& launch) {
    ChildProcess::Stdio stdio;
    if (launch.input) {
        stdio.input = ChildProcess::Stdio::Input::Memory;
        stdio.memory = *launch.input;
    }
    return stdio;
}

// How long the options asked for must stay the same before a synthesizer is made ready with
// them: a bar dragged asks many times, and each start costs tens of milliseconds of processor.
constexpr int prepareDelayMs = 150;
} // namespace

SynthDriver::SynthDriver(QObject* parent) : QObject(parent) {
    prepareSoon_ = new QTimer(this);
    prepareSoon_->setSingleShot(true);
    prepareSoon_->setInterval(prepareDelayMs);
    connect(prepareSoon_, &QTimer::timeout, this, [this] { makeReady(ready_, wanted_, true); });
}

SynthDriver::~SynthDriver() = default;

std::unique_ptr<ChildProcess> SynthDriver::startReading(const QStringList& options,
                                                        bool endsWithProgram, QString* error) {
    auto process = std::make_unique<ChildProcess>();
    process->setEndsWithProgram(endsWithProgram);
    ChildProcess::Stdio stdio;
    stdio.input = ChildProcess::Stdio::Input::Pipe;
    if (!process->start(enginePath_, preparedArguments(options), stdio, error)) return nullptr;
    return process;
}

std::unique_ptr<ChildProcess> SynthDriver::takeReady(Ready& ready, const QStringList& options) {
    std::unique_ptr<ChildProcess> process;
    // One that has ended (killed, crashed) but is not collected yet would take no text.
    if (ready.process && !ready.process->hasEnded() && ready.options == options)
        process = std::move(ready.process);
    // One made ready with other options never gets a text: it ends here, unheard.
    ready.process.reset();
    return process;
}

void SynthDriver::makeReady(Ready& ready, const QStringList& options, bool endsWithProgram) {
    // Only options that read their text from standard input as they would read it as their last
    // argument get a synthesizer ahead of the text.
    if (enginePath_.isEmpty() || options.isEmpty() || !readsInputAsArgument(options)) {
        ready.process.reset();
        return;
    }
    if (ready.process && !ready.process->hasEnded() && ready.options == options) return;
    ready.process = startReading(options, endsWithProgram, nullptr);
    ready.options = options;
}

void SynthDriver::prepare(const QStringList& options) {
    wanted_ = options;
    prepareSoon_->start();
}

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

bool SynthDriver::findEngine(const QStringList& locations, QString* error) {
    if (!enginePath_.isEmpty()) return true;
    if (std::optional<QString> found = findSynthesizer(locations, error)) {
        enginePath_ = *found;
        return true;
    }
    if (!locations.isEmpty()) enginePath_ = locations.last();
    return false;
}

std::unique_ptr<ChildProcess> SynthDriver::startWithText(Ready& ready, const QStringList& options,
                                                         const QByteArray& text,
                                                         bool endsWithProgram, QString* error) {
    // A synthesizer made ready that ended before its text arrived, or whose input is gone, is
    // replaced by one started now: the text is never lost on the way.
    std::unique_ptr<ChildProcess> process = takeReady(ready, options);
    if (process && !process->writeInput(text)) process.reset();
    if (!process) {
        process = startReading(options, endsWithProgram, error);
        if (process) process->writeInput(text);
    }
    if (process) process->closeInput();
    return process;
}

void SynthDriver::runWait(const SynthCommand& command) {
    std::unique_ptr<ChildProcess> process;
    QString error;
    // An empty text read from standard input makes no sound at all, where the same text as an
    // argument makes a moment of silence: it goes as an argument, as do commands without a text
    // and those whose options would read a text on standard input otherwise than as their last
    // argument.
    const bool piece = command.endsWithText && !command.text().isEmpty() &&
                       readsInputAsArgument(command.options());
    Launch launch;
    if (piece) {
        launch = {preparedArguments(command.options()), command.text().toUtf8()};
        process = startWithText(ready_, command.options(), *launch.input, true, &error);
    } else {
        launch = launchFor(command);
        process = std::make_unique<ChildProcess>();
        if (!process->start(enginePath_, launch.args, stdioFor(launch), &error)) process.reset();
    }
    if (!process) {
        emit startFailed(error);
        return;
    }
    ChildProcess* p = process.get();
    waiting_.append(p);
    emit processStarted(launch);
    // This piece took the synthesizer made ready: another is made ready for the likeliest next
    // piece while it speaks, so that the next one need not wait for a start.
    if (piece) prepareSoon_->start();
    if (p->isRunning()) {
        // A nested loop keeps every window event served while the synthesizer speaks. It ends
        // with this process alone: a wait nested inside it ends with its own.
        QEventLoop loop;
        connect(p, &ChildProcess::finished, &loop, [this, &loop, &launch] {
            emit processExited(launch);
            loop.quit();
        });
        loop.exec();
    }
    waiting_.removeOne(p);
    emit processEnded();
}

bool SynthDriver::runNoWait(const QString& text, const QString& voice, NoWait how) {
    const SynthCommand command = echoCommand(text, voice);
    // Echoes end when they have spoken, however the program ends; one made ready and never
    // given a text ends as its input does, with the program.
    const bool prepared =
        how == NoWait::Prepared && !text.isEmpty() && readsInputAsArgument(command.options());
    Launch launch{command.args, std::nullopt};
    if (prepared) {
        launch = {preparedArguments(command.options()), text.toUtf8()};
        std::unique_ptr<ChildProcess> process =
            startWithText(readyEcho_, command.options(), *launch.input, false, nullptr);
        if (!process) return false;
        // Collected when it ends; those already ended are let go now.
        ChildProcess* p = process.get();
        connect(p, &ChildProcess::finished, this, [this, p] {
            for (auto& e : echoes_)
                if (e.get() == p) e.release()->deleteLater(); // not inside its own signal
            std::erase(echoes_, nullptr);
        });
        echoes_.push_back(std::move(process));
    } else if (!ChildProcess::startDetached(enginePath_, command.args, nullptr)) {
        return false;
    }
    emit detachedStarted(launch);
    // Keys come in runs: the next one finds a synthesizer ready.
    if (how == NoWait::Prepared) makeReady(readyEcho_, command.options(), false);
    return true;
}

void SynthDriver::stopSpeak() {
    for (ChildProcess* p : std::as_const(waiting_))
        p->terminate();
}
