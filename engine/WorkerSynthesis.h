#pragma once
#include "engine/PieceSynthesis.h"
#include "engine/SynthStream.h"
#include "platform/Fd.h"

class QSocketNotifier;

// A piece spoken by a server (or a copy) of a voice process of SynthWorkers, read from its pipe.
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

    Fd fd_;
    QSocketNotifier* notifier_ = nullptr;
    SynthStream stream_;
    std::optional<WavFormat> format_;
    QString text_;
    QString error_;
    bool paused_ = false;
    bool ended_ = false;
};
