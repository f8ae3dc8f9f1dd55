#pragma once
#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

// Whether one of the AT-SPI registry's event listeners (the events as the registry names them,
// "Object:TextCaretMoved:", "Focus:"...) is a screen reader's: one that follows the caret, which
// a screen reader needs to read the text where the caret goes. A tool that only watches the
// focus or the selection is not taken for one.
bool screenReaderListens(const QStringList& registeredEvents);

// Whether a screen reader is in use: the desktop says so (the accessibility bus's
// org.a11y.Status.ScreenReaderEnabled, which a desktop's screen-reader switch sets), or an
// assistive technology listens on the accessibility bus as a screen reader does (Orca started by
// hand sets no flag). Read at start and followed as either changes; false when there is no
// session bus or no accessibility bus.
class ScreenReaderWatch : public QObject {
    Q_OBJECT
public:
    explicit ScreenReaderWatch(QObject* parent = nullptr);
    ~ScreenReaderWatch() override;
    bool enabled() const { return flagged_ || listening_; }

signals:
    void changed(bool enabled);

private slots:
    void propertiesChanged(const QString& interface, const QVariantMap& changed,
                           const QStringList& invalidated);
    // The registry's listeners changed: they are asked for afresh.
    void listenersChanged();

private:
    void watchListeners(QDBusConnection& session);
    void askListeners(bool wait);
    void update(bool flagged, bool listening);

    bool flagged_ = false;
    bool listening_ = false;
    quint64 asked_ = 0;
    QString accessibilityBus_; // the name of the connection to it, once made
};
