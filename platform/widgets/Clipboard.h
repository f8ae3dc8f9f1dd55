#pragma once
#include <QString>
#include <optional>

// The system clipboard's text. nullopt when the clipboard holds no text at all.
std::optional<QString> clipboardText();
// Empties the clipboard and puts `text` on it as ordinary text.
void setClipboardText(const QString& text);
// The text selected in any program (X11's PRIMARY selection); nullopt when nothing is selected
// or the platform has no such selection.
std::optional<QString> selectionText();
