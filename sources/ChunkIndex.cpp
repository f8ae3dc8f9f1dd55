#include "sources/ChunkIndex.h"

#include <algorithm>

void ChunkIndex::extend(QByteArrayView stream, bool whole) {
    if (whole_) return;
    const qint64 size = stream.size();
    for (;;) {
        const qint64 start = ends_.empty() ? 0 : ends_.back();
        const qint64 left = size - start;
        if (left <= 0) break;
        // As File reads from `start`: the first CR more than chunkCrAfter bytes in, among at
        // most chunkMaxBytes; a CR once found stays the first, and bytes searched without one
        // are not searched again.
        const qint64 allowedEnd = start + std::min(left, chunkMaxBytes);
        const qint64 from = std::max(crFrom_, start + chunkCrAfter + 1);
        qint64 end = -1;
        if (from < allowedEnd) {
            const qsizetype cr = stream.sliced(from, allowedEnd - from).indexOf('\r');
            if (cr >= 0)
                end = from + cr + 1;
            else
                crFrom_ = allowedEnd;
        }
        // Without one, the limit cuts the chunk once more bytes follow it; with no more than
        // the limit left, only the end of the stream decides.
        if (end < 0 && left > chunkMaxBytes)
            end = start + chunkCutAtLimit(stream.sliced(start, chunkMaxBytes));
        if (end < 0) break;
        ends_.push_back(end);
        crFrom_ = end;
    }
    if (!whole) return;
    // The rest is the last chunk; an empty stream is one empty chunk, as an empty file is.
    if (ends_.empty() || ends_.back() < size) ends_.push_back(size);
    whole_ = true;
}

ChunkIndex ChunkIndex::of(QByteArrayView stream) {
    ChunkIndex index;
    index.extend(stream, true);
    return index;
}

qint64 ChunkIndex::chunkAt(qint64 offset) const {
    const auto after = std::upper_bound(ends_.cbegin(), ends_.cend(), std::max<qint64>(offset, 0));
    if (after != ends_.cend()) return after - ends_.cbegin();
    return whole_ ? count() - 1 : -1;
}

ChunkPlace chunkPlaceIn(const ChunkIndex& index, QByteArrayView stream, qint64 offset) {
    ChunkPlace place;
    offset = std::clamp<qint64>(offset, 0, stream.size());
    place.chunk = index.chunkAt(offset);
    if (place.chunk < 0) return place;
    place.chunkStart = index.start(place.chunk);
    place.offset = offset - place.chunkStart;
    place.caret = decodeChunk(stream.sliced(place.chunkStart, place.offset)).size();
    return place;
}
