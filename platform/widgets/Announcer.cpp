#include "platform/widgets/Announcer.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace {
// Announcers are told to assistive technology as notifications. Qt's widgets have no role of
// their own for that, so the interface is made here; the rest is a widget's.
QAccessibleInterface* notificationFactory(const QString& className, QObject* object) {
    if (className != QLatin1String("Announcer") || !object->isWidgetType()) return nullptr;
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Notification);
}
} // namespace

Announcer::Announcer(QWidget* parent) : QLabel(parent) {
    static const bool installed = [] {
        QAccessible::installFactory(notificationFactory);
        return true;
    }();
    (void)installed;
    setTextFormat(Qt::PlainText);
}

void Announcer::announce(const QString& text) {
    // Hidden and shown again, so that the notification appears anew even when the text is the
    // same as before.
    hide();
    setText(text);
    setAccessibleName(text);
    show();
}

void Announcer::display(const QString& text) {
    setText(text);
    setAccessibleName(text);
}
