#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

// The format a WAV header gives its samples.
struct WavFormat {
    int channels = 0;
    int sampleRate = 0;
    int bitsPerSample = 0;
    bool operator==(const WavFormat&) const = default;
};

// Reads a WAV stream as it arrives from a pipe, in pieces of any size: the header first, then
// the samples of its data chunk. A stream cannot say how long it is before it has ended, so a
// data length of 0 or one near 2^31 (what the synthesizer writes to a pipe) means "to the end of
// the stream"; any other length ends the samples there. Only 16-bit PCM is taken.
class WavStream {
public:
    // NotWav: the stream does not begin as a WAV stream (a synthesizer that printed something
    // else, or nothing usable); Failed: a WAV stream that cannot be taken.
    enum class State { Header, Data, Done, NotWav, Failed };

    // Takes the next bytes of the stream and appends the whole samples among them to `samples`
    // (little-endian 16-bit, as in the file). A byte that starts a sample waits for the next.
    // Returns false once the stream has failed or is no WAV stream; error() says why.
    bool feed(QByteArrayView bytes, QByteArray& samples);

    State state() const { return state_; }
    // Known once the data chunk has begun.
    const std::optional<WavFormat>& format() const { return format_; }
    const QString& error() const { return error_; }

    // The header grows no larger than this while its data chunk is looked for.
    static constexpr qsizetype maxHeaderBytes = 1 << 16;

private:
    bool parseHeader();
    bool fail(const QString& why, State state = State::Failed);

    State state_ = State::Header;
    QByteArray header_;
    qsizetype headerPos_ = 12; // the next chunk of the header, past "RIFF", its size, "WAVE"
    std::optional<WavFormat> format_;
    qint64 dataLeft_ = -1; // bytes of data still to come, -1 when the stream's end decides
    QByteArray odd_;       // the first byte of a sample whose second has not come yet
    QString error_;
};
