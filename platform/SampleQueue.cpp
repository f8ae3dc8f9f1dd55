/*
 * put() and finish() on the giver's side and run() on the thread share one mutex and one condition
 * variable, and every change to the queue's state wakes all waiters, each checking its own
 * condition.
 */
#include "platform/SampleQueue.h"

#include <algorithm>

SampleQueue::SampleQueue(Consumer consumer, size_t room)
    : consumer_(std::move(consumer)), room_(room), thread_([this] { run(); }) {}

SampleQueue::~SampleQueue() {
    {
        const std::lock_guard lock(mutex_);
        ending_ = true;
        blocks_.clear();
        held_ = 0;
    }
    changed_.notify_all();
    thread_.join();
}

bool SampleQueue::put(std::span<const qint16> samples, QString* error) {
    std::unique_lock lock(mutex_);
    // A block larger than room_ gets in only when nothing waits: with room_ 100, a block of 150
    // goes in when held_ is 0 and waits when it is 10.
    changed_.wait(lock, [&] { return failed_ || held_ == 0 || held_ + samples.size() <= room_; });
    if (failed_) {
        if (error) *error = failure_;
        return false;
    }
    blocks_.emplace_back(samples.begin(), samples.end());
    held_ += samples.size();
    lock.unlock();
    changed_.notify_all();
    return true;
}

bool SampleQueue::finish(QString* error) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return failed_ || (blocks_.empty() && !busy_); });
    // A failure leaves the consumer idle too: it takes nothing more.
    changed_.wait(lock, [&] { return !busy_; });
    if (failed_ && error) *error = failure_;
    return !failed_;
}

void SampleQueue::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return ending_ || (!failed_ && !blocks_.empty()); });
        if (ending_) return;
        std::vector<qint16> block = std::move(blocks_.front());
        blocks_.pop_front();
        busy_ = true;
        lock.unlock();
        QString reason;
        const bool ok = consumer_(block, &reason);
        lock.lock();
        busy_ = false;
        // The destructor may have zeroed held_ while the block was consumed; min keeps it from
        // wrapping.
        held_ -= std::min(held_, block.size());
        if (!ok) {
            failed_ = true;
            failure_ = reason;
            blocks_.clear();
            held_ = 0;
        }
        changed_.notify_all();
    }
}
