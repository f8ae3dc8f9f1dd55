#include "sources/documents/DocumentLoader.h"

#include <QThread>
#include <atomic>

// One reading. Everything but `cancelled` is written before its thread starts and only read
// after; `cancelled` is the one thing both threads touch.
struct DocumentLoader::Job {
    QString path;
    qint64 offset = 0;
    quint64 generation = 0;
    std::atomic<bool> cancelled{false};
    std::unique_ptr<QThread> thread;
};

namespace {
// On the reading's thread: finds the chunks as the text grows, and hands over the chunk asked
// for once it is whole. What it hands over is copied out of the text: the reader goes on
// writing there.
class ChunkWatcher : public DocumentWatcher {
public:
    ChunkWatcher(qint64 offset, const std::atomic<bool>& cancelled,
                 std::function<void(DocumentChunk)> handOver)
        : offset_(offset), cancelled_(cancelled), handOver_(std::move(handOver)) {}

    void grown(QByteArrayView text) override {
        chunks_.extend(text, false);
        if (!handedOver_) handOverIfRead(text);
    }
    void languageKnown(const QString& language) override { language_ = language; }
    bool cancelled() const override { return cancelled_.load(std::memory_order_relaxed); }

    // The document is read: its chunks are all known, and the chunk asked for is handed over
    // if it has not been.
    ChunkIndex finish(QByteArrayView text) {
        chunks_.extend(text, true);
        handOverIfRead(text);
        return std::move(chunks_);
    }

private:
    void handOverIfRead(QByteArrayView text) {
        if (handedOver_) return;
        const ChunkPlace place = chunkPlaceIn(chunks_, text, offset_);
        if (place.chunk < 0) return;
        handedOver_ = true;
        DocumentChunk chunk;
        chunk.chunk = place.chunk;
        chunk.chunkStart = place.chunkStart;
        chunk.text =
            decodeChunk(text.sliced(place.chunkStart, chunks_.end(place.chunk) - place.chunkStart));
        chunk.caret = place.caret;
        chunk.language = language_;
        handOver_(std::move(chunk));
    }

    const qint64 offset_;
    const std::atomic<bool>& cancelled_;
    const std::function<void(DocumentChunk)> handOver_;
    ChunkIndex chunks_;
    std::optional<QString> language_;
    bool handedOver_ = false;
};
} // namespace

DocumentLoader::DocumentLoader(QObject* parent) : QObject(parent) {}

DocumentLoader::~DocumentLoader() {
    // The threads post to this object: they end before it does. Their posts still waiting are
    // dropped with it.
    for (const auto& job : jobs_)
        job->cancelled = true;
    for (const auto& job : jobs_)
        job->thread->wait();
}

void DocumentLoader::load(const QString& path, qint64 offset) {
    cancel();
    auto job = std::make_unique<Job>();
    job->path = path;
    job->offset = offset;
    job->generation = ++generation_;
    Job* j = job.get();
    job->thread.reset(QThread::create([this, j] { run(*j); }));
    // Emitted on the reading's thread as it ends, taken on this one after everything it posted.
    connect(j->thread.get(), &QThread::finished, this, [this, j] { reap(j); });
    jobs_.push_back(std::move(job));
    loading_ = true;
    j->thread->start();
}

void DocumentLoader::cancel() {
    // A new generation: whatever the old reading has posted or will post is dropped.
    ++generation_;
    loading_ = false;
    for (const auto& job : jobs_)
        job->cancelled = true;
}

// On the reading's thread. Each hand-over is a queued call on this object's thread carrying its
// own data (implicitly shared Qt values, whose counts are atomic), checked there against the
// generation that counts.
void DocumentLoader::run(Job& job) {
    const quint64 generation = job.generation;
    ChunkWatcher watcher(job.offset, job.cancelled, [this, generation](DocumentChunk chunk) {
        QMetaObject::invokeMethod(
            this,
            [this, generation, chunk = std::move(chunk)] {
                if (generation == generation_) emit chunkReady(chunk);
            },
            Qt::QueuedConnection);
    });
    QString error;
    std::optional<DocumentText> doc = readDocument(job.path, &error, &watcher);
    if (job.cancelled) return;
    if (!doc) {
        QMetaObject::invokeMethod(
            this,
            [this, generation, error] {
                if (generation != generation_) return;
                loading_ = false;
                emit failed(error);
            },
            Qt::QueuedConnection);
        return;
    }
    ChunkIndex chunks = watcher.finish(doc->text);
    DocumentStream stream(std::move(*doc), std::move(chunks));
    QMetaObject::invokeMethod(
        this,
        [this, generation, stream = std::move(stream)] {
            if (generation != generation_) return;
            loading_ = false;
            emit finished(stream);
        },
        Qt::QueuedConnection);
}

void DocumentLoader::reap(Job* job) {
    const auto it =
        std::find_if(jobs_.begin(), jobs_.end(), [job](const auto& j) { return j.get() == job; });
    if (it == jobs_.end()) return;
    (*it)->thread->wait();
    jobs_.erase(it);
}
