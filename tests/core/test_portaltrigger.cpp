// The global key as the desktop portal's trigger text.
#include "platform/PortalShortcut.h"

#include <gtest/gtest.h>

namespace {
const QKeyCombination ctrlAltS(Qt::ControlModifier | Qt::AltModifier, Qt::Key_S);
const QKeyCombination metaF9(Qt::MetaModifier, Qt::Key_F9);
} // namespace

// portalTriggerOf writes the modifiers as CTRL, ALT, SHIFT and LOGO (for Meta), in that order,
// each followed by '+', and then the key. Letters are lower case and other keys use names such as
// comma, Page_Down or BackSpace. Backtab becomes Tab, with the Shift already held, and the keypad
// flag turns into a KP_ prefix on the key name.
TEST(PortalTrigger, AKeyIsWrittenAsThePortalReadsATrigger) {
    struct Case {
        QKeyCombination key;
        // Empty when the combination cannot be a portal trigger: a modifier key on its own, a key
        // with no trigger name such as VolumeUp, or Key_unknown.
        std::optional<QString> trigger;
    } const cases[] = {
        {ctrlAltS, QStringLiteral("CTRL+ALT+s")},
        {QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_R),
         QStringLiteral("CTRL+SHIFT+r")},
        {metaF9, QStringLiteral("LOGO+F9")},
        {QKeyCombination(Qt::NoModifier, Qt::Key_F35), QStringLiteral("F35")},
        {QKeyCombination(Qt::NoModifier, Qt::Key_Pause), QStringLiteral("Pause")},
        {QKeyCombination(Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier |
                             Qt::MetaModifier,
                         Qt::Key_7),
         QStringLiteral("CTRL+ALT+SHIFT+LOGO+7")},
        {QKeyCombination(Qt::AltModifier, Qt::Key_Comma), QStringLiteral("ALT+comma")},
        {QKeyCombination(Qt::ControlModifier, Qt::Key_QuoteLeft), QStringLiteral("CTRL+grave")},
        {QKeyCombination(Qt::ControlModifier, Qt::Key_BraceRight),
         QStringLiteral("CTRL+braceright")},
        {QKeyCombination(Qt::ControlModifier, Qt::Key_At), QStringLiteral("CTRL+at")},
        {QKeyCombination(Qt::MetaModifier, Qt::Key_Space), QStringLiteral("LOGO+space")},
        {QKeyCombination(Qt::AltModifier, Qt::Key_Eacute), QStringLiteral("ALT+eacute")},
        {QKeyCombination(Qt::AltModifier, Qt::Key_ssharp), QStringLiteral("ALT+ssharp")},
        {QKeyCombination(Qt::AltModifier, Qt::Key_multiply), QStringLiteral("ALT+multiply")},
        {QKeyCombination(Qt::ControlModifier, Qt::Key_section), QStringLiteral("CTRL+section")},
        {QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_PageDown),
         QStringLiteral("CTRL+ALT+Page_Down")},
        {QKeyCombination(Qt::ControlModifier, Qt::Key_Backspace), QStringLiteral("CTRL+BackSpace")},
        {QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Backtab),
         QStringLiteral("CTRL+SHIFT+Tab")},
        // The keypad is not a modifier of the portal's.
        {QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Enter),
         QStringLiteral("CTRL+KP_Enter")},
        {QKeyCombination(Qt::ControlModifier, Qt::Key_Alt), std::nullopt},
        {QKeyCombination(Qt::NoModifier, Qt::Key_VolumeUp), std::nullopt},
        {QKeyCombination(Qt::ControlModifier, Qt::Key_unknown), std::nullopt},
    };
    // The combined key and modifier value in hex tells which row failed.
    for (const Case& c : cases)
        EXPECT_EQ(portalTriggerOf(c.key), c.trigger) << std::hex << c.key.toCombined();
}
