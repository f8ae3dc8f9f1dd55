/*
 * Decides how the global key is obtained on a platform, what a press does in each reading state,
 * which text a press reads, and whether closing the window hides it in the tray; these are plain
 * functions of their arguments, with no state of their own.
 */
#include "reader/ReadFromAnywhere.h"

GlobalKeyWay globalKeyWay(const QString& platformName) {
    if (platformName == QLatin1String("xcb")) return GlobalKeyWay::XGrab;
    // Qt's Wayland platforms: "wayland", "wayland-egl", "wayland-brcm".
    if (platformName.startsWith(QLatin1String("wayland"))) return GlobalKeyWay::Portal;
    // Only the exact name "xcb" grabs from X; a name that neither matches it nor begins with
    // "wayland" gets no global key.
    return GlobalKeyWay::None;
}

KeyPressDoes keyPressDoes(ReadingState state) {
    switch (state) {
    case ReadingState::Reading:
    case ReadingState::Pausing:
    case ReadingState::Stopping:
        return KeyPressDoes::Pause;
    case ReadingState::Idle:
    case ReadingState::Paused:
    case ReadingState::Stopped:
        break;
    }
    // Every state that breaks out of the switch reads the selection, and so would a state the
    // switch does not name.
    return KeyPressDoes::ReadSelection;
}

QString textToRead(const std::optional<QString>& selection,
                   const std::optional<QString>& clipboard) {
    // The selection is tried first, so a selection of only spaces falls through to the clipboard;
    // the text returned keeps its white space, because trimming only tests it.
    for (const std::optional<QString>& text : {selection, clipboard})
        if (text && !text->trimmed().isEmpty()) return *text;
    return {};
}

bool closeKeepsInTray(bool keepInTrayChosen, bool trayIconShown) {
    return keepInTrayChosen && trayIconShown;
}
