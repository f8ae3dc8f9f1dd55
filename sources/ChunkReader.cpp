#include "sources/ChunkReader.h"

#include "sources/Cp1252.h"
#include "sources/EsperantoLetters.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <algorithm>

bool ChunkFile::open(const QString& path, QString* error) {
    file_.close();
    file_.setFileName(path);
    // A missing file or a directory is left to the open, which describes it.
    const QFileInfo info(path);
    if (info.exists() && !info.isFile() && !info.isDir()) {
        if (error) *error = QCoreApplication::translate("ChunkFile", "not a regular file");
        return false;
    }
    if (file_.open(QIODevice::ReadOnly)) return true;
    if (error) *error = file_.errorString();
    return false;
}

namespace {
// How many bytes at the end of `bytes` begin a UTF-8 sequence that they do not complete.
qsizetype incompleteUtf8Tail(QByteArrayView bytes) {
    const qsizetype n = bytes.size();
    for (qsizetype back = 1; back <= std::min<qsizetype>(3, n); ++back) {
        const uchar b = uchar(bytes[n - back]);
        if ((b & 0xC0) == 0x80) continue; // a continuation byte: look further back
        const qsizetype length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        return length > back ? back : 0;
    }
    return 0;
}
} // namespace

qsizetype chunkCutAtLimit(QByteArrayView bytes) {
    const qsizetype n = bytes.size();
    qsizetype end = bytes.lastIndexOf('\n') + 1;
    if (end == 0) end = bytes.lastIndexOf(' ') + 1;
    if (end == 0) end = n - incompleteUtf8Tail(bytes);
    return end > 0 ? end : n;
}

ChunkPlace chunkPlaceOf(QByteArrayView stream, qint64 offset) {
    ChunkPlace place;
    offset = std::clamp<qint64>(offset, 0, stream.size());
    for (qint64 start = 0; start < stream.size();) {
        // What File reads from `start`: at most chunkMaxBytes of what is left.
        const qint64 left = stream.size() - start;
        const QByteArrayView allowed = stream.sliced(start, std::min(left, chunkMaxBytes));
        const qsizetype cr = allowed.indexOf('\r', chunkCrAfter + 1);
        const qint64 length = cr >= 0                 ? cr + 1
                              : allowed.size() < left ? chunkCutAtLimit(allowed)
                                                      : allowed.size();
        if (offset < start + length) break;
        start += length;
        if (start == stream.size()) break; // the offset is the end: the last chunk holds it
        ++place.chunk;
        place.chunkStart = start;
    }
    place.offset = offset - place.chunkStart;
    const qint64 chunkEnd = std::min<qint64>(stream.size(), place.chunkStart + place.offset);
    place.caret = decodeChunk(stream.sliced(place.chunkStart, chunkEnd - place.chunkStart)).size();
    return place;
}

ChunkFile::Chunk ChunkFile::readChunk(qint64 limit) {
    Chunk chunk;
    if (!file_.isOpen()) return chunk;
    // No CR up to chunkCrAfter can end the chunk, so that much is read at once; after it the
    // blocks start small, since a line end usually follows soon, and grow for long lines.
    qint64 want = std::min(limit, chunkCrAfter + 1);
    qint64 block = 4096;
    const qint64 largestBlock = qint64(1) << 20;
    while (want > 0) {
        const qsizetype start = chunk.bytes.size();
        chunk.bytes.resize(start + want);
        const qint64 got = file_.read(chunk.bytes.data() + start, want);
        if (got < 0) {
            chunk.bytes.truncate(start);
            chunk.failed = true;
            return chunk;
        }
        chunk.bytes.truncate(start + got);
        const qsizetype cr =
            chunk.bytes.indexOf('\r', std::max<qsizetype>(start, chunkCrAfter + 1));
        if (cr >= 0) {
            // Give back what was read past the CR, so the next chunk starts right after it.
            const qint64 past = chunk.bytes.size() - (cr + 1);
            chunk.bytes.truncate(cr + 1);
            chunk.endsAtLine = true;
            if (past > 0 && !file_.seek(file_.pos() - past)) chunk.failed = true;
            return chunk;
        }
        limit -= got;
        if (got < want) break; // the file ends before the bytes allowed
        want = std::min(limit, block);
        block = std::min(block * 2, largestBlock);
    }
    // A chunk cut by the limit while more of the file follows ends after its last LF, or else
    // its last space, so that no word is split between two chunks. Without either it keeps the
    // limit, but never splits a UTF-8 sequence (a letter, a byte-order mark): the bytes that
    // begin one are left to the next chunk.
    if (limit == 0 && !file_.atEnd()) {
        chunk.cutByLimit = true;
        const qsizetype n = chunk.bytes.size();
        const qsizetype end = chunkCutAtLimit(chunk.bytes);
        if (end < n) {
            chunk.bytes.truncate(end);
            if (!file_.seek(file_.pos() - (n - end))) chunk.failed = true;
        }
    }
    return chunk;
}

