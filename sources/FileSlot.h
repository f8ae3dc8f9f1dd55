#pragma once
#include "sources/ChunkReader.h"
#include "sources/LineReader.h"
#include "sources/ReadingPlace.h"

#include <QString>

// The open-file slot that the chunked reader and the line reader share, and what is left of the
// file the chunked reader has open.
struct FileSlot {
    ChunkFile textFile;
    qint64 bytesLeft = 0; // bytes of the chunked file not read yet
    qint64 chunk = -1;    // the number of the chunk read last, 0 for File's; -1 before any
};

// What one press of File (first chunk) or Next (the following one) gives the window to show.
struct ChunkStep {
    enum class Outcome {
        NoPath,     // the file-name box is empty: nothing happens
        OpenFailed, // `message` says why; the file-name box is emptied
        SlotLost,   // the line reader took the slot: there is no next chunk
        ReadFailed, // the file could not be read: the focus goes to the file-name box
        Read,       // a chunk was read
    };
    Outcome outcome = Outcome::NoPath;
    QString message;        // for OpenFailed: the path, ":" and the system's reason
    QString text;           // the chunk's text
    bool nextShown = false; // more of the file may follow: Next is shown
    qint64 bytesLeft = 0;   // what is left of the file after this chunk
    qint64 chunk = 0;       // the chunk's number: 0 for the one File shows, 1 for Next's...
    qint64 chunkStart = 0;  // the offset of its first byte in the file
};

// Reads a chunk of the file named `path` (the untrimmed text of the file-name box). With `first`
// the slot is closed, the file opened and its first chunk read; otherwise the next chunk of the
// file already open. A chunk ends at the first CR more than 20000 bytes into it. A file without
// such line ends comes in pieces of at most chunkMaxBytes, each cut at a line or word break;
// once the bytes the file had when it was opened are used up, the chunk is the last one, so a
// file that grows meanwhile never leaves Next shown with nothing to read.
ChunkStep readChunkStep(FileSlot& slot, bool first, const QString& path);
// File at a kept place: opens the file as File does, but reads the chunk numbered `chunk` that
// starts at `chunkStart`, as Next would reach it; Next goes on from there. A start outside the
// file (beyond its end, or at it in a file that is not empty) reads the first chunk.
ChunkStep readChunkStepAt(FileSlot& slot, const QString& path, qint64 chunk, qint64 chunkStart);

// The place of the caret `caret` in the chunk of a text file that `shown` read (outcome Read).
inline ReadingPlace placeInChunk(const ChunkStep& shown, qsizetype caret) {
    return {shown.chunk, shown.chunkStart, qMax<qint64>(caret, 0), shown.chunkStart, -1};
}

// What Enter in the file-name box gives the window to show.
struct LineStep {
    QString fileName;          // the path, spaces around it removed: the current file from now on
    bool chunkedEnded = false; // a chunked reading held the slot and has lost it: Next hides
    QString error;             // the system's reason when the file could not be opened or read
    LineText lines;            // the text, and whether the file began with a byte-order mark
};

// Reads the file named in the file-name box (`boxText`) line by line into a text.
LineStep readLineStep(FileSlot& slot, const QString& boxText);
