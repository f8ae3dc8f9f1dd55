#pragma once
#include "platform/GlobalKeyMap.h"

#include <QKeyCombination>
#include <QList>
#include <QObject>
#include <memory>

class QSocketNotifier;
struct xcb_connection_t;

// A key that works in every program: grabbed from the X server (the one $DISPLAY names) on the
// root window, through a connection of its own, so that the server hands its presses here
// whichever window has the focus. The grab is made with Caps Lock and NumLock on and off. A press
// that a held key repeats is not told again.
class GlobalKey : public QObject {
    Q_OBJECT
public:
    enum class Outcome {
        Grabbed,  // the key now works everywhere
        Held,     // another program holds it (the server refused the grab): nothing was grabbed
        NotAKey,  // the combination has no key to grab, or none was given
        NoServer, // no X server answers
    };

    explicit GlobalKey(QObject* parent = nullptr);
    ~GlobalKey() override;

    // Grabs `key` in place of the key grabbed before, if any, which is let go first.
    Outcome grab(QKeyCombination key);
    // Lets the key go.
    void release();

signals:
    void pressed();

private:
    bool connectServer();
    void readEvents();
    void handle(void* event);
    void loadMaps();

    xcb_connection_t* connection_ = nullptr;
    quint32 root_ = 0;
    std::unique_ptr<QSocketNotifier> notifier_;
    KeyboardMap keyboard_;
    ModifierMasks masks_;
    // What is grabbed now: the key codes, and each mask they are grabbed with.
    QList<quint8> keycodes_;
    QList<quint16> grabbedMasks_;
    std::optional<QKeyCombination> key_;
    RepeatFilter repeats_;
};
