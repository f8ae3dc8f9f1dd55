#include "platform/SoundFileWriter.h"

#include "platform/FileReplace.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <samplerate.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString systemReason(int err) {
    return QString::fromLocal8Bit(std::strerror(err));
}

int sndfileFormat(SoundFormat f) {
    switch (f) {
    case SoundFormat::Wav:
        return SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    case SoundFormat::Flac:
        return SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    case SoundFormat::OggVorbis:
        return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    case SoundFormat::Opus:
        return SF_FORMAT_OGG | SF_FORMAT_OPUS;
    case SoundFormat::Mp3:
        return SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    }
    return 0;
}

// The Opus rate a sound of `rate` is converted to: the lowest one that loses nothing of it.
int opusRate(int rate) {
    for (int r : {8000, 12000, 16000, 24000, 48000})
        if (rate <= r) return r;
    return 48000;
}

constexpr qsizetype resampleBlock = 8192; // samples taken into the converter at a time
// Samples that may wait for the encoder: about 6 seconds of speech at 22050 Hz, several reads of
// the pipes, so that the encoder never waits for the next while memory stays small.
constexpr size_t queuedSamples = size_t(1) << 17;
} // namespace

SoundFileWriter::~SoundFileWriter() {
    abort();
}

bool SoundFileWriter::refused(const QString& reason, QString* error) const {
    if (error) *error = path_ + QStringLiteral(": ") + reason;
    return false;
}

bool SoundFileWriter::failed(const QString& reason, QString* error) {
    refused(reason, error);
    abort();
    return false;
}

QString SoundFileWriter::reasonFor(int err) const {
    if (err == ENOSPC || err == EDQUOT)
        return QCoreApplication::translate("SoundFileWriter", "not enough space on %1")
            .arg(QFileInfo(path_).absolutePath());
    return systemReason(err);
}

bool SoundFileWriter::failedWith(int err, QString* error) {
    return failed(reasonFor(err), error);
}

bool SoundFileWriter::writesHeld(QString* error) {
    return writeError_ == 0 || failedWith(writeError_, error);
}

QString SoundFileWriter::temporaryPath() const {
    if (!temp_.isEmpty() || fd_ < 0) return temp_;
    return QStringLiteral("/proc/self/fd/%1").arg(fd_);
}

bool SoundFileWriter::create(const QString& path, QString* error) {
    abort();
    path_ = path;
    tags_ = nullptr;
    frames_ = 0;
    writeError_ = 0;
    const std::optional<SoundFormat> format = soundFormatFor(path);
    if (!format) {
        if (error) *error = unknownFormatMessage(path);
        return false;
    }
    format_ = *format;
    const QFileInfo target(path);
    if (target.isDir()) return failed(systemReason(EISDIR), error);
    const QByteArray folder = QFile::encodeName(target.absolutePath());
    // Without a name until it is whole, so that nothing is left if the program is killed. Made in
    // the target's folder, so that it takes the target's name within one file system.
    if (unnamed_) fd_ = ::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    if (fd_ < 0) {
        const int err = errno;
        // A folder that is missing or cannot be written is said as such.
        if (unnamed_ && err != EOPNOTSUPP && err != EISDIR && err != EINVAL)
            return failedWith(err, error);
        removeStaleParts(target.absolutePath());
        QString reason;
        temp_ = newFileBeside(path, &fd_, &reason);
        if (temp_.isEmpty()) {
            if (error) *error = reason;
            return false;
        }
    }
    // A file that is replaced keeps its permissions; a new one gets those of the umask.
    struct stat old {};
    if (::stat(QFile::encodeName(path).constData(), &old) == 0 && S_ISREG(old.st_mode))
        ::fchmod(fd_, old.st_mode & 07777);
    return true;
}

// libsndfile writes through these, so that every write is checked: its encoders pass over a
// write that fails (a full disk) and go on.
sf_count_t SoundFileWriter::ioLength(void* self) {
    struct stat st {};
    return ::fstat(static_cast<SoundFileWriter*>(self)->fd_, &st) == 0 ? st.st_size : -1;
}

