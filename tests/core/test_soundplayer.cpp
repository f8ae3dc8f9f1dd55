// SoundPlayer through a sound server of the test's own: PulseAudio with a null sink at the speech's
// format, whose monitor is recorded with the moment each sample was made (SoundMonitor), so that
// what the sink played can be compared with what was queued and when each mark was told.
#include "CoreSupport.h"
#include "NullSinkServer.h"
#include "SoundMonitor.h"
#include "Spawn.h"
#include "platform/SoundPlayer.h"

#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <random>

namespace {
constexpr int rate = NullSinkServer::rate;
constexpr long long msNs = 1'000'000;
constexpr qint64 drainedEvent = -1;

// Sound loud at every sample and different at each: any silence, loss or shift shows.
std::vector<qint16> noise(qint64 frames, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> level(2000, 8000);
    std::vector<qint16> s(static_cast<size_t>(frames));
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = qint16(i % 2 ? level(random) : -level(random));
    return s;
}

// Silence with a click of 5 ms at each of `at`.
std::vector<qint16> clicks(qint64 frames, const std::vector<qint64>& at) {
    std::vector<qint16> s(static_cast<size_t>(frames));
    for (qint64 a : at) {
        const std::vector<qint16> click = noise(rate / 200, unsigned(a));
        std::copy(click.begin(), click.end(), s.begin() + a);
    }
    return s;
}

// What the player told, in order: mark ids, drainedEvent for drained(); the moment of each; and
// its failures.
struct Told {
    explicit Told(SoundPlayer& player) {
        QObject::connect(&player, &SoundPlayer::markHeard, [this](qint64 id) { add(id); });
        QObject::connect(&player, &SoundPlayer::drained, [this] { add(drainedEvent); });
        QObject::connect(&player, &SoundPlayer::failed,
                         [this](const QString& reason) { failures.append(reason); });
    }
    void add(qint64 event) {
        events.push_back(event);
        times.push_back(monotonicNs());
    }
    int count(qint64 event) const { return int(std::count(events.begin(), events.end(), event)); }
    bool waitFor(qint64 event, int times = 1) {
        return serveEventsUntil([&] { return count(event) >= times; }, 20000);
    }
    std::vector<qint64> events;
    std::vector<long long> times;
    QStringList failures;
};
} // namespace

class SoundPlayerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server_ = std::make_unique<NullSinkServer>();
        monitor_ = std::make_unique<SoundMonitor>();
        if (server_->start(&setUpError_))
            monitor_->start(server_->environment(), NullSinkServer::monitor(), &setUpError_);
    }
    static void TearDownTestSuite() {
        monitor_.reset();
        server_.reset();
    }
    void SetUp() override {
        ASSERT_TRUE(setUpError_.isEmpty()) << setUpError_.toStdString();
        player = std::make_unique<SoundPlayer>(nullptr, SoundPlayerOptions{server_->address()});
        told = std::make_unique<Told>(*player);
        player->prepare(rate, 1);
    }

    // Waits until the sink has played nothing for 100 ms, so that what it plays next is a
    // test's own.
    static bool quiet() {
        return serveEventsUntil([] {
            const long long now = monotonicNs();
            return monitor_->lastSoundBefore(now - 100 * msNs, now) < 0;
        });
    }

    // The loud stretch the sink played after `fromNs` (when a block that has drained since was
    // queued, the sink having been quiet before) and what followed, `frames` and 50 ms more once
    // the recorder has them. The recorder's time of a sample may be a block later than the sink
    // made it: the search begins 50 ms early.
    std::vector<int16_t> recordedFrom(long long fromNs, size_t frames) {
        std::vector<int16_t> got;
        const auto loud = [](int16_t s) { return std::abs(s) > SoundMonitor::defaultThreshold; };
        serveEventsUntil(
            [&] {
                got = monitor_->samplesBetween(fromNs - 50 * msNs, monotonicNs());
                got.erase(got.begin(), std::find_if(got.begin(), got.end(), loud));
                return got.size() >= frames + rate / 20;
            },
            20000);
        return got;
    }

    // After a stop, the sink is watched for the 1.2 s that follow, which the next sound's lead of
    // silence keeps clear of it: the stopped sound must end within 1 s, where the 3 s queued
    // would have gone on playing. The sink itself goes quiet within some 30 ms; the bound leaves
    // room for a loaded machine.
    static constexpr qint64 leadFrames = rate * 3 / 2;
    static constexpr long long watchNs = 1200 * msNs;
    static constexpr long long cutNs = 1000 * msNs;

    static std::unique_ptr<NullSinkServer> server_;
    static std::unique_ptr<SoundMonitor> monitor_;
    static QString setUpError_;
    std::unique_ptr<SoundPlayer> player;
    std::unique_ptr<Told> told;
};

