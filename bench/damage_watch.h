#pragma once
// Watches what a program's window shows, from a connection of the benchmark's own to the X
// server: the DAMAGE extension tells every time the window's pixels change, and at each change
// the watch grabs a stretch of the window and notes where pixels of one colour lie. The moment
// of a change is when its event reached the watch: the X server reports damage once it has
// drawn, so the new pixels were on the screen by then.
#include <QRect>
#include <QString>

#include <atomic>
#include <thread>
#include <vector>

typedef struct _XDisplay Display;

class DamageWatch {
public:
    // What the stretch showed after a change: the smallest rectangle holding every pixel of the
    // colour (empty when there was none), in the window's coordinates.
    struct Sighting {
        long long ns = 0; // monotonic time the change was reported
        QRect box;
        double grabMs = 0; // from the report to the end of the grab: how long the watch was blind
    };

    DamageWatch() = default;
    DamageWatch(const DamageWatch&) = delete;
    DamageWatch& operator=(const DamageWatch&) = delete;
    ~DamageWatch();

    // Connects to `display`; false with the reason in `error`, also when DAMAGE is missing.
    bool open(const QString& display, QString* error);
    // Starts noting, on a thread of its own, where `rgb` (0xRRGGBB) lies in `area` of `window`
    // after each change; what was there at the start is the first sighting.
    void start(unsigned long window, QRect area, unsigned rgb);
    // Stops and hands over the sightings, each one differing from the one before it.
    std::vector<Sighting> stop();

private:
    void watchLoop();
    // Where the colour lies in the area now.
    QRect grab();

    Display* display_ = nullptr;
    int eventBase_ = 0;
    unsigned long window_ = 0;
    QRect area_;
    unsigned rgb_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::vector<Sighting> sightings_; // the thread's until stop()
};
