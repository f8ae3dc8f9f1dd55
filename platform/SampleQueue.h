#pragma once
#include <QString>
#include <QtGlobal>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

// Hands blocks of samples, in order, to a consumer on a thread of its own (an encoder), so that
// whoever gives them goes on meanwhile. At most `room` samples wait (a block larger than that
// waits alone): a giver that is ahead waits for room. The first block the consumer fails on
// stops it; what waits and what comes after are dropped, and its reason is told by the next
// put() and by finish().
class SampleQueue {
public:
    using Consumer = std::function<bool(std::span<const qint16> samples, QString* error)>;
    SampleQueue(Consumer consumer, size_t room);
    // Drops what waits and ends the thread, once the block being consumed is done.
    ~SampleQueue();
    SampleQueue(const SampleQueue&) = delete;
    SampleQueue& operator=(const SampleQueue&) = delete;

    // Queues a copy of the samples; false with the reason once the consumer has failed.
    bool put(std::span<const qint16> samples, QString* error);
    // Waits until every block queued has been consumed; false with the reason when one failed.
    // Afterwards the consumer is idle, and the giver may touch what it touches.
    bool finish(QString* error);

private:
    void run();

    Consumer consumer_;
    size_t room_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::vector<qint16>> blocks_;
    size_t held_ = 0;     // samples waiting
    bool busy_ = false;   // a block is being consumed
    bool ending_ = false; // the thread is to end
    bool failed_ = false;
    QString failure_;
    std::thread thread_; // last: started once everything it uses is
};
