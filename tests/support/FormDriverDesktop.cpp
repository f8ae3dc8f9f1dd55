// FormDriver's part for reading from anywhere: the global key, its dialog and the tray.
#include "FormDriver.h"

#include "app/GlobalKeyDialog.h"
#include "app/velkoForm.h"

#include <QAction>
#include <QSystemTrayIcon>

// The item's handler is expected to create the dialog as a child of the form, so findChild finds
// it: the first such child if there are several, nullptr if there is none.
QWidget* FormDriver::chooseGlobalKey() {
    form_.globalKeyItem_->trigger();
    return form_.findChild<GlobalKeyDialog*>();
}

std::optional<QKeyCombination> FormDriver::globalKey() const {
    return form_.globalKeyChoice_;
}

// Calls the form's handler directly in place of an X event.
void FormDriver::pressGlobalKey() {
    form_.globalKeyPressed();
}

void FormDriver::chooseKeepInTray(bool on) {
    // Triggers only on a difference, because trigger() toggles the checkable item.
    if (form_.keepInTrayItem_->isChecked() != on) form_.keepInTrayItem_->trigger();
}

bool FormDriver::keepInTrayChecked() const {
    return form_.keepInTrayItem_->isChecked();
}

QMenu* FormDriver::trayMenu() const {
    return form_.trayMenu_;
}

void FormDriver::chooseTrayItem(int index) {
    form_.trayItems_.at(index)->trigger();
}

void FormDriver::showTrayIcon() {
    form_.tray_->show();
}

bool FormDriver::windowShown() const {
    return form_.isVisible();
}
