#pragma once
// Drives a running VELKO through the X server as a person would: xdotool moves the mouse, clicks
// and types; xclip reads and owns the clipboard. Every helper is run directly, never by a shell.
#include "session.h"

#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

// Places of the controls in the window's client area, in pixels, as the layout gives them in
// twips (15 twips to the pixel).
namespace place {
constexpr QRect twips(int left, int top, int width, int height) {
    return QRect(left / 15, top / 15, width / 15, height / 15);
}
constexpr QRect Text1 = twips(120, 1560, 10335, 3975);
constexpr QRect pst = twips(120, 960, 765, 375);
constexpr QRect speak = twips(1080, 960, 1455, 375);
constexpr QRect Command5 = twips(120, 240, 735, 375);
constexpr QRect Text2 = twips(960, 240, 4935, 330);
constexpr QRect flspeak = twips(6000, 240, 1215, 375);
constexpr QRect Command6 = twips(4440, 960, 855, 375);
constexpr QRect Command1 = twips(9720, 240, 735, 375);
constexpr QRect Text3 = twips(3360, 1080, 735, 240);
constexpr QRect Text4 = twips(120, 5880, 10455, 315);
constexpr QRect HScrollP = twips(6840, 720, 2535, 255);
constexpr QRect HScrollS = twips(6840, 1080, 2535, 255);
constexpr QRect CommandNxt = twips(8520, 240, 855, 375);
constexpr QRect Text5 = twips(7320, 240, 1095, 285);
// The client area below the menu bar: the layout, and the status line below it.
constexpr QRect client = twips(0, 0, 10725, 6315 + 330);
} // namespace place

// One argument list the stand-in synthesizer received.
using Args = QStringList;

class Velko {
public:
    explicit Velko(const QProcessEnvironment& env) : env_(env) {}

    // Starts the program with `args` and waits for its main window; false with the reason in
    // `error`.
    bool start(const QString& program, QString* error, const QStringList& args = {});
    // Only starts the process.
    bool launch(const QString& program, QString* error, const QStringList& args = {});
    // Waits for a shown window of the process titled "VELKO" alone (a message or input box)
    // other than `other`; its id, or empty.
    QString waitForBox(const QString& other = {}) const;
    // The shown windows of the process titled "VELKO" alone, now.
    QStringList shownBoxes() const;
    // Waits for a shown window of the process whose title matches the regular expression
    // `title`, other than `other`; its id, or empty.
    QString waitForWindow(const QString& title, const QString& other = {}) const;
    // The shown windows of the process whose title matches the regular expression `title`, now.
    QStringList shownWindows(const QString& title) const;
    Child& process() { return process_; }
    QString windowId() const { return window_; }

    // --- the window ---
    QString title() const;
    // Position and size of `window` (the main window when empty), its inside without the frame,
    // in screen pixels.
    QRect geometry(const QString& window = {}) const;
    // Height of the menu bar: what the window holds above the client area.
    int menuBarHeight() const;
    // A place of the client area in the window's coordinates.
    QRect inWindow(QRect clientPlace) const;
    bool stillShown() const;

    // --- input ---
    void activate(const QString& window = {}) const;
    // Clicks `clicks` times in a row at `at` of `window` (the main window when empty).
    void clickWindow(QPoint at, int button = 1, const QString& window = {}, int clicks = 1) const;
    void click(QRect clientPlace) const { clickWindow(inWindow(clientPlace).center()); }
    // Keys (xdotool names, as "ctrl+Home", "alt+l", "Return") and text go to `window` (the main
    // window when empty) after it has been made the active window.
    void key(const QStringList& keys, const QString& window = {}) const;
    void type(const QString& text, const QString& window = {}) const;

    // --- reading back ---
    // What `window` (the main window when empty) copies to the clipboard with Ctrl+C.
    QString copied(const QString& window = {}) const;
    // The text of a box: select all in it and copy it.
    QString boxText(QRect clientPlace) const;
    // The text of a message box: a triple click on its first line selects it, and it is copied.
    QString messageText(const QString& box) const;

private:
    QProcessEnvironment env_;
    Child process_;
    QString window_;
};

// Runs xdotool with `args` in `env`; its standard output, trimmed.
QString xdotool(const QProcessEnvironment& env, const QStringList& args);
// The clipboard's text as another program reads it.
QString clipboardText(const QProcessEnvironment& env);

// Another program owning the clipboard with a text of its choosing.
class ClipboardOwner {
public:
    // Puts `text` on the clipboard (as UTF-8) and returns once the clipboard holds it.
    bool own(const QProcessEnvironment& env, const QString& text);

private:
    Child xclip_;
};
