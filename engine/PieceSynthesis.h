#pragma once
#include "engine/WavStream.h"

#include <QByteArray>
#include <QObject>
#include <optional>

// One piece's synthesis under way in another process, its sound read as it comes: the
// espeak-ng program (ProcessSynthesis) or libespeak-ng in a copy of this process
// (WorkerSynthesis).
class PieceSynthesis : public QObject {
    Q_OBJECT
public:
    // Done: all its sound has been read. Declined: it made nothing, and the program is to speak
    // the piece instead. Failed: error() says why.
    enum class State { Running, Done, Declined, Failed };

    // Appends the whole samples that have come (16-bit little-endian) to `samples`; nothing
    // while reading is paused.
    virtual void read(QByteArray& samples) = 0;
    virtual State state() const = 0;
    // Known once its first sound has come.
    virtual std::optional<WavFormat> format() const = 0;
    virtual QString error() const = 0;
    // Paused, the process waits once its pipe is full.
    virtual void setReadingPaused(bool paused) = 0;
    // Ends the process; nothing more is read.
    virtual void terminate() = 0;

signals:
    // There is sound to read, or the state may have changed.
    void changed();

protected:
    // One read of a pipe takes at most this much: about six seconds of speech.
    static constexpr qsizetype readBytes = qsizetype(1) << 18;
    // What every read on this thread goes through: it keeps its room from one read to the next.
    static QByteArray& readBuffer() {
        thread_local QByteArray buffer;
        return buffer;
    }
};
