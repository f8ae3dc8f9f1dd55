#pragma once
#include "engine/PieceSynthesis.h"
#include "engine/SynthRequest.h"
#include "engine/SynthStream.h"

#include <QByteArray>
#include <sys/types.h>
#include <vector>

class QSocketNotifier;

// Speaks pieces through libespeak-ng in processes of this program's own, each exactly as the
// espeak-ng program would speak it. For each voice a voice process (the velko-voice program,
// started afresh: this program may run threads, whose locks a bare fork would copy held) loads
// the library and the voice, as espeak-ng does before it reads its text; for each piece that
// process (no thread of its own but the library's idle one) forks a copy of itself, which speaks
// the piece into a pipe and ends. So every piece starts from the library's state at the start of
// the program's text: the library carries some of it from one text to the next, and nothing public
// resets it. The voice processes and their copies form process groups of their own, so that a
// Ctrl+C on the terminal reaches only this program, which ends them; a voice process also ends with
// this program, and a copy at its next write once nobody reads its pipe. Use it from one thread,
// which lives as long as the voice processes: the kernel ends them with the thread that forked
// them.
class SynthWorkers {
public:
    SynthWorkers() = default;
    // Ends them all.
    ~SynthWorkers();
    SynthWorkers(const SynthWorkers&) = delete;
    SynthWorkers& operator=(const SynthWorkers&) = delete;

    // Starts speaking the request in a copy of its voice's process (forking that first when it
    // is not running). Returns the reading end of a pipe (close-on-exec) on which a SynthStream
    // comes, or -1 when no copy can be started.
    int start(const SynthRequest& request);
    // Forks the voice's process ahead of its first piece, when it is not running, so that the
    // piece starts at once. False when it cannot be forked.
    bool warm(const QByteArray& voice) { return voiceFor(voice) != nullptr; }
    // Ends every voice process and every copy still speaking; start() forks new ones.
    void shutdown();

    // Whether `enginePath` is the espeak-ng program that comes with the library this program is
    // built with: the one whose sound the library makes sample for sample.
    static bool standFor(const QString& enginePath);

    // The voice process's own work, in the velko-voice program: the library and the voice
    // loaded, then a copy forked for each piece that comes on its socket, until the socket
    // closes.
    static int serveVoice(const QByteArray& voice);
    // Where the velko-voice program is: installed beside this program, or, for a program run
    // from the build that made it with none beside it, in that build.
    static QString voiceProgram();

    // Voice processes kept at a time; the one used longest ago goes first.
    static constexpr size_t maxVoices = 4;

private:
    struct Voice {
        QByteArray name;
        pid_t pid = -1;
        int control = -1; // a socket to the voice process
    };
    Voice* voiceFor(const QByteArray& name);
    // Ends a voice process, with its copies, and collects it.
    static void end(pid_t pid);

    std::vector<Voice> voices_; // the one used last, last
    // Voice processes sent away, not collected yet: their process groups are still theirs.
    std::vector<pid_t> leaving_;
};

// A piece spoken by a copy of a voice process of SynthWorkers, read from its pipe.
class WorkerSynthesis : public PieceSynthesis {
    Q_OBJECT
public:
    // Reads the stream on `fd`, which it owns. `text` names the piece in messages.
    WorkerSynthesis(int fd, const QString& text);
    ~WorkerSynthesis() override;

    void read(QByteArray& samples) override;
    // Reads what has come and hands each record on to `out` in its order: the rate, the samples
    // and the words among them. Nothing while reading is paused.
    void readInto(SynthOutput& out);
    State state() const override;
    std::optional<WavFormat> format() const override { return format_; }
    QString error() const override { return error_; }
    void setReadingPaused(bool paused) override;
    // Closes the pipe: the copy ends at its next write.
    void terminate() override;

private:
    void close();

    int fd_;
    QSocketNotifier* notifier_ = nullptr;
    SynthStream stream_;
    std::optional<WavFormat> format_;
    QString text_;
    QString error_;
    bool paused_ = false;
    bool ended_ = false;
};
