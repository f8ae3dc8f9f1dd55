// The encoder's queue: blocks consumed in order on a thread of their own, a giver held back once
// `room` samples wait, and the first failure stopping it and told to the giver.
#include "CoreSupport.h"
#include "platform/SampleQueue.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {
std::vector<qint16> block(qint16 first, size_t size) {
    std::vector<qint16> b(size);
    for (size_t i = 0; i < size; ++i)
        b[i] = qint16(first + qint16(i));
    return b;
}
} // namespace

TEST(SampleQueue, EveryBlockIsConsumedInOrderByFinish) {
    std::vector<qint16> consumed;
    std::thread::id consumer;
    SampleQueue queue(
        [&](std::span<const qint16> samples, QString*) {
            consumer = std::this_thread::get_id();
            consumed.insert(consumed.end(), samples.begin(), samples.end());
            return true;
        },
        100);
    std::vector<qint16> given;
    // Blocks smaller than the room, and one larger, which waits alone.
    for (size_t size : {10, 1, 99, 250, 3}) {
        const std::vector<qint16> b = block(qint16(given.size()), size);
        ASSERT_TRUE(queue.put(b, nullptr));
        given.insert(given.end(), b.begin(), b.end());
    }
    QString error;
    ASSERT_TRUE(queue.finish(&error)) << error.toStdString();
    EXPECT_EQ(consumed, given);
    EXPECT_NE(consumer, std::this_thread::get_id());
}

TEST(SampleQueue, AGiverWaitsWhileTheRoomIsTaken) {
    std::mutex m;
    std::condition_variable cv;
    bool started = false, released = false;
    SampleQueue queue(
        [&](std::span<const qint16>, QString*) {
            std::unique_lock lock(m);
            started = true;
            cv.notify_all();
            cv.wait(lock, [&] { return released; });
            return true;
        },
        10);
    std::atomic<int> given{0};
    std::thread giver([&] {
        for (int i = 0; i < 2; ++i) {
            queue.put(block(0, 6), nullptr);
            ++given;
        }
    });
    {
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return started; });
    }
    // Six samples are being consumed: six more do not fit into ten.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(given.load(), 1);
    {
        const std::lock_guard lock(m);
        released = true;
    }
    cv.notify_all();
    giver.join();
    EXPECT_EQ(given.load(), 2);
    EXPECT_TRUE(queue.finish(nullptr));
}

TEST(SampleQueue, TheFirstFailureStopsItAndIsToldToTheGiver) {
    std::vector<qint16> consumed;
    SampleQueue queue(
        [&](std::span<const qint16> samples, QString* error) {
            if (samples.front() == 100) {
                *error = QStringLiteral("no space");
                return false;
            }
            consumed.insert(consumed.end(), samples.begin(), samples.end());
            return true;
        },
        1000);
    ASSERT_TRUE(queue.put(block(0, 5), nullptr));
    queue.put(block(100, 5), nullptr);
    queue.put(block(200, 5), nullptr);
    QString error;
    EXPECT_FALSE(queue.finish(&error));
    EXPECT_EQ(error, QStringLiteral("no space"));
    error.clear();
    EXPECT_FALSE(queue.put(block(300, 5), &error));
    EXPECT_EQ(error, QStringLiteral("no space"));
    // Nothing after the failed block was consumed.
    EXPECT_EQ(consumed, block(0, 5));
}
