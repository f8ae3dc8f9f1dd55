#pragma once
#include "sources/documents/DocumentStream.h"

#include <QObject>
#include <memory>
#include <optional>
#include <vector>

// What a document's reading shows first: the chunk that holds the place asked for, as soon as
// its bytes have been read, while the rest of the document is still being read.
struct DocumentChunk {
    qint64 chunk = 0;      // its number: 0 for the one File shows first
    qint64 chunkStart = 0; // the offset of its first byte in the document's text
    QString text;          // as File shows it (decodeChunk)
    qsizetype caret = 0;   // where the place asked for lies in `text`
    // The document's language, when its reader told it before this chunk (EPUB, FB2, HTML);
    // otherwise it comes with the whole document.
    std::optional<QString> language;
};

// Reads documents (readDocument) on a thread of its own, one at a time: the chunk asked for is
// announced as soon as it has been read, then the whole document with its chunks found.
// Announcements come on the loader's thread, each reading's in order: chunkReady at most once,
// then finished or failed (failed may follow chunkReady: the document is then not read at all).
// Starting another reading, cancel() or the loader's end silences the one going on at once: nothing
// more of it is announced, and its thread stops at the next part of the document it reads.
class DocumentLoader : public QObject {
    Q_OBJECT
public:
    explicit DocumentLoader(QObject* parent = nullptr);
    // Ends any reading, waiting for its thread.
    ~DocumentLoader() override;

    // Starts reading the document at `path`. `offset` is the byte of its text whose chunk is
    // announced: 0 for the first chunk, a kept place's offset, or anything beyond the text for
    // the last chunk.
    void load(const QString& path, qint64 offset = 0);
    // Silences the reading going on; its thread ends on its own.
    void cancel();
    // Whether a reading has yet to announce its end.
    bool loading() const { return loading_; }
    // Whether a thread of a reading, announced, silenced or not, is still running.
    bool threadsRunning() const { return !jobs_.empty(); }

signals:
    void chunkReady(const DocumentChunk& chunk);
    void finished(const DocumentStream& stream);
    // The reader's sentence, naming the file and what is wrong.
    void failed(const QString& message);

private:
    struct Job;
    void run(Job& job);
    void reap(Job* job);

    std::vector<std::unique_ptr<Job>> jobs_; // whose threads have not been seen to end
    quint64 generation_ = 0;                 // of the reading whose announcements count
    bool loading_ = false;
};
