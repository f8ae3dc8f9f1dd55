/*
 * Watches a window's pixels from a thread of its own. open must succeed before start, as both the
 * thread and the destructor use its connection. start records the window, area and colour, clears
 * the old sightings and starts watchLoop. watchLoop grabs once at once, then, at each DAMAGE
 * report, grabs again and keeps the result only when the box moved. stop sets the flag the loop
 * checks at least every 20 ms, joins the thread and moves the sightings out, so they are read only
 * after the thread has ended.
 */
#include "bench/damage_watch.h"

#include "bench/x_watch.h"
#include "tests/support/Spawn.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>

#include <cstdint>
#include <cstring>
#include <poll.h>

// The thread is stopped before the connection closes, as watchLoop goes on using display_ until it
// sees stop_.
DamageWatch::~DamageWatch() {
    if (thread_.joinable()) stop();
    if (display_) XCloseDisplay(display_);
}

bool DamageWatch::open(const QString& display, QString* error) {
    display_ = openDisplay(display, error);
    if (!display_) return false;
    int errorBase = 0;
    if (!XDamageQueryExtension(display_, &eventBase_, &errorBase)) {
        if (error) *error = QStringLiteral("the X server has no DAMAGE extension");
        return false;
    }
    return true;
}

void DamageWatch::start(unsigned long window, QRect area, unsigned rgb) {
    window_ = window;
    area_ = area;
    rgb_ = rgb;
    sightings_.clear();
    stop_ = false;
    thread_ = std::thread([this] { watchLoop(); });
}

std::vector<DamageWatch::Sighting> DamageWatch::stop() {
    stop_ = true;
    thread_.join();
    return std::move(sightings_);
}

void DamageWatch::watchLoop() {
    // Non-empty reports: one event when the window's damage goes from none to some; subtracting
    // it all before each grab arms the next one, so a change during the grab is not lost.
    const Damage damage = XDamageCreate(display_, window_, XDamageReportNonEmpty);
    XDamageSubtract(display_, damage, None, None);
    XSync(display_, False);
    // Reports that leave the box where it was add nothing, so a sighting's ns is the first report
    // after which the box took that shape.
    auto note = [&](long long ns) {
        const QRect box = grab();
        if (sightings_.empty() || sightings_.back().box != box)
            sightings_.push_back({ns, box, double(monotonicNs() - ns) / 1e6});
    };
    note(monotonicNs());
    while (!stop_) {
        // Events already queued inside Xlib would not wake poll on the socket, so the queue is
        // checked first; the 20 ms timeout bounds how late stop_ is seen.
        if (!XPending(display_)) {
            pollfd p{ConnectionNumber(display_), POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
        }
        // The moment is taken before the events are drained, so it is when they became readable,
        // not when their handling ended.
        const long long at = monotonicNs();
        bool damaged = false;
        while (XPending(display_)) {
            XEvent e;
            XNextEvent(display_, &e);
            damaged = damaged || e.type == eventBase_ + XDamageNotify;
        }
        if (!damaged) continue;
        XDamageSubtract(display_, damage, None, None);
        note(at);
    }
    XDamageDestroy(display_, damage);
    // True drops the events still queued, so none are left over for a later start.
    XSync(display_, True);
}

QRect DamageWatch::grab() {
    XImage* image = XGetImage(display_, window_, area_.x(), area_.y(), unsigned(area_.width()),
                              unsigned(area_.height()), AllPlanes, ZPixmap);
    if (!image) return {};
    QRect box;
    // Xvfb's 24-bit TrueColor keeps a pixel in 32 bits, red in the high byte: read them
    // directly, as XGetPixel one call a pixel is far slower.
    const bool direct = image->bits_per_pixel == 32 && image->red_mask == 0xff0000 &&
                        image->green_mask == 0xff00 && image->blue_mask == 0xff;
    for (int y = 0; y < image->height; ++y) {
        // Rows are stepped by bytes_per_line, which may hold padding beyond width times the pixel
        // size.
        const char* row = image->data + std::ptrdiff_t(y) * image->bytes_per_line;
        for (int x = 0; x < image->width; ++x) {
            std::uint32_t pixel = 0;
            if (direct)
                std::memcpy(&pixel, row + 4 * x, 4);
            else
                pixel = std::uint32_t(XGetPixel(image, x, y));
            // Only the low 24 bits are compared, and each matching pixel widens the box, shifted
            // into the window's coordinates: matches at (3,4) and (5,4) in an area at (10,20) give
            // QRect(13,24,3,1).
            if ((pixel & 0xffffff) == rgb_) box |= QRect(area_.x() + x, area_.y() + y, 1, 1);
        }
    }
    XDestroyImage(image);
    return box;
}
