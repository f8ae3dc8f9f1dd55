// Reading from anywhere: a key that reads the selection of any program (grabbed from the X
// server, or asked of the desktop portal on Wayland), and a tray icon with the same and the
// window's own commands.
#include "app/GlobalKeyDialog.h"
#include "app/velkoForm.h"
#include "platform/GlobalKey.h"
#include "platform/PortalShortcut.h"
#include "platform/widgets/Clipboard.h"
#include "reader/ReadFromAnywhere.h"

#include <QAction>
#include <QDBusConnection>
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

    // The key is grabbed from the X server; on Wayland it is asked of the desktop portal;
    // elsewhere (the tests' offscreen platform) the tray's item reads the selection.
    const GlobalKeyWay way = globalKeyWay(QGuiApplication::platformName());
    if (way == GlobalKeyWay::XGrab) {
        globalKey_ = new GlobalKey(this);
        connect(globalKey_, &GlobalKey::pressed, this, &velkoForm::globalKeyPressed);
    } else if (way == GlobalKeyWay::Portal) {
        portalKey_ = new PortalShortcut(QDBusConnection::sessionBus(), this);
        connect(portalKey_, &PortalShortcut::pressed, this, &velkoForm::globalKeyPressed);
        connect(portalKey_, &PortalShortcut::answered, this,
                [this](PortalShortcut::Outcome o) { portalKeyAnswered(int(o)); });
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
    if (portalKey_) {
        portalKeyBound_ = false;
        if (!globalKeyChoice_) return portalKey_->release();
        // The desktop shows this to the user, and may ask first: the answer comes later.
        return portalKey_->bind(*globalKeyChoice_, tr("Read the selection"));
    }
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

void velkoForm::portalKeyAnswered(int outcome) {
    const QString key = globalKeyChoice_ ? shown(*globalKeyChoice_) : QString();
    switch (PortalShortcut::Outcome(outcome)) {
    case PortalShortcut::Outcome::Bound:
        portalKeyBound_ = true;
        break;
    case PortalShortcut::Outcome::Refused:
        // Said once; asked again only when the user chooses a key.
        dialogs_.message(tr("The desktop did not give the key %1, so it cannot read the "
                            "selection. Choose a key in Audio > Global key… to ask again.")
                             .arg(key));
        break;
    case PortalShortcut::Outcome::NotAKey:
        announce(tr("The desktop cannot take the key %1.").arg(key));
        break;
    case PortalShortcut::Outcome::NoPortal:
        announce(tr("The desktop offers no global shortcuts: the global key does not work."));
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
    // Let go while the dialog is open, so that its box can take the key grabbed now. The
    // portal's session stays: binding anew may ask the user again.
    if (globalKey_) globalKey_->release();
    connect(dialog, &QDialog::finished, this, [this, dialog](int result) {
        const bool sameKey = dialog->key() == globalKeyChoice_;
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
        // The desktop is asked anew for a changed key, or for one it did not give.
        if (portalKey_ && (result != QDialog::Accepted || (sameKey && portalKeyBound_))) return;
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
