// The global key: a chosen key combination as the X server's grab (keysym, modifier masks, the
// key codes of the server's keyboard, the Lock and NumLock variants), which keys the key box
// takes, a held key's repeats, and what a press, the selection and a close of the window do.
#include "platform/GlobalKeyMap.h"
#include "reader/ReadFromAnywhere.h"

#include <gtest/gtest.h>

namespace {
QKeyCombination with(Qt::KeyboardModifiers m, Qt::Key key) {
    return QKeyCombination(m, key);
}
// Ctrl+Alt, the modifiers of the default key; as a grab they are xmask::control | xmask::mod1.
constexpr auto ctrlAlt = Qt::ControlModifier | Qt::AltModifier;

// A small keyboard as an X server describes it: two keysyms a key code from 8 on.
KeyboardMap keyboard() {
    // Minimum key code 8 and two keysyms a code: the keysym at index i belongs to code 8 + i / 2,
    // so the second s at index 14 is code 15.
    return KeyboardMap{8,
                       2,
                       {
                           0x73, 0x53,     // 8: s S
                           0x31, 0x21,     // 9: 1 !
                           0xffe3, 0,      // 10: Control_L
                           0xffe9, 0xffe7, // 11: Alt_L Meta_L
                           0xff7f, 0,      // 12: Num_Lock
                           0xffeb, 0,      // 13: Super_L
                           0xffbe, 0,      // 14: F1
                           0x73, 0,        // 15: a second s
                       }};
}
} // namespace

TEST(GlobalKeyGrab, AKeyBecomesItsKeysymAndTheMasksOfItsModifiers) {
    struct Case {
        const char* what;
        QKeyCombination key;
        // std::nullopt means the combination cannot be grabbed at all.
        std::optional<KeyGrab> grab;
    } const cases[] = {
        {"the default", with(ctrlAlt, Qt::Key_S), KeyGrab{0x73, xmask::control | xmask::mod1}},
        {"a letter is its lower-case keysym", with(Qt::ShiftModifier, Qt::Key_A),
         KeyGrab{0x61, xmask::shift}},
        {"a digit", with(Qt::ControlModifier, Qt::Key_7), KeyGrab{0x37, xmask::control}},
        {"a shifted sign", with(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Exclam),
         KeyGrab{0x21, xmask::control | xmask::shift}},
        {"Latin-1", with(Qt::AltModifier, Qt::Key_Eacute), KeyGrab{0xc9, xmask::mod1}},
        {"F1", with(Qt::NoModifier, Qt::Key_F1), KeyGrab{0xffbe, 0}},
        {"F12 with Meta", with(Qt::MetaModifier, Qt::Key_F12), KeyGrab{0xffc9, xmask::mod4}},
        {"F35", with(Qt::NoModifier, Qt::Key_F35), KeyGrab{0xffe0, 0}},
        {"Pause", with(Qt::NoModifier, Qt::Key_Pause), KeyGrab{0xff13, 0}},
        {"Home", with(ctrlAlt, Qt::Key_Home), KeyGrab{0xff50, xmask::control | xmask::mod1}},
        {"Delete", with(ctrlAlt, Qt::Key_Delete), KeyGrab{0xffff, xmask::control | xmask::mod1}},
        {"Space", with(Qt::MetaModifier, Qt::Key_Space), KeyGrab{0x20, xmask::mod4}},
        {"a modifier alone", with(Qt::ControlModifier, Qt::Key_Alt), std::nullopt},
        {"a media key", with(Qt::NoModifier, Qt::Key_VolumeUp), std::nullopt},
        {"no key", with(Qt::ControlModifier, Qt::Key_unknown), std::nullopt},
    };
    // Called without masks, keyGrabOf takes Alt as mod1 and Meta as mod4, as the table expects.
    for (const Case& c : cases)
        EXPECT_EQ(keyGrabOf(c.key), c.grab) << c.what;
    // Alt and Meta take the masks the server gives them.
    const ModifierMasks moved{xmask::mod3, xmask::mod5, xmask::mod2};
    // With the server's masks given, Alt and Meta together grab mod3 | mod5; the third mask in
    // moved does not enter this grab.
    EXPECT_EQ(keyGrabOf(with(Qt::AltModifier | Qt::MetaModifier, Qt::Key_S), moved),
              (KeyGrab{0x73, xmask::mod3 | xmask::mod5}));
}

