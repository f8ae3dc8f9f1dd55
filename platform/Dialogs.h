#pragma once
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

// A box that shows how far a long task has come, with a button to cancel it. The window stays
// usable meanwhile. The box goes when this object goes.
class ProgressBox {
public:
    virtual ~ProgressBox() = default;
    // How much is done, in thousandths.
    virtual void setProgress(int permille) = 0;
};

// A check box a save dialog shows beside the file's name: what it says, whether the user may
// change it, and whether it is ticked, at first and then as the user left it.
struct SaveOption {
    QString text;
    QString description; // what a screen reader says of it besides its text; also its tooltip
    bool enabled = true;
    bool checked = false;
};

// Modal boxes and the end of the program, replaceable so that tests answer them without a window.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    // Modal message box, OK button only, titled with the program's name.
    virtual void message(const QString& text) = 0;
    // Modal input box; returns the answer, or the empty text when cancelled.
    virtual QString input(const QString& prompt, const QString& title, const QString& answer) = 0;
    // Open-file dialog with one filter, chosen at first, and `moreFilters` after it (each a name
    // with its patterns in brackets); nullopt when cancelled.
    virtual std::optional<QString> openFile(const QString& filterName, const QString& pattern,
                                            const QStringList& moreFilters) = 0;
    // A list to choose one item of, titled `title`, `current` chosen at first; the index chosen,
    // nullopt when cancelled.
    virtual std::optional<int> choose(const QString& title, const QStringList& items,
                                      int current) = 0;
    // Save-file dialog titled `title` with one filter (`patterns` separated by spaces), and the
    // check box `option` when one is given, which holds the user's choice once it returns. The
    // dialog itself asks before an existing file is replaced; nullopt when cancelled.
    virtual std::optional<QString> saveFile(const QString& title, const QString& filterName,
                                            const QString& patterns, SaveOption* option) = 0;
    // Shows a progress box saying `label`; `cancelled` runs when its cancel button is pressed
    // (or the box is closed), and may end the task and destroy the box.
    virtual std::unique_ptr<ProgressBox> progress(const QString& label,
                                                  std::function<void()> cancelled) = 0;
    // Busy (hourglass) or arrow mouse pointer.
    virtual void setBusyPointer(bool busy) = 0;
    // Ends the program at once: nothing suspended in a wait resumes.
    virtual void endProgram(int code) = 0;
};