std::unique_ptr<NullSinkServer> SoundPlayerTest::server_;
std::unique_ptr<SoundMonitor> SoundPlayerTest::monitor_;
QString SoundPlayerTest::setUpError_;

TEST_F(SoundPlayerTest, MarksAreToldInOrderEachOnceItsSoundHasReachedTheSink) {
    // Three blocks of 400 ms with a click at each mark, the later ones queued while the first
    // plays; the marks of a block are given out of order. The last block has two more marks, at
    // its end and past it: both stand at its end.
    constexpr qint64 block = rate * 4 / 10;
    const std::vector<qint64> at = {0, block / 3, 2 * block / 3};
    const long long start = monotonicNs();
    for (qint64 b = 0; b < 3; ++b) {
        std::vector<SoundMark> marks;
        for (qint64 k = 2; k >= 0; --k)
            marks.push_back({at[size_t(k)], b * 10 + k});
        if (b == 2) {
            marks.push_back({block + rate, 99});
            marks.push_back({block, 98});
        }
        player->enqueue(rate, 1, clicks(block, at), marks);
        if (b == 0) {
            ASSERT_TRUE(told->waitFor(0));
        }
    }
    ASSERT_TRUE(told->waitFor(drainedEvent));
    EXPECT_EQ(told->events,
              (std::vector<qint64>{0, 1, 2, 10, 11, 12, 20, 21, 22, 98, 99, drainedEvent}));
    EXPECT_TRUE(told->failures.isEmpty()) << told->failures.join(u'\n').toStdString();
    EXPECT_FALSE(player->isActive());

    // Each click as the sink made it: the earliest moment its sound can have been heard. Every
    // mark comes no sooner. How soon after is the benchmark's figure (bench_player); here a mark
    // need only come sooner than the whole queue lasts (1.2 s), as one told when the queue has
    // drained would not: a bound no load on the machine comes near.
    constexpr long long lateNs = 1200 * msNs;
    long long from = start;
    long long onset = -1;
    for (size_t k = 0; k < 9; ++k) {
        onset = monitor_->firstSoundAfter(from);
        ASSERT_GE(onset, 0) << "click " << k << " was not recorded";
        EXPECT_GE(told->times[k], onset) << "mark " << told->events[k] << " came too soon";
        EXPECT_LT(told->times[k] - onset, lateNs) << "mark " << told->events[k] << " came late";
        from = onset + 50 * msNs;
    }
    // The marks at the end come once the rest of the last block, after its last click, has been
    // made too.
    const long long end = onset + (block - at[2]) * 1'000'000'000LL / rate;
    EXPECT_GE(told->times[9], end);
    EXPECT_LT(told->times[9] - end, lateNs);
}

// Whether the second piece is queued at once, or while the first is heard.
class Seamless : public SoundPlayerTest, public ::testing::WithParamInterface<bool> {};

