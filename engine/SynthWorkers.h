#pragma once
#include "engine/SynthRequest.h"
#include "platform/Fd.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

class ChildProcess;

// Speaks pieces through libespeak-ng in processes of this program's own, each exactly as the
// espeak-ng program would speak it. For each voice a voice process (the velko-voice program,
// started afresh through ChildProcess: this program may run threads, whose locks a bare fork
// would copy held) loads the library and the voice, as espeak-ng does before it reads its text;
// for each piece that process (no thread of its own but the library's idle one) forks a copy of
// itself, which speaks the piece into a pipe and ends (VoiceServer.h). So every piece starts from
// the library's state at the start of the program's text: the library carries some of it from one
// text to the next, and nothing public resets it. The voice processes and their copies form
// process groups of their own, so that a Ctrl+C on the terminal reaches only this program, which
// ends them; a voice process also ends with this program, and a copy at its next write once
// nobody reads its pipe. They never reach for a sound server. Use it from one thread, which lives
// as long as the voice processes: the kernel ends them with the thread that started them.
class SynthWorkers {
public:
    // `program`: the voice program to start.
    explicit SynthWorkers(QString program = voiceProgram());
    // Ends them all.
    ~SynthWorkers();
    SynthWorkers(const SynthWorkers&) = delete;
    SynthWorkers& operator=(const SynthWorkers&) = delete;

    // Starts speaking the request in a copy of its voice's process (starting that first when it
    // is not running, or afresh when it has ended). Returns the reading end of a pipe
    // (close-on-exec) on which a SynthStream comes, or -1 when no copy can be started (error()
    // says why when the voice program cannot run).
    int start(const SynthRequest& request);
    // Starts the voice's process ahead of its first piece, when it is not running, so that the
    // piece starts at once. False when it cannot be started.
    bool warm(const QByteArray& voice) { return voiceFor(voice) != nullptr; }
    // Has a copy of the voice's process forked ahead of the voice's next piece, waiting for it,
    // and another forked each time one is taken, so that each piece of the voice starts without
    // a fork. Only one voice keeps a copy ahead: the one asked for last. False when the voice's
    // process cannot be started.
    bool keepCopyAhead(const QByteArray& voice);
    // Ends the voice's process and every copy it has forked, as for one that no longer makes
    // progress: the next piece of the voice starts a fresh one.
    void restart(const QByteArray& voice);
    // Ends every voice process and every copy still speaking; start() starts new ones.
    void shutdown();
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
        Fd ahead;   // a socket to its copy forked ahead, when it keeps one
    };
    Voice* voiceFor(const QByteArray& name);
    // Has the voice's process fork a copy ahead of its next piece.
    void forkAhead(Voice& voice);
    // Hands the piece to the voice's copy forked ahead, and has the next one forked: the reading
    // end of its pipe, or -1 when it keeps none or that copy has gone.
    int startOnCopyAhead(Voice& voice, int requestFd);
    void drop(Voice* voice);

    QString program_;
    QString error_;
    std::vector<Voice> voices_; // the one used last, last
    // Voice processes sent away, not collected yet: their process groups are still theirs.
    std::vector<std::unique_ptr<ChildProcess>> leaving_;
    QByteArray ahead_; // the voice that keeps a copy ahead
};