TEST(GlobalKeyGrab, TheBoxTakesAKeyWithCtrlAltOrMetaOrAFunctionKeyAndLeavesTheDialogsKeys) {
    struct Case {
        QKeyCombination key;
        // Taken means the key box keeps the combination as the global key instead of letting the
        // dialog use it.
        bool taken;
    } const cases[] = {
        {with(ctrlAlt, Qt::Key_S), true},
        {with(Qt::ControlModifier, Qt::Key_Tab), true},
        {with(Qt::MetaModifier, Qt::Key_R), true},
        {with(Qt::AltModifier, Qt::Key_F4), true},
        {with(Qt::NoModifier, Qt::Key_F9), true},
        {with(Qt::ShiftModifier, Qt::Key_F9), true},
        {with(Qt::NoModifier, Qt::Key_Pause), true},
        {with(Qt::NoModifier, Qt::Key_Tab), false},
        {with(Qt::ShiftModifier, Qt::Key_Backtab), false},
        {with(Qt::NoModifier, Qt::Key_Return), false},
        {with(Qt::NoModifier, Qt::Key_Escape), false},
        {with(Qt::NoModifier, Qt::Key_S), false},
        {with(Qt::ShiftModifier, Qt::Key_S), false},
        {with(Qt::NoModifier, Qt::Key_Space), false},
        {with(ctrlAlt, Qt::Key_Control), false},
        {with(Qt::ControlModifier, Qt::Key_VolumeUp), false},
    };
    // Plain Tab, Backtab, Return, Escape, Space and a letter with or without Shift stay with the
    // dialog; a modifier alone or a media key is refused even with Ctrl or Ctrl+Alt.
    for (const Case& c : cases)
        EXPECT_EQ(takesAsGlobalKey(c.key), c.taken) << QKeyCombination(c.key).toCombined();
}

TEST(GlobalKeyGrab, EveryGrabIsMadeWithCapsLockAndNumLockOnAndOff) {
    // Control | Mod1 is 12; with NumLock on mod2 it is grabbed four times, once for each on and
    // off state of Lock and NumLock.
    EXPECT_EQ(
        grabMasks(xmask::control | xmask::mod1, xmask::mod2),
        (QList<quint16>{12, 12 | xmask::lock, 12 | xmask::mod2, 12 | xmask::lock | xmask::mod2}));
    // A NumLock the server does not place adds nothing twice.
    EXPECT_EQ(grabMasks(xmask::control, 0), (QList<quint16>{4, 4 | xmask::lock}));
}

TEST(GlobalKeyGrab, TheKeyCodesAreThoseThatTypeTheKeysymAtAnyLevel) {
    const KeyboardMap map = keyboard();
    // 0x73 sits at index 0 and 14, so codes 8 + 0 and 8 + 7.
    EXPECT_EQ(keycodesOf(0x73, map), (QList<quint8>{8, 15}));
    EXPECT_EQ(keycodesOf(0x21, map), QList<quint8>{9}); // "!" at the shifted level
    EXPECT_EQ(keycodesOf(0xffbe, map), QList<quint8>{14});
    EXPECT_EQ(keycodesOf(0x7a, map), QList<quint8>{});
    // An empty keyboard map yields no key codes rather than failing.
    EXPECT_EQ(keycodesOf(0x73, KeyboardMap{}), QList<quint8>{});
    // With the minimum key code moved, every code moves with it.
    KeyboardMap later = map;
    later.minKeycode = 100;
    // Index 14 now gives 100 + 7.
    EXPECT_EQ(keycodesOf(0x73, later), (QList<quint8>{100, 107}));
}

TEST(GlobalKeyGrab, AltSuperAndNumLockTakeTheModifiersTheServerGivesThem) {
    const KeyboardMap map = keyboard();
    // Two key codes a modifier, Shift Lock Control Mod1 ... Mod5 in turn.
    ModifierMap usual{2, {0, 0, 0, 0, 10, 0, 11, 0, 12, 0, 0, 0, 13, 0, 0, 0}};
    // In usual, code 11 (Alt_L) is at index 6, the Mod1 pair; code 12 (Num_Lock) at index 8, Mod2;
    // code 13 (Super_L) at index 12, Mod4.
    EXPECT_EQ(modifierMasksOf(map, usual).alt, xmask::mod1);
    EXPECT_EQ(modifierMasksOf(map, usual).numLock, xmask::mod2);
    EXPECT_EQ(modifierMasksOf(map, usual).super, xmask::mod4);
    ModifierMap moved{2, {0, 0, 0, 0, 10, 0, 0, 0, 0, 0, 0, 11, 0, 0, 13, 12}};
    // In moved, code 11 is at index 11, the Mod3 pair, and code 13 at index 14, Mod5.
    EXPECT_EQ(modifierMasksOf(map, moved).alt, xmask::mod3);
    EXPECT_EQ(modifierMasksOf(map, moved).super, xmask::mod5);
    // Code 12 at index 15 also falls in the Mod5 pair, so NumLock and Super share a mask.
    EXPECT_EQ(modifierMasksOf(map, moved).numLock, xmask::mod5);
    // Nothing placed: the usual masks.
    const ModifierMasks none = modifierMasksOf(map, ModifierMap{});
    // An empty modifier map falls back to mod1, mod4 and mod2.
    EXPECT_EQ(none.alt, xmask::mod1);
    EXPECT_EQ(none.super, xmask::mod4);
    EXPECT_EQ(none.numLock, xmask::mod2);
    // When no slot holds key code 12 the mask is 0, not one of the fallbacks.
    EXPECT_EQ(modifierMaskOf({12}, ModifierMap{1, {0, 0, 0, 0, 0, 0, 0}}), 0);
}

