#include "platform/SoundFileWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <samplerate.h>
#include <sndfile.h>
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
} // namespace

SoundFileWriter::~SoundFileWriter() {
    abort();
}

bool SoundFileWriter::failed(const QString& reason, QString* error) {
    if (error) *error = path_ + QStringLiteral(": ") + reason;
    abort();
    return false;
}

bool SoundFileWriter::create(const QString& path, QString* error) {
    abort();
    path_ = path;
    tags_ = nullptr;
    frames_ = 0;
    const std::optional<SoundFormat> format = soundFormatFor(path);
    if (!format) {
        if (error) *error = unknownFormatMessage(path);
        return false;
    }
    format_ = *format;
    const QFileInfo target(path);
    if (target.isDir()) return failed(systemReason(EISDIR), error);
    // A hidden name of its own beside the target, so that the final rename stays within one
    // file system and never replaces anything but the target.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = QStringLiteral(".%1.%2.part")
                                 .arg(target.fileName(),
                                      QString::number(QRandomGenerator::global()->generate(), 16));
        temp_ = target.dir().filePath(name);
        fd_ = ::open(QFile::encodeName(temp_).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC,
                     0666);
        if (fd_ >= 0 || errno != EEXIST) break;
    }
    if (fd_ < 0) {
        const int err = errno;
        temp_.clear();
        return failed(systemReason(err), error);
    }
    // A file that is replaced keeps its permissions; a new one gets those of the umask.
    struct stat old {};
    if (::stat(QFile::encodeName(path).constData(), &old) == 0 && S_ISREG(old.st_mode))
        ::fchmod(fd_, old.st_mode & 07777);
    return true;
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
    file_ = sf_open_fd(fd_, SFM_WRITE, &info, SF_FALSE);
    if (!file_) return failed(QString::fromUtf8(sf_strerror(nullptr)), error);
    return true;
}

bool SoundFileWriter::encode(std::span<const qint16> samples, QString* error) {
    const sf_count_t frames = sf_count_t(samples.size()) / channels_;
    if (sf_writef_short(file_, samples.data(), frames) != frames)
        return failed(QString::fromUtf8(sf_strerror(file_)), error);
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
            return failed(QString::fromUtf8(src_strerror(err)), error);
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
    if (resampler_ && !resampleAndEncode({}, true, error)) return false;
    // Closing writes what the encoder still holds and the headers that give the length.
    SNDFILE* file = std::exchange(file_, nullptr);
    if (const int err = sf_close(file))
        return failed(QString::fromUtf8(sf_error_number(err)), error);
    QString reason;
    if (tags_ && !writeSoundTags(temp_, format_, tags_(), &reason)) return failed(reason, error);
    if (::fsync(fd_) != 0) return failed(systemReason(errno), error);
    if (::close(std::exchange(fd_, -1)) != 0) return failed(systemReason(errno), error);
    if (::rename(QFile::encodeName(temp_).constData(), QFile::encodeName(path_).constData()) != 0)
        return failed(systemReason(errno), error);
    temp_.clear();
    if (resampler_) resampler_ = src_delete(resampler_);
    return true;
}

void SoundFileWriter::abort() {
    if (file_) sf_close(std::exchange(file_, nullptr));
    if (resampler_) resampler_ = src_delete(resampler_);
    if (fd_ >= 0) ::close(std::exchange(fd_, -1));
    if (!temp_.isEmpty()) ::unlink(QFile::encodeName(std::exchange(temp_, QString())).constData());
}