TEST_P(Seamless, TwoPiecesSoundAsTheirConcatenation) {
    const std::vector<qint16> first = noise(rate * 3 / 10, 1);
    const std::vector<qint16> second = noise(rate * 3 / 10, 2);
    std::vector<qint16> both = first;
    both.insert(both.end(), second.begin(), second.end());
    const SoundMark early{rate / 10, 1};
    // A machine loaded enough may hold the server up until it runs dry, which it says: that
    // break is not a seam, and the pieces are played again.
    for (int attempt = 1;; ++attempt) {
        const qint64 dryBefore = player->starvedCount();
        ASSERT_TRUE(quiet());
        const long long start = monotonicNs();
        player->enqueue(rate, 1, first, {&early, 1});
        if (GetParam()) {
            ASSERT_TRUE(told->waitFor(1, attempt));
        }
        player->enqueue(rate, 1, second);
        ASSERT_TRUE(told->waitFor(drainedEvent, attempt));

        const std::vector<int16_t> got = recordedFrom(start, both.size());
        ASSERT_GE(got.size(), both.size()) << "the pieces were not recorded";
        const auto [played, queued] =
            std::mismatch(got.begin(), got.begin() + qsizetype(both.size()), both.begin());
        const auto at = played - got.begin();
        const bool dry = player->starvedCount() > dryBefore;
        if (at < qsizetype(both.size()) && dry && attempt < 3) continue;
        EXPECT_EQ(at, qsizetype(both.size()))
            << "the recording differs from the pieces at frame " << at << ": " << *played
            << " played, " << *queued << " queued; "
            << std::search(got.begin(), got.end(), both.begin() + at, both.begin() + at + 8) -
                   got.begin()
            << " is where that frame was played" << (dry ? "; the server ran dry" : "");
        // And nothing follows.
        EXPECT_TRUE(std::all_of(got.begin() + qsizetype(both.size()), got.end(),
                                [](int16_t s) { return s == 0; }));
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(SoundPlayerTest, Seamless, ::testing::Values(false, true),
                         [](const auto& info) {
                             return std::string(info.param ? "QueuedWhileTheFirstPlays"
                                                           : "QueuedAtOnce");
                         });

TEST_F(SoundPlayerTest, StopSilencesAtOnceAndForgetsWhatWasQueued) {
    const std::vector<SoundMark> marks = {{rate / 20, 1}, {rate, 2}, {2 * rate, 3}};
    player->enqueue(rate, 1, noise(3 * rate, 3), marks);
    ASSERT_TRUE(told->waitFor(1));
    const long long stopAt = monotonicNs();
    player->stop();
    EXPECT_FALSE(player->isActive());

    // Sound queued after stop() plays, and its mark is the next thing told: nothing of the
    // stopped sound comes in between. It begins with 1.5 s of silence, in which the sink has
    // nothing to play but what stop() left.
    const SoundMark next{leadFrames, 9};
    player->enqueue(rate, 1, clicks(leadFrames + rate / 10, {next.frame}), {&next, 1});
    ASSERT_TRUE(told->waitFor(drainedEvent));
    EXPECT_EQ(told->events, (std::vector<qint64>{1, 9, drainedEvent}));

    const long long last = monitor_->lastSoundBefore(stopAt - 100 * msNs, stopAt + watchNs);
    ASSERT_GE(last, 0) << "nothing was recorded before stop()";
    EXPECT_LE(last - stopAt, cutNs)
        << "sound went on " << (last - stopAt) / msNs << " ms after stop()";
}

TEST_F(SoundPlayerTest, APlayerDestroyedWhilePlayingLeavesNoSound) {
    const SoundMark begun{rate / 20, 1};
    player->enqueue(rate, 1, noise(3 * rate, 4), {&begun, 1});
    ASSERT_TRUE(told->waitFor(1));
    const long long endAt = monotonicNs();
    told.reset();
    player.reset();

    // Another player's sound, after 1.5 s of silence, tells when the recording has gone past.
    SoundPlayer other(nullptr, {server_->address()});
    Told otherTold(other);
    const SoundMark next{leadFrames, 9};
    other.enqueue(rate, 1, clicks(leadFrames + rate / 10, {next.frame}), {&next, 1});
    ASSERT_TRUE(otherTold.waitFor(drainedEvent));
    const long long last = monitor_->lastSoundBefore(endAt - 100 * msNs, endAt + watchNs);
    ASSERT_GE(last, 0);
    EXPECT_LE(last - endAt, cutNs)
        << "sound went on " << (last - endAt) / msNs << " ms after the player was destroyed";
}

TEST_F(SoundPlayerTest, AKilledProgramsSoundEndsWithItsConnection) {
    QProcess child;
    child.start(QStringLiteral(SOUNDPLAYER_CHILD_PATH), {server_->address()});
    ASSERT_TRUE(child.waitForStarted());
    ASSERT_TRUE(
        serveEventsUntil([&] { return child.readAllStandardOutput().contains("heard"); }, 20000))
        << child.readAllStandardError().toStdString();
    child.kill();
    ASSERT_TRUE(child.waitForFinished());
    // Its connection is closed once it is gone (a large process takes a while to be torn down).
    const long long killedAt = monotonicNs();

    const SoundMark next{leadFrames, 9};
    player->enqueue(rate, 1, clicks(leadFrames + rate / 10, {next.frame}), {&next, 1});
    ASSERT_TRUE(told->waitFor(drainedEvent));
    const long long last = monitor_->lastSoundBefore(killedAt - 100 * msNs, killedAt + watchNs);
    ASSERT_GE(last, 0);
    EXPECT_LE(last - killedAt, cutNs)
        << "sound went on " << (last - killedAt) / msNs << " ms after the program was gone";
}

TEST_F(SoundPlayerTest, ABlockOfAnotherFormatFollowsOnAStreamOfItsOwn) {
    // 300 ms at the sink's rate, then 300 ms at half of it, which the server converts.
    const SoundMark firstEnd{rate * 3 / 10, 1};
    const SoundMark secondStart{0, 2};
    const SoundMark secondEnd{rate * 3 / 20, 3};
    const long long start = monotonicNs();
    player->enqueue(rate, 1, noise(rate * 3 / 10, 5), {&firstEnd, 1});
    player->enqueue(rate / 2, 1, noise(rate * 3 / 20, 6), {&secondStart, 1});
    const SoundMark marks[] = {secondEnd};
    player->enqueue(rate / 2, 1, {}, marks);
    ASSERT_TRUE(told->waitFor(drainedEvent));
    EXPECT_EQ(told->events, (std::vector<qint64>{1, 2, 3, drainedEvent}));

    // Both were played, one after the other: about 600 ms of sound, counted in the recording's
    // samples rather than by the clock.
    const std::vector<int16_t> got = recordedFrom(start, rate);
    ASSERT_GE(got.size(), size_t(rate)) << "the sound was not recorded";
    const auto loud = [](int16_t s) { return std::abs(s) > SoundMonitor::defaultThreshold; };
    const auto lastLoud = std::find_if(got.rbegin(), got.rend(), loud);
    EXPECT_NEAR(double(got.rend() - lastLoud) * 1000 / rate, 600, 60);
}

TEST_F(SoundPlayerTest, WithoutAServerTheFailureIsToldAndNothingPlays) {
    QTemporaryDir dir;
    SoundPlayer lost(nullptr, {QStringLiteral("unix:") + dir.filePath(QStringLiteral("none"))});
    Told lostTold(lost);
    ASSERT_TRUE(serveEventsUntil([&] { return !lostTold.failures.isEmpty(); }));
    EXPECT_FALSE(lost.isConnected());
    EXPECT_FALSE(lost.errorString().isEmpty());
    EXPECT_TRUE(lostTold.failures.first().contains(QStringLiteral("no sound server")))
        << lostTold.failures.first().toStdString();

    // Each attempt to play tries again, and fails again, telling nothing else.
    const SoundMark mark{0, 1};
    lost.enqueue(rate, 1, noise(rate / 10, 7), {&mark, 1});
    ASSERT_TRUE(serveEventsUntil([&] { return lostTold.failures.size() == 2; }));
    EXPECT_FALSE(lost.isActive());
    EXPECT_TRUE(lostTold.events.empty());
}

TEST_F(SoundPlayerTest, AServerThatEndsWhilePlayingIsToldAsAFailure) {
    NullSinkServer own;
    QString error;
    ASSERT_TRUE(own.start(&error)) << error.toStdString();
    SoundPlayer doomed(nullptr, {own.address()});
    Told doomedTold(doomed);
    const SoundMark begun{rate / 20, 1};
    const SoundMark never{2 * rate, 2};
    const SoundMark marks[] = {begun, never};
    doomed.enqueue(rate, 1, noise(3 * rate, 8), marks);
    ASSERT_TRUE(doomedTold.waitFor(1));
    own.stop();
    ASSERT_TRUE(serveEventsUntil([&] { return !doomedTold.failures.isEmpty(); }));
    EXPECT_FALSE(doomed.isActive());
    EXPECT_FALSE(doomed.isConnected());
    EXPECT_EQ(doomedTold.events, (std::vector<qint64>{1}));
}

TEST_F(SoundPlayerTest, NothingIsQueuedInAFormatTheServerCannotPlay) {
    const SoundMark mark{0, 1};
    for (const auto& [r, c] : {std::pair{0, 1}, {rate, 0}, {-rate, 1}, {rate, 500}})
        player->enqueue(r, c, noise(100, 9), {&mark, 1});
    EXPECT_FALSE(player->isActive());
    // What comes next plays alone.
    const SoundMark next{0, 2};
    player->enqueue(rate, 1, noise(rate / 10, 10), {&next, 1});
    ASSERT_TRUE(told->waitFor(drainedEvent));
    EXPECT_EQ(told->events, (std::vector<qint64>{2, drainedEvent}));
}
