#include "engine/SynthWorkers.h"

#include "engine/VoiceWire.h"
#include "platform/ChildProcess.h"
#include "platform/MemoryFile.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <algorithm>
#include <fcntl.h>
#include <sys/socket.h>

QString SynthWorkers::voiceProgram() {
    // Installed, the voice program is beside this program, wherever the package put both; a
    // program run from the build that made it uses that build's.
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    const QString beside =
        QFileInfo(self).absolutePath() + QStringLiteral("/../" VELKO_VOICE_INSTALLED);
    const QString build = QStringLiteral(VELKO_BUILD_DIR) + QLatin1Char('/');
    if (!QFileInfo(beside).isExecutable() && self.startsWith(build))
        return QStringLiteral(VELKO_VOICE_BUILT);
    return beside;
}

SynthWorkers::SynthWorkers(QString program) : program_(std::move(program)) {}

SynthWorkers::~SynthWorkers() {
    shutdown();
}

bool SynthWorkers::standFor(const QString& enginePath) {
    const QString engine = QFileInfo(enginePath).canonicalFilePath();
    return !engine.isEmpty() &&
           engine == QFileInfo(QStringLiteral(VELKO_LIBRARY_ENGINE)).canonicalFilePath();
}

int SynthWorkers::start(const SynthRequest& request) {
    const Fd requestFd = memoryFile(VoiceWire::encoded(request), "velko-piece");
    if (!requestFd.valid()) return -1;
    // A voice process that takes no more pieces (it has ended) is ended; the piece goes to a
    // fresh one.
    for (int attempt = 0; attempt < 2; ++attempt) {
        Voice* voice = voiceFor(request.voice);
        if (!voice) return -1;
        Fd readEnd, writeEnd;
        if (!openPipe(&readEnd, &writeEnd)) return -1;
        // A larger pipe lets the copy write longer stretches between two reads of this end.
        ::fcntl(writeEnd.get(), F_SETPIPE_SZ, 1 << 18);
        if (VoiceWire::sendPiece(voice->control.get(), requestFd.get(), writeEnd.get()))
            return readEnd.release();
        drop(voice);
    }
    return -1;
}

SynthWorkers::Voice* SynthWorkers::voiceFor(const QByteArray& name) {
    auto found = std::find_if(voices_.begin(), voices_.end(),
                              [&](const Voice& v) { return v.name == name; });
    if (found != voices_.end()) {
        std::rotate(found, found + 1, voices_.end());
        return &voices_.back();
    }
    // Voice processes sent away earlier that have ended are collected; then the one used longest
    // ago is sent away, its socket closed: it forks copies for the pieces it has been sent and
    // ends, and its copies speak on.
    std::erase_if(leaving_, [](const auto& process) { return process->collect(); });
    if (voices_.size() >= maxVoices) {
        leaving_.push_back(std::move(voices_.front().process));
        voices_.erase(voices_.begin());
    }
    // Without its program no voice process can start: the pieces go to the espeak-ng program.
    if (!QFileInfo(program_).isExecutable()) return nullptr;
    int sockets[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, sockets) != 0) return nullptr;
    Fd mine(sockets[0]);
    const Fd theirs(sockets[1]);
    auto process = std::make_unique<ChildProcess>();
    ChildProcess::Stdio stdio;
    stdio.descriptor3 = theirs.get();
    stdio.ownGroup = true;
    stdio.watched = false; // collected here, once its group is no longer needed
    stdio.noSoundServer = true;
    QString why;
    if (!process->start(program_, {QString::fromLocal8Bit(name), QString::number(servers_)}, stdio,
                        &why)) {
        error_ = QCoreApplication::translate("SynthWorkers", "The voice program %1 cannot run: %2")
                     .arg(program_, why);
        return nullptr;
    }
    voices_.push_back({name, std::move(process), std::move(mine)});
    return &voices_.back();
}

void SynthWorkers::drop(Voice* voice) {
    // Its process goes with its group: the voice process and the copies it has forked.
    voices_.erase(voices_.begin() + (voice - voices_.data()));
}

void SynthWorkers::restart(const QByteArray& voice) {
    auto found = std::find_if(voices_.begin(), voices_.end(),
                              [&](const Voice& v) { return v.name == voice; });
    if (found != voices_.end()) drop(&*found);
}

void SynthWorkers::shutdown() {
    voices_.clear();
    leaving_.clear();
}
