#pragma once
// What the global key and the tray decide: what a press of the key does, which text it reads, and
// whether closing the window keeps the program in the tray.
#include "reader/ReadingSession.h"

#include <QString>
#include <optional>

// How the global key is had: grabbed from the X server (X11), asked of the desktop portal's
// global shortcuts (Wayland, where the compositor keeps the keyboard to itself), or not at all
// (a platform without a desktop, as the tests' offscreen one).
enum class GlobalKeyWay { XGrab, Portal, None };
GlobalKeyWay globalKeyWay(const QString& platformName);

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
