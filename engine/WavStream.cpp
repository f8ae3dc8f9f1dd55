/*
 * Parses a WAV stream incrementally: feed gathers bytes into header_ until parseHeader has walked
 * the RIFF chunks to the data chunk, then passes data bytes straight to the caller's buffer.
 * parseHeader reads only the fmt and data chunks, skips the others by their padded length, and
 * records the format and the data length still to come. fail moves the object into a final state
 * that every later feed answers with false.
 */
#include "engine/WavStream.h"

#include <QCoreApplication>
#include <QtEndian>
#include <algorithm>

namespace {
quint32 u32(const QByteArray& b, qsizetype at) {
    return qFromLittleEndian<quint32>(b.constData() + at);
}
quint16 u16(const QByteArray& b, qsizetype at) {
    return qFromLittleEndian<quint16>(b.constData() + at);
}
// What a writer that cannot seek back puts as the data length: no length at all.
bool unknownLength(quint32 size) {
    // Any length from 0x7fff0000 up counts as near 2^31 and is read to the stream's end.
    return size == 0 || size >= 0x7fff0000u;
}
constexpr quint16 pcmTag = 1;
constexpr quint16 extensibleTag = 0xfffe;
} // namespace

bool WavStream::fail(const QString& why, State state) {
    state_ = state;
    error_ = why;
    header_.clear();
    return false;
}

bool WavStream::feed(QByteArrayView bytes, QByteArray& samples) {
    if (state_ == State::Failed || state_ == State::NotWav) return false;
    if (state_ == State::Header) {
        // At most maxHeaderBytes are kept; bytes beyond that stay in `bytes` and are handled below
        // as data once the header is complete.
        const qsizetype room = maxHeaderBytes - header_.size();
        const qsizetype taken = std::min(room, bytes.size());
        header_.append(bytes.first(taken));
        bytes = bytes.sliced(taken);
        if (!parseHeader()) return false;
        if (state_ == State::Header) {
            if (header_.size() >= maxHeaderBytes)
                return fail(
                    QCoreApplication::translate("WavStream", "no sound data in the first %1 bytes")
                        .arg(maxHeaderBytes));
            return true;
        }
        // What followed the data chunk's header in the bytes taken is data.
        const QByteArray rest = header_.sliced(headerPos_);
        header_.clear();
        // This inner call sees state Data or Done, so it only passes data on; `bytes`, what came
        // after the room ran out, follows it.
        if (!rest.isEmpty() && !feed(rest, samples)) return false;
    }
    if (state_ == State::Done || bytes.isEmpty()) return true;
    if (dataLeft_ >= 0) {
        // With a known length, bytes past the data chunk are dropped: with 10 bytes left and 16
        // fed, 10 pass and the stream is Done.
        bytes = bytes.first(std::min<qint64>(bytes.size(), dataLeft_));
        dataLeft_ -= bytes.size();
        if (dataLeft_ == 0) state_ = State::Done;
    }
    // Samples are two bytes each: one left over waits for its partner.
    if (!odd_.isEmpty() && !bytes.isEmpty()) {
        samples.append(odd_).append(bytes.front());
        odd_.clear();
        bytes = bytes.sliced(1);
    }
    // Five bytes give four as two samples and keep the fifth in odd_; three more then complete
    // that sample and add one more.
    const qsizetype whole = bytes.size() & ~qsizetype(1);
    samples.append(bytes.first(whole));
    if (whole < bytes.size()) odd_ = bytes.sliced(whole).toByteArray();
    return true;
}

bool WavStream::parseHeader() {
    if (header_.size() < 12) return true;
    if (!header_.startsWith("RIFF") || header_.sliced(8, 4) != "WAVE")
        return fail(QCoreApplication::translate("WavStream", "the output is not a WAV stream"),
                    State::NotWav);
    // Chunk after chunk: an id and a length, then its body (padded to an even length).
    while (header_.size() - headerPos_ >= 8) {
        const QByteArray id = header_.sliced(headerPos_, 4);
        const quint32 size = u32(header_, headerPos_ + 4);
        if (id == "data") {
            if (!format_)
                return fail(QCoreApplication::translate(
                    "WavStream", "the WAV stream has no format before its data"));
            // The data chunk's header is consumed but its body is never waited for: from here on
            // the bytes are samples.
            headerPos_ += 8;
            dataLeft_ = unknownLength(size) ? -1 : qint64(size);
            state_ = dataLeft_ == 0 ? State::Done : State::Data;
            return true;
        }
        // Chunk bodies are padded to an even length, so a 17-byte chunk takes 18 bytes.
        const qint64 body = qint64(size) + (size & 1);
        if (header_.size() - headerPos_ - 8 < body) {
            // The chunk has not fully come yet; one that cannot fit is refused at once.
            if (headerPos_ + 8 + body > maxHeaderBytes)
                return fail(
                    QCoreApplication::translate("WavStream", "a WAV header chunk is too large"));
            return true;
        }
        if (id == "fmt ") {
            if (size < 16)
                return fail(
                    QCoreApplication::translate("WavStream", "the WAV format chunk is too short"));
            const quint16 tag = u16(header_, headerPos_ + 8);
            WavFormat f;
            f.channels = u16(header_, headerPos_ + 10);
            // The rate is clamped into int range so a huge value cannot turn negative; the range
            // check below then refuses it.
            f.sampleRate = int(std::min<quint32>(u32(header_, headerPos_ + 12), 0x7fffffff));
            f.bitsPerSample = u16(header_, headerPos_ + 22);
            // An extensible format counts as PCM when the first two bytes of its sub-format GUID,
            // at offset 24 of the body, give tag 1.
            const bool pcm = tag == pcmTag || (tag == extensibleTag && size >= 26 &&
                                               u16(header_, headerPos_ + 8 + 24) == pcmTag);
            if (!pcm || f.bitsPerSample != 16)
                return fail(
                    QCoreApplication::translate("WavStream", "the WAV stream is not 16-bit PCM"));
            if (f.channels < 1 || f.channels > 8 || f.sampleRate < 1000 || f.sampleRate > 384000)
                return fail(QCoreApplication::translate("WavStream",
                                                        "the WAV stream has %1 channels at %2 Hz")
                                .arg(f.channels)
                                .arg(f.sampleRate));
            format_ = f;
        }
        headerPos_ += 8 + body;
    }
    return true;
}
