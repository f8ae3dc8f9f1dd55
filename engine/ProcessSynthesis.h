#pragma once
#include "engine/PieceSynthesis.h"
#include "engine/SynthCommand.h"
#include "platform/ChildProcess.h"

#include <memory>

// A piece spoken by the espeak-ng program, its sound read as a WAV stream from its standard
// output.
class ProcessSynthesis : public PieceSynthesis {
    Q_OBJECT
public:
    // Starts `program` with `launch` (which writes its sound to standard output); null with the
    // system's reason when it cannot start. `text` names the piece in messages.
    static std::unique_ptr<ProcessSynthesis> start(const QString& program, const Launch& launch,
                                                   const QString& text, QString* error);

    void read(QByteArray& samples) override;
    State state() const override;
    std::optional<WavFormat> format() const override { return wav_.format(); }
    QString error() const override { return error_; }
    void setReadingPaused(bool paused) override;
    void terminate() override { process_.terminate(); }

private:
    explicit ProcessSynthesis(const QString& text);

    ChildProcess process_;
    WavStream wav_;
    QString text_;
    QString error_;
    bool paused_ = false;
    bool outputEnded_ = false;
    bool exited_ = false;
};
