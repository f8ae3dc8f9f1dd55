// What makes the window usable with a screen reader and the keyboard alone: names and
// descriptions for assistive technology (the descriptions doubling as tooltips), labels tied to
// what they label, shortcuts that reach Speak[Screen] and Pause while the reader holds the focus
// in the text, Enter on a focused button, and a focus that shows on the bars. Nothing else here
// changes what the window shows.
#include "app/velkoForm.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace {
// Enter on a focused button presses it, as Space does. Qt's buttons take Enter only inside a
// dialog, or when made "default" buttons, which would change how they are drawn.
class EnterPressesButton : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (!enter || (key->modifiers() & ~Qt::KeypadModifier)) return false;
        static_cast<QPushButton*>(watched)->click();
        return true;
    }
};

// The style draws no focus on a scroll bar, so a keyboard user would not see where the focus
// is: the bar is painted as usual, then the style's focus frame inside it (which the style draws
// only after the focus came from the keyboard).
class FocusFrameOnBar : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* bar = static_cast<QWidget*>(watched);
        if (event->type() != QEvent::Paint || !bar->hasFocus()) return false;
        watched->event(event);
        QPainter painter(bar);
        QStyleOptionFocusRect frame;
        frame.initFrom(bar);
        frame.rect = bar->rect().adjusted(1, 1, -1, -1);
        bar->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &frame, &painter, bar);
        return true;
    }
};
} // namespace

void velkoForm::buildAccess() {
    // What a screen reader says for each control besides its role. A button's name is its
    // caption; a box or a bar has no caption, so it gets a name of its own. The description is
    // also the tooltip, so that the mouse finds the same words.
    struct Described {
        QWidget* control;
        const char* name;
        const char* description;
    } const described[] = {
        {mainText_, QT_TR_NOOP("Text to read"),
         QT_TR_NOOP(
             "Speak[Screen] reads it aloud from the caret, a sentence at a time, selecting each "
             "piece while it is spoken.")},
        {pasteButton_, nullptr,
         QT_TR_NOOP("Replaces the text with the clipboard's, writing the Esperanto letters in the "
                    "x-system (cx for ĉ), in the clipboard too.")},
        {speakButton_, nullptr,
         QT_TR_NOOP(
             "Reads the text aloud from the caret; during a reading, skips to the next sentence. "
             "Keys: Ctrl+Enter, F5.")},
        {fileButton_, nullptr, QT_TR_NOOP("Opens a text file and loads its first part.")},
        {fileNameBox_, QT_TR_NOOP("File name"),
         QT_TR_NOOP(
             "Every key typed here is spoken. Enter loads the file named here line by line.")},
        {speakFileButton_, nullptr, QT_TR_NOOP("Hands the whole file to the synthesizer.")},
        {pauseButton_, nullptr,
         QT_TR_NOOP(
             "Stops the reading; the next Speak goes on from the sentence that was being spoken. "
             "Key: Esc.")},
        {sizeBox_, QT_TR_NOOP("Size"), QT_TR_NOOP("The number of characters in the text.")},
        {commandBox_, QT_TR_NOOP("Command line"),
         QT_TR_NOOP(
             "The synthesizer's options for the last piece spoken. Enter runs the synthesizer with "
             "what this box holds.")},
        {pitchBar_, QT_TR_NOOP("Pitch"),
         QT_TR_NOOP("The pitch of the voice, 0 to 99. The arrow keys change it by one.")},
        {speedBar_, QT_TR_NOOP("Speed"),
         QT_TR_NOOP("The speed in words per minute, 100 to 250. The arrow keys change it by one.")},
        {nextButton_, nullptr, QT_TR_NOOP("Loads the next part of the file.")},
        {bytesLeftBox_, QT_TR_NOOP("Bytes left"),
         QT_TR_NOOP("The bytes of the file still to be loaded with Next.")},
    };
    for (const Described& d : described) {
        if (d.name) d.control->setAccessibleName(tr(d.name));
        const QString description = tr(d.description);
        d.control->setAccessibleDescription(description);
        d.control->setToolTip(description);
    }
    // Qt reports a buddy as the labelled-by relation, and the label as labelling it.
    sizeLabel_->setBuddy(sizeBox_);
    pitchLabel_->setBuddy(pitchBar_);
    speedLabel_->setBuddy(speedBar_);

    // During a reading the reader puts the focus back into the text at every piece, so Tab
    // cannot reach Pause: these keys work wherever the focus is in the window (a dialog, a
    // window of its own, keeps its Esc).
    const auto press = [](QPushButton* button) { return [button] { button->click(); }; };
    new QShortcut(QKeySequence(Qt::Key_Escape), this, press(pauseButton_));
    for (const QKeySequence& keys :
         {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter),
          QKeySequence(Qt::Key_F5)})
        new QShortcut(keys, this, press(speakButton_));

    auto* frame = new FocusFrameOnBar(this);
    pitchBar_->installEventFilter(frame);
    speedBar_->installEventFilter(frame);

    auto* enter = new EnterPressesButton(this);
    for (QPushButton* button : {pasteButton_, speakButton_, fileButton_, speakFileButton_,
                                pauseButton_, exitButton_, nextButton_})
        button->installEventFilter(enter);
}
