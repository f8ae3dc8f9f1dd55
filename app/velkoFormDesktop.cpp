// Reading from anywhere: a key that reads the selection of any program (grabbed from the X
// server), and a tray icon with the same and the window's own commands.
#include "app/GlobalKeyDialog.h"
#include "app/velkoForm.h"
#include "platform/GlobalKey.h"
#include "platform/widgets/Clipboard.h"
#include "reader/ReadFromAnywhere.h"

#include <QAction>
#include <QGuiApplication>
#include <QKeySequence>
#include <QMenu>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTimer>

namespace {
const QKeyCombination defaultGlobalKey(Qt::ControlModifier | Qt::AltModifier, Qt::Key_S);

QString shown(QKeyCombination key) {
    return QKeySequence(key).toString(QKeySequence::NativeText);
}
} // namespace

void velkoForm::buildDesktop() {
    audioMenu_->addSeparator();
    globalKeyItem_ = audioMenu_->addAction(tr("Global &key…"));
    connect(globalKeyItem_, &QAction::triggered, this, &velkoForm::globalKey_Click);
    keepInTrayItem_ = audioMenu_->addAction(tr("Keep in the tray when &window closes"));
    keepInTrayItem_->setCheckable(true);
    connect(keepInTrayItem_, &QAction::triggered, this, [this](bool on) {
        if (saved_) saved_->setKeepInTray(on);
    });

    // The key is grabbed from the X server; elsewhere (Wayland, the tests' offscreen platform)
    // the tray's item reads the selection.
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        globalKey_ = new GlobalKey(this);
        connect(globalKey_, &GlobalKey::pressed, this, &velkoForm::globalKeyPressed);
    }

    trayMenu_ = new QMenu(this);
    const char* const items[] = {QT_TR_NOOP("&Read the selection"), QT_TR_NOOP("&Pause"),
                                 QT_TR_NOOP("&Show VELKO"), QT_TR_NOOP("E&xit")};
    for (const char* item : items)
        trayItems_.append(trayMenu_->addAction(tr(item)));
    connect(trayItems_[0], &QAction::triggered, this, &velkoForm::readSelection);
    connect(trayItems_[1], &QAction::triggered, this, &velkoForm::pauseGiven);
    connect(trayItems_[2], &QAction::triggered, this, &velkoForm::showFromTray);
    connect(trayItems_[3], &QAction::triggered, this, &velkoForm::owari_Click);
    tray_ = new QSystemTrayIcon(style()->standardIcon(QStyle::SP_MediaVolume), this);
    tray_->setToolTip(QStringLiteral("VELKO"));
    tray_->setContextMenu(trayMenu_);
    connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        if (r == QSystemTrayIcon::Trigger || r == QSystemTrayIcon::DoubleClick) showFromTray();
    });
    if (QSystemTrayIcon::isSystemTrayAvailable()) tray_->show();
}

void velkoForm::restoreDesktop() {
    globalKeyChoice_ = defaultGlobalKey;
    if (const std::optional<QString> kept = saved_ ? saved_->globalKey() : std::nullopt) {
        const QKeySequence keys = QKeySequence::fromString(*kept, QKeySequence::PortableText);
        // An empty text is the user's "no key"; one that names no key leaves the default.
        if (kept->isEmpty())
            globalKeyChoice_.reset();
        else if (!keys.isEmpty() && keys[0].key() != Qt::Key_unknown)
            globalKeyChoice_ = keys[0];
    }
    keepInTrayItem_->setChecked(saved_ && saved_->keepInTray().value_or(false));
    applyGlobalKey();
}

void velkoForm::applyGlobalKey() {
    if (!globalKey_) return;
    if (!globalKeyChoice_) return globalKey_->release();
    const QString key = shown(*globalKeyChoice_);
    switch (globalKey_->grab(*globalKeyChoice_)) {
    case GlobalKey::Outcome::Grabbed:
        break;
    case GlobalKey::Outcome::Held:
        // Said once, when the server refuses the key (not asked for again until the user chooses
        // a key), once the window is shown.
        QTimer::singleShot(0, this, [this, key] {
            dialogs_.message(tr("Another program holds the key %1, so it cannot read the "
                                "selection. Choose another key in Audio > Global key…")
                                 .arg(key));
        });
        break;
    case GlobalKey::Outcome::NotAKey:
        announce(tr("The keyboard has no key %1.").arg(key));
        break;
    case GlobalKey::Outcome::NoServer:
        announce(tr("No X server: the global key does not work."));
        break;
    }
}

void velkoForm::globalKeyPressed() {
    switch (keyPressDoes(session_.state())) {
    case KeyPressDoes::Pause:
        return pauseGiven();
    case KeyPressDoes::ReadSelection:
        return readSelection();
    }
}

void velkoForm::readSelection() {
    const QString text = textToRead(selectionText(), clipboardText());
    if (text.isEmpty()) return announce(tr("Nothing is selected."));
    readGiven(text);
}

void velkoForm::globalKey_Click() {
    auto* dialog = new GlobalKeyDialog(globalKeyChoice_, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Let go while the dialog is open, so that its box can take the key grabbed now.
    if (globalKey_) globalKey_->release();
    connect(dialog, &QDialog::finished, this, [this, dialog](int result) {
        if (result == QDialog::Accepted) {
            globalKeyChoice_ = dialog->key();
            if (saved_)
                saved_->setGlobalKey(
                    globalKeyChoice_
                        ? QKeySequence(*globalKeyChoice_).toString(QKeySequence::PortableText)
                        : QString());
            announce(globalKeyChoice_ ? tr("Global key: %1").arg(shown(*globalKeyChoice_))
                                      : tr("No global key"));
        }
        applyGlobalKey();
    });
    dialog->open();
}

void velkoForm::showFromTray() {
    showNormal();
    raise();
    activateWindow();
}

bool velkoForm::closeHidesInTray() const {
    return closeKeepsInTray(keepInTrayItem_->isChecked(), tray_->isVisible());
}
