#pragma once
#include "platform/SoundFormat.h"
#include "platform/SoundSink.h"
#include "platform/SoundTags.h"

#include <QString>
#include <functional>
#include <vector>

struct sf_private_tag;
struct SRC_STATE_tag;

// A sound file written through libsndfile in the format its name asks for. The sound goes into a
// temporary file beside the target, which takes the target's name only on commit: a save that is
// cancelled or fails leaves no file behind and an older file of that name untouched. Tags, when
// asked for, are written into the temporary file before it takes the target's name, so that a
// file whose tags fail is not kept either.
class SoundFileWriter : public SoundSink {
public:
    SoundFileWriter() = default;
    SoundFileWriter(const SoundFileWriter&) = delete;
    SoundFileWriter& operator=(const SoundFileWriter&) = delete;
    // Whatever was not committed is removed.
    ~SoundFileWriter() override;

    // Checks the name's extension and creates the temporary file in the target's folder, so that
    // a folder that cannot be written is known before any sound is made. Forgets the tags of an
    // earlier file.
    bool create(const QString& path, QString* error);

    // What the file's tags are to say, asked for on commit once all the sound is in (so that
    // they can tell where its chapters begin). None by default: then the file gets no tags.
    using TagSource = std::function<SoundTags()>;
    void setTagSource(TagSource tags) { tags_ = std::move(tags); }

    bool begin(int sampleRate, int channels, QString* error) override;
    bool write(std::span<const qint16> samples, QString* error) override;
    bool commit(QString* error) override;
    void abort() override;

    // Where the sound is being written until it is committed.
    const QString& temporaryPath() const { return temp_; }
    // The sound given so far: its frames (samples of every channel at one instant) and their
    // rate, as begin() was told it (before any conversion).
    qint64 framesWritten() const { return frames_; }
    int sampleRate() const { return rate_; }

private:
    bool failed(const QString& reason, QString* error);
    bool encode(std::span<const qint16> samples, QString* error);
    bool resampleAndEncode(std::span<const qint16> samples, bool last, QString* error);

    QString path_;
    QString temp_;
    SoundFormat format_ = SoundFormat::Wav;
    int fd_ = -1;
    int channels_ = 1;
    int rate_ = 0;
    qint64 frames_ = 0;
    TagSource tags_;
    sf_private_tag* file_ = nullptr;
    // Opus takes only a few sample rates: other rates are converted on the way in.
    SRC_STATE_tag* resampler_ = nullptr;
    double ratio_ = 1.0;
    std::vector<float> in_, out_;
    std::vector<qint16> converted_;
};
