/*
 * Drives an X server through Xlib and XTest: it injects pointer moves, clicks and key taps, and it
 * times when a given process's window becomes viewable. open must succeed before any other member
 * is used. It also installs an error handler for the whole process that drops every X error.
 * watchWindows selects substructure and property events on the root window. waitForWindow then
 * drains those events and searches the window manager's client list for a viewable window whose
 * _NET_WM_PID matches, but only after a map or a client-list change.
 */
#include "bench/x_watch.h"

#include "tests/support/Spawn.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <poll.h>

namespace {
// A window property of 32-bit items (Xlib hands them over as longs).
std::vector<unsigned long> cardinals(Display* d, Window w, const char* name, Atom type) {
    std::vector<unsigned long> values;
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // A missing property, or one of another type or format, leaves the result empty.
    if (XGetWindowProperty(d, w, XInternAtom(d, name, False), 0, 4096, False, type, &actualType,
                           &format, &count, &after, &data) == Success &&
        data && format == 32) {
        // For format 32, Xlib stores each item in a long, so the stride is unsigned long rather
        // than 32 bits.
        const auto* items = reinterpret_cast<const unsigned long*>(data);
        values.assign(items, items + count);
    }
    if (data) XFree(data);
    return values;
}

// The window's title as the window manager shows it, else its plain name.
QString titleOf(Display* d, Window w) {
    QString title;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, w, XInternAtom(d, "_NET_WM_NAME", False), 0, 1024, False,
                           XInternAtom(d, "UTF8_STRING", False), &type, &format, &count, &after,
                           &data) == Success &&
        data && count > 0)
        title = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(count));
    if (data) XFree(data);
    char* name = nullptr;
    // Falls back to WM_NAME only when _NET_WM_NAME gave nothing.
    if (title.isEmpty() && XFetchName(d, w, &name) && name) title = QString::fromLocal8Bit(name);
    if (name) XFree(name);
    return title;
}

// Ignores the errors of windows that go away between the client list and the question.
int ignoreErrors(Display*, XErrorEvent*) {
    // Returning 0 drops the error, so a window that vanished mid-query yields empty or failed
    // results instead of ending the program.
    return 0;
}
} // namespace

Display* openDisplay(const QString& name, QString* error) {
    Display* d = XOpenDisplay(name.toLocal8Bit().constData());
    if (!d && error) *error = QStringLiteral("cannot open display ") + name;
    return d;
}

XWatch::~XWatch() {
    if (display_) XCloseDisplay(display_);
}

bool XWatch::open(const QString& display, QString* error) {
    display_ = openDisplay(display, error);
    if (!display_) return false;
    int event = 0, err = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display_, &event, &err, &major, &minor)) {
        if (error) *error = QStringLiteral("the X server has no XTest extension");
        return false;
    }
    XSetErrorHandler(ignoreErrors);
    return true;
}

void XWatch::originOf(unsigned long window, int* x, int* y) {
    Window child = None;
    // Translates the window's (0, 0) into root coordinates; the child window result is not used.
    XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, x, y, &child);
}

void XWatch::moveTo(int x, int y) {
    XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
    // XSync returns only after the server has handled the motion.
    XSync(display_, False);
}

long long XWatch::click() {
    // Taken before the requests are queued, so it never falls after the press.
    const long long now = monotonicNs();
    XTestFakeButtonEvent(display_, 1, True, CurrentTime);
    XTestFakeButtonEvent(display_, 1, False, CurrentTime);
    // XFlush sends without waiting for the server, unlike moveTo.
    XFlush(display_);
    return now;
}

long long XWatch::tap(const char* keysym) {
    const unsigned code = XKeysymToKeycode(display_, XStringToKeysym(keysym));
    const long long now = monotonicNs();
    XTestFakeKeyEvent(display_, code, True, CurrentTime);
    XTestFakeKeyEvent(display_, code, False, CurrentTime);
    XFlush(display_);
    return now;
}

void XWatch::watchWindows() {
    const Window root = DefaultRootWindow(display_);
    XSelectInput(display_, root, SubstructureNotifyMask | PropertyChangeMask);
    // Passing True discards events already queued, so only later ones are seen.
    XSync(display_, True); // what happened before does not count
}

unsigned long XWatch::viewableWindowOf(pid_t pid) {
    const Window root = DefaultRootWindow(display_);
    for (const unsigned long w : cardinals(display_, root, "_NET_CLIENT_LIST", XA_WINDOW)) {
        const std::vector<unsigned long> owner = cardinals(display_, w, "_NET_WM_PID", XA_CARDINAL);
        // Windows without a _NET_WM_PID property are skipped.
        if (owner.empty() || pid_t(owner[0]) != pid) continue;
        XWindowAttributes a{};
        // IsViewable holds only when the window and all of its ancestors are mapped.
        if (XGetWindowAttributes(display_, w, &a) && a.map_state == IsViewable) return w;
    }
    return 0;
}

long long XWatch::waitForWindow(pid_t pid, int timeoutMs, QString* title) {
    // For example, a timeoutMs of 5000 puts the deadline 5 000 000 000 ns ahead.
    const long long deadline = monotonicNs() + timeoutMs * 1'000'000LL;
    const Atom clientList = XInternAtom(display_, "_NET_CLIENT_LIST", False);
    // It may be there already (a window that follows another of the same program).
    unsigned long found = viewableWindowOf(pid);
    // If the window was already there, the loop is skipped and this moment is returned.
    long long at = monotonicNs();
    while (!found) {
        // Division truncates, so with under 1 ms left the wait counts as timed out.
        const long long left = (deadline - monotonicNs()) / 1'000'000;
        if (left <= 0) return -1;
        if (!XPending(display_)) {
            pollfd p{ConnectionNumber(display_), POLLIN, 0};
            // On a timeout or an error the loop goes back to the deadline check.
            if (::poll(&p, 1, int(left)) <= 0) continue;
        }
        // The event arrived now: the window manager mapped a frame or listed a new client.
        at = monotonicNs();
        bool look = false;
        while (XPending(display_)) {
            XEvent e;
            XNextEvent(display_, &e);
            // The queue is drained fully, and one lookup then covers all the events that arrived
            // together.
            look = look || e.type == MapNotify ||
                   (e.type == PropertyNotify && e.xproperty.atom == clientList);
        }
        if (look) found = viewableWindowOf(pid);
    }
    if (title) *title = titleOf(display_, found);
    // This is the time the revealing batch of events was read, not the time of the lookup.
    return at;
}
