#pragma once
#include <QLabel>

// A status line whose every new text a screen reader speaks, without the focus moving: shown
// anew for each announcement as a notification, which screen readers present when it appears
// (a label's changed text they ignore unless it has the focus). It also shows the text to the
// eye.
class Announcer : public QLabel {
    Q_OBJECT
public:
    explicit Announcer(QWidget* parent = nullptr);
    // Shows `text` and has it spoken.
    void announce(const QString& text);
    // Shows `text` without having it spoken (a screen reader reads it when asked).
    void display(const QString& text);
};
