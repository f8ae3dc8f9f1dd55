#pragma once
#include "platform/SampleQueue.h"
#include "platform/SoundFormat.h"
#include "platform/SoundSink.h"
#include "platform/SoundTags.h"

#include <QString>
#include <functional>
#include <memory>
#include <sndfile.h>
#include <vector>

struct SRC_STATE_tag;

// A sound file written through libsndfile in the format its name asks for. The sound goes into a
// file without a name in the target's folder (O_TMPFILE), which takes the target's name only on
// commit: a save that is cancelled, fails or is ended by force leaves no file behind and an older
// file of that name untouched. Where the file system has no such files, it goes into a hidden
// part file beside the target instead, and parts that a save ended by force left in that folder
// are removed as the next save there begins. Tags, when asked for, are written into the file
// before it takes the target's name, so that a file whose tags fail is not kept either. Every
// write is checked, the encoders' and TagLib's included: a full disk fails the save ("not enough
// space on FOLDER"). The encoding runs on a thread of its own (SampleQueue), beside whatever makes
// the sound: write() hands the samples over and returns; an encoder's failure is told by a later
// write() or by commit(). Use it from one thread.
class SoundFileWriter : public SoundSink {
public:
    // `unnamed`: whether the file is made without a name where the file system allows it (false
    // tries the part file alone).
    explicit SoundFileWriter(bool unnamed = true) : unnamed_(unnamed) {}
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

    // Where the sound is being written until it is committed: the part file, or the file without
    // a name as /proc/self/fd shows it.
    QString temporaryPath() const;
    // The sound given so far: its frames (samples of every channel at one instant) and their
    // rate, as begin() was told it (before any conversion).
    qint64 framesWritten() const { return frames_; }
    int sampleRate() const { return rate_; }

private:
    // The reason with the file's name, told without giving the file up (on the encoder's
    // thread); failed() also gives it up.
    bool refused(const QString& reason, QString* error) const;
    bool failed(const QString& reason, QString* error);
    QString reasonFor(int err) const;
    bool failedWith(int err, QString* error);
    // Whether every write to the file so far went through; fails the save when one did not.
    bool writesHeld(QString* error);
    bool nameTheFile(QString* error);
    static sf_count_t ioLength(void* self);
    static sf_count_t ioSeek(sf_count_t offset, int whence, void* self);
    static sf_count_t ioRead(void* data, sf_count_t count, void* self);
    static sf_count_t ioWrite(const void* data, sf_count_t count, void* self);
    static sf_count_t ioTell(void* self);
    bool encodeBlock(std::span<const qint16> samples, QString* error);
    bool encode(std::span<const qint16> samples, QString* error);
    bool resampleAndEncode(std::span<const qint16> samples, bool last, QString* error);

    bool unnamed_;
    QString path_;
    QString temp_;       // the part file's name; empty for a file without a name
    int writeError_ = 0; // the errno of the first write that failed
    SoundFormat format_ = SoundFormat::Wav;
    int fd_ = -1;
    int channels_ = 1;
    int rate_ = 0;
    qint64 frames_ = 0;
    TagSource tags_;
    SNDFILE* file_ = nullptr;
    // Opus takes only a few sample rates: other rates are converted on the way in.
    SRC_STATE_tag* resampler_ = nullptr;
    double ratio_ = 1.0;
    std::vector<float> in_, out_;
    std::vector<qint16> converted_;
    std::unique_ptr<SampleQueue> encoder_; // the thread that encodes, from the first samples on
};