namespace {
// One step of decodeChunk: the character or mark whose bytes start at `i`. Writes its units at
// `out` and returns how many bytes it took; `*units` says how many units it wrote.
inline qsizetype decodeStep(QByteArrayView bytes, qsizetype i, bool utf8, QChar* out, int* units) {
    const qsizetype n = bytes.size();
    const auto at = [&](qsizetype k) { return uchar(bytes[k]); };
    const uchar b = at(i);
    // A letter's bytes and a byte-order mark's bytes never overlap, so taking each where it
    // starts gives the same text as rewriting letters first and marks afterwards.
    if ((b == 0xC4 || b == 0xC5) && i + 1 < n) {
        if (const char base = xSystemBase(b, at(i + 1))) {
            out[0] = QLatin1Char(base);
            out[1] = u'x';
            *units = 2;
            return 2;
        }
    }
    if (b == 0xEF && i + 2 < n && at(i + 1) == 0xBB && at(i + 2) == 0xBF) {
        out[0] = out[1] = out[2] = u' ';
        *units = 3;
        return 3;
    }
    if (utf8 && b >= 0x80) {
        // A valid sequence: its lead byte tells its length, each further byte 6 bits.
        const int length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
        char32_t code = b & (0x7F >> length);
        for (int k = 1; k < length; ++k)
            code = (code << 6) | (at(i + k) & 0x3F);
        if (QChar::requiresSurrogates(code)) {
            out[0] = QChar(QChar::highSurrogate(code));
            out[1] = QChar(QChar::lowSurrogate(code));
            *units = 2;
        } else {
            out[0] = QChar(char16_t(code));
            *units = 1;
        }
        return length;
    }
    out[0] = b == 0 ? QChar(u' ') : cp1252Char(b);
    *units = 1;
    return 1;
}
} // namespace

QString decodeChunk(QByteArrayView bytes) {
    const qsizetype n = bytes.size();
    const bool utf8 = bytes.isValidUtf8();
    // Neither decoding makes more UTF-16 units than there are bytes.
    QString text(n, Qt::Uninitialized);
    QChar* out = text.data();
    int units = 0;
    for (qsizetype i = 0; i < n; out += units)
        i += decodeStep(bytes, i, utf8, out, &units);
    text.truncate(out - text.constData());
    return text;
}

qint64 chunkOffsetOfCaret(QByteArrayView bytes, qsizetype caret) {
    const bool utf8 = bytes.isValidUtf8();
    QChar scratch[3];
    int units = 0;
    qsizetype i = 0;
    for (qsizetype reached = 0; i < bytes.size(); reached += units) {
        const qsizetype taken = decodeStep(bytes, i, utf8, scratch, &units);
        if (reached + units > caret) break;
        i += taken;
    }
    return i;
}

namespace {
// The characters a line break at `i` takes in `text`, and in a box: a CR LF is two in both, a
// lone CR or LF one in the text and two in the box; anything else one in both.
std::pair<qsizetype, qsizetype> breakWidths(QStringView text, qsizetype i) {
    const QChar c = text[i];
    if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') return {2, 2};
    if (c == u'\r' || c == u'\n') return {1, 2};
    return {1, 1};
}

// Walks `text` from its start while `before(place in the text, place in the box)` holds: where
// the walk ends, in the text and in the box.
template <typename Before>
std::pair<qsizetype, qsizetype> walkBreaks(QStringView text, Before before) {
    qsizetype i = 0, box = 0;
    while (i < text.size() && before(i, box)) {
        const auto [inText, inBox] = breakWidths(text, i);
        i += inText;
        box += inBox;
    }
    return {i, box};
}
} // namespace

qsizetype boxCaret(QStringView text, qsizetype caret) {
    const auto [i, box] = walkBreaks(text, [caret](qsizetype at, qsizetype) { return at < caret; });
    return box + std::max<qsizetype>(caret - i, 0);
}

qsizetype textCaret(QStringView text, qsizetype shown) {
    const auto [i, box] = walkBreaks(text, [shown](qsizetype, qsizetype at) { return at < shown; });
    return i + std::max<qsizetype>(shown - box, 0);
}

QString voiceCodeFromName(const QString& name) {
    const qsizetype bar = name.lastIndexOf(u'_');
    if (bar < 1) return QString();
    const qsizetype after = name.size() - bar - 1;
    // Fewer than four characters after the underscore leave no extension to drop.
    if (after < 4) return QString();
    return name.mid(bar + 1, after - 4);
}

int voiceRowForCode(std::span<const QString> codes, const QString& code) {
    int found = -1;
    for (std::size_t i = 1; i < codes.size() && !codes[i].isEmpty(); ++i)
        if (codes[i] == code) found = int(i);
    return found;
}
