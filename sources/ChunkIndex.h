#pragma once
#include "sources/ChunkReader.h"

#include <QByteArrayView>
#include <vector>

// Where each chunk of a stream starts, the chunks cut as File cuts them from a file holding the
// stream (chunkPlaceOf's cut), found once so that a chunk or a place is had without reading the
// stream from its start. It can follow a stream that is still being written: a chunk is taken
// in once the bytes that decide its end exist, and the last one once the stream is whole.
class ChunkIndex {
public:
    // Takes in the stream as it stands now: `stream` is all of it so far, its earlier bytes as
    // they were at the last call; `whole` when nothing more will follow.
    void extend(QByteArrayView stream, bool whole);
    // The index of a whole stream.
    static ChunkIndex of(QByteArrayView stream);

    bool whole() const { return whole_; }
    // The chunks known. A whole stream has at least one, empty when the stream is.
    qint64 count() const { return qint64(ends_.size()); }
    qint64 start(qint64 chunk) const { return chunk == 0 ? 0 : ends_[std::size_t(chunk - 1)]; }
    qint64 end(qint64 chunk) const { return ends_[std::size_t(chunk)]; }
    // The chunk that holds the byte at `offset` (the last for the end of a whole stream, 0 for
    // a negative offset); -1 while no chunk known holds it.
    qint64 chunkAt(qint64 offset) const;

private:
    std::vector<qint64> ends_; // where each chunk known ends: the next one's start
    qint64 crFrom_ = 0;        // the next chunk's CR is looked for from here on
    bool whole_ = false;
};

// Where `offset` lies in `stream`, whose index is `index`: for a whole stream what
// chunkPlaceOf(stream, offset) gives, found in the index. While the index holds no chunk for the
// offset yet, the place's chunk is -1.
ChunkPlace chunkPlaceIn(const ChunkIndex& index, QByteArrayView stream, qint64 offset);
