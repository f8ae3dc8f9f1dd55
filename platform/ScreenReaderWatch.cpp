/*
 * Keeps two findings, flagged_ from the session bus's org.a11y.Status property and listening_ from
 * the accessibility registry's event listeners, and reports their OR. Each is read once, blocking,
 * in the constructor, without emitting changed(); afterwards PropertiesChanged and the registry's
 * listener signals feed update(), which emits changed() only when the OR flips. The registry is
 * reached over a separate connection to the accessibility bus whose address the launcher gives,
 * and that connection is closed by name in the destructor.
 */
#include "platform/ScreenReaderWatch.h"

#include <QDBusArgument>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QDBusVariant>

namespace {
const QString service = QStringLiteral("org.a11y.Bus");
const QString path = QStringLiteral("/org/a11y/bus");
const QString properties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString status = QStringLiteral("org.a11y.Status");
const QString enabledProperty = QStringLiteral("ScreenReaderEnabled");
const QString registry = QStringLiteral("org.a11y.atspi.Registry");
const QString registryPath = QStringLiteral("/org/a11y/atspi/registry");
// A bus that does not answer soon says nothing about a screen reader.
constexpr int answerMs = 1000;

// The event names of GetRegisteredEvents' answer, an array of (listener's bus name, event).
QStringList eventNames(const QDBusMessage& reply) {
    QStringList names;
    // An error reply or a timeout gives no names, which reads as no screen reader.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return names;
    const QDBusArgument array = reply.arguments().constFirst().value<QDBusArgument>();
    if (array.currentType() != QDBusArgument::ArrayType) return names;
    array.beginArray();
    while (!array.atEnd()) {
        QString listener, event;
        array.beginStructure();
        array >> listener >> event;
        array.endStructure();
        names.append(event);
    }
    array.endArray();
    return names;
}
} // namespace

bool screenReaderListens(const QStringList& registeredEvents) {
    // Registries have written the names as "Object:TextCaretMoved:" and as
    // "object:text-caret-moved".
    for (QString event : registeredEvents)
        if (event.remove(u'-').toLower().startsWith(u"object:textcaretmoved")) return true;
    return false;
}

ScreenReaderWatch::ScreenReaderWatch(QObject* parent) : QObject(parent) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // With no session bus, both findings stay false and nothing is watched.
    if (!bus.isConnected()) return;
    bus.connect(service, path, properties, QStringLiteral("PropertiesChanged"), this,
                SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
    QDBusInterface props(service, path, properties, bus);
    props.setTimeout(answerMs);
    const QDBusReply<QDBusVariant> reply =
        props.call(QStringLiteral("Get"), status, enabledProperty);
    if (reply.isValid()) flagged_ = reply.value().variant().toBool();
    watchListeners(bus);
}

ScreenReaderWatch::~ScreenReaderWatch() {
    if (!accessibilityBus_.isEmpty()) QDBusConnection::disconnectFromBus(accessibilityBus_);
}

void ScreenReaderWatch::watchListeners(QDBusConnection& session) {
    QDBusInterface launcher(service, path, service, session);
    launcher.setTimeout(answerMs);
    const QDBusReply<QString> address = launcher.call(QStringLiteral("GetAddress"));
    // Without an address there is no accessibility bus, and listening_ stays false.
    if (!address.isValid() || address.value().isEmpty()) return;
    // A connection of its own: Qt's accessibility bridge keeps its connection to itself.
    const QString name =
        QStringLiteral("velko-screen-reader-watch-%1").arg(reinterpret_cast<quintptr>(this), 0, 16);
    QDBusConnection bus = QDBusConnection::connectToBus(address.value(), name);
    // Recorded before the check, so that the destructor disconnects a connection that failed too.
    accessibilityBus_ = name;
    if (!bus.isConnected()) return;
    for (const char* signal : {"EventListenerRegistered", "EventListenerDeregistered"})
        bus.connect(registry, registryPath, registry, QString::fromLatin1(signal), this,
                    SLOT(listenersChanged()));
    askListeners(true);
}

void ScreenReaderWatch::listenersChanged() {
    askListeners(false);
}

void ScreenReaderWatch::askListeners(bool wait) {
    QDBusConnection bus(accessibilityBus_);
    const QDBusMessage ask = QDBusMessage::createMethodCall(registry, registryPath, registry,
                                                            QStringLiteral("GetRegisteredEvents"));
    // At start the answer decides how the first reading is shown; later the program goes on
    // while the registry answers.
    if (wait) {
        listening_ = screenReaderListens(eventNames(bus.call(ask, QDBus::Block, answerMs)));
        return;
    }
    // Only the latest answer counts: an older one may come after it.
    const quint64 asked = ++asked_;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(ask, answerMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, asked](QDBusPendingCallWatcher* w) {
                w->deleteLater();
                // The flag is passed on unchanged; only the listeners are read afresh.
                if (asked == asked_) update(flagged_, screenReaderListens(eventNames(w->reply())));
            });
}

void ScreenReaderWatch::propertiesChanged(const QString& interface, const QVariantMap& changed,
                                          const QStringList&) {
    if (interface != status) return;
    // A change that does not carry ScreenReaderEnabled leaves both findings as they are.
    if (const auto it = changed.find(enabledProperty); it != changed.end())
        update(it->toBool(), listening_);
}

void ScreenReaderWatch::update(bool flagged, bool listening) {
    const bool was = enabled();
    flagged_ = flagged;
    listening_ = listening;
    // With flagged_ already true, listeners turning up change nothing visible and emit nothing.
    if (enabled() != was) emit changed(enabled());
}
