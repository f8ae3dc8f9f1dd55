/*
 * Answers questions about a document held whole in memory: each method slices the UTF-8 text
 * between the chunk index's start and end of one chunk, then decodes it or maps a caret to a byte
 * within that slice. Any chunk number passed in is clamped into range, so a number past the last
 * chunk gives the last chunk rather than a read outside the text.
 */
#include "sources/documents/DocumentStream.h"

#include <algorithm>

// ChunkIndex::of on an empty text gives the one empty chunk, so chunkCount() is never zero and the
// clamps below always have a valid range.
DocumentStream::DocumentStream() : chunks_(ChunkIndex::of({})) {}

DocumentStream::DocumentStream(DocumentText document, ChunkIndex chunks)
    : document_(std::move(document)), chunks_(std::move(chunks)) {}

// Indexes document_, not the moved-from parameter: document_ is declared first, so it is already
// filled when chunks_ is built.
DocumentStream::DocumentStream(DocumentText document)
    : document_(std::move(document)), chunks_(ChunkIndex::of(document_.text)) {}

ChunkStep DocumentStream::chunkStep(qint64 chunk) const {
    chunk = std::clamp<qint64>(chunk, 0, chunkCount() - 1);
    const qint64 start = chunks_.start(chunk);
    const qint64 end = chunks_.end(chunk);
    ChunkStep step;
    step.outcome = ChunkStep::Outcome::Read;
    step.text = decodeChunk(QByteArrayView(document_.text).sliced(start, end - start));
    step.nextShown = chunk + 1 < chunkCount();
    step.bytesLeft = document_.text.size() - end;
    step.chunk = chunk;
    step.chunkStart = start;
    return step;
}

ChunkPlace DocumentStream::placeOf(qint64 offset) const {
    return chunkPlaceIn(chunks_, document_.text, offset);
}

ChunkPlace DocumentStream::chapterPlace(qsizetype chapter) const {
    const bool exists = chapter >= 0 && chapter < document_.chapters.size();
    return placeOf(exists ? document_.chapters[chapter].offset : 0);
}

qint64 DocumentStream::offsetOf(qint64 chunk, qsizetype caret) const {
    chunk = std::clamp<qint64>(chunk, 0, chunkCount() - 1);
    const qint64 start = chunks_.start(chunk);
    const QByteArrayView bytes =
        QByteArrayView(document_.text).sliced(start, chunks_.end(chunk) - start);
    return start + chunkOffsetOfCaret(bytes, caret);
}

ReadingPlace DocumentStream::placeAt(qint64 chunk, qsizetype caret) const {
    chunk = std::clamp<qint64>(chunk, 0, chunkCount() - 1);
    caret = std::max<qsizetype>(caret, 0);
    const qint64 offset = offsetOf(chunk, caret);
    return {chunk, chunks_.start(chunk), caret, offset, chapterAt(document_.chapters, offset)};
}