sf_count_t SoundFileWriter::ioSeek(sf_count_t offset, int whence, void* self) {
    return ::lseek(static_cast<SoundFileWriter*>(self)->fd_, off_t(offset), whence);
}

sf_count_t SoundFileWriter::ioRead(void* data, sf_count_t count, void* self) {
    const ssize_t n = ::read(static_cast<SoundFileWriter*>(self)->fd_, data, size_t(count));
    return n < 0 ? 0 : n;
}

sf_count_t SoundFileWriter::ioWrite(const void* data, sf_count_t count, void* self) {
    auto* writer = static_cast<SoundFileWriter*>(self);
    const char* bytes = static_cast<const char*>(data);
    sf_count_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(writer->fd_, bytes + done, size_t(count - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (writer->writeError_ == 0) writer->writeError_ = n < 0 ? errno : EIO;
            break;
        }
        done += n;
    }
    return done;
}

sf_count_t SoundFileWriter::ioTell(void* self) {
    return ::lseek(static_cast<SoundFileWriter*>(self)->fd_, 0, SEEK_CUR);
}

bool SoundFileWriter::begin(int sampleRate, int channels, QString* error) {
    if (fd_ < 0 || file_)
        return failed(
            QCoreApplication::translate("SoundFileWriter", "the file is not ready for sound"),
            error);
    channels_ = channels;
    rate_ = sampleRate;
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = channels;
    info.format = sndfileFormat(format_);
    if (format_ == SoundFormat::Opus && opusRate(sampleRate) != sampleRate) {
        info.samplerate = opusRate(sampleRate);
        int err = 0;
        resampler_ = src_new(SRC_SINC_FASTEST, channels, &err);
        if (!resampler_) return failed(QString::fromUtf8(src_strerror(err)), error);
        ratio_ = double(info.samplerate) / sampleRate;
    }
    static SF_VIRTUAL_IO io = {&SoundFileWriter::ioLength, &SoundFileWriter::ioSeek,
                               &SoundFileWriter::ioRead, &SoundFileWriter::ioWrite,
                               &SoundFileWriter::ioTell};
    file_ = sf_open_virtual(&io, SFM_WRITE, &info, this);
    if (!writesHeld(error)) return false;
    if (!file_) return failed(QString::fromUtf8(sf_strerror(nullptr)), error);
    return true;
}

// On the encoder's thread: a failure is told, and the file given up by the writer's own.
bool SoundFileWriter::encode(std::span<const qint16> samples, QString* error) {
    const sf_count_t frames = sf_count_t(samples.size()) / channels_;
    const sf_count_t written = sf_writef_short(file_, samples.data(), frames);
    if (writeError_ != 0) return refused(reasonFor(writeError_), error);
    if (written != frames) return refused(QString::fromUtf8(sf_strerror(file_)), error);
    return true;
}

bool SoundFileWriter::resampleAndEncode(std::span<const qint16> samples, bool last,
                                        QString* error) {
    in_.resize(samples.size());
    src_short_to_float_array(samples.data(), in_.data(), int(samples.size()));
    SRC_DATA data{};
    data.data_in = in_.data();
    data.input_frames = long(samples.size()) / channels_;
    data.src_ratio = ratio_;
    data.end_of_input = last ? 1 : 0;
    out_.resize(size_t((data.input_frames * ratio_ + 64) * channels_));
    // The converter may hold some input back: go on until it has taken all and, at the end,
    // given out everything it holds.
    for (;;) {
        data.data_out = out_.data();
        data.output_frames = long(out_.size()) / channels_;
        if (const int err = src_process(resampler_, &data))
            return refused(QString::fromUtf8(src_strerror(err)), error);
        converted_.resize(size_t(data.output_frames_gen * channels_));
        src_float_to_short_array(out_.data(), converted_.data(), int(converted_.size()));
        if (!converted_.empty() && !encode(converted_, error)) return false;
        data.data_in += data.input_frames_used * channels_;
        data.input_frames -= data.input_frames_used;
        if (data.input_frames == 0 && (!last || data.output_frames_gen == 0)) return true;
    }
}

