#pragma once
#include <QString>
#include <optional>

// Modal boxes and the end of the program, replaceable so that tests answer them without a window.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    // Modal message box, OK button only, titled with the program's name.
    virtual void message(const QString& text) = 0;
    // Modal input box; returns the answer, or the empty text when cancelled.
    virtual QString input(const QString& prompt, const QString& title, const QString& answer) = 0;
    // Open-file dialog with one filter; nullopt when cancelled.
    virtual std::optional<QString> openFile(const QString& filterName, const QString& pattern) = 0;
    // Busy (hourglass) or arrow mouse pointer.
    virtual void setBusyPointer(bool busy) = 0;
    // Ends the program at once: nothing suspended in a wait resumes.
    virtual void endProgram(int code) = 0;
};
