// Playing speech through the sound server with SoundPlayer, into a null sink of the benchmark's own
// (PulseAudio, 16-bit mono at 22050 Hz, nothing converted) whose monitor is recorded with the time
// each sample was made (SoundMonitor). Each round takes, with the player's default buffer:
// - first sound: from enqueue() of a tone on a prepared player to its first sample at the sink;
// - marks: clicks at known frames with a mark at each, the moment each mark is told beside the
//   moment its click reached the sink;
// - stop: how much sound reaches the sink after stop() is called during a tone;
// - gap: the silence at the seam of two tones, the second queued while the first plays.
// Then, for each length of the server's queue tried, long tones: how often the server ran dry
// while the player held sound, and the silences recorded within the tones.
// Usage: bench_player [rounds, 5 by default]. Machine-readable figures are the lines "@ key value".
#include "NullSinkServer.h"
#include "bench/median.h"
#include "platform/SoundPlayer.h"
#include "tests/support/SoundMonitor.h"
#include "tests/support/Spawn.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <numeric>
#include <vector>

namespace {
constexpr int rate = NullSinkServer::rate;
constexpr long long msNs = 1'000'000;

// A square wave of 200 Hz: loud at every sample, so that any silence within it is a gap.
std::vector<qint16> tone(int ms) {
    std::vector<qint16> s(size_t(rate) * size_t(ms) / 1000);
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = (i / (rate / 400)) % 2 ? 8000 : -8000;
    return s;
}

// Serves events until `done` holds; false after `timeoutMs`.
bool waitFor(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    QTimer wake;
    wake.start(5);
    while (!done()) {
        if (clock.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

void pause(int ms) {
    waitFor([] { return false; }, ms);
}

double percentile(std::vector<double> values, double p) {
    if (values.empty()) return std::nan("");
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5))];
}

double ms(long long ns) {
    return double(ns) / double(msNs);
}

void print(const QByteArray& key, double value) {
    std::printf("@ %s %.2f\n", key.constData(), value);
}

// Records when the player tells its marks and that it has drained.
struct Listener {
    explicit Listener(SoundPlayer& player) {
        QObject::connect(&player, &SoundPlayer::markHeard, [this](qint64 id) {
            ids.push_back(id);
            times.push_back(monotonicNs());
        });
        QObject::connect(&player, &SoundPlayer::drained, [this] { ++drains; });
    }
    // Waits until the player has drained once more than before.
    bool waitDrained(int timeoutMs = 10000) {
        const int before = drains;
        return waitFor([&] { return drains > before; }, timeoutMs);
    }
    std::vector<qint64> ids;
    std::vector<long long> times;
    int drains = 0;
};

struct Figures {
    std::vector<double> firstSound, markLag, afterStop, gap, sink;
};

bool failed(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    return false;
}

bool round(SoundPlayer& player, Listener& listener, const SoundMonitor& monitor, Figures& f) {
    // First sound, on a player that has been idle for a while.
    pause(300);
    long long t0 = monotonicNs();
    const std::vector<qint16> beep = tone(100);
    player.enqueue(rate, 1, beep);
    if (!listener.waitDrained()) return failed("a tone never drained");
    pause(50);
    const long long first = monitor.firstSoundOut(t0);
    if (first < 0) return failed("a tone was not recorded");
    f.firstSound.push_back(ms(first - t0));

    // Marks: a click of 5 ms every 150 ms, from 100 ms on.
    pause(200);
    std::vector<qint16> clicks(size_t(rate) * 2);
    std::vector<SoundMark> marks;
    const std::vector<qint16> click = tone(5);
    for (qint64 at = rate / 10, id = 0; at + qint64(click.size()) < qint64(clicks.size());
         at += rate * 150 / 1000, ++id) {
        std::copy(click.begin(), click.end(), clicks.begin() + at);
        marks.push_back({at, id});
    }
    listener.ids.clear();
    listener.times.clear();
    t0 = monotonicNs();
    player.enqueue(rate, 1, clicks, marks);
    if (!listener.waitDrained()) return failed("the clicks never drained");
    pause(50);
    if (listener.ids.size() != marks.size()) return failed("marks were missed");
    long long from = t0;
    for (size_t k = 0; k < marks.size(); ++k) {
        const long long onset = monitor.firstSoundOut(from);
        if (onset < 0) return failed("a click was not recorded");
        f.markLag.push_back(ms(listener.times[k] - onset));
        from = onset + 50 * msNs;
    }

    // Stop during a tone.
    pause(200);
    player.enqueue(rate, 1, tone(2000));
    pause(500);
    f.sink.push_back(player.streamFigures().sinkMs);
    const long long stopAt = monotonicNs();
    player.stop();
    pause(300);
    const long long last = monitor.lastSoundOut(stopAt - 100 * msNs, stopAt + 300 * msNs);
    if (last < 0) return failed("the stopped tone was not recorded");
    f.afterStop.push_back(std::max(0.0, ms(last - stopAt)));

    // Two tones, the second queued while the first plays.
    pause(200);
    t0 = monotonicNs();
    player.enqueue(rate, 1, tone(300));
    pause(100);
    player.enqueue(rate, 1, tone(300));
    if (!listener.waitDrained()) return failed("two tones never drained");
    pause(50);
    const std::vector<double> gaps = monitor.silences(t0, monotonicNs(), 0.1);
    f.gap.push_back(std::accumulate(gaps.begin(), gaps.end(), 0.0));
    return true;
}

// Long tones through a player whose server queue is `queueMs`: how often the server ran dry while
// the player held sound, and the silences heard within the tones.
bool steadiness(const QString& server, const SoundMonitor& monitor, int queueMs, int rounds) {
    SoundPlayer player(nullptr, {server, SoundPlayerOptions().sinkMs, queueMs});
    Listener listener(player);
    player.prepare(rate, 1);
    if (!waitFor([&] { return player.streamFigures().queueMs > 0; }, 5000)) return false;
    const SoundStreamFigures granted = player.streamFigures();
    size_t gaps = 0;
    for (int r = 0; r < rounds; ++r) {
        const long long t0 = monotonicNs();
        player.enqueue(rate, 1, tone(3000));
        if (!listener.waitDrained(20000)) return false;
        pause(50);
        const std::vector<double> found = monitor.silences(t0, monotonicNs(), 0.1);
        for (double g : found)
            std::fprintf(stderr, "queue %d ms: a silence of %.2f ms\n", queueMs, g);
        gaps += found.size();
    }
    const QByteArray key = "player_queue_" + QByteArray::number(queueMs) + "ms_";
    print(key + "starved", double(player.starvedCount()));
    print(key + "gaps", double(gaps));
    print(key + "granted_queue_ms", granted.queueMs);
    print(key + "granted_request_ms", granted.requestMs);
    return true;
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    NullSinkServer server;
    QString error;
    if (!server.start(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    SoundMonitor monitor;
    if (!monitor.start(server.environment(), NullSinkServer::monitor(), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    Figures f;
    {
        SoundPlayer player(nullptr, {server.address()});
        Listener listener(player);
        player.prepare(rate, 1);
        if (!waitFor([&] { return player.streamFigures().queueMs > 0; }, 5000)) {
            std::fprintf(stderr, "the player did not connect: %s\n",
                         qPrintable(player.errorString()));
            return 1;
        }
        const SoundStreamFigures granted = player.streamFigures();
        for (int r = 0; r < rounds; ++r)
            if (!round(player, listener, monitor, f)) {
                std::fprintf(stderr, "round %d failed\n", r + 1);
                return 1;
            }
        print("player_rounds", rounds);
        print("player_queue_ms", granted.queueMs);
        print("player_request_ms", granted.requestMs);
        print("player_start_ms", granted.startMs);
        print("player_starved", double(player.starvedCount()));
    }
    print("player_first_sound_ms", median(f.firstSound));
    print("player_first_sound_p95_ms", percentile(f.firstSound, 0.95));
    print("player_mark_lag_ms", median(f.markLag));
    print("player_mark_lag_p95_ms", percentile(f.markLag, 0.95));
    print("player_mark_lag_min_ms", percentile(f.markLag, 0));
    print("player_after_stop_ms", median(f.afterStop));
    print("player_after_stop_max_ms", percentile(f.afterStop, 1));
    print("player_sink_ms", median(f.sink));
    print("player_gap_ms", median(f.gap));
    print("player_gap_max_ms", percentile(f.gap, 1));
    print("player_monitor_delivery_ms", monitor.deliveryMs());
    for (int queue : {20, 50, 100, 200})
        if (!steadiness(server.address(), monitor, queue, rounds)) {
            std::fprintf(stderr, "the long tones with a queue of %d ms failed\n", queue);
            return 1;
        }
    return 0;
}
