#pragma once
#include <QtGlobal>

// Where a file's reading stands in the stream File reads from it: the text file itself, or a
// document's text.
struct ReadingPlace {
    qint64 chunk = 0;      // the chunk shown: 0 for the one File shows first, 1 for Next's...
    qint64 chunkStart = 0; // the offset of its first byte in the stream
    qint64 caret = 0;      // the caret in the chunk's text
    // The byte of the stream at the caret: what finds a document's place again. A text file's
    // place is found by chunkStart and caret; its offset is the chunk's start.
    qint64 offset = 0;
    qint64 chapter = -1; // a document's chapter the offset lies in; -1 for none

    // Whether this is where a reading starts anyway, so that nothing says it goes on.
    bool atStart() const { return chunk == 0 && caret == 0 && offset == 0; }
    bool operator==(const ReadingPlace&) const = default;
};
