#pragma once
#include "sources/ChunkIndex.h"
#include "sources/FileSlot.h"
#include "sources/documents/DocumentText.h"

// A document read whole, its text cut into the chunks File would read from a file holding it:
// what Next, a chapter and a kept place show, each found in the index without reading the text
// from its start.
class DocumentStream {
public:
    // An empty document: one empty chunk.
    DocumentStream();
    // `chunks` must be the whole index of `document.text`.
    DocumentStream(DocumentText document, ChunkIndex chunks);
    explicit DocumentStream(DocumentText document);

    const DocumentText& document() const { return document_; }
    const ChunkIndex& chunks() const { return chunks_; }
    qint64 chunkCount() const { return chunks_.count(); }

    // What File or Next shows of the chunk `chunk` (taken into the range of chunks): outcome
    // Read, its text, its number and start, Next shown while a later chunk exists, and the
    // bytes of the text after it.
    ChunkStep chunkStep(qint64 chunk) const;
    // Where the byte at `offset` lies: what chunkPlaceOf(document().text, offset) gives.
    ChunkPlace placeOf(qint64 offset) const;
    // Where the chapter `chapter` starts; the text's start for a chapter that does not exist.
    ChunkPlace chapterPlace(qsizetype chapter) const;
    // The byte of the text at the caret `caret` of the chunk `chunk` (the inverse of placeOf).
    qint64 offsetOf(qint64 chunk, qsizetype caret) const;
    // The reading's place at the caret `caret` of the chunk `chunk`, with its offset and the
    // chapter that holds it.
    ReadingPlace placeAt(qint64 chunk, qsizetype caret) const;

private:
    DocumentText document_;
    ChunkIndex chunks_;
};
