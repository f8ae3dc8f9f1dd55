#include "sources/FileSlot.h"

#include "platform/Trim.h"

#include <algorithm>

namespace {
// Opens the file for File; false, with the step saying why, when it cannot be opened.
bool openForChunks(FileSlot& slot, const QString& path, ChunkStep& step) {
    slot.textFile.close();
    QString error;
    if (!slot.textFile.open(path, &error)) {
        slot.textFile.close();
        step.outcome = ChunkStep::Outcome::OpenFailed;
        step.message = path + u':' + error;
        return false;
    }
    slot.bytesLeft = slot.textFile.size();
    slot.chunk = -1;
    return true;
}

// Reads the chunk at the slot's position, the one after slot.chunk.
ChunkStep readNextChunk(FileSlot& slot, ChunkStep step) {
    const qint64 start = slot.textFile.isOpen() ? slot.textFile.file().pos() : 0;
    const qint64 limit = std::min(slot.bytesLeft, chunkMaxBytes);
    ChunkFile::Chunk chunk = slot.textFile.readChunk(limit);
    if (chunk.failed) {
        step.outcome = ChunkStep::Outcome::ReadFailed;
        return step;
    }
    // A chunk cut at chunkMaxBytes leaves the rest of the file to Next, as one ended by a CR; but
    // bytes beyond those the file had when it was opened are never read.
    const bool cutWithMoreLeft = chunk.cutByLimit && chunk.bytes.size() < slot.bytesLeft;
    if (chunk.endsAtLine || cutWithMoreLeft) {
        step.nextShown = true;
        slot.bytesLeft -= chunk.bytes.size();
    } else {
        slot.bytesLeft = 0;
        slot.textFile.close();
    }
    step.outcome = ChunkStep::Outcome::Read;
    step.bytesLeft = slot.bytesLeft;
    step.text = decodeChunk(chunk.bytes);
    step.chunk = ++slot.chunk;
    step.chunkStart = start;
    return step;
}
} // namespace

ChunkStep readChunkStep(FileSlot& slot, bool first, const QString& path) {
    ChunkStep step;
    if (path.isEmpty()) return step;
    if (first) {
        if (!openForChunks(slot, path, step)) return step;
    } else if (!slot.textFile.isOpen() && slot.bytesLeft > 0) {
        step.outcome = ChunkStep::Outcome::SlotLost;
        return step;
    }
    return readNextChunk(slot, step);
}

ChunkStep readChunkStepAt(FileSlot& slot, const QString& path, qint64 chunk, qint64 chunkStart) {
    ChunkStep step;
    if (path.isEmpty()) return step;
    if (!openForChunks(slot, path, step)) return step;
    const qint64 size = slot.textFile.size();
    if (chunk <= 0 || chunkStart <= 0 || chunkStart >= size) return readNextChunk(slot, step);
    if (!slot.textFile.file().seek(chunkStart)) {
        step.outcome = ChunkStep::Outcome::ReadFailed;
        return step;
    }
    slot.bytesLeft = size - chunkStart;
    slot.chunk = chunk - 1;
    return readNextChunk(slot, step);
}

LineStep readLineStep(FileSlot& slot, const QString& boxText) {
    LineStep step;
    step.fileName = trimSpaces(boxText);
    // Opening the slot ends a chunked reading still holding it; its Next has nothing to read.
    step.chunkedEnded = slot.textFile.isOpen();
    QString error;
    if (!slot.textFile.open(step.fileName, &error)) {
        slot.textFile.close();
        step.error = error;
        return step;
    }
    step.lines = readTextLines(slot.textFile.file());
    slot.textFile.close();
    step.error = step.lines.error;
    return step;
}
