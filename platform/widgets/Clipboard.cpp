/*
 * Reads and writes the system clipboard's plain text through Qt's application clipboard, and reads
 * the selection where the platform has one; each reader gives nullopt when no text is held.
 */
#include "platform/widgets/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

std::optional<QString> clipboardText() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    // A clipboard that holds only formats other than text reads as nullopt, not as an empty
    // string.
    if (!data || !data->hasText()) return std::nullopt;
    return data->text();
}

void setClipboardText(const QString& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
}

std::optional<QString> selectionText() {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard->supportsSelection()) return std::nullopt;
    const QMimeData* data = clipboard->mimeData(QClipboard::Selection);
    if (!data || !data->hasText()) return std::nullopt;
    return data->text();
}
