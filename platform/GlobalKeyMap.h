#pragma once
// How a key combination the user chose becomes the X server's key grab: the key's keysym and the
// modifier masks, the key codes that type that keysym on the server's keyboard, the masks the
// Lock and NumLock keys add, and which of the events a held key repeats are presses of their own.
// Plain arithmetic over what the server answers, without a connection.
#include <QKeyCombination>
#include <QList>
#include <QtGlobal>
#include <optional>

// The X core protocol's modifier masks.
namespace xmask {
constexpr quint16 shift = 1, lock = 2, control = 4, mod1 = 8, mod2 = 16, mod3 = 32, mod4 = 64,
                  mod5 = 128;
} // namespace xmask

// A few keysyms the grab needs besides those of the keys themselves.
namespace xkeysym {
constexpr quint32 numLock = 0xff7f, altL = 0xffe9, superL = 0xffeb;
} // namespace xkeysym

// Which masks the server gives to Alt, Super (Qt's Meta) and NumLock; the usual ones unless the
// server's modifier map says otherwise.
struct ModifierMasks {
    quint16 alt = xmask::mod1;
    quint16 super = xmask::mod4;
    quint16 numLock = xmask::mod2;
};

// A key to grab: its keysym and the masks of the modifiers held with it.
struct KeyGrab {
    quint32 keysym = 0;
    quint16 modifiers = 0;
    bool operator==(const KeyGrab&) const = default;
};

// The keysym of a Qt key: letters as their lower-case keysym (the key, whatever the case), digits
// and the other printable Latin-1 characters as themselves, F1 to F35 and the keys of editing and
// moving; nothing for a key X has no keysym of its own for here (a modifier alone, a media key).
std::optional<quint32> keysymOf(Qt::Key key);
// The grab of `key`, its modifiers as `masks` gives them (keypad and group switch ignored).
std::optional<KeyGrab> keyGrabOf(QKeyCombination key, const ModifierMasks& masks = {});
// Whether `key` may be the global key: a key with a keysym, held with Ctrl, Alt or Meta, or a
// function key or Pause alone. A plain Tab, Enter or Esc is never taken, so that the box that
// takes the key leaves them to the dialog.
bool takesAsGlobalKey(QKeyCombination key);

// The same grab with Lock (Caps Lock) and NumLock on and off: a grab matches one exact set of
// modifiers, and either lock, left on, would otherwise make the key do nothing.
QList<quint16> grabMasks(quint16 modifiers, quint16 numLockMask);

// The server's keyboard map: for each key code from `minKeycode` up, `perKeycode` keysyms.
struct KeyboardMap {
    quint8 minKeycode = 8;
    int perKeycode = 0;
    QList<quint32> keysyms;
};
// Every key code that types `keysym` at any level.
QList<quint8> keycodesOf(quint32 keysym, const KeyboardMap& map);
// The server's modifier map: for each of the eight modifiers in turn, `perModifier` key codes
// (0 for an empty place).
struct ModifierMap {
    int perModifier = 0;
    QList<quint8> keycodes;
};
// The mask of the modifier one of `keycodes` belongs to; 0 when none does.
quint16 modifierMaskOf(const QList<quint8>& keycodes, const ModifierMap& map);
// The masks of Alt, Super and NumLock as the server has them; the usual one for each the maps do
// not place.
ModifierMasks modifierMasksOf(const KeyboardMap& keyboard, const ModifierMap& modifiers);

// A held key repeats as a release and a press of the same time stamp; those are not presses of
// their own. Fed every press and release of the grabbed key, in order.
class RepeatFilter {
public:
    // True when the press is a new one.
    bool press(quint32 time);
    void release(quint32 time);

private:
    std::optional<quint32> lastRelease_;
};
