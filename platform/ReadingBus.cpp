/*
 * Offers VELKO's reading service on the session bus, and hands a request from a later start to the
 * instance that offers it. A call reaches ReadingBusAdaptor, whose slot makes a ReadingRequest and
 * gives it to ReadingBus::queue, which emits asked() on a later pass of the event loop, after the
 * call has been answered. offer() registers what callers reach, and the destructor gives the name
 * back only when offer() succeeded. handOverReading is the caller's side: it looks for an owner of
 * the name, may wait for one, then calls the method that matches the request.
 */
#include "platform/ReadingBus.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QDir>
#include <QEventLoop>
#include <QTimer>

namespace {
const QString service = QString::fromLatin1(readingBusService);
} // namespace

// The object on the bus: its slots and signal are the interface, named as D-Bus spells them;
// what it is asked goes to the bus object.
class ReadingBusAdaptor : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.velko.Velko")
public:
    explicit ReadingBusAdaptor(ReadingBus* bus) : QObject(bus), bus_(bus) {}

public slots:
    void Speak(const QString& text) { bus_->queue({ReadingRequest::Kind::Speak, text}); }
    void Read(const QString& path) {
        // The caller's working folder is not this program's: only a whole path names the same
        // file.
        if (!QDir::isAbsolutePath(path)) {
            // An error reply takes the place of the empty answer, and nothing is queued.
            sendErrorReply(
                QDBusError::InvalidArgs,
                QCoreApplication::translate("ReadingBus", "not an absolute path: %1").arg(path));
            return;
        }
        bus_->queue({ReadingRequest::Kind::Read, path});
    }
    void Pause() { bus_->queue({ReadingRequest::Kind::Pause, QString()}); }

signals:
    void StateChanged(const QString& state);

private:
    ReadingBus* bus_;
};

// The adaptor is a child of this object, so it is deleted with it.
ReadingBus::ReadingBus(QObject* parent) : QObject(parent), adaptor_(new ReadingBusAdaptor(this)) {}

ReadingBus::~ReadingBus() {
    // The name goes with the object, so that another may offer it.
    if (!connection_.isEmpty()) QDBusConnection(connection_).unregisterService(service);
}

bool ReadingBus::offer(QDBusConnection bus, QString* error) {
    if (!bus.isConnected()) {
        *error = bus.lastError().message();
        return false;
    }
    // ExportAllSlots and ExportAllSignals put Speak, Read, Pause and StateChanged on the bus at
    // readingBusPath.
    if (!bus.registerObject(QString::fromLatin1(readingBusPath), adaptor_,
                            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals)) {
        *error = QCoreApplication::translate("ReadingBus", "the object %1 is taken")
                     .arg(QString::fromLatin1(readingBusPath));
        return false;
    }
    if (!bus.registerService(service)) {
        // The object is taken off again, so that the path is free for a later offer().
        bus.unregisterObject(QString::fromLatin1(readingBusPath));
        // Without an error from the bus, the refusal is put down to another program holding the
        // name.
        const QDBusError why = bus.lastError();
        *error = why.isValid()
                     ? why.message()
                     : QCoreApplication::translate("ReadingBus", "another program has the name %1")
                           .arg(service);
        return false;
    }
    connection_ = bus.name();
    return true;
}

void ReadingBus::tellState(const QString& state) {
    emit adaptor_->StateChanged(state);
}

void ReadingBus::queue(const ReadingRequest& request) {
    // The request is copied into the lambda, since the slot's argument is gone once the slot
    // returns.
    QMetaObject::invokeMethod(
        this, [this, request] { emit asked(request); }, Qt::QueuedConnection);
}

namespace {
// Waits, serving events, until `bus` has an owner of the service or `waitMs` have passed.
bool waitForService(QDBusConnection bus, int waitMs) {
    QDBusServiceWatcher watcher(service, bus, QDBusServiceWatcher::WatchForRegistration);
    QEventLoop loop;
    QObject::connect(&watcher, &QDBusServiceWatcher::serviceRegistered, &loop, &QEventLoop::quit);
    // With a waitMs of 0 the loop quits on its first pass, and the answer rests on the check after
    // it.
    QTimer::singleShot(waitMs, &loop, &QEventLoop::quit);
    // Asked after the watch is set, so that a name taken meanwhile is not missed.
    if (bus.interface()->isServiceRegistered(service)) return true;
    loop.exec();
    return bus.interface()->isServiceRegistered(service);
}
} // namespace

HandOver handOverReading(QDBusConnection bus, const ReadingRequest& request, bool instanceRuns,
                         int waitMs) {
    using Outcome = HandOver::Outcome;
    // Without a bus, a starting instance cannot be reached (Failed), while with none starting this
    // program may become the instance (NoneRunning).
    if (!bus.isConnected())
        return instanceRuns ? HandOver{Outcome::Failed, bus.lastError().message()}
                            : HandOver{Outcome::NoneRunning, QString()};
    if (!bus.interface()->isServiceRegistered(service)) {
        if (!instanceRuns) return {Outcome::NoneRunning, QString()};
        if (!waitForService(bus, waitMs))
            return {Outcome::Failed, QCoreApplication::translate(
                                         "ReadingBus", "VELKO runs but does not offer %1 on the "
                                                       "session bus")
                                         .arg(service)};
    }
    const char* method = request.kind == ReadingRequest::Kind::Speak  ? "Speak"
                         : request.kind == ReadingRequest::Kind::Read ? "Read"
                                                                      : "Pause";
    QDBusMessage call = QDBusMessage::createMethodCall(service, QString::fromLatin1(readingBusPath),
                                                       QString::fromLatin1(readingBusInterface),
                                                       QString::fromLatin1(method));
    if (request.kind != ReadingRequest::Kind::Pause) call << request.argument;
    const QDBusMessage reply = bus.call(call, QDBus::BlockWithGui);
    // A Read with a relative path comes back here as the adaptor's InvalidArgs error, and so as
    // Failed with its message.
    if (reply.type() == QDBusMessage::ErrorMessage) return {Outcome::Failed, reply.errorMessage()};
    return {Outcome::Delivered, QString()};
}

#include "ReadingBus.moc"
