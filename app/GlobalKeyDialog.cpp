/*
 * Implements the capture box and the dialog that holds it. Each key event is reduced to a key and
 * four modifiers, and both the shortcut check and the key press ask takesAsGlobalKey whether that
 * combination may serve. An accepted combination is kept from the dialog's shortcuts and stored in
 * the box. Any other key takes the line edit's usual path. The dialog starts the box at the
 * current key, and its owner reads the result back through key().
 */
#include "app/GlobalKeyDialog.h"

#include "platform/GlobalKeyMap.h"

#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QKeyCombination combinationOf(const QKeyEvent* event) {
    // Only these four modifiers are kept. Others, such as the keypad flag, are dropped, so a
    // stored combination never carries them.
    const Qt::KeyboardModifiers held =
        Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    return QKeyCombination(event->modifiers() & held, Qt::Key(event->key()));
}
} // namespace

KeyCaptureBox::KeyCaptureBox(QWidget* parent) : QLineEdit(parent) {
    // The text can't be typed into. It changes only through setKey, which shows either the key or
    // "No key".
    setReadOnly(true);
    setKey(std::nullopt);
}

void KeyCaptureBox::setKey(std::optional<QKeyCombination> key) {
    key_ = key;
    setText(key ? QKeySequence(*key).toString(QKeySequence::NativeText) : tr("No key"));
}

bool KeyCaptureBox::event(QEvent* event) {
    // A key that can be the global key comes here before any shortcut of the dialog.
    if (event->type() == QEvent::ShortcutOverride &&
        takesAsGlobalKey(combinationOf(static_cast<QKeyEvent*>(event)))) {
        // Accepting the shortcut override makes Qt send the key to this box as a key press instead
        // of firing a dialog shortcut.
        event->accept();
        return true;
    }
    return QLineEdit::event(event);
}

void KeyCaptureBox::keyPressEvent(QKeyEvent* event) {
    const QKeyCombination key = combinationOf(event);
    // A key that is refused goes to the line edit as usual, so Tab, Enter and Esc go on working in
    // the dialog.
    if (!takesAsGlobalKey(key)) return QLineEdit::keyPressEvent(event);
    setKey(key);
    event->accept();
}

GlobalKeyDialog::GlobalKeyDialog(std::optional<QKeyCombination> key, QWidget* parent)
    : QDialog(parent), box_(new KeyCaptureBox(this)) {
    setWindowTitle(tr("Global key"));
    auto* label = new QLabel(tr("&Key that reads the selection of any program:"), this);
    label->setBuddy(box_);
    box_->setKey(key);
    box_->setAccessibleName(tr("Global key"));
    const QString how = tr("Press the new key here, as Ctrl+Alt+S. Tab goes on to the buttons.");
    box_->setAccessibleDescription(how);
    box_->setToolTip(how);
    auto* none = new QPushButton(tr("&No key"), this);
    none->setAccessibleDescription(tr("The selection is then read from the tray alone."));
    // This only clears the box. The dialog stays open, and OK must still be pressed to keep the
    // choice.
    connect(none, &QPushButton::clicked, this, [this] { box_->setKey(std::nullopt); });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(box_);
    layout->addWidget(none);
    layout->addWidget(buttons);
    // The focus starts in the box, so the first combination pressed is captured.
    box_->setFocus();
}