TEST(GlobalKeyGrab, AHeldKeysRepeatsAreNotPressesOfTheirOwn) {
    RepeatFilter filter;
    // The first press of a key always counts.
    EXPECT_TRUE(filter.press(100));
    // Held: the server repeats it as a release and a press of one time stamp.
    filter.release(600);
    // A release and a press with the same time stamp are a repeat of the held key, so the press is
    // dropped.
    EXPECT_FALSE(filter.press(600));
    filter.release(640);
    EXPECT_FALSE(filter.press(640));
    // Let go, then pressed again.
    filter.release(700);
    // The press at 900 follows the release at 700 with a different stamp, so it counts.
    EXPECT_TRUE(filter.press(900));
    EXPECT_TRUE(filter.press(900)); // no release between: a press of its own
}

TEST(ReadFromAnywhere, TheKeyIsGrabbedOnX11AndAskedOfThePortalOnWayland) {
    // The key is chosen by Qt platform name: xcb grabs through X, both Wayland names ask the
    // portal, and any other name, empty included, gets no global key.
    const std::pair<const char*, GlobalKeyWay> cases[] = {
        {"xcb", GlobalKeyWay::XGrab},          {"wayland", GlobalKeyWay::Portal},
        {"wayland-egl", GlobalKeyWay::Portal}, {"offscreen", GlobalKeyWay::None},
        {"minimal", GlobalKeyWay::None},       {"", GlobalKeyWay::None},
    };
    for (const auto& [platform, way] : cases)
        EXPECT_EQ(globalKeyWay(QString::fromLatin1(platform)), way) << platform;
}

TEST(ReadFromAnywhere, APressPausesAReadingAndOtherwiseReadsTheSelection) {
    struct Case {
        ReadingState state;
        KeyPressDoes does;
    } const cases[] = {
        {ReadingState::Idle, KeyPressDoes::ReadSelection},
        {ReadingState::Reading, KeyPressDoes::Pause},
        {ReadingState::Pausing, KeyPressDoes::Pause},
        {ReadingState::Stopping, KeyPressDoes::Pause},
        {ReadingState::Paused, KeyPressDoes::ReadSelection},
        {ReadingState::Stopped, KeyPressDoes::ReadSelection},
    };
    // While speech is reading, pausing or stopping a press pauses; when idle, paused or stopped it
    // reads the selection.
    for (const Case& c : cases)
        EXPECT_EQ(keyPressDoes(c.state), c.does) << int(c.state);
}

TEST(ReadFromAnywhere, TheSelectionIsReadAndTheClipboardWhenNothingIsSelected) {
    const QString selected = QStringLiteral("Saluton, mondo.");
    const QString copied = QStringLiteral("Copied.");
    struct Case {
        const char* what;
        std::optional<QString> selection, clipboard;
        QString read;
    } const cases[] = {
        {"both", selected, copied, selected},
        {"no selection", std::nullopt, copied, copied},
        {"an empty selection", QString(), copied, copied},
        {"a selection of white space", QStringLiteral(" \n\t"), copied, copied},
        {"the selection alone", selected, std::nullopt, selected},
        {"neither", std::nullopt, std::nullopt, QString()},
        {"white space in both", QStringLiteral(" "), QStringLiteral("\n"), QString()},
        {"spaces around are kept", QStringLiteral(" a "), copied, QStringLiteral(" a ")},
    };
    // A selection that is empty or only white space gives way to the clipboard; if both are so the
    // result is empty, and text that is read keeps its surrounding spaces.
    for (const Case& c : cases)
        EXPECT_EQ(textToRead(c.selection, c.clipboard), c.read) << c.what;
}

TEST(ReadFromAnywhere, ClosingHidesInTheTrayOnlyWhenChosenAndTheIconIsShown) {
    // Closing keeps the program in the tray only when both arguments are true.
    EXPECT_TRUE(closeKeepsInTray(true, true));
    EXPECT_FALSE(closeKeepsInTray(true, false));
    EXPECT_FALSE(closeKeepsInTray(false, true));
    EXPECT_FALSE(closeKeepsInTray(false, false));
}
