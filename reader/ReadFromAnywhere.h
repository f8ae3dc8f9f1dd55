#pragma once
// What the global key and the tray decide: what a press of the key does, which text it reads, and
// whether closing the window keeps the program in the tray.
#include "reader/ReadingSession.h"

#include <QString>
#include <optional>

enum class KeyPressDoes { ReadSelection, Pause };

// During a reading a press pauses it; otherwise (nothing read, paused, at the end) it reads what
// is selected now.
KeyPressDoes keyPressDoes(ReadingState state);

// The text to read: the selection (X11's PRIMARY), or the clipboard's text when nothing is
// selected; empty when neither holds more than white space.
QString textToRead(const std::optional<QString>& selection,
                   const std::optional<QString>& clipboard);

// Closing the window hides it in the tray only when the user chose so and the tray icon is shown;
// otherwise it runs the exit sequence.
bool closeKeepsInTray(bool keepInTrayChosen, bool trayIconShown);
