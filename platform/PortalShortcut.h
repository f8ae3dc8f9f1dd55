#pragma once
#include <QDBusConnection>
#include <QKeyCombination>
#include <QObject>
#include <QString>
#include <optional>

class QDBusMessage;

// The key as the desktop portal's global shortcuts write a trigger: the modifiers CTRL, ALT,
// SHIFT and LOGO (Meta) and the key's keysym name, joined by "+" ("CTRL+ALT+s"; a letter as its
// lower-case keysym, whatever the case). Nothing for a key without a keysym name here.
std::optional<QString> portalTriggerOf(QKeyCombination key);

// Where the desktop portal is found on the session bus.
inline constexpr char portalService[] = "org.freedesktop.portal.Desktop";
inline constexpr char portalPath[] = "/org/freedesktop/portal/desktop";
inline constexpr char portalShortcutsInterface[] = "org.freedesktop.portal.GlobalShortcuts";
// The id of the one shortcut VELKO binds.
inline constexpr char portalShortcutId[] = "read-selection";

// A key that works in every program where the compositor keeps the keyboard to itself (Wayland):
// asked of the desktop portal's global shortcuts, on a session of their own. Everything goes
// through the event loop and nothing waits for the portal, since the desktop may ask the user
// first: how a bind went is told once, through answered(), and each activation of the shortcut
// through pressed().
class PortalShortcut : public QObject {
    Q_OBJECT
public:
    enum class Outcome {
        Bound,    // the portal bound the shortcut
        Refused,  // the portal, or the user it asked, refused it (or it failed there)
        NoPortal, // no portal on the bus, or one without global shortcuts
        NotAKey,  // the combination has no trigger text
    };
    Q_ENUM(Outcome)

    explicit PortalShortcut(QDBusConnection bus, QObject* parent = nullptr);
    ~PortalShortcut() override;

    // Asks for `key` in place of the shortcut bound before, whose session is closed first.
    // `description` is what the desktop shows of the shortcut.
    void bind(QKeyCombination key, const QString& description);
    // Closes the session: the shortcut is let go.
    void release();

signals:
    void pressed();
    // How the last bind went; told once for each bind that is not replaced before its answer.
    void answered(PortalShortcut::Outcome outcome);

private slots:
    void requestAnswered(const QDBusMessage& response);
    void activated(const QDBusMessage& signal);

private:
    enum class Step { CreateSession, BindShortcuts };
    struct Request {
        QString path;
        Step step = Step::CreateSession;
        int bind = 0; // which bind it serves
    };
    // Calls `method` with `args` (whose last is the options, to which the request's handle token
    // is added), listening for the Response of the request it makes.
    void ask(Step step, const QString& method, QList<QVariant> args);
    void askToBind();
    void listen(const QString& requestPath, bool on);
    void finish(Outcome outcome);
    void closeSession(const QString& session);
    QString token();

    QDBusConnection bus_;
    int bind_ = 0; // counts the binds; a request of an earlier one is stale
    QList<Request> requests_;
    QString session_; // the session's handle once created
    QString trigger_;
    QString description_;
    bool activations_ = false; // whether Activated is listened for
};
