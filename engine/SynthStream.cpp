/*
 * Encodes a synthesis's output as tagged little-endian records in a fixed buffer that is written
 * to a file descriptor, and decodes those records again on the reading side. SynthStreamWriter's
 * begin, sound, word and finish each reserve room and fill one record, and flush writes the buffer
 * out. SynthStream::feed keeps the unfinished tail of each chunk in pending_ and lets parse hand
 * each complete record to a SynthOutput until an end record settles the state.
 */
#include "engine/SynthStream.h"

#include <QtEndian>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {
// A record is its tag and a payload of a size known from the tag (and, for samples, the count).
constexpr char rateTag = 'R', soundTag = 'S', wordTag = 'W', endTag = 'E';
// Payload sizes without the tag byte: a word is three 32-bit fields and a 64-bit sample index (20
// bytes), and a sound payload adds two bytes per sample after its count.
constexpr qsizetype rateSize = 4, countSize = 4, wordSize = 4 + 4 + 4 + 8, endSize = 1;

// These helpers go through byte pointers, so record fields need no alignment inside the buffer.
template <typename T> void put(char* out, T value) {
    qToLittleEndian(value, out);
}
template <typename T> T get(const char* data) {
    return qFromLittleEndian<T>(data);
}
} // namespace

char* SynthStreamWriter::room(size_t size) {
    // No caller asks for more than the whole buffer: the largest fixed record is 21 bytes, and
    // sound limits the size of its own records.
    if (size_ + size > sizeof buffer_) flush();
    char* at = buffer_ + size_;
    size_ += size;
    return at;
}

void SynthStreamWriter::begin(int sampleRate) {
    char* r = room(1 + rateSize);
    r[0] = rateTag;
    put<qint32>(r + 1, sampleRate);
}

void SynthStreamWriter::word(const SynthWord& w) {
    char* r = room(1 + wordSize);
    r[0] = wordTag;
    put<qint32>(r + 1, w.textPosition);
    put<qint32>(r + 5, w.length);
    put<qint32>(r + 9, w.audioMs);
    put<qint64>(r + 13, w.sample);
}

void SynthStreamWriter::sound(std::span<const qint16> samples) {
    constexpr size_t header = 1 + countSize;
    while (!samples.empty()) {
        // A record of as many samples as fit; a nearly full buffer is written first.
        if (sizeof buffer_ - size_ < header + 512) flush();
        // Example: with an empty 16384-byte buffer, (16384 - 5) / 2 = 8189 samples fit in one
        // record, and the rest loop into further records.
        const size_t n = std::min(samples.size(), (sizeof buffer_ - size_ - header) / 2);
        char* r = room(header + 2 * n);
        r[0] = soundTag;
        put<quint32>(r + 1, quint32(n));
        qToLittleEndian<qint16>(samples.data(), qsizetype(n), r + header);
        samples = samples.subspan(n);
    }
    // Only the first sound call of a writer flushes at once; later sound waits for a full buffer
    // or for finish.
    if (!soundSent_) {
        soundSent_ = true;
        flush();
    }
}

bool SynthStreamWriter::finish(SynthEnding ending) {
    char* r = room(1 + endSize);
    r[0] = endTag;
    r[1] = char(ending);
    return flush();
}

bool SynthStreamWriter::flush() {
    size_t done = 0;
    while (!failed_ && done < size_) {
        const ssize_t n = ::write(fd_, buffer_ + done, size_ - done);
        // An interrupted write is retried, while zero or an error marks the writer failed, after
        // which every flush writes nothing.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            failed_ = true;
        else
            done += size_t(n);
    }
    // The buffer is emptied even after a failure, so room always finds space again and later
    // records are simply dropped.
    size_ = 0;
    return !failed_;
}

bool SynthStream::feed(QByteArrayView bytes, SynthOutput& out) {
    if (state_ == State::Failed) return false;
    // An empty chunk changes nothing, even after the end, but any byte after the end fails the
    // stream.
    if (bytes.isEmpty()) return true;
    if (state_ != State::Reading) {
        state_ = State::Failed; // nothing comes after the end
        return false;
    }
    // With nothing pending, the chunk is parsed in place and only its unfinished tail is copied.
    if (pending_.isEmpty()) {
        const qsizetype used = parse(bytes.data(), bytes.size(), out);
        if (used < 0) return false;
        pending_.append(bytes.data() + used, bytes.size() - used);
    } else {
        pending_.append(bytes.data(), bytes.size());
        const qsizetype used = parse(pending_.constData(), pending_.size(), out);
        if (used < 0) return false;
        pending_.remove(0, used);
    }
    // Bytes left over after an end record count as data after the end.
    if (state_ != State::Reading && !pending_.isEmpty()) state_ = State::Failed;
    return state_ != State::Failed;
}

qsizetype SynthStream::parse(const char* data, qsizetype size, SynthOutput& out) {
    qsizetype at = 0;
    while (at < size && state_ == State::Reading) {
        const char* p = data + at + 1;
        const qsizetype left = size - at - 1;
        switch (data[at]) {
        case rateTag:
            if (left < rateSize) return at;
            out.begin(get<qint32>(p));
            at += 1 + rateSize;
            break;
        case soundTag: {
            if (left < countSize) return at;
            const quint32 count = get<quint32>(p);
            // The count is checked before the samples arrive, so a corrupt count fails at once
            // instead of growing pending_ without bound.
            if (count > maxRecordSamples) {
                state_ = State::Failed;
                return -1;
            }
            // An incomplete record returns its own start, so feed keeps the record whole for the
            // next chunk.
            if (left < countSize + qsizetype(count) * 2) return at;
            samples_.resize(count);
            qFromLittleEndian<qint16>(p + countSize, count, samples_.data());
            out.sound(samples_);
            at += 1 + countSize + qsizetype(count) * 2;
            break;
        }
        case wordTag:
            if (left < wordSize) return at;
            out.word({get<qint32>(p), get<qint32>(p + 4), get<qint32>(p + 8), get<qint64>(p + 12)});
            at += 1 + wordSize;
            break;
        case endTag:
            if (left < endSize) return at;
            // An ending byte that is neither Spoken nor Declined fails the stream.
            if (p[0] == char(SynthEnding::Spoken))
                state_ = State::Spoken;
            else if (p[0] == char(SynthEnding::Declined))
                state_ = State::Declined;
            else
                state_ = State::Failed;
            at += 1 + endSize;
            break;
        default:
            state_ = State::Failed;
            return -1;
        }
    }
    // This is the offset of the first byte not consumed; the loop stops right after an end record.
    return state_ == State::Failed ? -1 : at;
}
