/*
 * Turns a Qt key combination into an X key grab, and reads the server's keyboard and modifier
 * maps. keysymOf feeds both keyGrabOf, which builds the grab, and takesAsGlobalKey, which decides
 * whether a combination is accepted. keycodesOf and modifierMaskOf combine in modifierMasksOf to
 * find which mask each modifier keysym sits on. grabMasks widens one grab over Lock and NumLock.
 * RepeatFilter keeps state and must be fed every press and release in order.
 */
#include "platform/GlobalKeyMap.h"

namespace {
// The keys of editing and moving, and Qt's names for them.
struct Named {
    Qt::Key key;
    quint32 keysym;
};
// Searched in order; Key_Backtab has the same keysym as Key_Tab, and its Shift comes from the
// modifiers.
constexpr Named named[] = {
    {Qt::Key_Escape, 0xff1b},    {Qt::Key_Tab, 0xff09},        {Qt::Key_Backtab, 0xff09},
    {Qt::Key_Backspace, 0xff08}, {Qt::Key_Return, 0xff0d},     {Qt::Key_Enter, 0xff8d},
    {Qt::Key_Insert, 0xff63},    {Qt::Key_Delete, 0xffff},     {Qt::Key_Pause, 0xff13},
    {Qt::Key_Print, 0xff61},     {Qt::Key_Home, 0xff50},       {Qt::Key_End, 0xff57},
    {Qt::Key_Left, 0xff51},      {Qt::Key_Up, 0xff52},         {Qt::Key_Right, 0xff53},
    {Qt::Key_Down, 0xff54},      {Qt::Key_PageUp, 0xff55},     {Qt::Key_PageDown, 0xff56},
    {Qt::Key_Menu, 0xff67},      {Qt::Key_ScrollLock, 0xff14},
};
constexpr quint32 keysymF1 = 0xffbe;
} // namespace

std::optional<quint32> keysymOf(Qt::Key key) {
    // Checked before the Latin-1 range, which contains Key_A to Key_Z and would return the
    // upper-case code; Key_C gives 'a' + 2, which is 'c'.
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return quint32(key - Qt::Key_A + 'a');
    // Qt names a printable Latin-1 key by its character, as X does.
    if ((key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde) ||
        (key >= Qt::Key_nobreakspace && key <= Qt::Key_ydiaeresis))
        return quint32(key);
    // Both ranges are consecutive, so F3 gives keysymF1 + 2.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35) return quint32(key - Qt::Key_F1) + keysymF1;
    for (const Named& n : named)
        if (n.key == key) return n.keysym;
    return std::nullopt;
}

// Shift and Control have fixed core masks, while Alt and Meta take the server's masks from
// `masks`; other modifiers are dropped. With the default masks, Ctrl+Alt+K gives keysym 'k' and
// mask 4 | 8 = 12.
std::optional<KeyGrab> keyGrabOf(QKeyCombination key, const ModifierMasks& masks) {
    const std::optional<quint32> keysym = keysymOf(key.key());
    if (!keysym) return std::nullopt;
    const Qt::KeyboardModifiers m = key.keyboardModifiers();
    quint16 mask = 0;
    if (m & Qt::ShiftModifier) mask |= xmask::shift;
    if (m & Qt::ControlModifier) mask |= xmask::control;
    if (m & Qt::AltModifier) mask |= masks.alt;
    if (m & Qt::MetaModifier) mask |= masks.super;
    return KeyGrab{*keysym, mask};
}

bool takesAsGlobalKey(QKeyCombination key) {
    if (!keysymOf(key.key())) return false;
    // Shift is not in this set, so Shift+A is refused while Ctrl+A is taken.
    const Qt::KeyboardModifiers held = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    if (key.keyboardModifiers() & held) return true;
    return (key.key() >= Qt::Key_F1 && key.key() <= Qt::Key_F35) || key.key() == Qt::Key_Pause;
}

// With modifiers 4 and NumLock 16 this gives 4, 6, 20 and 22; with a NumLock mask of 0 it gives
// only 4 and 6, because duplicates are dropped.
QList<quint16> grabMasks(quint16 modifiers, quint16 numLockMask) {
    QList<quint16> masks;
    for (const quint16 extra :
         {quint16(0), xmask::lock, numLockMask, quint16(xmask::lock | numLockMask)}) {
        const quint16 mask = modifiers | extra;
        if (!masks.contains(mask)) masks.append(mask);
    }
    return masks;
}

QList<quint8> keycodesOf(quint32 keysym, const KeyboardMap& map) {
    QList<quint8> codes;
    // Without this check, a map with zero keysyms per key code would divide by zero.
    if (map.perKeycode <= 0) return codes;
    for (qsizetype i = 0; i < map.keysyms.size(); ++i) {
        // The list is flat, so with minKeycode 8 and perKeycode 4, index 9 gives key code 8 + 2 =
        // 10; a key code is one byte, so the loop stops past 255.
        const qsizetype code = map.minKeycode + i / map.perKeycode;
        if (code > 255) break;
        if (map.keysyms[i] == keysym && !codes.contains(quint8(code))) codes.append(quint8(code));
    }
    return codes;
}

quint16 modifierMaskOf(const QList<quint8>& keycodes, const ModifierMap& map) {
    if (map.perModifier <= 0) return 0;
    for (qsizetype i = 0; i < map.keycodes.size() && i < 8 * map.perModifier; ++i) {
        const quint8 code = map.keycodes[i];
        // The place divided by perModifier is the modifier's number, 0 to 7: with two per
        // modifier, place 7 is modifier 3, mask 8. The first match wins, and the 0 entries that
        // mark empty places are skipped.
        if (code != 0 && keycodes.contains(code)) return quint16(1u << (i / map.perModifier));
    }
    return 0;
}

ModifierMasks modifierMasksOf(const KeyboardMap& keyboard, const ModifierMap& modifiers) {
    ModifierMasks masks;
    const auto found = [&](quint32 keysym, quint16& mask) {
        // A result of 0 leaves the default mask in place.
        if (const quint16 m = modifierMaskOf(keycodesOf(keysym, keyboard), modifiers)) mask = m;
    };
    found(xkeysym::altL, masks.alt);
    found(xkeysym::superL, masks.super);
    found(xkeysym::numLock, masks.numLock);
    return masks;
}

bool RepeatFilter::press(quint32 time) {
    // The first press compares against an empty value and counts as new; the reset means only the
    // press right after a release is compared with it.
    const bool repeat = lastRelease_ == time;
    lastRelease_.reset();
    return !repeat;
}

void RepeatFilter::release(quint32 time) {
    lastRelease_ = time;
}
