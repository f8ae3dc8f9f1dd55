#include "platform/ScreenReaderWatch.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDBusVariant>

namespace {
const QString service = QStringLiteral("org.a11y.Bus");
const QString path = QStringLiteral("/org/a11y/bus");
const QString properties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString status = QStringLiteral("org.a11y.Status");
const QString enabledProperty = QStringLiteral("ScreenReaderEnabled");
} // namespace

ScreenReaderWatch::ScreenReaderWatch(QObject* parent) : QObject(parent) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    bus.connect(service, path, properties, QStringLiteral("PropertiesChanged"), this,
                SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
    QDBusInterface props(service, path, properties, bus);
    // A bus that does not answer soon says nothing about a screen reader.
    props.setTimeout(1000);
    const QDBusReply<QDBusVariant> reply = props.call(QStringLiteral("Get"), status, enabledProperty);
    if (reply.isValid()) enabled_ = reply.value().variant().toBool();
}

void ScreenReaderWatch::propertiesChanged(const QString& interface, const QVariantMap& changed,
                                          const QStringList&) {
    if (interface != status) return;
    if (const auto it = changed.find(enabledProperty); it != changed.end()) set(it->toBool());
}

void ScreenReaderWatch::set(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    emit changed(enabled);
}
