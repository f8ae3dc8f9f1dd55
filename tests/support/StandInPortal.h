#pragma once
// The desktop portal's global shortcuts as a test offers them on a bus of its own, and
// dbus-monitor on that bus, which shows the order in which the bus took each message.
#include "Spawn.h"
#include "platform/PortalShortcut.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QStandardPaths>
#include <poll.h>
#include <unistd.h>
#include <utility>

namespace standin {
inline const QString service = QString::fromLatin1(portalService);
inline const QString desktop = QString::fromLatin1(portalPath);
inline const QString shortcutsInterface = QString::fromLatin1(portalShortcutsInterface);

// A connection's unique name as an element of an object path.
inline QString element(const QString& uniqueName) {
    return uniqueName.mid(1).replace(u'.', u'_');
}

// The portal, as much of it as a global shortcut uses: the interface's version, CreateSession,
// BindShortcuts, a session's Close, and Activated sent when the test says.
class StandInPortal : public QDBusVirtualObject {
public:
    explicit StandInPortal(QDBusConnection bus) : bus_(std::move(bus)) {}

    // How it answers: the version (0: no global shortcuts), the Response codes, whether the
    // Response goes before the call's reply, and whether answers wait for answerHeld().
    uint version = 1;
    uint createAnswer = 0, bindAnswer = 0;
    bool answerBeforeReply = false;
    bool holdAnswers = false;

    // What it was asked, in order.
    QStringList calls;
    QList<QVariantMap> options;   // of each CreateSession and BindShortcuts
    QStringList sessions, closed; // sessions created and closed
    QStringList requests;         // the Request objects' paths
    struct Binding {
        QString session;
        QString id;
        QVariantMap properties;
    };
    QList<Binding> bound;

    void answerHeld() {
        for (const QDBusMessage& m : std::exchange(held_, {}))
            bus_.send(m);
    }
    void activate(const QString& session, const QString& id) {
        QDBusMessage s =
            QDBusMessage::createSignal(desktop, shortcutsInterface, QStringLiteral("Activated"));
        s << QVariant::fromValue(QDBusObjectPath(session)) << id << qulonglong(1234)
          << QVariantMap();
        bus_.send(s);
    }

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& m, const QDBusConnection&) override {
        const QList<QVariant> args = m.arguments();
        if (m.member() == QLatin1String("Get")) {
            if (version == 0 || args.value(0).toString() != shortcutsInterface)
                bus_.send(
                    m.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"),
                                       QStringLiteral("No such interface")));
            else
                bus_.send(m.createReply(QVariant::fromValue(QDBusVariant(version))));
            return true;
        }
        if (m.member() == QLatin1String("Close")) {
            calls << QStringLiteral("Close");
            closed << m.path();
            bus_.send(m.createReply());
            return true;
        }
        const QString sender = element(m.service());
        QVariantMap results;
        uint code = 0;
        if (m.member() == QLatin1String("CreateSession")) {
            options << qdbus_cast<QVariantMap>(args.value(0));
            code = createAnswer;
            const QString session =
                QStringLiteral("%1/session/%2/%3")
                    .arg(desktop, sender,
                         options.last().value(QStringLiteral("session_handle_token")).toString());
            if (code == 0) {
                sessions << session;
                results.insert(QStringLiteral("session_handle"), session);
            }
        } else if (m.member() == QLatin1String("BindShortcuts")) {
            const QString session = args.value(0).value<QDBusObjectPath>().path();
            const QDBusArgument list = args.value(1).value<QDBusArgument>();
            list.beginArray();
            while (!list.atEnd()) {
                Binding b{session, {}, {}};
                list.beginStructure();
                list >> b.id >> b.properties;
                list.endStructure();
                bound << b;
            }
            list.endArray();
            options << qdbus_cast<QVariantMap>(args.value(3));
            code = bindAnswer;
        } else {
            return false;
        }
        calls << m.member();
        const QString request =
            QStringLiteral("%1/request/%2/%3")
                .arg(desktop, sender,
                     options.last().value(QStringLiteral("handle_token")).toString());
        requests << request;
        QDBusMessage response = QDBusMessage::createSignal(
            request, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
        response << code << results;
        const QDBusMessage reply = m.createReply(QVariant::fromValue(QDBusObjectPath(request)));
        if (holdAnswers) {
            bus_.send(reply);
            held_ << response;
        } else if (answerBeforeReply) {
            bus_.send(response);
            bus_.send(reply);
        } else {
            bus_.send(reply);
            bus_.send(response);
        }
        return true;
    }

private:
    QDBusConnection bus_;
    QList<QDBusMessage> held_;
};

// dbus-monitor on the test's bus: the messages in the order the bus took them, as it prints them.
class BusMonitor {
public:
    ~BusMonitor() {
        if (pid_ > 0) endProcess(pid_);
        if (out_ >= 0) ::close(out_);
    }
    bool start(const QString& address, QString* error) {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("dbus-monitor"));
        if (program.isEmpty()) {
            *error = QStringLiteral("dbus-monitor");
            return false;
        }
        pid_ = spawnProgram(program,
                            {QStringLiteral("--address"), address, QStringLiteral("--monitor")},
                            QProcessEnvironment::systemEnvironment(), &out_, error);
        // It monitors once the bus has taken its name back.
        return pid_ > 0 && readUntil("member=NameLost");
    }
    // Reads until `text` has been printed; false if it is not within the time-out.
    bool readUntil(const char* text) {
        char buffer[4096];
        while (!printed.contains(text)) {
            pollfd p{out_, POLLIN, 0};
            if (::poll(&p, 1, 60000) <= 0) return false;
            const ssize_t n = ::read(out_, buffer, sizeof buffer);
            if (n <= 0) return false;
            printed.append(buffer, n);
        }
        return true;
    }
    QByteArray printed;

private:
    pid_t pid_ = -1;
    int out_ = -1;
};
} // namespace standin
