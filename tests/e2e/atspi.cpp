/*
 * Starts a private accessibility bus and reads what assistive technology sees on it, through a
 * Python probe script. AccessibilityBus::start first starts its own D-Bus session, then the AT-SPI
 * bus launcher in that session's environment, and waits until the launcher owns org.a11y.Bus.
 * readAccessibleWindows runs the probe once with "tree" and turns its JSON into trees of
 * AccessibleObject. AccessibleEventListener keeps the probe running with "follow" and turns each
 * line it prints, one JSON object a line, into an event.
 */
#include "atspi.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
// Debian's interpreter, which python3-pyatspi is installed for (a python3 found first on the
// PATH may be another one).
const QString python = QStringLiteral("/usr/bin/python3");
const QString probe = QStringLiteral(ATSPI_PROBE_PATH);
// Where Debian's at-spi2-core puts the launcher.
const QString busLauncher = QStringLiteral("/usr/libexec/at-spi-bus-launcher");

// Built recursively from the probe's JSON; an absent key gives an empty string or list. Extents
// stay a null QRect unless exactly four numbers come, read as left, top, width, height: [10, 20,
// 300, 40] gives a box 300 wide at (10, 20).
AccessibleObject objectFrom(const QJsonObject& json) {
    AccessibleObject o;
    o.role = json[u"role"].toString();
    o.name = json[u"name"].toString();
    o.description = json[u"description"].toString();
    for (const QJsonValue& s : json[u"states"].toArray())
        o.states.append(s.toString());
    const QJsonObject relations = json[u"relations"].toObject();
    // Each relation name maps to the names of the objects on its other side.
    for (auto r = relations.begin(); r != relations.end(); ++r)
        for (const QJsonValue& name : r.value().toArray())
            o.relations[r.key()].append(name.toString());
    for (const QJsonValue& k : json[u"keys"].toArray())
        o.keys.append(k.toString());
    const QJsonArray box = json[u"extents"].toArray();
    if (box.size() == 4)
        o.extents = QRect(box[0].toInt(), box[1].toInt(), box[2].toInt(), box[3].toInt());
    for (const QJsonValue& child : json[u"children"].toArray())
        o.children.append(objectFrom(child.toObject()));
    return o;
}

// Pre-order, depth first; the pointers point into `o.children`, so they hold only while that tree
// lives unchanged.
void collect(const AccessibleObject& o, QList<const AccessibleObject*>& into) {
    for (const AccessibleObject& child : o.children) {
        into.append(&child);
        collect(child, into);
    }
}
} // namespace

bool AccessibilityBus::start(const QProcessEnvironment& base, QString* error) {
    if (!session_.start(base, error)) return false;
    const QProcessEnvironment bus = env(base);
    if (!launcher_.start(busLauncher, {QStringLiteral("--launch-immediately")}, bus, error))
        return false;
    // Qt looks for the accessibility bus once, at start-up: the launcher must own its name first.
    const bool owned = waitUntil([&] {
        const RunResult r = run(QStringLiteral("dbus-send"),
                                {QStringLiteral("--session"), QStringLiteral("--print-reply"),
                                 QStringLiteral("--dest=org.freedesktop.DBus"),
                                 QStringLiteral("/org/freedesktop/DBus"),
                                 QStringLiteral("org.freedesktop.DBus.NameHasOwner"),
                                 QStringLiteral("string:org.a11y.Bus")},
                                bus);
        // Stops early when the launcher has ended, as waiting on could not succeed.
        return r.out.contains("boolean true") || !launcher_.running();
    });
    // `owned` is also true when the launcher ended, so running is checked again to tell the two
    // apart.
    if (!owned || !launcher_.running()) {
        if (error) *error = QStringLiteral("the accessibility bus did not come up");
        return false;
    }
    return true;
}

QProcessEnvironment AccessibilityBus::env(const QProcessEnvironment& base) const {
    return session_.env(base);
}

QList<const AccessibleObject*> AccessibleObject::descendants() const {
    QList<const AccessibleObject*> all;
    collect(*this, all);
    return all;
}

std::optional<QList<AccessibleObject>> readAccessibleWindows(const QProcessEnvironment& env,
                                                             QString* error) {
    const RunResult r = run(python, {probe, QStringLiteral("tree")}, env);
    // Output that is not a JSON object parses to an empty object, so a failed run lands in the
    // check below with its stdout and stderr as the reason.
    const QJsonObject json = QJsonDocument::fromJson(r.out).object();
    if (!r.ok() || !json.contains(u"windows")) {
        if (error) *error = QString::fromUtf8(r.out + r.err);
        return std::nullopt;
    }
    QList<AccessibleObject> windows;
    for (const QJsonValue& w : json[u"windows"].toArray())
        windows.append(objectFrom(w.toObject()));
    return windows;
}

bool AccessibleEventListener::start(const QProcessEnvironment& env, QString* error) {
    if (!probe_.start(python, {probe, QStringLiteral("follow")}, env, error)) return false;
    // The probe's first line says it is subscribed; any other first line counts as failure.
    if (probe_.waitForLine() == "ready") return true;
    if (error) *error = QStringLiteral("the event listener did not start");
    return false;
}

QList<AccessibleEvent> AccessibleEventListener::events() {
    pending_ += probe_.readOutput();
    qsizetype end;
    // Only whole lines are parsed; a part-written last line stays in `pending_` for the next call.
    // A line that is not JSON gives an event of empty fields.
    while ((end = pending_.indexOf('\n')) >= 0) {
        const QJsonObject json = QJsonDocument::fromJson(pending_.left(end)).object();
        pending_.remove(0, end + 1);
        events_.append({json[u"event"].toString(), json[u"role"].toString(),
                        json[u"name"].toString(), json[u"text"].toString()});
    }
    // `events_` only grows: each call returns every event since start.
    return events_;
}
