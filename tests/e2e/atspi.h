#pragma once
// The accessibility bus (AT-SPI) of a desktop, private to a test, and what a screen reader reads
// from it, through tests/e2e/atspi_probe.py (python3-pyatspi).
#include "session.h"

#include <QList>
#include <QMap>
#include <QRect>
#include <QString>
#include <QStringList>
#include <optional>

// A D-Bus session of its own with the AT-SPI bus launcher in it, which starts the accessibility
// bus and its registry. Everything ends with the object.
class AccessibilityBus {
public:
    // Started in `base` (the X session's environment: the launcher also announces the bus on
    // the X server); false with the reason in `error`.
    bool start(const QProcessEnvironment& base, QString* error);
    // `base` pointed at this session bus.
    QProcessEnvironment env(const QProcessEnvironment& base) const;

private:
    SessionBus session_;
    Child launcher_;
};

// An object as assistive technology reads it.
struct AccessibleObject {
    QString role; // AT-SPI's role name: "push button", "text", "scroll bar", "label"...
    QString name;
    QString description;
    QStringList states; // of focusable, focused, showing, checked
    QMap<QString, QStringList>
        relations;    // "labelled-by", "label-for"...: the names on the other side
    QStringList keys; // the key bindings of its actions, as "Alt+X"
    QRect extents;    // on the screen
    QList<AccessibleObject> children;

    // Every object below this one, depth first, in the tree's order.
    QList<const AccessibleObject*> descendants() const;
};

// The windows of the application named VELKO on the bus of `env`; nullopt with the reason in
// `error` when it cannot be read.
std::optional<QList<AccessibleObject>> readAccessibleWindows(const QProcessEnvironment& env,
                                                             QString* error);

// What assistive technology is told while it listens: the objects that take the focus and the
// selections of texts, in order.
struct AccessibleEvent {
    QString kind; // "focus" or "selection"
    QString role; // for "focus"
    QString name;
    QString text; // for "selection": the text selected now
};

class AccessibleEventListener {
public:
    // Listens on the bus of `env`; returns once events are followed.
    bool start(const QProcessEnvironment& env, QString* error);
    // Every event so far.
    QList<AccessibleEvent> events();

private:
    Child probe_;
    QByteArray pending_;
    QList<AccessibleEvent> events_;
};
