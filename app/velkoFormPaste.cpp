#include "app/velkoForm.h"

#include "platform/widgets/Clipboard.h"
#include "sources/ClipboardPasses.h"
#include "sources/KeyCodes.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>

namespace {
// Queues a key press and release for `box`; they are handled after the caller returns, the
// press going through the box's key-down handler first. False when the box cannot take keys.
bool postKeys(QWidget* box, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    if (!box->isVisible() || !box->isEnabled()) return false;
    // postEvent takes ownership of the events.
    QCoreApplication::postEvent(box, new QKeyEvent(QEvent::KeyPress, key, modifiers));
    QCoreApplication::postEvent(box, new QKeyEvent(QEvent::KeyRelease, key, modifiers));
    return true;
}

// Runs one pass over the clipboard's text and puts the rebuilt text back if it replaced
// anything. True when it did.
bool rewriteClipboard(ClipPass (*pass)(QStringView)) {
    const std::optional<QString> text = clipboardText();
    if (!text) return false;
    const ClipPass result = pass(*text);
    if (result.changed) setClipboardText(result.text);
    return result.changed;
}
} // namespace

void velkoForm::pst_Click() {
    pasteText();
}

void velkoForm::pasteText() {
    fileReading_->close();
    TextView& box = *mainView_;
    box.setText(QString());
    box.setFocus();
    // Ctrl+V arrives at the box as a V key-down (the clipboard is rewritten there) and then as
    // the box's own paste; Ctrl+Home then puts the caret at the start.
    if (postKeys(mainText_, Qt::Key_V, Qt::ControlModifier)) {
        postKeys(mainText_, Qt::Key_Home, Qt::ControlModifier);
    } else {
        box.setText(clipboardText().value_or(QString()));
    }
    box.setSelStart(0);
    box.setSelLength(0);
}

void velkoForm::Text1_KeyDown(int KeyCode, int) {
    if (KeyCode == vk::V) clipFix(*mainView_);
}

void velkoForm::Text1_MouseDown(int Button, int, int, int) {
    if (Button & 2) clipFix(*mainView_);
}

// The clipboard belongs to no box here, so the box argument only names the caller.
void velkoForm::clipFix(TextView& box) {
    if (!clipFixW(box)) clipFixA(box);
}

bool velkoForm::clipFixW(TextView&) {
    return rewriteClipboard(unicodePass);
}

bool velkoForm::clipFixA(TextView&) {
    return rewriteClipboard(eightBitPass);
}
