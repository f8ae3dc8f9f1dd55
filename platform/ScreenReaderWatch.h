#pragma once
#include <QObject>
#include <QStringList>
#include <QVariantMap>

// Whether the desktop says a screen reader is in use: the accessibility bus's
// org.a11y.Status.ScreenReaderEnabled, which the desktop's screen-reader switch sets. Read at
// start and followed as it changes; false when there is no session bus or no accessibility bus.
class ScreenReaderWatch : public QObject {
    Q_OBJECT
public:
    explicit ScreenReaderWatch(QObject* parent = nullptr);
    bool enabled() const { return enabled_; }

signals:
    void changed(bool enabled);

private slots:
    void propertiesChanged(const QString& interface, const QVariantMap& changed,
                           const QStringList& invalidated);

private:
    void set(bool enabled);
    bool enabled_ = false;
};
