#pragma once
#include "engine/SynthRequest.h"
#include "platform/Fd.h"

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <memory>
#include <vector>

class ChildProcess;

// Speaks pieces through libespeak-ng in processes of this program's own, each exactly as the
// espeak-ng program would speak it. For each voice a voice process (the velko-voice program,
// started afresh through ChildProcess: this program may run threads, whose locks a bare fork
// would copy held) loads the library and the voice, as espeak-ng does before it reads its text;
// for each piece one of its servers (copies forked once, without the library's idle thread)
// speaks the piece into a pipe and puts its memory back as it was before it (VoiceServer.h). So
// every piece starts from the library's state at the start of the program's text: the library
// carries some of it from one text to the next, and nothing public resets it. The voice processes
// and their servers form process groups of their own, so that a Ctrl+C on the terminal reaches
// only this program, which ends them; a voice process also ends with this program (its servers
// when their socket closes), and a piece stops at its next write once nobody reads its pipe. They
// never reach for a sound server. Use it from one thread, which lives as long as the voice
// processes: the kernel ends them with the thread that started them.
class SynthWorkers {
public:
    // `program`: the voice program to start.
    explicit SynthWorkers(QString program = voiceProgram());
    // Ends them all.
    ~SynthWorkers();
    SynthWorkers(const SynthWorkers&) = delete;
    SynthWorkers& operator=(const SynthWorkers&) = delete;

    // Starts speaking the request in a server of its voice's process (starting that first when it
    // is not running, or afresh when it has ended). Returns the reading end of a pipe
    // (close-on-exec) on which a SynthStream comes, or -1 when it cannot be sent (error()
    // says why when the voice program cannot run).
    int start(const SynthRequest& request);
    // Starts the voice's process ahead of its first piece, when it is not running, so that the
    // piece starts at once. False when it cannot be started.
    bool warm(const QByteArray& voice) { return voiceFor(voice) != nullptr; }
    // Ends the voice's process and every server or copy it has forked, as for one that no longer
    // makes progress: the next piece of the voice starts a fresh one.
    void restart(const QByteArray& voice);
    // Ends every voice process and every copy still speaking; start() starts new ones.
    void shutdown();
    // How many pieces of one voice are spoken at a time (1 by default), each by a server that
    // speaks them one after another without a fork (VoiceServer.h); 0 forks a copy for each
    // piece. For voice processes started from now on.
    void setServers(int servers) { servers_ = std::max(servers, 0); }
    // Why the last voice process could not be started; empty when none failed.
    QString error() const { return error_; }

    // Whether `enginePath` is the espeak-ng program that comes with the library this program is
    // built with: the one whose sound the library makes sample for sample.
    static bool standFor(const QString& enginePath);
    // Where the velko-voice program is: installed beside this program, or, for a program run
    // from the build that made it with none beside it, in that build.
    static QString voiceProgram();

    // Voice processes kept at a time; the one used longest ago goes first.
    static constexpr size_t maxVoices = 4;

private:
    struct Voice {
        QByteArray name;
        std::unique_ptr<ChildProcess> process;
        Fd control; // a socket to the voice process
    };
    Voice* voiceFor(const QByteArray& name);
    void drop(Voice* voice);

    QString program_;
    QString error_;
    int servers_ = 1;
    std::vector<Voice> voices_; // the one used last, last
    // Voice processes sent away, not collected yet: their process groups are still theirs.
    std::vector<std::unique_ptr<ChildProcess>> leaving_;
};
