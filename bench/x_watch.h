#pragma once
// A connection of the benchmark's own to its X server: pointer clicks made through the XTest
// extension at a known moment (xdotool's click sleeps after the release), and the moment a
// program's window became viewable, taken from the X events rather than by polling.
#include <QString>

#include <sys/types.h>

typedef struct _XDisplay Display;

// A connection to the X server `name`; null with the reason in `error`.
Display* openDisplay(const QString& name, QString* error);

class XWatch {
public:
    XWatch() = default;
    XWatch(const XWatch&) = delete;
    XWatch& operator=(const XWatch&) = delete;
    ~XWatch();

    // Connects to `display`; false with the reason in `error`, also when XTest is missing.
    bool open(const QString& display, QString* error);

    // Where the top left corner of the inside of `window` is on the screen.
    void originOf(unsigned long window, int* x, int* y);
    // Moves the pointer to (x, y) of the screen and waits until the server has done it.
    void moveTo(int x, int y);
    // Presses and releases the left button with nothing between them; the monotonic time just
    // before the press.
    long long click();
    // Presses and releases the key `keysym` (an X key name, as "Escape") with nothing between
    // them; the monotonic time just before the press.
    long long tap(const char* keysym);

    // Call before starting the program: from now on the server reports new windows.
    void watchWindows();
    // Waits until a top-level window whose _NET_WM_PID is `pid` is viewable. The monotonic time
    // of the X event that made it so, or -1 after `timeoutMs`. Its title goes to `title`.
    long long waitForWindow(pid_t pid, int timeoutMs, QString* title = nullptr);

private:
    // A viewable window of the window manager's client list that belongs to `pid`, or 0.
    unsigned long viewableWindowOf(pid_t pid);

    Display* display_ = nullptr;
};
