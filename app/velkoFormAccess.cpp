// What makes the window usable with a screen reader and the keyboard alone: names and short
// descriptions for assistive technology (the descriptions doubling as tooltips), labels tied to
// what they label, shortcuts that reach Speak[Screen] and Pause wherever the focus is, Enter on a
// focused button, a focus that shows on the bars, a status line that a screen reader speaks, and
// a reading that does not talk over itself while a screen reader runs.
#include "app/velkoForm.h"

#include "engine/LanguageTable.h"
#include "platform/ScreenReaderWatch.h"
#include "platform/widgets/Announcer.h"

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
        {mainText_, QT_TR_NOOP("Text to read"), QT_TR_NOOP("The text to read aloud.")},
        {pasteButton_, nullptr,
         QT_TR_NOOP("Replaces the text with the clipboard's, ĉ written as cx.")},
        {speakButton_, nullptr,
         QT_TR_NOOP("Reads aloud from the caret; while reading, skips a sentence. "
                    "Keys: F5, Ctrl+Enter.")},
        {fileButton_, nullptr, QT_TR_NOOP("Opens a text file.")},
        {fileNameBox_, QT_TR_NOOP("File name"),
         QT_TR_NOOP("Typed keys are spoken. Enter loads the file named here.")},
        {speakFileButton_, nullptr, QT_TR_NOOP("Reads the whole file aloud.")},
        {pauseButton_, nullptr,
         QT_TR_NOOP("Stops the reading; Speak goes on from there. Key: Esc.")},
        {sizeBox_, QT_TR_NOOP("Size"), QT_TR_NOOP("Characters in the text.")},
        {commandBox_, QT_TR_NOOP("Command line"),
         QT_TR_NOOP("The last piece's command. Enter runs it.")},
        {pitchBar_, QT_TR_NOOP("Pitch"), QT_TR_NOOP("0 to 99.")},
        {speedBar_, QT_TR_NOOP("Speed"), QT_TR_NOOP("100 to 250 words a minute.")},
        {nextButton_, nullptr, QT_TR_NOOP("Loads the next part of the file.")},
        {bytesLeftBox_, QT_TR_NOOP("Bytes left"), QT_TR_NOOP("Bytes of the file not loaded yet.")},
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

    // These keys work wherever the focus is in the window (a dialog, a window of its own, keeps
    // its Esc).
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

void velkoForm::buildStatus() {
    // Below the command box, in the client area: where a sighted user sees what changed.
    statusLine_ = new Announcer(centralWidget());
    statusLine_->setGeometry(120 / 15, 6270 / 15, 10455 / 15, 300 / 15);

    // The current voice stays the checked item of the Language menu, however it was chosen.
    connect(&session_, &ReadingSession::settingsChanged, this, [this] {
        const LanguageTable& table = languageTable();
        for (int row = 0; row < languageCount; ++row)
            if (table.langLabels[size_t(row)] == session_.voiceLabel())
                languageItems_[row]->setChecked(true);
    });
    connect(&session_, &ReadingSession::stateChanged, this, &velkoForm::readingStateChanged);

    screenReaderWatch_ = new ScreenReaderWatch(this);
    connect(screenReaderWatch_, &ScreenReaderWatch::changed, this,
            &velkoForm::applyScreenReaderMode);
    applyScreenReaderMode();
}

bool velkoForm::screenReaderMode() const {
    return screenReaderChoice_.value_or(screenReaderWatch_->enabled());
}

bool velkoForm::keyEcho() const {
    return keyEchoChoice_.value_or(!screenReaderMode());
}

void velkoForm::applyScreenReaderMode() {
    const bool on = screenReaderMode();
    // From the next reading on.
    session_.unitShown = on ? UnitShown::Mark : UnitShown::Selection;
    screenReaderItem_->setChecked(on);
    keyEchoItem_->setChecked(keyEcho());
}

void velkoForm::announce(const QString& text) {
    statusLine_->announce(text);
}

void velkoForm::readingStateChanged(ReadingState state) {
    // Nothing typed during a reading changes the text, and so never the unit being read.
    static_cast<PasteSafeTextEdit*>(mainText_)->setHeld(session_.readBusy());
    if (state == ReadingState::Paused) {
        fileReading_->keepPlace(true);
        if (session_.soundLost.isEmpty())
            announce(tr("Paused"));
        else
            announce(tr("No sound (%1): the reading stopped here.").arg(session_.soundLost));
    } else if (state == ReadingState::Idle && lastState_ == ReadingState::Reading)
        announce(tr("Reading finished"));
    lastState_ = state;
    // A change of word mode made during the reading applies once it is over.
    if (!session_.readBusy()) applyFollowWords();
}
