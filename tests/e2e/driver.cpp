/*
 * Drives the program under test on its X display from outside, with xdotool and xclip. Velko
 * starts the process, finds its main window by pid and title, and sends activation, clicks, keys
 * and typing to that window or to another given by id. Text is read through the clipboard:
 * ClipboardOwner first puts a known mark there, ctrl+c follows, and copied waits for the clipboard
 * to change. Window geometry comes from xdotool's shell output, and places in the client area are
 * shifted down by the menu bar height derived from it.
 */
#include "driver.h"

#include <QFile>

namespace {
const QString xdotoolProgram = QStringLiteral("xdotool");
} // namespace

// Only standard output is kept; when xdotool fails, this is whatever it printed, often empty.
QString xdotool(const QProcessEnvironment& env, const QStringList& args) {
    // Only the line end goes: a window title may begin or end with spaces.
    QString out = QString::fromUtf8(run(xdotoolProgram, args, env).out);
    if (out.endsWith(u'\n')) out.chop(1);
    return out;
}

QString clipboardText(const QProcessEnvironment& env) {
    const RunResult r =
        run(QStringLiteral("xclip"),
            {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")}, env,
            {}, 5000);
    // A failed or timed-out read (5 s) gives an empty string, the same as an empty clipboard.
    return r.ok() ? QString::fromUtf8(r.out) : QString();
}

bool ClipboardOwner::own(const QProcessEnvironment& env, const QString& text) {
    // -quiet keeps xclip in the foreground, so that this test owns the process.
    if (!xclip_.start(QStringLiteral("xclip"),
                      {QStringLiteral("-quiet"), QStringLiteral("-selection"),
                       QStringLiteral("clipboard"), QStringLiteral("-i")},
                      env))
        return false;
    xclip_.feed(text.toUtf8());
    // True once reading the clipboard gives back `text`, which shows xclip holds the selection.
    return waitUntil([&] { return clipboardText(env) == text; });
}

bool Velko::launch(const QString& program, QString* error, const QStringList& args) {
    return process_.start(program, args, env_, error);
}

// The title goes to xdotool's --name, which matches it as a regular expression, hence "^VELKO$"
// for an exact title. No match gives an empty list.
QStringList Velko::shownWindows(const QString& title) const {
    return xdotool(env_, {QStringLiteral("search"), QStringLiteral("--all"),
                          QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                          QString::number(process_.pid()), QStringLiteral("--name"), title})
        .split(u'\n', Qt::SkipEmptyParts);
}

QStringList Velko::shownBoxes() const {
    return shownWindows(QStringLiteral("^VELKO$"));
}

QString Velko::waitForBox(const QString& other) const {
    return waitForWindow(QStringLiteral("^VELKO$"), other);
}

// Takes the last listed id other than `other`, so a box already known is passed over; empty on
// timeout or once the process has ended.
QString Velko::waitForWindow(const QString& title, const QString& other) const {
    QString box;
    waitUntil([&] {
        for (const QString& id : shownWindows(title))
            if (id != other) box = id;
        return !box.isEmpty() || !process_.running();
    });
    return box;
}

bool Velko::start(const QString& program, QString* error, const QStringList& args) {
    if (!launch(program, error, args)) return false;
    const QString pid = QString::number(process_.pid());
    // The main window is the shown window of this process whose title names the program's
    // version; its message boxes are titled "VELKO" alone.
    const bool shown = waitUntil([&] {
        // An ended process stops the wait; the check after the loop tells it from success.
        if (!process_.running()) return true;
        // Only the first matching id is kept.
        window_ = xdotool(env_, {QStringLiteral("search"), QStringLiteral("--all"),
                                 QStringLiteral("--onlyvisible"), QStringLiteral("--pid"), pid,
                                 QStringLiteral("--name"), QStringLiteral("VELKO  Ver")})
                      .section(u'\n', 0, 0);
        return !window_.isEmpty();
    });
    if (shown && !window_.isEmpty()) return true;
    if (error)
        *error = process_.running()
                     ? QStringLiteral("no main window appeared")
                     : QStringLiteral("the program ended with code %1").arg(process_.exitCode());
    return false;
}

QString Velko::title() const {
    return xdotool(env_, {QStringLiteral("getwindowname"), window_});
}

// xdotool prints lines such as "X=10", "Y=20", "WIDTH=640", "HEIGHT=480"; other names are ignored.
// moveLeft and moveTop keep the size and setWidth/setHeight keep the corner, so the lines may come
// in any order.
QRect Velko::geometry(const QString& window) const {
    const QString shell =
        xdotool(env_, {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"),
                       window.isEmpty() ? window_ : window});
    QRect r;
    for (const QString& line : shell.split(u'\n')) {
        const QString name = line.section(u'=', 0, 0);
        const int value = line.section(u'=', 1).toInt();
        if (name == QStringLiteral("X")) r.moveLeft(value);
        if (name == QStringLiteral("Y")) r.moveTop(value);
        if (name == QStringLiteral("WIDTH")) r.setWidth(value);
        if (name == QStringLiteral("HEIGHT")) r.setHeight(value);
    }
    return r;
}

int Velko::menuBarHeight() const {
    // The window's height less the client area's: a 500-high window with a 480-high client area
    // gives 20.
    return geometry().height() - place::client.height();
}

QRect Velko::inWindow(QRect clientPlace) const {
    // Only the vertical place changes; the menu bar adds nothing to x.
    return clientPlace.translated(0, menuBarHeight());
}

bool Velko::stillShown() const {
    // getwindowname fails once the window no longer exists.
    return run(xdotoolProgram, {QStringLiteral("getwindowname"), window_}, env_).ok();
}

void Velko::activate(const QString& window) const {
    run(xdotoolProgram,
        {QStringLiteral("windowactivate"), QStringLiteral("--sync"),
         window.isEmpty() ? window_ : window},
        env_);
}

// Coordinates are relative to the window; with `clicks` of 3, three clicks of `button` 80 ms
// apart.
void Velko::clickWindow(QPoint at, int button, const QString& window, int clicks) const {
    run(xdotoolProgram,
        // No --sync: it waits for a motion, and there is none when the pointer is there already.
        {QStringLiteral("mousemove"), QStringLiteral("--window"),
         window.isEmpty() ? window_ : window, QString::number(at.x()), QString::number(at.y()),
         QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(clicks),
         QStringLiteral("--delay"), QStringLiteral("80"), QString::number(button)},
        env_);
}

void Velko::key(const QStringList& keys, const QString& window) const {
    // Keys go to the focused window, so the target is activated first; --clearmodifiers lifts any
    // held modifier while the keys are sent.
    activate(window);
    run(xdotoolProgram,
        QStringList{QStringLiteral("key"), QStringLiteral("--clearmodifiers"),
                    QStringLiteral("--delay"), QStringLiteral("40")} +
            keys,
        env_);
}

void Velko::type(const QString& text, const QString& window) const {
    activate(window);
    run(xdotoolProgram,
        {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("15"), text}, env_);
}

QString Velko::boxText(QRect clientPlace) const {
    click(clientPlace);
    // Selects the whole field so that the copy takes all of its text.
    key({QStringLiteral("ctrl+a")});
    return copied();
}

QString Velko::messageText(const QString& box) const {
    // The text stands at the top of the box, above the buttons, and spans the middle.
    activate(box);
    // Three clicks near the top middle select the message text there.
    clickWindow(QPoint(geometry(box).width() / 2, 16), 1, box, 3);
    return copied(box);
}

QString Velko::copied(const QString& window) const {
    // A mark of our own on the clipboard first, so that the copy is seen once it has happened.
    const QString mark = QStringLiteral("\x01mark");
    ClipboardOwner owner;
    // A visible placeholder rather than an empty string, so a failed comparison shows the cause.
    if (!owner.own(env_, mark)) return QStringLiteral("<clipboard unavailable>");
    key({QStringLiteral("ctrl+c")}, window);
    QString text = mark;
    // Polls for up to 3 s for the clipboard to change from the mark.
    waitUntil(
        [&] {
            text = clipboardText(env_);
            return text != mark;
        },
        3000);
    // Nothing selected, nothing copied.
    return text == mark ? QString() : text;
}
