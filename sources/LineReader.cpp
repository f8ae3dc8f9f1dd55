#include "sources/LineReader.h"

#include "sources/Cp1252.h"
#include "sources/TextFile.h"

#include <QBuffer>
#include <QStringDecoder>
#include <utility>

namespace {
constexpr qsizetype block = qsizetype(1) << 16;

// Takes the lines of a device in order, reading only as far as the lines asked for need.
class LineSource {
public:
    explicit LineSource(QIODevice& in);
    bool byteOrderMark() const { return mark_; }
    // True when no line is left (or reading failed).
    bool atEnd();
    QByteArray next();
    // True once a line was cut at lineByteLimit; no line follows it.
    bool cut() const { return cut_; }
    QString error() const { return error_; }
    // The bytes read so far: the first few KiB at least (fewer only when the file holds no more).
    QByteArrayView head() const { return buf_; }
    // Reads on until `max` bytes or the end, and gives them all from the start.
    QByteArray whole(qsizetype max) {
        while (buf_.size() < max && fill()) {
        }
        return buf_.left(max);
    }

private:
    bool fill(); // reads more bytes; false when none came
    QIODevice& in_;
    QByteArray buf_;
    qsizetype pos_ = 0; // first byte of buf_ not yet taken
    bool mark_ = false;
    bool eof_ = false;
    bool cut_ = false;
    QString error_;
};

LineSource::LineSource(QIODevice& in) : in_(in) {
    // Enough to tell UTF-16 by, and the UTF-8 byte-order mark.
    while (buf_.size() < 4096 && fill()) {
    }
    if (buf_.startsWith("\xEF\xBB\xBF")) {
        mark_ = true;
        pos_ = 3;
    }
}

bool LineSource::fill() {
    if (eof_) return false;
    if (pos_ > 0 && (pos_ == buf_.size() || pos_ >= block)) {
        buf_.remove(0, pos_);
        pos_ = 0;
    }
    const qsizetype old = buf_.size();
    // A line longer than a block is likely to run on: make room for the rest of the file at
    // once rather than growing the buffer step by step.
    if (old - pos_ >= block && !in_.isSequential() && buf_.capacity() < old + block)
        buf_.reserve(old + qBound(block, qsizetype(in_.bytesAvailable()), lineByteLimit + block));
    buf_.resize(old + block);
    const qint64 got = in_.read(buf_.data() + old, block);
    if (got <= 0) {
        buf_.resize(old);
        eof_ = true;
        if (got < 0) error_ = in_.errorString();
        return false;
    }
    buf_.resize(old + qsizetype(got));
    return true;
}

bool LineSource::atEnd() {
    return pos_ == buf_.size() && !fill();
}

QByteArray LineSource::next() {
    qsizetype scanned = 0; // bytes after pos_ known to hold no CR
    qsizetype cr = -1;
    for (;;) {
        cr = buf_.indexOf('\r', pos_ + scanned);
        if (cr >= 0 || buf_.size() - pos_ > lineByteLimit) break;
        scanned = buf_.size() - pos_;
        if (!fill()) break;
    }
    if ((cr < 0 ? buf_.size() : cr) - pos_ > lineByteLimit) {
        cut_ = true;
        qsizetype end = pos_ + lineByteLimit;
        // Back to the start of a UTF-8 sequence that the limit would split.
        for (int k = 0; k < 3 && (uchar(buf_[end]) & 0xC0) == 0x80; ++k)
            --end;
        QByteArray line = buf_.mid(pos_, end - pos_);
        pos_ = end;
        return line;
    }
    if (cr < 0) {
        // The last line, without an end.
        QByteArray line = pos_ == 0 ? std::exchange(buf_, QByteArray()) : buf_.mid(pos_);
        buf_.clear();
        pos_ = 0;
        return line;
    }
    QByteArray line = buf_.mid(pos_, cr - pos_);
    pos_ = cr + 1;
    // The LF of a CR LF may be in the bytes not read yet.
    if (pos_ == buf_.size()) fill();
    if (pos_ < buf_.size() && buf_[pos_] == '\n') ++pos_;
    return line;
}

bool validUtf8(const QList<QByteArray>& lines) {
    for (const QByteArray& line : lines)
        if (!line.isValidUtf8()) return false;
    return true;
}

// The lines decoded, each followed by CR LF, added while the text holds at most `limit`
// characters; `taken` receives the number of lines added.
QString joinLines(const QList<QByteArray>& lines, bool utf8, qsizetype limit, qsizetype* taken) {
    // Neither decoding makes more UTF-16 units than there are bytes.
    qsizetype room = 0;
    for (const QByteArray& line : lines)
        room += line.size() + 2;
    QString text(room, Qt::Uninitialized);
    QChar* const begin = text.data();
    QChar* out = begin;
    qsizetype n = 0;
    for (const QByteArray& line : lines) {
        if (out - begin > limit) break;
        if (utf8) {
            // Each line on its own, and a U+FEFF that starts a line is kept as a character.
            QStringDecoder decoder(QStringDecoder::Utf8,
                                   QStringDecoder::Flag::Stateless |
                                       QStringDecoder::Flag::ConvertInitialBom);
            out = decoder.appendToBuffer(out, line);
        } else {
            for (char b : line)
                *out++ = cp1252Char(uchar(b));
        }
        *out++ = u'\r';
        *out++ = u'\n';
        ++n;
    }
    text.truncate(out - begin);
    if (taken) *taken = n;
    return text;
}

// The lines of bytes that are not UTF-16.
LineText readLinesOf(LineSource& source) {
    LineText result;
    result.byteOrderMark = source.byteOrderMark();
    // Take lines until no decoding could add another: a valid UTF-8 sequence of up to three
    // bytes makes at least one character, so a third of the bytes is the fewest characters the
    // lines can decode to.
    QList<QByteArray> lines;
    qsizetype fewest = 0;
    while (fewest <= lineTextLimit && !source.cut() && !source.atEnd()) {
        QByteArray line = source.next();
        fewest += line.size() / 3 + 2;
        lines.append(std::move(line));
    }
    qsizetype taken = 0;
    result.text = joinLines(lines, true, lineTextLimit, &taken);
    if (!validUtf8(lines.first(taken)))
        result.text = joinLines(lines, false, lineTextLimit, &taken);
    result.limitReached = taken < lines.size() || !source.atEnd();
    result.error = source.error();
    return result;
}
} // namespace

LineText readTextLines(QIODevice& in) {
    LineSource source(in);
    if (utf16Kind(source.head()) == Utf16::No) return readLinesOf(source);
    // UTF-16 has its line ends in two bytes each: it is read whole (as far as the longest line
    // taken may reach) and its lines taken from the same text in UTF-8.
    const QByteArray bytes = source.whole(2 * lineByteLimit + 2);
    // Not UTF-16 after all (it does not decode): the bytes are read as they are.
    const std::optional<QByteArray> utf8 = utf16AsUtf8(bytes);
    QBuffer buffer;
    buffer.setData(utf8 ? *utf8 : bytes);
    buffer.open(QIODevice::ReadOnly);
    LineSource decoded(buffer);
    LineText read = readLinesOf(decoded);
    read.limitReached = read.limitReached || bytes.size() > 2 * lineByteLimit;
    read.error = source.error();
    return read;
}

LineText readTextLines(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return readTextLines(buffer);
}
