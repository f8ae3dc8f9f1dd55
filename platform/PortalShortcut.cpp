/*
 * Binds one global shortcut through the desktop portal over D-Bus, without blocking. bind() reads
 * the interface's version, subscribes to Activated, then calls CreateSession and, on its Response,
 * BindShortcuts. Each request is kept in requests_ under its handle path, together with the bind
 * generation that made it, and its Response is listened for at that path. bind_ is that
 * generation: every bind and release bumps it, so answers for superseded binds are dropped or
 * their sessions closed. Outcomes go out through answered(), always from the event loop, and
 * activations go out through pressed().
 */
#include "platform/PortalShortcut.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QRandomGenerator>
#include <utility>

namespace portal {
// A shortcut as BindShortcuts takes it: its id, and its description and preferred trigger.
struct NewShortcut {
    QString id;
    QVariantMap properties;
};
// The fields in this order give each shortcut the structure BindShortcuts takes: a string id and a
// map of variants.
QDBusArgument& operator<<(QDBusArgument& a, const NewShortcut& s) {
    a.beginStructure();
    a << s.id << s.properties;
    a.endStructure();
    return a;
}
const QDBusArgument& operator>>(const QDBusArgument& a, NewShortcut& s) {
    a.beginStructure();
    a >> s.id >> s.properties;
    a.endStructure();
    return a;
}
} // namespace portal
Q_DECLARE_METATYPE(portal::NewShortcut)

namespace {
const QString service = QString::fromLatin1(portalService);
const QString path = QString::fromLatin1(portalPath);
const QString shortcuts = QString::fromLatin1(portalShortcutsInterface);
const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");

// A handle in a result: an object path, or the same written as a string.
QString handleOf(const QVariant& value) {
    if (value.metaType() == QMetaType::fromType<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path();
    return value.toString();
}
} // namespace

PortalShortcut::PortalShortcut(QDBusConnection bus, QObject* parent)
    : QObject(parent), bus_(std::move(bus)) {
    // Registered before any call, so that the list askToBind builds can be marshalled.
    qDBusRegisterMetaType<portal::NewShortcut>();
    qDBusRegisterMetaType<QList<portal::NewShortcut>>();
}

PortalShortcut::~PortalShortcut() {
    release();
    // The CreateSession requests that release() leaves are unsubscribed here as well.
    for (const Request& r : std::as_const(requests_))
        listen(r.path, false);
    if (activations_)
        bus_.disconnect(service, path, shortcuts, QStringLiteral("Activated"), this,
                        SLOT(activated(QDBusMessage)));
}

void PortalShortcut::bind(QKeyCombination key, const QString& description) {
    release();
    const int mine = bind_;
    const std::optional<QString> trigger = portalTriggerOf(key);
    // Queued, so answered() is never emitted inside bind() itself; the generation check drops the
    // answer if another bind or release came first.
    const auto later = [this, mine](Outcome outcome) {
        // Told from the event loop, as every other answer is.
        QMetaObject::invokeMethod(
            this,
            [this, mine, outcome] {
                if (mine == bind_) finish(outcome);
            },
            Qt::QueuedConnection);
    };
    if (!trigger) return later(Outcome::NotAKey);
    if (!bus_.isConnected()) return later(Outcome::NoPortal);
    // Kept for askToBind, which runs only after the session arrives.
    trigger_ = *trigger;
    description_ = description;
    // The portal offers global shortcuts when their interface has a version.
    QDBusMessage get = QDBusMessage::createMethodCall(
        service, path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << shortcuts << QStringLiteral("version");
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(get), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, mine] {
        watcher->deleteLater();
        if (mine != bind_) return;
        const QDBusMessage reply = watcher->reply();
        const QVariant version = reply.type() == QDBusMessage::ReplyMessage
                                     ? reply.arguments().value(0).value<QDBusVariant>().variant()
                                     : QVariant();
        // An error reply gives an empty QVariant, whose toUInt() is 0.
        if (version.toUInt() < 1) return finish(Outcome::NoPortal);
        // Subscribed once for the object's life; activations_ prevents doubling on later binds and
        // lets the destructor remove it.
        if (!activations_)
            activations_ = bus_.connect(service, path, shortcuts, QStringLiteral("Activated"), this,
                                        SLOT(activated(QDBusMessage)));
        ask(Step::CreateSession, QStringLiteral("CreateSession"),
            {QVariantMap{{QStringLiteral("session_handle_token"), token()}}});
    });
}

void PortalShortcut::release() {
    ++bind_;
    // session_ is cleared first, so activated() ignores signals from the closing session.
    if (!session_.isEmpty()) closeSession(std::exchange(session_, QString()));
    // A bind goes with its session; a session still being made is closed when it comes.
    requests_.removeIf([this](const Request& r) {
        if (r.step != Step::BindShortcuts) return false;
        listen(r.path, false);
        return true;
    });
}