bool SoundFileWriter::write(std::span<const qint16> samples, QString* error) {
    if (!file_)
        return failed(
            QCoreApplication::translate("SoundFileWriter", "the file is not ready for sound"),
            error);
    frames_ += qint64(samples.size()) / channels_;
    if (!encoder_) {
        // The encoding runs on a thread of its own, beside whatever makes the sound.
        encoder_ = std::make_unique<SampleQueue>(
            [this](std::span<const qint16> block, QString* why) { return encodeBlock(block, why); },
            queuedSamples);
    }
    if (encoder_->put(samples, error)) return true;
    abort();
    return false;
}

bool SoundFileWriter::encodeBlock(std::span<const qint16> samples, QString* error) {
    if (!resampler_) return encode(samples, error);
    while (!samples.empty()) {
        const qsizetype n = std::min<qsizetype>(samples.size(), resampleBlock * channels_);
        if (!resampleAndEncode(samples.first(size_t(n)), false, error)) return false;
        samples = samples.subspan(size_t(n));
    }
    return true;
}

bool SoundFileWriter::commit(QString* error) {
    if (!file_)
        return failed(QCoreApplication::translate("SoundFileWriter", "the file holds no sound"),
                      error);
    if (encoder_ && !encoder_->finish(error)) {
        abort();
        return false;
    }
    encoder_.reset();
    if (resampler_ && !resampleAndEncode({}, true, error)) {
        abort();
        return false;
    }
    // Closing writes what the encoder still holds and the headers that give the length.
    SNDFILE* file = std::exchange(file_, nullptr);
    const int closed = sf_close(file);
    if (!writesHeld(error)) return false;
    if (closed != 0) return failed(QString::fromUtf8(sf_error_number(closed)), error);
    if (tags_) {
        int err = 0;
        if (!writeSoundTags(fd_, format_, tags_(), &err))
            return err != 0 ? failedWith(err, error)
                            : failed(QCoreApplication::translate("SoundFileWriter",
                                                                 "its tags could not be written"),
                                     error);
    }
    if (::fsync(fd_) != 0) return failedWith(errno, error);
    if (!nameTheFile(error)) return false;
    // Closed once it has its name: the part's lock tells that its writer is still there.
    const int fd = std::exchange(fd_, -1);
    temp_.clear();
    if (::close(fd) != 0) return failedWith(errno, error);
    if (resampler_) resampler_ = src_delete(resampler_);
    return true;
}

bool SoundFileWriter::nameTheFile(QString* error) {
    const QByteArray target = QFile::encodeName(path_);
    if (temp_.isEmpty()) {
        // The file without a name gets a part name of its own, then the target's by a rename,
        // which replaces an older file of that name at once.
        const QByteArray self = QByteArrayLiteral("/proc/self/fd/") + QByteArray::number(fd_);
        for (int attempt = 0; temp_.isEmpty() && attempt < 100; ++attempt) {
            const QString name = partNameBeside(path_);
            const QByteArray encoded = QFile::encodeName(name);
            int linked = ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, encoded.constData(),
                                  AT_SYMLINK_FOLLOW);
            // Without /proc, only a process allowed to read any folder may link a descriptor.
            if (linked != 0 && errno == ENOENT)
                linked = ::linkat(fd_, "", AT_FDCWD, encoded.constData(), AT_EMPTY_PATH);
            if (linked == 0)
                temp_ = name;
            else if (errno != EEXIST)
                return failedWith(errno, error);
        }
        if (temp_.isEmpty()) return failedWith(EEXIST, error);
    }
    if (::rename(QFile::encodeName(temp_).constData(), target.constData()) != 0)
        return failedWith(errno, error);
    return true;
}

void SoundFileWriter::abort() {
    // The encoder first: it may be using the file.
    encoder_.reset();
    if (file_) sf_close(std::exchange(file_, nullptr));
    if (resampler_) resampler_ = src_delete(resampler_);
    // Removed before it is closed: until then its lock keeps a cleaner away.
    if (!temp_.isEmpty()) ::unlink(QFile::encodeName(std::exchange(temp_, QString())).constData());
    if (fd_ >= 0) ::close(std::exchange(fd_, -1));
}
