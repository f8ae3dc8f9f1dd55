/*
 * Runs the espeak-ng program for one piece with its standard output piped, and turns that output
 * into samples through a WavStream as it arrives. Both the pipe's outputReady and the process's
 * finished become changed(), so the owner checks read() and state() after either one.
 */
#include "engine/ProcessSynthesis.h"

#include <QCoreApplication>
#include <cstring>

ProcessSynthesis::ProcessSynthesis(const QString& text) : text_(text) {
    connect(&process_, &ChildProcess::outputReady, this, &PieceSynthesis::changed);
    connect(&process_, &ChildProcess::finished, this, [this] {
        exited_ = true;
        // Only a death by signal counts as an error here; the message cuts the piece's text to 80
        // characters.
        if (process_.killedBySignal())
            error_ = QCoreApplication::translate(
                         "SpeechExport",
                         "The synthesizer ended with signal %1 (%2) while speaking \"%3\".")
                         .arg(process_.exitSignal())
                         .arg(QString::fromLocal8Bit(strsignal(process_.exitSignal())))
                         .arg(text_.left(80));
        emit changed();
    });
}

std::unique_ptr<ProcessSynthesis> ProcessSynthesis::start(const QString& program,
                                                          const Launch& launch, const QString& text,
                                                          QString* error) {
    std::unique_ptr<ProcessSynthesis> s(new ProcessSynthesis(text));
    ChildProcess::Stdio stdio;
    stdio.outputPipe = true;
    stdio.noSoundServer = true; // its sound comes on standard output
    if (launch.input) {
        stdio.input = ChildProcess::Stdio::Input::Memory;
        stdio.memory = *launch.input;
    }
    if (!s->process_.start(program, launch.args, stdio, error)) return nullptr;
    return s;
}

void ProcessSynthesis::read(QByteArray& samples) {
    if (paused_ || outputEnded_ || !error_.isEmpty()) return;
    QByteArray& bytes = readBuffer();
    bytes.resize(0);
    // A false return marks the end of output; whatever this call read is still fed below.
    if (!process_.readOutput(bytes, readBytes)) outputEnded_ = true;
    // A false feed counts as an error only when the stream's state is Failed.
    if (!wav_.feed(bytes, samples) && wav_.state() == WavStream::State::Failed)
        error_ = wav_.error();
}

PieceSynthesis::State ProcessSynthesis::state() const {
    if (!error_.isEmpty()) return State::Failed;
    // Done needs both the end of output and the exit; an error outranks both.
    return outputEnded_ && exited_ ? State::Done : State::Running;
}

void ProcessSynthesis::setReadingPaused(bool paused) {
    paused_ = paused;
    process_.setReadingPaused(paused);
}