void PortalShortcut::ask(Step step, const QString& method, QList<QVariant> args) {
    // The request's path follows from this connection's name and the token, so the Response is
    // listened for before the call: the portal may answer before its reply is read.
    const QString handleToken = token();
    // For connection name ":1.42" this gives path + "/request/1_42/" + token.
    const QString expected =
        QStringLiteral("%1/request/%2/%3")
            .arg(path, bus_.baseService().mid(1).replace(u'.', u'_'), handleToken);
    listen(expected, true);
    // The request is tagged with the current generation, which is compared when it is answered.
    requests_.append({expected, step, bind_});
    // Callers pass the options map as the last argument; handle_token is added to it.
    QVariantMap options = args.takeLast().toMap();
    options.insert(QStringLiteral("handle_token"), handleToken);
    args.append(options);
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, shortcuts, method);
    call.setArguments(args);
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, expected] {
        watcher->deleteLater();
        const auto at = std::find_if(requests_.begin(), requests_.end(),
                                     [&](const Request& r) { return r.path == expected; });
        if (at == requests_.end()) return; // answered already
        const QDBusMessage reply = watcher->reply();
        // On an error reply, the request stops being tracked; Refused is reported only if its bind
        // is still current.
        if (reply.type() != QDBusMessage::ReplyMessage) {
            const Request failed = *at;
            requests_.erase(at);
            listen(failed.path, false);
            if (failed.bind == bind_) finish(Outcome::Refused);
            return;
        }
        // A portal older than the predictable paths names another: listened for from now on.
        const QString handle = reply.arguments().value(0).value<QDBusObjectPath>().path();
        if (!handle.isEmpty() && handle != expected) {
            listen(expected, false);
            // `at` still points into requests_, since nothing has changed the list since the
            // lookup.
            listen(handle, true);
            at->path = handle;
        }
    });
}

void PortalShortcut::askToBind() {
    const QList<portal::NewShortcut> wanted = {{QString::fromLatin1(portalShortcutId),
                                                {{QStringLiteral("description"), description_},
                                                 {QStringLiteral("preferred_trigger"), trigger_}}}};
    // The arguments are the session, the shortcut list, an empty parent-window string, and the
    // options map, which must come last for ask().
    ask(Step::BindShortcuts, QStringLiteral("BindShortcuts"),
        {QVariant::fromValue(QDBusObjectPath(session_)), QVariant::fromValue(wanted), QString(),
         QVariantMap()});
}

void PortalShortcut::requestAnswered(const QDBusMessage& response) {
    const auto at = std::find_if(requests_.begin(), requests_.end(),
                                 [&](const Request& r) { return r.path == response.path(); });
    if (at == requests_.end()) return;
    const Request request = *at;
    // Removed before handling, so a second Response on the same path finds nothing.
    requests_.erase(at);
    listen(request.path, false);
    const QList<QVariant> args = response.arguments();
    // 0: done; 1: the user cancelled; 2: it ended otherwise.
    const uint code = args.isEmpty() ? 2 : args.first().toUInt();
    const QVariantMap results = qdbus_cast<QVariantMap>(args.value(1));
    const bool current = request.bind == bind_;
    if (request.step == Step::CreateSession) {
        const QString session =
            code == 0 ? handleOf(results.value(QStringLiteral("session_handle"))) : QString();
        if (!current) {
            // A session asked for by a bind replaced since: not used.
            if (!session.isEmpty()) closeSession(session);
            return;
        }
        if (session.isEmpty()) return finish(Outcome::Refused);
        session_ = session;
        return askToBind();
    }
    // A stale bind's session was already closed by release().
    if (!current) return;
    // A session whose shortcut was refused serves nothing.
    if (code != 0) closeSession(std::exchange(session_, QString()));
    finish(code == 0 ? Outcome::Bound : Outcome::Refused);
}

void PortalShortcut::activated(const QDBusMessage& signal) {
    const QList<QVariant> args = signal.arguments();
    // An empty session_ means nothing is bound, so no signal counts.
    if (session_.isEmpty() || args.size() < 2) return;
    if (handleOf(args[0]) == session_ && args[1].toString() == QLatin1String(portalShortcutId))
        emit pressed();
}

void PortalShortcut::listen(const QString& requestPath, bool on) {
    // connect and disconnect must get the same arguments for the subscription to match.
    if (on)
        bus_.connect(service, requestPath, requestInterface, QStringLiteral("Response"), this,
                     SLOT(requestAnswered(QDBusMessage)));
    else
        bus_.disconnect(service, requestPath, requestInterface, QStringLiteral("Response"), this,
                        SLOT(requestAnswered(QDBusMessage)));
}

void PortalShortcut::finish(Outcome outcome) {
    emit answered(outcome);
}

void PortalShortcut::closeSession(const QString& session) {
    // Sent without waiting for a reply.
    bus_.send(QDBusMessage::createMethodCall(service, session,
                                             QStringLiteral("org.freedesktop.portal.Session"),
                                             QStringLiteral("Close")));
}

QString PortalShortcut::token() {
    // Unique and not guessable, as the portal asks; a path element.
    static int count = 0;
    // The counter keeps tokens unique within the process, and the random number makes them
    // unguessable.
    return QStringLiteral("velko%1_%2").arg(++count).arg(QRandomGenerator::global()->generate());
}
