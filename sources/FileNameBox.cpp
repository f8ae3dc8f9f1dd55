/*
 * Turns key events in the file-name box into the names to be spoken, and hands printable
 * characters to keyName.
 */
#include "sources/FileNameBox.h"

#include "platform/TextView.h"
#include "sources/KeyCodes.h"
#include "sources/KeyName.h"

QString typedKeyName(int keyAscii) {
    if (keyAscii == vk::Back) return QStringLiteral("back space");
    if (keyAscii == 32) return QStringLiteral("space");
    if (keyAscii > 32) return keyName(QString(QChar(char16_t(keyAscii))));
    return QString();
}

QString arrowKeyName(int keyCode, TextView& box) {
    if (keyCode == vk::Up) keyCode = vk::Right;
    if (keyCode == vk::Down) keyCode = vk::Left;
    if (keyCode != vk::Right && keyCode != vk::Left) return QString();
    const QString text = box.text();
    if (text.isEmpty()) return QString();
    box.setSelLength(1);
    const int s = box.selStart();
    box.setSelStart(s);
    QString passed;
    // Right names the character at the caret and Left the one before it: with "ab" and the caret
    // at 1, Right gives "b" and Left gives "a".
    if (keyCode == vk::Right) {
        if (s < text.size()) passed = text.mid(s, 1);
    } else if (s > 0) {
        passed = text.mid(s - 1, 1);
    }
    return passed.isEmpty() ? QString() : keyName(passed);
}
